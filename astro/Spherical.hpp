// Spherical: spherical astronomy built on Vectors.
// Angular distances, the hh.mm clock value, the Julian date and sidereal time,
// obliquity, precession, frame rotations, the observer on the Earth ellipsoid, and
// the apparent place of a body (BodyPosition), referred to the mean equator and
// equinox of J2000.0. All angles in radians; distances in AU unless stated.
#pragma once

#include <optional>
#include <string>

#include "astro/Vectors.hpp"

// ---- Angular distance (pure vector geometry) ----------------------------------------
double AngleBetween(const Vector& a, const Vector& b);  // [0, pi]; chord form when |cos| > 0.9
double AngularDistance(double lon1, double lat1, double lon2, double lat2);  // [0, pi]

// ---- Clock value --------------------------------------------------------------------
// hh.mm (20.30 = 20 h 30 min) to decimal hours, truncating toward zero (-1.30 -> -1.5).
double HhMmToHours(double t);

// ---- Earth ----------------------------------------------------------------------------
// Flattening, radius and AU in Earth radii are in astro/Constants.
extern const double EarthEccentricity;  // sqrt(2f - f^2), set when the unit starts

// ---- Calendar, time and frames ----------------------------------------------------
// Both take the clock of the zone UT + 1 h: a caller holding a UT clock passes clock + 1.
double JulianDate(const CalendarDate& date, double clock);                      // days (UT)
double LocalSiderealTime(const CalendarDate& date, double clock, double eastLongitude);  // [0, 2pi)

struct ObliquityValues {
  double Epsilon = 0.0;
  double SinEpsilon = 0.0;
  double CosEpsilon = 0.0;
};
ObliquityValues Obliquity(double t);  // t: Julian centuries since J2000.0

// Ecliptic coordinates of the mean equinox of epoch t1 to those of epoch t2 (centuries).
Matrix3 PrecessionMatrix(double t1, double t2);
void ApplyMatrix(const Matrix3& m, double& x, double& y, double& z);
void EclipticToEquatorial(double& y, double& z, double sinEps, double cosEps);
void SphericalToCartesian(double r, double lon, double lat, double& x, double& y, double& z);
void CartesianToSpherical(double x, double y, double z, double& r, double& lon, double& lat);

// Observer at geographic latitude phi (radians), height in metres:
// rho*sin(phi') and rho*cos(phi') in units of the equatorial radius.
void ObserverGeocentric(double phi, double heightMetres, double& rhoSinPhi, double& rhoCosPhi);

// ---- Apparent place ------------------------------------------------------------------
// The bodies of the series; the value is the body number used throughout.
enum class Body : int {
  Moon = 0, Mercury = 1, Venus = 2, Sun = 3, Mars = 4,
  Jupiter = 5, Saturn = 6, Uranus = 7, Neptune = 8, Pluto = 9,
};

// Body numbers of the German names (and "Sun"), any case: 0 Moon, 1 Mercury, 2 Venus,
// 3 Sun, 4 Mars, 5 Jupiter, 6 Saturn, 7 Uranus, 8 Neptune, 9 Pluto. Every other name
// gives 0 (the Moon); static_cast<Body> turns the number into a Body.
int BodyNumber(const std::string& name);
// The body of a German name BodyNumber knows or of an English name (Mercury, Venus, Sun,
// Mars, Jupiter, Saturn, Uranus, Neptune, Pluto, Moon), any case; nullopt for any other.
std::optional<Body> BodyByName(const std::string& name);

struct BodyPositionResult {
  PolarCoords EclipticPolar;     // geocentric R (AU), ecliptic longitude, latitude (J2000.0)
  PolarCoords EquatorialPolar;   // R, right ascension in [0, 2pi), declination (J2000.0)
  PolarCoords TopocentricPolar;  // topocentric distance, right ascension (not folded), declination
  PolarCoords HorizontalPolar;   // distance, azimuth from south through west, altitude
  Vector EclipticVector;
  Vector EquatorialVector;
  Vector TopocentricVector;
  Vector HorizontalVector;
  double HourAngle = 0.0;             // theta - alpha in [0, 2pi)
  double TopocentricHourAngle = 0.0;  // theta - alpha' in [0, 2pi)
};

// observer: Longitude = east longitude, Latitude = geographic latitude (Radius unused);
// time: UT clock value hh.mm; height: metres above sea level.
BodyPositionResult BodyPosition(const CalendarDate& date, const PolarCoords& observer, Body body,
                                double time, double height);
// The same for a body number 0..9 (numbers outside give Pluto's series).
BodyPositionResult BodyPosition(const CalendarDate& date, const PolarCoords& observer, int body,
                                double time, double height);

// The same with the series (the bodies' motion) at TT = UT + ttMinusUtSeconds and the
// sidereal time (the Earth's rotation) at the UT clock value `time`; astro/TimeScales
// gives TT - UT. BodyPosition is this with 0: the UT clock taken as TT.
BodyPositionResult BodyPositionAtTerrestrialTime(const CalendarDate& date, const PolarCoords& observer, Body body,
                                                 double time, double height, double ttMinusUtSeconds);

void TopocentricShift(double alpha, double delta, double theta, double rhoCosPhi,
                      double rhoSinPhi, double r, double& alphaTopo, double& deltaTopo);
void EquatorialToHorizontal(double alpha, double delta, double theta, double cosPhi,
                            double sinPhi, double& azimuth, double& altitude);

// ---- Calendar and clock validity ------------------------------------------------------
// The years a typed date may have.
constexpr int FirstCalendarYear = -4712;
constexpr int LastCalendarYear = 9999;
// Days of month 1..12 of a year (astronomical numbering: year 0 is 1 BC), with the
// leap years of the Julian calendar before 1582 and of the Gregorian from then on, as
// JulianDate counts; 0 for a month outside 1..12. October 1582 counts 31 here.
int DaysInMonth(int month, int year);
// Whether the date is a day of the calendar: year FirstCalendarYear..LastCalendarYear,
// month 1..12, day within the month, and not one of 1582 October 5..14 (the days the
// change from the Julian to the Gregorian calendar left out).
bool DateExists(const CalendarDate& date);
// Whether t is the clock value hh.mm of a time of day: hours 0..23, minutes (with
// their tenths) below 60. NaN and infinities are not.
bool IsClockValue(double t);
