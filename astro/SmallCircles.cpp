#include "astro/SmallCircles.hpp"

#include <array>
#include <cmath>
#include <limits>

namespace {

// Components of v, cyclically turned so that axis first comes first; a cyclic turn keeps
// the cross product's form, so the elimination below works the same on every axis.
std::array<double, 3> Turned(const Vector& v, int first) {
  const double c[3] = {v.X, v.Y, v.Z};
  return {c[first], c[(first + 1) % 3], c[(first + 2) % 3]};
}

Vector Unturned(const std::array<double, 3>& c, int first) {
  double out[3];
  for (int i = 0; i < 3; ++i) out[(first + i) % 3] = c[i];
  return MakeVector(out[0], out[1], out[2]);
}

int Sign(double v) { return (v > 0.0) - (v < 0.0); }

// Relative size below which the divisor of the elimination along x counts as 0: 64 units
// of rounding (2^-46, 1.4e-14). q / (|w1||w2|) is the x component of the unit centres'
// cross product; the rounding of the components leaves at most a few units of it (one
// half for centres on the 12h meridian), and where it is this small the division would
// lose all but the last digits anyway.
constexpr double DegenerateDivisor = 64.0 * std::numeric_limits<double>::epsilon();

}  // namespace

SmallCircleMeeting IntersectSmallCircles(const Vector& centre1, double radius1,
                                         const Vector& centre2, double radius2,
                                         SmallCircleForm form) {
  SmallCircleMeeting meeting;
  // Each circle is where the unit sphere meets a sphere of radius h around w:
  // X.w = (1 + |w|^2 - h^2) / 2. A chord is such a radius around the centre itself; an
  // angle d is the radius sin d around cos d times the centre.
  Vector w1 = centre1;
  Vector w2 = centre2;
  double h1 = radius1;
  double h2 = radius2;
  int first = 0;
  if (form == SmallCircleForm::AnglesAlongX) {
    ScaleVector(w1, std::cos(radius1));
    ScaleVector(w2, std::cos(radius2));
    h1 = std::sin(radius1);
    h2 = std::sin(radius2);
  } else {
    const Vector normal = CrossProduct(centre1, centre2);
    if (std::fabs(normal.Y) > std::fabs(normal.X)) first = 1;
    if (std::fabs(normal.Z) > std::fabs(first == 0 ? normal.X : normal.Y)) first = 2;
  }
  const double c1 = -0.5 * (h1 * h1 - 1.0 - w1.Length * w1.Length);
  const double c2 = -0.5 * (h2 * h2 - 1.0 - w2.Length * w2.Length);

  // Solve X.w1 = c1, X.w2 = c2 for the other two components in terms of the first; q is
  // the first component of w1 x w2 and t = -q.
  const auto [a1, a2, a3] = Turned(w1, first);
  const auto [b1, b2, b3] = Turned(w2, first);
  const double p = a1 * b3 - b1 * a3;
  const double q = a2 * b3 - b2 * a3;
  const double r = c1 * b3 - c2 * a3;
  const double s = a1 * b2 - b1 * a2;
  const double t = a3 * b2 - b3 * a2;
  const double u = c1 * b2 - c2 * a2;
  const QuadraticRoots roots =
      SolveQuadratic((q * t) * (q * t) + (t * p) * (t * p) + (q * s) * (q * s),
                     -2.0 * (t * t * p * r + q * q * s * u),
                     (t * r) * (t * r) + (q * u) * (q * u) - (q * t) * (q * t));
  // Along x the divisor q is the x component of w1 x w2. It vanishes when the great
  // circle through the centres passes through the x axis (both centres on the equator,
  // or on the 0h/12h meridian); there the rounding of the centres' components (sin(pi)
  // is not 0) leaves a q of a few units in the last place of |w1||w2| instead of 0, and
  // dividing by it gives an arbitrary point. Such a q is taken for 0: no point.
  if (form == SmallCircleForm::AnglesAlongX &&
      std::fabs(q) <= DegenerateDivisor * w1.Length * w2.Length) {
    return meeting;
  }
  meeting.NoRealRoot = roots.NoRealRoot;
  if (roots.Count == 0 || q == 0.0) return meeting;
  const auto point = [&](double x) {
    return Unturned({x, (r - p * x) / q, (u - s * x) / t}, first);
  };
  meeting.Count = roots.Count;
  meeting.First = point(roots.X1);
  meeting.Second = roots.Count == 2 ? point(roots.X2) : meeting.First;
  return meeting;
}

double PictureTurn(double x1, double y1, double x2, double y2, double x3, double y3) {
  return (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
}

PolarCoords ChooseSmallCircleSide(const SmallCircleMeeting& meeting, const Vector& centre1,
                                  const Vector& centre2, double pictureTurn,
                                  SmallCircleForm form) {
  const Vector normal = CrossProduct(centre1, centre2);
  const PolarCoords first = VectorToPolar(meeting.First);
  const PolarCoords second = VectorToPolar(meeting.Second);
  if (form == SmallCircleForm::ChordsPivoted) {
    const bool takeFirst = (pictureTurn > 0.0) == (DotProduct(normal, meeting.First) > 0.0);
    return takeFirst ? first : second;
  }
  // The side of each point as a unit vector rebuilt from its right ascension and
  // declination, the form in which platefit has always tested it.
  const auto side = [&](const PolarCoords& p) {
    return Sign(DotProduct(normal, PolarToVector(PolarCoords{1.0, p.Longitude, p.Latitude})));
  };
  const int wanted = Sign(pictureTurn);
  if (wanted == 0 || side(first) == wanted) return first;
  if (side(second) == wanted) return second;
  return first;
}
