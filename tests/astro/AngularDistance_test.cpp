// AngleBetween (both of its branches), AngularDistance and the hh.mm clock value.
#include <gtest/gtest.h>

#include <cmath>

#include "astro/Spherical.hpp"
#include "astro/Vectors.hpp"

namespace {

// Checks angles between vectors, angles between positions given as longitude and latitude, and
// clock values turned into hours. Cases are written in degrees and converted with Degree on the
// way in; the vector cases carry their own tolerance, since the accuracy to be had depends on the
// angle.
const double Degree = RadiansPerDegree;

Vector Direction(double lonDeg, double latDeg) {
  return PolarToVector(PolarCoords{1.0, lonDeg * Degree, latDeg * Degree});
}

struct BetweenCase {
  const char* name;
  Vector a;
  Vector b;
  double expected;  // radians
  double tolerance;
};

TEST(AngleBetween, BothBranchesAndTheEnds) {
  // Near 0 the cosine is too flat to use: at 1 arc second, 4.85e-6 rad, it differs from 1 by just
  // 1.2e-11, which leaves a double about five digits. The chord keeps the angle to 1e-20.
  const BetweenCase cases[] = {
      {"equal", Direction(30, 10), Direction(30, 10), 0.0, 0.0},
      {"opposite", MakeVector(1, 2, 3), MakeVector(-1, -2, -3), Pi, 1e-15},
      {"orthogonal", MakeVector(1, 0, 0), MakeVector(0, 5, 0), Pi / 2, 1e-15},
      {"40 degrees, cosine branch", Direction(0, 0), Direction(40, 0), 40 * Degree, 1e-15},
      {"10 degrees, chord branch", Direction(0, 0), Direction(10, 0), 10 * Degree, 1e-15},
      {"1 arc second, chord keeps it", Direction(0, 0), Direction(1.0 / 3600, 0),
       Degree / 3600, 1e-20},
      {"179.9 degrees, chord branch near pi", Direction(0, 0), Direction(179.9, 0),
       179.9 * Degree, 1e-14},
      {"lengths do not matter", MakeVector(3, 0, 0), MakeVector(0, 0, 0.25), Pi / 2, 1e-15},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(AngleBetween(c.a, c.b), c.expected, c.tolerance) << c.name;
  }
}

struct DistanceCase {
  const char* name;
  double lon1, lat1, lon2, lat2;  // degrees
  double expected;                // degrees
};

TEST(AngularDistance, TableOfCases) {
  // Longitudes 359 and 1 must give 2, not 358. The last expected value is divided by Degree
  // because the loop multiplies it again.
  const DistanceCase cases[] = {
      {"quarter of the equator", 0, 0, 90, 0, 90},
      {"pole to equator", 123, 90, 10, 0, 90},
      {"along a meridian", 50, -20, 50, 25, 45},
      {"across longitude 0", 359, 0, 1, 0, 2},
      // cos d = sin d1 sin d2 + cos d1 cos d2 cos(dA) for the default reference objects.
      {"the default reference objects", 166.9832, 7.9741, 152.1025, 11.9632,
       std::acos(std::sin(7.9741 * Degree) * std::sin(11.9632 * Degree) +
                 std::cos(7.9741 * Degree) * std::cos(11.9632 * Degree) *
                     std::cos((166.9832 - 152.1025) * Degree)) /
           Degree},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(AngularDistance(c.lon1 * Degree, c.lat1 * Degree, c.lon2 * Degree, c.lat2 * Degree),
                c.expected * Degree, 1e-13)
        << c.name;
  }
}

TEST(HhMmToHours, TableOfCases) {
  struct Case {
    double clock;
    double hours;
  };
  // The digits after the point are minutes, not a decimal fraction: 12.305 is 12 h 30.5 min, or
  // 12.50833 h. With a minus both parts count backwards, so -1.30 is -1.5.
  const Case cases[] = {
      {20.30, 20.5}, {20.45, 20.75}, {0.59, 59.0 / 60}, {-1.30, -1.5},
      {20.00, 20.0}, {12.305, 12.0 + 30.5 / 60},      {0.0, 0.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(HhMmToHours(c.clock), c.hours, 1e-12) << c.clock;
}

}  // namespace
