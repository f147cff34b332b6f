// QtPictureReader: PNG and TIFF pictures (and whatever else the toolkit's image reader
// knows) decoded into the kept picture of picture/Picture.hpp.
//
// 8 and 16 bits per channel, grey and colour, all 16 bits kept; alpha is ignored (the
// colour values are taken as they are). 8-bit pictures are shown as they are, 16-bit
// ones with the display stretch. The pixel order is the file's, without turning the
// picture by an orientation tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture/Picture.hpp"

// Loads the picture at path (a file-system name, UTF-8) with its display at 1/scale;
// format is the one found from the content (PNG or TIFF), kept in the picture and named
// in the problems. Empty text with picture filled, or the problem with picture empty.
std::string LoadQtPicture(const std::string& path, PictureFormat format, std::int32_t scale,
                          Picture& picture);
// The same for a file held in memory.
std::string LoadQtPicture(const std::uint8_t* data, std::size_t size, PictureFormat format,
                          std::int32_t scale, Picture& picture);
