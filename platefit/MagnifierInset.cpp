/*
 * Chooses a corner for the magnifier, works out its enlargement and passes both to the window's
 * DrawMagnifier. MagnifierPlace works in screen positions, whereas DrawMagnifierInset works in
 * full-size pixels.
 */
#include "platefit/MagnifierInset.hpp"

#include <algorithm>
#include <cmath>

#include "platefit/FittingScreen.hpp"
#include "window/Drawing.hpp"
#include "window/TextTerminal.hpp"

namespace {

constexpr std::int32_t Margin = 8;        // between the inset and what it keeps clear of
constexpr std::int32_t ListWidth = 150;   // the right-margin list, from MaxX - 150

}  // namespace

InsetPlace MagnifierPlace(const Measurement& m, const Circle& current) {
  const std::int32_t side = MagnifierSide, h = Screen.CharHeight;
  const std::int32_t left = Margin, top = 4 * h + Margin;
  // In a window too narrow for two columns the right corner falls back to the left one; the bottom
  // does the same with the top.
  const std::int32_t right = std::max(left, MaxX() - ListWidth - Margin - side);
  const std::int32_t bottom = std::max(top, MaxY() - 2 * h - Margin - side);
  const double cx = ScreenPosition(current.x, m.Pic.OffsetX);
  const double cy = ScreenPosition(current.y, m.Pic.OffsetY);
  InsetPlace best{left, top, side};
  double farthest = -1;
  for (const std::int32_t y : {top, bottom}) {
    for (const std::int32_t x : {left, right}) {
      const double d = std::hypot(x + side / 2.0 - cx, y + side / 2.0 - cy);
      // Strictly greater, so equal distances keep the earlier corner, with top left tried first.
      if (d > farthest) {
        farthest = d;
        best = InsetPlace{x, y, side};
      }
    }
  }
  return best;
}

double MagnifierFactor(double r, std::int32_t side) {
  // Written as a negation so that a radius that is not a number also ends here.
  if (!(r > 1)) return 40.0;
  // The radius takes 0.4 of the side, the diameter 0.8: side 200 and r = 50 give 1.6, a circle 160
  // pixels across.
  return std::clamp(0.4 * side / r, 1.0 / 16, 40.0);
}

void DrawMagnifierInset(const Measurement& m, const Circle& current, const InsetPlace& place,
                        const SubPixelCentre& precise) {
  if (place.Side <= 0) return;
  const double s = m.Pic.Scale;
  MagnifierView view;
  view.Left = place.Left;
  view.Top = place.Top;
  view.Side = place.Side;
  // The view is centred on the circle's own centre, so the circle sits in the middle of the inset.
  view.CentreX = view.CircleX = precise.Known ? precise.X : current.x * s;
  view.CentreY = view.CircleY = precise.Known ? precise.Y : current.y * s;
  view.CircleR = current.r * s;
  view.Factor = MagnifierFactor(view.CircleR, place.Side);
  view.PictureScale = m.Pic.Scale;
  view.CircleColour = LightRed;
  view.FrameColour = White;
  view.OutsideColour = Black;
  DrawMagnifier(view, m.Pic.IsJpeg, KeptFullPixels(m.Pic.IsJpeg));
}

void EraseMagnifierInset(const InsetPlace& place) {
  if (place.Side <= 0) return;
  SetFill(255, Black, Black);
  FillBar(place.Left, place.Top, place.Side, place.Side);
}
