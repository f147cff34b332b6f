// Evaluation: three fitted circles turned into the Moon's position on the sky.
// The angular distance of the two reference objects over their distance in pixels gives
// the plate scale; the Moon's pixel distances to them, times the scale, give the radii of
// two small circles around the references on the sky, and the Moon is the intersection on
// the same side of the references' great circle as it lies in the picture.
// Angles in radians; pixel distances in full-resolution pixels; picture y grows downwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "astro/Vectors.hpp"
#include "platefit/Measurement.hpp"
#include "terminal/Language.hpp"

enum class EvaluationOutcome {
  Solved,
  SameCentres,     // the reference circles have one centre: the scale is undefined
  CirclesMiss,     // the small circles do not meet (centres on one line, rounding)
  NoIntersection,  // the elimination is degenerate for these references
};

struct ArcDegrees {
  double Start = 0.0;  // degrees, counter-clockwise from the right
  double End = 0.0;
};

// Results of one evaluation.
struct EvaluationState {
  EvaluationOutcome Outcome = EvaluationOutcome::Solved;
  double RefDistance = 0.0;                 // of the two reference objects
  double S12 = 0.0, S13 = 0.0, S23 = 0.0;  // full-resolution pixels
  double PlateScale = 0.0;                  // radians per full-resolution pixel
  double MoonDistance1 = 0.0, MoonDistance2 = 0.0;
  double AngleAtRef1 = 0.0, AngleAtRef2 = 0.0;  // at most pi
  ArcDegrees Arc1, Arc2;                        // the arcs that show those angles
  double MoonRA = 0.0, MoonDec = 0.0;
  std::array<std::int32_t, 6> SavedCircles{};   // x1, y1, x2, y2, x3, y3 (displayed pixels)
};
// The numbers of an evaluation of circles 1..3 (displayed pixels) at the picture scale.
EvaluationState ComputeEvaluation(const Circle& c1, const Circle& c2, const Circle& c3,
                                  std::int32_t pictureScale, const PolarCoords& ref1,
                                  const PolarCoords& ref2, double refDistance);

// The evaluation of the measurement's three circles against its two references (their
// angular distance gives the scale). A pure function of the value.
EvaluationState Evaluate(const Measurement& m);

// One line of the result block: drawn at y = Row x CharHeight.
enum class LineColour { White, LightRed, Yellow };
struct ResultLine {
  int Row;
  LineColour Colour;
  std::string Text;
};

// The result block of an evaluation, or the lines that say why there is none.
std::vector<ResultLine> ResultLines(const EvaluationState& e, const std::string& refName1,
                                    const std::string& refName2, Language language,
                                    const std::string& resultFileName);

// An angle (radians) in degrees, right-aligned in width with the given decimals (longer
// values are written whole), followed by the degree sign.
std::string DegreesField(double angle, int width, int decimals);
