// dualsight: the Moon's geocentric distance from two simultaneous observations.
#include <csignal>
#include <iostream>

#include "dualsight/Dialogue.hpp"
#include "dualsight/Reports.hpp"
#include "terminal/KernDos.hpp"

int main() {
  // A closed output pipe is reported as a write error instead of ending the process silently.
  std::signal(SIGPIPE, SIG_IGN);
  ConsoleTerminal console(stdin, stdout);
  FolderReportFiles files(".");
  return RunSession(console, files, std::cerr);
}
