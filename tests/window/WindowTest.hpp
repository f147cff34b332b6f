// Shared helpers of the window tests: one main window and dialog per test program,
// waiting with a running event loop, and reading back regions of the surface.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>

#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include "window/MainWindow.hpp"
#include "window/TextTerminal.hpp"
#include "window/TestAccess.hpp"

// Creates the windows once (the first test that needs them), like the program start.
inline void EnsureWindows() {
  static int argc = 1;
  static char name[] = "/opt/moon/platefit";
  static char* argv[] = {name, nullptr};
  if (MainForm == nullptr) {
    CreateWindows(argc, argv);
    InitTerminal("Courier", 10, 0);
    InitPalette();
  }
}

// Runs the event loop for about ms milliseconds (timers keep their pace).
inline void Spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

using PixelSet = std::set<std::pair<int, int>>;

// Pixels of the surface inside rect that have the colour c.
inline PixelSet PixelsOf(ColourValue c, QRect rect) {
  PixelSet set;
  const QImage& img = SurfaceImage();
  rect = rect.intersected(img.rect());
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFFu) == c) set.insert({x, y});
  return set;
}

// Bounding box of the pixels that differ from before.
inline QRect ChangedSince(const QImage& before) {
  const QImage& now = SurfaceImage();
  QRect box;
  for (int y = 0; y < now.height(); ++y) {
    const QRgb* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
    const QRgb* b = reinterpret_cast<const QRgb*>(now.constScanLine(y));
    for (int x = 0; x < now.width(); ++x)
      if (a[x] != b[x]) box |= QRect(x, y, 1, 1);
  }
  return box;
}

// Paints the whole surface in one colour index.
inline void PaintAll(std::int32_t colour) {
  SetFill(255, colour, colour);
  FillBar(0, 0, MaxX() + 1, MaxY() + 1);
}
