// TiffPicture: TIFF pictures read with libtiff, row by row, into the kept picture of
// picture/Picture.hpp.
//
// Read here: grey (one sample, 0 black) and RGB (three samples, or four of 16 bits whose
// fourth, an alpha that is not premultiplied, is left out) of 8 or 16 unsigned bits, the
// samples of a pixel together, in strips or in tiles whose sides are multiples of 16; 8-bit
// RGB only in the first orientation. Every other TIFF, and one libtiff cannot open, goes
// to Qt's image reader (picture/QtPictureReader), which gives the same values for the
// layouts read here: the file's samples as they are, in the file's pixel order. 8-bit
// pictures are shown as they are, 16-bit ones with the display stretch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture/Picture.hpp"

// Loads the TIFF at path (a file-system name, UTF-8) with its display at 1/scale. Empty
// text with picture filled, or the problem with picture empty.
std::string LoadTiffPicture(const std::string& path, std::int32_t scale, Picture& picture);
// The same for a file held in memory.
std::string LoadTiffPicture(const std::uint8_t* data, std::size_t size, std::int32_t scale,
                            Picture& picture);
