// The start screen and the key help on screens of several sizes and scale factors (each
// test runs in a process of its own and chooses its headless screen): where a line would
// pass the screen's edge a smaller font is taken, so nothing is cut at the right or the
// bottom; where the lines fit, they are drawn in their fonts as ever.
#include <gtest/gtest.h>

#include "platefit/TextScreens.hpp"
#include "tests/platefit/PlatefitSession.hpp"

namespace {

// Pixels that are not black in the columns x0..x1-1 (all rows) or rows y0..y1-1 (all
// columns).
int LitInColumns(int x0, int x1) {
  int n = 0;
  for (int y = 0; y <= MaxY(); ++y)
    for (int x = x0; x < x1; ++x) n += SurfacePixel(x, y) != 0;
  return n;
}
int LitInRows(int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x <= MaxX(); ++x) n += SurfacePixel(x, y) != 0;
  return n;
}

struct ScreenCase {
  const char* Name;
  int Width, Height;
  double Scale;
};

class TextScreensTest : public ::testing::TestWithParam<ScreenCase> {};

void Clear() {
  SetFill(255, Black, Black);
  FillBar(0, 0, MaxX() + 1, MaxY() + 1);
}

// Nothing within three pixels of the right and bottom edge, and text in the middle.
void ExpectWithinTheScreen(const char* what) {
  EXPECT_EQ(LitInColumns(MaxX() - 2, MaxX() + 1), 0) << what << " reaches the right edge";
  EXPECT_EQ(LitInRows(MaxY() - 2, MaxY() + 1), 0) << what << " reaches the bottom edge";
  EXPECT_GT(LitInColumns(0, (MaxX() + 1) / 2), 1000) << what << " is drawn";
}

TEST_P(TextScreensTest, StartAndHelpScreensFitTheScreen) {
  const ScreenCase& c = GetParam();
  ASSERT_TRUE(UseScreen(c.Width, c.Height, c.Scale));
  PlatefitSession session;  // the window on that screen
  EXPECT_EQ(MaxX() + 1, int(c.Width / c.Scale));
  InitPalette();
  SetTextBackground(Black);
  for (Language language : {Language::German, Language::English}) {
    Clear();
    ShowIntroduction(language);
    ExpectWithinTheScreen("the start screen");
    // The fitting screen goes on in the 12-point font.
    SetFont("Courier", 12, 0);
    const int h = Screen.CharHeight;
    ShowIntroduction(language);
    EXPECT_EQ(Screen.CharHeight, h);
    Clear();
    ShowHelp(language);
    // The help's bar leaves the last column and row; nothing is drawn near them.
    SetFill(255, Black, Black);
    FillBar(0, MaxY(), MaxX() + 1, 1);
    FillBar(MaxX(), 0, 1, MaxY() + 1);
    ExpectWithinTheScreen("the help");
    EXPECT_EQ(Screen.CharHeight, h);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, TextScreensTest,
                         ::testing::Values(ScreenCase{"s1024x768", 1024, 768, 1.0},
                                           ScreenCase{"s1366x768", 1366, 768, 1.0},
                                           ScreenCase{"s1366x768ScaledTwice", 1366, 768, 2.0},
                                           ScreenCase{"s1920x1080ScaledTwice", 1920, 1080, 2.0}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                           return std::string(info.param.Name);
                         });

// Where the lines fit (a wide screen) the help is drawn in the 12-point font at its rows.
TEST(TextScreens, WhereTheHelpFitsItIsUnchanged) {
  ASSERT_TRUE(UseScreen(1920, 1080));
  PlatefitSession session;
  InitPalette();
  SetTextBackground(Black);
  SetFont("Courier", 12, 0);
  Clear();
  ShowHelp(Language::English);
  const QImage shown = SurfaceImage().copy();
  SetTextAlign(0, 0);
  for (const HelpLine& line : HelpLines(Language::English)) {
    DrawTextAt(50, line.Row * Screen.CharHeight, line.Text, LightRed);
  }
  for (const HelpLine& line : PointerHelpLines(Language::English)) {
    DrawTextAt(50, line.Row * Screen.CharHeight, line.Text, LightRed);
  }
  EXPECT_TRUE(SurfaceImage() == shown);
}

}  // namespace
