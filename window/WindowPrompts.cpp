// The window terminal as a Terminal and the prompted readers over it.
#include "window/WindowPrompts.hpp"

#include "window/InputDialog.hpp"
#include "window/TextTerminal.hpp"

// Adapts the free text and dialog functions to the Terminal interface, so that the shared prompt
// logic can run on the window. The leading :: matters: without it each method would call itself.
void WindowTerminal::WriteText(const std::string& text) { ::WriteText(text); }
void WindowTerminal::WriteLine(const std::string& text) { ::WriteLine(text); }
void WindowTerminal::ReadText(const std::string& prompt, std::string& value) {
  ::ReadText(prompt, value);
}
void WindowTerminal::ReadChar(const std::string& prompt, char& ch) { ::ReadChar(prompt, ch); }

Terminal& WindowTerm() {
  // Created on the first call; every reader below shares this one object.
  static WindowTerminal terminal;
  return terminal;
}

void ReadReal(const std::string& prompt, std::string& text, double& value) {
  // The extra Terminal argument selects the shared reader, not this function again.
  ReadReal(WindowTerm(), prompt, text, value);
}

void ReadInteger(const std::string& prompt, std::string& text, std::int32_t& value) {
  ReadInteger(WindowTerm(), prompt, text, value);
}

void ReadAngle(const std::string& prompt, std::string& text, double& value, bool& ok) {
  ReadAngle(WindowTerm(), prompt, text, value, ok);
}
