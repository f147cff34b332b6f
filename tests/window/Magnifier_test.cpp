// The magnifier: the inset's pixels against the picture's own pixels, enlarged as
// blocks around the asked point, from the kept picture and from full-resolution pixels,
// with the circle at its place and size inside the frame.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "WindowTest.hpp"
#include "window/Drawing.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int W = 60, H = 40;  // the kept picture
ColourValue Kept(int x, int y) { return ColourValue((4 * x) << 16 | (6 * y) << 8 | 0x40); }
ColourValue Full(int x, int y) { return ColourValue((x % 256) << 16 | (y % 256) << 8 | 0x21); }

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

class MagnifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWindows();
    QImage picture(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) picture.setPixel(x, y, 0xFF000000u | Kept(x, y));
    path = fs::temp_directory_path() / ("magnifier_" + std::to_string(::getpid()) + ".bmp");
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string()), "BMP"));
    PaintAll(DarkGray);
    ASSERT_TRUE(ShowPicture(path.string(), 0, 0, false, 1));
  }
  void TearDown() override { fs::remove(path); }

  MagnifierView View(double cx, double cy, double factor, int scale) const {
    MagnifierView v;
    v.Left = 300;
    v.Top = 100;
    v.Side = 200;
    v.CentreX = cx;
    v.CentreY = cy;
    v.Factor = factor;
    v.PictureScale = scale;
    v.CircleColour = Yellow;
    v.FrameColour = White;
    v.OutsideColour = Black;
    return v;
  }

  // Compares the inside of the inset with truth(i, j); pixels in skip are left out.
  // Returns the number of differing pixels.
  static int Mismatches(const MagnifierView& v, const std::function<ColourValue(int, int)>& truth,
                        const PixelSet& skip = {}) {
    int bad = 0;
    for (int j = 1; j < v.Side - 1; ++j)
      for (int i = 1; i < v.Side - 1; ++i) {
        if (skip.count({v.Left + i, v.Top + j})) continue;
        if (SurfacePixel(v.Left + i, v.Top + j) != truth(i, j) && ++bad <= 3)
          ADD_FAILURE() << "inset pixel " << i << "," << j;
      }
    return bad;
  }
  static bool FrameIs(const MagnifierView& v, ColourValue c) {
    for (int k = 0; k < v.Side; ++k)
      for (auto [x, y] : {std::pair{k, 0}, {k, v.Side - 1}, {0, k}, {v.Side - 1, k}})
        if (SurfacePixel(v.Left + x, v.Top + y) != c) return false;
    return true;
  }

  fs::path path;
};

// With an even factor f and a whole-number centre c, the centre pixel's block covers the
// inset pixels Side/2 - f/2 .. Side/2 + f/2 - 1, and every block is f wide.
int Under(int centre, int i, int factor, int side = 200) {
  return centre + FloorDiv(i - (side / 2 - factor / 2), factor);
}

TEST_F(MagnifierTest, TheKeptPictureIsEnlargedAsBlocksAroundThePoint) {
  struct Case {
    const char* Name;
    int Cx, Cy, Factor, Scale;
  } cases[] = {
      {"middle, 8 times", 30, 20, 8, 1},
      {"top-left corner, part outside", 2, 1, 10, 1},
      {"bottom-right corner", 58, 39, 4, 1},
      {"shown at 1/4", 121, 83, 2, 4},  // full-size pixel 121 lies in kept pixel 30
  };
  for (const Case& c : cases) {
    const MagnifierView v = View(c.Cx, c.Cy, c.Factor, c.Scale);
    DrawMagnifier(v, false);
    EXPECT_EQ(Mismatches(v, [&](int i, int j) {
                const int kx = FloorDiv(Under(c.Cx, i, c.Factor), c.Scale);
                const int ky = FloorDiv(Under(c.Cy, j, c.Factor), c.Scale);
                if (kx < 0 || ky < 0 || kx >= W || ky >= H) return Screen.Palette[std::size_t(Black)];
                return Kept(kx, ky);
              }), 0) << c.Name;
    EXPECT_TRUE(FrameIs(v, Screen.Palette[std::size_t(White)])) << c.Name;
  }
  // Around the inset nothing changed; the picture at (0, 0) is still the picture.
  EXPECT_EQ(SurfacePixel(299, 150), Screen.Palette[std::size_t(DarkGray)]);
  EXPECT_EQ(SurfacePixel(500, 150), Screen.Palette[std::size_t(DarkGray)]);
  EXPECT_EQ(SurfacePixel(59, 39), Kept(59, 39));
}

TEST_F(MagnifierTest, FullResolutionPixelsComeFromTheProgramsSource) {
  // The kept picture stands for a 480 x 320 picture shown at 1/8.
  int asked = 0;
  FullPixels full{480, 320, [&](std::int32_t x, std::int32_t y) {
                    ++asked;
                    return Full(x, y);
                  }};
  const MagnifierView v = View(241, 163, 4, 8);
  DrawMagnifier(v, false, full);
  EXPECT_EQ(Mismatches(v, [&](int i, int j) { return Full(Under(241, i, 4), Under(163, j, 4)); }), 0);
  // 50 whole blocks of 4 and a half block at each edge, in each direction.
  EXPECT_EQ(asked, 51 * 51) << "each full-size pixel is asked for once";
  // Near the edge of the full picture the rest shows the outside colour.
  const MagnifierView edge = View(478, 1, 6, 8);
  DrawMagnifier(edge, false, full);
  EXPECT_EQ(Mismatches(edge, [&](int i, int j) {
              const int x = Under(478, i, 6), y = Under(1, j, 6);
              return x < 0 || y < 0 || x >= 480 || y >= 320 ? Screen.Palette[std::size_t(Black)]
                                                            : Full(x, y);
            }), 0);
}

TEST_F(MagnifierTest, TheCircleLiesAtItsPlaceAndSizeInsideTheFrame) {
  struct Case {
    double Cx, Cy, Factor, CircleX, CircleY, R;
  } cases[] = {
      {30, 20, 8, 33, 20, 5},      // ring centre 24 inset pixels right of the middle
      {30, 20, 4, 30, 20, 9.5},    // radius 38
      {20, 15, 10, 27, 18, 4},     // runs over the frame: clipped inside it
  };
  for (const Case& c : cases) {
    MagnifierView v = View(c.Cx, c.Cy, c.Factor, 1);
    v.CircleX = c.CircleX;
    v.CircleY = c.CircleY;
    v.CircleR = c.R;
    DrawMagnifier(v, false);
    const ColourValue yellow = Screen.Palette[std::size_t(Yellow)];
    const PixelSet ring = PixelsOf(yellow, QRect(v.Left + 1, v.Top + 1, v.Side - 2, v.Side - 2));
    // The middle of the inset lies between its pixels 99 and 100.
    const double ci = 99.5 + (c.CircleX - c.Cx) * c.Factor, cj = 99.5 + (c.CircleY - c.Cy) * c.Factor;
    const double r = c.R * c.Factor;
    std::vector<int> sectors(72, 0);
    double worst = 0;
    for (auto [x, y] : ring) {
      const double dx = x - v.Left - ci, dy = y - v.Top - cj;
      worst = std::max(worst, std::abs(std::hypot(dx, dy) - r));
      ++sectors[std::size_t(int(std::floor((std::atan2(dy, dx) + M_PI) / (2 * M_PI) * 72)) % 72)];
    }
    EXPECT_LE(worst, 0.71) << "ring pixels off the circle of radius " << r;
    // Every 5-degree sector whose arc lies inside the frame has ring pixels.
    for (int k = 0; k < 72; ++k) {
      const double a = (k + 0.5) / 72 * 2 * M_PI - M_PI;
      const double px = ci + r * std::cos(a), py = cj + r * std::sin(a);
      if (px < 2 || py < 2 || px > v.Side - 3 || py > v.Side - 3) continue;
      EXPECT_GT(sectors[std::size_t(k)], 0) << "sector " << k << " radius " << r;
    }
    EXPECT_LT(ring.size(), std::size_t(2 * M_PI * r * 1.5));
    EXPECT_EQ(Mismatches(v, [&](int i, int j) {
                const int x = Under(int(c.Cx), i, int(c.Factor)), y = Under(int(c.Cy), j, int(c.Factor));
                return x < 0 || y < 0 || x >= W || y >= H ? Screen.Palette[std::size_t(Black)] : Kept(x, y);
              }, ring), 0);
    EXPECT_TRUE(FrameIs(v, Screen.Palette[std::size_t(White)]));
  }
}

}  // namespace
