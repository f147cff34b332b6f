#include "dualsight/Methods.hpp"

#include <cmath>

#include "astro/Spherical.hpp"
#include "astro/NumberText.hpp"
#include "astro/SmallCircles.hpp"

namespace {

constexpr double Eccentricity = EarthEccentricityEightPlaces;
constexpr double OneMinusEccentricitySquared = 1.0 - Eccentricity * Eccentricity;
// A parallactic displacement below this (2e-7 arc seconds) is the rounding of two equal
// directions, such as one position typed in hours and in degrees; dividing by it would
// give a distance of 1e15 Earth radii and more.
constexpr double SmallestParallax = 1e-12;  // radians

MethodOutcome Fault(const std::string& cause) { return MethodOutcome{false, "No result: " + cause}; }

// ---- What the Earth and the Moon allow -----------------------------------------------
// Observers closer together than 1 km see the Moon under directions less than 0.6 arc
// seconds apart, below what a picture or a typed position resolves.
constexpr double ShortestBaselineKm = 1.0;
constexpr double ShortestBaseline = ShortestBaselineKm / EarthEquatorialRadiusKm;  // Earth radii
// From the Moon's smallest distance (356375 km) the Earth's equatorial radius (6378.14 km)
// subtends the largest horizontal parallax, 1.0255 degrees; two places on the Earth see
// the Moon at most twice that apart, 2.051 degrees.
const double LargestParallax = 2.0 * std::asin(EarthEquatorialRadiusKm / MoonSmallestDistanceKm);

std::string Figure(double value, int decimals) { return FixedField(value, 0, decimals); }

// The observers' baseline b (Earth radii) and, for methods 1 and 2, its part across the
// line of sight: each must be at least ShortestBaseline.
MethodOutcome CheckBaseline(const Vector& b, const Vector* sightLine) {
  if (b.Length < ShortestBaseline) {
    return Fault("the two observers stand " + Figure(b.Length * EarthEquatorialRadiusKm, 3) +
                 " km apart; at least 1 km is needed to see the moon's parallax.");
  }
  if (sightLine != nullptr) {
    const double across = b.Length * std::sin(AngleBetween(b, *sightLine));
    if (across < ShortestBaseline) {
      return Fault("across the line of sight the two observers stand only " +
                   Figure(across * EarthEquatorialRadiusKm, 3) +
                   " km apart (the line between them points along it); at least 1 km is "
                   "needed to see the moon's parallax.");
    }
  }
  return MethodOutcome{};
}

MethodOutcome CheckParallax(double parallax, const std::string& whatToCheck) {
  if (parallax <= LargestParallax) return MethodOutcome{};
  return Fault("the two views of the moon differ by " + Figure(parallax / RadiansPerDegree, 3) +
               " degrees; seen from the earth they cannot differ by more than " +
               Figure(LargestParallax / RadiansPerDegree, 3) + " degrees (check " + whatToCheck +
               ").");
}

// Nearer than one Earth radius and its own radius (1737.4 km) the Moon would touch the
// Earth; two lines of view meeting there say that the inputs are wrong.
constexpr double SmallestDistance = 1.0 + MoonRadiusEarthRadii;  // Earth radii

MethodOutcome CheckDistance(double distance) {
  if (distance >= SmallestDistance) return MethodOutcome{};
  return Fault("the inputs put the moon " + Figure(distance, 2) +
               " rE from the earth's centre, where it would touch the earth; please check "
               "them.");
}

std::string ObserverText(int observer) { return "observer " + std::to_string(observer); }

// At a pole the observer's geocentric latitude is arctan(y/0); beyond it the formulas
// put the observer on the wrong side of the Earth.
bool AtOrBeyondPole(double latitude) { return std::cos(latitude) <= 1e-12; }

MethodOutcome CheckLatitudes(const ParallaxInput& input) {
  for (int k = 0; k < 2; ++k) {
    if (AtOrBeyondPole(input.Observers[k].Latitude)) {
      return Fault(ObserverText(k + 1) +
                   " stands at a pole or beyond (latitude 90 degrees north or south); the "
                   "position of such an observer cannot be computed.");
    }
  }
  return MethodOutcome{};
}

bool AllFinite(const ParallaxResult& r) {
  return std::isfinite(r.MoonDistance) && std::isfinite(r.Parallax) && std::isfinite(r.LineGap);
}

const MethodOutcome NotFinite =
    Fault("the calculation gave no finite number; please check the inputs.");

Vector ObserverVector(const ParallaxInput& input, int k) {
  const ObserverInput& o = input.Observers[k];
  return PolarToVector(ObserverPosition(input.Date, input.UTHours, o.Latitude, o.Longitude));
}

// Pixel distance, formed in doubles so that no coordinate difference can overflow.
double PixelDistance(const PixelPosition& a, const PixelPosition& b) {
  return std::hypot(static_cast<double>(a.X) - b.X, static_cast<double>(a.Y) - b.Y);
}

// Methods 1 and 2: the distance from the baseline projected across the line of sight,
// measured from the chord's midpoint and moved to the Earth's centre.
double DistanceFromBaseline(const Vector& baseline, const Vector& sightLine, double parallax) {
  const double t = AngleBetween(baseline, sightLine);
  const double projected = baseline.Length * std::sin(t);
  const double d = 0.5 * projected / std::sin(0.5 * parallax);
  return d + std::sqrt(1.0 - (0.5 * baseline.Length) * (0.5 * baseline.Length));
}

}  // namespace

double JulianDateUT(const CalendarDate& date, double hours) {
  const double d = date.Day + hours / 24.0;
  const double key = date.Year * 10000.0 + date.Month * 100.0 + d;
  double y = date.Year + 4712.0;
  double m = date.Month + 1.0;
  if (m <= 3.0) {
    y -= 1.0;
    m += 12.0;
  }
  double b = -63.5;
  if (key >= 15821015.0) {
    const double a = std::trunc((y + 88.0) / 100.0);
    b = std::trunc(a / 4.0) - 25.5 - a;
  }
  return std::trunc(365.25 * y) + std::trunc(30.6001 * m) + d + b;
}

double SiderealTimeUT(const CalendarDate& date, double hours, double eastLongitude) {
  const double j0 = JulianDateUT(date, 0.0);
  double theta = (j0 - SiderealEpochJulianDate) * SiderealHoursPerDay + SiderealHoursAtEpoch +
                 eastLongitude * 12.0 / Pi;
  theta += SiderealPerSolar * hours;
  // Folded into [0, 24] hours; fmod does in one step what repeated subtraction of 24 does,
  // also for absurd inputs that would keep a subtraction loop busy for ever.
  if (theta > 24.0) {
    theta = std::fmod(theta, 24.0);
    if (theta == 0.0) theta = 24.0;
  }
  if (theta < 0.0) {
    theta = std::fmod(theta, 24.0);  // in (-24, 0]
    theta = theta < 0.0 ? theta + 24.0 : 0.0;
  }
  return theta / 12.0 * Pi;
}

PolarCoords ObserverPosition(const CalendarDate& date, double hours, double latitude,
                             double eastLongitude) {
  const double e = Eccentricity * std::sin(latitude);
  const double c = std::sqrt(1.0 - e * e);
  const double x = std::cos(latitude) / c;                               // rho cos(phi')
  const double y = OneMinusEccentricitySquared * std::sin(latitude) / c;  // rho sin(phi')
  return PolarCoords{std::sqrt(x * x + y * y), SiderealTimeUT(date, hours, eastLongitude),
                     std::atan(y / x)};
}

MethodOutcome ParallaxFromPixels(const ParallaxInput& input, ParallaxResult& result) {
  if (input.RefDistance == 0.0) {
    return Fault("the angular distance between the reference objects is zero, so the pictures "
                 "have no scale.");
  }
  Vector m[2];
  for (int k = 0; k < 2; ++k) {
    const auto& px = input.Observers[k].Pixel;
    const PixelPosition& r1 = px[Reference1];
    const PixelPosition& r2 = px[Reference2];
    const PixelPosition& moon = px[Moon];
    const double baseline = PixelDistance(r1, r2);
    if (baseline == 0.0) {
      return Fault("in " + ObserverText(k + 1) +
                   "'s picture both reference objects are at the same pixel position.");
    }
    const double scale = input.RefDistance / baseline;  // radians per pixel
    const double theta = ArcTan2(static_cast<double>(r1.Y) - r2.Y, static_cast<double>(r2.X) - r1.X);
    m[k] = MakeVector(static_cast<double>(moon.X) - r1.X, static_cast<double>(r1.Y) - moon.Y, 0.0);
    ScaleVector(m[k], scale);
    MatrixTimesVector(RotationAboutZ(-theta), m[k]);
  }
  if (const MethodOutcome poles = CheckLatitudes(input); !poles.Ok) return poles;

  ParallaxResult r = result;
  r.Parallax = std::hypot(m[0].X - m[1].X, m[0].Y - m[1].Y);
  if (r.Parallax < SmallestParallax) {
    return Fault("the parallactic displacement of the moon is zero (the moon stands at the same "
                 "place relative to the reference objects in both pictures).");
  }
  if (r.Parallax > Pi) {
    // Two directions are never more than 180 degrees apart; only a wrong angular distance
    // between the reference objects or wrong pixel positions give more.
    return Fault("the parallactic displacement of the moon comes out larger than 180 degrees "
                 "(check the angular distance between the reference objects and the pixel "
                 "positions).");
  }
  const Vector u = PolarToVector(PolarCoords{1.0, input.Ref1Alpha, input.Ref1Delta});
  const Vector b = VectorDifference(ObserverVector(input, 0), ObserverVector(input, 1));
  if (const MethodOutcome baseline = CheckBaseline(b, &u); !baseline.Ok) return baseline;
  if (const MethodOutcome views = CheckParallax(
          r.Parallax, "the angular distance between the reference objects and the pixel positions");
      !views.Ok) {
    return views;
  }
  r.MoonDistance = DistanceFromBaseline(b, u, r.Parallax);
  if (!AllFinite(r)) return NotFinite;
  if (const MethodOutcome distance = CheckDistance(r.MoonDistance); !distance.Ok) return distance;
  result = r;
  return MethodOutcome{};
}

MethodOutcome ParallaxFromPositions(const ParallaxInput& input, ParallaxResult& result) {
  if (const MethodOutcome poles = CheckLatitudes(input); !poles.Ok) return poles;
  const ObserverInput& o1 = input.Observers[0];
  const ObserverInput& o2 = input.Observers[1];
  ParallaxResult r = result;
  r.Parallax = AngularDistance(o1.MoonAlpha, o1.MoonDelta, o2.MoonAlpha, o2.MoonDelta);
  if (r.Parallax < SmallestParallax) {
    return Fault("the parallactic displacement of the moon is zero (both observers give the "
                 "same position of the moon).");
  }
  const Vector e1 = PolarToVector(PolarCoords{1.0, o1.MoonAlpha, o1.MoonDelta});
  const Vector b = VectorDifference(ObserverVector(input, 0), ObserverVector(input, 1));
  if (const MethodOutcome baseline = CheckBaseline(b, &e1); !baseline.Ok) return baseline;
  if (const MethodOutcome views = CheckParallax(r.Parallax, "the moon's positions"); !views.Ok) {
    return views;
  }
  r.MoonDistance = DistanceFromBaseline(b, e1, r.Parallax);
  if (!AllFinite(r)) return NotFinite;
  if (const MethodOutcome distance = CheckDistance(r.MoonDistance); !distance.Ok) return distance;
  result = r;
  return MethodOutcome{};
}

MethodOutcome IntersectLinesOfView(const ParallaxInput& input, ParallaxResult& result) {
  if (const MethodOutcome poles = CheckLatitudes(input); !poles.Ok) return poles;
  const ObserverInput& o1 = input.Observers[0];
  const ObserverInput& o2 = input.Observers[1];
  const Vector p1 = ObserverVector(input, 0);
  const Vector p2 = ObserverVector(input, 1);
  Vector e1 = PolarToVector(PolarCoords{1.0, o1.MoonAlpha, o1.MoonDelta});
  Vector e2 = PolarToVector(PolarCoords{1.0, o2.MoonAlpha, o2.MoonDelta});

  const Vector d = VectorDifference(p2, p1);
  if (const MethodOutcome baseline = CheckBaseline(d, nullptr); !baseline.Ok) return baseline;
  const Vector difference = VectorDifference(e1, e2);
  const Vector sum = VectorSum(e1, e2);
  // 1 - c and 1 + c (c = e1.e2) as half the squared lengths of e1 - e2 and e1 + e2: the
  // same numbers for unit vectors, without the cancellation of 1 - c for close lines.
  const double oneMinusC = 0.5 * DotProduct(difference, difference);
  const double onePlusC = 0.5 * DotProduct(sum, sum);
  // Lines closer to parallel than 1e-12 rad (2e-7 arc seconds) meet, if at all, farther
  // away than any distance worth reporting.
  if (CrossProduct(e1, e2).Length < 1e-12) {
    return Fault("the two lines of view are parallel (the same or the opposite position of the "
                 "moon for both observers), so they do not intersect.");
  }
  const double parallax = AngularDistance(o1.MoonAlpha, o1.MoonDelta, o2.MoonAlpha, o2.MoonDelta);
  if (const MethodOutcome views = CheckParallax(
          parallax, input.Method == 4 ? "the pixel positions and the reference objects' positions"
                                      : "the moon's positions");
      !views.Ok) {
    return views;
  }
  const double a = DotProduct(d, difference) / oneMinusC;
  const double b = DotProduct(d, sum) / onePlusC;
  const double t1 = (a + b) / 2.0;
  const double t2 = (a - b) / 2.0;
  ScaleVector(e1, t1);
  ScaleVector(e2, t2);
  const Vector q1 = VectorSum(p1, e1);
  const Vector q2 = VectorSum(p2, e2);

  ParallaxResult r = result;
  r.MoonDistance = q1.Length;
  r.LineGap = VectorDifference(q1, q2).Length;
  if (t1 < 0.0) r.LineGap = -r.LineGap;
  r.Parallax = parallax;
  if (!AllFinite(r)) return NotFinite;
  if (const MethodOutcome distance = CheckDistance(r.MoonDistance); !distance.Ok) return distance;
  result = r;
  return MethodOutcome{};
}

DerivedMoonPosition DeriveMoonPosition(double ref1Alpha, double ref1Delta, double ref2Alpha,
                                       double ref2Delta,
                                       const std::array<PixelPosition, 3>& pixels, int observer) {
  DerivedMoonPosition derived;
  const std::string picture = "in " + ObserverText(observer) + "'s picture ";
  const PixelPosition& r1 = pixels[Reference1];
  const PixelPosition& r2 = pixels[Reference2];
  const PixelPosition& moon = pixels[Moon];

  const double baseline = PixelDistance(r1, r2);
  if (baseline == 0.0) {
    derived.Outcome = Fault(picture + "both reference objects are at the same pixel position.");
    return derived;
  }
  const Vector a = PolarToVector(PolarCoords{1.0, ref1Alpha, ref1Delta});
  const Vector b = PolarToVector(PolarCoords{1.0, ref2Alpha, ref2Delta});
  const Vector normal = CrossProduct(a, b);
  if (normal.Length < 1e-12) {
    derived.Outcome = Fault("the two reference objects stand at the same or at opposite places "
                            "on the sky, so they cannot fix the moon's position.");
    return derived;
  }

  const double scale = AngularDistance(ref1Alpha, ref1Delta, ref2Alpha, ref2Delta) / baseline;
  const double rho1 = scale * PixelDistance(moon, r1);
  const double rho2 = scale * PixelDistance(moon, r2);
  // The pixel-derived angles serve as chord lengths: X.A = 1 - rho1^2/2, X.B = 1 - rho2^2/2.
  const SmallCircleMeeting meeting =
      IntersectSmallCircles(a, rho1, b, rho2, SmallCircleForm::ChordsPivoted);
  if (meeting.Count == 0) {
    derived.Outcome = Fault(picture + "the two circles around the reference objects do not meet "
                            "(check the pixel positions).");
    return derived;
  }
  const PolarCoords chosen = ChooseSmallCircleSide(
      meeting, a, b, PictureTurn(r1.X, r1.Y, r2.X, r2.Y, moon.X, moon.Y),
      SmallCircleForm::ChordsPivoted);
  if (!std::isfinite(chosen.Longitude) || !std::isfinite(chosen.Latitude)) {
    derived.Outcome = Fault(picture + "the pixel positions give no finite position of the moon.");
    return derived;
  }
  derived.Alpha = chosen.Longitude;
  derived.Delta = chosen.Latitude;
  return derived;
}

MethodOutcome RunMethod(ParallaxInput& input, ParallaxResult& result) {
  switch (input.Method) {
    case 1:
      return ParallaxFromPixels(input, result);
    case 2:
      return ParallaxFromPositions(input, result);
    case 3:
      return IntersectLinesOfView(input, result);
    default:
      for (int k = 0; k < 2; ++k) {
        const DerivedMoonPosition derived =
            DeriveMoonPosition(input.Ref1Alpha, input.Ref1Delta, input.Ref2Alpha,
                               input.Ref2Delta, input.Observers[k].Pixel, k + 1);
        if (!derived.Outcome.Ok) return derived.Outcome;
        input.Observers[k].MoonAlpha = derived.Alpha;
        input.Observers[k].MoonDelta = derived.Delta;
      }
      return IntersectLinesOfView(input, result);
  }
}
