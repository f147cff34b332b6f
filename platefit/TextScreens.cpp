#include "platefit/Fitting.hpp"
#include "platefit/Program.hpp"
#include "platefit/Texts.hpp"
#include "window/KernGraf.hpp"

void ShowIntroduction() {
  FillBar(0, 0, MaxX(), MaxY());
  SetFont("Courier", 16, 1);
  SetTextAlign(1, 0);
  SetFontSize(16);
  DrawTextAt(MaxX() / 2, Graf.CharHeight + 10, Txt(TxtTitle1), White);
  DrawTextAt(MaxX() / 2, 2 * Graf.CharHeight + 10, Txt(TxtTitle2), White);
  SetTextColour(White);
  SetFont("Courier", 12, 0);
  SetTextAlign(0, 0);
  MoveCursor(Graf.CharWidth, 5 * Graf.CharHeight + 30);
  for (const std::string& line : IntroductionLines(Program.Language)) WriteLine(line);
  SetTextColour(std::nullopt);
}

void ShowHelp() {
  SetFill(255, Black, Black);
  FillBar(0, 0, MaxX(), MaxY());
  SetTextAlign(0, 0);
  for (const HelpLine& line : HelpLines(Program.Language)) {
    DrawTextAt(50, line.Row * Graf.CharHeight, line.Text, LightRed);
  }
  Fitting.HelpShown = true;
}
