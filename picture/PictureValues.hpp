// PictureValues: a picture's own values for a rectangle in full-size pixels, for the
// centring of objects on it, and the whole picture's grey values for measuring without
// a window.
//
// A BMP and a JPEG decoded at size 1 give their kept samples; a JPEG decoded at size 2,
// 4 or 8 has only a reduced copy in memory, so the rectangle is decoded again at full
// size from the file (only the rows and the band of columns it needs). A PNG, TIFF,
// FITS or camera raw picture gives its full-resolution grey values instead of RGB
// samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/PictureFormat.hpp"

// Not included: platefit has a Picture of its own and uses the values alone.
namespace picture {
struct Picture;
}

struct PictureValues {
  bool Ok = false;
  std::string Problem;  // when not Ok
  std::int32_t FullWidth = 0, FullHeight = 0;  // of the whole picture, full-size pixels
  std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;  // the rectangle, clipped to the picture
  std::vector<std::uint8_t> Rgb;  // Width x Height interleaved R, G, B, top row first
  // For a picture with grey values, in place of Rgb: Width x Height grey values as in
  // the file (all bits, FITS after BZERO/BSCALE), NaN where it has none, top row first.
  std::vector<float> Grey;
};

// The values of the rectangle (full-size pixels) of the loaded picture shown, clipped to
// it; path (a file-system name, UTF-8) is the file it was loaded from, read again for a
// JPEG decoded reduced.
PictureValues ReadPictureValues(const picture::Picture& shown, const std::string& path, std::int32_t left,
                                std::int32_t top, std::int32_t width, std::int32_t height);

// The grey values of a whole picture file at full resolution.
struct FullGreyPicture {
  bool Ok = false;
  std::string Problem;  // when not Ok: why the file cannot be read
  PictureFormat Format = PictureFormat::Unknown;
  std::int32_t Width = 0, Height = 0;
  // Width x Height values, top row first, NaN where the file has none: a PNG's, TIFF's,
  // FITS file's or camera raw file's grey values as Picture keeps them (the mean of the
  // channels for colour); for a JPEG or BMP the mean of its 8-bit R, G and B samples.
  std::vector<float> Grey;
  // True for 8-bit samples (JPEG, BMP, 8-bit PNG and TIFF): 255 is their saturation.
  bool EightBit = false;
};

// Reads the file at path (a file-system name, UTF-8), its format found from its content.
FullGreyPicture ReadFullGreyPicture(const std::string& path);
