// QtText: the toolkit's texts (its readers' error strings) in the program's code page.
#pragma once

#include <string>

#include <QString>

#include "terminal/ConsoleTerminal.hpp"

inline std::string QtText(const QString& text) { return DosToWin(text.toStdString()); }
