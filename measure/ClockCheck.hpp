// ClockCheck: the Moon as a photograph measures it against the stars, and what that says
// of the camera's clock.
// A plate fitted to catalogue stars carries their annual aberration (up to 20.5" towards
// the Earth's apex), while the Moon, moving with the Earth, shows only its light time
// (its place about 1.3 s earlier). So a measured Moon place is the geometric topocentric
// place of t - tau minus the stars' aberration at that place; GeometricMoonDirection
// undoes both. CheckClock compares that with the ephemeris's topocentric place at the
// file's instant, split along and across the Moon's apparent motion; the part along it
// divided by the Moon's topocentric rate is the clock's error.
// Frame: the library's (mean equator and equinox of J2000.0; the station by the local
// sidereal time); lengths in Earth radii as the library's topocentric shift places them.
#pragma once

#include <string>

#include "astro/Vectors.hpp"

// Instants are a date and decimal hours UT; the hours may run past 24 or below 0 (the
// next or the previous day), so that an instant moves by seconds without a calendar.

// TT - UT in seconds for a UT instant (date, decimal hours), as astro/TimeScales takes it.
double TerrestrialMinusUniversalSeconds(const CalendarDate& date, double utHours);

// The station's geocentric position at a UT instant (latitude, east longitude in
// radians, on the ellipsoid): x towards the equinox, z towards the north pole, Earth radii.
Vector StationPosition(const CalendarDate& date, double utHours, double latitude, double eastLongitude);

// The ephemeris's geocentric Moon at the TT of a UT instant.
struct MoonEphemeris {
  Vector Direction;         // unit vector
  double DistanceEarthRadii = 0.0;
};
MoonEphemeris GeocentricMoon(const CalendarDate& date, double utHours);

// The unit vector from the station towards the Moon of the ephemeris, and its rate
// (radians per second of time, the station's turning included), at a UT instant.
struct TopocentricMoon {
  Vector Direction;
  Vector Rate;
  double DistanceEarthRadii = 0.0;
};
TopocentricMoon EphemerisTopocentricMoon(const CalendarDate& date, double utHours, double latitude,
                                         double eastLongitude);

// The displacement the annual aberration gives a star at direction (unit vector) at a UT
// instant (ERFA: the Earth's barycentric velocity, then the aberration), radians as a vector.
Vector StarAberration(const Vector& direction, const CalendarDate& date, double utHours);

// The geometric topocentric direction at the file's instant from a Moon place measured
// against the stars: the stars' aberration added back, the light time carried forward.
Vector GeometricMoonDirection(double measuredRa, double measuredDec, const CalendarDate& date,
                              double utHours, double latitude, double eastLongitude);

// The ephemeris's Moon position is trusted to this, one standard deviation of each
// coordinate on the sky (the Moon's series against the reference data of the tests).
constexpr double MoonEphemerisSigmaArcsec = 1.5;

struct ClockReading {
  double AlongArcsec = 0.0;   // measured minus ephemeris, along the apparent motion
  double AcrossArcsec = 0.0;  // and across it (north of the motion positive)
  double RateArcsecPerSecond = 0.0;  // the Moon's apparent (topocentric) rate
  double ErrorSeconds = 0.0;  // the picture's time minus the true instant: > 0 late
  double SigmaSeconds = 0.0;  // one standard deviation of ErrorSeconds
};
// measuredSigmaArcsec: the measured place's own standard deviation along the motion.
ClockReading CheckClock(double measuredRa, double measuredDec, double measuredSigmaArcsec,
                        const CalendarDate& date, double utHours, double latitude, double eastLongitude);

// The same for a place already made geometric by GeometricMoonDirection.
ClockReading CheckClockOfDirection(const Vector& geometric, double measuredSigmaArcsec, const CalendarDate& date,
                                   double utHours, double latitude, double eastLongitude);

// "the picture's time seems 12.3 s late ± 2.1 s" in English (language 2) or German (1),
// Windows code page; the number always with a point, as the results file's numbers are.
std::string ClockText(const ClockReading& reading, int language);
