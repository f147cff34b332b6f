// ShownValues: the shown picture's full size and its own values of a rectangle in
// full-size pixels, asked of picture/ for the kept picture (window/KeptPicture), for
// the centring of objects on it.
#pragma once

#include <cstdint>
#include <string>

#include "picture/PictureValues.hpp"

// The full size of the shown picture as it was loaded; 0 x 0 without one.
struct FullPictureSize {
  std::int32_t Width = 0, Height = 0;
};
FullPictureSize ShownPictureFullSize(const std::string& path, bool pictureIsJpeg);

// The values of the rectangle (full-size pixels) of the shown picture, clipped to it
// (picture/PictureValues.hpp); path is the code-page name of the file it was loaded from,
// read again for a JPEG shown reduced.
PictureValues ShownPictureValues(const std::string& path, bool pictureIsJpeg, std::int32_t left,
                                 std::int32_t top, std::int32_t width, std::int32_t height);
