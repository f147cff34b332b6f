#include "platefit/TextScreens.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platefit/Texts.hpp"
#include "window/KernGraf.hpp"

namespace {

// The start screen's fonts, and the smallest size a screen too small for them gets.
constexpr std::int32_t TitleSize = 16;
constexpr std::int32_t TextSize = 12;
constexpr std::int32_t SmallestSize = 6;

std::size_t Longest(const std::vector<std::string>& lines) {
  std::size_t n = 0;
  for (const std::string& line : lines) n = std::max(n, line.size());
  return n;
}

// Sets the largest Courier size from `size` down to SmallestSize at which fits() holds
// (measured in that font; Courier is of fixed pitch, so a line is its characters times
// CharWidth wide); SmallestSize when none does. Returns whether it fits.
template <typename Fits>
bool SetFittingFont(std::int32_t size, std::int32_t style, Fits fits) {
  for (std::int32_t s = size; s >= SmallestSize; --s) {
    SetFont("Courier", s, style);
    if (fits()) return true;
  }
  return false;
}

// The lines broken at blanks into pieces of at most `columns` characters (a word longer
// than that is cut); an empty line stays.
std::vector<std::string> Wrapped(const std::vector<std::string>& lines, std::size_t columns) {
  std::vector<std::string> out;
  columns = std::max<std::size_t>(columns, 1);
  for (std::string rest : lines) {
    while (rest.size() > columns) {
      std::size_t cut = rest.rfind(' ', columns);
      if (cut == std::string::npos || cut == 0) cut = columns;
      out.push_back(rest.substr(0, cut));
      rest.erase(0, rest.find_first_not_of(' ', cut) == std::string::npos
                        ? rest.size()
                        : rest.find_first_not_of(' ', cut));
    }
    out.push_back(rest);
  }
  return out;
}

std::int32_t Width(std::size_t characters) {
  return static_cast<std::int32_t>(characters) * Graf.CharWidth;
}

}  // namespace

void ShowTitle(Language language) {
  const std::size_t longest =
      std::max(TxtIn(TxtTitle1, language).size(), TxtIn(TxtTitle2, language).size());
  SetFittingFont(TitleSize, 1, [&] { return Width(longest + 2) <= MaxX() + 1; });
  SetTextAlign(1, 0);
  DrawTextAt(MaxX() / 2, Graf.CharHeight + 10, TxtIn(TxtTitle1, language), White);
  DrawTextAt(MaxX() / 2, 2 * Graf.CharHeight + 10, TxtIn(TxtTitle2, language), White);
}

void ShowIntroduction(Language language) {
  FillBar(0, 0, MaxX(), MaxY());
  ShowTitle(language);
  SetTextColour(White);
  std::vector<std::string> lines = IntroductionLines(language);
  // Written from one character in and from 5 rows + 30 below the top, with a character
  // to spare at the right for glyphs that reach past their box.
  const auto fits = [&] {
    return Width(Longest(lines) + 2) <= MaxX() + 1 &&
           (5 + static_cast<std::int32_t>(lines.size())) * Graf.CharHeight + 30 <= MaxY() + 1;
  };
  if (!SetFittingFont(TextSize, 0, fits)) {
    const std::size_t columns = static_cast<std::size_t>(std::max(1, (MaxX() + 1) / Graf.CharWidth - 2));
    lines = Wrapped(lines, columns);
  }
  SetTextAlign(0, 0);
  MoveCursor(Graf.CharWidth, 5 * Graf.CharHeight + 30);
  for (const std::string& line : lines) WriteLine(line);
  SetTextColour(std::nullopt);
  // The fitting screen that follows is drawn in the 12-point font.
  SetFont("Courier", TextSize, 0);
}

void ShowHelp(Language language) {
  SetFill(255, Black, Black);
  FillBar(0, 0, MaxX(), MaxY());
  SetTextAlign(0, 0);
  const std::vector<HelpLine>& help = HelpLines(language);
  std::size_t longest = 0;
  int lastRow = 0;
  for (const HelpLine& line : help) {
    longest = std::max(longest, line.Text.size());
    lastRow = std::max(lastRow, line.Row);
  }
  // Drawn in the fitting screen's font where it fits, else in a smaller one; the rows
  // leave the pause line and the two hint lines at the bottom free.
  SetFittingFont(TextSize, 0, [&] {
    return 50 + Width(longest + 1) <= MaxX() && (lastRow + 3) * Graf.CharHeight <= MaxY();
  });
  for (const HelpLine& line : help) {
    DrawTextAt(50, line.Row * Graf.CharHeight, line.Text, LightRed);
  }
  SetFont("Courier", TextSize, 0);
}
