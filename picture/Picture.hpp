// Picture: a decoded photograph as the program keeps it, whatever its file format.
//
// Two parts. The grey values at full resolution, for measuring: the file's own values
// as floats (all bits of 16-bit data, FITS after BZERO/BSCALE, camera raw linear and
// demosaiced), for colour the mean of the three channels; NaN where the file has no
// value. And the display picture at 1/1, 1/2, 1/4 or 1/8 of the full size, 8-bit RGB,
// each display pixel the average of the Scale x Scale full pixels it covers (the blocks
// of the last column and row hold what is left); NaN samples are left out of the
// average and a block with none shows black. Data that are not 8-bit display pictures
// are shown with a linear stretch between the 0.5 and 99.8 percentiles of the grey
// values of the display (the block means of the grey values; the grey values at size 1),
// the same two values for every channel, so that colours keep their balance; equal
// percentiles (a flat picture, a single block) show mid-grey.
//
// Pixel (x, y): x counts columns from the left, y rows from the top of the picture as
// shown, both from 0. Full pixel (x, y) lies in display pixel (x / Scale, y / Scale).
//
// Memory kept: 4 bytes per full pixel for the grey values plus 4 / Scale^2 for the
// display (6000 x 4000: 96 MB + 6 MB at size 4, 96 MB + 96 MB at size 1). While a
// stretched picture is made, its block means take 4 / Scale^2 (grey) or 16 / Scale^2
// (colour) bytes per pixel more, at size 2 and above.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "picture/PictureFormat.hpp"

// In a namespace of its own: platefit's measurement has a Picture of its own (where the
// photograph lies on the screen), and both are linked into one program.
namespace picture {
struct Picture {
  PictureFormat Format = PictureFormat::Unknown;
  std::int32_t Width = 0;     // full resolution, pixels
  std::int32_t Height = 0;
  std::int32_t Channels = 0;  // of the file: 1 grey, 3 colour
  // Width * Height, row by row from the top; empty for a JPEG or BMP, whose display
  // holds its 8-bit samples (picture/PictureFile.hpp).
  std::vector<float> Grey;

  std::int32_t Scale = 1;  // display size: 1, 2, 4 or 8
  std::int32_t DisplayWidth = 0;   // Width / Scale rounded up
  std::int32_t DisplayHeight = 0;  // Height / Scale rounded up
  // DisplayWidth * DisplayHeight pixels row by row, each 0xFFRRGGBB (the 32-bit RGB
  // layout the window draws without conversion).
  std::vector<std::uint32_t> Display;
  // The grey values shown as 0 and 255 (0 and 255 for a picture shown as it is).
  bool Stretched = false;
  float Black = 0.0f;
  float White = 255.0f;
};
}  // namespace picture
using picture::Picture;

// Limits of a decoded picture, checked before any of its memory is taken.
constexpr std::int64_t MaxPictureSide = 30000;         // pixels
constexpr std::int64_t MaxPictureBytes = 1LL << 30;    // per buffer of the load

// Empty when a picture of width x height pixels may be loaded, with a decoder buffer of
// bytesPerPixel (the kept grey values take 4); else the problem ("the picture of 40000 x
// 10 pixels is too large"). Sizes below 1 are "the picture has no pixels".
std::string CheckPictureSize(std::int64_t width, std::int64_t height, int bytesPerPixel = 4);

// The message that names the file of a failed load, as the window shows it:
// "Cannot load the picture <name>: <problem>".
std::string PictureLoadMessage(const std::string& name, const std::string& problem);

// The rows of a decoded picture, as the format readers hand them to MakePicture.
struct PictureRows {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Channels = 1;  // 1 or 3
  // Writes row y (0 = top row shown) as Width * Channels floats, channels interleaved.
  // Called once per row in order, on the thread of MakePicture; a stretched colour picture
  // at size 1 reads each row once more, in order, for the display.
  std::function<void(std::int32_t y, float* row)> ReadRow;
  // The rows lie ready in memory: ReadRow may be called for any row, in any order and on
  // several threads at once.
  bool AnyOrder = false;
  // 8-bit values (0 .. 255) that are shown as they are, without a stretch.
  bool DisplayReady = false;
  // The values are whole numbers within IntegerBase .. IntegerBase + 65535 (or NaN): at
  // size 1 the percentiles then come from one exact count while the rows are read.
  bool IntegerValues = false;
  float IntegerBase = 0.0f;
  // Factors of the channels for the display only (a camera's white balance); their
  // effect on a neutral grey is divided out, so the grey values' stretch still fits.
  float DisplayGain[3] = {1.0f, 1.0f, 1.0f};
};

// Builds the grey values and the display picture at 1/scale (1, 2, 4 or 8) from the rows.
// Returns an empty text with picture filled, or the problem with picture left empty.
std::string MakePicture(const PictureRows& rows, std::int32_t scale, PictureFormat format,
                        Picture& picture);

// Runs a load that ends in MakePicture(..., recycled), handing it the memory of picture;
// afterwards picture holds what the load made, or nothing when the load failed.
std::string LoadInto(Picture& picture, const std::function<std::string(Picture& recycled)>& load);

// Grey value of full pixel (x, y); NaN outside the picture and for a picture without
// grey values.
float GreyAt(const Picture& picture, std::int32_t x, std::int32_t y);
// Copies the full pixels x0 .. x0 + width - 1, y0 .. y0 + height - 1 row by row into
// out (width * height floats); pixels outside the picture (all of a picture without
// grey values) are NaN.
void CopyGreyWindow(const Picture& picture, std::int32_t x0, std::int32_t y0,
                    std::int32_t width, std::int32_t height, float* out);
