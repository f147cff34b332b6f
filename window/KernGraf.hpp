// KernGraf: the window text terminal of platefit. Text at pixel positions with an
// alignment and a palette colour, a text cursor for line output, bars, lines, a
// 256-entry palette addressed by colour indices, fonts, clearing, and helpers.
// Everything draws into DrawingSurface, an off-screen picture of the screen's size that
// the main window shows. Coordinates are pixels of the main window's client area, origin
// top left, y downwards. Texts are 8-bit strings in the Windows Western code page.
// This header shows no window-toolkit type.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "terminal/KernDos.hpp"

// A colour value 0xRRGGBB (8 bits per component).
using ColourValue = std::uint32_t;

// The drawing surface; its inside is known to the window layer only.
struct Surface;

struct KernGrafState {
  Surface* DrawingSurface = nullptr;  // set when the main window is created
  std::int32_t ScreenWidth = 0;       // pixels of the whole display
  std::int32_t ScreenHeight = 0;
  std::int32_t CharWidth = 0;         // pixels of "T" in the current font
  std::int32_t CharHeight = 0;
  std::int32_t CursorX = 0;           // text cursor of WriteText and WriteLine, pixels
  std::int32_t CursorY = 0;
  std::uint8_t AlignH = 0;            // 0 left, 1 centre, 2 right: the part of the text at x
  std::uint8_t AlignV = 0;            // 0 bottom, 1 centre, 2 top: the part of the text at y
  std::array<ColourValue, 256> Palette{};  // colour of each colour index
  // Colour-index variables; InitPalette gives them their values, the program may change
  // them. WriteText and WriteLine draw in colour index Black.
  std::int32_t White = 0, Black = 0, Blue = 0, Green = 0, Cyan = 0, Red = 0, Magenta = 0,
               Brown = 0, LightGray = 0, DarkGray = 0, LightBlue = 0, LightGreen = 0,
               LightCyan = 0, LightRed = 0, LightMagenta = 0, Yellow = 0;
  std::int32_t TextBackground = 0;    // colour index of the box behind text; -1 transparent
  ColourValue FillColor = 0xFFFFFF;   // colour of FillBar and of filled shapes
  bool FillBorderless = false;        // FillBar draws no outline
  std::int32_t BorderColor = 0;       // colour index of outlines of bars and filled ellipses
  std::string ProgramName;            // file name of the executable without folder and extension
  std::string TitleSuffix;            // shown after the program name in the window title
  std::uint8_t DialogLanguage = 1;    // 1 German: caption of the input dialog
};

// The one terminal of the program.
extern KernGrafState Graf;

// The colour-index variables under their own names (aliases of the fields of Graf).
inline std::int32_t& White = Graf.White;
inline std::int32_t& Black = Graf.Black;
inline std::int32_t& Blue = Graf.Blue;
inline std::int32_t& Green = Graf.Green;
inline std::int32_t& Cyan = Graf.Cyan;
inline std::int32_t& Red = Graf.Red;
inline std::int32_t& Magenta = Graf.Magenta;
inline std::int32_t& Brown = Graf.Brown;
inline std::int32_t& LightGray = Graf.LightGray;
inline std::int32_t& DarkGray = Graf.DarkGray;
inline std::int32_t& LightBlue = Graf.LightBlue;
inline std::int32_t& LightGreen = Graf.LightGreen;
inline std::int32_t& LightCyan = Graf.LightCyan;
inline std::int32_t& LightRed = Graf.LightRed;
inline std::int32_t& LightMagenta = Graf.LightMagenta;
inline std::int32_t& Yellow = Graf.Yellow;

// ---- Terminal operations on the window ---------------------------------------------
// Draws the text at the cursor (one line height below the cursor line), wrapping to the
// next line at x = CharWidth first when it does not fit; advances the cursor.
void WriteText(const std::string& text);
// Draws the text at the cursor, then moves to (CharWidth, next line); the cursor stays
// on its line once CursorY has reached ScreenHeight.
void WriteLine(const std::string& text);

// The window terminal as a Terminal, for the prompted readers: WriteText and WriteLine
// above, ReadText and ReadChar of the input dialog (Eingabe).
class WindowTerminal : public Terminal {
 public:
  void WriteText(const std::string& text) override;
  void WriteLine(const std::string& text) override;
  void ReadText(const std::string& prompt, std::string& value) override;
  void ReadChar(const std::string& prompt, char& ch) override;
};
Terminal& WindowTerm();

// ---- Window-only operations --------------------------------------------------------
// Text with its box placed by AlignH/AlignV at (x, y), in Palette[colour], on a box of
// Palette[TextBackground] unless that is -1.
void DrawTextAt(std::int32_t x, std::int32_t y, const std::string& text, std::int32_t colour);
void SetTextAlign(std::uint8_t h, std::uint8_t v);
void SetTextBackground(std::int32_t colour);  // colour index, -1 transparent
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
// point with d decimals right-aligned in w + d + 2 places.
std::string FormatNumber(double value, double format);
// True when the name is not empty and the file can be opened for reading.
bool FileExists(const std::string& name);
// SetFont(fontName, size, style), then ClearScreen().
void InitTerminal(const std::string& fontName, std::int32_t size, std::int32_t style);

// ---- Key buffer (filled by the main window, FensterGraf) ----------------------------
std::uint8_t ReadKey();  // oldest code, removed; 0 when the buffer is empty
bool KeyPressed();       // a code is waiting

// ---- For tests of the program above this layer -------------------------------------
// The colour 0xRRGGBB of one pixel of the drawing surface; 0 outside it.
ColourValue SurfacePixel(std::int32_t x, std::int32_t y);
