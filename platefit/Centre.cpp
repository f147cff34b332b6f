/*
 * Scales a circle in displayed pixels to full-size pixels, has the object inside it fitted on the
 * window of the picture that the source callback delivers, and turns the fit back into a rounded
 * display circle and an unrounded full-size centre. For the Moon a plate through the references
 * supplies the plane and the lit side of the limb fit; a reference, or a planet named in
 * ObjectName, is fitted without them. Both ways end in OutcomeOf, which settles between a found
 * circle and a hint.
 */
#include "platefit/Centre.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "astro/Spherical.hpp"
#include "astro/TimeScales.hpp"
#include "measure/Limb.hpp"
#include "measure/TangentPlane.hpp"
#include "platefit/PlateEvaluation.hpp"
#include "platefit/Texts.hpp"
#include "terminal/ConsoleTerminal.hpp"

namespace {

// Asked before lround and the cast to 32 bits, which have no defined result for NaN, infinity or a
// value too large. The strict bound leaves room for rounding: 2147483646.7 still becomes
// 2147483647.
bool FitsInt32(double v) {
  return std::isfinite(v) && std::fabs(v) < double(std::numeric_limits<std::int32_t>::max());
}

}  // namespace

LitSide MoonLitSide(const Measurement& m, const PlateSolution& plate) {
  const PolarCoords moon =
      BodyPositionAtTT(m.ObsDate, m.ObserverPolar, Body::Moon, m.TimeUT, 0.0).TopocentricPolar;
  const PolarCoords sun = BodyPositionAtTT(m.ObsDate, m.ObserverPolar, Body::Sun, m.TimeUT, 0.0).TopocentricPolar;
  return BrightLimbInPicture(plate, moon.Longitude, moon.Latitude, sun.Longitude, sun.Latitude);
}

namespace {

CentreOutcome OutcomeOf(const Measurement& m, CentringResult found) {
  CentreOutcome outcome;
  const double s = m.Pic.Scale;
  // A fit too large for the stored circle is turned into a failure here, before the reason is
  // copied and the hint chosen from it.
  if (found.Found() && !(FitsInt32(found.X / s) && FitsInt32(found.Y / s) && FitsInt32(found.R / s))) {
    found.Reason = CentringReason::OutsidePicture;
  }
  outcome.Reason = found.Reason;
  if (!found.Found()) {
    outcome.Hint = TxtIn(TxtCentreNotFound, m.Lang) +
                   DosToWin(CentringReasonText(found.Reason, m.Lang == Language::German ? 1 : 2));
    return outcome;
  }
  outcome.Found = true;
  outcome.Centred.x = static_cast<std::int32_t>(std::lround(found.X / s));
  outcome.Centred.y = static_cast<std::int32_t>(std::lround(found.Y / s));
  // At scale 4 a fitted radius of 9.2 gives 2.3, rounds to 2 and is raised to 5.
  outcome.Centred.r =
      std::max<std::int32_t>(CentredRadiusAtLeast, static_cast<std::int32_t>(std::lround(found.R / s)));
  outcome.Precise = SubPixelCentre{true, found.X, found.Y, found.Sigma()};
  return outcome;
}

PixelCircle FullSize(const Measurement& m, const Circle& c) {
  const double s = m.Pic.Scale;
  return PixelCircle{c.x * s, c.y * s, c.r * s};
}

}  // namespace

CentreOutcome CentreMoonInPlane(const Measurement& m, const Circle& current, const PictureWindowSource& source,
                                const PlaneMapping& plane, const LitSide& lit) {
  const PixelCircle circle = FullSize(m, current);
  const PixelRect rect = MoonWindowFor(circle, m.Pic.FullWidth, m.Pic.FullHeight);
  return OutcomeOf(m, FitMoonLimb(source(rect), circle, plane, lit));
}

CentreOutcome CentreOnObject(const Measurement& m, Target t, const Circle& current,
                             const PictureWindowSource& source) {
  const PixelCircle circle = FullSize(m, current);
  if (t == Target::Moon && m.ObjectName.empty()) {
    PlaneMapping plane;
    LitSide lit;
    // The plate through the references as the camera sees them; with air the limb is
    // fitted on the topocentric sky, the disc's flattening undone.
    const ObserverSky sky = SkyOfMeasurement(m);
    const PlateResult plate = ObservedPlateOfReferences(m, sky);
    // With an unsolved plate, plane and lit keep their default values and the limb is fitted all
    // the same.
    if (plate.Solved()) {
      plane = sky.Air.Off() ? SkyPlaneAbout(plate.Solution, circle.X, circle.Y)
                            : TopocentricMoonPlane(sky, plate.Solution, circle.X, circle.Y);
      lit = MoonLitSide(m, plate.Solution);
    }
    return CentreMoonInPlane(m, current, source, plane, lit);
  }
  return OutcomeOf(m, CentreReference(source(ReferenceWindowFor(circle, m.Pic.FullWidth, m.Pic.FullHeight)), circle));
}
