// Workflow: platefit from its start to the moment the circle fitting begins.
// The one-time setup (language, hint line, defaults, built-in stars) and the main input
// (observer, date and time, the two reference objects, the picture), which resolves the
// reference objects into positions and ends by starting the fitting.
#pragma once

#include <string>

struct WorkflowState {
  std::string StartPath;      // argv[0], for when the system does not tell the executable's path
  // A main input is under way: the ticks that its dialogs let through must not start
  // another one (the active-window test alone does not hold on every platform).
  bool InputRunning = false;
};
extern WorkflowState Workflow;

// The program's main routine: windows, terminal, the two procedure slots, message loop.
int ProgramEntry(int argc, char** argv);
// Once per run, from the first MainInput.
void Setup();
// Bound to MainProc; called by the task while the input is not done, and on Esc.
void MainInput();

// Folder (ending with "/") and file name of the running executable.
std::string ExecutablePath();
