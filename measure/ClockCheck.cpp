#include "measure/ClockCheck.hpp"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <cstdio>

#include "astro/Spherical.hpp"
#include "astro/TimeScales.hpp"

namespace {

constexpr double LightKmPerSecond = 299792.458;
// Half the step of the numerical rates: far above the rounding of the series' time, far
// below the time in which the Moon's motion changes.
constexpr double RateStepSeconds = 5.0;

// Decimal hours as the hh.mm clock value the library takes, the day moved so that the
// hours are 0 or more (the library's clock arithmetic needs that).
void ClockOf(const CalendarDate& date, double hours, CalendarDate& day, double& clock) {
  day = date;
  while (hours < 0.0) {
    day.Day -= 1;
    hours += 24.0;
  }
  const double whole = std::trunc(hours);
  clock = whole + (hours - whole) * 0.6;
}

double JulianDateOf(const CalendarDate& date, double utHours) {
  CalendarDate day;
  double clock = 0.0;
  ClockOf(date, utHours + 1.0, day, clock);
  return JulianDate(day, clock);
}

Vector Scaled(Vector v, double s) {
  return MakeVector(v.X * s, v.Y * s, v.Z * s);
}

Vector Unit(Vector v) {
  Normalize(v);
  return v;
}

// The Moon seen from the station, not normalised: Earth radii.
Vector MoonFromStation(const CalendarDate& date, double utHours, double latitude, double eastLongitude) {
  const MoonEphemeris moon = GeocentricMoon(date, utHours);
  return VectorDifference(Scaled(moon.Direction, moon.DistanceEarthRadii),
                          StationPosition(date, utHours, latitude, eastLongitude));
}

// East and north on the sky at a direction (unit vectors).
void SkyAxes(const Vector& d, Vector& east, Vector& north) {
  east = Unit(MakeVector(-d.Y, d.X, 0.0));
  north = CrossProduct(d, east);
}

}  // namespace

double TerrestrialMinusUniversalSeconds(const CalendarDate& date, double utHours) {
  return TtMinusUtSeconds(UtJulianDate(date, utHours));
}

Vector StationPosition(const CalendarDate& date, double utHours, double latitude, double eastLongitude) {
  double rhoSinPhi = 0.0, rhoCosPhi = 0.0;
  ObserverGeocentric(latitude, 0.0, rhoSinPhi, rhoCosPhi);
  CalendarDate day;
  double clock = 0.0;
  ClockOf(date, utHours + 1.0, day, clock);
  const double theta = LocalSiderealTime(day, clock, eastLongitude);
  return MakeVector(rhoCosPhi * std::cos(theta), rhoCosPhi * std::sin(theta), rhoSinPhi);
}

MoonEphemeris GeocentricMoon(const CalendarDate& date, double utHours) {
  const double ttHours = utHours + TerrestrialMinusUniversalSeconds(date, utHours) / 3600.0;
  CalendarDate day;
  double clock = 0.0;
  ClockOf(date, ttHours, day, clock);
  const BodyPositionResult p = BodyPosition(day, PolarCoords{1.0, 0.0, 0.0}, Body::Moon, clock, 0.0);
  MoonEphemeris moon;
  moon.Direction = PolarToVector(PolarCoords{1.0, p.EquatorialPolar.Longitude, p.EquatorialPolar.Latitude});
  // In Earth radii as the library's topocentric shift takes the distance: sin(pi) = sin(8.794")/r.
  moon.DistanceEarthRadii = p.EquatorialPolar.Radius / std::sin(SolarParallax);
  return moon;
}

TopocentricMoon EphemerisTopocentricMoon(const CalendarDate& date, double utHours, double latitude,
                                         double eastLongitude) {
  const double h = RateStepSeconds / 3600.0;
  const Vector now = MoonFromStation(date, utHours, latitude, eastLongitude);
  const Vector before = Unit(MoonFromStation(date, utHours - h, latitude, eastLongitude));
  const Vector after = Unit(MoonFromStation(date, utHours + h, latitude, eastLongitude));
  TopocentricMoon moon;
  moon.Direction = Unit(now);
  moon.DistanceEarthRadii = now.Length;
  moon.Rate = Scaled(VectorDifference(after, before), 1.0 / (2.0 * RateStepSeconds));
  return moon;
}

namespace {

// The Earth's barycentric velocity in units of the speed of light and the Sun's distance
// (AU), from ERFA at the TT of a UT instant: what eraAb needs.
struct EarthMotion {
  double V[3];
  double Bm1 = 1.0;
  double SunDistance = 1.0;
};

EarthMotion EarthMotionAt(const CalendarDate& date, double utHours) {
  const double jd = JulianDateOf(date, utHours) - ERFA_DJM0;
  const double tt = jd + TerrestrialMinusUniversalSeconds(date, utHours) / SecondsPerDay;
  double heliocentric[2][3], barycentric[2][3];
  eraEpv00(ERFA_DJM0, tt, heliocentric, barycentric);
  EarthMotion e;
  // AU per day to units of c.
  for (int i = 0; i < 3; ++i) e.V[i] = barycentric[1][i] * ERFA_AULT / SecondsPerDay;
  e.Bm1 = std::sqrt(1.0 - (e.V[0] * e.V[0] + e.V[1] * e.V[1] + e.V[2] * e.V[2]));
  e.SunDistance = std::sqrt(heliocentric[0][0] * heliocentric[0][0] + heliocentric[0][1] * heliocentric[0][1] +
                            heliocentric[0][2] * heliocentric[0][2]);
  return e;
}

Vector Aberration(const Vector& direction, EarthMotion earth) {
  const Vector d = Unit(direction);
  double natural[3] = {d.X, d.Y, d.Z}, apparent[3];
  eraAb(natural, earth.V, earth.SunDistance, earth.Bm1, apparent);
  return MakeVector(apparent[0] - d.X, apparent[1] - d.Y, apparent[2] - d.Z);
}

}  // namespace

Vector StarAberration(const Vector& direction, const CalendarDate& date, double utHours) {
  return Aberration(direction, EarthMotionAt(date, utHours));
}

Vector GeometricMoonDirection(double measuredRa, double measuredDec, const CalendarDate& date,
                              double utHours, double latitude, double eastLongitude) {
  const Vector measured = PolarToVector(PolarCoords{1.0, measuredRa, measuredDec});
  // The plate's places are the stars' catalogue places: the sky there is seen shifted by
  // their aberration, which the measured place lacks (taken at the place it gives back).
  const EarthMotion earth = EarthMotionAt(date, utHours);
  const Vector first = Unit(VectorSum(measured, Aberration(measured, earth)));
  const Vector seen = Unit(VectorSum(measured, Aberration(first, earth)));
  // The light left the Moon tau earlier, and reaches the station where it stands now: the
  // Moon's own motion carries the place forward (the station's is the diurnal aberration,
  // which the stars share).
  const Vector station = StationPosition(date, utHours, latitude, eastLongitude);
  const auto fromStation = [&](double seconds) {
    const MoonEphemeris moon = GeocentricMoon(date, utHours + seconds / 3600.0);
    return VectorDifference(Scaled(moon.Direction, moon.DistanceEarthRadii), station);
  };
  const double tau = fromStation(0.0).Length * EarthEquatorialRadiusKm / LightKmPerSecond;
  const Vector rate = Scaled(VectorDifference(Unit(fromStation(RateStepSeconds)), Unit(fromStation(-RateStepSeconds))),
                             1.0 / (2.0 * RateStepSeconds));
  return Unit(VectorSum(seen, Scaled(rate, tau)));
}

ClockReading CheckClock(double measuredRa, double measuredDec, double measuredSigmaArcsec,
                        const CalendarDate& date, double utHours, double latitude, double eastLongitude) {
  return CheckClockOfDirection(GeometricMoonDirection(measuredRa, measuredDec, date, utHours, latitude, eastLongitude),
                               measuredSigmaArcsec, date, utHours, latitude, eastLongitude);
}

ClockReading CheckClockOfDirection(const Vector& geometric, double measuredSigmaArcsec, const CalendarDate& date,
                                   double utHours, double latitude, double eastLongitude) {
  const TopocentricMoon moon = EphemerisTopocentricMoon(date, utHours, latitude, eastLongitude);
  Vector east, north;
  SkyAxes(moon.Direction, east, north);
  // The motion's direction on the sky and the one across it (to its left, north for an
  // eastward motion).
  const double rateEast = DotProduct(moon.Rate, east), rateNorth = DotProduct(moon.Rate, north);
  const double rate = std::hypot(rateEast, rateNorth);
  const double ux = rateEast / rate, uy = rateNorth / rate;
  const Vector offset = VectorDifference(geometric, moon.Direction);
  const double dx = DotProduct(offset, east), dy = DotProduct(offset, north);
  ClockReading r;
  r.AlongArcsec = (dx * ux + dy * uy) * ArcsecondsPerRadian;
  r.AcrossArcsec = (-dx * uy + dy * ux) * ArcsecondsPerRadian;
  r.RateArcsecPerSecond = rate * ArcsecondsPerRadian;
  // Measured ahead of the ephemeris: the picture was taken later than its time says.
  r.ErrorSeconds = -r.AlongArcsec / r.RateArcsecPerSecond;
  r.SigmaSeconds = std::hypot(MoonEphemerisSigmaArcsec, measuredSigmaArcsec) / r.RateArcsecPerSecond;
  return r;
}

std::string ClockText(const ClockReading& reading, int language) {
  char buffer[160];
  const double shown = std::fabs(reading.ErrorSeconds);
  const bool late = reading.ErrorSeconds >= 0.0;
  if (language == 1) {
    std::snprintf(buffer, sizeof buffer, "die Zeit des Bildes scheint %.1f s %s \xB1 %.1f s", shown,
                  late ? "zu sp\xE4t" : "zu fr\xFCh", reading.SigmaSeconds);
  } else {
    std::snprintf(buffer, sizeof buffer, "the picture's time seems %.1f s %s \xB1 %.1f s", shown,
                  late ? "late" : "early", reading.SigmaSeconds);
  }
  return buffer;
}
