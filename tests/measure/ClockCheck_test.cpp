// The clock check's trust in the ephemeris, measured against the reference data of the
// astronomical tests (DE431 through the Swiss Ephemeris, 400 instants over 1900-2100):
// the Moon's geocentric error on the sky, east and north, and along and across its
// motion, against the one standard deviation the clock's sigma takes. And the stars'
// aberration as ERFA gives it: its size and its direction towards the Earth's apex.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "astro/Spherical.hpp"
#include "measure/ClockCheck.hpp"

namespace {

Vector Unit(Vector v) {
  Normalize(v);
  return v;
}

TEST(ClockCheck, EphemerisSigmaCoversTheMoonsErrorAgainstTheReference) {
  std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/tests/astro/data/ephemeris_reference.csv");
  ASSERT_TRUE(in.good());
  double sumAlong = 0.0, sumAcross = 0.0, largest = 0.0;
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line.rfind("year", 0) == 0) continue;
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream fields(line);
    CalendarDate date;
    double clock = 0.0, jd = 0.0, lon = 0.0, lat = 0.0, dist = 0.0;
    int body = 0;
    std::string frame;
    fields >> date.Year >> date.Month >> date.Day >> clock >> jd >> body >> frame >> lon >> lat >> dist;
    if (!fields || body != 0 || frame != "j2000") continue;
    // The reference at the library's date taken as TT: the series at the same argument.
    const PolarCoords observer{1.0, 0.0, 0.0};
    const BodyPositionResult now = BodyPosition(date, observer, Body::Moon, clock, 0.0);
    const BodyPositionResult later = BodyPosition(date, observer, Body::Moon, clock + 0.01, 0.0);
    const Vector ours = PolarToVector({1.0, now.EquatorialPolar.Longitude, now.EquatorialPolar.Latitude});
    const Vector next = PolarToVector({1.0, later.EquatorialPolar.Longitude, later.EquatorialPolar.Latitude});
    const Vector truth = PolarToVector({1.0, lon * RadiansPerDegree, lat * RadiansPerDegree});
    const Vector along = Unit(VectorDifference(next, ours));
    const Vector across = CrossProduct(ours, along);
    const Vector error = VectorDifference(ours, truth);
    const double a = DotProduct(error, along) * ArcsecondsPerRadian, c = DotProduct(error, across) * ArcsecondsPerRadian;
    sumAlong += a * a;
    sumAcross += c * c;
    largest = std::max(largest, std::hypot(a, c));
    ++count;
  }
  ASSERT_EQ(count, 400);
  const double rmsAlong = std::sqrt(sumAlong / count), rmsAcross = std::sqrt(sumAcross / count);
  std::printf("Moon against the reference: rms %.2f\" along its motion, %.2f\" across, largest %.2f\"\n", rmsAlong,
              rmsAcross, largest);
  // The sigma is the error's spread along the motion, rounded up, and not far above it.
  EXPECT_GE(MoonEphemerisSigmaArcsec, rmsAlong);
  EXPECT_LE(MoonEphemerisSigmaArcsec, 1.5 * std::max(rmsAlong, rmsAcross));
}

// Against the classical first-order aberration v - (v.s) s, with the Earth's velocity from
// the library's own Sun (its geocentric place differenced over an hour, in light-seconds
// per AU as the IAU gives them), for stars more than 45 degrees from the Sun, where the
// Sun's light deflection that ERFA adds stays below 0.01".
TEST(ClockCheck, StarAberrationIsTheEarthsVelocityOverTheSpeedOfLight) {
  const CalendarDate dates[] = {{21, 3, 2009}, {21, 6, 2009}, {23, 9, 2009}, {21, 12, 2009}, {3, 5, 2009}};
  constexpr double LightSecondsPerAu = 499.004783836;
  double largest = 0.0, worst = 0.0;
  for (const CalendarDate& d : dates) {
    const PolarCoords observer{1.0, 0.0, 0.0};
    // The series at TT: the UT of the check plus TT - UT.
    const double tt = 12.0 + TerrestrialMinusUniversalSeconds(d, 12.0) / 3600.0;
    const auto sun = [&](double hours) {
      const double clock = std::trunc(hours) + (hours - std::trunc(hours)) * 0.6;
      return BodyPosition(d, observer, Body::Sun, clock, 0.0).EquatorialVector;
    };
    const Vector before = sun(tt - 0.5), after = sun(tt + 0.5), now = sun(tt);
    // AU per hour to units of c; the Earth moves opposite to the Sun's geocentric motion.
    const double scale = -LightSecondsPerAu / 3600.0;
    const Vector v = MakeVector((after.X - before.X) * scale, (after.Y - before.Y) * scale, (after.Z - before.Z) * scale);
    for (int i = 0; i < 36; ++i) {
      for (int j = -8; j <= 8; ++j) {
        const Vector star = PolarToVector({1.0, i * 10.0 * RadiansPerDegree, j * 10.0 * RadiansPerDegree});
        if (AngleBetween(star, now) < 45.0 * RadiansPerDegree) continue;
        const double vs = DotProduct(v, star);
        const Vector classical = MakeVector(v.X - vs * star.X, v.Y - vs * star.Y, v.Z - vs * star.Z);
        const Vector ours = StarAberration(star, d, 12.0);
        const double apart = VectorDifference(ours, classical).Length * ArcsecondsPerRadian;
        worst = std::max(worst, apart);
        largest = std::max(largest, ours.Length * ArcsecondsPerRadian);
      }
    }
  }
  std::printf("stars' aberration: largest %.2f\", largest %.3f\" from the classical formula\n", largest, worst);
  EXPECT_GT(largest, 20.0);
  EXPECT_LT(largest, 20.5 * 1.0167 + 0.03);  // the constant of aberration at perihelion, with the deflection
  EXPECT_LT(worst, 0.05);
}

}  // namespace
