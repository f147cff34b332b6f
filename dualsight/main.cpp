// dualsight: the Moon's geocentric distance from two simultaneous observations.
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "dualsight/CommandLine.hpp"
#include "dualsight/Dialogue.hpp"
#include "dualsight/FileRun.hpp"
#include "dualsight/Reports.hpp"
#include "terminal/ConsoleTerminal.hpp"
#include "terminal/LineEditor.hpp"
#include "terminal/SafeFile.hpp"

int main(int argc, char** argv) {
  // A closed output pipe is reported as a write error instead of ending the process silently.
  std::signal(SIGPIPE, SIG_IGN);
  FailWritesBeyondTheFileSizeLimit();
  const Command command = ParseCommandLine(argc, argv);
  FolderReportFiles files(".");
  switch (command.Kind) {
    case CommandKind::Help:
      std::fputs(UsageText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandKind::Version:
      std::fputs(VersionText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandKind::Wrong:
      std::cerr << command.Message << '\n';
      return RunBadInput;
    case CommandKind::Files: {
      ConsoleTerminal console(stdin, stdout);
      return RunFileList(command.Paths, command.Series, files, console, std::cerr);
    }
    case CommandKind::Dialogue:
      break;
  }
  if (isatty(STDIN_FILENO)) {
    // The editor shows typed letters in the terminal's character set; numbers keep "C".
    std::setlocale(LC_CTYPE, "");
    LineEditorTerminal editor(stdin, stdout, stderr);
    if (editor.Ready()) return RunSession(editor, files, std::cerr);
  }
  ConsoleTerminal console(stdin, stdout);
  return RunSession(console, files, std::cerr);
}
