// The prompted readers over the window terminal.
#include "window/ModulGraf.hpp"

#include "window/KernGraf.hpp"

// The overload taking a terminal first does the work; WindowTerm() is asked for on each call, and
// text and value go through by reference.
void ReadReal(const std::string& prompt, std::string& text, double& value) {
  ReadReal(WindowTerm(), prompt, text, value);
}

void ReadInteger(const std::string& prompt, std::string& text, std::int32_t& value) {
  ReadInteger(WindowTerm(), prompt, text, value);
}

void ReadAngle(const std::string& prompt, std::string& text, double& value, bool& ok) {
  ReadAngle(WindowTerm(), prompt, text, value, ok);
}
