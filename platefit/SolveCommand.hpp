// SolveCommand: `platefit --solve PICTURE --near RA_HOURS,DEC_DEG[,RADIUS_DEG]
// [--scale LOW..HIGH] [--output DIR] [--json]`: the plate solution of a picture of stars
// alone, for checking a lens before a night. Detects the stars, identifies them against
// the installed star catalogue near the given centre, fits TAN + SIP and writes
// <picture's file name without extension>.wcs and .residuals.svg into DIR (default: the
// current folder). Prints the solution (or, with json, one JSON object) on out; a failure
// says what was found and what is missing on err and writes nothing.
// Without --near the field is found blind by astrometry.net's solve-field where it and
// its index files are installed (found on PATH; within time limits), and then identified
// and fitted as with --near around the place and scale it found. The catalogue's stars
// are brought to the picture's own time (its tags), else kept at 2000.0.
#pragma once

#include <optional>
#include <ostream>
#include <string>

struct SolveRequest {
  std::string picture;
  std::optional<double> nearRaHours, nearDecDeg, nearRadiusDeg;
  std::optional<double> scaleLow, scaleHigh;  // arc seconds per pixel
  std::string outputDir;
  bool json = false;
};

// Exit statuses.
constexpr int SolveSolved = 0;
constexpr int SolveWrongArguments = 2;
constexpr int SolveNotSolved = 3;

// The centre's radius when none is given, degrees.
constexpr double DefaultNearRadiusDegrees = 5.0;
// Without --scale: the scales searched, arc seconds per pixel.
constexpr double LowestSearchedScale = 1.0;
constexpr double HighestSearchedScale = 200.0;
// Blind solving (within solve::BlindRequest's limits), then the search around what it
// found: the centre's radius, degrees, and the scale's share either side.
constexpr double BlindNearRadiusDegrees = 0.5;
constexpr double BlindScaleMargin = 0.10;

int RunSolve(const SolveRequest& request, std::ostream& out, std::ostream& err);
