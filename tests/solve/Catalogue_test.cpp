// The star file's lines, proper motion to the date, the search by place, and the
// installed file itself where the package is there (skipped with a message where not).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "solve/Catalogue.hpp"
#include "solve/TangentFit.hpp"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Arcsecond = Pi / (180.0 * 3600.0);

// Lines made up for the test in the file's columns.
struct LineCase {
  const char* Name;
  const char* Line;
  double RaHours, DecDegrees, PmRa, PmDec, Magnitude;
  const char* StarName;
};

const LineCase Lines[] = {
    {"named", "101530.25 +203015.5 -000120.0+000045.500012.3 03.2500.50G2 0            , gam Tst, Testa",
     10 + 15 / 60.0 + 30.25 / 3600.0, 20 + 30 / 60.0 + 15.5 / 3600.0, -120.0, 45.5, 3.25, "gam Tst"},
    {"common_name_only", "000001.00 -891959.9 +000000.0-000010.000001.0 -1.0001.00K0 0            , , Farpole",
     1.0 / 3600.0, -(89 + 19 / 60.0 + 59.9 / 3600.0), 0.0, -10.0, -1.0, "Farpole"},
    {"no_name", "235959.99 +000000.0 +001000.0+000000.000000.5 08.97 0.20A0 0", 23 + 59 / 60.0 + 59.99 / 3600.0,
     0.0, 1000.0, 0.0, 8.97, "J235959.9+000000"},
};

class CatalogueLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CatalogueLine, ReadsTheColumns) {
  const LineCase& c = GetParam();
  const auto star = solve::ParseCatalogueLine(c.Line);
  ASSERT_TRUE(star.has_value());
  EXPECT_NEAR(star->Ra, c.RaHours * Pi / 12.0, 1e-12);
  EXPECT_NEAR(star->Dec, c.DecDegrees * Pi / 180.0, 1e-12);
  EXPECT_DOUBLE_EQ(star->PmRa, c.PmRa);
  EXPECT_DOUBLE_EQ(star->PmDec, c.PmDec);
  EXPECT_DOUBLE_EQ(star->Magnitude, c.Magnitude);
  EXPECT_EQ(star->Name, c.StarName);
}

INSTANTIATE_TEST_SUITE_P(Lines, CatalogueLine, ::testing::ValuesIn(Lines),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CatalogueLine, RefusesWhatIsNotAStar) {
  const char* bad[] = {
      "# a comment line that is long enough to be taken for a star if it were read at all",
      "",
      "101530.25 +203015.5 -000120.0",                                                     // too short
      "106030.25 +203015.5 -000120.0+000045.500012.3 03.2500.50G2 0",                      // minute 60
      "101530.25 +913015.5 -000120.0+000045.500012.3 03.2500.50G2 0",                      // beyond the pole
      "101530.25 *203015.5 -000120.0+000045.500012.3 03.2500.50G2 0",                      // no sign
      "101530.25 +203015.5 -0001x0.0+000045.500012.3 03.2500.50G2 0",                      // not a number
      "101530.25 +203015.5 -000120.0+000045.500012.3   nan00.50G2 0",                      // not finite
  };
  for (const char* line : bad) EXPECT_FALSE(solve::ParseCatalogueLine(line).has_value()) << line;
  std::istringstream text(std::string(Lines[0].Line) + "\n" + bad[3] + "\n# note\n" + Lines[2].Line + "\r\n");
  const solve::CatalogueRead read = solve::ReadCatalogue(text, "test");
  EXPECT_EQ(read.Stars.Stars.size(), 2u);
  EXPECT_EQ(read.SkippedLines, 1);
}

struct MotionCase {
  const char* Name;
  double Ra, Dec;       // degrees
  double PmRa, PmDec;   // mas/yr
  double Year;
  double DeltaRaSeconds, DeltaDecSeconds;  // expected, arc seconds of RA and declination
};

// Over a century a motion of 1"/yr is 100"; along the sky, so in RA divided by cos(dec).
const MotionCase Motions[] = {
    {"north_on_the_equator", 30.0, 0.0, 0.0, 1000.0, 2100.0, 0.0, 100.0},
    {"east_at_60_degrees", 100.0, 60.0, 1000.0, 0.0, 2100.0, 200.0, 0.0},
    {"back_in_time", 250.0, -30.0, -500.0, 800.0, 1950.0, 500.0 * 50 / 1000.0 / std::cos(Pi / 6), -40.0},
};

class ProperMotion : public ::testing::TestWithParam<MotionCase> {};

TEST_P(ProperMotion, MovesTheStarAlongTheSky) {
  const MotionCase& c = GetParam();
  solve::CatalogueStar star;
  star.Ra = c.Ra * Pi / 180.0;
  star.Dec = c.Dec * Pi / 180.0;
  star.PmRa = c.PmRa;
  star.PmDec = c.PmDec;
  double ra = 0, dec = 0;
  solve::PlaceAtEpoch(star, c.Year, ra, dec);
  // The motion along the tangent's great circle leaves the parallel by the square of
  // its angle times tan(dec) / 2: 0.04" for 100" at 60 degrees.
  EXPECT_NEAR((ra - star.Ra) / Arcsecond, c.DeltaRaSeconds, 0.01);
  EXPECT_NEAR((dec - star.Dec) / Arcsecond, c.DeltaDecSeconds, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Motions, ProperMotion, ::testing::ValuesIn(Motions),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(StarsNear, FindsTheStarsWithinTheRadiusBrightestFirst) {
  solve::Catalogue c;
  const double places[][3] = {{10.0, 10.0, 5.0}, {10.5, 10.0, 2.0}, {12.5, 10.0, 1.0}, {10.0, 11.9, 7.0}, {10.0, 10.2, 9.5}};
  for (const auto& p : places) {
    solve::CatalogueStar s;
    s.Ra = p[0] * Pi / 180;
    s.Dec = p[1] * Pi / 180;
    s.Magnitude = p[2];
    c.Stars.push_back(s);
  }
  const std::vector<int> found = solve::StarsNear(c, 10.0 * Pi / 180, 10.0 * Pi / 180, 2.0 * Pi / 180, 9.0);
  EXPECT_EQ(found, (std::vector<int>{1, 0, 3}));
}

TEST(InstalledCatalogue, HoldsTheBrightSkyWithProperMotions) {
  const std::string path = solve::FindCatalogueFile();
  if (path.empty()) GTEST_SKIP() << "no star catalogue installed (Debian package " << solve::CataloguePackage << ")";
  const solve::CatalogueLoad load = solve::LoadCatalogue(path);
  ASSERT_TRUE(load.Ok()) << load.Problem;
  EXPECT_GT(load.Stars.Stars.size(), 100000u);
  // Sirius, the brightest star: RA 6h45m09s, Dec -16 deg 43', 1.2"/yr to the south-west.
  const solve::CatalogueStar* brightest = &load.Stars.Stars[0];
  for (const solve::CatalogueStar& s : load.Stars.Stars) {
    if (s.Magnitude < brightest->Magnitude) brightest = &s;
  }
  EXPECT_LT(solve::SkyDistance(brightest->Ra, brightest->Dec, (6 + 45 / 60.0 + 9 / 3600.0) * Pi / 12,
                               -(16 + 43 / 60.0) * Pi / 180),
            60 * Arcsecond);
  EXPECT_LT(brightest->PmDec, -1000.0);
  EXPECT_LT(brightest->PmRa, -400.0);
}

}  // namespace
