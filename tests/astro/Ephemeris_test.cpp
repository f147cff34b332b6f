// Accuracy of the series and of BodyPosition against the Swiss Ephemeris (DE431),
// 400 instants over 1900-2100, from tests/astro/data/ephemeris_reference.csv
// (made by tools/make-ephemeris-reference.py). The reference is geometric and is
// evaluated at the library's Julian date taken as TT, as the library has no Delta T,
// light time, aberration or nutation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "astro/Spherical.hpp"
#include "astro/SunToJupiterSeries.hpp"
#include "astro/SaturnToMoonSeries.hpp"

namespace {

constexpr double ArcsecPerRadian = 206264.80624709636;

struct ReferenceRow {
  CalendarDate Date;
  double Clock = 0.0;
  double Jd = 0.0;
  int Body = 0;
  std::string Frame;
  double Lon = 0.0;  // degrees
  double Lat = 0.0;  // degrees
  double Dist = 0.0; // AU
};

const std::vector<ReferenceRow>& Reference() {
  static const std::vector<ReferenceRow> rows = [] {
    std::vector<ReferenceRow> out;
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/data/ephemeris_reference.csv");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#' || line.rfind("year", 0) == 0) continue;
      std::replace(line.begin(), line.end(), ',', ' ');
      std::istringstream fields(line);
      ReferenceRow r;
      fields >> r.Date.Year >> r.Date.Month >> r.Date.Day >> r.Clock >> r.Jd >> r.Body >> r.Frame >> r.Lon >>
          r.Lat >> r.Dist;
      if (fields) out.push_back(r);
    }
    return out;
  }();
  return rows;
}

const char* const BodyNames[] = {"Moon",    "Mercury", "Venus",  "Sun",     "Mars",
                                 "Jupiter", "Saturn",  "Uranus", "Neptune", "Pluto"};

// Largest errors allowed, arcsec: 1.5 times those measured for these published series
// with an independent implementation over the same 400 instants.
constexpr double AllowedArcsec[] = {1.5 * 3.8, 1.5 * 4.0, 1.5 * 6.5, 1.5 * 2.8, 1.5 * 7.2,
                                    1.5 * 5.5, 1.5 * 6.6, 1.5 * 7.8, 1.5 * 19.7, 1.5 * 12.4};
// Each series in its own frame: 1.5 times the largest errors measured with this library
// when the reference was made (the geocentric bounds above would hide a fault of a
// series whose geocentric error is dominated by another).
constexpr double AllowedSeriesArcsec[] = {1.5 * 3.2, 1.5 * 2.2, 1.5 * 2.0, 1.5 * 2.5, 1.5 * 1.9,
                                          1.5 * 4.5, 1.5 * 6.1, 1.5 * 7.2, 1.5 * 19.3, 1.5 * 11.9};
constexpr double AllowedRelativeDistance = 1.5 * 4e-5;

struct Worst {
  int Cases = 0;
  double Arcsec = 0.0;
  double RelativeDistance = 0.0;
};

void Report(const char* what, int body, const Worst& w, const double (&allowed)[10]) {
  const bool pass = w.Arcsec <= allowed[body] && w.RelativeDistance <= AllowedRelativeDistance;
  std::printf("%s: %s %s, %d cases, max error %.1f arcsec, max relative distance error %.1e\n",
              pass ? "PASS" : "FAIL", BodyNames[body], what, w.Cases, w.Arcsec, w.RelativeDistance);
  EXPECT_EQ(w.Cases, 400) << BodyNames[body];
  EXPECT_LE(w.Arcsec, allowed[body]) << BodyNames[body];
  EXPECT_LE(w.RelativeDistance, AllowedRelativeDistance) << BodyNames[body];
}

void Take(Worst& w, double lon, double lat, double r, const ReferenceRow& ref) {
  const double err = AngularDistance(lon, lat, ref.Lon * RadiansPerDegree, ref.Lat * RadiansPerDegree);
  w.Cases += 1;
  w.Arcsec = std::max(w.Arcsec, err * ArcsecPerRadian);
  w.RelativeDistance = std::max(w.RelativeDistance, std::fabs(r - ref.Dist) / ref.Dist);
}

TEST(Ephemeris, ReferenceFileIsComplete) {
  ASSERT_EQ(Reference().size(), 8000u);
  // The Julian dates of the reference are those the library computes for date and clock.
  for (const ReferenceRow& r : Reference())
    ASSERT_NEAR(JulianDate(r.Date, r.Clock + 1.0), r.Jd, 1e-7) << r.Date.Year << "-" << r.Date.Month;
}

TEST(Ephemeris, BodyPositionGeocentricEquatorialJ2000) {
  Worst worst[10];
  const PolarCoords observer{1.0, 13.4 * RadiansPerDegree, 52.5 * RadiansPerDegree};
  for (const ReferenceRow& r : Reference()) {
    if (r.Frame != "j2000") continue;
    const BodyPositionResult p = BodyPosition(r.Date, observer, r.Body, r.Clock, 0.0);
    Take(worst[r.Body], p.EquatorialPolar.Longitude, p.EquatorialPolar.Latitude, p.EquatorialPolar.Radius, r);
  }
  for (int body = 0; body < 10; ++body) Report("geocentric J2000.0", body, worst[body], AllowedArcsec);
}

// Each series alone, in its own frame (mean ecliptic and equinox of date), so that a
// fault shows in the series that has it.
TEST(Ephemeris, EachSeriesInItsOwnFrame) {
  SeriesPosition (*const series[])(double) = {MoonSeries,    MercurySeries, VenusSeries,
                                              SunSeries,     MarsSeries,    JupiterSeries,
                                              SaturnSeries,  UranusSeries,  NeptuneSeries,
                                              PlutoSeries};
  Worst worst[10];
  for (const ReferenceRow& r : Reference()) {
    if (r.Frame != "date") continue;
    const double t = (JulianDate(r.Date, r.Clock + 1.0) - 2451545.0) / 36525.0;
    const SeriesPosition p = series[r.Body](t);
    Take(worst[r.Body], p.L, p.B, p.R, r);
  }
  for (int body = 0; body < 10; ++body)
    Report(body == 0 || body == 3 ? "series, geocentric of date" : "series, heliocentric of date", body,
           worst[body], AllowedSeriesArcsec);
}

}  // namespace
