// Program: the state of platefit that the dialogue fills and the fitting, the evaluation
// and the results file read, with the pieces of the dialogue that need no window:
// the results file name, the picture kind, the built-in stars, planet positions.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "astro/Mathe.hpp"

struct Circle {
  std::int32_t x = 0;  // centre, displayed pixels relative to the picture's top-left corner
  std::int32_t y = 0;
  std::int32_t r = 0;  // radius, displayed pixels
};

struct StarEntry {
  std::string Name;      // upper case, compared with the upper-cased answer
  PolarCoords Position;  // Radius 1, right ascension, declination (radians)
};

// The program's state; one instance for the whole run.
struct ProgramState {
  int Language = 2;  // 1 German, 2 English
  bool HintLineOn = true;
  std::string ProgramDir;   // folder of the executable, ending with "/"
  std::string ProgramName;  // file name of the executable
  std::string ObserverName, LocationName;
  std::string LatitudeText, LongitudeText;
  PolarCoords ObserverPolar;  // Radius 1, east longitude, geographic latitude
  std::string DayText = "3", MonthText = "5", YearText = "2009";
  CalendarDate ObsDate;
  std::string TimeText = "20.00";
  double TimeUT = 0.0;  // hh.mm clock value as typed
  std::string ResultFileName = "results";
  char RefKind1 = 'p', RefKind2 = 's';
  bool RefIsPlanet1 = false, RefIsPlanet2 = false;
  std::string RefName1 = "Saturn", RefName2 = "Regulus";
  std::string RaText1 = "166.9832", DecText1 = "7.9741";
  std::string RaText2 = "152.1025", DecText2 = "11.9632";
  PolarCoords RefPos1, RefPos2;  // Radius, right ascension, declination
  std::array<StarEntry, 5> StarTable;
  std::string PictureName;  // as typed
  std::string PicturePath;  // the file that is checked and loaded: the name as typed
  bool PictureIsJpeg = false;
  std::string ScaleText = "2";
  std::int32_t PictureScale = 1;
  std::string OffsetXText = "0", OffsetYText = "0";
  std::int32_t PictureOffsetX = 0, PictureOffsetY = 0;
  bool ObserverKnown = false, RefsKnown = false;
  std::int32_t SaveCounter = 1;
  std::array<Circle, 4> Circles{};  // [1] reference 1, [2] reference 2, [3] the Moon; [0] unused
};
extern ProgramState Program;
void ResetProgramState();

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
std::array<StarEntry, 5> BuiltInStars();
// The table entry whose name equals the upper-cased name, or nullptr.
const StarEntry* FindStar(const std::array<StarEntry, 5>& table, const std::string& name);
// Geocentric right ascension and declination (J2000.0) of the named planet.
PolarCoords PlanetPosition(const std::string& name, const CalendarDate& date,
                           const PolarCoords& observer, double timeUT);
// Size answers that the picture decoding knows: 1, 2, 4, 8.
bool IsPictureScale(std::int32_t scale);
