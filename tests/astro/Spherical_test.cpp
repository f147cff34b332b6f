// Calendar, sidereal time, obliquity, precession, frames, the observer on the
// ellipsoid, BodyNumber and BodyPosition with its topocentric and horizontal parts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "astro/Spherical.hpp"
#include "astro/SunToJupiterSeries.hpp"
#include "astro/SaturnToMoonSeries.hpp"

namespace {

// Checks each stage of the path from a calendar date and clock value to a body's place in the sky,
// first alone and then inside BodyPosition. Dates become Julian dates and sidereal time; places
// are turned between ecliptic, equatorial, topocentric and horizontal coordinates. Two clocks run
// through the tests: JulianDate and LocalSiderealTime expect the zone one hour ahead of UT,
// BodyPosition expects UT, so checks that combine them add 1.0 to the hh.mm value. Angles are in
// radians, and comparisons that may straddle the zero direction go through std::remainder.
constexpr double Deg = RadiansPerDegree;

// Takes year, month, day, while CalendarDate is filled day first. All three are plain integers, so
// a swapped order would compile without complaint.
CalendarDate Date(int year, int month, int day) { return CalendarDate{day, month, year}; }

// ---- Julian date ------------------------------------------------------------------------

TEST(JulianDate, KnownInstantsWithTheClockOfUtPlusOneHour) {
  struct Case {
    const char* Name;
    CalendarDate D;
    double Clock;  // hh.mm of the zone UT + 1 h
    double Jd;
  };
  // Worked example: clock 20.26 means 20 h 26 min in the zone, hence 19:26 UT, or 1166 of 1440
  // minutes after the midnight at 2436115.5. Julian days begin at noon, which is why 0 h UT ends
  // in .5.
  const Case cases[] = {
      {"J2000.0, 12 h UT", Date(2000, 1, 1), 13.00, 2451545.0},
      {"1900 January 0.5", Date(1899, 12, 31), 13.00, 2415020.0},
      {"1957-10-04 19:26 UT", Date(1957, 10, 4), 20.26, 2436115.5 + (19.0 * 60.0 + 26.0) / 1440.0},
      {"333-01-27 12 h UT, Julian calendar", Date(333, 1, 27), 13.00, 1842713.0},
      {"1582-10-04 0 h UT, last Julian day", Date(1582, 10, 4), 1.00, 2299159.5},
      {"1582-10-15 0 h UT, first Gregorian day", Date(1582, 10, 15), 1.00, 2299160.5},
      {"midnight of the zone is 23 h UT of the day before", Date(2000, 1, 2), 0.00, 2451545.0 + 11.0 / 24.0},
  };
  // Near 2.4 million a double resolves about 4.7e-10 day, so 1e-9 allows roughly two steps of
  // rounding, less than 0.1 ms.
  for (const Case& c : cases) EXPECT_NEAR(JulianDate(c.D, c.Clock), c.Jd, 1e-9) << c.Name;
}

TEST(JulianDate, CalendarSwitchAndMonthsThirteenAndFourteen) {
  // Consecutive days across the switch; the code 15821015.0 itself counts as Gregorian.
  EXPECT_EQ(JulianDate(Date(1582, 10, 15), 0.00) - JulianDate(Date(1582, 10, 4), 0.00), 1.0);
  // Both dates carry the same clock value, so the day fraction cancels and the whole-day
  // difference can be compared exactly.
  EXPECT_EQ(JulianDate(Date(1582, 10, 15), 12.00) - JulianDate(Date(1582, 10, 4), 12.00), 1.0);
  EXPECT_EQ(JulianDate(Date(2000, 3, 1), 5.30) - JulianDate(Date(2000, 2, 29), 5.30), 1.0);
  // January has 31 days and February 2000 has 29, together 60. A century divisible by 400 keeps
  // its leap day.
  EXPECT_EQ(JulianDate(Date(2000, 3, 1), 5.30) - JulianDate(Date(2000, 1, 1), 5.30), 60.0);
  EXPECT_EQ(JulianDate(Date(2001, 1, 1), 0.00) - JulianDate(Date(2000, 12, 31), 0.00), 1.0);
  // Gregorian centuries: 1600 is a leap year, 1700 is not; in the Julian calendar 1500 is.
  EXPECT_EQ(JulianDate(Date(1600, 3, 1), 0.00) - JulianDate(Date(1600, 2, 28), 0.00), 2.0);
  EXPECT_EQ(JulianDate(Date(1700, 3, 1), 0.00) - JulianDate(Date(1700, 2, 28), 0.00), 1.0);
  EXPECT_EQ(JulianDate(Date(1500, 3, 1), 0.00) - JulianDate(Date(1500, 2, 28), 0.00), 2.0);
}

// ---- Sidereal time ----------------------------------------------------------------------

TEST(LocalSiderealTime, GreenwichAtJ2000AndTheLongitude) {
  const double theta = LocalSiderealTime(Date(2000, 1, 1), 13.00, 0.0);
  // The clock 13.00 is 12 h UT. The tolerance of 2e-4 h is about 0.7 s of sidereal time.
  EXPECT_NEAR(theta * 12.0 / Pi, 18.6974, 2e-4);  // hours
  // 15 degrees east is one hour later.
  EXPECT_NEAR(LocalSiderealTime(Date(2000, 1, 1), 13.00, 15.0 * Deg) - theta, Pi / 12.0, 1e-12);
  // A solar hour is 1.0027379093 sidereal hours; the clock 1.00 is 0 h UT.
  const double midnight = LocalSiderealTime(Date(2000, 1, 1), 1.00, 0.0);
  // The two values are about 6.66 h and 18.70 h, within one turn, so the plain difference needs no
  // wrapping.
  EXPECT_NEAR(theta - midnight, 12.0 * 1.0027379093 * Pi / 12.0, 1e-12);
  // Negative sums wrap into [0, 2pi).
  for (double lon : {-179.0, -90.0, -1.0, 0.0, 90.0, 179.0}) {
    for (int hour = 0; hour < 24; hour += 5) {
      // Adding 0.30 to the whole hour means 30 minutes, not three tenths of an hour. Hour 0 lies
      // before 0 h UT, so it also reaches back into the previous UT day.
      const double s = LocalSiderealTime(Date(1950, 6, 21), hour + 0.30, lon * Deg);
      EXPECT_GE(s, 0.0) << lon << " " << hour;
      EXPECT_LT(s, TwoPi) << lon << " " << hour;
    }
  }
}

// ---- Obliquity, precession, frames ------------------------------------------------------

TEST(Frames, ObliquityOfJ2000AndItsDecrease) {
  const ObliquityValues e0 = Obliquity(0.0);
  EXPECT_DOUBLE_EQ(e0.Epsilon, 23.43929111 * Deg);
  EXPECT_DOUBLE_EQ(e0.SinEpsilon, std::sin(e0.Epsilon));
  EXPECT_DOUBLE_EQ(e0.CosEpsilon, std::cos(e0.Epsilon));
  // At t = 1 every power of t is 1, so the change is simply the sum of the linear, quadratic and
  // cubic coefficients, about -46.814 arcseconds.
  EXPECT_NEAR((Obliquity(1.0).Epsilon - e0.Epsilon) / Deg * 3600.0, -46.815 - 0.00059 + 0.001813, 1e-9);
}

TEST(Frames, PrecessionIdentityInverseAndRate) {
  // Equal start and end epochs must give the unit matrix, also for epochs away from J2000, where a
  // term depending on the start epoch alone would show up.
  for (double t : {-1.0, 0.0, 0.5}) {
    const Matrix3 p = PrecessionMatrix(t, t);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(p.m[i][j], i == j ? 1.0 : 0.0, 1e-15) << t << " " << i << j;
  }
  // Forth and back, up to the truncation of the precession polynomials.
  const Matrix3 there = PrecessionMatrix(0.0, 1.3), back = PrecessionMatrix(1.3, 0.0);
  double x = 0.3, y = -0.5, z = 0.8;
  ApplyMatrix(there, x, y, z);
  // ApplyMatrix works in place, so this call receives the precessed vector and must bring back the
  // starting components.
  ApplyMatrix(back, x, y, z);
  EXPECT_NEAR(x, 0.3, 1e-9);
  EXPECT_NEAR(y, -0.5, 1e-9);
  EXPECT_NEAR(z, 0.8, 1e-9);
  // The equinox moves about 5029" a century along the ecliptic.
  x = 1.0, y = 0.0, z = 0.0;
  ApplyMatrix(PrecessionMatrix(0.0, 1.0), x, y, z);
  double r, lon, lat;
  CartesianToSpherical(x, y, z, r, lon, lat);
  // The start vector points to the old equinox. Seen from the new one its longitude has grown by
  // about 5030 arcseconds, or 1.4 degrees; the tolerance is 1 arcsecond.
  EXPECT_NEAR(lon / Deg * 3600.0, 5029.0966 + 1.11113 - 0.000006, 1.0);
  EXPECT_NEAR(r, 1.0, 1e-15);
}

// A quarter turn maps (1, 2) to (-2, 1). If y were computed from the already overwritten x, it
// would come out as -2 instead of 1.
TEST(Frames, ApplyMatrixUsesTheOldComponents) {
  const Matrix3 quarter = RotationAboutZ(Pi / 2.0);
  double x = 1.0, y = 2.0, z = 3.0;
  ApplyMatrix(quarter, x, y, z);
  EXPECT_NEAR(x, -2.0, 1e-15);
  EXPECT_NEAR(y, 1.0, 1e-15);
  EXPECT_EQ(z, 3.0);
}

TEST(Frames, EclipticToEquatorialAndSphericalConversions) {
  const ObliquityValues e = Obliquity(0.0);
  double y = 1.0, z = 0.0;
  // The turn is about the x axis, which both frames share, so only y and z are passed. The unit y
  // vector must become (cos, sin) of the obliquity; reusing the new y for z would give sin times
  // cos.
  EclipticToEquatorial(y, z, e.SinEpsilon, e.CosEpsilon);
  EXPECT_DOUBLE_EQ(y, e.CosEpsilon);
  EXPECT_DOUBLE_EQ(z, e.SinEpsilon);

  double x, r, lon, lat;
  SphericalToCartesian(2.0, 200.0 * Deg, -30.0 * Deg, x, y, z);
  CartesianToSpherical(x, y, z, r, lon, lat);
  EXPECT_NEAR(r, 2.0, 1e-15);
  // A plain atan2 would return -160 degrees here; the conversion has to add a full turn to reach
  // 200.
  EXPECT_NEAR(lon, 200.0 * Deg, 1e-14) << "negative y gives a longitude in (pi, 2pi)";
  EXPECT_NEAR(lat, -30.0 * Deg, 1e-15);
  // On the axis x and y are both zero and the longitude is undefined. The convention is longitude
  // 0, with the latitude exactly a quarter turn.
  CartesianToSpherical(0.0, 0.0, -3.0, r, lon, lat);  // the axis is allowed
  EXPECT_EQ(r, 3.0);
  EXPECT_EQ(lon, 0.0);
  EXPECT_EQ(lat, -Pi / 2.0);
}

TEST(Frames, ObserverOnTheEllipsoid) {
  EXPECT_NEAR(EarthEccentricity, 0.08181922145552321, 1e-16);
  const double e2 = EarthEccentricity * EarthEccentricity;
  struct Case {
    double LatDeg, Height, RhoSin, RhoCos;
  };
  // Expected values from the ellipsoid: on the equator the distance from the axis is 1, at the
  // pole the height above the equatorial plane is sqrt(1 - e2), about 0.99665. The height is in
  // metres: 6378.14 adds a thousandth of the equatorial radius, giving 1.001. The tiny cosine of
  // 90 degrees is kept because it is not exactly zero in floating point.
  const Case cases[] = {
      {0.0, 0.0, 0.0, 1.0},
      {90.0, 0.0, std::sqrt(1.0 - e2), std::cos(90.0 * Deg) / std::sqrt(1.0 - e2)},
      {0.0, 6378.14, 0.0, 1.001},
  };
  for (const Case& c : cases) {
    double rs, rc;
    ObserverGeocentric(c.LatDeg * Deg, c.Height, rs, rc);
    EXPECT_NEAR(rs, c.RhoSin, 1e-15) << c.LatDeg;
    EXPECT_NEAR(rc, c.RhoCos, 1e-15) << c.LatDeg;
  }
  // At 45 degrees the geocentric latitude is about 11.5' smaller than the geographic one.
  double rs, rc;
  ObserverGeocentric(45.0 * Deg, 0.0, rs, rc);
  EXPECT_NEAR((45.0 * Deg - std::atan2(rs, rc)) / Deg * 60.0, 11.5, 0.1);
}

// ---- Body names ---------------------------------------------------------------------------

TEST(BodyNumber, AcceptedNamesAndEverythingElseIsTheMoon) {
  // Case is ignored, but the whole string must match, blanks included. The accepted spellings are
  // mixed: "Merkur" and "neptun" are known, "Mercury" and "Neptune" are not. Since 0 is also the
  // Moon's number, a caller cannot tell an unknown name from the Moon.
  const std::pair<const char*, int> cases[] = {
      {"saturn", 6}, {"SATURN", 6}, {"Sonne", 3},  {"sun", 3},     {"Merkur", 1}, {"venus", 2},
      {"Mars", 4},   {"jupiter", 5}, {"Uranus", 7}, {"neptun", 8},  {"PLUTO", 9},  {"Mercury", 0},
      {"Neptune", 0}, {"Mond", 0},   {"Moon", 0},   {"", 0},        {"Saturn ", 0}, {" Mars", 0},
  };
  for (const auto& [name, number] : cases) EXPECT_EQ(BodyNumber(name), number) << '"' << name << '"';
}

// ---- Topocentric shift and horizontal coordinates ----------------------------------------

// The shift against the plain vector difference body - observer, in Earth radii.
TEST(TopocentricShift, EqualsTheVectorDifference) {
  const double rhoCos = 0.64, rhoSin = 0.76;
  struct Case {
    double Alpha, Delta, Theta, R;
  };
  // The rows cover the meridian (Alpha equal to Theta), hour angles on both sides of it, a pair
  // lying across the zero of right ascension (6.2 and 0.1), and a distant body at 1.5 AU, where
  // the shift is tiny.
  const Case cases[] = {{1.0, 0.2, 1.0, 0.00257}, {1.0, 0.2, 1.6, 0.00257}, {4.0, -0.4, 2.5, 0.0027},
                        {6.2, 0.5, 0.1, 0.0024},  {3.0, 0.1, 3.5, 1.5}};
  for (const Case& c : cases) {
    double a, d;
    TopocentricShift(c.Alpha, c.Delta, c.Theta, rhoCos, rhoSin, c.R, a, d);
    // R is in AU; 0.00257 becomes about 60.28 Earth radii, the unit in which rhoCos and rhoSin are
    // given, so the subtraction below is consistent.
    const double dist = c.R / std::sin(4.263451511677259e-5);  // Earth radii
    const double x = dist * std::cos(c.Delta) * std::cos(c.Alpha) - rhoCos * std::cos(c.Theta);
    const double y = dist * std::cos(c.Delta) * std::sin(c.Alpha) - rhoCos * std::sin(c.Theta);
    const double z = dist * std::sin(c.Delta) - rhoSin;
    // The same direction may be expressed a full turn apart, since atan2 returns negative angles;
    // the remainder removes that difference.
    EXPECT_NEAR(std::remainder(a - std::atan2(y, x), TwoPi), 0.0, 1e-12) << c.Alpha << " " << c.Theta;
    EXPECT_NEAR(d, std::atan2(z, std::hypot(x, y)), 1e-12) << c.Alpha << " " << c.Theta;
  }
}

TEST(TopocentricShift, MoonOnTheMeridianMovesTowardsTheHorizon) {
  const double phi = 50.0 * Deg;
  double rs, rc;
  ObserverGeocentric(phi, 0.0, rs, rc);
  const double r = 0.00257;  // AU, the Moon near its mean distance
  for (double deltaDeg : {-20.0, 10.0, 28.0}) {
    double a, d;
    TopocentricShift(2.0, deltaDeg * Deg, 2.0, rc, rs, r, a, d);
    EXPECT_EQ(a, 2.0) << "no shift in right ascension on the meridian";
    // With the Moon about 60 Earth radii away, the shift grows with the distance from the zenith:
    // about 0.36 degrees at declination 28 and about 0.90 at -20. The bounds 0.3 and 1.0 enclose
    // both.
    const double shift = (deltaDeg * Deg - d) / Deg;
    EXPECT_GT(shift, 0.3) << deltaDeg;  // south of the zenith: the Moon drops southwards
    EXPECT_LT(shift, 1.0) << deltaDeg;
  }
  // North of the zenith the way to the horizon is northwards.
  double a, d;
  TopocentricShift(2.0, 70.0 * Deg, 2.0, rc, rs, r, a, d);
  EXPECT_GT(d, 70.0 * Deg);
}

TEST(EquatorialToHorizontal, AzimuthFromSouthThroughWest) {
  const double phi = 48.0 * Deg;
  struct Case {
    const char* Name;
    double H, Delta;
  };
  const Case cases[] = {{"on the meridian", 0.0, 10.0 * Deg},   {"west", 1.5, 5.0 * Deg},
                        {"east", -2.0, -10.0 * Deg},             {"low in the north", 3.0, 60.0 * Deg},
                        {"west of the pole", 0.8, 75.0 * Deg}};
  for (const Case& c : cases) {
    double az, alt;
    // The right ascension is fixed at 1.0, so passing 1.0 + H as sidereal time makes the hour
    // angle exactly the one under test, up to rounding.
    EquatorialToHorizontal(1.0, c.Delta, 1.0 + c.H, std::cos(phi), std::sin(phi), az, alt);
    const double wantAlt =
        std::asin(std::sin(c.Delta) * std::sin(phi) + std::cos(c.Delta) * std::cos(phi) * std::cos(c.H));
    // Zero is south and positive is west. For "west of the pole" the second argument is negative,
    // about -1.98, so atan2 gives about 160 degrees; a plain arctangent would land in the wrong
    // quadrant.
    const double wantAz = std::atan2(std::sin(c.H), std::cos(c.H) * std::sin(phi) - std::tan(c.Delta) * std::cos(phi));
    EXPECT_NEAR(alt, wantAlt, 1e-12) << c.Name;
    EXPECT_NEAR(az, wantAz, 1e-12) << c.Name;
  }
}

// ---- BodyPosition ----------------------------------------------------------------------------

// The defaults the programs offer for reference object 1.
TEST(BodyPosition, SaturnOn2009May3At20UT) {
  const PolarCoords observer{1.0, 13.4 * Deg, 52.5 * Deg};
  const BodyPositionResult p = BodyPosition(Date(2009, 5, 3), observer, BodyNumber("Saturn"), 20.00, 50.0);
  char text[64];
  // Four decimals of a degree are 0.36 arcseconds, so the text comparison pins the whole chain to
  // that step. Longitude and Latitude of the equatorial record are right ascension and
  // declination.
  std::snprintf(text, sizeof text, "%.4f %.4f", p.EquatorialPolar.Longitude / Deg, p.EquatorialPolar.Latitude / Deg);
  EXPECT_STREQ(text, "166.9832 7.9741");
}

TEST(BodyPosition, ResultsAgreeWithEachOther) {
  const PolarCoords observer{1.0, -70.4 * Deg, -24.6 * Deg};
  const CalendarDate date = Date(1987, 11, 23);
  const double time = 4.45;
  // BodyPosition gets 4.45, that is 4:45 UT; the matching zone clock for the sidereal time is
  // 5.45.
  const double theta = LocalSiderealTime(date, time + 1.0, observer.Longitude);
  for (int body = 0; body <= 9; ++body) {
    SCOPED_TRACE(body);
    const BodyPositionResult p = BodyPosition(date, observer, body, time, 2400.0);
    // The UT clock is moved by one hour before the sidereal time is taken.
    EXPECT_NEAR(std::remainder(p.HourAngle + p.EquatorialPolar.Longitude - theta, TwoPi), 0.0, 1e-12);
    EXPECT_NEAR(std::remainder(p.TopocentricHourAngle + p.TopocentricPolar.Longitude - theta, TwoPi), 0.0, 1e-12);
    EXPECT_GE(p.HourAngle, 0.0);
    EXPECT_LT(p.HourAngle, TwoPi);
    EXPECT_GE(p.TopocentricHourAngle, 0.0);
    EXPECT_LT(p.TopocentricHourAngle, TwoPi);
    EXPECT_GE(p.EquatorialPolar.Longitude, 0.0);
    EXPECT_LT(p.EquatorialPolar.Longitude, TwoPi);
    // Turning the frame by the obliquity leaves the distance alone, so both pairs of radii must
    // agree exactly.
    EXPECT_EQ(p.EclipticPolar.Radius, p.EquatorialPolar.Radius);
    EXPECT_EQ(p.TopocentricPolar.Radius, p.HorizontalPolar.Radius);
    // The same direction in two frames: the ecliptic record turned by the obliquity.
    const ObliquityValues e = Obliquity(0.0);
    double x, y, z, r, a, d;
    SphericalToCartesian(1.0, p.EclipticPolar.Longitude, p.EclipticPolar.Latitude, x, y, z);
    EclipticToEquatorial(y, z, e.SinEpsilon, e.CosEpsilon);
    CartesianToSpherical(x, y, z, r, a, d);
    EXPECT_NEAR(std::remainder(a - p.EquatorialPolar.Longitude, TwoPi), 0.0, 1e-12);
    EXPECT_NEAR(d, p.EquatorialPolar.Latitude, 1e-12);
    // Each vector is its record.
    const std::pair<const PolarCoords*, const Vector*> pairs[] = {
        {&p.EclipticPolar, &p.EclipticVector}, {&p.EquatorialPolar, &p.EquatorialVector},
        {&p.TopocentricPolar, &p.TopocentricVector}, {&p.HorizontalPolar, &p.HorizontalVector}};
    for (const auto& [polar, vector] : pairs) {
      // Exact comparison is intended: each vector must come from its final polar record, not from
      // an earlier or separately rounded one.
      const Vector want = PolarToVector(*polar);
      EXPECT_EQ(vector->Length, want.Length);
      EXPECT_EQ(vector->X, want.X);
      EXPECT_EQ(vector->Y, want.Y);
      EXPECT_EQ(vector->Z, want.Z);
    }
    // Azimuth and altitude belong to the topocentric place.
    double az, alt;
    // The horizon goes by the observer's latitude as given, not by the geocentric rhoSin and
    // rhoCos that place the observer for the topocentric shift.
    EquatorialToHorizontal(p.TopocentricPolar.Longitude, p.TopocentricPolar.Latitude, theta,
                           std::cos(observer.Latitude), std::sin(observer.Latitude), az, alt);
    EXPECT_EQ(p.HorizontalPolar.Longitude, az);
    EXPECT_EQ(p.HorizontalPolar.Latitude, alt);
    EXPECT_GT(p.HorizontalPolar.Longitude, -Pi);
    EXPECT_LT(p.HorizontalPolar.Longitude, Pi);
  }
}

TEST(BodyPosition, DistancesOfSunAndMoon) {
  const PolarCoords observer{1.0, 0.0, 0.0};
  for (int month = 1; month <= 12; ++month) {
    const CalendarDate date = Date(2024, month, 9);
    // Julian centuries since J2000 for 18:30 UT. It must be the same argument that BodyPosition
    // gives the series, or the comparisons of the distances below fail.
    const double t = (JulianDate(date, 18.30 + 1.0) - 2451545.0) / 36525.0;
    const BodyPositionResult sun = BodyPosition(date, observer, 3, 18.30, 0.0);
    EXPECT_GT(sun.EquatorialPolar.Radius, 0.98);
    EXPECT_LT(sun.EquatorialPolar.Radius, 1.02);
    EXPECT_NEAR(sun.EquatorialPolar.Radius, SunSeries(t).R, 1e-15) << "the length of the Sun's own vector";
    const BodyPositionResult moon = BodyPosition(date, observer, 0, 18.30, 0.0);
    EXPECT_EQ(moon.EquatorialPolar.Radius, MoonSeries(t).R) << "the Moon keeps the series' distance";
    EXPECT_GT(moon.EquatorialPolar.Radius, 0.00238);  // perigee and apogee
    EXPECT_LT(moon.EquatorialPolar.Radius, 0.00272);
    // The observer is at most one Earth radius closer or farther.
    EXPECT_NEAR(moon.TopocentricPolar.Radius, moon.EquatorialPolar.Radius, 1.01 / EarthRadiiPerAU);
  }
}

// The observer's longitude is chosen so that the Moon stands on the meridian.
TEST(BodyPosition, MoonOnTheMeridianKeepsItsRightAscension) {
  const CalendarDate date = Date(2031, 3, 14);
  const double time = 21.40;
  const double alpha = BodyPosition(date, PolarCoords{1.0, 0.0, 51.0 * Deg}, 0, time, 0.0).EquatorialPolar.Longitude;
  // The geocentric right ascension does not depend on the observer, so the first call may use
  // longitude 0. Local sidereal time grows by the longitude, so this difference makes it equal to
  // alpha and the hour angle zero.
  const double lon = std::remainder(alpha - LocalSiderealTime(date, time + 1.0, 0.0), TwoPi);
  const BodyPositionResult p = BodyPosition(date, PolarCoords{1.0, lon, 51.0 * Deg}, 0, time, 0.0);
  // The hour angle lies in [0, 2pi), so rounding can put it just below a full turn; the remainder
  // maps that back to nearly zero.
  EXPECT_NEAR(std::remainder(p.HourAngle, TwoPi), 0.0, 1e-12);
  EXPECT_NEAR(p.TopocentricPolar.Longitude, p.EquatorialPolar.Longitude, 1e-12);
  const double drop = (p.EquatorialPolar.Latitude - p.TopocentricPolar.Latitude) / Deg;
  EXPECT_GT(drop, 0.3) << "towards the southern horizon";
  EXPECT_LT(drop, 1.0);
  EXPECT_NEAR(p.HorizontalPolar.Longitude, 0.0, 1e-9) << "due south";
}

TEST(BodyPosition, ObserverAtLatitudeZeroAndHeightZero) {
  // On the equator at sea level rho*cos(phi') = 1, rho*sin(phi') = 0: the topocentric
  // shift is then that of TopocentricShift with those values.
  const PolarCoords observer{1.0, 30.0 * Deg, 0.0};
  const CalendarDate date = Date(2010, 7, 11);
  const BodyPositionResult p = BodyPosition(date, observer, 0, 19.15, 0.0);
  // 20.15 is the zone clock for the 19:15 UT given to BodyPosition.
  const double theta = LocalSiderealTime(date, 20.15, observer.Longitude);
  double a, d;
  TopocentricShift(p.EquatorialPolar.Longitude, p.EquatorialPolar.Latitude, theta, 1.0, 0.0,
                   p.EquatorialPolar.Radius, a, d);
  // No tolerance: BodyPosition must hand on exactly 1 and 0 for this observer, and use the same
  // sidereal time and distance.
  EXPECT_EQ(p.TopocentricPolar.Longitude, a);
  EXPECT_EQ(p.TopocentricPolar.Latitude, d);
}

}  // namespace
