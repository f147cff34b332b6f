/*
 * Supplies inverse trigonometric functions, vector and rotation arithmetic and a quadratic solver,
 * working in radians. A vector carries its Length beside its components, and several functions
 * trust that stored value instead of recomputing it, so code that changes a component must keep
 * Length in step.
 */
#include "astro/Mathe.hpp"

#include <cmath>

// ---- Inverse functions ------------------------------------------------------------

double ArcSin(double x) {
  // At exactly 1 or -1 the formula below would divide by zero. For tiny x the cubic term of the
  // series is below double precision, so x itself is the answer.
  if (std::fabs(x) == 1.0) return x * Pi / 2.0;
  if (std::fabs(x) <= 1e-7) return x;
  return std::atan(x / std::sqrt(1.0 - x * x));
}

double ArcCos(double x) {
  if (x > 0.0) return std::atan(std::sqrt(1.0 / (x * x) - 1.0));
  if (x < 0.0) return Pi - std::atan(std::sqrt(1.0 / (x * x) - 1.0));
  return Pi / 2.0;
}

double ArcTan2(double y, double x) {
  if (x == 0.0 && y == 0.0) return 0.0;
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  // Divide by the larger magnitude, so that neither axis divides by zero.
  double h = (ax > ay) ? std::atan(ay / ax) : Pi / 2.0 - std::atan(ax / ay);
  // h is the first-quadrant angle until here; the signs then mirror it. For y = 1, x = -1 it goes
  // from pi/4 to 3pi/4.
  if (x < 0.0) h = Pi - h;
  if (y < 0.0) h = -h;
  return h;
}

// ---- Vectors ---------------------------------------------------------------------

Vector MakeVector(double x, double y, double z) {
  return Vector{std::sqrt(x * x + y * y + z * z), x, y, z};
}

void Normalize(Vector& v) {
  if (v.Length > 0.0) {
    v.X /= v.Length;
    v.Y /= v.Length;
    v.Z /= v.Length;
  }
  v.Length = 1.0;
}

Vector VectorSum(const Vector& a, const Vector& b) {
  return MakeVector(a.X + b.X, a.Y + b.Y, a.Z + b.Z);
}

Vector VectorDifference(const Vector& a, const Vector& b) {
  return MakeVector(a.X - b.X, a.Y - b.Y, a.Z - b.Z);
}

void ScaleVector(Vector& v, double s) {
  // Length stays non-negative when s is negative, while the components turn round.
  v.Length = std::fabs(v.Length * s);
  v.X *= s;
  v.Y *= s;
  v.Z *= s;
}

double DotProduct(const Vector& a, const Vector& b) {
  return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

Vector PolarToVector(const PolarCoords& p) {
  const double cosLat = std::cos(p.Latitude);
  return Vector{p.Radius, p.Radius * cosLat * std::cos(p.Longitude),
                p.Radius * cosLat * std::sin(p.Longitude), p.Radius * std::sin(p.Latitude)};
}

PolarCoords VectorToPolar(const Vector& v) {
  PolarCoords p;
  p.Radius = v.Length;
  // On the polar axis the division gives an infinity, which atan turns into plus or minus pi/2.
  p.Latitude = std::atan(v.Z / std::sqrt(v.X * v.X + v.Y * v.Y));
  p.Longitude = ArcTan2(v.Y, v.X);
  if (p.Longitude < 0.0) p.Longitude += TwoPi;
  return p;
}

void MatrixTimesVector(const Matrix3& m, Vector& v) {
  // v is both input and result, so its old components are copied first.
  const double in[3] = {v.X, v.Y, v.Z};
  double out[3];
  for (int i = 0; i < 3; ++i) out[i] = m.m[i][0] * in[0] + m.m[i][1] * in[1] + m.m[i][2] * in[2];
  v = MakeVector(out[0], out[1], out[2]);
}

Matrix3 RotationAboutZ(double angle) {
  Matrix3 r;  // all elements start at 0
  r.m[0][0] = std::cos(angle);
  r.m[0][1] = -std::sin(angle);
  r.m[1][0] = std::sin(angle);
  r.m[1][1] = std::cos(angle);
  r.m[2][2] = 1.0;
  return r;
}

// ---- Quadratic equation ---------------------------------------------------------------

QuadraticRoots SolveQuadratic(double a, double b, double c) {
  QuadraticRoots roots;
  if (a == 0.0) {
    if (b != 0.0) {
      roots.Count = 1;
      roots.X1 = roots.X2 = -c / b;
    }
    return roots;
  }
  const double p = b / a;
  const double q = c / a;
  // For 1, -3, 2: p = -3, q = 2, d = 2.25 - 2 = 0.25, so X1 = 1.5 - 0.5 = 1 and X2 = 2. X1 is the
  // smaller root.
  const double d = (p / 2.0) * (p / 2.0) - q;
  if (d > 0.0) {
    roots.Count = 2;
    roots.X1 = -p / 2.0 - std::sqrt(d);
    roots.X2 = -p / 2.0 + std::sqrt(d);
  } else if (d == 0.0) {
    roots.Count = 1;
    roots.X1 = roots.X2 = -p / 2.0;
  } else {
    roots.NoRealRoot = true;
  }
  return roots;
}
