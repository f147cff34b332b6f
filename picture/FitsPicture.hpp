// FitsPicture: FITS pictures through CFITSIO, in the decoder helper process (see
// IsolatedDecoding.hpp): a file that makes CFITSIO fail gives a problem, never a crash.
//
// The picture is the primary image or, when the primary header has no data (NAXIS = 0),
// the first image extension (a tile-compressed image counts as one). Integers of 8, 16,
// 32 and 64 bits and floats of 32 and 64 bits, with BZERO/BSCALE applied; BLANK pixels
// and NaN become NaN. Three planes (NAXIS3 = 3) are a colour picture (red, green, blue);
// any other number of planes shows the first plane as a grey picture, and so does every
// axis beyond the third. The display is always stretched.
//
// Rows: FITS counts rows from the bottom. The picture is delivered as a FITS viewer
// shows it, the last FITS row on top: pixel (x, y) of the picture, counted from 0 from
// the top left, is FITS pixel (x + 1, NAXIS2 - y); FITS pixel (i, j) is (i - 1, NAXIS2 - j).
//
// The file name is taken as it is: CFITSIO's extended names ("name.fits[1]", "-", URLs)
// are not interpreted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture/Picture.hpp"

// Loads the FITS file at path (a file-system name, UTF-8) with its display at 1/scale.
// Empty text with picture filled, or the problem with picture left empty.
std::string LoadFitsPicture(const std::string& path, std::int32_t scale, Picture& picture);
// The same for a FITS file held in memory.
std::string LoadFitsPicture(const std::uint8_t* data, std::size_t size, std::int32_t scale,
                            Picture& picture);
