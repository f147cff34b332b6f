// The one drawing surface, its font and its lines.
#include "window/Surface.hpp"

#include <algorithm>
#include <memory>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

namespace {

struct SurfaceState {
  std::unique_ptr<Surface> TheOne;
  const QWidget* Window = nullptr;
};
SurfaceState Surfaces;

void MeasureFont(Surface& s) {
  QFontMetrics fm(s.Font, &s.Image);
  s.Ascent = fm.ascent();
  s.TextHeight = fm.height();
  Screen.CharWidth = fm.horizontalAdvance(QStringLiteral("T"));
  Screen.CharHeight = fm.height();
}

}  // namespace

ColourValue PaletteColour(std::int32_t index) {
  return index >= 0 && index < 256 ? Screen.Palette[std::size_t(index)] : 0;
}

Surface& CreateSurface(int width, int height) {
  std::unique_ptr<Surface>& s = Surfaces.TheOne;
  if (!s) {
    s = std::make_unique<Surface>();
    s->Image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    s->Image.fill(0xFFFFFFFFu);
    s->Image.setDotsPerMeterX(3780);  // 96 dpi: font points to pixels
    s->Image.setDotsPerMeterY(3780);
    s->Font.setStyleStrategy(QFont::NoAntialias);
    MeasureFont(*s);
    Screen.DrawingSurface = s.get();
  }
  return *s;
}

Surface& TheSurface() {
  if (Surfaces.TheOne) return *Surfaces.TheOne;
  int w = Screen.ScreenWidth, h = Screen.ScreenHeight;
  if ((w <= 0 || h <= 0) && QGuiApplication::primaryScreen() != nullptr) {
    QRect g = QGuiApplication::primaryScreen()->geometry();
    w = g.width();
    h = g.height();
  }
  return CreateSurface(w > 0 ? w : 800, h > 0 ? h : 600);
}

void SetSurfaceWindow(const QWidget* window) { Surfaces.Window = window; }

const QWidget* SurfaceWindow() { return Surfaces.Window; }

void SetSurfaceFont(const QFont& font) {
  Surface& s = TheSurface();
  s.Font = font;
  s.Font.setStyleStrategy(QFont::NoAntialias);
  // Full hinting gives whole-pixel advances: n letters are n times CharWidth wide.
  s.Font.setHintingPreference(QFont::PreferFullHinting);
  MeasureFont(s);
}

void DrawSurfaceLine(Surface& s, int x1, int y1, int x2, int y2) {
  // One direction for both orders of the end points, so a line drawn back is the same line.
  if (x1 > x2 || (x1 == x2 && y1 > y2)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  SurfacePainter p(s);
  p.setPen(QPen(ToQColor(s.PenColour), 1, Qt::SolidLine, Qt::SquareCap));
  p.drawLine(x1, y1, x2, y2);
  s.Touch(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                QPoint(std::max(x1, x2), std::max(y1, y2))));
}

// The leak checker of sanitizer builds reads this: fontconfig keeps its caches, which Qt
// never releases, until the process ends. Here, where every program that draws in the
// window layer links, with or without a main window. Weak: a program may bring its own list.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
