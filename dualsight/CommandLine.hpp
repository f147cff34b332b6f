// CommandLine: what dualsight is asked to do by its arguments (read with Qt's
// QCommandLineParser; the file names are kept as the bytes they were given as).
#pragma once

#include <string>
#include <vector>

enum class CommandKind { Dialogue, Files, Help, Version, Wrong };

struct Command {
  CommandKind Kind = CommandKind::Dialogue;
  std::string First, Second;       // the first two results files (Files)
  std::vector<std::string> Paths;  // all results files, in the order given (Files)
  bool Series = false;             // --series: one station's night
  std::string Message;             // one line for standard error (Wrong)
};

// argv[0] is the program; "--" ends the options, so that a file may begin with '-'.
// The first of --help, --version and an unknown option decides; else two or more files
// (three or more with --series), or none for the dialogue.
Command ParseCommandLine(int argc, const char* const* argv);

// The text of --help and of --version, each ending in a line end.
std::string UsageText();
std::string VersionText();
