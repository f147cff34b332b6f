// ResultsFile: one evaluated measurement as a text file in the current folder.
// Windows code page (degree sign 176), lines ending in CR LF; labels in English.
#pragma once

#include <string>
#include <vector>

#include "platefit/Evaluation.hpp"
#include "platefit/Measurement.hpp"
#include "terminal/SafeFile.hpp"

// The name the results file gives the third object: the Moon's in the session's language,
// or the planet's as typed.
std::string ThirdObjectName(const Measurement& m);

// The 29 lines of the file for the measurement and its evaluation.
std::vector<std::string> ResultsFileLines(const Measurement& m, const EvaluationState& evaluation);
// The whole file: every line ended by CR LF.
std::string ResultsFileBytes(const Measurement& m, const EvaluationState& evaluation);

struct WriteResult {
  bool Ok = true;
  std::string Message;  // when not Ok: the file and the reason, Windows code page
};
// Writes the lines under fileName (Windows code page; opened under its UTF-8 form),
// replacing an existing file as a whole: whole or not at all (terminal/SafeFile, through
// calls). A failure names the file and the system's reason, in the given language.
WriteResult WriteLinesFile(const std::string& fileName, const std::vector<std::string>& lines,
                           const FileSystemCalls& calls = SystemFileCalls(),
                           Language language = Language::English);
// ResultFileName + ".txt" with the lines of the measurement.
WriteResult WriteResultsFile(const Measurement& m, const EvaluationState& evaluation,
                             const FileSystemCalls& calls = SystemFileCalls());
