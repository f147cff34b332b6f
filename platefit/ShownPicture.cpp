#include "platefit/ShownPicture.hpp"

#include "platefit/PictureGrey.hpp"
#include "window/ShownValues.hpp"

GreyWindow ShownPictureWindow(const Picture& pic, const PixelRect& rect) {
  return GreyWindowOfValues(ShownPictureValues(pic.Path, pic.IsJpeg, rect.Left, rect.Top, rect.Width, rect.Height));
}

PictureWindowSource ShownPictureSource(const Picture& pic) {
  return [&pic](const PixelRect& rect) { return ShownPictureWindow(pic, rect); };
}
