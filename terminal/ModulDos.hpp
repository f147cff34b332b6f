// ModulDos: the prompted value readers, written once against the terminal interface.
// Each works on a pair held by the caller: the text (the default shown, and the answer
// kept exactly as typed) and the converted value.
#pragma once

#include <cstdint>
#include <string>

#include "terminal/KernDos.hpp"

// Asks until the text is a real number (a comma counts as the decimal point); a wrong
// text is answered with BEL and becomes the default of the next attempt.
void ReadReal(Terminal& terminal, const std::string& prompt, std::string& text, double& value);
// Asks until the text is a 32-bit integer; BEL after a wrong text.
void ReadInteger(Terminal& terminal, const std::string& prompt, std::string& text,
                 std::int32_t& value);
// One attempt: ok tells whether the text was an angle (value in radians). No BEL.
void ReadAngle(Terminal& terminal, const std::string& prompt, std::string& text, double& value,
               bool& ok);
