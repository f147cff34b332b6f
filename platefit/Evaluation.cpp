#include "platefit/Evaluation.hpp"

#include <cmath>
#include <cstdio>

#include "astro/AstrRout.hpp"
#include "platefit/Texts.hpp"

MoonSolutions SolveMoonPosition(double ra1, double dec1, double d1, double ra2, double dec2,
                                double d2) {
  MoonSolutions result;
  Vector w1 = PolarToVector(PolarCoords{1.0, ra1, dec1});
  Vector w2 = PolarToVector(PolarCoords{1.0, ra2, dec2});
  ScaleVector(w1, std::cos(d1));
  ScaleVector(w2, std::cos(d2));
  // Right-hand sides of M.Wi = cos^2 di.
  const double k1 = -0.5 * (std::sin(d1) * std::sin(d1) - 1.0 - w1.Length * w1.Length);
  const double k2 = -0.5 * (std::sin(d2) * std::sin(d2) - 1.0 - w2.Length * w2.Length);
  // A x + B y = C and D x + E z = F, from eliminating z and y of the two planes.
  const double A = w1.X * w2.Z - w2.X * w1.Z;
  const double B = w1.Y * w2.Z - w2.Y * w1.Z;
  const double C = k1 * w2.Z - k2 * w1.Z;
  const double D = w1.X * w2.Y - w2.X * w1.Y;
  const double E = w1.Z * w2.Y - w2.Z * w1.Y;
  const double F = k1 * w2.Y - k2 * w1.Y;
  const double qa = (B * E) * (B * E) + (E * A) * (E * A) + (B * D) * (B * D);
  const double qb = -2.0 * (E * E * A * C + B * B * D * F);
  const double qc = (E * C) * (E * C) + (B * F) * (B * F) - (B * E) * (B * E);
  const QuadraticRoots roots = SolveQuadratic(qa, qb, qc);
  result.NoRealRoot = roots.NoRealRoot;
  if (roots.Count == 0 || B == 0.0) return result;
  result.Count = roots.Count;
  const auto point = [&](double x, double& ra, double& dec) {
    const PolarCoords p = VectorToPolar(MakeVector(x, (C - A * x) / B, (F - D * x) / E));
    ra = p.Longitude;
    dec = p.Latitude;
  };
  point(roots.X1, result.RaA, result.DecA);
  if (roots.Count == 2) {
    point(roots.X2, result.RaB, result.DecB);
  } else {
    result.RaB = result.RaA;
    result.DecB = result.DecA;
  }
  return result;
}

namespace {

int Sign(double v) { return (v > 0.0) - (v < 0.0); }

Vector Cross(const Vector& a, const Vector& b) {
  return MakeVector(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X);
}

}  // namespace

SkyPoint ChooseMoonSolution(double x1, double y1, double x2, double y2, double x3, double y3,
                            const PolarCoords& ref1, const PolarCoords& ref2,
                            const SkyPoint& a, const SkyPoint& b) {
  // With north up and east left (y down), a positive picture turn 1 -> 2 -> 3 is a
  // positive turn on the sky seen from inside, where (V1 x V2).X > 0.
  const double pictureTurn = (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
  const Vector normal = Cross(PolarToVector(PolarCoords{1.0, ref1.Longitude, ref1.Latitude}),
                              PolarToVector(PolarCoords{1.0, ref2.Longitude, ref2.Latitude}));
  const double sideA = DotProduct(normal, PolarToVector(PolarCoords{1.0, a.Ra, a.Dec}));
  const double sideB = DotProduct(normal, PolarToVector(PolarCoords{1.0, b.Ra, b.Dec}));
  const int wanted = Sign(pictureTurn);
  if (wanted == 0 || Sign(sideA) == wanted) return a;
  if (Sign(sideB) == wanted) return b;
  return a;
}

namespace {

// Direction in the picture with y turned upwards, in [0, 2pi).
double Direction(double dy, double dx) {
  double phi = ArcTan2(dy, dx);
  if (phi < 0.0) phi += TwoPi;
  return phi;
}

// The angle between two directions along its shorter side, as an arc.
ArcDegrees AngleArc(double phiA, double phiB, double& angle) {
  const double lo = std::fmin(phiA, phiB);
  const double hi = std::fmax(phiA, phiB);
  double start = lo, end = hi;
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
  e.Arc1 = AngleArc(Direction(dy(c2, c1), dx(c1, c2)), Direction(dy(c3, c1), dx(c1, c3)),
                    e.AngleAtRef1);
  e.Arc2 = AngleArc(Direction(dy(c1, c2), dx(c2, c1)), Direction(dy(c3, c2), dx(c2, c3)),
                    e.AngleAtRef2);
  e.S12 = PixelDistance(c1, c2, pictureScale);
  e.S13 = PixelDistance(c1, c3, pictureScale);
  e.S23 = PixelDistance(c2, c3, pictureScale);
  e.SavedCircles = {c1.x, c1.y, c2.x, c2.y, c3.x, c3.y};
  if (e.S12 == 0.0) {
    e.Outcome = EvaluationOutcome::SameCentres;
    return e;
  }
  e.PlateScale = refDistance / e.S12;
  e.MoonDistance1 = e.S13 * e.PlateScale;
  e.MoonDistance2 = e.S23 * e.PlateScale;
  const MoonSolutions s = SolveMoonPosition(ref1.Longitude, ref1.Latitude, e.MoonDistance1,
                                            ref2.Longitude, ref2.Latitude, e.MoonDistance2);
  if (s.NoRealRoot) {
    e.Outcome = EvaluationOutcome::CirclesMiss;
    return e;
  }
  if (s.Count == 0) {
    e.Outcome = EvaluationOutcome::NoIntersection;
    return e;
  }
  const SkyPoint moon = ChooseMoonSolution(c1.x, c1.y, c2.x, c2.y, c3.x, c3.y, ref1, ref2,
                                           SkyPoint{s.RaA, s.DecA}, SkyPoint{s.RaB, s.DecB});
  e.MoonRA = moon.Ra;
  e.MoonDec = moon.Dec;
  e.Outcome = EvaluationOutcome::Solved;
  return e;
}

EvaluationState Evaluate(const Measurement& m) {
  const PolarCoords& ref1 = m.Refs[0].Position;
  const PolarCoords& ref2 = m.Refs[1].Position;
  return ComputeEvaluation(m.At(Target::Ref1), m.At(Target::Ref2), m.At(Target::Moon), m.Pic.Scale,
                           ref1, ref2,
                           AngularDistance(ref1.Longitude, ref1.Latitude, ref2.Longitude,
                                           ref2.Latitude));
}

std::string Fixed(double value, int width, int decimals) {
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
  if (length < static_cast<int>(sizeof buffer)) return buffer;
  // A value too long for the buffer is written whole all the same.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%*.*f", width, decimals, value);
  text.pop_back();
  return text;
}

namespace {

// Blanks in front while shorter than 25 characters.
std::string Padded(const std::string& label) {
  return label.size() < 25 ? std::string(25 - label.size(), ' ') + label : label;
}

std::string Degrees(double angle, int width, int decimals) {
  return Fixed(angle / RadiansPerDegree, width, decimals) + DegreeSign;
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
  add(1, white, Padded("d(" + refName1 + "," + refName2 + ") =") + Fixed(e.S12, 7, 1) + " " +
                    pixel);
  if (e.Outcome == EvaluationOutcome::SameCentres) {
    add(10, red, text(TxtSameCentres));
  } else {
    add(2, white, Padded("=") + Degrees(e.RefDistance, 8, 4));
    add(3, white, Padded(text(TxtScaleLabel)) +
                      Fixed(e.PlateScale / RadiansPerDegree * 60.0, 7, 2) + "'" + "/" + pixel);
    add(4, white, Padded("d(" + refName1 + "," + moon + ") =") + Fixed(e.S13, 7, 1) + " " +
                      pixel);
    add(5, white, Padded("=") + Degrees(e.MoonDistance1, 7, 2));
    add(6, white, Padded("w(" + moon + "," + refName1 + "," + refName2 + ") =") +
                      Degrees(e.AngleAtRef1, 6, 1));
    add(7, white, Padded("d(" + refName2 + "," + moon + ") =") + Fixed(e.S23, 7, 1) + " " +
                      pixel);
    add(8, white, Padded("=") + Degrees(e.MoonDistance2, 7, 1));
    add(9, white, Padded("w(" + moon + "," + refName2 + "," + refName1 + ") =") +
                      Degrees(e.AngleAtRef2, 6, 1));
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
  add(11, red, text(TxtAlphaMoon) + Degrees(e.MoonRA, 7, 3));
  add(12, red, "       = " + HoursText(e.MoonRA));
  add(13, red, text(TxtDeltaMoon) + Degrees(e.MoonDec, 7, 3));
  add(14, red, "       = " + DegreesText(e.MoonDec));
  add(15, LineColour::Yellow, text(TxtSavedHead) + resultFileName + text(TxtSavedTail));
  return lines;
}
