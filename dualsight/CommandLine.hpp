// CommandLine: what dualsight is asked to do by its arguments.
#pragma once

#include <string>

enum class CommandKind { Dialogue, Files, Help, Version, Wrong };

struct Command {
  CommandKind Kind = CommandKind::Dialogue;
  std::string First, Second;  // the two results files (Files)
  std::string Message;        // one line for standard error (Wrong)
};

// argv[0] is the program; "--" ends the options, so that a file may begin with '-'.
Command ParseCommandLine(int argc, const char* const* argv);

// The text of --help and of --version, each ending in a line end.
std::string UsageText();
std::string VersionText();
