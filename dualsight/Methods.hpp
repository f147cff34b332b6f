// Methods: the observer geometry of dualsight and its four ways to the Moon's distance.
// Frame: equatorial, equinox of date, x towards the vernal equinox, z towards the north
// celestial pole. Angles in radians, lengths in Earth radii (equatorial radius 6378140 m).
// Earth model: eccentricity 0.08181922, observers on the ellipsoid (height 0).
#pragma once

#include <array>
#include <string>

#include "astro/Vectors.hpp"
#include "dualsight/Records.hpp"

// A calculation either gives its results or says, in one line for the user, why not.
struct MethodOutcome {
  bool Ok = true;
  std::string Message;  // empty when Ok
};

// Julian date of a civil date (Gregorian from 1582 October 15) and decimal hours UT.
double JulianDateUT(const CalendarDate& date, double hours);
// Local mean sidereal time, radians in [0, 2pi].
double SiderealTimeUT(const CalendarDate& date, double hours, double eastLongitude);
// Radius rho (Earth radii), Longitude = local sidereal time, Latitude = geocentric latitude.
PolarCoords ObserverPosition(const CalendarDate& date, double hours, double latitude,
                             double eastLongitude);

// Method 1: parallactic displacement from the pixel positions, approximate baseline.
MethodOutcome ParallaxFromPixels(const ParallaxInput& input, ParallaxResult& result);
// Method 2: parallactic displacement from the typed Moon positions, approximate baseline.
MethodOutcome ParallaxFromPositions(const ParallaxInput& input, ParallaxResult& result);
// Method 3: closest approach of the two lines of view (also MoonDistance, Parallax).
MethodOutcome IntersectLinesOfView(const ParallaxInput& input, ParallaxResult& result);

// The Moon's position in one observer's picture from the two reference objects' known
// positions and the three pixel positions (observer is 1 or 2, for the message).
struct DerivedMoonPosition {
  MethodOutcome Outcome;
  double Alpha = 0.0;  // right ascension, radians in [0, 2pi)
  double Delta = 0.0;  // declination, radians
};
DerivedMoonPosition DeriveMoonPosition(double ref1Alpha, double ref1Delta, double ref2Alpha,
                                       double ref2Delta,
                                       const std::array<PixelPosition, 3>& pixels, int observer);

// The computation of input.Method (method 4 first derives both observers' Moon values).
// The result is changed only when the outcome is Ok.
MethodOutcome RunMethod(ParallaxInput& input, ParallaxResult& result);
