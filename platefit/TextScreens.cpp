#include "platefit/TextScreens.hpp"

#include <optional>

#include "platefit/Texts.hpp"
#include "window/KernGraf.hpp"

void ShowTitle(Language language) {
  SetFont("Courier", 16, 1);
  SetTextAlign(1, 0);
  SetFontSize(16);
  DrawTextAt(MaxX() / 2, Graf.CharHeight + 10, TxtIn(TxtTitle1, language), White);
  DrawTextAt(MaxX() / 2, 2 * Graf.CharHeight + 10, TxtIn(TxtTitle2, language), White);
}

void ShowIntroduction(Language language) {
  FillBar(0, 0, MaxX(), MaxY());
  ShowTitle(language);
  SetTextColour(White);
  SetFont("Courier", 12, 0);
  SetTextAlign(0, 0);
  MoveCursor(Graf.CharWidth, 5 * Graf.CharHeight + 30);
  for (const std::string& line : IntroductionLines(language)) WriteLine(line);
  SetTextColour(std::nullopt);
}

void ShowHelp(Language language) {
  SetFill(255, Black, Black);
  FillBar(0, 0, MaxX(), MaxY());
  SetTextAlign(0, 0);
  for (const HelpLine& line : HelpLines(language)) {
    DrawTextAt(50, line.Row * Graf.CharHeight, line.Text, LightRed);
  }
}
