/*
 * Works out the Moon's place from the plate through the picture and words it as results-file
 * lines, screen lines and a WCS header. Two plates run side by side: Plate maps pixels to places
 * without refraction and feeds the header, while ObservedPlate uses places lifted by the air and
 * gives the Moon, whose refraction is then removed. EvaluateOnPlate takes the plates from the two
 * references, EvaluateOnStars from a star solution; both fill a PlateEvaluation that the text
 * functions read. They need a flat evaluation with the outcome Solved; without it Made stays false
 * and no text comes out.
 */
#include "platefit/PlateEvaluation.hpp"

#include <cmath>

#include "astro/Spherical.hpp"
#include "astro/TimeScales.hpp"
#include "astro/Constants.hpp"
#include "astro/NumberText.hpp"
#include "platefit/PictureOwnTime.hpp"
#include "platefit/ResultsFile.hpp"
#include "platefit/Texts.hpp"
#include "solve/SolutionHeader.hpp"
#include "terminal/ConsoleTerminal.hpp"

namespace {

int LanguageNumber(Language language) { return language == Language::German ? 1 : 2; }

// Pads on the left so that the labels end in one column and the values line up; a longer text is
// kept whole and pushes its value to the right.
std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// fmod keeps the sign of its argument, so a negative rest needs one more turn: -0.5 becomes about
// 5.783.
double Folded(double angle) {
  angle = std::fmod(angle, TwoPi);
  return angle < 0.0 ? angle + TwoPi : angle;
}

// Where the tangent point lies: the picture's centre, or without a known picture size
// the point midway between the references.
void TangentPixel(const Measurement& m, const PlateCentre& a, const PlateCentre& b, double& x, double& y) {
  if (m.Pic.FullWidth > 0 && m.Pic.FullHeight > 0) {
    // Pixel centres lie at whole numbers, so the middle of 4000 columns is 1999.5, between columns
    // 1999 and 2000.
    x = (m.Pic.FullWidth - 1) / 2.0;
    y = (m.Pic.FullHeight - 1) / 2.0;
  } else {
    x = (a.X + b.X) / 2.0;
    y = (a.Y + b.Y) / 2.0;
  }
}

}  // namespace

// A star's stored J2000.0 place is returned as it is; a planet's is computed for the typed date,
// time and observer. The planet's distance is dropped (Radius 1), as the plate needs directions
// alone.
PolarCoords ReferenceSkyPlace(const Measurement& m, std::size_t i) {
  const Reference& ref = m.Refs[i];
  if (!ref.IsPlanet) return ref.Position;
  // The picture shows the planet from the observer's place, where it is at the TT of the
  // typed UT.
  const PolarCoords topocentric =
      BodyPositionAtTT(m.ObsDate, m.ObserverPolar, static_cast<Body>(BodyNumber(ref.Name)), m.TimeUT, 0.0)
          .TopocentricPolar;
  return PolarCoords{1.0, Folded(topocentric.Longitude), topocentric.Latitude};
}

// The centre in full-size pixels. A sub-pixel centre wins over the circle; otherwise the circle's
// displayed pixels are multiplied by the scale: (100, 100) at Scale 4 gives (400, 400). HasSigma
// is then false, and the users of the sigma put in half a pixel themselves.
PlateCentre CentreOnPlate(const Measurement& m, Target t) {
  const Circle& c = m.At(t);
  const SubPixelCentre& precise = m.CentreOf(t);
  if (precise.Known) return PlateCentre{precise.X, precise.Y, true, precise.Sigma};
  const double s = m.Pic.Scale;
  return PlateCentre{c.x * s, c.y * s, false, 0.0};
}

// The plate through the references' places without refraction. It shares TangentPixel with
// ObservedPlateOfReferences, so both plates have their tangent point at the same pixel.
PlateResult PlateOfReferences(const Measurement& m) {
  const PlateCentre a = CentreOnPlate(m, Target::Ref1), b = CentreOnPlate(m, Target::Ref2);
  const PolarCoords pa = ReferenceSkyPlace(m, 0), pb = ReferenceSkyPlace(m, 1);
  double x = 0.0, y = 0.0;
  TangentPixel(m, a, b, x, y);
  return SolvePlate(SkyPixel{pa.Longitude, pa.Latitude, a.X, a.Y},
                    SkyPixel{pb.Longitude, pb.Latitude, b.X, b.Y}, x, y);
}

ObserverSky SkyOfMeasurement(const Measurement& m) {
  return MakeObserverSky(m.ObsDate, HhMmToHours(m.TimeUT), m.ObserverPolar, m.Air, PlaceFrame::MeanJ2000);
}

// The plate through the references as the air shows them, each lifted before the fit. air may be
// null; otherwise it receives the refraction, altitude and warning of each reference in the order
// of Refs, whether or not the plate can be solved.
PlateResult ObservedPlateOfReferences(const Measurement& m, const ObserverSky& sky, std::array<ObjectAir, 2>* air) {
  const PlateCentre a = CentreOnPlate(m, Target::Ref1), b = CentreOnPlate(m, Target::Ref2);
  SkyPixel seen[2];
  const PlateCentre* centres[2] = {&a, &b};
  for (std::size_t i = 0; i < 2; ++i) {
    const PolarCoords place = ReferenceSkyPlace(m, i);
    const RefractedPlace lifted = LiftToObserved(sky, SkyPlace{place.Longitude, place.Latitude});
    seen[i] = SkyPixel{lifted.Place.Ra, lifted.Place.Dec, centres[i]->X, centres[i]->Y};
    if (air) (*air)[i] = ObjectAir{lifted.Refraction, lifted.TopocentricAltitude, lifted.Warning};
  }
  double x = 0.0, y = 0.0;
  TangentPixel(m, a, b, x, y);
  return SolvePlate(seen[0], seen[1], x, y);
}

PlaneMapping TopocentricMoonPlane(const ObserverSky& sky, const PlateSolution& observed, double x, double y) {
  // Pixels to observed standard coordinates about the Moon (east, north, in the plate's
  // pixels: SkyPlaneAbout), then point by point to topocentric standard coordinates
  // about the Moon's topocentric place.
  const PlaneMapping seen = SkyPlaneAbout(observed, x, y);
  SkyResult about = PixelToSky(observed, x, y);
  // If the pixel has no place on the sky, the plate's own reference point stands in, so that the
  // tangent points below still have a direction. CrVal1 and CrVal2 are in degrees.
  if (!about.Ok) {
    about.Ra = observed.CrVal1 * RadiansPerDegree;
    about.Dec = observed.CrVal2 * RadiansPerDegree;
  }
  const SkyPlace seenMoon{about.Ra, about.Dec};
  const TangentPoint from = MakeTangentPoint(seenMoon);
  const TangentPoint to = MakeTangentPoint(RemoveRefraction(sky, seenMoon).Place);
  // The scale is in arcseconds per pixel: 2 gives about 0.0000097 radians. A scale that is not
  // positive is taken as 1, because both functions below divide by unit.
  const double unit = (observed.Scale > 0.0 ? observed.Scale : 1.0) / ArcsecondsPerRadian;  // radians per pixel
  PlaneMapping mapping;
  // The captures are copies, so the mapping can outlive the sky and the plate passed in. Pixels go
  // to the observed plane, are scaled to radians, have the refraction taken out and are scaled
  // back to pixel units.
  mapping.ToPlane = [seen, sky, from, to, unit](double px, double py) {
    const PlanePoint p = seen.ToPlane(px, py);
    const StandardPoint t = TopocentricStandard(sky, from, to, StandardPoint{p.X * unit, p.Y * unit});
    return PlanePoint{t.Xi / unit, t.Eta / unit};
  };
  // The inverse of ToPlane runs its steps backwards: the refraction is put in first, with from and
  // to exchanged, and then the observed plane is mapped to pixels.
  mapping.ToPixel = [seen, sky, from, to, unit](double u, double v) {
    const StandardPoint o = ObservedStandard(sky, to, from, StandardPoint{u * unit, v * unit});
    return seen.ToPixel(o.Xi / unit, o.Eta / unit);
  };
  return mapping;
}

// Each early return leaves MoonFound false, with what was worked out so far kept in p. Made is set
// before the plate is tried, so that PlateScreenLines can still show why it failed.
PlateEvaluation EvaluateOnPlate(const Measurement& m, const EvaluationState& flat) {
  PlateEvaluation p;
  if (flat.Outcome != EvaluationOutcome::Solved) return p;
  p.Made = true;
  p.Air = m.Air;
  for (std::size_t i = 0; i < TargetCount; ++i) p.Centres[i] = CentreOnPlate(m, static_cast<Target>(i));
  p.Plate = PlateOfReferences(m);
  if (!p.Plate.Solved()) return p;
  const ObserverSky sky = SkyOfMeasurement(m);
  std::array<ObjectAir, 2> references;
  p.ObservedPlate = ObservedPlateOfReferences(m, sky, &references);
  p.Refraction[0] = references[0];
  p.Refraction[1] = references[1];
  if (!p.ObservedPlate.Solved()) {
    // The text functions look for a failure in Plate, so the observed plate's failure is copied
    // there; PlateScreenLines then shows its reason and PlateWcsText returns an empty text.
    p.Plate = p.ObservedPlate;
    return p;
  }
  const PlateCentre& moon = p.Centres[static_cast<std::size_t>(Target::Moon)];
  const SkyResult place = PixelToSky(p.ObservedPlate.Solution, moon.X, moon.Y);
  if (!place.Ok) {
    p.Problem = place.Problem;
    return p;
  }
  // The Moon is seen lifted by the air: its topocentric place lies lower.
  const RefractedPlace lowered = RemoveRefraction(sky, SkyPlace{place.Ra, place.Dec});
  p.Refraction[2] = ObjectAir{lowered.Refraction, lowered.TopocentricAltitude, lowered.Warning};
  p.MoonFound = true;
  p.MoonRa = lowered.Place.Ra;
  p.MoonDec = lowered.Place.Dec;
  // The difference is taken from the place as seen in the picture, before the refraction is
  // removed, and not from MoonRa and MoonDec.
  p.Difference = AngularDistance(place.Ra, place.Dec, flat.MoonRA, flat.MoonDec);
  return p;
}

// Does the work of EvaluateOnPlate with both plates taken from the star solution. Made stays false
// when the stars are not solved.
PlateEvaluation EvaluateOnStars(const Measurement& m, const EvaluationState& flat, const StarSolution& stars) {
  PlateEvaluation p;
  if (flat.Outcome != EvaluationOutcome::Solved || !stars.Solved) return p;
  p.Made = true;
  p.Air = m.Air;
  for (std::size_t i = 0; i < TargetCount; ++i) p.Centres[i] = CentreOnPlate(m, static_cast<Target>(i));
  p.Plate.Solution = solve::TangentPlateOf(stars.Catalogue);
  p.ObservedPlate.Solution = solve::TangentPlateOf(stars.Observed);
  const ObserverSky sky = SkyOfMeasurement(m);
  for (std::size_t i = 0; i < 2; ++i) {
    const PolarCoords place = ReferenceSkyPlace(m, i);
    // The references do not shape this plate; their refraction is worked out for the report lines
    // and altitude warnings.
    const RefractedPlace lifted = LiftToObserved(sky, SkyPlace{place.Longitude, place.Latitude});
    p.Refraction[i] = ObjectAir{lifted.Refraction, lifted.TopocentricAltitude, lifted.Warning};
  }
  const PlateCentre& moon = p.Centres[static_cast<std::size_t>(Target::Moon)];
  double ra = 0.0, dec = 0.0;
  solve::SolutionPixelToSky(stars.Observed, moon.X, moon.Y, ra, dec);
  // The mapping hands back bare numbers without a status, so a centre it cannot map is recognised
  // by a value that is not finite.
  if (!std::isfinite(ra) || !std::isfinite(dec)) {
    p.Problem = "the plate from the stars cannot map the Moon's centre";
    return p;
  }
  const RefractedPlace lowered = RemoveRefraction(sky, SkyPlace{ra, dec});
  p.Refraction[2] = ObjectAir{lowered.Refraction, lowered.TopocentricAltitude, lowered.Warning};
  p.MoonFound = true;
  p.MoonRa = lowered.Place.Ra;
  p.MoonDec = lowered.Place.Dec;
  p.Difference = AngularDistance(ra, dec, flat.MoonRA, flat.MoonDec);
  // Set last, on success: PlateSectionLines and PlateWcsText take the presence of Stars as the
  // sign that the plate came from the stars.
  p.Stars = stars;
  return p;
}

// Needs a p with MoonFound. The centre's error goes in as arcseconds: half a pixel at 2 arcseconds
// per pixel is 1 arcsecond.
ClockReading PictureClock(const Measurement& m, const PlateEvaluation& p) {
  const PlateCentre& moon = p.Centres[static_cast<std::size_t>(Target::Moon)];
  const double sigmaPixels = moon.HasSigma ? moon.Sigma : 0.5;
  return CheckClock(p.MoonRa, p.MoonDec, sigmaPixels * p.ObservedPlate.Solution.Scale, m.ObsDate,
                    HhMmToHours(m.TimeUT), m.ObserverPolar.Latitude, m.ObserverPolar.Longitude);
}

std::optional<std::string> ClockSectionLine(const Measurement& m, const PlateEvaluation& p) {
  // The clock is read from the Moon's place, so a planet as third object (ObjectName not empty)
  // gets no line.
  if (!p.MoonFound || !m.ObjectName.empty()) return std::nullopt;
  return RightAligned("Clock of the picture :", 40) + " " + ClockText(PictureClock(m, p), LanguageNumber(m.Lang));
}

std::vector<std::string> StarSectionLines(const StarSolution& stars) {
  const solve::PlateSolution& s = stars.Observed;
  // Rejected stars are counted among those in the fit, not among all detected: with 40 detected,
  // 30 in Stars and 27 used, the line says 27 of 40 and 3 rejected.
  const int rejected = int(s.Stars.size()) - s.Used;
  std::vector<std::string> lines = {
      RightAligned("Plate from all stars =", 40) + " " + std::to_string(s.Used) + " of " +
          std::to_string(stars.Detected) + " detected stars, " + std::to_string(rejected) + " rejected",
      RightAligned("SIP order =", 40) + FixedField(s.SipOrder, 9, 0),
      RightAligned("Residual of the stars (rms) =", 40) + FixedField(s.RmsArcsec, 9, 2) + "\"",
      RightAligned("Odds against chance =", 40) + " 10^" + std::to_string(int(std::floor(stars.Log10Odds))) + " : 1"};
  for (std::size_t i = 0; i < s.Stars.size(); ++i) {
    const solve::FittedStar& f = s.Stars[i];
    std::string line = RightAligned((f.Rejected ? "Rejected star " : "Star ") + f.Name + " :", 40) +
                       " x = " + FixedField(f.X, 9, 2) + ", y = " + FixedField(f.Y, 9, 2) +
                       ", mag = " + FixedField(f.Magnitude, 5, 2) + ", residual = " +
                       FixedField(f.ResidualArcsec, 6, 2) + "\"";
    if (f.Saturated) line += ", saturated";
    lines.push_back(std::move(line));
  }
  return lines;
}

// Empty unless the Moon was found, so callers can append the result without a check. The first,
// empty line sets the section off from what stands before it.
std::vector<std::string> PlateSectionLines(const Measurement& m, const PlateEvaluation& p) {
  if (!p.MoonFound) return {};
  const std::string moonName = ThirdObjectName(m);
  const std::string names[TargetCount] = {m.Refs[0].Name, m.Refs[1].Name, moonName};
  std::vector<std::string> lines = {"", TxtIn(TxtPlaneHead, m.Lang), TxtIn(TxtPlaneRule, m.Lang)};
  for (std::size_t i = 0; i < TargetCount; ++i) {
    const PlateCentre& c = p.Centres[i];
    std::string line = RightAligned(names[i] + " :", 40) + " x = " + FixedField(c.X, 9, 2) +
                       ", y = " + FixedField(c.Y, 9, 2);
    if (c.HasSigma) line += ", sigma = " + FixedField(c.Sigma, 5, 2);
    lines.push_back(line);
  }
  // Scale and rotation come from the observed plate, the one the Moon's place was read from; the
  // header uses the other plate.
  const PlateSolution& s = p.ObservedPlate.Solution;
  lines.push_back(RightAligned("Scale of the picture =", 40) + FixedField(s.Scale, 9, 3) + "\"/pixel");
  lines.push_back(RightAligned("Rotation of the picture =", 40) + FixedField(s.Rotation, 9, 3) + DegreeSign);
  lines.push_back(RightAligned("Difference to the evaluation above =", 40) +
                  FixedField(p.Difference * ArcsecondsPerRadian, 9, 1) + "\"");
  // The air: its conditions, each object's refraction, and the warnings.
  lines.push_back(RightAligned("Air pressure =", 40) + FixedField(p.Air.PressureHpa, 9, 2) + " hPa");
  lines.push_back(RightAligned("Air temperature =", 40) + FixedField(p.Air.TemperatureC, 9, 1) + " " +
                  DegreeSign + "C");
  for (std::size_t i = 0; i < TargetCount; ++i) {
    lines.push_back(RightAligned("Refraction " + names[i] + " =", 40) +
                    FixedField(p.Refraction[i].Refraction * ArcsecondsPerRadian, 9, 1) + "\"");
  }
  for (std::size_t i = 0; i < TargetCount; ++i) {
    // The 2 asks for English whatever the session's language, matching the fixed English labels
    // around it.
    if (p.Refraction[i].Warning == AltitudeWarning::None) continue;
    lines.push_back(RightAligned("Warning " + names[i] + " :", 40) + " " +
                    DosToWin(AltitudeWarningText(p.Refraction[i].Warning, 2)));
  }
  if (const std::optional<std::string> clock = ClockSectionLine(m, p)) lines.push_back(*clock);
  if (p.Stars) {
    for (std::string& line : StarSectionLines(*p.Stars)) lines.push_back(std::move(line));
  }
  // Where the picture's own time or place differs from the typed one; the Moon's place
  // stays the last line.
  for (std::string& line : OwnDifferenceSectionLines(m)) lines.push_back(std::move(line));
  lines.push_back(RightAligned(moonName + " :", 40) + " alpha = " + HoursText(p.MoonRa) +
                  ", delta = " + DegreesText(p.MoonDec));
  return lines;
}

// The first six rows have fixed places from firstRow on. Warnings and differences follow without
// gaps, since row moves on when a line is written: with firstRow 10 the first of them stands in
// row 16, whichever object it concerns.
std::vector<ResultLine> PlateScreenLines(const Measurement& m, const PlateEvaluation& p, int firstRow) {
  if (!p.Made) return {};
  const auto text = [&m](TextName name) -> const std::string& { return TxtIn(name, m.Lang); };
  const LineColour white = LineColour::White, red = LineColour::LightRed;
  std::vector<ResultLine> lines = {{firstRow, LineColour::Yellow, text(TxtPlaneHead)}};
  if (!p.MoonFound) {
    // A solved plate without a Moon means that its centre could not be mapped, which Problem
    // explains; otherwise the plate itself failed and its reason is put into words.
    const std::string reason = p.Plate.Solved() ? p.Problem
                                                : DosToWin(PlateReasonText(p.Plate.Reason, LanguageNumber(m.Lang)));
    lines.push_back({firstRow + 1, red, text(TxtPlaneUnsolved) + reason});
    return lines;
  }
  const PlateSolution& s = p.ObservedPlate.Solution;
  lines.push_back({firstRow + 1, red, text(TxtAlphaMoon) + " " + HoursText(p.MoonRa)});
  lines.push_back({firstRow + 2, red, text(TxtDeltaMoon) + " " + DegreesText(p.MoonDec)});
  lines.push_back({firstRow + 3, white, text(TxtPlaneScale) + FixedField(s.Scale, 8, 3) + "\"/pixel"});
  lines.push_back({firstRow + 4, white, text(TxtPlaneRotation) + FixedField(s.Rotation, 8, 3) + DegreeSign});
  lines.push_back({firstRow + 5, white,
                   text(TxtPlaneDifference) + FixedField(p.Difference * ArcsecondsPerRadian, 7, 1) + "\""});
  // Objects too low for the refraction, or below the horizon: one line each.
  const std::string names[TargetCount] = {m.Refs[0].Name, m.Refs[1].Name, ThirdObjectName(m)};
  int row = firstRow + 6;
  for (std::size_t i = 0; i < TargetCount; ++i) {
    if (p.Refraction[i].Warning == AltitudeWarning::None) continue;
    lines.push_back({row++, LineColour::Yellow,
                     " " + names[i] + ": " + DosToWin(AltitudeWarningText(p.Refraction[i].Warning, LanguageNumber(m.Lang)))});
  }
  for (std::string& line : OwnDifferenceScreenLines(m)) lines.push_back({row++, LineColour::Yellow, std::move(line)});
  return lines;
}

// Needs a solved plate but not the Moon, so a header can be written even when the Moon's centre
// could not be mapped. Both branches use the plate without refraction: Catalogue for the stars,
// Plate.Solution for the two references.
std::string PlateWcsText(const Measurement& m, const PlateEvaluation& p) {
  if (!p.Plate.Solved() || !p.Made) return std::string();
  if (p.Stars) {
    std::string problem;
    const solve::HeaderSite site{m.ObserverPolar.Longitude, m.ObserverPolar.Latitude, 0.0};
    return solve::SolutionWcsText(p.Stars->Catalogue, solve::HeaderInstant{m.ObsDate, HhMmToHours(m.TimeUT)},
                                  problem, site);
  }
  WcsFrame frame;
  frame.Width = m.Pic.FullWidth;
  frame.Height = m.Pic.FullHeight;
  frame.HasSite = true;  // the place as typed; its height is not asked for: 0 m
  frame.EastLongitude = m.ObserverPolar.Longitude;
  frame.Latitude = m.ObserverPolar.Latitude;
  return WcsHeaderText(p.Plate.Solution, m.ObsDate, HhMmToHours(m.TimeUT), frame);
}
