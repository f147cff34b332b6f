// The plate from all stars on the fitting screen: where each matched star's mark, name and
// magnified residual go for a picture's scale and offset (worked by hand), the drawn
// pixels on a black screen, and the hint line's texts in both languages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platefit/StarsDrawing.hpp"
#include "tests/platefit/PlatefitSession.hpp"
#include "window/Drawing.hpp"

namespace {

// Builds a matched star by hand. Position and residual are both in picture pixels, so the screen's
// scale and offset come in later, in StarMarks or DrawStarMarks.
solve::FittedStar Star(const char* name, double x, double y, double rx, double ry, bool rejected = false) {
  solve::FittedStar s;
  s.Name = name;
  s.X = x;
  s.Y = y;
  s.ResidualX = rx;
  s.ResidualY = ry;
  s.Rejected = rejected;
  return s;
}

// A mark is the picture place divided by the scale, rounded, then moved by the offset. The
// residual's end adds the magnified residual before the same division, so a smaller view shortens
// the line too: at half size (18.2 - 0.3 * 200) / 2 = -20.9 -> -21, + 30 = 9.
TEST(StarsDrawing, MarksAtTheShownPixelsWithTheResidualsMagnified) {
  solve::PlateSolution p;
  // The second star lies near the left edge and is rejected: its mark or its residual's end can
  // fall at a negative x (-12 at full size), and the expected marks keep such places unclipped.
  p.Stars = {Star("alp Tst", 401.2, 200.6, 0.10, -0.05), Star("J010203.4+050607", 18.2, 1003.0, -0.3, 0.2, true)};
  struct Case {
    const char* Name;
    int Scale, OffsetX, OffsetY, Magnification;
    std::vector<StarMark> Expected;
  };
  const Case cases[] = {
      // 401.2 / 1 + 0 = 401; the residual 0.1 * 100 = 10 pixels: 411.2 -> 411.
      {"full size", 1, 0, 0, 100,
       {{401, 201, 411, 196, false, "alp Tst"}, {18, 1003, -12, 1023, true, "J010203.4+050607"}}},
      // 401.2 / 2 = 200.6 -> 201, + 30; (401.2 + 20) / 2 = 210.6 -> 211, + 30; halves
      // away from zero: 1003 / 2 = 501.5 -> 502.
      {"half size, moved", 2, 30, -10, 200,
       {{231, 90, 241, 85, false, "alp Tst"}, {39, 492, 9, 512, true, "J010203.4+050607"}}},
      {"an eighth, no magnification", 8, -5, 7, 1,
       {{45, 32, 45, 32, false, "alp Tst"}, {-3, 132, -3, 132, true, "J010203.4+050607"}}},
  };
  for (const Case& c : cases) {
    Picture pic;
    pic.Scale = c.Scale;
    pic.OffsetX = c.OffsetX;
    pic.OffsetY = c.OffsetY;
    const std::vector<StarMark> marks = StarMarks(pic, p, c.Magnification);
    // Stops the test on a differing count, since the loop below indexes both lists by the marks'
    // size.
    ASSERT_EQ(marks.size(), c.Expected.size()) << c.Name;
    for (std::size_t i = 0; i < marks.size(); ++i) {
      const StarMark &got = marks[i], &want = c.Expected[i];
      EXPECT_EQ(got.X, want.X) << c.Name << " " << i;
      EXPECT_EQ(got.Y, want.Y) << c.Name << " " << i;
      EXPECT_EQ(got.EndX, want.EndX) << c.Name << " " << i;
      EXPECT_EQ(got.EndY, want.EndY) << c.Name << " " << i;
      EXPECT_EQ(got.Rejected, want.Rejected) << c.Name << " " << i;
      EXPECT_EQ(got.Name, want.Name) << c.Name << " " << i;
    }
  }
}

TEST(StarsDrawing, TheMagnificationDrawsTheRmsResidualAboutTwentyPixelsLong) {
  struct Case {
    double RmsPixels;
    int Scale, Expected;
  };
  const Case cases[] = {
      {0.2, 1, 100},     // 20 / 0.2 = 100
      {0.3, 1, 50},      // 66.7: the step below
      {0.3, 4, 200},     // 266.7
      {0.03, 8, 5000},   // 5333
      {0.7, 2, 50},      // 57.1
      {50.0, 1, 1},      // never below 1
      {1e-6, 1, 100000}, // never above 100000
      {0.0, 1, 100000},  // no residual: the largest
  };
  for (const Case& c : cases) {
    solve::PlateSolution p;
    p.RmsPixels = c.RmsPixels;
    EXPECT_EQ(ResidualMagnification(p, c.Scale), c.Expected) << c.RmsPixels << " at scale " << c.Scale;
  }
}

TEST(StarsDrawing, CirclesNamesCrossesAndResidualsInTheScreensColours) {
  PlatefitSession session;  // the window and its surface
  InitPalette();
  SetTextBackground(Black);
  SetFill(255, Black, Black);
  // The surface must be black first, or pixels left from the session could pass for marks or spoil
  // the checks just past the lines' ends.
  FillBar(0, 0, MaxX() + 1, MaxY() + 1);
  StarSolution s;
  s.Solved = true;
  s.Observed.RmsPixels = 0.2;  // residuals x100 at full size
  // Each residual lies along one axis, so its line covers whole pixels and its end is exact: (270,
  // 200) for the first star, (500, 380) for the second.
  s.Observed.Stars = {Star("alp Tst", 300.0, 200.0, -0.3, 0.0), Star("bet Tst", 500.0, 400.0, 0.0, -0.2, true)};
  Picture pic;
  DrawStarMarks(pic, s);
  // The circle's fourth extreme point, (294, 200), is not among those checked: the White residual
  // runs over it.
  const auto colour = [](int x, int y) { return SurfacePixel(x, y); };
  // The circle of radius 6 about (300, 200): its extreme points, not its centre.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{306, 200}, {300, 194}, {300, 206}})
    EXPECT_EQ(colour(x, y), Screen.Palette[Yellow]) << x << ", " << y;
  // Its residual, 0.3 x 100 = 30 pixels to the left, a White line from the star.
  for (int x : {300, 290, 280, 270}) EXPECT_EQ(colour(x, 200), Screen.Palette[White]) << x;
  // One pixel past the end, which pins the line's length to 30 and not merely to at least 30.
  EXPECT_NE(colour(269, 200), Screen.Palette[White]);
  // The rejected star: a LightRed cross, its residual 20 pixels up.
  for (int d : {-6, -3, 3, 6}) {
    // Both diagonals out to 6 pixels. The centre is left out, as the White residual starts there.
    EXPECT_EQ(colour(500 + d, 400 + d), Screen.Palette[LightRed]) << d;
    EXPECT_EQ(colour(500 + d, 400 - d), Screen.Palette[LightRed]) << d;
  }
  for (int y : {399, 390, 380}) EXPECT_EQ(colour(500, y), Screen.Palette[White]) << y;
  EXPECT_NE(colour(500, 379), Screen.Palette[White]);
  // The names right of their marks, the text's middle on the star's row.
  EXPECT_TRUE(TextShown(300 + 9, 200 + Screen.CharHeight / 2, 0, "alp Tst", Yellow));
  EXPECT_TRUE(TextShown(500 + 9, 400 + Screen.CharHeight / 2, 0, "bet Tst", LightRed));
}

TEST(StarsDrawing, TheHintLineSaysWhatWasFoundOrWhatIsMissing) {
  StarSolution solved;
  solved.Solved = true;
  solved.Detected = 41;
  // The text counts Used, 23, and not the list's 25 entries, which include the rejected stars.
  solved.Observed.Stars.resize(25);  // two of them rejected
  solved.Observed.Used = 23;
  solved.Observed.RmsArcsec = 0.837;
  // At scale 2 this gives 20 * 2 / 0.21 = 190, so the step below, x100, stands in the text.
  solved.Observed.RmsPixels = 0.21;
  solved.Observed.SipOrder = 2;
  EXPECT_EQ(StarsHintText(solved, 2, Language::English),
            " Stars: 23 of 41 detected identified, rms residual 0.84\", SIP order 2, residuals magnified x100");
  // The texts are Latin-1, one byte a letter. The literal is split after \xDF because a hex escape
  // would take the following e as another digit.
  EXPECT_EQ(StarsHintText(solved, 2, Language::German),
            " Sterne: 23 von 41 erkannten bestimmt, mittlere Abweichung 0.84\", SIP-Ordnung 2, "
            "Abweichungen vergr\xF6\xDF" "ert x100");

  StarSolution few;
  few.Detected = 3;
  StarSolution many;
  many.Detected = 27;
  // The problem follows from the counts alone: solved is None, 3 detected is under the 5 needed,
  // 27 is enough but unmatched.
  EXPECT_EQ(ProblemOf(solved), StarsProblem::None);
  EXPECT_EQ(ProblemOf(few), StarsProblem::TooFewStars);
  EXPECT_EQ(ProblemOf(many), StarsProblem::Unmatched);
  struct Case {
    StarsProblem Problem;
    const StarSolution* Stars;
    const char* English;
    const char* German;
  };
  // From NoCatalogue on, the solution passed is only a filler: its star count does not appear in
  // the texts.
  const Case cases[] = {
      {StarsProblem::TooFewStars, &few, " No star solution: only 3 stars detected, at least 5 are needed",
       " Keine Sternl\xF6sung: nur 3 Sterne erkannt, mindestens 5 n\xF6tig"},
      {StarsProblem::Unmatched, &many,
       " No star solution: 27 stars detected, not identified where the Moon puts the field: check the time, site, "
       "focal length",
       " Keine Sternl\xF6sung: 27 Sterne erkannt, keine im Katalog bestimmt, wo der Mond das Feld hinlegt: Zeit, "
       "Ort, Brennweite?"},
      {StarsProblem::NoCatalogue, &few, " No star solution: no star catalogue; it comes with the package kstars-data",
       " Keine Sternl\xF6sung: kein Sternkatalog; er kommt mit dem Paket kstars-data"},
      {StarsProblem::CatalogueUnreadable, &few,
       " No star solution: the star catalogue cannot be read: /data/st\xE4rs.dat",
       " Keine Sternl\xF6sung: der Sternkatalog ist nicht lesbar: /data/st\xE4rs.dat"},
      {StarsProblem::PictureUnreadable, &few, " No star solution: the picture's values cannot be read again",
       " Keine Sternl\xF6sung: die Werte des Bildes sind nicht mehr lesbar"},
      {StarsProblem::NoMoon, &few, " No star solution: no Moon found; confirm the Moon's circle first",
       " Keine Sternl\xF6sung: kein Mond gefunden; erst den Mondkreis best\xE4tigen"},
  };
  for (const Case& c : cases) {
    // The path goes in as UTF-8 (\xC3\xA4) and must come out as Latin-1 (\xE4) like the rest of
    // the line. Only the unreadable catalogue's text shows it.
    EXPECT_EQ(StarsProblemText(c.Problem, *c.Stars, "/data/st\xC3\xA4rs.dat", Language::English), c.English);
    EXPECT_EQ(StarsProblemText(c.Problem, *c.Stars, "/data/st\xC3\xA4rs.dat", Language::German), c.German);
    // Each fits on the hint line.
    EXPECT_LE(StarsProblemText(c.Problem, *c.Stars, "/x", Language::German).size(), 128u);
    // With one byte a letter, size() counts the characters shown. The short path leaves the fixed
    // wording as what is measured.
    EXPECT_LE(StarsProblemText(c.Problem, *c.Stars, "/x", Language::English).size(), 128u);
  }
}

}  // namespace
