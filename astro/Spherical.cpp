/*
 * Turns a civil date, a UT clock value and an observer on the ground into the place of a body in
 * ecliptic, equatorial, topocentric and horizontal coordinates. The small conversions at the top
 * are the building blocks, and BodyPositionAtTerrestrialTime chains them: clock to Julian date and
 * sidereal time, series to geocentric vector, precession to J2000, rotation to the equator, then
 * parallax and horizon. Each step consumes the output of the one before, so their order matters.
 * Both BodyPosition overloads end there with a time-scale offset of zero. The calendar checks at
 * the end stand apart; the position chain does not call them, so its callers must pass dates and
 * clock values that already make sense.
 */
#include "astro/Spherical.hpp"

#include <cmath>

#include "astro/SunToJupiterSeries.hpp"
#include "astro/SaturnToMoonSeries.hpp"

// ---- Angular distance -----------------------------------------------------------------

double AngleBetween(const Vector& a, const Vector& b) {
  // Normalize works in place, so the caller's vectors are copied first.
  Vector ua = a;
  Vector ub = b;
  Normalize(ua);
  Normalize(ub);
  // For unit vectors the chord is 2 sin(angle / 2), hence the doubled arcsine of half its length
  // below. A cosine of 0.9 puts the switch at about 26 degrees from either end.
  const double c = DotProduct(ua, ub);
  // Near 0 and near pi the cosine loses the angle; the chord keeps it.
  if (std::fabs(c) > 0.9) return 2.0 * ArcSin(VectorDifference(ua, ub).Length / 2.0);
  return ArcCos(c);
}

double AngularDistance(double lon1, double lat1, double lon2, double lat2) {
  return AngleBetween(PolarToVector(PolarCoords{1.0, lon1, lat1}),
                      PolarToVector(PolarCoords{1.0, lon2, lat2}));
}

// ---- Clock value ------------------------------------------------------------------------

double HhMmToHours(double t) {
  // The fraction holds minutes as hundredths, so dividing by 0.6 makes it a part of an hour: 20.30
  // gives 20 + 0.30 / 0.6 = 20.5. Truncation keeps whole and fraction of the same sign.
  const double whole = std::trunc(t);
  return whole + (t - whole) / 0.6;
}

// ---- Earth ------------------------------------------------------------------------------

const double EarthEccentricity = std::sqrt(2.0 * EarthFlattening - EarthFlattening * EarthFlattening);

// ---- Calendar, time and frames ----------------------------------------------------------

double JulianDate(const CalendarDate& date, double clock) {
  // The clock enters only as a fraction of a day, so values past 24 run on into the next day:
  // 24.30 adds 24.5 / 24.
  const double d = date.Day + HhMmToHours(clock) / 24.0;
  // Packs the date as yyyymmdd so that one comparison decides the calendar; 1582 October 15 gives
  // 15821015.
  const double code = date.Year * 10000.0 + date.Month * 100.0 + d;
  double y = date.Year + 4712.0;
  double m = date.Month + 1.0;
  if (m <= 3.0) {  // January and February count as months 13 and 14 of the year before
    y -= 1.0;
    m += 12.0;
  }
  // The Julian calendar offset. For October 1582 the Gregorian branch gives -25.5 - 63 + 15 =
  // -73.5, ten days less, so October 15 follows directly on October 4.
  double b = -63.5;
  if (code >= 15821015.0) {  // Gregorian calendar
    const double a = std::trunc((y + 88.0) / 100.0);
    b = -25.5 - a + std::trunc(a / 4.0);
  }
  // The 30.6001 keeps products such as 30.6 * 5 = 153 from rounding to just below the integer and
  // losing a day in the truncation. The last term goes from the UT + 1 h zone back to UT. 2000
  // January 1, clock 13.00: 2451192 + 428 + 1.541667 - 76.5 - 0.041667 = 2451545.0.
  return std::trunc(365.25 * y) + std::trunc(30.6001 * m) + d + b - 1.0 / 24.0;
}

double LocalSiderealTime(const CalendarDate& date, double clock, double eastLongitude) {
  // Sidereal time is taken at 0 h UT first; the hours since then, clock less the zone's one hour,
  // are added at the sidereal rate.
  const double jd0 = JulianDate(date, 1.0);  // 0 h UT
  double s = SiderealHoursAtEpoch + SiderealHoursPerDay * (jd0 - SiderealEpochJulianDate) +
             eastLongitude * 12.0 / Pi + SiderealPerSolar * (HhMmToHours(clock) - 1.0);
  // Truncation keeps the sign, so a negative sum needs the extra turn below: -30 h becomes -6 h,
  // then 18 h.
  s = 24.0 * (s / 24.0 - std::trunc(s / 24.0));
  if (s < 0.0) s += 24.0;
  return s * Pi / 12.0;
}

// The polynomial is in arcseconds, hence the 3600. The sine and cosine are stored with the angle
// because EclipticToEquatorial takes them rather than the angle.
ObliquityValues Obliquity(double t) {
  ObliquityValues o;
  o.Epsilon = (23.43929111 - (46.815 + (0.00059 - 0.001813 * t) * t) * t / 3600.0) * RadiansPerDegree;
  o.SinEpsilon = std::sin(o.Epsilon);
  o.CosEpsilon = std::cos(o.Epsilon);
  return o;
}

// Builds the rotation from three angles: the node of the two ecliptics, their inclination and the
// precession in longitude. The last two carry the factor dt, so t1 = t2 gives the identity matrix.
Matrix3 PrecessionMatrix(double t1, double t2) {
  const double dt = t2 - t1;
  const double node =
      (174.876383889 +
       ((3289.4789 + 0.60622 * t1) * t1 + ((-869.8089 - 0.50491 * t1) + 0.03536 * dt) * dt) / 3600.0) *
      RadiansPerDegree;
  const double incl =
      ((47.0029 - (0.06603 - 0.000598 * t1) * t1) + ((-0.03302 + 0.000598 * t1) + 0.00006 * dt) * dt) * dt *
      RadiansPerArcsecond;
  const double prec =
      ((5029.0966 + (2.22226 - 0.000042 * t1) * t1) + ((1.11113 - 0.000042 * t1) - 0.000006 * dt) * dt) * dt *
      RadiansPerArcsecond;
  const double c1 = std::cos(node + prec), s1 = std::sin(node + prec);
  const double c2 = std::cos(incl), s2 = std::sin(incl);
  const double c3 = std::cos(node), s3 = std::sin(node);
  // Turn to the node, tilt by the inclination, then turn back by node plus precession. The rows
  // multiply a column vector, as ApplyMatrix does.
  Matrix3 p;
  p.m[0][0] = c1 * c3 + s1 * c2 * s3;
  p.m[0][1] = c1 * s3 - s1 * c2 * c3;
  p.m[0][2] = -s1 * s2;
  p.m[1][0] = s1 * c3 - c1 * c2 * s3;
  p.m[1][1] = s1 * s3 + c1 * c2 * c3;
  p.m[1][2] = c1 * s2;
  p.m[2][0] = s2 * s3;
  p.m[2][1] = -s2 * c3;
  p.m[2][2] = c2;
  return p;
}

void ApplyMatrix(const Matrix3& m, double& x, double& y, double& z) {
  // All three sums need the old coordinates, so nothing is written back until they are complete.
  const double u = m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z;
  const double v = m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z;
  const double w = m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z;
  x = u;
  y = v;
  z = w;
}

void EclipticToEquatorial(double& y, double& z, double sinEps, double cosEps) {
  // A rotation about the x axis, which points to the equinox in both frames; this is why x is not
  // a parameter.
  const double u = y * cosEps - z * sinEps;
  const double w = y * sinEps + z * cosEps;
  y = u;
  z = w;
}

void SphericalToCartesian(double r, double lon, double lat, double& x, double& y, double& z) {
  const double rc = r * std::cos(lat);
  x = rc * std::cos(lon);
  y = rc * std::sin(lon);
  z = r * std::sin(lat);
}

void CartesianToSpherical(double x, double y, double z, double& r, double& lon, double& lat) {
  // rho cannot be negative, which keeps the latitude between -pi/2 and pi/2.
  const double rho = std::sqrt(x * x + y * y);
  r = std::sqrt(rho * rho + z * z);
  lat = ArcTan2(z, rho);
  lon = ArcTan2(y, x);
  if (lon < 0.0) lon += TwoPi;
}

void ObserverGeocentric(double phi, double heightMetres, double& rhoSinPhi, double& rhoCosPhi) {
  const double e = EarthEccentricity;
  const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
  // 1 / n is the ellipsoid's radius of curvature in the prime vertical, in equatorial radii. On
  // the equator at sea level the results are rhoCosPhi = 1 and rhoSinPhi = 0.
  const double n = std::sqrt(1.0 - (e * sinPhi) * (e * sinPhi));
  const double h = heightMetres * 0.001 / EarthEquatorialRadiusKm;
  rhoCosPhi = cosPhi / n + h * cosPhi;
  rhoSinPhi = (1.0 - e * e) * sinPhi / n + h * sinPhi;
}

// ---- Apparent place -----------------------------------------------------------------------

namespace {

std::string UpperCase(std::string text) {
  // Only ASCII letters change; other bytes pass through as they are.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Names in upper case; BodyNumber knows only those marked, the German ones and "SUN".
struct BodyName {
  const char* Text;
  Body Value;
  // The flag keeps the two lookups apart: for "Neptune" BodyNumber gives 0, the Moon, while
  // BodyByName gives Neptune. Setting it on an English name would change BodyNumber's answer.
  bool KnownToBodyNumber;
};
constexpr BodyName BodyNames[] = {
    {"MERKUR", Body::Mercury, true},  {"VENUS", Body::Venus, true},
    {"SONNE", Body::Sun, true},       {"SUN", Body::Sun, true},
    {"MARS", Body::Mars, true},       {"JUPITER", Body::Jupiter, true},
    {"SATURN", Body::Saturn, true},   {"URANUS", Body::Uranus, true},
    {"NEPTUN", Body::Neptune, true},  {"PLUTO", Body::Pluto, true},
    {"MERCURY", Body::Mercury, false}, {"NEPTUNE", Body::Neptune, false},
    {"MOON", Body::Moon, false},
};

}  // namespace

int BodyNumber(const std::string& name) {
  const std::string upper = UpperCase(name);
  for (const BodyName& n : BodyNames)
    if (n.KnownToBodyNumber && upper == n.Text) return static_cast<int>(n.Value);
  return static_cast<int>(Body::Moon);  // every other name is the Moon
}

std::optional<Body> BodyByName(const std::string& name) {
  const std::string upper = UpperCase(name);
  for (const BodyName& n : BodyNames)
    if (upper == n.Text) return n.Value;
  return std::nullopt;
}

void TopocentricShift(double alpha, double delta, double theta, double rhoCosPhi,
                      double rhoSinPhi, double r, double& alphaTopo, double& deltaTopo) {
  const double h = theta - alpha;
  // The Earth's equatorial radius over the body's distance, so r must be in AU and not zero.
  const double sinPi = std::sin(SolarParallax) / r;
  // q is the component of the observer-to-body vector along the body's geocentric meridian, in
  // units of r. Both arctangents divide by it and rely on its being positive, which holds while
  // cos(delta) is larger than the parallax term.
  const double q = std::cos(delta) - rhoCosPhi * sinPi * std::cos(h);
  const double dAlpha = std::atan(-rhoCosPhi * sinPi * std::sin(h) / q);
  deltaTopo = std::atan((std::sin(delta) - rhoSinPhi * sinPi) * std::cos(dAlpha) / q);
  alphaTopo = alpha + dAlpha;
}

void EquatorialToHorizontal(double alpha, double delta, double theta, double cosPhi,
                            double sinPhi, double& azimuth, double& altitude) {
  const double h = theta - alpha;
  const double sinD = std::sin(delta), cosD = std::cos(delta), cosH = std::cos(h);
  altitude = ArcSin(sinD * sinPhi + cosD * cosPhi * cosH);
  // Half-angle form, counted from the south point towards the west.
  azimuth = 2.0 * std::atan(cosD * std::sin(h) / (std::cos(altitude) - (sinD * cosPhi - cosD * sinPhi * cosH)));
}

namespace {

SeriesPosition BodySeries(Body body, double t) {
  switch (body) {
    case Body::Moon: return MoonSeries(t);
    case Body::Mercury: return MercurySeries(t);
    case Body::Venus: return VenusSeries(t);
    case Body::Mars: return MarsSeries(t);
    case Body::Jupiter: return JupiterSeries(t);
    case Body::Saturn: return SaturnSeries(t);
    case Body::Uranus: return UranusSeries(t);
    case Body::Neptune: return NeptuneSeries(t);
    // Pluto and any number outside the enumeration end here. The Sun would too, so the caller must
    // handle it before calling.
    default: return PlutoSeries(t);
  }
}

}  // namespace

BodyPositionResult BodyPosition(const CalendarDate& date, const PolarCoords& observer, int body,
                                double time, double height) {
  return BodyPosition(date, observer, static_cast<Body>(body), time, height);
}

BodyPositionResult BodyPosition(const CalendarDate& date, const PolarCoords& observer, Body body,
                                double time, double height) {
  return BodyPositionAtTerrestrialTime(date, observer, body, time, height, 0.0);
}

BodyPositionResult BodyPositionAtTerrestrialTime(const CalendarDate& date, const PolarCoords& observer, Body body,
                                                 double time, double height, double ttMinusUtSeconds) {
  const double phi = observer.Latitude;
  double rhoSinPhi, rhoCosPhi;
  ObserverGeocentric(phi, height, rhoSinPhi, rhoCosPhi);

  // Adding 1 to an hh.mm value moves only the hours. 23.30 becomes 24.30, which JulianDate and
  // LocalSiderealTime carry past midnight.
  const double clock1 = time + 1.0;  // the clock of the zone UT + 1 h
  const double jd = JulianDate(date, clock1);
  // The TT offset enters only here, in the argument of the series and of the precession; the
  // sidereal time below keeps the UT clock.
  const double t = (jd + ttMinusUtSeconds / SecondsPerDay - J2000JulianDate) / DaysPerJulianCentury;
  const Matrix3 toJ2000 = PrecessionMatrix(t, 0.0);
  const double theta = LocalSiderealTime(date, clock1, observer.Longitude);
  // Zero centuries, the J2000 obliquity, because the vector has already been precessed to J2000
  // when it is turned to the equator.
  const ObliquityValues eps = Obliquity(0.0);

  double xo, yo, zo;
  SphericalToCartesian(std::sqrt(rhoSinPhi * rhoSinPhi + rhoCosPhi * rhoCosPhi), theta, phi, xo, yo, zo);

  const SeriesPosition sun = SunSeries(t);
  double xs, ys, zs;
  SphericalToCartesian(sun.R, sun.L, sun.B, xs, ys, zs);

  SeriesPosition p = sun;
  if (body != Body::Sun) p = BodySeries(body, t);
  while (p.L > TwoPi) p.L -= TwoPi;
  while (p.L < 0.0) p.L += TwoPi;
  while (p.B > Pi / 2.0) p.B -= Pi;
  while (p.B < -Pi / 2.0) p.B += Pi;

  double x, y, z;
  if (body == Body::Sun) {
    x = xs;
    y = ys;
    z = zs;
  } else {
    SphericalToCartesian(p.R, p.L, p.B, x, y, z);
    // The geocentric Sun is the heliocentric Earth reversed, so adding it moves the origin from
    // the Sun to the Earth. The Moon's series is used as geocentric already. The sum must come
    // before the precession, while both vectors are in the frame of date.
    if (body != Body::Moon) {  // heliocentric planet to geocentric
      x += xs;
      y += ys;
      z += zs;
    }
  }
  ApplyMatrix(toJ2000, x, y, z);

  double r = p.R;  // the Moon keeps its series distance
  if (body != Body::Moon) r = std::sqrt(x * x + y * y + z * z);

  BodyPositionResult out;
  double unused, lon, lat;
  // Read the ecliptic angles now: EclipticToEquatorial overwrites y and z.
  CartesianToSpherical(x, y, z, unused, lon, lat);
  out.EclipticPolar = PolarCoords{r, lon, lat};
  out.EclipticVector = PolarToVector(out.EclipticPolar);

  EclipticToEquatorial(y, z, eps.SinEpsilon, eps.CosEpsilon);
  double alpha, delta;
  CartesianToSpherical(x, y, z, unused, alpha, delta);
  out.EquatorialPolar = PolarCoords{r, alpha, delta};
  out.EquatorialVector = PolarToVector(out.EquatorialPolar);

  out.HourAngle = theta - alpha;
  // Both angles lie in [0, 2pi), so one added turn is enough.
  if (out.HourAngle < 0.0) out.HourAngle += TwoPi;

  // The observer's vector is in Earth radii and is scaled to AU first. Only the length of the
  // difference is used, so its direction does not matter.
  const double dx = xo / EarthRadiiPerAU - x;
  const double dy = yo / EarthRadiiPerAU - y;
  const double dz = zo / EarthRadiiPerAU - z;
  const double topoDistance = std::sqrt(dx * dx + dy * dy + dz * dz);

  double alphaTopo, deltaTopo;
  TopocentricShift(alpha, delta, theta, rhoCosPhi, rhoSinPhi, r, alphaTopo, deltaTopo);
  out.TopocentricPolar = PolarCoords{topoDistance, alphaTopo, deltaTopo};
  out.TopocentricVector = PolarToVector(out.TopocentricPolar);

  out.TopocentricHourAngle = theta - alphaTopo;
  if (out.TopocentricHourAngle < 0.0) out.TopocentricHourAngle += TwoPi;

  double azimuth, altitude;
  // The shifted angles go in, so the altitude includes parallax; no refraction is added.
  EquatorialToHorizontal(alphaTopo, deltaTopo, theta, std::cos(phi), std::sin(phi), azimuth, altitude);
  out.HorizontalPolar = PolarCoords{topoDistance, azimuth, altitude};
  out.HorizontalVector = PolarToVector(out.HorizontalPolar);
  return out;
}

// ---- Calendar and clock validity --------------------------------------------------------

int DaysInMonth(int month, int year) {
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month != 2) return Days[month - 1];
  const bool julianLeap = year % 4 == 0;
  // 1500 is a leap year by the Julian rule, 1700 is not by the Gregorian one, and 2000 is. The
  // remainder tests also hold for negative years, since -4 % 4 is 0.
  const bool leap = year < 1582 ? julianLeap : julianLeap && (year % 100 != 0 || year % 400 == 0);
  return leap ? 29 : 28;
}

bool DateExists(const CalendarDate& date) {
  if (date.Year < FirstCalendarYear || date.Year > LastCalendarYear) return false;
  // A month outside 1..12 has 0 days, so every day number fails here and the month needs no test
  // of its own.
  if (date.Day < 1 || date.Day > DaysInMonth(date.Month, date.Year)) return false;
  return !(date.Year == 1582 && date.Month == 10 && date.Day >= 5 && date.Day <= 14);
}

bool IsClockValue(double t) {
  // Written as a negated range because comparisons with NaN are false, so NaN is turned away too.
  if (!(t >= 0.0 && t < 24.0)) return false;
  // The minutes carry the rounding of the decimal fraction (23.60 may come out as
  // 59.99999999999979): a margin far below a tenth of a minute keeps x.60 out.
  const double minutes = (t - std::trunc(t)) * 100.0;
  return minutes < 60.0 - 1e-9;
}
