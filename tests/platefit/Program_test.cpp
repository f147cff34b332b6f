#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "astro/AstrRout.hpp"
#include "platefit/Program.hpp"

namespace {

constexpr double Deg = RadiansPerDegree;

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

TEST(ResultFileName, TimeTextWithPoint) {
  EXPECT_EQ(TimeTextWithPoint("20"), "20.00");
  EXPECT_EQ(TimeTextWithPoint("9.30"), "09.30");
  EXPECT_EQ(TimeTextWithPoint("9.5"), "09.5");
  EXPECT_EQ(TimeTextWithPoint("20.30"), "20.30");
  EXPECT_EQ(TimeTextWithPoint("9"), "09.00");
}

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

TEST(StarTable, TheFiveStarsFromTheirAngleTexts) {
  struct Row {
    const char* Name;
    double RaDeg;
    double DecDeg;
  };
  const Row rows[] = {
      {"REGULUS", (10 + 8 / 60.0 + 24.595 / 3600) * 15, 11 + 57 / 60.0 + 47.456 / 3600},
      {"CASTOR", (7 + 34 / 60.0 + 35.848 / 3600) * 15, 31 + 53 / 60.0 + 17.655 / 3600},
      {"POLLUX", (7 + 45 / 60.0 + 18.906 / 3600) * 15, 28 + 1 / 60.0 + 34.272 / 3600},
      {"ALDEBARAN", (4 + 35 / 60.0 + 55.240 / 3600) * 15, 16.509250},
      {"ANTARES", (16 + 29 / 60.0 + 24.439 / 3600) * 15, -26.432000},
  };
  const auto table = BuiltInStars();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(table[i].Name, rows[i].Name);
    EXPECT_EQ(table[i].Position.Radius, 1.0);
    EXPECT_NEAR(table[i].Position.Longitude, rows[i].RaDeg * Deg, 1e-12) << rows[i].Name;
    EXPECT_NEAR(table[i].Position.Latitude, rows[i].DecDeg * Deg, 1e-12) << rows[i].Name;
  }
}

TEST(StarTable, NamesMatchWholeAndWithoutCase) {
  const auto table = BuiltInStars();
  ASSERT_NE(FindStar(table, "antares"), nullptr);
  EXPECT_EQ(FindStar(table, "antares")->Name, "ANTARES");
  EXPECT_EQ(FindStar(table, "Aldebaran")->Name, "ALDEBARAN");
  EXPECT_EQ(FindStar(table, "REGULUS")->Name, "REGULUS");
  EXPECT_EQ(FindStar(table, "Regulus "), nullptr);
  EXPECT_EQ(FindStar(table, "Spica"), nullptr);
  EXPECT_EQ(FindStar(table, ""), nullptr);
}

// Planet references come from the series: the same numbers as BodyPosition's geocentric
// equatorial result, and where the sky had them that night.
TEST(PlanetReference, GeocentricEquatorialPositionOfTheNamedPlanet) {
  const CalendarDate date{3, 5, 2009};
  const PolarCoords hamburg{1.0, 10.0 * Deg, 53.55 * Deg};
  const PolarCoords saturn = PlanetPosition("Saturn", date, hamburg, 20.00);
  const BodyPositionResult direct = BodyPosition(date, hamburg, 6, 20.00, 0.0);
  EXPECT_EQ(saturn.Longitude, direct.EquatorialPolar.Longitude);
  EXPECT_EQ(saturn.Latitude, direct.EquatorialPolar.Latitude);
  // Saturn stood in Leo, close to the program's default typed position of that night.
  EXPECT_NEAR(saturn.Longitude / Deg, 166.98, 0.3);
  EXPECT_NEAR(saturn.Latitude / Deg, 7.97, 0.3);
  // An unknown planet name is the Moon.
  const PolarCoords moon = PlanetPosition("Mond", date, hamburg, 20.00);
  EXPECT_EQ(moon.Longitude, BodyPosition(date, hamburg, 0, 20.00, 0.0).EquatorialPolar.Longitude);
}

}  // namespace
