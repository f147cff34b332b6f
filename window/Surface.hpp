// Surface: the inside of the drawing surface, an off-screen picture of the screen's size
// on which the window terminal draws and which the main window shows. Shared by the
// window layer's sources; knows nothing of the windows themselves.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>

#include "window/TerminalState.hpp"

class QWidget;

struct Surface {
  QImage Image;                  // Format_RGB32, the screen's size
  QFont Font;                    // current text font, drawn without antialiasing
  int Ascent = 0;                // of Font, pixels
  int TextHeight = 0;            // of Font, pixels
  ColourValue PenColour = 0;     // lines and arcs
  ColourValue BrushColour = 0xFFFFFF;  // fill of filled ellipses, set by SetFill
  ColourValue FontColour = 0;
  QRect Dirty;                   // drawn since the window last showed the surface

  // Marks a rectangle as drawn (clipped to the surface).
  void Touch(const QRect& rect) { Dirty |= rect.intersected(Image.rect()); }
};

// A painter on the surface set up for exact pixels: no antialiasing, one-pixel pens.
class SurfacePainter : public QPainter {
 public:
  explicit SurfacePainter(Surface& surface) : QPainter(&surface.Image) {
    setRenderHint(QPainter::Antialiasing, false);
    setRenderHint(QPainter::TextAntialiasing, false);
    setRenderHint(QPainter::SmoothPixmapTransform, false);
  }
};

inline QColor ToQColor(ColourValue c) { return QColor::fromRgb(0xFF000000u | c); }

// Creates the surface of the given size (white) if there is none, and gives it to Screen.
Surface& CreateSurface(int width, int height);
// The surface; created with the screen's size when the window layer has none yet.
Surface& TheSurface();
// The window that shows the surface (null before there is one); its client area is the
// terminal's screen.
void SetSurfaceWindow(const QWidget* window);
const QWidget* SurfaceWindow();

// Palette[index]; black for an index outside 0..255.
ColourValue PaletteColour(std::int32_t index);
// Makes font (without antialiasing) the surface font and measures CharWidth/CharHeight.
void SetSurfaceFont(const QFont& font);
// One-pixel line in the surface's pen colour, both end points drawn.
void DrawSurfaceLine(Surface& surface, int x1, int y1, int x2, int y2);

// Code-page text and the toolkit's strings.
QString FromCodePage(const std::string& text);
std::string ToCodePage(const QString& text);
