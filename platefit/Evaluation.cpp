/*
 * Turns three circle centres and two known sky positions into angles, distances and, where the
 * geometry allows, a Moon position, then sets the numbers out as rows of text. Evaluate picks the
 * circles and references out of a measurement and hands them to ComputeEvaluation, which returns
 * early with an Outcome as soon as a step cannot go on. ResultLines reads that Outcome to decide
 * which fields can be shown, so the two must change together. Nothing here draws or keeps state
 * between calls.
 */
#include "platefit/Evaluation.hpp"

#include <cmath>

#include "astro/Spherical.hpp"
#include "astro/NumberText.hpp"
#include "astro/SmallCircles.hpp"
#include "platefit/Texts.hpp"

namespace {

// Direction in the picture with y turned upwards, in [0, 2pi).
double Direction(double dy, double dx) {
  double phi = ArcTan2(dy, dx);
  // A direction below the horizontal comes out negative and gets a full turn added: -90 degrees
  // becomes 270.
  if (phi < 0.0) phi += TwoPi;
  return phi;
}

// The angle between two directions along its shorter side, as an arc.
ArcDegrees AngleArc(double phiA, double phiB, double& angle) {
  const double lo = std::fmin(phiA, phiB);
  const double hi = std::fmax(phiA, phiB);
  double start = lo, end = hi;
  // A gap over half a turn means the shorter side crosses direction 0. For 10 and 350 degrees the
  // arc runs from 350 to 370 and the angle is 20; End may therefore pass 360, but never lies below
  // Start.
  if (hi - lo > Pi) {
    start = hi;
    end = lo + TwoPi;
  }
  angle = end - start;
  return ArcDegrees{start / RadiansPerDegree, end / RadiansPerDegree};
}

double PixelDistance(const Circle& a, const Circle& b, std::int32_t scale) {
  // In doubles: exact for every distance on a screen, and no overflow for centres
  // further apart than 32 bits.
  const double dx = double(b.x) - a.x;
  const double dy = double(b.y) - a.y;
  // The scale turns displayed pixels into full-resolution ones: centres 30 and 40 apart at scale 4
  // give 200.
  return std::sqrt(dx * dx + dy * dy) * scale;
}

}  // namespace

EvaluationState ComputeEvaluation(const Circle& c1, const Circle& c2, const Circle& c3,
                                  std::int32_t pictureScale, const PolarCoords& ref1,
                                  const PolarCoords& ref2, double refDistance) {
  EvaluationState e;
  e.RefDistance = refDistance;
  // Differences of centres may pass 32 bits: they are formed in doubles.
  const auto dx = [](const Circle& a, const Circle& b) { return double(b.x) - a.x; };
  const auto dy = [](const Circle& a, const Circle& b) { return double(b.y) - a.y; };
  // The arguments of dy are swapped against those of dx because picture y grows downwards: with c1
  // at (100,100) and c2 at (100,50), dy is +50 and the direction is 90 degrees, upwards.
  e.Arc1 = AngleArc(Direction(dy(c2, c1), dx(c1, c2)), Direction(dy(c3, c1), dx(c1, c3)),
                    e.AngleAtRef1);
  e.Arc2 = AngleArc(Direction(dy(c1, c2), dx(c2, c1)), Direction(dy(c3, c2), dx(c2, c3)),
                    e.AngleAtRef2);
  e.S12 = PixelDistance(c1, c2, pictureScale);
  e.S13 = PixelDistance(c1, c3, pictureScale);
  e.S23 = PixelDistance(c2, c3, pictureScale);
  e.SavedCircles = {c1.x, c1.y, c2.x, c2.y, c3.x, c3.y};
  // Centres are whole numbers, so the exact comparison finds coinciding ones, and it must precede
  // the division by S12. Angles, distances and SavedCircles are already filled in by then.
  if (e.S12 == 0.0) {
    e.Outcome = EvaluationOutcome::SameCentres;
    return e;
  }
  // References 0.02 rad apart and 1000 pixels apart give 0.00002 rad per pixel; a Moon 500 pixels
  // from the first then lies 0.01 rad from it.
  e.PlateScale = refDistance / e.S12;
  e.MoonDistance1 = e.S13 * e.PlateScale;
  e.MoonDistance2 = e.S23 * e.PlateScale;
  // platefit's form of the intersection: the distances are exact angles on the sphere,
  // the elimination runs along x (no point when its divisor is 0), and the side test
  // falls back to the first point.
  const Vector v1 = PolarToVector(PolarCoords{1.0, ref1.Longitude, ref1.Latitude});
  const Vector v2 = PolarToVector(PolarCoords{1.0, ref2.Longitude, ref2.Latitude});
  const SmallCircleMeeting meeting = IntersectSmallCircles(
      v1, e.MoonDistance1, v2, e.MoonDistance2, SmallCircleForm::AnglesAlongX);
  // Tested before Count, so a meeting that has no real root is reported as CirclesMiss even if its
  // Count is 0 as well.
  if (meeting.NoRealRoot) {
    e.Outcome = EvaluationOutcome::CirclesMiss;
    return e;
  }
  if (meeting.Count == 0) {
    e.Outcome = EvaluationOutcome::NoIntersection;
    return e;
  }
  // Must use the same SmallCircleForm as the intersection above.
  const PolarCoords moon =
      ChooseSmallCircleSide(meeting, v1, v2, PictureTurn(c1.x, c1.y, c2.x, c2.y, c3.x, c3.y),
                            SmallCircleForm::AnglesAlongX);
  e.MoonRA = moon.Longitude;
  e.MoonDec = moon.Latitude;
  e.Outcome = EvaluationOutcome::Solved;
  return e;
}

EvaluationState Evaluate(const Measurement& m) {
  const PolarCoords& ref1 = m.Refs[0].Position;
  const PolarCoords& ref2 = m.Refs[1].Position;
  // The order fixes the roles: the third circle is the Moon, and Refs[0] belongs to the first.
  // Reference positions must be resolved beforehand.
  return ComputeEvaluation(m.At(Target::Ref1), m.At(Target::Ref2), m.At(Target::Moon), m.Pic.Scale,
                           ref1, ref2,
                           AngularDistance(ref1.Longitude, ref1.Latitude, ref2.Longitude,
                                           ref2.Latitude));
}

std::string DegreesField(double angle, int width, int decimals) {
  // The degree sign comes on top of width.
  return FixedField(angle / RadiansPerDegree, width, decimals) + DegreeSign;
}

namespace {

// Blanks in front while shorter than 25 characters.
std::string Padded(const std::string& label) {
  // The length test also keeps the unsigned subtraction from wrapping.
  return label.size() < 25 ? std::string(25 - label.size(), ' ') + label : label;
}

}  // namespace

std::vector<ResultLine> ResultLines(const EvaluationState& e, const std::string& refName1,
                                    const std::string& refName2, Language language,
                                    const std::string& resultFileName) {
  const auto text = [language](TextName name) -> const std::string& {
    return TxtIn(name, language);
  };
  const std::string& moon = text(TxtMoon);
  const std::string& pixel = text(TxtPixel);
  std::vector<ResultLine> lines;
  // Line n of the block lies at row n + 1, with an empty row before lines 10 and 15.
  const auto add = [&](int n, LineColour colour, const std::string& line) {
    lines.push_back(ResultLine{n + 1 + (n >= 10) + (n >= 15), colour, line});
  };
  const LineColour white = LineColour::White, red = LineColour::LightRed;
  add(1, white, Padded("d(" + refName1 + "," + refName2 + ") =") + FixedField(e.S12, 7, 1) + " " +
                    pixel);
  if (e.Outcome == EvaluationOutcome::SameCentres) {
    add(10, red, text(TxtSameCentres));
  } else {
    add(2, white, Padded("=") + DegreesField(e.RefDistance, 8, 4));
    // Radians per pixel become arcminutes per pixel: 0.00002 shows as 0.07.
    add(3, white, Padded(text(TxtScaleLabel)) +
                      FixedField(e.PlateScale / RadiansPerDegree * 60.0, 7, 2) + "'" + "/" + pixel);
    add(4, white, Padded("d(" + refName1 + "," + moon + ") =") + FixedField(e.S13, 7, 1) + " " +
                      pixel);
    add(5, white, Padded("=") + DegreesField(e.MoonDistance1, 7, 2));
    add(6, white, Padded("w(" + moon + "," + refName1 + "," + refName2 + ") =") +
                      DegreesField(e.AngleAtRef1, 6, 1));
    add(7, white, Padded("d(" + refName2 + "," + moon + ") =") + FixedField(e.S23, 7, 1) + " " +
                      pixel);
    add(8, white, Padded("=") + DegreesField(e.MoonDistance2, 7, 1));
    add(9, white, Padded("w(" + moon + "," + refName2 + "," + refName1 + ") =") +
                      DegreesField(e.AngleAtRef2, 6, 1));
  }
  if (e.Outcome == EvaluationOutcome::CirclesMiss) {
    add(10, red, text(TxtCirclesMiss));
  } else if (e.Outcome == EvaluationOutcome::NoIntersection) {
    add(10, red, text(TxtNoIntersection));
  }
  if (e.Outcome != EvaluationOutcome::Solved) {
    add(11, red, text(TxtNoMoonPosition));
    return lines;
  }
  add(10, red, text(TxtDerivedHead) + refName1 + text(TxtAnd) + refName2 + text(TxtDerivedTail));
  add(11, red, text(TxtAlphaMoon) + DegreesField(e.MoonRA, 7, 3));
  add(12, red, "       = " + HoursText(e.MoonRA));
  add(13, red, text(TxtDeltaMoon) + DegreesField(e.MoonDec, 7, 3));
  add(14, red, "       = " + DegreesText(e.MoonDec));
  // Keep this line last: DrawResultsNotWritten takes the back of the list to replace it.
  add(15, LineColour::Yellow, text(TxtSavedHead) + resultFileName + text(TxtSavedTail));
  return lines;
}
