// PlateEvaluation: the measurement reduced on the tangent plane, beside the flat
// evaluation. The two references' places (planets: their topocentric place for the
// observer; stars as given) and their centres (sub-pixel where the centre key found them,
// else the whole-pixel centre scaled to full size) give the plate through SolvePlate
// (measure/TangentPlane); the Moon's centre gives its place. Pure functions of the
// measurement: the lines for the screen, the results file's section and the .wcs header.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "measure/TangentPlane.hpp"
#include "platefit/Evaluation.hpp"
#include "platefit/Measurement.hpp"

// An object's centre on the plate, full-size pixels.
struct PlateCentre {
  double X = 0.0, Y = 0.0;
  bool HasSigma = false;  // from the centre key
  double Sigma = 0.0;
};

struct PlateEvaluation {
  bool Made = false;  // the flat evaluation gave a Moon position, so this one was tried
  PlateResult Plate;
  std::array<PlateCentre, TargetCount> Centres;
  bool MoonFound = false;  // the plate was solved and the Moon's pixel mapped
  double MoonRa = 0.0, MoonDec = 0.0;  // radians
  double Difference = 0.0;             // to the flat evaluation's Moon, radians
  std::string Problem;                 // when solved but the Moon could not be mapped
};

// The place of reference i (0, 1) on the photograph: topocentric for a planet (right
// ascension in [0, 2 pi)), the given place for a star.
PolarCoords ReferenceSkyPlace(const Measurement& m, std::size_t i);
// The centre of the circle of object t in full-size pixels.
PlateCentre CentreOnPlate(const Measurement& m, Target t);
// The plate through the two references' circles as they stand in the measurement.
PlateResult PlateOfReferences(const Measurement& m);

PlateEvaluation EvaluateOnPlate(const Measurement& m, const EvaluationState& flat);

// The lines the results file gets after its 29th, empty unless the Moon was found.
std::vector<std::string> PlateSectionLines(const Measurement& m, const PlateEvaluation& p);
// The lines shown below the evaluation's block, from row firstRow on (session language).
std::vector<ResultLine> PlateScreenLines(const Measurement& m, const PlateEvaluation& p, int firstRow);
// The FITS WCS header of the plate (for ResultFileName + ".wcs"); empty unless solved.
std::string PlateWcsText(const Measurement& m, const PlateEvaluation& p);
