// FormatPictureSource: a PNG, TIFF, FITS or camera raw picture decoded by the window's
// format loader into its full-resolution grey values, given out as the grey windows the
// centring reads (as the window's PictureValues gives them for the shown picture).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "measure/BrightDisc.hpp"
#include "picture/PictureFormat.hpp"

struct FormatGreySource {
  bool Ok = false;
  std::string Problem;
  std::int32_t Width = 0, Height = 0;
  std::function<GreyWindow(const PixelRect& rect)> Source;  // clipped to the picture
  ReducedPicture Reduced;
};

// path: a file-system name (UTF-8); format: found from its content. reducedSide: the
// longer side of the reduced copy.
FormatGreySource LoadFormatGreySource(const std::string& path, PictureFormat format, int reducedSide);
