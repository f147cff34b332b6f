// The limb's cubic form of the fitting plane against the mapping itself: WCSLIB's
// projection of a plate about circles near and far from its tangent point, at the scales of
// a wide field and of a telescope; and the mappings a cubic cannot follow, which it hands
// back to the mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "astro/Constants.hpp"
#include "measure/PlaneMapping.hpp"
#include "measure/TangentPlane.hpp"

namespace {

struct ExpansionCase {
  const char* Name;
  double ArcsecPerPixel;
  double OffEast, OffNorth;  // degrees: the circle from the plate's tangent point
  double RotationDegrees;
  double Radius;  // pixels
};

const ExpansionCase Cases[] = {
    {"wide field, on the axis", 30.0, 0.0, 0.0, 0.0, 31.0},
    {"wide field, 5 degrees off", 30.0, 3.5, -3.5, 37.0, 47.0},
    {"wide lens, 30 degrees off", 120.0, 25.0, 17.0, 10.0, 12.0},
    {"camera lens, 4 degrees off", 9.36, -4.0, 2.6, 0.0, 150.0},
    {"telescope, a Moon of 880 px", 1.064, 0.4, -0.2, 200.0, 1144.0},
    {"telescope, a Moon of 2000 px", 0.468, -0.5, 0.3, 0.0, 2600.0},
    {"small Moon, 15 px", 62.4, 2.0, 1.0, 0.0, 20.0},
};

TEST(LimbPlane, TheCubicFollowsTheProjectionWithinAThousandthOfAPixel) {
  double largest = 0.0;
  int points = 0;
  std::mt19937 random(7);
  for (const ExpansionCase& k : Cases) {
    const double ra = 161.0 * RadiansPerDegree, dec = 11.0 * RadiansPerDegree;
    const PlateSolution plate = ApproximatePlate(ra, dec, 3000.0, 2000.0, k.ArcsecPerPixel, k.RotationDegrees);
    const double perDegree = 3600.0 / k.ArcsecPerPixel;
    // Roughly where the offset lies (the exact place does not matter, only that it is far out).
    const double x0 = 3000.0 + k.OffEast * perDegree, y0 = 2000.0 + k.OffNorth * perDegree;
    const PlaneMapping mapping = SkyPlaneAbout(plate, x0, y0);
    const PlanePoint c = mapping.ToPlane(x0, y0), e = mapping.ToPlane(x0 + 1.0, y0);
    const double scale = std::hypot(e.X - c.X, e.Y - c.Y);
    const LimbPlane plane(mapping, x0, y0, k.Radius, scale);
    ASSERT_TRUE(plane.Expanded()) << k.Name << ": misses by " << plane.LargestMiss() << " px";
    EXPECT_LT(plane.LargestMiss(), LimbPlaneTolerance) << k.Name;
    std::uniform_real_distribution<double> radius(0.0, 1.7 * k.Radius), angle(0.0, TwoPi);
    double worst = 0.0;
    for (int i = 0; i < 400; ++i) {
      const double r = radius(random), a = angle(random);
      const double x = x0 + r * std::cos(a), y = y0 + r * std::sin(a);
      const PlanePoint exact = mapping.ToPlane(x, y), cubic = plane.ToPlane(x, y);
      worst = std::max(worst, std::hypot(cubic.X - exact.X, cubic.Y - exact.Y) / scale);
      ++points;
    }
    EXPECT_LT(worst, LimbPlaneTolerance) << k.Name;
    largest = std::max(largest, worst);
    // The way back is the mapping's own.
    const PlanePoint back = plane.ToPixel(c.X, c.Y);
    EXPECT_NEAR(back.X, x0, 1e-6) << k.Name;
    EXPECT_NEAR(back.Y, y0, 1e-6) << k.Name;
  }
  std::printf("limb plane: %d points, largest miss of the cubic %.2e px\n", points, largest);
}

TEST(LimbPlane, WhatACubicCannotFollowGoesThroughTheMapping) {
  struct Case {
    const char* Name;
    PlaneMapping Mapping;
  } cases[] = {
      // A ripple of 0.05 px every 20 px: no cubic over 100 px follows it.
      {"ripple", PlaneMapping{[](double x, double y) { return PlanePoint{x + 0.05 * std::sin(x / 3.0), y}; },
                              [](double u, double v) { return PlanePoint{u, v}; }}},
      // No plane beyond x = 560: NaN there.
      {"ends", PlaneMapping{[](double x, double y) {
                              return x > 560.0 ? PlanePoint{std::nan(""), std::nan("")} : PlanePoint{x, y};
                            },
                            [](double u, double v) { return PlanePoint{u, v}; }}},
  };
  for (const Case& k : cases) {
    const LimbPlane plane(k.Mapping, 500.0, 400.0, 60.0, 1.0);
    EXPECT_FALSE(plane.Expanded()) << k.Name;
    for (double x = 400.0; x <= 600.0; x += 7.3) {
      const PlanePoint exact = k.Mapping.ToPlane(x, 410.0), used = plane.ToPlane(x, 410.0);
      if (std::isnan(exact.X)) {
        EXPECT_TRUE(std::isnan(used.X)) << k.Name << " at " << x;
      } else {
        EXPECT_EQ(used.X, exact.X) << k.Name << " at " << x;
        EXPECT_EQ(used.Y, exact.Y) << k.Name << " at " << x;
      }
    }
  }
  // No mapping: the pixels themselves.
  const PlaneMapping none;
  const LimbPlane identity(none, 500.0, 400.0, 60.0, 1.0);
  EXPECT_FALSE(identity.Expanded());
  EXPECT_EQ(identity.ToPlane(512.25, 377.5).X, 512.25);
  EXPECT_EQ(identity.ToPlane(512.25, 377.5).Y, 377.5);
}

}  // namespace
