#include "platefit/TextScreens.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platefit/Texts.hpp"
#include "window/TextTerminal.hpp"

namespace {

// The start screen's fonts, and the smaller sizes a screen too small for them gets.
constexpr std::int32_t TitleSize = 16;
constexpr std::int32_t TextSize = 12;
constexpr std::int32_t SmallestSize = 6;

std::vector<std::int32_t> SizesFrom(std::int32_t size) {
  std::vector<std::int32_t> sizes;
  for (std::int32_t s = size; s >= SmallestSize; --s) sizes.push_back(s);
  return sizes;
}

}  // namespace

void ShowTitle(Language language) {
  const std::vector<std::string> title = {TxtIn(TxtTitle1, language), TxtIn(TxtTitle2, language)};
  // Centred; a character to spare on each side for glyphs that reach past their box.
  FitFontSize("Courier", 1, title, SizesFrom(TitleSize), TextArea{0, 2, 0, 0});
  SetTextAlign(1, 0);
  DrawTextAt(MaxX() / 2, Screen.CharHeight + 10, title[0], White);
  DrawTextAt(MaxX() / 2, 2 * Screen.CharHeight + 10, title[1], White);
}

void ShowIntroduction(Language language) {
  FillBar(0, 0, MaxX(), MaxY());
  ShowTitle(language);
  SetTextColour(White);
  std::vector<std::string> lines = IntroductionLines(language);
  // Below the introduction, after an empty line: the formats the program reads.
  lines.push_back(std::string());
  lines.push_back(TxtIn(TxtFormatsRead, language));
  // Written from one character in and from 5 rows + 30 below the top, with a character to
  // spare at the right; below the smallest size the lines are wrapped.
  const auto rows = static_cast<std::int32_t>(lines.size());
  const std::int32_t size =
      FitFontSize("Courier", 0, lines, SizesFrom(TextSize), TextArea{30, 2, 0, rows + 5});
  const std::int32_t room = MaxX() + 1 - 2 * Screen.CharWidth;
  if (size == SmallestSize) {
    std::vector<std::string> wrapped;
    for (const std::string& line : lines) {
      for (std::string& piece : WrapToWidth(line, room)) wrapped.push_back(std::move(piece));
    }
    lines = std::move(wrapped);
  }
  SetTextAlign(0, 0);
  MoveCursor(Screen.CharWidth, 5 * Screen.CharHeight + 30);
  for (const std::string& line : lines) WriteLine(line);
  SetTextColour(std::nullopt);
  // The fitting screen that follows is drawn in the 12-point font.
  SetFont("Courier", TextSize, 0);
}

void ShowHelp(Language language) {
  SetFill(255, Black, Black);
  FillBar(0, 0, MaxX(), MaxY());
  SetTextAlign(0, 0);
  std::vector<std::string> texts;
  int lastRow = 0;
  const auto all = {&HelpLines(language), &PointerHelpLines(language), &MoreKeysHelpLines(language)};
  for (const auto* lines : all) {
    for (const HelpLine& line : *lines) {
      texts.push_back(line.Text);
      lastRow = std::max(lastRow, line.Row);
    }
  }
  // Drawn in the fitting screen's font where it fits, else in a smaller one; the rows
  // leave the pause line and the two hint lines at the bottom free.
  FitFontSize("Courier", 0, texts, SizesFrom(TextSize), TextArea{50, 1, 0, lastRow + 3});
  for (const auto* lines : all) {
    for (const HelpLine& line : *lines) DrawTextAt(50, line.Row * Screen.CharHeight, line.Text, LightRed);
  }
  SetFont("Courier", TextSize, 0);
}
