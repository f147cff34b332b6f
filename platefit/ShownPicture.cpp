/*
 * Reads a rectangle of the shown picture and turns it into a grey window: grey values are taken as
 * they are, colour values go through CutGreyWindow.
 */
#include "platefit/ShownPicture.hpp"

#include "window/ShownValues.hpp"

GreyWindow ShownPictureWindow(const Picture& pic, const PixelRect& rect) {
  const PictureValues v = ShownPictureValues(pic.Path, pic.IsJpeg, rect.Left, rect.Top, rect.Width, rect.Height);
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
  // The cut counted from the corner of v, so its place in the full picture is set afterwards.
  w.Left = v.Left;
  w.Top = v.Top;
  w.PictureWidth = v.FullWidth;
  w.PictureHeight = v.FullHeight;
  return w;
}

PictureWindowSource ShownPictureSource(const Picture& pic) {
  // Holds pic by reference, so pic must outlive the returned source.
  return [&pic](const PixelRect& rect) { return ShownPictureWindow(pic, rect); };
}
