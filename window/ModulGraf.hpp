// ModulGraf: the prompted value readers bound to the window terminal. The logic is the
// shared one of ModulDos; the window shows the offered text in the dialog's edit field,
// so an emptied field is an empty answer and is asked again, and BEL is drawn at the
// terminal cursor instead of sounding.
#pragma once

#include <cstdint>
#include <string>

#include "terminal/ModulDos.hpp"

void ReadReal(const std::string& prompt, std::string& text, double& value);
void ReadInteger(const std::string& prompt, std::string& text, std::int32_t& value);
// One attempt; ok tells whether the text was an angle (value in radians).
void ReadAngle(const std::string& prompt, std::string& text, double& value, bool& ok);
