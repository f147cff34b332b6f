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

// The lit side of the Moon on the plate: from the Moon's and the Sun's places for the
// observer at the picture's instant (the series at its TT).
LitSide MoonLitSide(const Measurement& m, const PlateSolution& plate) {
  const PolarCoords moon =
      BodyPositionAtTT(m.ObsDate, m.ObserverPolar, Body::Moon, m.TimeUT, 0.0).TopocentricPolar;
  const PolarCoords sun = BodyPositionAtTT(m.ObsDate, m.ObserverPolar, Body::Sun, m.TimeUT, 0.0).TopocentricPolar;
  return BrightLimbInPicture(plate, moon.Longitude, moon.Latitude, sun.Longitude, sun.Latitude);
}

bool FitsInt32(double v) {
  return std::isfinite(v) && std::fabs(v) < double(std::numeric_limits<std::int32_t>::max());
}

}  // namespace

CentreOutcome CentreOnObject(const Measurement& m, Target t, const Circle& current,
                             const PictureWindowSource& source) {
  CentreOutcome outcome;
  const double s = m.Pic.Scale;
  const PixelCircle circle{current.x * s, current.y * s, current.r * s};
  const int width = m.Pic.FullWidth, height = m.Pic.FullHeight;
  CentringResult found;
  if (t == Target::Moon && m.ObjectName.empty()) {
    const PixelRect rect = MoonWindowFor(circle, width, height);
    PlaneMapping plane;
    LitSide lit;
    // The plate through the references as the camera sees them; with air the limb is
    // fitted on the topocentric sky, the disc's flattening undone.
    const ObserverSky sky = SkyOfMeasurement(m);
    const PlateResult plate = ObservedPlateOfReferences(m, sky);
    if (plate.Solved()) {
      plane = sky.Air.Off() ? SkyPlaneAbout(plate.Solution, circle.X, circle.Y)
                            : TopocentricMoonPlane(sky, plate.Solution, circle.X, circle.Y);
      lit = MoonLitSide(m, plate.Solution);
    }
    found = FitMoonLimb(source(rect), circle, plane, lit);
  } else {
    found = CentreReference(source(ReferenceWindowFor(circle, width, height)), circle);
  }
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
  outcome.Centred.r =
      std::max<std::int32_t>(CentredRadiusAtLeast, static_cast<std::int32_t>(std::lround(found.R / s)));
  outcome.Precise = SubPixelCentre{true, found.X, found.Y, found.Sigma()};
  return outcome;
}
