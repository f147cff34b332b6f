// RawPicture: camera raw files (DNG, CR2, CR3, NEF, ARW, ORF, RAF and whatever else
// LibRaw opens), demosaiced at full resolution.
//
// The values are linear: the sensor's counts less the black level, times one factor for
// all channels (65535 / (white level - black level)), demosaiced by bilinear
// interpolation (itself linear in the counts), in the camera's own colour space (no
// colour matrix), no gamma, no automatic brightness, no automatic maximum. The white
// balance of the values is 1, 1, 1: the camera's multipliers would scale red and blue
// by about two and clip bright but unsaturated stars at 65535. The display, only, is
// balanced with the camera's as-shot multipliers so that the picture looks as the camera
// shows it. Rotated pictures are turned as the camera recorded; pixel numbers are those
// of the turned picture. The display is always stretched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture/Picture.hpp"

// Loads the raw file at path (a file-system name, UTF-8) with its display at 1/scale.
// Empty text with picture filled, or the problem with picture left empty.
std::string LoadRawPicture(const std::string& path, std::int32_t scale, Picture& picture);
// The same for a raw file held in memory.
std::string LoadRawPicture(const std::uint8_t* data, std::size_t size, std::int32_t scale,
                           Picture& picture);
