#include <cstdio>
#include <string>

#include "platefit/CommandLine.hpp"
#include "platefit/Session.hpp"
#include "terminal/SafeFile.hpp"
#include "window/MainWindow.hpp"
#include "window/ScreenFonts.hpp"
#include "window/TextTerminal.hpp"

// The windows and the terminal, one session bound to the main window's timer, the loop.
int main(int argc, char** argv) {
  FailWritesBeyondTheFileSizeLimit();
  // Options are answered before any window exists: --version needs no display.
  const PlatefitCommandLine line = ParsePlatefitCommandLine(argc, argv);
  if (const int status = AnswerPlatefitCommandLine(line, stdout, stderr); status >= 0) return status;
  Session session(argc > 0 ? argv[0] : "");
  session.Value().Air.PressureHpa = line.Options.PressureHpa;
  session.Value().Air.TemperatureC = line.Options.TemperatureC;
  CreateWindows(argc, argv);
  InitTerminal("Courier", 10, 0);
  if (const std::string& problem = ScreenFonts().Problem; !problem.empty())
    std::fprintf(stderr, "platefit: %s\n", problem.c_str());
  WindowInput.TaskProc = [&session] { session.Tick(); };
  const int status = RunMessageLoop();
  WindowInput.TaskProc = [] {};
  return status;
}
