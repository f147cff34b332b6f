// BmpPicture: Windows bitmaps through Qt's image reader (no window needed).
//
// The headers are checked before the reader sees the file: the signature, the size
// limits, and for uncompressed pixel data that the file holds all rows (the reader would
// pad them). A bitmap is kept at its full size, 8-bit RGB shown as it is; like a JPEG its
// Picture has the display only (Grey empty), and its display pixels are its values.
// A top-down bitmap (rows stored from the top) is decoded the right way up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture/Picture.hpp"

// Loads the BMP file at path (a file-system name, UTF-8). Empty text with picture
// filled, or the problem with picture left empty.
std::string LoadBmpPicture(const std::string& path, Picture& picture);
// The same for a BMP file held in memory.
std::string LoadBmpPicture(const std::uint8_t* data, std::size_t size, Picture& picture);

// Reads only the headers: empty when the load can go on to the pixel data, else the
// reason (the system's reason when the file cannot be opened).
std::string BmpHeaderProblem(const std::string& path);
