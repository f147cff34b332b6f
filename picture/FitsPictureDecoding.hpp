// FitsPictureDecoding: a FITS file's samples through CFITSIO, as the decoder helper
// hands them back (see IsolatedDecoding); the choice of picture, the axes and the values
// are those FitsPicture.hpp describes.
//
// Of the header, the program itself reads only BZERO, BSCALE and BLANK, and those from the
// card's text (FitsCardNumber): CFITSIO's conversion of a card overflows a buffer on a
// crafted value. The samples go out as the file's own 16-bit integers where that is exact
// (BITPIX 16, BSCALE 1, BZERO 0 or 32768, no BLANK), else as floats (doubles beyond the
// float range clipped to it), plane after plane, the bottom row first, as FITS stores them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "picture/IsolatedDecoding.hpp"

// Decodes the FITS file at path (taken literally, without CFITSIO's extended names), or
// the size bytes at data when path is null. Fills layout and the samples from memory, or
// sets layout.Problem.
void DecodeFitsSamples(const std::string* path, const std::uint8_t* data, std::size_t size,
                       const SampleMemory& memory, DecodedLayout& layout);

// The number in a header card (80 characters: keyword, "= ", value, optional "/ comment"),
// read by the program's own number reader (a D exponent taken as E); nothing when the
// card has no value indicator or its value is no finite number.
std::optional<double> FitsCardNumber(const std::string& card);
