// The example photographs' sky (examples/platefit/CameraSky) against the clock check
// (measure/ClockCheck): two implementations of what a camera records, one straight from
// ERFA and the series evaluated a light time earlier, the other undoing the stars'
// aberration and carrying the Moon forward by its rate. A camera whose clock is off by a
// known amount must be read as off by that amount; and the stars' aberration must be the
// Earth's velocity over the speed of light, undone exactly by InStarsFrame.
#include <gtest/gtest.h>

#include <erfam.h>

#include <cmath>
#include <cstdio>

#include "astro/Constants.hpp"
#include "astro/Spherical.hpp"
#include "examples/platefit/CameraSky.hpp"
#include "measure/ClockCheck.hpp"

namespace {

constexpr double Deg = RadiansPerDegree;

struct ClockCase {
  const char* Name;
  CalendarDate Date;
  double StatedClock;  // hh.mm the picture's time says
  double TrueClock;    // hh.mm the camera took it
  double LatitudeDeg, LongitudeDeg;
  double LateSeconds;  // the picture's time minus the true one
};

TEST(CameraSky, TheClockCheckReadsTheCamerasClockError) {
  const ClockCase cases[] = {
      {"crescent, right clock", {29, 5, 2009}, 20.00, 20.00, 53.55, 10.0, 0.0},
      {"Kiel, 30 s late", {3, 5, 2009}, 20.00, 19.595, 54.325, 10.133, 30.0},
      {"Windhoek, a minute early", {3, 5, 2009}, 20.00, 20.01, -22.57, 17.084, -60.0},
      {"Quito, late evening", {3, 5, 2009}, 23.30, 23.30, -0.18, -78.468, 0.0},
      {"Perth 2021, two minutes late", {12, 3, 2021}, 11.02, 11.00, -31.95, 115.86, 120.0},
      {"Tromso 1995, right clock", {7, 11, 1995}, 3.15, 3.15, 69.65, 18.956, 0.0},
  };
  for (const ClockCase& c : cases) {
    const PolarCoords observer{1.0, c.LongitudeDeg * Deg, c.LatitudeDeg * Deg};
    const CameraSky sky = CameraSkyAt(c.Date, c.TrueClock, observer);
    const CameraMoon moon = MoonOnPicture(sky);
    const PolarCoords measured = InStarsFrame(sky, moon.Seen.Longitude, moon.Seen.Latitude);
    const ClockReading r = CheckClock(measured.Longitude, measured.Latitude, 0.0, c.Date, HhMmToHours(c.StatedClock),
                                      observer.Latitude, observer.Longitude);
    std::printf("%-30s light time %.3f s, clock read %+.3f s (%+.3f\" across the motion)\n", c.Name,
                moon.LightTimeSeconds, r.ErrorSeconds, r.AcrossArcsec);
    // The check divides by the Moon's rate at the stated instant: over minutes the rate
    // changes by a part in a thousand or so.
    EXPECT_NEAR(r.ErrorSeconds, c.LateSeconds, 0.05 + 0.002 * std::fabs(c.LateSeconds)) << c.Name;
    // Off along the motion only: in two minutes the Moon's path bends by less than this.
    EXPECT_LT(std::fabs(r.AcrossArcsec), 0.1) << c.Name;
    EXPECT_GT(moon.LightTimeSeconds, 1.15) << c.Name;
    EXPECT_LT(moon.LightTimeSeconds, 1.40) << c.Name;
  }
}

TEST(CameraSky, StarsAreDisplacedByTheEarthsVelocityAndTakenBack) {
  const CameraSky sky = CameraSkyAt({29, 5, 2009}, 20.00, PolarCoords{1.0, 10.0 * Deg, 53.55 * Deg});
  const double v = std::sqrt(sky.EarthVelocity[0] * sky.EarthVelocity[0] + sky.EarthVelocity[1] * sky.EarthVelocity[1] +
                             sky.EarthVelocity[2] * sky.EarthVelocity[2]);
  const Vector apex = MakeVector(sky.EarthVelocity[0] / v, sky.EarthVelocity[1] / v, sky.EarthVelocity[2] / v);
  const PolarCoords apexPlace = VectorToPolar(apex);
  struct Place {
    const char* Name;
    double Ra, Dec;
  };
  const Place places[] = {
      {"Regulus", 152.1025 * Deg, 11.9632 * Deg},
      {"epsilon Leonis", 146.4628 * Deg, 23.7742 * Deg},
      {"the pole", 0.0, 89.9 * Deg},
      {"90 deg from the apex", apexPlace.Longitude + Pi / 2, 0.0},
      {"near the apex", apexPlace.Longitude, apexPlace.Latitude + 1.0 * Deg},
  };
  for (const Place& p : places) {
    const PolarCoords seen = Aberrated(sky, p.Ra, p.Dec);
    const double shift = AngularDistance(p.Ra, p.Dec, seen.Longitude, seen.Latitude);
    const Vector d = PolarToVector(PolarCoords{1.0, p.Ra, p.Dec});
    const double sinFromApex = std::sin(AngleBetween(d, apex));
    // v sin(theta) to first order; the second-order terms are below 0.01".
    EXPECT_NEAR(shift * ArcsecondsPerRadian, v * sinFromApex * ArcsecondsPerRadian, 0.01) << p.Name;
    // Towards the apex: the seen place is nearer to it.
    EXPECT_LE(AngleBetween(PolarToVector(PolarCoords{1.0, seen.Longitude, seen.Latitude}), apex),
              AngleBetween(d, apex))
        << p.Name;
    const PolarCoords back = InStarsFrame(sky, seen.Longitude, seen.Latitude);
    EXPECT_LT(AngularDistance(back.Longitude, back.Latitude, p.Ra, p.Dec), 1e-12) << p.Name;
  }
  // The Earth's orbital speed, about 29.3 km/s at the end of May.
  EXPECT_NEAR(v * ERFA_CMPS / 1000.0, 29.4, 0.3);
}

}  // namespace
