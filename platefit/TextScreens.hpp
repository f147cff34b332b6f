// TextScreens: the screens of platefit that are text only, drawn over the whole window.
#pragma once

#include "terminal/Language.hpp"

// The title lines in the given language, centred at the top, in the 16-point font.
void ShowTitle(Language language);
// Start screen: the title lines and the introduction.
void ShowIntroduction(Language language);
// The key help over the whole window.
void ShowHelp(Language language);
