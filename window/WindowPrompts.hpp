// WindowPrompts: the window terminal as a Terminal, and the prompted value readers bound to
// it. The logic is the shared one of Prompts; the window shows the offered text in the
// dialog's edit field, so an emptied field is an empty answer and is asked again, and
// BEL is drawn at the terminal cursor instead of sounding.
#pragma once

#include <cstdint>
#include <string>

#include "terminal/ConsoleTerminal.hpp"
#include "terminal/Prompts.hpp"

// WriteText and WriteLine of TextTerminal, ReadText and ReadChar of the input dialog (InputDialog).
class WindowTerminal : public Terminal {
 public:
  void WriteText(const std::string& text) override;
  void WriteLine(const std::string& text) override;
  void ReadText(const std::string& prompt, std::string& value) override;
  void ReadChar(const std::string& prompt, char& ch) override;
};
Terminal& WindowTerm();

void ReadReal(const std::string& prompt, std::string& text, double& value);
void ReadInteger(const std::string& prompt, std::string& text, std::int32_t& value);
// One attempt; ok tells whether the text was an angle (value in radians).
void ReadAngle(const std::string& prompt, std::string& text, double& value, bool& ok);
