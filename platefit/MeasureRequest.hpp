// MeasureRequest: what `platefit --measure PICTURE...` asks for, as its options give it.
// Texts are UTF-8 as typed on the command line; angles in degrees, pixels full-size.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "measure/Refraction.hpp"
#include "terminal/Language.hpp"

// A reference object: a planet by its name, or a star by its name (one of the built-in
// stars) or by name and place; with its approximate pixel.
struct ReferenceRequest {
  std::string Name;
  bool HasPlace = false;
  double RaHours = 0.0, DecDeg = 0.0;  // J2000.0
  double X = 0.0, Y = 0.0;             // full-size pixels, as the window's readout counts
};

struct SiteRequest {
  double LatitudeDeg = 0.0, LongitudeDeg = 0.0;  // north and east positive
  bool HasHeight = false;
  double HeightM = 0.0;
};

struct MeasureRequest {
  std::vector<std::string> Pictures;
  std::optional<std::int64_t> TimeUtc;       // --time: milliseconds since 1970 (astro/CivilTime)
  std::optional<int> TimeZoneMinutes;        // --time-zone: of a camera clock without a zone
  std::optional<SiteRequest> Site;           // --site
  std::string Observer, Place;
  Language Lang = Language::English;
  std::int32_t Size = 1;
  std::vector<ReferenceRequest> Refs;        // two, or none: the stars identified give the plate
  std::optional<std::pair<double, double>> Scale;  // --scale: arc seconds per pixel, low and high
  std::string Object;                        // --object: a planet's name; empty for the Moon
  std::optional<std::pair<double, double>> MoonNear;  // --moon: the third object's pixel
  AirConditions Air;
  double ClockOffsetSeconds = 0.0;           // added to the picture's own time
  std::string OutputDir;                     // empty: the current folder
  bool Json = false;
  int Jobs = 0;                              // 0: one per core
};
