// JpegPicture: JPEG pictures through libjpeg-turbo.
//
// A JPEG is decoded straight to its display at 1/1, 1/2, 1/4 or 1/8 of its size by the
// library's own scaled decoding (the DCT reduced, not block means of the full pixels):
// the kept Picture has the display only, 8-bit RGB shown as it is, and no grey values
// (Grey empty). Width and Height are the full size. The full-resolution samples of a
// rectangle are decoded again from the file for just that rectangle (ReadJpegRectangle).
//
// Corrupt data fail the load: libjpeg's errors and its warnings of corrupt data (an
// unknown JFIF revision or Adobe transform say nothing about the data and pass), and
// arithmetic-coded data that end early, which the library fills without a warning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/Picture.hpp"

// Loads the JPEG file at path (a file-system name, UTF-8) with its display at 1/scale
// (1, 2, 4 or 8; any other scale decodes at 1/1). Empty text with picture filled (its
// memory used again when the display has the same size), or the problem with picture
// left empty.
std::string LoadJpegPicture(const std::string& path, std::int32_t scale, Picture& picture);
// The same for a JPEG file held in memory.
std::string LoadJpegPicture(const std::uint8_t* data, std::size_t size, std::int32_t scale,
                            Picture& picture);

// Reads only the headers: empty when the load can go on to the pixel data, else the
// library's reason (the system's reason when the file cannot be opened).
std::string JpegHeaderProblem(const std::string& path);

// The full-size samples of a rectangle of the JPEG file at path, decoded for just the
// rows and the band of columns it needs. Left, Top, Width, Height: the rectangle asked
// for, clipped to the picture; Rgb: Width x Height interleaved R, G, B, top row first.
struct JpegRectangle {
  std::int32_t FullWidth = 0, FullHeight = 0;
  std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<std::uint8_t> Rgb;
};
// Empty text with rectangle filled, or the problem. The file was decoded whole when it
// was shown: warnings change no value here that the shown picture does not have too,
// and are passed over.
std::string ReadJpegRectangle(const std::string& path, std::int32_t left, std::int32_t top,
                              std::int32_t width, std::int32_t height, JpegRectangle& rectangle);
