// TerminalState: the state of the window terminal, one record: screen and character size, the
// text cursor, alignment, the palette and its colour-index variables, fill and text
// colours, the program name and the dialog's language. The drawing units read and write
// it; the program reads it and sets the colour-index variables. No window-toolkit type.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "terminal/Language.hpp"

// A colour value 0xRRGGBB (8 bits per component).
using ColourValue = std::uint32_t;

// The drawing surface; its inside is known to the window layer only.
struct Surface;

struct TerminalState {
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
  // them.
  std::int32_t White = 0, Black = 0, Blue = 0, Green = 0, Cyan = 0, Red = 0, Magenta = 0,
               Brown = 0, LightGray = 0, DarkGray = 0, LightBlue = 0, LightGreen = 0,
               LightCyan = 0, LightRed = 0, LightMagenta = 0, Yellow = 0;
  // Colour index of WriteText and WriteLine; none: Black, whatever its value then.
  std::optional<std::int32_t> TextColour;
  std::int32_t TextBackground = 0;    // colour index of the box behind text; -1 transparent
  ColourValue FillColor = 0xFFFFFF;   // colour of FillBar and of filled shapes
  bool FillBorderless = false;        // FillBar draws no outline
  std::int32_t BorderColor = 0;       // colour index of outlines of bars and filled ellipses
  std::string ProgramName;            // file name of the executable without folder and extension
  std::string TitleSuffix;            // shown after the program name in the window title
  Language DialogLanguage = Language::German;  // caption of the input dialog
};

// The one terminal of the program.
extern TerminalState Screen;

// The colour-index variables under their own names (aliases of the fields of Screen).
inline std::int32_t& White = Screen.White;
inline std::int32_t& Black = Screen.Black;
inline std::int32_t& Blue = Screen.Blue;
inline std::int32_t& Green = Screen.Green;
inline std::int32_t& Cyan = Screen.Cyan;
inline std::int32_t& Red = Screen.Red;
inline std::int32_t& Magenta = Screen.Magenta;
inline std::int32_t& Brown = Screen.Brown;
inline std::int32_t& LightGray = Screen.LightGray;
inline std::int32_t& DarkGray = Screen.DarkGray;
inline std::int32_t& LightBlue = Screen.LightBlue;
inline std::int32_t& LightGreen = Screen.LightGreen;
inline std::int32_t& LightCyan = Screen.LightCyan;
inline std::int32_t& LightRed = Screen.LightRed;
inline std::int32_t& LightMagenta = Screen.LightMagenta;
inline std::int32_t& Yellow = Screen.Yellow;
