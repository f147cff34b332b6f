// Program: the pieces of platefit's dialogue that need no window: the results file name,
// the picture kind, the built-in stars, planet positions.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "astro/Vectors.hpp"

struct StarEntry {
  std::string Name;      // upper case, compared with the upper-cased answer
  PolarCoords Position;  // Radius 1, right ascension, declination (radians)
};

// ---- Pieces of the dialogue that need no window ----------------------------------
// A day or month text of one character gets a "0" in front.
std::string PadDayOrMonth(const std::string& text);
// The time text as the file name and the results file write it: ".00" appended when it
// has no ".", then "0" in front when the "." is the second character.
std::string TimeTextWithPoint(const std::string& timeText);
// location + "(" + observer + ")" + day + month + year + hhmm + "UT". A "/" in the
// location or observer becomes "_", so that the results file stays in the current folder.
std::string BuildResultFileName(const std::string& location, const std::string& observer,
                                const std::string& day, const std::string& month,
                                const std::string& year, const std::string& timeText);
// The name (its first 255 characters, upper-cased) contains ".JPG" or ".JPEG".
bool IsJpegName(const std::string& name);
// The five built-in reference stars.
const std::array<StarEntry, 5>& BuiltInStars();
// The table entry whose name equals the upper-cased name, or nullptr.
const StarEntry* FindStar(const std::array<StarEntry, 5>& table, const std::string& name);
// Geocentric right ascension and declination (J2000.0) of the planet named in German or
// English (BodyByName); any other name gives the Moon's.
PolarCoords PlanetPosition(const std::string& name, const CalendarDate& date,
                           const PolarCoords& observer, double timeUT);
// Size answers that the picture decoding knows: 1, 2, 4, 8.
bool IsPictureScale(std::int32_t scale);
