// SmallCircles: the points where two small circles of the celestial sphere meet, and
// the one of them that lies on a given side of the great circle through the centres.
// This is how both programs place the Moon from its distances to two reference objects.
// Vectors are equatorial; angles in radians.
#pragma once

#include "astro/Vectors.hpp"

// How the intersection is set up. The two programs set it up differently on purpose,
// and each keeps the numbers of its reports and results files:
enum class SmallCircleForm {
  // The radii are chord lengths |centre - point| (dualsight hands in the pixel-derived
  // angles as chords); the elimination runs along the axis on which centre1 x centre2
  // is longest, so its divisors are never small; the side is the plain sign test.
  ChordsPivoted,
  // The radii are angles on the sphere (exact small circles, platefit); the elimination
  // runs along x, and a divisor that is zero up to the rounding of the centres (both on
  // the celestial equator, or on the 0h/12h meridian) gives no point; the side test
  // falls back to the first point when neither sign agrees.
  AnglesAlongX,
};

struct SmallCircleMeeting {
  int Count = 0;            // points found: 0, 1 or 2
  bool NoRealRoot = false;  // the circles do not meet (Count is then 0)
  Vector First;             // the points, not normalised; Second = First when Count is 1
  Vector Second;
};

// centre1, centre2: unit vectors of the centres; radius1, radius2 as the form says.
SmallCircleMeeting IntersectSmallCircles(const Vector& centre1, double radius1,
                                         const Vector& centre2, double radius2,
                                         SmallCircleForm form);

// The turn 1 -> 2 -> 3 of three picture points, (x2 - x1)(y3 - y1) - (y2 - y1)(x3 - x1).
// With north up, east left and y down, a positive turn is the side of the sky where
// (centre1 x centre2) . point > 0.
double PictureTurn(double x1, double y1, double x2, double y2, double x3, double y3);

// The point of a meeting (Count > 0) that lies on the side of the great circle from
// centre1 to centre2 that pictureTurn gives: Radius = its length, Longitude in [0, 2pi),
// Latitude.
PolarCoords ChooseSmallCircleSide(const SmallCircleMeeting& meeting, const Vector& centre1,
                                  const Vector& centre2, double pictureTurn,
                                  SmallCircleForm form);
