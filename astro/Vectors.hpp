// Vectors: the numerical ground floor of both programs.
// Guarded inverse trigonometric functions, a small 3-D vector algebra with polar
// conversions, a 3x3 matrix product and rotation, a quadratic solver, and the
// text forms of angles (shown in hours or degrees, typed in one syntax).
// Every angle that crosses these routines is in radians.
#pragma once

#include <cstdint>
#include <string>

#include "astro/Constants.hpp"

// A vector that carries its length. Length is set by the operations that build a
// vector and is never re-derived on read, so it may disagree with the components.
struct Vector {
  double Length = 0.0;
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
};

// Distance and two angles (radians): ecliptic (r, lon, lat), equatorial (r, ra, dec),
// horizontal (r, azimuth, altitude) or an observer's place (1, east longitude, latitude).
struct PolarCoords {
  double Radius = 0.0;
  double Longitude = 0.0;
  double Latitude = 0.0;
};

// 3x3 matrix, row-major: m[i][j] is row i, column j.
struct Matrix3 {
  double m[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
};

// Civil date: Julian calendar before 1582 October 15, Gregorian from then on.
struct CalendarDate {
  std::int32_t Day = 1;
  std::int32_t Month = 1;
  std::int32_t Year = 2000;
};

// ---- Inverse functions ------------------------------------------------------------
double ArcSin(double x);            // [-pi/2, pi/2]; expects |x| <= 1
double ArcCos(double x);            // [0, pi]; expects |x| <= 1
double ArcTan2(double y, double x); // (-pi, pi]; 0 for (0, 0); y = 0, x < 0 gives +pi

// ---- Vectors ---------------------------------------------------------------------
Vector MakeVector(double x, double y, double z);           // Length = |(x, y, z)|
void Normalize(Vector& v);                                 // unit components; Length := 1 always
Vector VectorSum(const Vector& a, const Vector& b);        // a + b, Length recomputed
Vector VectorDifference(const Vector& a, const Vector& b); // a - b, Length recomputed
void ScaleVector(Vector& v, double s);                     // all four fields times s, Length := |Length|
double DotProduct(const Vector& a, const Vector& b);       // Length fields take no part
Vector CrossProduct(const Vector& a, const Vector& b);     // a x b, Length recomputed
Vector PolarToVector(const PolarCoords& p);                // Length := Radius (copied, sign kept)
PolarCoords VectorToPolar(const Vector& v);                // Radius := Length; Longitude in [0, 2pi)
void MatrixTimesVector(const Matrix3& m, Vector& v);       // v := m v
Matrix3 RotationAboutZ(double angle);                      // counter-clockwise by angle (radians)

// ---- Quadratic equation a x^2 + b x + c = 0 ---------------------------------------
// Count is the number of roots found: 0 (only when a = b = 0), 1 or 2; X1 <= X2.
// NoRealRoot is set when the discriminant is negative: there is then no root, Count
// is 0 and the caller decides what to tell the user.
struct QuadraticRoots {
  int Count = 0;
  double X1 = 0.0;
  double X2 = 0.0;
  bool NoRealRoot = false;
};
QuadraticRoots SolveQuadratic(double a, double b, double c);

// ---- Angle text --------------------------------------------------------------------
// The degree sign of the Windows Western code page (byte 176).
extern char DegreeSign;

std::string HoursText(double angle);    // "  3h49min10.987s" for 1 rad; "-" in front when negative
std::string DegreesText(double angle);  // " 57" + DegreeSign + "17'44\".806" for 1 rad

// Reads every typed angle: a plain number (degrees), degrees with "d"/"g"/degree sign
// (UTF-8 or byte 176) and minutes "m"/"'" and seconds (marked '"' or a final "s", or
// unmarked), or hours "h" with minutes "min"/"m" and seconds "s". A decimal comma is
// accepted. On failure ok is false and the result is 0.
struct ParsedAngle {
  double Value = 0.0;  // radians
  bool Ok = false;
};
ParsedAngle ParseAngle(const std::string& text);
