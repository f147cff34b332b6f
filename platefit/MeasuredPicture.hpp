// MeasuredPicture: a picture file decoded for a measurement without the window, by
// picture/'s loader and into the same values the window's centre key reads (through
// PictureGrey): PNG, TIFF, FITS and camera raw found by their content give their
// full-resolution grey values; any other file is a JPEG by its name or else a BMP, its
// colours turned into grey as the centre key turns the shown picture's.
#pragma once

#include <string>

#include "platefit/PictureForMeasuring.hpp"

struct MeasuredPicture {
  bool Ok = false;
  std::string Problem;      // UTF-8, when not Ok
  bool SizeAsked = false;   // the window asks the size question for this picture
  PictureForMeasuring Values;
};

// Loads the file at path (a file-system name, UTF-8). A missing file, a folder, an empty
// file or one that does not decode: not Ok, with the reason.
MeasuredPicture LoadMeasuredPicture(const std::string& path);

// The largest side of the reduced picture that the Moon is searched on.
constexpr int ReducedPictureSide = 1024;
