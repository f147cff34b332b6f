// Which dates and clock values exist: DaysInMonth, DateExists and IsClockValue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "astro/Spherical.hpp"

namespace {

CalendarDate Date(int year, int month, int day) { return CalendarDate{day, month, year}; }

// The length of every month of every year is the step of the Julian date from its first
// day to the first of the next month, as the calendar routine counts it. (January and
// February of -4712 are left out: the routine's year count is negative there.)
TEST(DaysInMonth, EveryMonthAgreesWithTheJulianDateFrom4711To9999) {
  int months = 0;
  int worst = 0;
  for (int year = -4711; year <= LastCalendarYear; ++year) {
    for (int month = 1; month <= 12; ++month) {
      if (year == 1582 && month == 10) continue;  // the month of the reform, below
      const CalendarDate next = month == 12 ? Date(year + 1, 1, 1) : Date(year, month + 1, 1);
      const double step = JulianDate(next, 1.0) - JulianDate(Date(year, month, 1), 1.0);
      const int difference =
          std::abs(static_cast<int>(std::lround(step)) - DaysInMonth(month, year));
      worst = std::max(worst, difference);
      if (difference != 0) ADD_FAILURE() << year << "-" << month << ": " << step << " days";
      ++months;
    }
  }
  // October 1582: Julian to the 4th, Gregorian from the 15th.
  EXPECT_EQ(JulianDate(Date(1582, 10, 15), 1.0) - JulianDate(Date(1582, 10, 4), 1.0), 1.0);
  EXPECT_EQ(DaysInMonth(10, 1582), 31);
  std::printf("DaysInMonth: %d months, largest difference %d days\n", months, worst);
}

TEST(DaysInMonth, LeapYearsAndMonthsOutsideTheYear) {
  struct Case {
    int Month;
    int Year;
    int Days;
  };
  const Case cases[] = {
      {2, 2023, 28}, {2, 2024, 29}, {2, 1900, 28}, {2, 2000, 29}, {2, 1500, 29},
      {2, 1600, 29}, {2, 1700, 28}, {2, 0, 29},    {2, -1, 28},   {2, -4712, 29},
      {4, 2009, 30}, {12, 9999, 31}, {0, 2009, 0},  {13, 2009, 0}, {-1, 2009, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DaysInMonth(c.Month, c.Year), c.Days) << c.Year << "-" << c.Month;
  }
}

TEST(DateExists, TableOfDates) {
  struct Case {
    const char* Name;
    CalendarDate D;
    bool Exists;
  };
  const Case cases[] = {
      {"29 February 2024", Date(2024, 2, 29), true},
      {"29 February 2023", Date(2023, 2, 29), false},
      {"30 February 2024", Date(2024, 2, 30), false},
      {"31 April", Date(2009, 4, 30 + 1), false},
      {"day 0", Date(2009, 5, 0), false},
      {"day 32", Date(2009, 5, 32), false},
      {"month 13", Date(2009, 13, 1), false},
      {"month 0", Date(2009, 0, 1), false},
      {"first year", Date(-4712, 1, 1), true},
      {"before the first year", Date(-4713, 12, 31), false},
      {"last year", Date(9999, 12, 31), true},
      {"after the last year", Date(10000, 1, 1), false},
      {"4 October 1582", Date(1582, 10, 4), true},
      {"5 October 1582", Date(1582, 10, 5), false},
      {"14 October 1582", Date(1582, 10, 14), false},
      {"15 October 1582", Date(1582, 10, 15), true},
      {"31 October 1582", Date(1582, 10, 31), true},
  };
  for (const Case& c : cases) EXPECT_EQ(DateExists(c.D), c.Exists) << c.Name;
}

TEST(IsClockValue, TableOfClockValues) {
  struct Case {
    double T;
    bool Valid;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.0, true},     {-0.0, true},     {20.30, true},   {23.59, true},  {23.595, true},
      {0.59, true},    {12.0, true},     {24.00, false},  {20.75, false}, {20.60, false},
      {23.60, false},  {0.60, false},    {99.99, false},  {-5.0, false},  {-0.30, false},
      {1e308, false},  {inf, false},     {-inf, false},
      {std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsClockValue(c.T), c.Valid) << c.T;
  // Every x.60 of the day is refused, every x.59 taken, however the fraction rounds.
  for (int hour = 0; hour < 24; ++hour) {
    EXPECT_FALSE(IsClockValue(hour + 0.60)) << hour << ".60";
    EXPECT_TRUE(IsClockValue(hour + 0.59)) << hour << ".59";
    EXPECT_TRUE(IsClockValue(hour + 0.599)) << hour << ".599";
  }
}

}  // namespace
