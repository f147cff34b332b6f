// PictureFile: a picture file of any of the formats decoded into a Picture, the one way
// in for the window and for commands without one.
//
// PNG, TIFF, FITS and camera raw give their full-resolution grey values and a display at
// 1/1 .. 1/8 of block means (picture/Picture.hpp). JPEG gives its display at 1/1 .. 1/8
// by the library's scaled decoding and BMP its display at full size, both 8-bit RGB
// shown as it is and without grey values; their samples at full size come from
// ReadPictureValues (picture/PictureValues.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "picture/Picture.hpp"
#include "picture/PictureFormat.hpp"

// Loads the file at path (a file-system name, UTF-8) as a picture of the given format
// (the one found from the content, or JPEG or BMP as the caller takes the file to be)
// with its display at 1/scale. Empty text with picture filled, or the problem (without
// the file name) with picture left empty. Unknown content: "not a picture file of a
// known format".
std::string LoadPicture(const std::string& path, PictureFormat format, std::int32_t scale,
                        Picture& picture);
// The same for a file held in memory.
std::string LoadPicture(const std::uint8_t* data, std::size_t size, PictureFormat format,
                        std::int32_t scale, Picture& picture);

// The formats with grey values: PNG and TIFF through picture/QtPictureReader, FITS
// through LoadFitsPicture, camera raw through LoadRawPicture. JPEG, BMP and unknown
// content give the problem "not a PNG, TIFF, FITS or camera raw file".
std::string LoadPictureOfFormat(const std::string& path, PictureFormat format,
                                std::int32_t scale, Picture& picture);
// The same for a file held in memory.
std::string LoadPictureOfFormat(const std::uint8_t* data, std::size_t size,
                                PictureFormat format, std::int32_t scale, Picture& picture);

// Reads only the headers of a JPEG or BMP file: empty when its load can go on to the
// pixels, else the reason (the system's reason when the file cannot be opened). The
// load itself may still fail on the pixel data. Call it on ordinary files only (a named
// pipe would wait for a writer). The other formats are read whole when loaded: empty.
std::string PictureHeaderProblem(const std::string& path, PictureFormat format);

// A decoded JPEG or BMP: 0xffRRGGBB words, rows top first.
struct DecodedPicture {
  std::int32_t Width = 0, Height = 0;
  std::vector<std::uint32_t> Words;
};
// Decodes the bytes of a JPEG (pictureIsJpeg; at 1/pictureScale for 1, 2, 4, 8, else
// 1/1) or BMP file as LoadPicture decodes the file, with the same checks and problems.
// False with the problem.
bool DecodePictureBytes(std::string_view bytes, bool pictureIsJpeg, std::int32_t pictureScale,
                        DecodedPicture& picture, std::string& problem);
