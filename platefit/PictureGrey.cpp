/*
 * Turns picture values into a grey window placed in the full picture, whether they hold grey or
 * RGB samples.
 */
#include "platefit/PictureGrey.hpp"

GreyWindow GreyWindowOfValues(const PictureValues& v) {
  if (!v.Ok) return GreyWindow();
  if (v.Rgb.empty() && !v.Grey.empty()) {
    // The file's own values, of any range: no saturation is known.
    GreyWindow w;
    w.Left = v.Left;
    w.Top = v.Top;
    w.Width = v.Width;
    w.Height = v.Height;
    w.PictureWidth = v.FullWidth;
    w.PictureHeight = v.FullHeight;
    w.Samples = v.Grey;
    return w;
  }
  GreyWindow w = CutGreyWindow(v.Rgb.data(), v.Width, v.Height, 3, std::size_t(v.Width) * 3,
                               PixelRect{0, 0, v.Width, v.Height});
  // The cut started at 0, 0 of the rectangle, so its place in the full picture is restored here.
  w.Left = v.Left;
  w.Top = v.Top;
  w.PictureWidth = v.FullWidth;
  w.PictureHeight = v.FullHeight;
  return w;
}
