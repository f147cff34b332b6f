#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include <QCoreApplication>

#include "platefit/CommandLine.hpp"
#include "platefit/MeasureRun.hpp"
#include "platefit/RememberedAnswers.hpp"
#include "platefit/Session.hpp"
#include "platefit/SolveCommand.hpp"
#include "picture/DecoderHelperReady.hpp"
#include "terminal/SafeFile.hpp"
#include "terminal/ConsoleTerminal.hpp"
#include "window/MainWindow.hpp"
#include "window/ScreenFonts.hpp"
#include "window/TextTerminal.hpp"

// The command line decides: an answer (help, version, a wrong option), a measurement
// without the window (--measure), the plate solution (--solve), or the window: the
// windows and the terminal, one session bound to the main window's timer, the loop.
int main(int argc, char** argv) {
  FailWritesBeyondTheFileSizeLimit();
  // Options are answered before any window exists: --version needs no display.
  const PlatefitCommandLine line = ParsePlatefitCommandLine(argc, argv);
  if (const int status = AnswerPlatefitCommandLine(line, stdout, stderr); status >= 0) return status;
  // A FITS or camera raw picture finds its decoder helper started ahead.
  KeepDecoderHelperReady();
  if (line.Options.Measure) {
    // No window and no display: the core application only, for Qt's image readers.
    QCoreApplication application(argc, argv);
    KeepPictureBuffersInTheHeap();
    return RunMeasure(line.Options.Measuring, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
  }
  if (line.Options.Solve) {
    QCoreApplication application(argc, argv);
    return RunSolve(line.Options.Solving, std::cout, std::cerr);
  }
  Session session(argc > 0 ? argv[0] : "");
  session.Value().Air.PressureHpa = line.Options.PressureHpa;
  session.Value().Air.TemperatureC = line.Options.TemperatureC;
  // A picture named on the command line is the one the picture question offers.
  if (!line.Options.Picture.empty()) session.Value().Pic.Name = DosToWin(line.Options.Picture);
  session.RememberAnswersIn(DefaultAnswersFile());
  CreateWindows(argc, argv);
  InitTerminal("Courier", 10, 0);
  if (const std::string& problem = ScreenFonts().Problem; !problem.empty())
    std::fprintf(stderr, "platefit: %s\n", problem.c_str());
  WindowInput.TaskProc = [&session] { session.Tick(); };
  const int status = RunMessageLoop();
  WindowInput.TaskProc = [] {};
  return status;
}
