// FitsPictureDecoding: a FITS file's samples through CFITSIO, as the decoder helper
// hands them back (see IsolatedDecoding); the choice of picture, the axes and the values
// are those FitsPicture.hpp describes.
//
// Of the header, the program itself reads only BZERO, BSCALE and BLANK, and those from the
// card's text (FitsCardNumber): CFITSIO's conversion of a card overflows a buffer on a
// crafted value. The samples go out as the file's own 16-bit integers where that is exact
// (BITPIX 16, BSCALE 1, BZERO 0 or 32768, no BLANK), else as floats (doubles beyond the
// float range clipped to it), in runs of rows from the top of the picture as shown (the
// end of the FITS data): run k holds the rows shown k * RowsPerRun .. (k + 1) * RowsPerRun
// - 1 (fewer in the last run), plane after plane, each plane's rows in FITS order (the
// bottom one first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "picture/IsolatedDecoding.hpp"

// Rows of one run.
constexpr std::int32_t FitsRowsPerRun = 64;

class FitsRuns {
 public:
  // Opens the FITS file at path (taken literally, without CFITSIO's extended names), or
  // the size bytes at data when path is null, and finds its picture; Layout() then holds
  // its size, sample type and RowsPerRun, or its Problem.
  FitsRuns(const std::string* path, const std::uint8_t* data, std::size_t size);
  ~FitsRuns();
  FitsRuns(const FitsRuns&) = delete;
  FitsRuns& operator=(const FitsRuns&) = delete;

  const DecodedLayout& Layout() const;
  std::int64_t RunCount() const;
  std::size_t RunBytes() const;  // of the largest run
  // Reads run k into out (RunBytes() bytes); empty text, or the problem.
  std::string ReadRun(std::int64_t k, std::uint8_t* out);

  struct Open;  // the opened file and how its values are read

 private:
  std::unique_ptr<Open> open_;
};

// The number in a header card (80 characters: keyword, "= ", value, optional "/ comment"),
// read by the program's own number reader (a D exponent taken as E); nothing when the
// card has no value indicator or its value is no finite number.
std::optional<double> FitsCardNumber(const std::string& card);
