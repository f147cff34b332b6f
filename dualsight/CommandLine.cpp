/*
 * Turns the argument list into a Command and holds the texts for help and version. The arguments
 * are walked twice: a hand-written loop settles help, version and unknown options and gathers the
 * file names as raw bytes, then Qt's parser reads the same list and its count of names must agree.
 * After that the number of names decides between the dialogue, a set of files and a refusal, whose
 * message goes back to the caller in the Command.
 */
#include "dualsight/CommandLine.hpp"

#include <QCommandLineParser>
#include <QStringList>

namespace {

const std::string SeeUsage = " (dualsight --help shows the usage)";

}  // namespace

Command ParseCommandLine(int argc, const char* const* argv) {
  Command command;
  QCommandLineParser parser;
  const QCommandLineOption help(QStringList{"h", "help"});
  const QCommandLineOption version(QStringList{"version"});
  const QCommandLineOption series(QStringList{"series"});
  parser.addOption(help);
  parser.addOption(version);
  parser.addOption(series);
  QStringList arguments;
  // The names as given, byte for byte: QString would not keep bytes that are not UTF-8.
  std::vector<std::string> positional;
  // Turns false at the first "--"; from then on "--help" or "--series" counts as a file name.
  bool options = true;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    arguments << QString::fromLocal8Bit(argv[i]);
    // Qt's parser expects the program name as its first argument, so it goes into the list above
    // but not among the file names.
    if (i == 0) continue;
    if (options && arg == "--") {
      // A lone "-" and an empty argument are shorter than two characters and count as names too.
      options = false;
    } else if (!options || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
    } else if (arg == "--help" || arg == "-h") {
      command.Kind = CommandKind::Help;
      return command;
    } else if (arg == "--version") {
      command.Kind = CommandKind::Version;
      return command;
    } else if (arg != "--series") {
      // Matching whole words also refuses forms such as "-help" or "--series=x", so Qt gets no
      // bundled or valued options to interpret.
      command.Kind = CommandKind::Wrong;
      command.Message = "dualsight: unknown option " + arg + SeeUsage;
      return command;
    }
  }
  if (!parser.parse(arguments) || static_cast<std::size_t>(parser.positionalArguments().size()) != positional.size()) {
    command.Kind = CommandKind::Wrong;
    command.Message = "dualsight: " + parser.errorText().toStdString() + SeeUsage;
    return command;
  }
  command.Series = parser.isSet(series);
  // Kind still has its default here, Dialogue. With --series and no names the next test refuses
  // instead.
  if (positional.empty() && !command.Series) return command;
  if (command.Series && positional.size() < 3) {
    command.Kind = CommandKind::Wrong;
    command.Message = "dualsight: --series takes three results files or more of one station" + SeeUsage;
    return command;
  }
  // Reached with one name and no --series, since none has returned above and a series has at least
  // three.
  if (positional.size() < 2) {
    command.Kind = CommandKind::Wrong;
    command.Message = "dualsight: give two results files, or none for the dialogue" + SeeUsage;
    return command;
  }
  command.Kind = CommandKind::Files;
  // First and Second repeat the start of Paths, so a third file is found in Paths alone.
  command.First = positional[0];
  command.Second = positional[1];
  command.Paths = positional;
  return command;
}

std::string UsageText() {
  return "Usage: dualsight                     the dialogue: asks for two observations and\n"
         "                                     computes the moon's distance by one of four methods\n"
         "       dualsight RESULTS1 RESULTS2   two platefit results files of one instant from two\n"
         "                                     places: methods 3 and 4, each distance with its\n"
         "                                     uncertainty; the reports, their console copies and\n"
         "                                     a picture of the geometry (SVG) go to the current folder\n"
         "       dualsight RESULTS1 RESULTS2 RESULTS3 ...\n"
         "                                     results files of any places and instants (within a\n"
         "                                     day): one least-squares distance, each station's\n"
         "                                     residual and clock; network_<date>.txt and .svg\n"
         "       dualsight --series RESULTS1 RESULTS2 RESULTS3 ...\n"
         "                                     one station's files over two hours or more: the\n"
         "                                     distance from the Earth's turning\n"
         "       dualsight --help              this text\n"
         "       dualsight --version           the version\n"
         "Exit status: 0 both methods gave a distance (the dialogue: ended with n), 1 a\n"
         "calculation failed (the dialogue: the input ended), 2 bad arguments or files, 3 a\n"
         "report or the picture could not be written, 4 (with files) every file was written\n"
         "but standard output failed.\n";
}

std::string VersionText() { return std::string("dualsight ") + MOON_VERSION + "\n"; }
