// TT from the typed UT: TAI - UTC of the published leap-second table (IERS, USNO's
// tai-utc.dat) for 1960 on, Delta T values of the historical record (Morrison and
// Stephenson 2004; the Astronomical Almanac) before, and the bodies' places against the
// Swiss Ephemeris reference (tests/astro/data), whose instants are TT.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "astro/Constants.hpp"
#include "astro/Spherical.hpp"
#include "astro/TimeScales.hpp"

namespace {

struct UtcCase {
  const char* Name;
  CalendarDate Date;
  double Clock;       // hh.mm UTC
  double TtMinusUtc;  // seconds: TAI - UTC of the table + 32.184
};

// TAI - UTC from the table as published; the 1960s offsets drift: 1.4178180 s +
// (MJD - 37300) x 0.001296 s from 1960 January 1, 4.2131700 s + (MJD - 39126) x 0.002592 s
// from 1968 February 1.
const UtcCase UtcCases[] = {
    {"first day of UTC", {1, 1, 1960}, 0.00, 1.4178180 + (36934.0 - 37300.0) * 0.001296 + 32.184},
    {"1970, the drifting offset", {1, 1, 1970}, 0.00, 4.2131700 + (40587.0 - 39126.0) * 0.002592 + 32.184},
    {"1970 at noon", {1, 1, 1970}, 12.00, 4.2131700 + (40587.5 - 39126.0) * 0.002592 + 32.184},
    {"whole seconds from 1972", {1, 1, 1972}, 0.00, 10.0 + 32.184},
    {"before the leap second of 1972 June 30", {30, 6, 1972}, 23.59, 10.0 + 32.184},
    {"after it", {1, 7, 1972}, 0.00, 11.0 + 32.184},
    {"1999", {1, 1, 1999}, 0.00, 32.0 + 32.184},
    {"the example's instant", {3, 5, 2009}, 20.00, 34.0 + 32.184},
    {"before the leap second of 2016 December 31", {31, 12, 2016}, 23.59, 36.0 + 32.184},
    {"after it", {1, 1, 2017}, 0.00, 37.0 + 32.184},
    {"no leap second since", {1, 1, 2027}, 0.00, 37.0 + 32.184},
    {"the last year taken as UTC", {31, 12, UtcTableLastYear}, 23.59, 37.0 + 32.184},
};

TEST(TimeScales, TtMinusUtcFromTheLeapSecondTable) {
  for (const UtcCase& c : UtcCases) {
    const double jd = UtJulianDate(c.Date, HhMmToHours(c.Clock));
    EXPECT_NEAR(TtMinusUtSeconds(jd), c.TtMinusUtc, 1e-6) << c.Name;
  }
}

struct DeltaTCase {
  int Year;
  double DeltaT;     // seconds, historical record at the year's start
  double Tolerance;  // the expressions' own fit and the half month of their decimal year
};

const DeltaTCase DeltaTCases[] = {
    {-500, 17190.0, 20.0}, {0, 10580.0, 5.0},  {500, 5710.0, 5.0},  {1000, 1570.0, 5.0},
    {1500, 200.0, 5.0},    {1600, 120.0, 1.0}, {1700, 9.0, 1.0},    {1800, 13.7, 1.0},
    {1900, -2.7, 1.0},     {1950, 29.1, 1.0},
};

TEST(TimeScales, DeltaTBefore1960FollowsTheHistoricalRecord) {
  for (const DeltaTCase& c : DeltaTCases) {
    const double jd = UtJulianDate(CalendarDate{1, 1, c.Year}, 0.0);
    EXPECT_NEAR(TtMinusUtSeconds(jd), c.DeltaT, c.Tolerance) << c.Year;
    EXPECT_NEAR(DeltaTExpressionSeconds(c.Year + 0.5 / 12.0), c.DeltaT, c.Tolerance) << c.Year;
  }
}

// The expressions join without a step (as published: to 0.3 s, to a second at 2050), so a wrong
// coefficient in any span shows at one of its ends.
TEST(TimeScales, DeltaTExpressionsJoin) {
  const double joins[] = {-500, 500, 1600, 1700, 1800, 1860, 1900, 1920, 1941, 1961, 1986, 2005, 2050, 2150};
  for (double y : joins) {
    const double step = DeltaTExpressionSeconds(y) - DeltaTExpressionSeconds(y - 1e-9);
    EXPECT_LT(std::fabs(step), y == 2050 ? 1.5 : 0.3) << y;
  }
}

// Where the table and the expressions meet, the value steps no more than documented.
TEST(TimeScales, StepsWhereTheTableMeetsTheExpressions) {
  const double before1960 = TtMinusUtSeconds(UtJulianDate(CalendarDate{31, 12, 1959}, 23.9));
  const double from1960 = TtMinusUtSeconds(UtJulianDate(CalendarDate{1, 1, 1960}, 0.0));
  EXPECT_LT(std::fabs(from1960 - before1960), 0.5);
  const double last = TtMinusUtSeconds(UtJulianDate(CalendarDate{31, 12, UtcTableLastYear}, 23.9));
  const double after = TtMinusUtSeconds(UtJulianDate(CalendarDate{1, 1, UtcTableLastYear + 1}, 0.0));
  EXPECT_DOUBLE_EQ(after, DeltaTExpressionSeconds(UtcTableLastYear + 1 + 0.5 / 12.0));
  EXPECT_LT(std::fabs(after - last), 15.0);
}

TEST(TimeScales, TerrestrialJulianDateOfATypedInstant) {
  // 2009 May 3, 20:00 UTC is JD 2454955.333333 (UT); TT is 66.184 s later.
  EXPECT_NEAR(TerrestrialJulianDate(CalendarDate{3, 5, 2009}, 20.00), 2454955.0 + 20.0 / 24.0 - 0.5 + 66.184 / 86400.0,
              1e-9);
  // Hours past 24 run into the next day.
  EXPECT_NEAR(UtJulianDate(CalendarDate{3, 5, 2009}, 30.0), UtJulianDate(CalendarDate{4, 5, 2009}, 6.0), 1e-9);
}

// ---- The bodies at TT against the reference -------------------------------------------

struct ReferenceRow {
  CalendarDate Date;
  double Clock = 0.0;
  double Jd = 0.0;  // TT
  int Body = 0;
  std::string Frame;
  double Lon = 0.0, Lat = 0.0, Dist = 0.0;
};

std::vector<ReferenceRow> ReadReference() {
  std::vector<ReferenceRow> out;
  std::ifstream in(std::string(TEST_SOURCE_DIR) + "/data/ephemeris_reference.csv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("year", 0) == 0) continue;
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream fields(line);
    ReferenceRow r;
    fields >> r.Date.Year >> r.Date.Month >> r.Date.Day >> r.Clock >> r.Jd >> r.Body >> r.Frame >> r.Lon >> r.Lat >>
        r.Dist;
    if (fields && r.Frame == "j2000") out.push_back(r);
  }
  return out;
}

// The UT date and clock value hh.mm whose TT is the reference's instant.
void UtOfTerrestrial(const ReferenceRow& r, CalendarDate& date, double& clock) {
  double seconds = TtMinusUtSeconds(r.Jd);
  seconds = TtMinusUtSeconds(r.Jd - seconds / SecondsPerDay);
  double hours = HhMmToHours(r.Clock) - seconds / 3600.0;
  date = r.Date;
  if (hours < 0.0) {
    hours += 24.0;
    if (--date.Day == 0) {
      if (--date.Month == 0) {
        date.Month = 12;
        --date.Year;
      }
      date.Day = DaysInMonth(date.Month, date.Year);
    }
  }
  const double whole = std::floor(hours);
  clock = whole + (hours - whole) * 0.6;
}

const char* const BodyNames[] = {"Moon",    "Mercury", "Venus",  "Sun",     "Mars",
                                 "Jupiter", "Saturn",  "Uranus", "Neptune", "Pluto"};
// The bounds of the ephemeris test (1.5 times the errors measured at the reference's instants).
constexpr double AllowedArcsec[] = {1.5 * 3.8, 1.5 * 4.0, 1.5 * 6.5, 1.5 * 2.8, 1.5 * 7.2,
                                    1.5 * 5.5, 1.5 * 6.6, 1.5 * 7.8, 1.5 * 19.7, 1.5 * 12.4};

TEST(TimeScales, BodiesAtTheUtOfTheReferenceInstantsAreTheReferencePlaces) {
  const std::vector<ReferenceRow> rows = ReadReference();
  ASSERT_EQ(rows.size(), 4000u);
  const PolarCoords observer{1.0, 13.4 * RadiansPerDegree, 52.5 * RadiansPerDegree};
  double worst[10] = {}, worstUtAsTt[10] = {};
  int cases[10] = {};
  for (const ReferenceRow& r : rows) {
    CalendarDate date;
    double clock = 0.0;
    UtOfTerrestrial(r, date, clock);
    ASSERT_NEAR(TerrestrialJulianDate(date, clock), r.Jd, 1e-8) << r.Date.Year << "-" << r.Date.Month;
    const Body body = static_cast<Body>(r.Body);
    const PolarCoords tt = BodyPositionAtTT(date, observer, body, clock, 0.0).EquatorialPolar;
    const PolarCoords ut = BodyPosition(date, observer, body, clock, 0.0).EquatorialPolar;
    const double lon = r.Lon * RadiansPerDegree, lat = r.Lat * RadiansPerDegree;
    worst[r.Body] = std::max(worst[r.Body], AngularDistance(tt.Longitude, tt.Latitude, lon, lat) * ArcsecondsPerRadian);
    worstUtAsTt[r.Body] =
        std::max(worstUtAsTt[r.Body], AngularDistance(ut.Longitude, ut.Latitude, lon, lat) * ArcsecondsPerRadian);
    ++cases[r.Body];
  }
  for (int b = 0; b < 10; ++b) {
    std::printf("%s: %s at TT, %d cases, max error %.1f arcsec (UT taken as TT: %.1f)\n",
                worst[b] <= AllowedArcsec[b] ? "PASS" : "FAIL", BodyNames[b], cases[b], worst[b], worstUtAsTt[b]);
    EXPECT_LE(worst[b], AllowedArcsec[b]) << BodyNames[b];
  }
  // The Moon moves about 0.5" a second: with the UT clock taken as TT it misses by far more.
  EXPECT_GT(worstUtAsTt[0], 3.0 * AllowedArcsec[0]);
}

// The series go by TT, the Earth's rotation by UT: geocentric places are those of the
// TT clock, the sidereal time (hour angle plus right ascension) that of the UT clock.
TEST(TimeScales, SeriesAtTtAndRotationAtUt) {
  const CalendarDate date{3, 5, 2009};
  const PolarCoords observer{1.0, 10.0 * RadiansPerDegree, 53.55 * RadiansPerDegree};
  const double utClock = 20.00;
  const double ttClock = 20.0 + 66.184 / 60.0 / 100.0;  // 20 h 1.10307 min
  for (int b = 0; b < 10; ++b) {
    const Body body = static_cast<Body>(b);
    const BodyPositionResult atTt = BodyPositionAtTT(date, observer, body, utClock, 0.0);
    const BodyPositionResult ttClockAsUt = BodyPosition(date, observer, body, ttClock, 0.0);
    const BodyPositionResult utClockAsTt = BodyPosition(date, observer, body, utClock, 0.0);
    EXPECT_NEAR(AngleBetween(atTt.EquatorialVector, ttClockAsUt.EquatorialVector), 0.0, 1e-11) << BodyNames[b];
    const double thetaTt = std::fmod(atTt.HourAngle + atTt.EquatorialPolar.Longitude, TwoPi);
    const double thetaUt = std::fmod(utClockAsTt.HourAngle + utClockAsTt.EquatorialPolar.Longitude, TwoPi);
    EXPECT_NEAR(thetaTt, thetaUt, 1e-12) << BodyNames[b];
  }
}

}  // namespace
