// TextTerminal: the window text terminal of platefit. Text at pixel positions with an
// alignment and a palette colour, a text cursor for line output, bars, lines, a
// 256-entry palette addressed by colour indices, fonts, clearing, and helpers.
// Everything draws into DrawingSurface, an off-screen picture of the screen's size that
// the main window shows. Coordinates are pixels of the main window's client area, origin
// top left, y downwards. Texts are 8-bit strings in the Windows Western code page.
// This header shows no window-toolkit type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "window/TerminalState.hpp"

// ---- Terminal operations on the window ---------------------------------------------
// Both draw in the text colour (SetTextColour) on a box of TextBackground.
// Draws the text at the cursor (one line height below the cursor line), wrapping to the
// next line at x = CharWidth first when it does not fit; advances the cursor.
void WriteText(const std::string& text);
// Draws the text at the cursor, then moves to (CharWidth, next line); the cursor stays
// on its line once CursorY has reached ScreenHeight.
void WriteLine(const std::string& text);

// ---- Window-only operations --------------------------------------------------------
// Text with its box placed by AlignH/AlignV at (x, y), in Palette[colour], on a box of
// Palette[TextBackground] unless that is -1.
void DrawTextAt(std::int32_t x, std::int32_t y, const std::string& text, std::int32_t colour);
void SetTextAlign(std::uint8_t h, std::uint8_t v);
void SetTextBackground(std::int32_t colour);  // colour index, -1 transparent
// WriteText and WriteLine draw in this colour index from now on; with none (as at the
// start), in colour index Black, whatever its value is at the time.
void SetTextColour(std::optional<std::int32_t> colour);
// FillColor := Palette[colour] scaled by intensity (0..255, times 1.15, at most 255);
// FillBorderless := (border == colour); BorderColor := border.
void SetFill(std::int32_t intensity, std::int32_t colour, std::int32_t border);
// Fills x .. x+width-1, y .. y+height-1 with FillColor; unless FillBorderless, outlines
// (x, y)-(x+width, y+height) with four DrawLine in BorderColor.
void FillBar(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
// One-pixel solid line, both end points drawn; the pen keeps Palette[colour].
void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
              std::int32_t colour);
// Size in points; style 1 bold, anything else regular. Measures CharWidth/CharHeight.
void SetFont(const std::string& name, std::int32_t size, std::int32_t style);
void SetFontSize(std::int32_t size);
void MoveCursor(std::int32_t x, std::int32_t y);
std::int32_t MaxX();  // client width - 1, read on each call
std::int32_t MaxY();  // client height - 1
// Paints the whole screen rectangle in the window's background (white); empties TitleSuffix.
void ClearScreen();
// Builds the 256 entries from the sixteen base colours, sets the colour-index variables,
// entry 15 pure white, and the text background White.
void InitPalette();
// Palette[index] := the colour (factor*red, factor*green, factor*blue) as the surface shows it.
void SetPaletteEntry(std::int32_t index, std::int32_t factor, std::int32_t red,
                     std::int32_t green, std::int32_t blue);
// Format w.d: d < 1 gives the rounded integer right-aligned in w places; else fixed
// point with d decimals right-aligned in w + d + 2 places (NumberText's
// WidthDecimalsField: a decimal point in every locale).
std::string FormatNumber(double value, double format);
// True when the name is not empty and the file can be opened for reading.
bool FileExists(const std::string& name);
// SetFont(fontName, size, style), then ClearScreen().
void InitTerminal(const std::string& fontName, std::int32_t size, std::int32_t style);

// ---- Fitting text into the screen -----------------------------------------------------
// Width in pixels of text in the current font, as DrawTextAt, WriteText and WriteLine
// draw it.
std::int32_t TextPixelWidth(const std::string& text);

// Where a block of lines is drawn, for FitFontSize; measured in the size being tried.
struct TextArea {
  std::int32_t LeftPixels = 0;  // each line starts LeftPixels + LeftChars x CharWidth
  std::int32_t LeftChars = 0;   // from the left edge
  std::int32_t TopPixels = 0;   // the block reaches down to TopPixels + Rows x CharHeight
  std::int32_t Rows = 0;        // (Rows 0: the height is not checked)
};
// Tries the sizes in the order given (largest first), each with SetFont(name, size,
// style), and keeps the first at which every line ends within the client width
// (MaxX() + 1) and the block within its height (MaxY() + 1); the last size when none
// does. The font is left at the size returned, exactly as SetFont(name, size, style)
// leaves it. No sizes: 0, the font unchanged.
std::int32_t FitFontSize(const std::string& name, std::int32_t style,
                         const std::vector<std::string>& lines,
                         const std::vector<std::int32_t>& sizes, const TextArea& area);
// The line broken at spaces into pieces at most maxWidth pixels wide in the current font;
// a line that fits comes back whole. Runs of spaces inside a piece are kept (the screens
// align columns with them); the run at a break is dropped, and every further piece
// starts with the line's own leading spaces. A word wider than maxWidth stands alone.
std::vector<std::string> WrapToWidth(const std::string& line, std::int32_t maxWidth);

// ---- For tests of the program above this layer -------------------------------------
// The colour 0xRRGGBB of one pixel of the drawing surface; 0 outside it.
ColourValue SurfacePixel(std::int32_t x, std::int32_t y);
