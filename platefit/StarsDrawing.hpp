// StarsDrawing: the plate from all stars ("a") shown on the fitting screen: a small circle
// and the catalogue's name at each matched star, a cross at each star the fit rejected,
// each residual as a line from the star, magnified; and the hint line that says what was
// found or what is missing. The marks are computed from the solution and the picture's
// placement (its scale and offset) as values, then drawn; nothing here keeps state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platefit/Measurement.hpp"
#include "platefit/StarSolution.hpp"
#include "solve/PlateSolution.hpp"

// Why "a" gave no solution.
enum class StarsProblem : std::uint8_t {
  None,
  NoCatalogue,          // no star file installed
  CatalogueUnreadable,  // the star file could not be read
  PictureUnreadable,    // the shown picture's values could not be read again
  NoMoon,               // no Moon's circle confirmed and no bright disc on the picture
  TooFewStars,          // fewer stars detected than an identification needs
  Unmatched,            // stars detected, but none fits the catalogue where the field should be
};

// The problem of a solution that did not solve (None when it did).
StarsProblem ProblemOf(const StarSolution& stars);

// One matched star as drawn: screen pixels.
struct StarMark {
  std::int32_t X = 0, Y = 0;        // the measured centre
  std::int32_t EndX = 0, EndY = 0;  // the end of its residual, magnified
  bool Rejected = false;            // left out of the fit: a cross, not a circle
  std::string Name;                 // the catalogue's name (code page)
};

// Radius of the circle at a matched star and half the size of the cross at a rejected one.
constexpr std::int32_t StarMarkRadius = 6;

// The factor the residuals are drawn magnified by: 1, 2 or 5 times a power of ten, so that
// the rms residual is drawn about 20 screen pixels long on a picture shown at this scale.
int ResidualMagnification(const solve::PlateSolution& solution, std::int32_t pictureScale);

// The marks of the solution's stars on the picture at its place (full-size pixels to
// displayed pixels by the picture's scale, then its offset), residuals times magnification.
std::vector<StarMark> StarMarks(const Picture& pic, const solve::PlateSolution& solution, int magnification);

// The marks drawn: circles and names in Yellow, crosses in LightRed, residuals in White;
// the pen is LightRed again afterwards.
void DrawStarMarks(const Picture& pic, const StarSolution& stars);

// The hint line after "a" (session language, code page): of a solution, the stars
// identified and kept in the fit of those detected, the rms residual, the SIP order and the residuals'
// magnification; else what was found and what is missing (file: the star file's name for
// CatalogueUnreadable, UTF-8).
std::string StarsHintText(const StarSolution& stars, std::int32_t pictureScale, Language language);
std::string StarsProblemText(StarsProblem problem, const StarSolution& stars, const std::string& file,
                             Language language);