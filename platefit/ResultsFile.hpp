// ResultsFile: one evaluated measurement as a text file in the current folder.
// Windows code page (degree sign 176), lines ending in CR LF; labels in English.
#pragma once

#include <string>
#include <vector>

#include "platefit/Evaluation.hpp"
#include "platefit/Program.hpp"

// The 29 lines of the file for the measurement in program and evaluation.
std::vector<std::string> ResultsFileLines(const ProgramState& program,
                                          const EvaluationState& evaluation,
                                          const std::string& moonName);

struct WriteResult {
  bool Ok = true;
  std::string Message;  // when not Ok: the file and the reason, Windows code page
};
// Writes the lines under fileName (Windows code page; opened under its UTF-8 form),
// replacing an existing file.
WriteResult WriteLinesFile(const std::string& fileName, const std::vector<std::string>& lines);
// ResultFileName + ".txt" with the lines of the current measurement.
WriteResult WriteResultsFile(const std::string& moonName);
