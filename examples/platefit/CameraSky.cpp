/*
 * Works out where a camera records stars, planets and the Moon at one instant. CameraSkyAt has to
 * run first: it gathers the date, the station and the Earth's motion into a CameraSky, which the
 * other functions read without changing. Aberrated and InStarsFrame undo each other, the second
 * finding its answer by calling the first repeatedly; PlanetAtTT and MoonOnPicture take their
 * places from the library's series.
 */
#include "examples/platefit/CameraSky.hpp"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

#include "astro/Constants.hpp"
#include "astro/TimeScales.hpp"

namespace {

// fmod keeps the sign of its argument, so a negative remainder needs one more turn: -0.5 rad
// becomes about 5.783.
double Folded(double angle) {
  angle = std::fmod(angle, TwoPi);
  return angle < 0.0 ? angle + TwoPi : angle;
}

PolarCoords PlaceOf(const double v[3]) {
  const PolarCoords p = VectorToPolar(MakeVector(v[0], v[1], v[2]));
  return PolarCoords{1.0, Folded(p.Longitude), p.Latitude};
}

}  // namespace

CameraSky CameraSkyAt(const CalendarDate& date, double utClock, const PolarCoords& observer) {
  CameraSky sky;
  sky.Date = date;
  sky.UtClock = utClock;
  sky.Observer = observer;
  const double utJd = UtJulianDate(date, HhMmToHours(utClock));
  sky.TtMinusUtSeconds = TtMinusUtSeconds(utJd);
  double heliocentric[2][3], barycentric[2][3];
  // ERFA takes the epoch as two numbers that add up to the Julian Date; the offset from UT to TT
  // goes onto the small part, in days.
  eraEpv00(ERFA_DJM0, utJd - ERFA_DJM0 + sky.TtMinusUtSeconds / ERFA_DAYSEC, heliocentric, barycentric);
  double v2 = 0.0, r2 = 0.0;
  for (int i = 0; i < 3; ++i) {
    sky.EarthVelocity[i] = barycentric[1][i] * ERFA_AULT / ERFA_DAYSEC;  // AU per day to c
    v2 += sky.EarthVelocity[i] * sky.EarthVelocity[i];
    r2 += heliocentric[0][i] * heliocentric[0][i];
  }
  sky.InverseLorentz = std::sqrt(1.0 - v2);
  sky.SunDistanceAu = std::sqrt(r2);
  return sky;
}

PolarCoords Aberrated(const CameraSky& sky, double ra, double dec) {
  const Vector d = PolarToVector(PolarCoords{1.0, ra, dec});
  double natural[3] = {d.X, d.Y, d.Z}, apparent[3];
  double velocity[3] = {sky.EarthVelocity[0], sky.EarthVelocity[1], sky.EarthVelocity[2]};
  eraAb(natural, velocity, sky.SunDistanceAu, sky.InverseLorentz, apparent);
  return PlaceOf(apparent);
}

PolarCoords InStarsFrame(const CameraSky& sky, double ra, double dec) {
  // Aberrated(p) = seen, solved for p by repeated substitution: the aberration (1e-4 rad)
  // changes by a part in 1e4 of a step across the sky, so each step gains four digits.
  const Vector seen = PolarToVector(PolarCoords{1.0, ra, dec});
  Vector p = seen;
  for (int step = 0; step < 3; ++step) {
    const PolarCoords place = VectorToPolar(p);
    const Vector shifted = PolarToVector(Aberrated(sky, place.Longitude, place.Latitude));
    // Adds what the shifted place still lacks of the seen one. p need not keep unit length, since
    // only its direction is read.
    p = MakeVector(p.X + seen.X - shifted.X, p.Y + seen.Y - shifted.Y, p.Z + seen.Z - shifted.Z);
  }
  double v[3] = {p.X, p.Y, p.Z};
  return PlaceOf(v);
}

PolarCoords PlanetAtTT(const CameraSky& sky, Body body) {
  const PolarCoords p = BodyPositionAtTerrestrialTime(sky.Date, sky.Observer, body, sky.UtClock, 0.0,
                                                      sky.TtMinusUtSeconds)
                            .TopocentricPolar;
  return PolarCoords{p.Radius, Folded(p.Longitude), p.Latitude};
}

CameraMoon MoonOnPicture(const CameraSky& sky) {
  const auto topocentric = [&sky](double secondsEarlier) {
    // The series at TT less the light time; the sidereal time (the station) at the instant.
    return BodyPositionAtTerrestrialTime(sky.Date, sky.Observer, Body::Moon, sky.UtClock, 0.0,
                                         sky.TtMinusUtSeconds - secondsEarlier)
        .TopocentricPolar;
  };
  CameraMoon moon;
  // The first call, without delay, gives the distance and so the delay: 0.00257 AU at about 499 s
  // per AU is 1.28 s.
  moon.LightTimeSeconds = topocentric(0.0).Radius * ERFA_AULT;
  const PolarCoords seen = topocentric(moon.LightTimeSeconds);
  moon.Seen = PolarCoords{seen.Radius, Folded(seen.Longitude), seen.Latitude};
  // The limb is where the line of sight touches the sphere, hence an arcsine; the distance is
  // turned into Earth radii to match the Moon's radius.
  moon.AngularRadius = std::asin(MoonRadiusEarthRadii / (seen.Radius * EarthRadiiPerAU));
  return moon;
}
