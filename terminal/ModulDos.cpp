/*
 * Turns typed answers into numbers and angles through a Terminal: ReadReal and ReadInteger loop
 * until the conversion reports error position 0, while ReadAngle asks once and leaves the decision
 * to its caller.
 */
#include "terminal/ModulDos.hpp"

#include "astro/Mathe.hpp"

void ReadReal(Terminal& terminal, const std::string& prompt, std::string& text, double& value) {
  for (;;) {
    terminal.ReadText(prompt, text);
    // The comma is replaced in a copy, so text keeps "3,5" while "3.5" is converted.
    std::string copy = text;
    for (char& c : copy) {
      if (c == ',') c = '.';
    }
    const RealText converted = terminal.TextToReal(copy);
    if (converted.ErrorPos == 0) {
      value = converted.Value;
      return;
    }
    terminal.WriteText(std::string(1, Bell));
  }
}

void ReadInteger(Terminal& terminal, const std::string& prompt, std::string& text,
                 std::int32_t& value) {
  for (;;) {
    terminal.ReadText(prompt, text);
    const IntegerText converted = terminal.TextToInteger(text);
    if (converted.ErrorPos == 0) {
      value = converted.Value;
      return;
    }
    terminal.WriteText(std::string(1, Bell));
  }
}

void ReadAngle(Terminal& terminal, const std::string& prompt, std::string& text, double& value,
               bool& ok) {
  terminal.ReadText(prompt, text);
  const ParsedAngle parsed = ParseAngle(text);
  // Assigned even when the text was no angle, so look at ok before using it.
  value = parsed.Value;
  ok = parsed.Ok;
}
