// The evaluation drawn on the window: the arcs of the angles at the two references, on a
// black screen, checked pixel by pixel against the angles the picture shows.
#include <gtest/gtest.h>

#include <cmath>

#include "astro/Vectors.hpp"
#include "platefit/EvaluationDrawing.hpp"
#include "tests/platefit/PlatefitSession.hpp"
#include "window/Drawing.hpp"

namespace {

constexpr double Deg = RadiansPerDegree;

// A LightRed pixel within one pixel of the point at `radius` and `degrees` (counter-
// clockwise from the right, y upwards) around the screen point (cx, cy).
bool RedNear(int cx, int cy, double radius, double degrees) {
  const int x = cx + int(std::lround(radius * std::cos(degrees * Deg)));
  const int y = cy - int(std::lround(radius * std::sin(degrees * Deg)));
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (SurfacePixel(x + dx, y + dy) == Screen.Palette[LightRed]) return true;
  return false;
}

struct ArcCase {
  const char* Name;
  int Dx2, Dy2, Dx3, Dy3;  // references 2 and the Moon from reference 1, screen pixels
  std::vector<double> In1, Out1, In2, Out2;  // degrees on and off the arc at 1 and at 2
};

TEST(EvaluationDrawing, AngleArcsOfRadiusHundredBetweenTheDirections) {
  PlatefitSession session;  // the window and its surface
  InitPalette();
  ASSERT_GT(MaxY(), 500) << "the arcs are drawn below the result block";
  const int x0 = 200, y0 = MaxY() - 150;
  const ArcCase cases[] = {
      // Reference 2 to the right, the Moon above their middle: 0..45 at 1, 135..180 at 2.
      {"Moon above the middle", 200, 0, 100, -100,
       {2, 22, 43}, {-10, 55, 90, 200, 330}, {137, 158, 178}, {125, 190, 0, 270}},
      // Directions 354.3 and 5.7 at reference 1: the arc runs through 0 degrees, not round
      // the long way; at reference 2 from 90 to 174.3.
      {"arc through 0 degrees", 200, 20, 200, -20,
       {357, 0, 3}, {12, 90, 180, 340}, {95, 130, 170}, {80, 185, 270}},
  };
  for (const ArcCase& c : cases) {
    SetFill(255, Black, Black);
    FillBar(0, 0, MaxX() + 1, MaxY() + 1);
    Measurement m;
    m.Pic.OffsetX = 50;  // the circles are relative to the picture
    m.Pic.OffsetY = 40;
    m.Refs[0].Position = PolarCoords{1, 150 * Deg, 10 * Deg};
    m.Refs[1].Position = PolarCoords{1, 148 * Deg, 10 * Deg};
    m.At(Target::Ref1) = Circle{x0 - 50, y0 - 40, 5};
    m.At(Target::Ref2) = Circle{x0 - 50 + c.Dx2, y0 - 40 + c.Dy2, 5};
    m.At(Target::Moon) = Circle{x0 - 50 + c.Dx3, y0 - 40 + c.Dy3, 5};
    const EvaluationState e = Evaluate(m);
    ASSERT_NE(e.Outcome, EvaluationOutcome::SameCentres) << c.Name;
    DrawEvaluation(m, e);
    const int x2 = x0 + c.Dx2, y2 = y0 + c.Dy2;
    for (double a : c.In1) EXPECT_TRUE(RedNear(x0, y0, 100, a)) << c.Name << ": at 1, " << a;
    for (double a : c.Out1) EXPECT_FALSE(RedNear(x0, y0, 100, a)) << c.Name << ": at 1, " << a;
    for (double a : c.In2) EXPECT_TRUE(RedNear(x2, y2, 100, a)) << c.Name << ": at 2, " << a;
    for (double a : c.Out2) EXPECT_FALSE(RedNear(x2, y2, 100, a)) << c.Name << ": at 2, " << a;
    // Of radius 100: nothing inside or outside it along the middle of each arc.
    const double mid1 = c.In1[1], mid2 = c.In2[1];
    for (double r : {92.0, 108.0}) {
      EXPECT_FALSE(RedNear(x0, y0, r, mid1)) << c.Name << ": radius " << r << " at 1";
      EXPECT_FALSE(RedNear(x2, y2, r, mid2)) << c.Name << ": radius " << r << " at 2";
    }
  }
}

// With one centre for both references there are no directions: no arc, only the lines.
TEST(EvaluationDrawing, SameCentresDrawNoArc) {
  PlatefitSession session;
  InitPalette();
  SetFill(255, Black, Black);
  FillBar(0, 0, MaxX() + 1, MaxY() + 1);
  Measurement m;
  m.Refs[0].Position = PolarCoords{1, 150 * Deg, 10 * Deg};
  m.Refs[1].Position = PolarCoords{1, 148 * Deg, 10 * Deg};
  const int x0 = 300, y0 = MaxY() - 150;
  m.At(Target::Ref1) = Circle{x0, y0, 5};
  m.At(Target::Ref2) = Circle{x0, y0, 9};
  m.At(Target::Moon) = Circle{x0 + 80, y0 - 60, 5};
  const EvaluationState e = Evaluate(m);
  ASSERT_EQ(e.Outcome, EvaluationOutcome::SameCentres);
  DrawEvaluation(m, e);
  for (int a = 0; a < 360; a += 15) EXPECT_FALSE(RedNear(x0, y0, 100, a)) << a;
}

// The triangle's sides cross the result block: no LightRed pixel of them within the rows
// of the white lines, up to half a character right of each line.
TEST(EvaluationDrawing, TheResultBlockLiesOnADarkBoxOverTheTriangle) {
  PlatefitSession session;
  InitPalette();
  SetTextBackground(Black);
  SetFont("Courier", 12, 0);
  SetFill(255, Black, Black);
  FillBar(0, 0, MaxX() + 1, MaxY() + 1);
  Measurement m;
  m.Lang = Language::English;
  m.Refs[0].Name = "Mars";
  m.Refs[1].Name = "Regulus";
  m.Refs[0].Position = PolarCoords{1, 150 * Deg, 13 * Deg};
  m.Refs[1].Position = PolarCoords{1, 152.1 * Deg, 11.96 * Deg};
  // Sides from the lower left and the lower right up through the block's rows.
  m.At(Target::Ref1) = Circle{5, 420, 5};
  m.At(Target::Ref2) = Circle{330, 5, 5};
  m.At(Target::Moon) = Circle{420, 430, 5};
  const EvaluationState e = Evaluate(m);
  ASSERT_EQ(e.Outcome, EvaluationOutcome::Solved);
  DrawEvaluation(m, e);
  const int h = Screen.CharHeight, w = Screen.CharWidth;
  int checked = 0;
  for (const ResultLine& line : ResultLines(e, "Mars", "Regulus", m.Lang, m.ResultFileName)) {
    if (line.Colour != LineColour::White) continue;
    const int right = int(line.Text.size()) * w + w / 2;
    for (int y = (line.Row - 1) * h; y < line.Row * h; ++y) {
      for (int x = 0; x < right; ++x) {
        ++checked;
        ASSERT_NE(SurfacePixel(x, y), Screen.Palette[LightRed]) << "row " << line.Row << " at " << x << ", " << y;
      }
    }
  }
  EXPECT_GT(checked, 10000);
}

}  // namespace
