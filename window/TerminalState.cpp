// The window terminal's state and its values at program start.
#include "window/TerminalState.hpp"

#include <unistd.h>

namespace {

// The file name of the running executable without folder and extension.
std::string ExecutableName() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "platefit";
  std::string name(path, std::size_t(n));
  name = name.substr(name.find_last_of('/') + 1);
  std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

TerminalState InitialState() {
  TerminalState s;
  s.ProgramName = ExecutableName();
  return s;
}

}  // namespace

TerminalState Screen = InitialState();
