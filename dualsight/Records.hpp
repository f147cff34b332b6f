// The records of one dualsight run: every answer of the dialogue (the text as typed
// beside its converted value) and the results of the last calculation. The main
// routine owns one of each for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "astro/Vectors.hpp"

// x grows to the right, y downward (picture rows).
struct PixelPosition {
  std::int32_t X = 0;
  std::int32_t Y = 0;
};
struct PixelTexts {
  std::string X;
  std::string Y;
};

// The three objects measured in each picture, in this order.
enum PictureObject { Reference1 = 0, Reference2 = 1, Moon = 2 };

struct ObserverInput {
  std::string ObserverName;  // as typed (console bytes)
  std::string LocationName;  // as typed (console bytes)
  std::string LatitudeText;
  double Latitude = 0.0;     // geographic latitude, radians, north positive
  std::string LongitudeText;
  double Longitude = 0.0;    // radians, east of Greenwich positive
  std::string MoonAlphaText;
  double MoonAlpha = 0.0;    // topocentric right ascension, radians
  std::string MoonDeltaText;
  double MoonDelta = 0.0;    // topocentric declination, radians
  std::array<PixelTexts, 3> PixelText;  // indexed by PictureObject
  std::array<PixelPosition, 3> Pixel;
};

struct ParallaxInput {
  char MethodChar = '4';
  int Method = 1;  // changes only when MethodChar is '1'..'4'
  std::string Ref1AlphaText = "166.9832";
  double Ref1Alpha = 0.0;    // radians
  std::string Ref1DeltaText = "7.9741";
  double Ref1Delta = 0.0;
  std::string Ref2AlphaText = "152.1025";
  double Ref2Alpha = 0.0;
  std::string Ref2DeltaText = "11.9632";
  double Ref2Delta = 0.0;
  std::string RefDistanceText = "15.18";
  double RefDistance = 0.0;  // typed in degrees, held in radians
  std::string DayText = "3";
  std::string MonthText = "5";
  std::string YearText = "2009";
  CalendarDate Date;
  std::string TimeText = "20.00";
  double UTHours = 0.0;      // decimal hours UT
  std::array<ObserverInput, 2> Observers;  // observer 1 at index 0
  char AgainChar = 'y';
};

struct ParallaxResult {
  double MoonDistance = 0.0;  // geocentric, Earth radii (equatorial radius 6378140 m)
  double Parallax = 0.0;      // parallactic displacement, radians
  double LineGap = 0.0;       // methods 3 and 4: signed minimal distance of the lines of view, Earth radii
};
