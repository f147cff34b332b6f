// Finding the Moon without help: discs and parts of discs drawn from their true circle on
// a dark sky with small stars, found as a starting circle near enough for the limb fit
// (centre within a fifth of the radius, radius within 15 %), at full size and reduced.
#include <gtest/gtest.h>

#include <cmath>

#include "measure/BrightDisc.hpp"

namespace {

struct Disc {
  double X, Y, R;
  double Lit;  // the lit part: the disc minus a disc of the same radius shifted by (1 - Lit) * 2R to the left
  float Brightness = 200.0f;
};

// Full-size grey values: sky 10, a few stars of 3 pixels, the discs.
std::vector<float> Draw(int w, int h, const std::vector<Disc>& discs) {
  std::vector<float> grey(std::size_t(w) * h, 10.0f);
  const int stars[3][2] = {{30, 40}, {w - 50, 60}, {w / 2, h - 30}};
  for (const auto& s : stars)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) grey[std::size_t(s[1] + dy) * w + s[0] + dx] = 255.0f;
  for (const Disc& d : discs) {
    const double shift = (1.0 - d.Lit) * 2.0 * d.R;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool in = std::hypot(x - d.X, y - d.Y) <= d.R;
        const bool shadow = d.Lit < 1.0 && std::hypot(x - (d.X - shift), y - d.Y) <= d.R;
        if (in && !shadow) grey[std::size_t(y) * w + x] = d.Brightness;
      }
  }
  return grey;
}

TEST(BrightDisc, FindsTheDiscOrItsLitPart) {
  struct Case {
    const char* Name;
    std::vector<Disc> Discs;
    std::optional<std::pair<double, double>> Hint;
    int Want;  // the disc to be found
    int MaxSide;
    int Extended;  // the bright objects of at least a quarter of its area
  } cases[] = {
      {"full disc", {{400.3, 300.7, 80.0, 1.0}}, std::nullopt, 0, 1024, 1},
      {"full disc, reduced", {{400.3, 300.7, 80.0, 1.0}}, std::nullopt, 0, 200, 1},
      {"gibbous", {{420.0, 280.0, 90.0, 0.75}}, std::nullopt, 0, 1024, 1},
      {"crescent", {{300.0, 320.0, 100.0, 0.3}}, std::nullopt, 0, 1024, 1},
      {"crescent, reduced", {{300.0, 320.0, 100.0, 0.3}}, std::nullopt, 0, 256, 1},
      {"the larger of two", {{200.0, 200.0, 40.0, 1.0}, {600.0, 400.0, 90.0, 1.0}}, std::nullopt, 1, 1024, 1},
      {"the hinted one of two", {{200.0, 200.0, 40.0, 1.0}, {600.0, 400.0, 90.0, 1.0}},
       std::make_pair(210.0, 190.0), 0, 1024, 2},
      {"a faint Moon beside saturated stars", {{500.0, 300.0, 70.0, 1.0, 150.0f}}, std::nullopt, 0, 1024, 1},
  };
  const int w = 800, h = 600;
  for (const Case& c : cases) {
    const std::vector<float> grey = Draw(w, h, c.Discs);
    const BrightDiscResult found = FindBrightDisc(ReduceGrey(grey.data(), w, h, c.MaxSide), c.Hint);
    ASSERT_TRUE(found.Found) << c.Name << ": " << found.Problem;
    const Disc& d = c.Discs[std::size_t(c.Want)];
    EXPECT_LT(std::hypot(found.Circle.X - d.X, found.Circle.Y - d.Y), 0.2 * d.R) << c.Name;
    EXPECT_NEAR(found.Circle.R, d.R, 0.15 * d.R) << c.Name;
    EXPECT_EQ(found.ExtendedObjects, c.Extended) << c.Name;
  }
}

TEST(BrightDisc, NoDiscIsSaidSo) {
  const int w = 400, h = 300;
  struct Case {
    const char* Name;
    std::vector<float> Grey;
    const char* Problem;
  } cases[] = {
      {"stars only", Draw(w, h, {}), "no bright extended object (no Moon) is on the picture"},
      {"a flat picture", std::vector<float>(std::size_t(w) * h, 7.0f), "the picture is flat: nothing bright stands out"},
      {"no values", std::vector<float>(std::size_t(w) * h, std::nanf("")), "the picture has no values"},
  };
  for (const Case& c : cases) {
    const BrightDiscResult found = FindBrightDisc(ReduceGrey(c.Grey.data(), w, h, 1024), std::nullopt);
    EXPECT_FALSE(found.Found) << c.Name;
    EXPECT_EQ(found.Problem, c.Problem) << c.Name;
  }
}

}  // namespace
