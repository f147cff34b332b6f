// CameraSky: where a camera at a place and UTC instant records the Moon and the reference
// objects, in the frame of the places the measurement takes (J2000.0: the stars' catalogue
// places, the planets' topocentric places at TT as the tangent-plane evaluation takes them).
// The series run at TT = UTC + (TAI - UTC) + 32.184 s (astro/TimeScales). The picture shows
// the stars displaced by the annual aberration (ERFA: the Earth's barycentric velocity from
// eraEpv00, then eraAb); a planet reference is drawn the same way from the place the
// measurement takes for it, so that it stands where the stars' frame puts it. The Moon,
// which moves with the Earth, shows no annual aberration but its light time: its geometric
// topocentric place where the light left it, tau (about 1.3 s) earlier, from where the
// station stands at the instant. The diurnal aberration is the same for all and left out.
// Made from the library's ephemeris and ERFA only, apart from the measuring code, so that
// what a measurement should give can be computed from it.
#pragma once

#include "astro/Spherical.hpp"
#include "astro/Vectors.hpp"

struct CameraSky {
  CalendarDate Date;
  double UtClock = 0.0;        // hh.mm
  PolarCoords Observer;        // Radius 1, east longitude, latitude (radians)
  double TtMinusUtSeconds = 0.0;
  double EarthVelocity[3] = {0.0, 0.0, 0.0};  // barycentric, units of the speed of light
  double InverseLorentz = 1.0;                // sqrt(1 - v^2)
  double SunDistanceAu = 1.0;
};

CameraSky CameraSkyAt(const CalendarDate& date, double utClock, const PolarCoords& observer);

// A place (radians) as the picture shows it: displaced by the annual aberration.
PolarCoords Aberrated(const CameraSky& sky, double ra, double dec);
// The inverse: the place in the stars' frame of a direction the picture shows, which is
// what a measurement against the stars gives for it.
PolarCoords InStarsFrame(const CameraSky& sky, double ra, double dec);

// The planet's topocentric place at TT, right ascension in [0, 2 pi) (radius: distance, AU).
PolarCoords PlanetAtTT(const CameraSky& sky, Body body);

struct CameraMoon {
  PolarCoords Seen;            // where the picture shows the centre (radius: distance, AU)
  double LightTimeSeconds = 0.0;
  double AngularRadius = 0.0;  // radians
};
CameraMoon MoonOnPicture(const CameraSky& sky);
