#include "platefit/CommandLine.hpp"
#include "platefit/Workflow.hpp"

int main(int argc, char** argv) {
  // Options are answered before any window exists: --version needs no display.
  const PlatefitCommandLine line = ParsePlatefitCommandLine(argc, argv);
  if (const int status = AnswerPlatefitCommandLine(line, stdout, stderr); status >= 0) return status;
  return ProgramEntry(argc, argv);
}
