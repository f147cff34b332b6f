/*
 * Checks the helpers a platefit session leans on: the name of the results file, the padding of
 * typed dates and times, the test for JPEG names and sizes, the star table and the planet
 * positions. Typed text stays text throughout, so the cases fix exact strings, odd input included.
 * Angles pass through the library in radians and are turned into degrees or arcseconds just for
 * comparing. No test here opens a file or a window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "astro/Spherical.hpp"
#include "platefit/Program.hpp"

namespace {

constexpr double Deg = RadiansPerDegree;

// Expected is the whole name without an extension. Time is the text as the observer typed it,
// before any padding.
struct FileNameCase {
  const char* Location;
  const char* Observer;
  const char* Day;
  const char* Month;
  const char* Year;
  const char* Time;
  const char* Expected;
};

TEST(ResultFileName, BuiltFromPlaceObserverDateAndTime) {
  // The time digits are the padded text with its point dropped: "8.30" gives "08.30", then "0830".
  // A comma does not count as a point, so "20,30" first gains ".00" and ends as "20,3000".
  const FileNameCase cases[] = {
      {"Hamburg", "GroupA", "05", "03", "2009", "20.00", "Hamburg(GroupA)050320092000UT"},
      {"Hamburg", "GroupA", "05", "03", "2009", "8.30", "Hamburg(GroupA)050320090830UT"},
      {"Hamburg", "GroupA", "05", "03", "2009", "9", "Hamburg(GroupA)050320090900UT"},
      {"Hamburg", "GroupA", "05", "03", "2009", "20", "Hamburg(GroupA)050320092000UT"},
      {"Hamburg", "GroupA", "05", "03", "2009", "20,30", "Hamburg(GroupA)0503200920,3000UT"},
      {"Hamburg", "GroupA", "12", "11", "1999", "0.5", "Hamburg(GroupA)12111999005UT"},
      {"", "", "03", "05", "2009", "20.00", "()030520092000UT"},
      // A "/" must not lead into another folder.
      {"../etc/x", "A/B", "03", "05", "2009", "20.00", ".._etc_x(A_B)030520092000UT"},
  };
  for (const FileNameCase& c : cases) {
    EXPECT_EQ(BuildResultFileName(c.Location, c.Observer, c.Day, c.Month, c.Year, c.Time),
              c.Expected)
        << c.Time;
  }
}

// A one-digit hour gets a zero in front and a text without a point gets ".00", but minutes are not
// filled up: "9.5" stays "09.5".
TEST(ResultFileName, TimeTextWithPoint) {
  EXPECT_EQ(TimeTextWithPoint("20"), "20.00");
  EXPECT_EQ(TimeTextWithPoint("9.30"), "09.30");
  EXPECT_EQ(TimeTextWithPoint("9.5"), "09.5");
  EXPECT_EQ(TimeTextWithPoint("20.30"), "20.30");
  EXPECT_EQ(TimeTextWithPoint("9"), "09.00");
}

// A single character alone is padded; an empty text stays empty, so a missing answer does not turn
// into "0".
TEST(DateTexts, DayAndMonthGetTwoCharacters) {
  EXPECT_EQ(PadDayOrMonth("5"), "05");
  EXPECT_EQ(PadDayOrMonth("12"), "12");
  EXPECT_EQ(PadDayOrMonth("7"), "07");
  EXPECT_EQ(PadDayOrMonth("012"), "012");
  EXPECT_EQ(PadDayOrMonth(""), "");
}

TEST(PictureKind, JpegByExtensionAnyCase) {
  EXPECT_TRUE(IsJpegName("moon.JPEG"));
  EXPECT_TRUE(IsJpegName("Moon.jpg"));
  EXPECT_TRUE(IsJpegName("a/b.Jpg"));
  EXPECT_FALSE(IsJpegName("moon.bmp"));
  EXPECT_FALSE(IsJpegName("moonjpg"));
  // Only the first 255 characters count.
  EXPECT_FALSE(IsJpegName(std::string(255, 'a') + ".jpg"));
}

TEST(PictureKind, SizesTheDecoderKnows) {
  for (int s : {1, 2, 4, 8}) EXPECT_TRUE(IsPictureScale(s)) << s;
  for (int s : {0, -1, 3, 16, 5}) EXPECT_FALSE(IsPictureScale(s)) << s;
}

// The built-in stars against their published J2000.0 places (ICRS, Hipparcos new
// reduction, as listed by SIMBAD). Regulus stands about 36 arcseconds from it: the table's
// Regulus is a known deviation, kept until it is mended on its own.
TEST(StarTable, TheFiveStarsAgainstTheirPublishedJ2000Places) {
  // The sign stands apart from the degrees because an integer 0 could not carry a minus.
  struct Row {
    const char* Name;
    int RaH, RaM;
    double RaS;
    int DecSign, DecD, DecM;
    double DecS;
    double ToleranceArcsec;
  };
  const Row rows[] = {
      {"REGULUS", 10, 8, 22.31099, +1, 11, 58, 1.9516, 40.0},
      {"CASTOR", 7, 34, 35.87319, +1, 31, 53, 17.8160, 1.0},
      {"POLLUX", 7, 45, 18.94987, +1, 28, 1, 34.3160, 1.0},
      {"ALDEBARAN", 4, 35, 55.23907, +1, 16, 30, 33.4885, 1.0},
      {"ANTARES", 16, 29, 24.45970, -1, 26, 25, 55.2094, 1.0},
  };
  const auto& table = BuiltInStars();
  double largest = 0, regulus = 0;
  for (int i = 0; i < 5; ++i) {
    const Row& r = rows[i];
    // Hours become degrees by the factor 15: Regulus at 10h 8m 22.31s is 10.13953 h, or 152.093
    // degrees.
    const double ra = (r.RaH + r.RaM / 60.0 + r.RaS / 3600.0) * 15.0 * Deg;
    // The sign multiplies the finished sum, so minutes and seconds count southwards too: Antares
    // comes to -26.432 degrees.
    const double dec = r.DecSign * (r.DecD + r.DecM / 60.0 + r.DecS / 3600.0) * Deg;
    // Rows and table are paired by index, so reordering the table fails here before the distances
    // mislead.
    EXPECT_EQ(table[i].Name, r.Name);
    EXPECT_EQ(table[i].Position.Radius, 1.0);
    const double error =
        AngularDistance(table[i].Position.Longitude, table[i].Position.Latitude, ra, dec) / Deg *
        3600.0;
    EXPECT_LT(error, r.ToleranceArcsec) << r.Name;
    // Regulus is kept out of the maximum, which would otherwise report its deviation alone.
    if (i == 0) {
      regulus = error;
    } else {
      largest = std::max(largest, error);
    }
  }
  // Together with the tolerance of 40 in its row this pins Regulus between 30 and 40 arcseconds,
  // so a changed table entry fails here.
  EXPECT_GT(regulus, 30.0) << "Regulus as the table has it";
  std::printf("built-in stars: 4 cases within 1\", largest error %.2f arcsec; Regulus %.1f arcsec off\n",
              largest, regulus);
}

TEST(StarTable, NamesMatchWholeAndWithoutCase) {
  const auto& table = BuiltInStars();
  // An assertion that stops the test, since the next line dereferences the pointer.
  ASSERT_NE(FindStar(table, "antares"), nullptr);
  EXPECT_EQ(FindStar(table, "antares")->Name, "ANTARES");
  EXPECT_EQ(FindStar(table, "Aldebaran")->Name, "ALDEBARAN");
  EXPECT_EQ(FindStar(table, "REGULUS")->Name, "REGULUS");
  // Blanks are not trimmed: one trailing space is enough to miss the star.
  EXPECT_EQ(FindStar(table, "Regulus "), nullptr);
  EXPECT_EQ(FindStar(table, "Spica"), nullptr);
  EXPECT_EQ(FindStar(table, ""), nullptr);
}

// Planet references come from the series: the same numbers as BodyPosition's geocentric
// equatorial result, and where the sky had them that night.
TEST(PlanetReference, GeocentricEquatorialPositionOfTheNamedPlanet) {
  // Day, month, year: 3 May 2009.
  const CalendarDate date{3, 5, 2009};
  const PolarCoords hamburg{1.0, 10.0 * Deg, 53.55 * Deg};
  const PolarCoords saturn = PlanetPosition("Saturn", date, hamburg, 20.00);
  const BodyPositionResult direct = BodyPosition(date, hamburg, Body::Saturn, 20.00, 0.0);
  // Exact equality is intended, as both sides must come from the same calculation; a tolerance
  // would hide a second, slightly different one.
  EXPECT_EQ(saturn.Longitude, direct.EquatorialPolar.Longitude);
  EXPECT_EQ(saturn.Latitude, direct.EquatorialPolar.Latitude);
  // Saturn stood in Leo, close to the program's default typed position of that night.
  EXPECT_NEAR(saturn.Longitude / Deg, 166.98, 0.3);
  EXPECT_NEAR(saturn.Latitude / Deg, 7.97, 0.3);
  // An unknown planet name is the Moon.
  const PolarCoords moon = PlanetPosition("Mond", date, hamburg, 20.00);
  EXPECT_EQ(moon.Longitude, BodyPosition(date, hamburg, Body::Moon, 20.00, 0.0).EquatorialPolar.Longitude);
}

}  // namespace
