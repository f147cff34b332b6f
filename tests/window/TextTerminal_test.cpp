// Drawing of the window terminal, read back from the surface.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

#include <gtest/gtest.h>

#include "WindowTest.hpp"
#include "window/Drawing.hpp"

namespace {

// Draws through the window terminal's functions and reads the pixels back from the surface image,
// so the tests judge what is on the screen and not which calls were made. Colours are passed as
// palette indices and looked up in Screen.Palette before they are compared with pixels, which hold
// RGB. Font, alignment, text background, cursor and fill are shared state that outlives a test, so
// the fixture sets the text settings again and clears the surface each time. The tests of number
// formatting and file lookup at the end need no window.
constexpr ColourValue WhiteRgb = 0xFFFFFF;

class TextTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWindows();
    SetFont("Courier", 10, 0);
    SetTextAlign(0, 0);
    // -1 means no box behind the text; a palette index here fills the text's box with that colour.
    SetTextBackground(-1);
    ClearScreen();
  }
};

TEST_F(TextTerminalTest, PaletteHoldsTheBaseColoursFourTimesAndPureWhite) {
  ASSERT_EQ(SurfacePixel(0, 0), WhiteRgb);
  InitPalette();
  const ColourValue expected16[16] = {0x000000, 0x0000A0, 0x00A000, 0x00A0A0, 0xA01C1C, 0xA000A0,
                                      0xA07800, 0xC4C4C4, 0x686868, 0x0000FC, 0x24FC24, 0x00FCFC,
                                      0xFC2828, 0xB000FC, 0xFCFC48, 0xFCFCFC};
  for (int i = 0; i < 256; ++i) {
    // The sixteen base colours repeat through all 256 entries, but only entry 15 is pure white:
    // entry 31 is 0xFCFCFC again.
    ColourValue want = i == 15 ? 0xFFFFFF : expected16[i % 16];
    EXPECT_EQ(Screen.Palette[std::size_t(i)], want) << "entry " << i;
  }
  const std::int32_t indices[16] = {Black, Blue, Green, Cyan, Red, Magenta, Brown,
                                    LightGray, DarkGray, LightBlue, LightGreen, LightCyan,
                                    LightRed, LightMagenta, Yellow, White};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(indices[i], i);
  // SetUp left -1 here, so the 15 was set by InitPalette; a caller who wants transparent text has
  // to ask for it afterwards.
  EXPECT_EQ(Screen.TextBackground, 15);
  // The entry was read back through pixel (0, 0), which keeps its colour.
  EXPECT_EQ(SurfacePixel(0, 0), WhiteRgb);
}

TEST_F(TextTerminalTest, FontsAreFixedPitchCourierWithTheMeasuredLetterSize) {
  struct Case { int Size, Style, Width, Height; } cases[] = {
      {10, 0, 8, 15}, {12, 0, 10, 18}, {16, 0, 13, 23}, {16, 1, 13, 23}};
  for (const Case& c : cases) {
    SetFont("Courier", c.Size, c.Style);
    EXPECT_EQ(Screen.CharWidth, c.Width) << c.Size;
    EXPECT_EQ(Screen.CharHeight, c.Height) << c.Size;
  }
  SetFont("Courier", 10, 0);
  // Only the size is given, and the letter width must follow at once: 13 as in the table's row for
  // 16 points.
  SetFontSize(16);
  EXPECT_EQ(Screen.CharWidth, 13);
  EXPECT_EQ(MaxX(), Screen.ScreenWidth - 1);
  EXPECT_EQ(MaxY(), Screen.ScreenHeight - 1);
}

// The opaque box of DrawTextAt shows where the text was placed.
TEST_F(TextTerminalTest, DrawTextAtPlacesTheTextBoxByTheAlignment) {
  SetFont("Courier", 16, 0);  // "T" is 13 pixels: an odd width
  SetTextBackground(Yellow);
  // "Tax" is 3 * 13 = 39 wide and 23 high, and halves round down: 39 / 2 = 19, 23 / 2 = 11.
  // Vertical 0 puts the box above y, 2 lets it start at y.
  struct Case { int H, V, Left, Top; } cases[] = {
      {0, 0, 300, 200 - 23}, {1, 0, 300 - 19, 200 - 23}, {2, 0, 300 - 39, 200 - 23},
      {0, 1, 300, 200 - 11}, {0, 2, 300, 200},           {1, 1, 300 - 19, 200 - 11},
      {2, 2, 300 - 39, 200}};
  for (const Case& c : cases) {
    ClearScreen();
    // A deep copy, so that the drawing which follows cannot alter the picture it is compared with.
    QImage before = SurfaceImage().copy();
    SetTextAlign(std::uint8_t(c.H), std::uint8_t(c.V));
    DrawTextAt(300, 200, "Tax", LightRed);
    EXPECT_EQ(ChangedSince(before), QRect(c.Left, c.Top, 39, 23)) << c.H << "," << c.V;
    PixelSet red = PixelsOf(Screen.Palette[12], QRect(c.Left, c.Top, 39, 23));
    PixelSet yellow = PixelsOf(Screen.Palette[14], QRect(c.Left, c.Top, 39, 23));
    EXPECT_GT(red.size(), 40u);
    // Smoothed glyph edges would bring in blended colours, and the two counts would no longer add
    // up to the whole box.
    EXPECT_EQ(red.size() + yellow.size(), 39u * 23u) << "only text and box colours";
  }
  SetFont("Courier", 16, 0);
  SetTextAlign(1, 2);
  ClearScreen();
  QImage before = SurfaceImage().copy();
  DrawTextAt(100, 50, "T", Blue);
  EXPECT_EQ(ChangedSince(before).left(), 100 - 13 / 2);
}

TEST_F(TextTerminalTest, TransparentTextLeavesTheGroundAndBoxesHideIt) {
  PaintAll(Green);
  SetTextBackground(-1);
  DrawTextAt(50, 100, "HHHH", White);
  // Four letters of 8 pixels make 32; with the bottom alignment of SetUp the box covers the 15
  // rows above y = 100.
  PixelSet white = PixelsOf(WhiteRgb, QRect(50, 85, 32, 15));
  PixelSet green = PixelsOf(Screen.Palette[2], QRect(50, 85, 32, 15));
  EXPECT_GT(white.size(), 30u);
  EXPECT_EQ(white.size() + green.size(), 32u * 15u);
  SetTextBackground(Black);
  DrawTextAt(50, 100, "HHHH", White);
  EXPECT_TRUE(PixelsOf(Screen.Palette[2], QRect(50, 85, 32, 15)).empty());
  EXPECT_EQ(PixelsOf(WhiteRgb, QRect(50, 85, 32, 15)), white) << "same glyph pixels";
}

// Each write: the text box it drew (with TextBackground Yellow) and the cursor after it.
TEST_F(TextTerminalTest, WriteTextAndWriteLineFollowTheCursorRules) {
  SetTextBackground(Yellow);
  const int cw = Screen.CharWidth, ch = Screen.CharHeight;  // 8 x 15
  const int maxX = MaxX();
  struct Step {
    bool Line;
    std::string Text;
    int StartX, StartY;  // cursor before (-1: as left)
    QRect Box;           // changed pixels
    int CursorX, CursorY;
  };
  // The steps run in order on one cursor, since -1 goes on from where the step before ended.
  // WriteText has the top of its box at the cursor, WriteLine the bottom: at y = 15 "de" fills
  // rows 15 to 29, "xy" rows 0 to 14.
  const Step steps[] = {
      {false, "abc", 8, 15, QRect(8, 15, 24, 15), 32, 15},
      {false, "de", -1, -1, QRect(32, 15, 16, 15), 48, 15},
      {true, "xy", -1, -1, QRect(48, 0, 16, 15), cw, 30},
      {true, "", -1, -1, QRect(), cw, 45},
      // Does not fit after the cursor: next line at x = CharWidth, drawn below that line.
      {false, "abcd", maxX - 20, 100, QRect(cw, 115 + ch - 15, 32, 15), cw + 32, 115},
      // Fits when its last pixel column stays left of MaxX.
      {false, "abc", maxX - 24, 200, QRect(maxX - 24, 200, 24, 15), maxX, 200},
      {false, "abc", maxX - 23, 300, QRect(cw, 315, 24, 15), cw + 24, 315},
      // Wider than the window: unsplit, clipped at the right edge.
      {false, std::string(120, 'w'), 8, 400, QRect(cw, 415, maxX + 1 - cw, 15), cw + 960, 415},
  };
  for (const Step& s : steps) {
    if (s.StartX >= 0) MoveCursor(s.StartX, s.StartY);
    QImage before = SurfaceImage().copy();
    if (s.Line) WriteLine(s.Text); else WriteText(s.Text);
    EXPECT_EQ(ChangedSince(before), s.Box) << s.Text;
    EXPECT_EQ(Screen.CursorX, s.CursorX) << s.Text;
    EXPECT_EQ(Screen.CursorY, s.CursorY) << s.Text;
  }
  // At the screen height WriteLine stays on its line.
  MoveCursor(cw, Screen.ScreenHeight);
  // The cursor's row before the writing decides: at the screen height it stays, one pixel above it
  // still moves down a full line and ends beyond the height.
  WriteLine("a");
  WriteLine("b");
  EXPECT_EQ(Screen.CursorY, Screen.ScreenHeight);
  MoveCursor(cw, Screen.ScreenHeight - 1);
  WriteLine("a");
  EXPECT_EQ(Screen.CursorY, Screen.ScreenHeight - 1 + ch);
  // Texts are drawn in colour index Black, whatever its value is.
  ClearScreen();
  SetTextBackground(-1);
  // Black is a variable that the drawing reads at each call. It is shared by all tests, so it is
  // set back before the check.
  Black = LightBlue;
  MoveCursor(cw, 50);
  WriteLine("HHH");
  Black = 0;
  EXPECT_FALSE(PixelsOf(Screen.Palette[9], QRect(0, 35, 60, 15)).empty());
}

// A line and a text written with an explicit text colour are the pixels that Black of
// that colour gave, on the box of TextBackground; Black is left alone. Without one,
// texts follow Black again.
TEST_F(TextTerminalTest, AnExplicitTextColourDrawsWhatBlackOfThatColourDrew) {
  // The line ends at y = 50 and fills rows 35 to 49, the text after it rows 65 to 79; the 45 rows
  // from 35 that are checked below cover both.
  const auto writeBoth = [] {
    ClearScreen();
    MoveCursor(Screen.CharWidth, 50);
    WriteLine("HHH g");
    WriteText("ab\xfc");
    return SurfaceImage().copy();
  };
  SetTextBackground(Yellow);
  Black = LightBlue;
  const QImage byBlack = writeBoth();
  Black = 0;
  SetTextColour(LightBlue);
  const QImage byColour = writeBoth();
  EXPECT_EQ(Black, 0);
  EXPECT_TRUE(byColour == byBlack);
  EXPECT_FALSE(PixelsOf(Screen.Palette[9], QRect(0, 35, 80, 45)).empty());
  EXPECT_FALSE(PixelsOf(Screen.Palette[14], QRect(0, 35, 80, 45)).empty());
  // Black changed under an explicit colour does not matter.
  Black = LightRed;
  EXPECT_TRUE(writeBoth() == byBlack);
  Black = 0;

  // Going back to Black also matters to later tests, because SetUp makes no SetTextColour call of
  // its own.
  SetTextColour(std::nullopt);
  Black = LightBlue;
  EXPECT_TRUE(writeBoth() == byBlack);
  Black = 0;
  writeBoth();
  EXPECT_TRUE(PixelsOf(Screen.Palette[9], QRect(0, 35, 80, 45)).empty());
  EXPECT_FALSE(PixelsOf(Screen.Palette[0], QRect(0, 35, 80, 45)).empty());
  SetTextBackground(-1);
}

// Expected pixels as a picture: one character per pixel.
void ExpectPicture(int left, int top, const std::vector<std::string>& rows,
                   const std::map<char, ColourValue>& colours) {
  // A character that is missing from the colour map makes at() throw, so every one used in a
  // picture needs an entry.
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      EXPECT_EQ(SurfacePixel(left + int(c), top + int(r)), colours.at(rows[r][c]))
          << "at " << left + int(c) << "," << top + int(r);
}

TEST_F(TextTerminalTest, FillBarFillsExclusiveAndOutlinesInclusive) {
  std::map<char, ColourValue> colours{
      {'.', WhiteRgb}, {'b', Screen.Palette[1]}, {'r', Screen.Palette[4]}};
  SetFill(255, Blue, Red);
  EXPECT_FALSE(Screen.FillBorderless);
  // The outline runs from 10 to 15 across and 10 to 14 down, both ends included: 6 by 5 pixels
  // around a filled inside of 4 by 3.
  FillBar(10, 10, 5, 4);
  ExpectPicture(9, 9,
                {"........",
                 ".rrrrrr.",
                 ".rbbbbr.",
                 ".rbbbbr.",
                 ".rbbbbr.",
                 ".rrrrrr.",
                 "........"},
                colours);
  SetFill(255, Blue, Blue);
  // Equal fill and border colours switch the outline off, so the same size now covers exactly 5 by
  // 4 pixels.
  EXPECT_TRUE(Screen.FillBorderless);
  FillBar(30, 10, 5, 4);
  ExpectPicture(29, 9,
                {".......",
                 ".bbbbb.",
                 ".bbbbb.",
                 ".bbbbb.",
                 ".bbbbb.",
                 "......."},
                colours);
  // A bar of no size draws only its outline point.
  SetFill(255, Blue, Red);
  FillBar(50, 10, 0, 0);
  ExpectPicture(49, 9, {"...", ".r.", "..."}, colours);
}

TEST_F(TextTerminalTest, SetFillScalesThePaletteColourByTheIntensity) {
  // Full strength is reached at 222 and higher values are capped. At 100, 0xFC gives 252 * 100 /
  // 222 = 113.5, rounded to 114 = 0x72, and 0x28 gives 18 = 0x12.
  struct Case { int Intensity; ColourValue Fill; } cases[] = {
      {255, 0xFC2828}, {222, 0xFC2828}, {100, 0x721212}, {0, 0x000000}};
  for (const Case& c : cases) {
    SetFill(c.Intensity, LightRed, Black);
    EXPECT_EQ(Screen.FillColor, c.Fill) << c.Intensity;
    EXPECT_EQ(Screen.BorderColor, Black);
  }
}

TEST_F(TextTerminalTest, ClearScreenPaintsWhiteAndEmptiesTheTitleSuffix) {
  PaintAll(Red);
  Screen.TitleSuffix = "x";
  ClearScreen();
  EXPECT_EQ(Screen.TitleSuffix, "");
  EXPECT_EQ(PixelsOf(WhiteRgb, SurfaceImage().rect()).size(),
            std::size_t(Screen.ScreenWidth) * std::size_t(Screen.ScreenHeight));
}

TEST_F(TextTerminalTest, DrawLineDrawsBothEndPointsAndKeepsThePen) {
  DrawLine(10, 10, 14, 12, Red);
  ExpectPicture(10, 10, {"rr...", "..rr.", "....r"},
                {{'.', WhiteRgb}, {'r', Screen.Palette[4]}});
  DrawArc(100, 100, 3, 0, 360);  // in the pen colour the line left
  EXPECT_EQ(SurfacePixel(103, 100), Screen.Palette[4]);
}

// The set pixels of DrawArc(cx, cy, r, 0, 360) within its box.
PixelSet CirclePixels(int cx, int cy, int r, ColourValue c) {
  // The box reaches two pixels beyond the radius on each side, so a circle drawn slightly too
  // large is still caught.
  return PixelsOf(c, QRect(cx - r - 2, cy - r - 2, 2 * r + 5, 2 * r + 5));
}

TEST_F(TextTerminalTest, DrawArcFullCircleIsClosedSymmetricAndOnTheRadius) {
  for (int r : {10, 1, 37}) {
    ClearScreen();
    SetPenColor(Blue);
    DrawArc(100, 100, r, 0, 360);
    PixelSet circle = CirclePixels(100, 100, r, Screen.Palette[1]);
    ASSERT_FALSE(circle.empty());
    // The same count over the whole surface shows that nothing was drawn outside the box.
    EXPECT_EQ(circle.size(), PixelsOf(Screen.Palette[1], SurfaceImage().rect()).size());
    for (auto [x, y] : circle) {
      double d = std::hypot(x - 100, y - 100);
      EXPECT_NEAR(d, r, 0.75) << x << "," << y;
      int dx = x - 100, dy = y - 100;
      // Mirroring in both axes and swapping dx and dy together give all eight octants, so one
      // unmatched pixel in any of them fails.
      for (auto [mx, my] : {std::pair{-dx, dy}, {dx, -dy}, {dy, dx}})
        EXPECT_TRUE(circle.count({100 + mx, 100 + my})) << "mirror of " << x << "," << y;
    }
    for (auto p : {std::pair{100 - r, 100}, {100 + r, 100}, {100, 100 - r}, {100, 100 + r}})
      EXPECT_TRUE(circle.count(p)) << r;
    // Closed: a 4-connected walk from the centre over unset pixels stays inside.
    PixelSet seen{{100, 100}};
    std::vector<std::pair<int, int>> todo{{100, 100}};
    // Each point enters the list once, through seen, so the walk ends when the inside is used up;
    // through a gap it would get out and stop at the distance check.
    while (!todo.empty()) {
      auto [x, y] = todo.back();
      todo.pop_back();
      ASSERT_LE(std::hypot(x - 100, y - 100), r) << "leaks at " << x << "," << y;
      for (auto n : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}})
        if (!circle.count(n) && seen.insert(n).second) todo.push_back(n);
    }
  }
  ClearScreen();
  // Radius 0 is still drawn, as the single centre pixel.
  DrawArc(100, 100, 0, 0, 360);
  EXPECT_EQ(CirclePixels(100, 100, 0, Screen.Palette[1]), (PixelSet{{100, 100}}));
}

TEST_F(TextTerminalTest, DrawArcPartialArcsRunCounterClockwiseBetweenTheRays) {
  SetPenColor(Blue);
  DrawArc(100, 100, 20, 0, 360);
  // The full circle is the reference: a partial arc must set exactly those of its pixels that lie
  // in the sector, not a slightly different curve.
  const PixelSet full = CirclePixels(100, 100, 20, Screen.Palette[1]);
  // Screen quadrants: y grows downwards, angles grow upwards.
  auto upperRight = [](int dx, int dy) { return dx >= 0 && dy <= 0; };
  auto upperHalf = [](int, int dy) { return dy <= 0; };
  // The strict comparisons keep the pixels on both axes, because an arc includes the points on its
  // start and end rays.
  auto notUpperRight = [](int dx, int dy) { return !(dx > 0 && dy < 0); };
  auto leftHalf = [](int dx, int) { return dx <= 0; };
  struct Case {
    double Start, End;
    std::function<bool(int, int)> In;
  } cases[] = {{0, 90, upperRight}, {0, 180, upperHalf}, {90, 0, notUpperRight},
               {90, 270, leftHalf}, {450, 630, leftHalf}, {-270, -90, leftHalf}};
  for (const Case& c : cases) {
    ClearScreen();
    DrawArc(100, 100, 20, c.Start, c.End);
    PixelSet want;
    for (auto [x, y] : full)
      if (c.In(x - 100, y - 100)) want.insert({x, y});
    EXPECT_EQ(CirclePixels(100, 100, 20, Screen.Palette[1]), want) << c.Start << " to " << c.End;
  }
}

TEST_F(TextTerminalTest, DrawEllipseArcDrawsStepsEndingExactlyAtTheEndAngle) {
  // The pieces of 0 to 92 degrees in 5 degree steps, drawn line by line.
  std::vector<double> angles;
  for (int a = 0; a <= 90; a += 5) angles.push_back(a);
  // The last piece is only 2 degrees long: the step is cut short so that the arc ends at 92 and
  // not at 95.
  angles.push_back(92);
  // The sine is subtracted because y grows downwards. At 92 degrees x is 300 - 3.49 = 296.51,
  // rounded to 297, and y is 200.
  auto vertex = [](double deg) {
    double t = deg * 0.017453292519943295;
    return std::pair<int, int>(int(std::lround(300 + 100 * std::cos(t))),
                               int(std::lround(300 - 100 * std::sin(t))));
  };
  for (std::size_t i = 1; i < angles.size(); ++i) {
    auto [x1, y1] = vertex(angles[i - 1]);
    auto [x2, y2] = vertex(angles[i]);
    DrawLine(x1, y1, x2, y2, Green);
  }
  const QRect area(180, 180, 240, 240);
  const PixelSet want = PixelsOf(Screen.Palette[2], area);
  ASSERT_TRUE(want.count({297, 200}));  // 92 degrees
  ClearScreen();
  DrawEllipseArc(300, 300, 100, 100, 0, 92, 5, 0, Green);
  EXPECT_EQ(PixelsOf(Screen.Palette[2], area), want);
  ClearScreen();
  // Backwards the steps are 92, 87 and so on to 2, then 0. These are other vertices than before,
  // so only the two end points are compared.
  DrawEllipseArc(300, 300, 100, 100, 92, 0, 5, 0, Green);
  PixelSet reversed = PixelsOf(Screen.Palette[2], area);
  EXPECT_TRUE(reversed.count({297, 200}) && reversed.count({400, 300}));
  // 90 to 0 clockwise has the vertices of 0 to 90 counter-clockwise.
  ClearScreen();
  DrawEllipseArc(300, 300, 100, 100, 0, 90, 5, 0, Green);
  PixelSet forward = PixelsOf(Screen.Palette[2], area);
  ClearScreen();
  // Unlike DrawArc, an end below the start runs clockwise here and does not go round the long way.
  // Equal pixels also need each line to look the same from either end.
  DrawEllipseArc(300, 300, 100, 100, 90, 0, 5, 0, Green);
  EXPECT_EQ(PixelsOf(Screen.Palette[2], area), forward);
  // A rotated, flattened ellipse: half-axes 50 and 20 turned by 90 degrees.
  ClearScreen();
  // The long half-axis now stands upright, giving 250 to 350 down and 280 to 320 across. Steps of
  // 10 hit every quarter turn, so the four extreme points are vertices.
  DrawEllipseArc(300, 300, 50, 20, 0, 360, 10, 90, Red);
  PixelSet rotated = PixelsOf(Screen.Palette[4], area);
  EXPECT_TRUE(rotated.count({300, 250}) && rotated.count({300, 350}));
  EXPECT_TRUE(rotated.count({280, 300}) && rotated.count({320, 300}));
  for (auto [x, y] : rotated) EXPECT_TRUE(std::abs(x - 300) <= 20 && std::abs(y - 300) <= 50);
  // No step, no drawing (and no endless loop).
  ClearScreen();
  DrawEllipseArc(300, 300, 100, 100, 0, 90, 0, 0, Green);
  EXPECT_TRUE(PixelsOf(Screen.Palette[2], area).empty());
}

TEST_F(TextTerminalTest, FillEllipseIsASolidDotOutlinedInTheBorderColour) {
  // The pen differs from fill and border on purpose: a yellow pixel in the dot would break the
  // count of white ones below.
  SetPenColor(Yellow);
  SetFill(255, LightRed, LightRed);
  FillEllipse(200, 200, 2, 2);
  PixelSet dot = PixelsOf(Screen.Palette[12], QRect(190, 190, 21, 21));
  // The diamond of 13 pixels is the least that must be set and the 5 by 5 square the most; the
  // pixels between are left open.
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (std::abs(dx) + std::abs(dy) <= 2) {
        EXPECT_TRUE(dot.count({200 + dx, 200 + dy})) << dx << "," << dy;
      }
  for (auto [x, y] : dot) EXPECT_TRUE(std::abs(x - 200) <= 2 && std::abs(y - 200) <= 2);
  EXPECT_EQ(PixelsOf(WhiteRgb, QRect(190, 190, 21, 21)).size(), 21u * 21u - dot.size());

  SetFill(255, Blue, Red);
  FillEllipse(300, 200, 6, 4);
  // The outline lies on the half-axes themselves, 300 - 6 = 294 and 300 + 6 = 306, so 307 is
  // already ground.
  for (auto p : {std::pair{294, 200}, {306, 200}, {300, 196}, {300, 204}})
    EXPECT_EQ(SurfacePixel(p.first, p.second), Screen.Palette[4]);
  EXPECT_EQ(SurfacePixel(300, 200), Screen.Palette[1]);
  EXPECT_EQ(SurfacePixel(307, 200), WhiteRgb);
  EXPECT_EQ(SurfacePixel(300, 205), WhiteRgb);
  // The pen keeps its colour.
  DrawArc(100, 100, 5, 0, 360);
  EXPECT_EQ(SurfacePixel(105, 100), Screen.Palette[14]);
}

TEST(FormatNumberTest, FieldWidthsAndDecimals) {
  // The whole part of the format is the least width and the digit after the point the decimals;
  // with decimals the field grows, 6.2 giving 10 characters and 1.1 giving 4. Longer numbers are
  // not cut, halves round away from zero (2.5 to 3, -12.5 to -13), and -0.4 loses its sign.
  struct Case { double Value, Format; const char* Text; } cases[] = {
      {57, 4.0, "  57"},         {12345, 4.0, "12345"},   {3.14159, 6.2, "      3.14"},
      {-12.5, 4.0, " -13"},      {2.5, 4.0, "   3"},      {-0.4, 4.0, "   0"},
      {0, 0.0, "0"},             {1.0 / 3, 1.1, " 0.3"},   {1500.75, 4.0, "1501"}};
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.Value, c.Format), c.Text) << c.Value;
}

TEST(FileExistsTest, OnlyReadableFiles) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("window_file_exists_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // asked for.
  std::ofstream(dir / "there.txt") << "x";
  EXPECT_TRUE(FileExists((dir / "there.txt").string()));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists((dir / "missing.txt").string()));
  EXPECT_FALSE(FileExists(dir.string())) << "a folder is no file";
  fs::remove_all(dir);
}

// A named pipe is no picture file, and asking must not wait for a writer to appear.
TEST(FileExistsTest, ANamedPipeIsNoFileAndDoesNotBlock) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("window_file_fifo_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string fifo = (dir / "pipe.jpg").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe for reading can block until a writer comes, so the question is asked on a
  // second thread and this one can give up after five seconds.
  auto asked = std::async(std::launch::async, [&] { return FileExists(fifo); });
  const bool answered = asked.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (!answered) {
    // Release the blocked reader so that the test can end.
    int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    // Without a reader the non-blocking open fails and there is nothing to close; with one,
    // opening the write end is what wakes it.
    if (fd >= 0) ::close(fd);
  }
  EXPECT_TRUE(answered) << "FileExists waited for a writer";
  // get() waits for the thread to finish, so a blocked reader has to be released before this line,
  // and the folder is removed only after it.
  EXPECT_FALSE(asked.get());
  fs::remove_all(dir);
}

}  // namespace
