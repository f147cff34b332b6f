// Measurement: one measurement of platefit as a plain value. The dialogue fills it, the
// fitting moves its circles and the picture, the evaluation and the results file read it.
// Angles in radians; circle centres and radii in displayed pixels relative to the
// picture's top-left corner (times Picture::Scale gives full-size pixels).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "astro/Vectors.hpp"
#include "measure/Refraction.hpp"
#include "terminal/Language.hpp"

// The three objects a circle is fitted to, in the order they are fitted.
enum class Target : std::uint8_t { Ref1, Ref2, Moon };
constexpr std::size_t TargetCount = 3;

// The centre the centre key found, to a fraction of a pixel.
struct SubPixelCentre {
  bool Known = false;
  double X = 0.0, Y = 0.0;  // full-size picture pixels: the centre of pixel (i, j) is (i, j)
  double Sigma = 0.0;       // one-sigma uncertainty of each coordinate, full-size pixels
};

struct Circle {
  std::int32_t x = 0;  // centre, displayed pixels relative to the picture's top-left corner
  std::int32_t y = 0;
  std::int32_t r = 0;  // radius, displayed pixels
};

// A reference object as the dialogue resolved it.
struct Reference {
  char Kind = 'p';       // the answer to the planet-or-star question
  bool IsPlanet = false;
  std::string Name;      // as typed
  std::string RaText, DecText;  // typed position of a star outside the built-in table
  PolarCoords Position;  // Radius 1, right ascension, declination (J2000.0)
};

// The photograph and where it lies on the screen.
struct Picture {
  std::string Name;  // as typed
  std::string Path;  // the file that is checked and loaded: the name as typed
  bool IsJpeg = false;
  std::string ScaleText = "2";
  std::int32_t Scale = 1;  // full-size pixels per displayed pixel: 1 for bitmaps, 1, 2, 4, 8
  std::string OffsetXText = "0", OffsetYText = "0";  // typed in full-size pixels
  std::int32_t OffsetX = 0, OffsetY = 0;  // screen position of the top-left corner, displayed pixels
  std::int32_t FullWidth = 0, FullHeight = 0;  // of the loaded picture, full-size pixels
};

// What the picture's own tags say of its time and place (picture/PictureTags), beside
// the typed ones: the evaluation says where they differ.
struct PictureOwnTimeAndPlace {
  bool HasTime = false;
  std::int64_t TimeUtc = 0;  // milliseconds since 1970 (astro/CivilTime)
  std::string TimeSource;
  bool HasPlace = false;
  double LatitudeDeg = 0.0, LongitudeDeg = 0.0;
  std::string PlaceSource;
};

struct Measurement {
  Language Lang = Language::English;
  bool HintLineOn = true;
  std::string ObserverName, LocationName;
  std::string LatitudeText, LongitudeText;
  PolarCoords ObserverPolar;  // Radius 1, east longitude, geographic latitude
  std::string DayText = "3", MonthText = "5", YearText = "2009";  // day, month padded to two
  CalendarDate ObsDate;
  std::string TimeText = "20.00";
  double TimeUT = 0.0;  // hh.mm clock value as typed
  AirConditions Air;    // from the command line: the refraction of the tangent-plane evaluation
  std::string ResultFileName = "results";  // without ".txt"; rebuilt on every pass
  std::array<Reference, 2> Refs{{{'p', false, "Saturn", "166.9832", "7.9741", {}},
                                 {'s', false, "Regulus", "152.1025", "11.9632", {}}}};
  Picture Pic;
  PictureOwnTimeAndPlace PictureOwn;  // of the picture loaded
  // The third object: empty for the Moon, else a planet's name as typed (--object).
  std::string ObjectName;
  // The circles as last confirmed, kept across passes; the first fitting of a run starts
  // at (100, 100) with radius 15, and a radius 0 means "not yet confirmed".
  std::array<Circle, TargetCount> Circles{{{100, 100, 15}, {}, {}}};
  // The centres the centre key found for the confirmed circles, on the picture shown now.
  std::array<SubPixelCentre, TargetCount> Centres{};

  Circle& At(Target t) { return Circles[static_cast<std::size_t>(t)]; }
  const Circle& At(Target t) const { return Circles[static_cast<std::size_t>(t)]; }
  SubPixelCentre& CentreOf(Target t) { return Centres[static_cast<std::size_t>(t)]; }
  const SubPixelCentre& CentreOf(Target t) const { return Centres[static_cast<std::size_t>(t)]; }
};
