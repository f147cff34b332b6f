// PlateEvaluation: the measurement reduced on the tangent plane, beside the flat
// evaluation. The two references' places (planets: their topocentric place for the
// observer; stars as given) and their centres (sub-pixel where the centre key found them,
// else the whole-pixel centre scaled to full size) give the plate through SolvePlate
// (measure/TangentPlane); the Moon's centre gives its place. Pure functions of the
// measurement: the lines for the screen, the results file's section and the .wcs header.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "measure/ClockCheck.hpp"
#include "measure/Refraction.hpp"
#include "measure/TangentPlane.hpp"
#include "platefit/Evaluation.hpp"
#include "platefit/Measurement.hpp"
#include "platefit/StarSolution.hpp"

// An object's centre on the plate, full-size pixels.
struct PlateCentre {
  double X = 0.0, Y = 0.0;
  bool HasSigma = false;  // from the centre key
  double Sigma = 0.0;
};

// What the air does to one object (zero refraction when it is turned off).
struct ObjectAir {
  double Refraction = 0.0;           // radians: observed minus topocentric altitude
  double TopocentricAltitude = 0.0;  // radians
  AltitudeWarning Warning = AltitudeWarning::None;
};

struct PlateEvaluation {
  bool Made = false;  // the flat evaluation gave a Moon position, so this one was tried
  PlateResult Plate;          // through the references' topocentric places: the .wcs header
  PlateResult ObservedPlate;  // through their places lifted by the air: the Moon's place
  AirConditions Air;
  std::array<ObjectAir, TargetCount> Refraction;
  std::array<PlateCentre, TargetCount> Centres;
  bool MoonFound = false;  // the plate was solved and the Moon's pixel mapped
  double MoonRa = 0.0, MoonDec = 0.0;  // radians
  double Difference = 0.0;             // to the flat evaluation's Moon, radians
  std::string Problem;                 // when solved but the Moon could not be mapped
  // The plate from all stars, when it gave the Moon's place (and the .wcs); Plate and
  // ObservedPlate then hold its TAN part.
  std::optional<StarSolution> Stars;
};

// The place of reference i (0, 1) on the photograph: topocentric for a planet (right
// ascension in [0, 2 pi)), the given place for a star.
PolarCoords ReferenceSkyPlace(const Measurement& m, std::size_t i);
// The centre of the circle of object t in full-size pixels.
PlateCentre CentreOnPlate(const Measurement& m, Target t);
// The plate through the two references' circles as they stand in the measurement.
PlateResult PlateOfReferences(const Measurement& m);

// The observer's horizon and air for the measurement's place, instant and conditions.
ObserverSky SkyOfMeasurement(const Measurement& m);
// The plate through the references' places as the camera sees them: lifted by the air;
// air, when given, gets each reference's refraction.
PlateResult ObservedPlateOfReferences(const Measurement& m, const ObserverSky& sky,
                                      std::array<ObjectAir, 2>* air = nullptr);
// The plane of the Moon's limb fit on a picture of the observed plate: picture pixels to
// topocentric standard coordinates about the Moon near pixel (x, y) (in the plate's pixels),
// so that the air's flattening of the disc is undone point by point.
PlaneMapping TopocentricMoonPlane(const ObserverSky& sky, const PlateSolution& observed, double x, double y);

PlateEvaluation EvaluateOnPlate(const Measurement& m, const EvaluationState& flat);
// The same through the plate from all stars: the Moon's centre (fitted in that plate's
// plane) mapped through the plate of the places the camera sees, lowered by the air.
PlateEvaluation EvaluateOnStars(const Measurement& m, const EvaluationState& flat, const StarSolution& stars);

// The camera clock the Moon's place says (measure/ClockCheck): the place against the
// ephemeris's at the measurement's instant, with the Moon centre's sigma (0.5 pixel for a
// whole-pixel circle) on the plate's scale. For the section's line and --json.
ClockReading PictureClock(const Measurement& m, const PlateEvaluation& p);
// The section's line of that clock (Windows code page); none unless the Moon's place was
// found, and none for a planet measured in its place (the check reads the Moon's motion).
std::optional<std::string> ClockSectionLine(const Measurement& m, const PlateEvaluation& p);

// The lines the results file gets after its 29th, empty unless the Moon was found.
std::vector<std::string> PlateSectionLines(const Measurement& m, const PlateEvaluation& p);
// The section's lines of a plate from all stars: what was matched, the fit, the odds, and
// each matched star (catalogue name, pixel, magnitude, residual), the rejected ones said.
std::vector<std::string> StarSectionLines(const StarSolution& stars);
// The lines shown below the evaluation's block, from row firstRow on (session language).
std::vector<ResultLine> PlateScreenLines(const Measurement& m, const PlateEvaluation& p, int firstRow);
// The FITS WCS header of the plate (for ResultFileName + ".wcs"); empty unless solved.
std::string PlateWcsText(const Measurement& m, const PlateEvaluation& p);
