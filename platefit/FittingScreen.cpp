/*
 * Draws the fitting screen from a Measurement and the circle being fitted. Picture coordinates
 * reach the screen through ScreenPosition, which adds the picture's offset, while the numbers
 * shown as text are brought to full-size pixels with the picture's Scale. Text alignment, pen
 * colour and fill belong to the drawing window and outlast a call, so the text functions set their
 * alignment first, whereas DrawCircle uses whatever pen it finds. Positions in text rows and
 * columns are multiples of Screen.CharHeight and Screen.CharWidth.
 */
#include "platefit/FittingScreen.hpp"

#include <algorithm>

#include "astro/NumberText.hpp"
#include "platefit/Texts.hpp"
#include "window/Drawing.hpp"
#include "window/TextTerminal.hpp"

std::int32_t ScreenPosition(std::int32_t coordinate, std::int32_t offset) {
  // Added in 64 bits because the sum of two 32-bit values can leave their range: 2000000000 +
  // 2000000000 is held at 1073741824 instead of wrapping to a negative number.
  const std::int64_t position = std::int64_t{coordinate} + offset;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(position, -OffScreen, OffScreen));
}

namespace {

std::int32_t ScreenX(const Picture& pic, const Circle& c) { return ScreenPosition(c.x, pic.OffsetX); }
std::int32_t ScreenY(const Picture& pic, const Circle& c) { return ScreenPosition(c.y, pic.OffsetY); }

}  // namespace

void RedrawPicture(const Picture& pic) {
  DrawKeptPicture(ScreenPosition(0, pic.OffsetX), ScreenPosition(0, pic.OffsetY), pic.IsJpeg);
  // Right alignment stays in force after this call, so whatever writes from the left edge next has
  // to set its own.
  SetTextAlign(2, 0);
  DrawTextAt(MaxX(), 2 * Screen.CharHeight, pic.Name, White);
}

void DrawCircle(const Picture& pic, const Circle& c) {
  DrawArc(ScreenX(pic, c), ScreenY(pic, c), c.r, 0, 360);
}

void EraseCircle(const Picture& pic, const Circle& c) {
  // Black replaces the pixels under the circle; the picture there comes back only when it is drawn
  // again.
  SetPenColor(Black);
  DrawCircle(pic, c);
  SetPenColor(LightRed);
}

void DrawCircles(const Measurement& m, std::size_t confirmed, const Circle& current) {
  // confirmed must not exceed the length of m.Circles.
  for (std::size_t i = 0; i < confirmed; ++i) DrawCircle(m.Pic, m.Circles[i]);
  DrawCircle(m.Pic, current);
}

void HintLine(const Measurement& m, int n, bool done) {
  if (!m.HintLineOn) return;
  SetTextAlign(0, 0);
  std::string head = TxtIn(TxtHintAdjust, m.Lang);
  std::string name = n == 1 ? m.Refs[0].Name : n == 2 ? m.Refs[1].Name
                                             : n == 3   ? TxtIn(TxtMoon, m.Lang)
                                                        : std::string();
  // Right-justifies a short name in ten columns, so the keys after it keep their column from
  // object to object: "Mars" gets six blanks in front. A longer name is not cut and moves them
  // right.
  if (name.size() < 10) name.insert(0, 10 - name.size(), ' ');
  std::string tail = TxtIn(TxtHintKeys, m.Lang);
  if (done) {
    head = TxtIn(TxtHintDone, m.Lang);
    name.clear();
    tail.clear();
  }
  const std::int32_t w = Screen.CharWidth;
  std::int32_t x = 0;
  DrawTextAt(x, MaxY(), head, White);
  // Each part starts where the one before ended, counting one character cell per byte of text.
  x += static_cast<std::int32_t>(head.size()) * w;
  DrawTextAt(x, MaxY(), name + " ", LightRed);
  x += static_cast<std::int32_t>(name.size()) * w;
  DrawTextAt(x, MaxY(), tail, White);
  const std::string& help = TxtIn(TxtHelpKey, m.Lang);
  DrawTextAt(0, MaxY() - Screen.CharHeight, help, LightRed);
  if (!done) {
    DrawTextAt(static_cast<std::int32_t>(help.size() + 1) * w, MaxY() - Screen.CharHeight,
               TxtIn(TxtHintMoreKeys, m.Lang), White);
  }
}

void ShowKeyAnswer(const Measurement& m, std::string text) {
  const std::size_t width = TxtIn(TxtHintDone, m.Lang).size();
  // Blanks overwrite what an earlier text left in these columns; a text already this wide or wider
  // is drawn as it is.
  if (text.size() < width) text.append(width - text.size(), ' ');
  SetTextAlign(0, 0);
  DrawTextAt(0, MaxY(), text, Yellow);
}

namespace {

// Characters of the readout's longest line: its label and a centre to a hundredth, up to
// 99999.99 pixels.
constexpr std::int32_t ReadoutChars = 6 + 8;

}  // namespace

void ClearFittingTexts(const Measurement& m) {
  const std::int32_t h = Screen.CharHeight;
  SetFill(255, Black, Black);
  // A text's y is the lower edge of its row. With a character height of 16 the bar covers 16 to
  // 64, the rows of the readout lines at 32, 48 and 64.
  FillBar(0, h, ReadoutChars * Screen.CharWidth, 3 * h);
  if (m.HintLineOn) FillBar(0, MaxY() - 2 * h, MaxX() + 1, 2 * h);
}

void ShowReadout(const Measurement& m, const Circle& current, const SubPixelCentre& precise) {
  SetTextAlign(0, 0);
  const std::int32_t h = Screen.CharHeight, s = m.Pic.Scale;
  const auto centre = [&](double shown, double found) {
    // A found centre is already in full-size pixels, so only the circle's own coordinate is
    // multiplied: at Scale 2, x = 410 reads 820.
    return precise.Known ? FixedField(found, 7, 2) : FormatNumber(shown * s, 4.0);
  };
  DrawTextAt(0, 2 * h, TxtIn(TxtReadoutX, m.Lang) + centre(current.x, precise.X), White);
  DrawTextAt(0, 3 * h, TxtIn(TxtReadoutY, m.Lang) + centre(current.y, precise.Y), White);
  DrawTextAt(0, 4 * h, TxtIn(TxtReadoutR, m.Lang) + FormatNumber(double(current.r) * s, 4.0), White);
}

// Stacks three rows below listY. With listY 100 and a character height of 16 they stand at 118,
// 134 and 152, and 154 is returned for the next entry.
std::int32_t ListObject(const Measurement& m, std::int32_t listY, const std::string& name,
                        std::int32_t x, std::int32_t y) {
  SetTextAlign(0, 0);
  const std::int32_t x0 = MaxX() - 150, h = Screen.CharHeight, s = m.Pic.Scale;
  DrawTextAt(x0, listY + h + 2, name, LightRed);
  DrawTextAt(x0, listY + 2 * h + 2, TxtIn(TxtListX, m.Lang) + FormatNumber(double(x) * s, 4.0),
             LightRed);
  DrawTextAt(x0, listY + 3 * h + 4, TxtIn(TxtListY, m.Lang) + FormatNumber(double(y) * s, 4.0),
             LightRed);
  return listY + 3 * h + 6;
}

void ShowPaused(const Measurement& m) {
  SetTextAlign(0, 0);
  // One row above the line of ShowSavedScreen, so the two can stand together.
  DrawTextAt(0, MaxY() - 3 * Screen.CharHeight, TxtIn(TxtPaused, m.Lang), Yellow);
}

void ShowSavedScreen(const Measurement& m, const std::string& fileName) {
  SetTextAlign(0, 0);
  DrawTextAt(0, MaxY() - 2 * Screen.CharHeight,
             TxtIn(TxtScreenSavedHead, m.Lang) + fileName + TxtIn(TxtScreenSavedTail, m.Lang),
             Yellow);
}

std::string ObjectName(const Measurement& m, Target t) {
  switch (t) {
    case Target::Ref1:
      return m.Refs[0].Name;
    case Target::Ref2:
      return m.Refs[1].Name;
    case Target::Moon:
      break;
  }
  // Reached for the Moon and for a value outside the enumerators.
  return TxtIn(TxtListMoon, m.Lang);
}

void DrawMeasurementMarks(const Measurement& m) {
  const Picture& pic = m.Pic;
  const Circle &c1 = m.At(Target::Ref1), &c2 = m.At(Target::Ref2), &c3 = m.At(Target::Moon);
  SetFill(255, LightRed, LightRed);
  FillEllipse(ScreenX(pic, c1), ScreenY(pic, c1), 2, 2);
  FillEllipse(ScreenX(pic, c2), ScreenY(pic, c2), 2, 2);
  FillEllipse(ScreenX(pic, c3), ScreenY(pic, c3), 4, 4);
  // Three pairs that close the triangle: object 1 to the Moon, object 1 to object 2, object 2 to
  // the Moon.
  const Circle* order[3][2] = {{&c1, &c3}, {&c1, &c2}, {&c2, &c3}};
  for (const auto& line : order) {
    DrawLine(ScreenX(pic, *line[0]), ScreenY(pic, *line[0]), ScreenX(pic, *line[1]),
             ScreenY(pic, *line[1]), LightRed);
  }
  std::int32_t listY = ListTop;
  for (Target t : {Target::Ref1, Target::Ref2, Target::Moon}) {
    // Each entry's return value places the next one, so the order of the targets is the order down
    // the margin.
    listY = ListObject(m, listY, ObjectName(m, t), m.At(t).x, m.At(t).y);
  }
}
