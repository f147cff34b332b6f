// PictureValues: the shown picture's own values for a rectangle in full-size pixels, for
// the centring of objects on it. A BMP and a JPEG shown at size 1 give the kept picture's
// samples; a JPEG shown at size 2, 4 or 8 has only a reduced copy in memory, so the
// rectangle is decoded again at full size from the file (only the rows and the band of
// columns it needs). A PNG, TIFF, FITS or camera raw picture (ShowFormatPicture) gives its
// kept full-resolution grey values instead of RGB samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PictureValues {
  bool Ok = false;
  std::string Problem;  // when not Ok
  std::int32_t FullWidth = 0, FullHeight = 0;  // of the whole picture, full-size pixels
  std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;  // the rectangle, clipped to the picture
  std::vector<std::uint8_t> Rgb;  // Width x Height interleaved R, G, B, top row first
  // For a picture of ShowFormatPicture, in place of Rgb: Width x Height grey values as in
  // the file (all bits, FITS after BZERO/BSCALE), NaN where it has none, top row first.
  std::vector<float> Grey;
};

// The full size of the shown picture (path: the file it was loaded from); 0 x 0 without one.
struct FullPictureSize {
  std::int32_t Width = 0, Height = 0;
};
FullPictureSize ShownPictureFullSize(const std::string& path, bool pictureIsJpeg);

// The values of the rectangle (full-size pixels) of the shown picture, clipped to it.
PictureValues ShownPictureValues(const std::string& path, bool pictureIsJpeg, std::int32_t left,
                                 std::int32_t top, std::int32_t width, std::int32_t height);
