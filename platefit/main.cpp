#include "platefit/CommandLine.hpp"
#include "platefit/Workflow.hpp"

int main(int argc, char** argv) {
  // Options are answered before any window exists: --version needs no display.
  const int status = AnswerCommandLine(ParseCommandLine(argc, argv), stdout, stderr);
  if (status >= 0) return status;
  return ProgramEntry(argc, argv);
}
