// FileRun: dualsight on two platefit results files, without questions. The files are read
// and checked against each other; methods 3 and 4 run on what they hold, the two reports
// are written as the dialogue writes them for the same numbers, each with its console
// copy, then one line per method with the distance and its uncertainty (in Earth radii
// and in kilometres), and a picture of the geometry (SVG) beside the method 3 report.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "dualsight/Reports.hpp"
#include "dualsight/RunStatus.hpp"
#include "dualsight/ResultsFiles.hpp"
#include "dualsight/Uncertainty.hpp"
#include "terminal/ConsoleTerminal.hpp"

// The longest file name the file systems take (NAME_MAX).
constexpr std::size_t LongestReportName = 255;

// The checks of a pair before anything is computed: two places, one instant, the same two
// reference objects (names, and positions within 1 arc second). Empty when the pair fits,
// else the message. The second file's references may come in the other order; then
// second is changed to the first file's order.
std::string CheckPair(const ResultsFile& first, ResultsFile& second);

// The dialogue's records for what the files hold (observer 1 from first).
MeasuredPair BuildPair(const ResultsFile& first, const ResultsFile& second);

// The whole run on two files already read; messages that stop the run go to errors.
int RunOnFiles(ResultsFile first, ResultsFile second, ReportFiles& files, Terminal& terminal,
               std::ostream& errors);
// The same from the file system: reads both files first.
int RunFiles(const std::string& path1, const std::string& path2, ReportFiles& files,
             Terminal& terminal, std::ostream& errors);

// Any number of files from the file system: two of one instant (and not --series) run
// as RunFiles does; any other set runs the least-squares solution (NetworkRun). A name
// given twice is read once. When the terminal fails, the run still writes every file
// and then names the failure on errors (RunConsoleFailed).
int RunFileList(const std::vector<std::string>& paths, bool series, ReportFiles& files, Terminal& terminal,
                std::ostream& errors);
// The same on files already read (in memory), given: how many names the command line
// gave (a name given twice counts once in read).
int RunReadFiles(const std::vector<ResultsFile>& read, std::size_t given, bool series, ReportFiles& files,
                 Terminal& terminal, std::ostream& errors);

// "<report name without .txt>.svg" for the method 3 report of the pair.
std::string GeometryFileName(const ParallaxInput& method3);
