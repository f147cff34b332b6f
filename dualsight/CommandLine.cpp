/*
 * Turns the argument list into one Command in a single pass from left to right, and holds the
 * usage and version texts. Help, version or an unknown option ends the pass at once, so "a b c
 * --help" gives the help and not a complaint about three files. The number of files is judged
 * after the pass.
 */
#include "dualsight/CommandLine.hpp"

#include <vector>

Command ParseCommandLine(int argc, const char* const* argv) {
  Command command;
  std::vector<std::string> files;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      command.Kind = CommandKind::Help;
      return command;
    } else if (options && arg == "--version") {
      command.Kind = CommandKind::Version;
      return command;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short for this branch and counts as a file name, as does whatever
      // follows "--".
      command.Kind = CommandKind::Wrong;
      command.Message = "dualsight: unknown option " + arg + " (dualsight --help shows the usage)";
      return command;
    } else {
      files.push_back(arg);
    }
  }
  // Kind is still Dialogue here, its default; "dualsight --" ends up here too.
  if (files.empty()) return command;
  if (files.size() != 2) {
    command.Kind = CommandKind::Wrong;
    command.Message = "dualsight: give two results files, or none for the dialogue "
                      "(dualsight --help shows the usage)";
    return command;
  }
  command.Kind = CommandKind::Files;
  command.First = files[0];
  command.Second = files[1];
  return command;
}

// The exit statuses are spelled out here and must keep in step with what RunSession returns.
std::string UsageText() {
  return "Usage: dualsight                     the dialogue: asks for two observations and\n"
         "                                     computes the moon's distance by one of four methods\n"
         "       dualsight RESULTS1 RESULTS2   two platefit results files of one instant from two\n"
         "                                     places: methods 3 and 4, each distance with its\n"
         "                                     uncertainty; the reports, their console copies and\n"
         "                                     a picture of the geometry (SVG) go to the current folder\n"
         "       dualsight --help              this text\n"
         "       dualsight --version           the version\n"
         "Exit status: 0 both methods gave a distance (the dialogue: ended with n), 1 a\n"
         "calculation failed (the dialogue: the input ended), 2 bad arguments or files, 3 a\n"
         "report or the picture could not be written.\n";
}

std::string VersionText() { return std::string("dualsight ") + MOON_VERSION + "\n"; }
