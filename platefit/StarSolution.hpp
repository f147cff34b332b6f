// StarSolution: a measurement's plate from all the stars on its picture, as a value: what
// was detected and identified, the TAN + SIP plate through the places the camera sees (for
// the Moon's place) and through the catalogue's places (for the .wcs header), and the two
// stars that stand for references 1 and 2 in the results file. platefit/StarSolving makes it.
#pragma once

#include <array>
#include <string>

#include "solve/PlateSolution.hpp"

struct StarSolution {
  bool Solved = false;
  std::string Reason;              // UTF-8, English: why not, with what was found
  int Detected = 0;                // stars detected (the Moon and its glare masked)
  int HotPixels = 0;
  double Log10Odds = 0.0;          // of the identification against chance
  bool Mirrored = false;
  solve::PlateSolution Observed;   // through the places the camera sees: the Moon's place
  solve::PlateSolution Catalogue;  // through the catalogue's places at the date: the .wcs
  // The two matched stars a careful user would take as references 1 and 2 (bright, well
  // measured, not saturated, far apart): indices into Observed.Stars (and Catalogue.Stars,
  // which hold the same stars in the same order).
  std::array<int, 2> Chosen{{-1, -1}};
};
