/*
 * Turns angles, vectors and quadratic equations into numbers, and angles into text and back.
 * Constructors such as MakeVector derive Length from the components, and later steps like
 * Normalize and VectorToPolar use the stored Length without checking it, so code that changes
 * components by hand must renew it. VectorToPolar takes its longitude from ArcTan2 and then moves
 * it to a range without negative values. The two text writers split a magnitude into sixtieths,
 * and ParseAngle adds such parts up again. Apart from the variable DegreeSign, the routines share
 * no state.
 */
#include "astro/Vectors.hpp"

#include <cmath>

#include "astro/NumberText.hpp"

// ---- Inverse functions ------------------------------------------------------------

double ArcSin(double x) {
  // At 1 and -1 the root below would be zero, so these ends are answered before the division.
  // Under 1e-7 the arcsine differs from x by about x^3/6, less than a double can show beside x.
  if (std::fabs(x) == 1.0) return x * Pi / 2.0;
  if (std::fabs(x) <= 1e-7) return x;
  return std::atan(x / std::sqrt(1.0 - x * x));
}

// Uses tan(arccos x) = sqrt(1/x^2 - 1), which loses the sign of x, so negative values are
// mirrored: for -0.5 the root is 1.732, its arctangent pi/3 and the result 2 pi/3. Zero is kept
// out of the division.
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
  // The order matters: h is a first-quadrant angle here, mirrored for x first and negated for y
  // last. For (-1, -1) it goes pi/4, 3 pi/4, -3 pi/4; negating first would give 5 pi/4, out of
  // range.
  if (x < 0.0) h = Pi - h;
  if (y < 0.0) h = -h;
  return h;
}

// ---- Vectors ---------------------------------------------------------------------

Vector MakeVector(double x, double y, double z) {
  return Vector{std::sqrt(x * x + y * y + z * z), x, y, z};
}

void Normalize(Vector& v) {
  // Divides by the stored Length, so the components become a unit vector only if Length was right.
  // With Length 0 they stay as they are.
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
  // The old Length is scaled instead of taking a new root; fabs keeps it from turning negative
  // when s reverses the vector.
  v.Length = std::fabs(v.Length * s);
  v.X *= s;
  v.Y *= s;
  v.Z *= s;
}

double DotProduct(const Vector& a, const Vector& b) {
  return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

Vector CrossProduct(const Vector& a, const Vector& b) {
  return MakeVector(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X);
}

Vector PolarToVector(const PolarCoords& p) {
  const double cosLat = std::cos(p.Latitude);
  return Vector{p.Radius, p.Radius * cosLat * std::cos(p.Longitude),
                p.Radius * cosLat * std::sin(p.Longitude), p.Radius * std::sin(p.Latitude)};
}

PolarCoords VectorToPolar(const Vector& v) {
  PolarCoords p;
  p.Radius = v.Length;
  // Only the components decide the angles, while Radius is the stored Length. On the Z axis the
  // quotient is infinite and atan gives plus or minus pi/2.
  p.Latitude = std::atan(v.Z / std::sqrt(v.X * v.X + v.Y * v.Y));
  p.Longitude = ArcTan2(v.Y, v.X);
  if (p.Longitude < 0.0) p.Longitude += TwoPi;
  return p;
}

void MatrixTimesVector(const Matrix3& m, Vector& v) {
  // The components are copied first because v is both input and result.
  const double in[3] = {v.X, v.Y, v.Z};
  double out[3];
  for (int i = 0; i < 3; ++i) out[i] = m.m[i][0] * in[0] + m.m[i][1] * in[1] + m.m[i][2] * in[2];
  v = MakeVector(out[0], out[1], out[2]);
}

// Meant for column vectors, as MatrixTimesVector multiplies: an angle of pi/2 takes (1, 0, 0) to
// (0, 1, 0).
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
  // With a = 0 the equation is linear and has one root. If b is 0 too, Count stays 0 and
  // NoRealRoot stays false, which tells this case from a negative discriminant.
  if (a == 0.0) {
    if (b != 0.0) {
      roots.Count = 1;
      roots.X1 = roots.X2 = -c / b;
    }
    return roots;
  }
  // Dividing by a first gives x^2 + p x + q, so X1 is the smaller root even for negative a. For
  // 2x^2 - 6x + 4: p = -3, q = 2, d = 0.25, roots 1 and 2.
  const double p = b / a;
  const double q = c / a;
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

// ---- Angle text --------------------------------------------------------------------

char DegreeSign = static_cast<char>(176);

namespace {

// Leading blanks of a number field become zeros at the given (0-based) positions.
std::string ZeroFill(std::string field, int positions) {
  // Only blanks change, and the loop also stops at the end of a short field: " 7" with one
  // position gives "07".
  for (int i = 0; i < positions && i < static_cast<int>(field.size()); ++i) {
    if (field[i] == ' ') field[i] = '0';
  }
  return field;
}

}  // namespace

std::string HoursText(double angle) {
  std::string text = angle < 0.0 ? "-" : "";
  // The sign is already in the text, so the split works on the magnitude. 15 degrees make an hour:
  // 1 rad is 3.8197 h, then 49.18 min, then 10.987 s.
  const double h = std::fabs(angle) / RadiansPerDegree / 15.0;
  text += FixedField(std::trunc(h), 3, 0) + "h";
  const double m = (h - std::trunc(h)) * 60.0;
  text += ZeroFill(FixedField(std::trunc(m), 2, 0), 1) + "min";
  const double s = (m - std::trunc(m)) * 60.0;
  text += ZeroFill(FixedField(s, 6, 3), 2) + "s";
  return text;
}

std::string DegreesText(double angle) {
  std::string text = angle < 0.0 ? "-" : "";
  const double d = std::fabs(angle) / RadiansPerDegree;
  text += FixedField(std::trunc(d), 3, 0) + DegreeSign;
  const double m = (d - std::trunc(d)) * 60.0;
  text += ZeroFill(FixedField(std::trunc(m), 2, 0), 1) + "'";
  const double s = (m - std::trunc(m)) * 60.0;
  // Whole seconds and thousandths are separate fields because the second mark stands before the
  // decimals, as in 44".806.
  text += ZeroFill(FixedField(std::trunc(s), 2, 0), 1) + "\".";
  // Thousandths of an arc second, rounded half to even, without carry into the seconds.
  const double t = std::nearbyint((s - std::trunc(s)) * 1000.0);
  text += ZeroFill(FixedField(t, 3, 0), 2);
  return text;
}

namespace {

// One number field of an angle text; false when it does not convert.
bool Field(const std::string& text, double& value) {
  const RealText converted = TextToReal(text);
  // Written even when the conversion fails, so callers must test the return value before using it.
  value = converted.Value;
  return converted.ErrorPos == 0;
}

}  // namespace

// Every early return hands back the untouched result, with Ok false and Value 0. The marks choose
// the branch: a degree mark wins over "h", and with neither the text is plain degrees.
ParsedAngle ParseAngle(const std::string& text) {
  ParsedAngle result;
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return result;
  std::string rest = text.substr(first);
  for (char& c : rest) {
    if (c == ',') c = '.';
  }
  double sign = 1.0;
  // The sign is taken off first so that minutes and seconds add to the magnitude: "-1d30m" gives 1
  // + 0.5, then -1.5 degrees, not -0.5.
  if (rest[0] == '-') {
    rest.erase(0, 1);
    sign = -1.0;
  }

  // The degree mark: "d", else "g", else the degree sign as typed on a UTF-8 console
  // (C2 B0) or in the Windows code page (B0).
  std::size_t pd = rest.find('d');
  std::size_t markLength = 1;
  if (pd == std::string::npos) pd = rest.find('g');
  if (pd == std::string::npos) {
    // The two-byte form is tried before the single byte, which is also its second half; otherwise
    // C2 would stay in the number.
    pd = rest.find("\xC2\xB0");
    markLength = 2;
  }
  if (pd == std::string::npos) {
    pd = rest.find('\xB0');
    markLength = 1;
  }
  const std::size_t ph = rest.find('h');
  double degrees = 0.0;

  if (pd != std::string::npos) {
    if (!Field(rest.substr(0, pd), degrees)) return result;
    rest.erase(0, pd + markLength);
    if (!rest.empty()) {
      std::size_t pm = rest.find('m');
      if (pm == std::string::npos) pm = rest.find('\'');
      double minutes = 0.0;
      if (!Field(pm == std::string::npos ? std::string() : rest.substr(0, pm), minutes)) {
        return result;
      }
      // Without a minute mark pm is npos, and npos + 1 wraps to 0: nothing is erased and the whole
      // rest is read as seconds.
      rest.erase(0, pm + 1);
      degrees += minutes / 60.0;
      if (!rest.empty()) {
        // Seconds of arc are marked with a double quote (anywhere, as always) or with
        // an "s" at the end, as seconds of time are.
        const std::size_t quote = rest.find('"');
        if (quote != std::string::npos) {
          // Taking out just the quote joins 44".806 to 44.806, the form DegreesText writes.
          rest.erase(quote, 1);
        } else if (rest.back() == 's') {
          rest.pop_back();
        }
        double seconds = 0.0;
        if (!Field(rest, seconds)) return result;
        degrees += seconds / 3600.0;
      }
    }
  } else if (ph != std::string::npos) {
    double hours = 0.0;
    if (!Field(rest.substr(0, ph), hours)) return result;
    rest.erase(0, ph + 1);
    if (!rest.empty()) {
      double minutes = 0.0;
      std::string minutesText;
      // "min" is looked for before "m", which would match its first letter and leave "in" among
      // the seconds.
      const std::size_t pmin = rest.find("min");
      if (pmin != std::string::npos) {
        minutesText = rest.substr(0, pmin);
        rest.erase(0, pmin + 3);
      } else {
        const std::size_t pm = rest.find('m');
        if (pm != std::string::npos) {
          minutesText = rest.substr(0, pm);
          rest.erase(0, pm + 1);
        }
      }
      if (!Field(minutesText, minutes)) return result;
      hours += minutes / 60.0;
      if (!rest.empty()) {
        const std::size_t ps = rest.find('s');
        if (ps != std::string::npos) rest.erase(ps, 1);
        double seconds = 0.0;
        if (!Field(rest, seconds)) return result;
        hours += seconds / 3600.0;
      }
    }
    degrees = hours * 15.0;
  } else {
    if (!Field(rest, degrees)) return result;
  }

  result.Ok = true;
  result.Value = sign * degrees * RadiansPerDegree;
  return result;
}
