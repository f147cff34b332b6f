// The window text terminal: text, cursor, bars, lines, palette and fonts on the
// drawing surface.
#include "window/TextTerminal.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QWidget>

#include "astro/NumberText.hpp"
#include "terminal/ConsoleTerminal.hpp"
#include "window/ScreenFonts.hpp"
#include "window/Surface.hpp"

namespace {

// Base colours in 6-bit steps (0..63), times 4 when used.
struct BaseColour {
  int Red, Green, Blue;
};
// The position in the table is the colour index. The largest component, 63, times 4 gives 252, so
// no base colour reaches 255 by itself.
constexpr BaseColour BasePalette16[16] = {
    { 0,  0,  0},  // Black
    { 0,  0, 40},  // Blue
    { 0, 40,  0},  // Green
    { 0, 40, 40},  // Cyan
    {40,  7,  7},  // Red
    {40,  0, 40},  // Magenta
    {40, 30,  0},  // Brown
    {49, 49, 49},  // LightGray
    {26, 26, 26},  // DarkGray
    { 0,  0, 63},  // LightBlue
    { 9, 63,  9},  // LightGreen
    { 0, 63, 63},  // LightCyan
    {63, 10, 10},  // LightRed
    {44,  0, 63},  // LightMagenta
    {63, 63, 18},  // Yellow
    {63, 63, 63},  // White (entry 15 becomes pure white afterwards)
};

// Measures against the picture itself, so the width matches what is painted there. It is the
// advance width, which glyph edges may overstep slightly.
int TextWidth(Surface& s, const QString& text) {
  return QFontMetrics(s.Font, &s.Image).horizontalAdvance(text);
}

// Black is looked up at each call, so a later change of that variable also changes text written
// without a colour of its own.
std::int32_t TextColour() { return Screen.TextColour.value_or(Screen.Black); }

int Clamp255(long v) { return v < 0 ? 0 : v > 255 ? 255 : int(v); }

}  // namespace

// ---- Terminal operations -------------------------------------------------------------

void WriteText(const std::string& text) {
  int w = TextWidth(TheSurface(), FromCodePage(text));
  // With MaxX() 799 and the cursor at 700, a text 99 pixels wide stays on the line and one of 100
  // wraps. The width is not tested again after wrapping, so a text wider than the window runs off
  // the right edge.
  if (MaxX() < Screen.CursorX + w) {
    Screen.CursorX = Screen.CharWidth;
    Screen.CursorY += Screen.CharHeight;
  }
  DrawTextAt(Screen.CursorX, Screen.CursorY + Screen.CharHeight, text, TextColour());
  Screen.CursorX += w;
}

void WriteLine(const std::string& text) {
  DrawTextAt(Screen.CursorX, Screen.CursorY, text, TextColour());
  Screen.CursorX = Screen.CharWidth;
  // The test comes before the step, so the cursor can pass the limit once: with ScreenHeight 1000
  // and CharHeight 30 it goes from 990 to 1020 and then stays.
  if (Screen.CursorY < Screen.ScreenHeight) Screen.CursorY += Screen.CharHeight;
}

// ---- Window-only operations ----------------------------------------------------------

void DrawTextAt(std::int32_t x, std::int32_t y, const std::string& text, std::int32_t colour) {
  Surface& s = TheSurface();
  QString q = FromCodePage(text);
  int w = TextWidth(s, q);
  int h = s.TextHeight;
  // Set before the test for empty text, so even an empty string changes the surface's font colour.
  s.FontColour = PaletteColour(colour);
  // For x = 200 and a text 50 pixels wide, AlignH 0 starts at 200, 1 at 175 and 2 at 150.
  int px = Screen.AlignH == 1 ? x - w / 2 : Screen.AlignH == 2 ? x - w : x;
  int py = Screen.AlignV == 0 ? y - h : Screen.AlignV == 1 ? y - h / 2 : y;
  if (q.isEmpty()) return;
  SurfacePainter p(s);
  p.setFont(s.Font);
  if (Screen.TextBackground != -1) p.fillRect(QRect(px, py, w, h), ToQColor(PaletteColour(Screen.TextBackground)));
  p.setPen(ToQColor(s.FontColour));
  // drawText expects the baseline, hence the ascent added to the top of the box.
  p.drawText(px, py + s.Ascent, q);
  // Glyphs may reach a little beyond their advance box.
  s.Touch(QRect(px - h, py, w + 2 * h, h));
}

void SetTextAlign(std::uint8_t h, std::uint8_t v) {
  Screen.AlignH = h;
  Screen.AlignV = v;
}

void SetTextBackground(std::int32_t colour) { Screen.TextBackground = colour; }

void SetTextColour(std::optional<std::int32_t> colour) { Screen.TextColour = colour; }

void SetFill(std::int32_t intensity, std::int32_t colour, std::int32_t border) {
  // Intensity 100 gives k = 115, which turns a component of 160 into 72. From 222 upwards k stays
  // at 255 and the colour is unscaled; a negative k ends as 0 in Clamp255.
  long k = std::lround(intensity * 1.15);
  if (k > 255) k = 255;
  ColourValue c = PaletteColour(colour);
  auto part = [k](ColourValue component) {
    return ColourValue(Clamp255(std::lround(double(component) / 255.0 * double(k))));
  };
  Screen.FillColor = part((c >> 16) & 0xFF) << 16 | part((c >> 8) & 0xFF) << 8 | part(c & 0xFF);
  Surface& s = TheSurface();
  s.BrushColour = Screen.FillColor;
  // Compares indices, not colours: two indices holding the same colour still give an outlined bar.
  Screen.FillBorderless = border == colour;
  Screen.BorderColor = border;
}

void FillBar(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  Surface& s = TheSurface();
  // A bar without area gets no fill but still its outline, so height 0 with a border leaves a
  // horizontal line.
  if (width > 0 && height > 0) {
    QRect rect(x, y, width, height);
    SurfacePainter p(s);
    p.fillRect(rect, ToQColor(Screen.FillColor));
    s.Touch(rect);
  }
  if (!Screen.FillBorderless) {
    DrawLine(x, y, x + width, y, Screen.BorderColor);
    // The outline lies one pixel beyond the fill at the right and bottom: x = 5 and width 10 fill
    // 5..14, and this line stands at 15.
    DrawLine(x + width, y, x + width, y + height, Screen.BorderColor);
    DrawLine(x + width, y + height, x, y + height, Screen.BorderColor);
    DrawLine(x, y + height, x, y, Screen.BorderColor);
  }
}

void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
              std::int32_t colour) {
  Surface& s = TheSurface();
  s.PenColour = PaletteColour(colour);
  DrawSurfaceLine(s, x1, y1, x2, y2);
}

void SetFont(const std::string& name, std::int32_t size, std::int32_t style) {
  QFont font(ScreenFontFamily(name));
  // Size 0 or less leaves the new font at the toolkit's default size, whereas SetFontSize then
  // keeps the current one.
  if (size > 0) font.setPointSize(size);
  font.setBold(style == 1);
  SetSurfaceFont(font);
}

void SetFontSize(std::int32_t size) {
  // Starts from a copy of the current font, so family and weight survive the change.
  QFont font = TheSurface().Font;
  if (size > 0) font.setPointSize(size);
  SetSurfaceFont(font);
}

std::int32_t TextPixelWidth(const std::string& text) {
  return TextWidth(TheSurface(), FromCodePage(text));
}

std::int32_t FitFontSize(const std::string& name, std::int32_t style,
                         const std::vector<std::string>& lines,
                         const std::vector<std::int32_t>& sizes, const TextArea& area) {
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    // Must come before measuring, because CharWidth, CharHeight and TextPixelWidth all refer to
    // the font now set.
    SetFont(name, sizes[k], style);
    // The last size is the fallback, so it is taken without measuring.
    if (k + 1 == sizes.size()) break;
    const long left = long(area.LeftPixels) + long(area.LeftChars) * Screen.CharWidth;
    bool fits = area.Rows <= 0 ||
                long(area.TopPixels) + long(area.Rows) * Screen.CharHeight <= long(MaxY()) + 1;
    for (std::size_t i = 0; fits && i < lines.size(); ++i)
      fits = left + TextPixelWidth(lines[i]) <= long(MaxX()) + 1;
    if (fits) return sizes[k];
  }
  return sizes.empty() ? 0 : sizes.back();
}

std::vector<std::string> WrapToWidth(const std::string& line, std::int32_t maxWidth) {
  if (TextPixelWidth(line) <= maxWidth) return {line};
  // A line of spaces only has no first word; min turns npos into the line's length, the loop is
  // skipped and the indent comes back as the single piece.
  const std::size_t textStart = std::min(line.find_first_not_of(' '), line.size());
  const std::string indent = line.substr(0, textStart);
  std::vector<std::string> pieces;
  std::string piece = indent;
  bool pieceHasWord = false;
  std::size_t at = textStart;
  while (at < line.size()) {
    // The next run of spaces and the word after it.
    const std::size_t wordStart = std::min(line.find_first_not_of(' ', at), line.size());
    const std::size_t wordEnd = std::min(line.find(' ', wordStart), line.size());
    const std::string spaces = line.substr(at, wordStart - at);
    const std::string word = line.substr(wordStart, wordEnd - wordStart);
    // If 12 characters of equal width fit, "  alpha beta gamma" gives "  alpha beta" and "
    // gamma". Without pieceHasWord, an overlong first word would push out a piece holding nothing
    // but the indent.
    if (pieceHasWord && TextPixelWidth(piece + spaces + word) > maxWidth) {
      pieces.push_back(piece);
      piece = indent + word;
    } else {
      piece += spaces + word;
    }
    pieceHasWord = pieceHasWord || !word.empty();
    at = wordEnd;
  }
  pieces.push_back(piece);
  return pieces;
}

void MoveCursor(std::int32_t x, std::int32_t y) {
  Screen.CursorX = x;
  Screen.CursorY = y;
}

std::int32_t MaxX() {
  // Without a main window the picture's own size serves as the limit.
  if (const QWidget* window = SurfaceWindow()) return window->width() - 1;
  return TheSurface().Image.width() - 1;
}

std::int32_t MaxY() {
  if (const QWidget* window = SurfaceWindow()) return window->height() - 1;
  return TheSurface().Image.height() - 1;
}

void ClearScreen() {
  Screen.TitleSuffix.clear();
  Surface& s = TheSurface();
  QRect rect(0, 0, Screen.ScreenWidth, Screen.ScreenHeight);
  SurfacePainter p(s);
  // Uses fixed white instead of a palette entry, so clearing also works before InitPalette. The
  // text cursor stays where it is.
  p.fillRect(rect, Qt::white);
  s.Touch(rect);
}

void SetPaletteEntry(std::int32_t index, std::int32_t factor, std::int32_t red,
                     std::int32_t green, std::int32_t blue) {
  if (index < 0 || index > 255) return;
  Surface& s = TheSurface();
  // The top left pixel is borrowed to learn how the picture stores the colour, so its content is
  // saved first and painted back at the end.
  QRgb kept = s.Image.pixel(0, 0);
  QColor wanted = QColor::fromRgb(Clamp255(long(factor) * red), Clamp255(long(factor) * green),
                                  Clamp255(long(factor) * blue));
  {
    // The inner block ends this painter before the pixel is read back.
    SurfacePainter p(s);
    p.fillRect(QRect(0, 0, 1, 1), wanted);
  }
  Screen.Palette[std::size_t(index)] = s.Image.pixel(0, 0) & 0xFFFFFFu;
  SurfacePainter p(s);
  p.fillRect(QRect(0, 0, 1, 1), QColor::fromRgb(kept));
}

void InitPalette() {
  for (int i = 0; i < 256; ++i) {
    // The sixteen colours repeat through the table: index 20 gets the same colour as index 4, Red.
    const BaseColour& b = BasePalette16[i % 16];
    SetPaletteEntry(i, 4, b.Red, b.Green, b.Blue);
  }
  Screen.White = 15;
  Screen.Black = 0;
  Screen.Blue = 1;
  Screen.Green = 2;
  Screen.Cyan = 3;
  Screen.Red = 4;
  Screen.Magenta = 5;
  Screen.Brown = 6;
  Screen.LightGray = 7;
  Screen.DarkGray = 8;
  Screen.LightBlue = 9;
  Screen.LightGreen = 10;
  Screen.LightCyan = 11;
  Screen.LightRed = 12;
  Screen.LightMagenta = 13;
  Screen.Yellow = 14;
  // Has to follow the loop, which would overwrite it. Only entry 15 becomes 255; its repeats such
  // as 31 stay at 252.
  SetPaletteEntry(15, 1, 255, 255, 255);
  SetTextBackground(Screen.White);
}

std::string FormatNumber(double value, double format) { return WidthDecimalsField(value, format); }

bool FileExists(const std::string& name) {
  if (name.empty()) return false;
  // Names are Windows-code-page text; the file system names files in UTF-8.
  // Without O_NONBLOCK a named pipe would hold the program until a writer appears.
  int fd = ::open(WinToDos(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  // Opening a directory for reading succeeds, so the type must be checked too; asking the open
  // descriptor examines the very file that was opened.
  bool ok = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode) && !S_ISFIFO(info.st_mode);
  ::close(fd);
  return ok;
}

void InitTerminal(const std::string& fontName, std::int32_t size, std::int32_t style) {
  SetFont(fontName, size, style);
  ClearScreen();
}

ColourValue SurfacePixel(std::int32_t x, std::int32_t y) {
  Surface& s = TheSurface();
  // Outside the picture the answer is 0, which a black pixel gives as well.
  if (!s.Image.valid(x, y)) return 0;
  return s.Image.pixel(x, y) & 0xFFFFFFu;
}
