// The fitting task key by key: a picture on the window, the task called once per key,
// the screen read back. Text checks draw the expected text again at its place: when it
// was drawn there, no pixel changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "astro/Spherical.hpp"
#include "examples/platefit/SkyPicture.hpp"
#include "platefit/Dialogue.hpp"
#include "tests/platefit/PlatefitSession.hpp"
#include "window/Drawing.hpp"

namespace {

constexpr double Deg = RadiansPerDegree;

int CircleOutlinePixels(int cx, int cy, int r, int colour) {
  int n = 0;
  for (int a = 0; a < 360; a += 10) {
    const int x = cx + int(std::lround(r * std::cos(a * Deg)));
    const int y = cy - int(std::lround(r * std::sin(a * Deg)));
    bool hit = false;
    for (int dx = -1; dx <= 1 && !hit; ++dx)
      for (int dy = -1; dy <= 1 && !hit; ++dy) hit = SurfacePixel(x + dx, y + dy) == Screen.Palette[colour];
    n += hit;
  }
  return n;  // of 36 sample points
}

class FittingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_);
    SkyScene scene;
    scene.Width = 800;
    scene.Height = 600;
    std::string problem;
    ASSERT_TRUE(WriteJpeg(Picture(), 800, 600, RenderSky(scene), 80, problem)) << problem;
    session_ = std::make_unique<PlatefitSession>();
    WindowInput.TaskProc = [] {};  // the test calls the task itself, once per key
    InitPalette();
    SetTextBackground(Black);
    SetFont("Courier", 12, 0);
    SetFill(255, Black, Black);
    Measurement& m = Value();
    m.Lang = Language::English;
    m.HintLineOn = true;
    session_->Controller.Run().ProgramName = "platefit";
    m.Refs[0].Name = "Mars";
    m.Refs[1].Name = "Regulus";
    m.Refs[0].Position = PolarCoords{1, 150 * Deg, 13 * Deg};
    m.Refs[1].Position = PolarCoords{1, 152.1 * Deg, 11.96 * Deg};
    m.Pic.Name = Picture();
    m.Pic.IsJpeg = true;
    m.Pic.Scale = 2;
    m.At(Target::Ref1) = Circle{100, 100, 15};
    ASSERT_TRUE(StartFitting());
  }
  void TearDown() override {
    session_.reset();
    std::filesystem::remove_all(dir_);
  }

  static std::string Picture() { return (ProcessFolder("platefit-fitting") / "sky.jpg").string(); }

  void Press(Qt::Key key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      QTest::keyClick(MainForm, key);
      Controller().Tick();
    }
  }
  void Press(char c, int times = 1) {
    for (int i = 0; i < times; ++i) {
      QTest::keyClick(MainForm, c);
      Controller().Tick();
    }
  }

  Session& Controller() { return session_->Controller; }
  Measurement& Value() { return Controller().Value(); }
  ::Picture& Pic() { return Value().Pic; }
  Circle& Current() { return Controller().Fitting().Current; }
  // The picture loaded and the fitting started on it, as at the end of the input.
  bool StartFitting() {
    if (!Controller().LoadPicture()) return false;
    Controller().StartFitting();
    return true;
  }

  std::filesystem::path dir_ = ProcessFolder("platefit-fitting");
  CurrentFolder results_{"platefit-fitting-results"};  // where measurements write their files
  std::unique_ptr<PlatefitSession> session_;
};

TEST_F(FittingTest, FirstCircleAndItsReadoutInFullSizePixels) {
  EXPECT_EQ(Current().x, 100);
  EXPECT_EQ(Current().y, 100);
  EXPECT_EQ(Current().r, 15);
  EXPECT_EQ(Controller().Fitting().StepWidth, 16);
  EXPECT_EQ(CircleOutlinePixels(100, 100, 15, LightRed), 36);
  const int h = Screen.CharHeight;
  EXPECT_TRUE(TextShown(MaxX(), 2 * h, 2, Picture(), White));
  // Page Up: the circle grows by one; the readout shows size-2 pixels doubled.
  Press(Qt::Key_PageUp);
  EXPECT_TRUE(TextShown(0, 2 * h, 0, " xM =  200", White));
  EXPECT_TRUE(TextShown(0, 3 * h, 0, " yM =  200", White));
  EXPECT_TRUE(TextShown(0, 4 * h, 0, "  r =   32", White));
  Press(Qt::Key_Right);
  EXPECT_EQ(Current().x, 116);
  EXPECT_TRUE(TextShown(0, 2 * h, 0, " xM =  232", White));
  EXPECT_EQ(CircleOutlinePixels(116, 100, 16, LightRed), 36);
  EXPECT_LT(CircleOutlinePixels(100, 100, 15, LightRed), 10) << "the old circle is erased";
}

TEST_F(FittingTest, HintLineForEachObjectAndWhenDone) {
  const int w = Screen.CharWidth, y = MaxY();
  const std::string head = " Adjustment of the circle to ";
  EXPECT_TRUE(TextShown(0, y, 0, head, White));
  EXPECT_TRUE(TextShown(int(head.size()) * w, y, 0, "      Mars ", LightRed));
  EXPECT_TRUE(TextShown(int(head.size() + 10) * w, y, 0, TxtIn(TxtHintKeys, Language::English), White));
  EXPECT_TRUE(TextShown(0, y - Screen.CharHeight, 0, " F1: Help", LightRed));
  Press(Qt::Key_Return);
  EXPECT_TRUE(TextShown(int(head.size()) * w, y, 0, "   Regulus ", LightRed));
  Press(Qt::Key_Down, 3);
  Press(Qt::Key_Return);
  EXPECT_TRUE(TextShown(int(head.size()) * w, y, 0, "      moon ", LightRed));
  Press(Qt::Key_Right, 2);
  Press(Qt::Key_Return);
  EXPECT_TRUE(TextShown(0, y, 0, TxtIn(TxtHintDone, Language::English), White));
}

TEST_F(FittingTest, StepWidthHalvesToOneAndDoublesWithinThirtyTwoBits) {
  const int expected[5] = {8, 4, 2, 1, 1};
  for (int e : expected) {
    Press('-');
    EXPECT_EQ(Controller().Fitting().StepWidth, e);
  }
  Press('+', 40);
  EXPECT_EQ(Controller().Fitting().StepWidth, 1 << 30);
  // A move by so large a step is refused at the edge, and nothing overflows.
  Press(Qt::Key_Right);
  Press(Qt::Key_Left);
  EXPECT_EQ(Current().x, 100);
}

TEST_F(FittingTest, MovesStopAtTheEdges) {
  struct Case {
    const char* Name;
    int StartX, StartY;
    Qt::Key Key;
    int EndX, EndY;
  };
  const int maxX = MaxX(), maxY = MaxY();
  const Case cases[] = {
      {"left from 10 stays", 10, 50, Qt::Key_Left, 10, 50},
      {"left from 16 reaches 0", 16, 50, Qt::Key_Left, 0, 50},
      {"up from 15 stays", 50, 15, Qt::Key_Up, 50, 15},
      {"up from 16 reaches 0", 50, 16, Qt::Key_Up, 50, 0},
      {"right stays below MaxX", maxX - 16, 50, Qt::Key_Right, maxX - 16, 50},
      {"right to MaxX - 1", maxX - 17, 50, Qt::Key_Right, maxX - 1, 50},
      {"down reaches MaxY", 50, maxY - 16, Qt::Key_Down, 50, maxY},
      {"down past MaxY stays", 50, maxY - 15, Qt::Key_Down, 50, maxY - 15},
  };
  for (const Case& c : cases) {
    Current().x = c.StartX;
    Current().y = c.StartY;
    Press(c.Key);
    EXPECT_EQ(Current().x, c.EndX) << c.Name;
    EXPECT_EQ(Current().y, c.EndY) << c.Name;
  }
  // With the picture shifted, the limits count screen positions.
  Pic().OffsetX = 40;
  Current().x = -30;
  Press(Qt::Key_Left);
  EXPECT_EQ(Current().x, -30);
  Current().x = -24;
  Press(Qt::Key_Left);
  EXPECT_EQ(Current().x, -40);
}

// A picture placed at the ends of the 32-bit range (any typed position is taken): the
// circle and the picture move only while their numbers stay in that range.
TEST_F(FittingTest, MovesAndShiftsStayWithinThirtyTwoBits) {
  constexpr std::int32_t Lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t Highest = std::numeric_limits<std::int32_t>::max();
  Pic().OffsetX = Lowest;
  Pic().OffsetY = Lowest;
  Controller().Fitting().StepWidth = 1 << 30;
  Press(Qt::Key_Right, 2);
  EXPECT_EQ(Current().x, 100 + (1 << 30)) << "the second step would pass 2^31 - 1";
  Press(Qt::Key_Down, 2);
  EXPECT_EQ(Current().y, 100 + (1 << 30));
  Press('l');
  EXPECT_EQ(Pic().OffsetX, Lowest);
  Press('u');
  EXPECT_EQ(Pic().OffsetY, Lowest);
  Pic().OffsetX = Highest - 10;
  Pic().OffsetY = Highest - 49;
  Press('r');
  EXPECT_EQ(Pic().OffsetX, Highest - 10);
  Press('d');
  EXPECT_EQ(Pic().OffsetY, Highest - 49) << "a shift to 2^31 - 1 + 1 is one too far";
  Pic().OffsetY = Highest - 50;
  Press('d');
  EXPECT_EQ(Pic().OffsetY, Highest);
  // A picture typed at the far end lies off the screen; a circle kept from an earlier
  // fitting is on it at (300, 200) and moves as ever.
  Pic().OffsetX = Highest;
  Pic().OffsetY = Highest;
  Value().At(Target::Ref1) = Circle{300 - Highest, 200 - Highest, 15};
  SetFill(255, Black, Black);
  FillBar(0, 0, MaxX() + 1, MaxY() + 1);
  ASSERT_TRUE(StartFitting());
  EXPECT_EQ(CircleOutlinePixels(300, 200, 15, LightRed), 36);
  Press(Qt::Key_Left);
  EXPECT_EQ(Current().x, 300 - Highest - 16);
  EXPECT_EQ(CircleOutlinePixels(284, 200, 15, LightRed), 36);
  EXPECT_EQ(SurfacePixel(400, 300), 0u) << "no picture on the screen";
}

TEST_F(FittingTest, ThreeReturnsListTheObjectsAndMeasure) {
  // Circle 1 as confirmed in an earlier fitting, away from the result block at the top left.
  Value().At(Target::Ref1) = Circle{300, 300, 15};
  ASSERT_TRUE(StartFitting());
  const int h = Screen.CharHeight, x0 = MaxX() - 150, step = 3 * h + 6;
  const struct {
    const char* Name;
    const char* X;
    const char* Y;
  } entries[3] = {{"Mars", " xKm =  600", " yKm =  600"},
                  {"Regulus", " xKm =  700", " yKm =  664"},
                  {"Moon", " xKm =  604", " yKm =  824"}};  // English list, English name
  const auto listed = [&](int i, bool withY) {
    const int base = 100 + i * step;
    EXPECT_TRUE(TextShown(x0, base + h + 2, 0, entries[i].Name, LightRed)) << i;
    EXPECT_TRUE(TextShown(x0, base + 2 * h + 2, 0, entries[i].X, LightRed)) << i;
    if (withY) {
      EXPECT_TRUE(TextShown(x0, base + 3 * h + 4, 0, entries[i].Y, LightRed)) << i;
    }
  };
  Press(Qt::Key_Return);  // reference 1 at (300, 300)
  EXPECT_EQ(Current().x, 350) << "the next circle starts 50 pixels to the right";
  EXPECT_EQ(Current().r, 15);
  Press(Qt::Key_Down, 2);
  Press(Qt::Key_PageDown, 3);
  Press(Qt::Key_Return);  // reference 2 at (350, 332), radius 12
  EXPECT_EQ(Current().x, 350) << "the Moon starts at reference 2";
  EXPECT_EQ(Current().y, 332);
  EXPECT_EQ(Current().r, 42);
  listed(0, true);
  listed(1, true);
  Press(Qt::Key_Left, 3);
  Press(Qt::Key_Down, 5);
  Press(Qt::Key_Return);  // the Moon at (302, 412)
  ASSERT_TRUE(Controller().MeasurementDone());
  // Rewritten at the same places; each entry's name box reaches into the line above it.
  listed(0, false);
  listed(1, false);
  listed(2, true);
  EXPECT_EQ(Value().At(Target::Ref1).x, 300);
  EXPECT_EQ(Value().At(Target::Ref2).y, 332);
  EXPECT_EQ(Value().At(Target::Ref2).r, 12);
  EXPECT_EQ(Value().At(Target::Moon).x, 302);
  EXPECT_EQ(Value().At(Target::Moon).y, 412);
  EXPECT_EQ(Controller().Result().SavedCircles, (std::array<std::int32_t, 6>{300, 300, 350, 332, 302, 412}));
  EXPECT_TRUE(std::filesystem::exists(results_.Path() / "results.txt"));
  // The markers: a dot of radius 2 at each reference, of radius 4 at the Moon.
  EXPECT_EQ(SurfacePixel(302 + 4, 412), Screen.Palette[LightRed]);
  EXPECT_EQ(SurfacePixel(350 + 2, 332), Screen.Palette[LightRed]);
  EXPECT_NE(SurfacePixel(350 + 4, 332 + 3), Screen.Palette[LightRed]);

  // Done: Return and the cursor keys do nothing; the picture shifts with its circles, and
  // the marks, the triangle, the list and the result block are drawn again with them.
  const QImage done = SurfaceImage().copy();
  Press(Qt::Key_Return);
  Press(Qt::Key_Left);
  Press(Qt::Key_PageUp);
  EXPECT_EQ(Controller().Confirmed(), 3u);
  EXPECT_EQ(Current().x, 302);
  EXPECT_EQ(Changed(done), QRect());
  // Shifted down, circle 1 lies below the result block, which is drawn over the circles.
  Press('d');
  EXPECT_EQ(Pic().OffsetY, 50);
  EXPECT_EQ(Value().At(Target::Ref1).y, 300) << "circles are kept relative to the picture";
  EXPECT_EQ(CircleOutlinePixels(300, 300 + 50, 15, LightRed), 36);
  EXPECT_EQ(SurfacePixel(300 + 2, 300 + 50), Screen.Palette[LightRed]) << "the dot moved with it";
  EXPECT_EQ(SurfacePixel(x0, 100 + h), done.pixel(x0, 100 + h) & 0xFFFFFF) << "the list stays";
  EXPECT_TRUE(TextShown(0, 18 * h, 0, "The results have been saved in \"results.txt\".", Yellow));
}

TEST_F(FittingTest, PictureShiftsMoveThePictureAndTheCircles) {
  const struct {
    char Key;
    int Dx, Dy;
  } shifts[] = {{'d', 0, 50}, {'r', 50, 0}, {'u', 0, -50}, {'l', -50, 0}, {'D', 0, 0}, {'L', 0, 0}};
  int x = 0, y = 0;
  for (const auto& s : shifts) {
    Press(s.Key);
    x += s.Dx;
    y += s.Dy;
    EXPECT_EQ(Pic().OffsetX, x) << s.Key;
    EXPECT_EQ(Pic().OffsetY, y) << s.Key;
    EXPECT_EQ(CircleOutlinePixels(100 + x, 100 + y, 15, LightRed), 36) << s.Key;
  }
  // The picture itself moves: a pixel of it appears 50 pixels further right and down.
  const ColourValue before = SurfacePixel(300, 250);
  Press('d');
  Press('r');
  EXPECT_EQ(SurfacePixel(350, 300), before);
}

TEST_F(FittingTest, HelpAndPauseEndWithTheNextKeyWhichDoesNothingElse) {
  DrawLine(MaxX(), 0, MaxX(), MaxY(), White);
  DrawLine(0, MaxY(), MaxX(), MaxY(), White);
  SetPenColor(LightRed);  // the pen colour stays as the last line left it
  Press(Qt::Key_F1);
  // The help's bar leaves the last column and the last row as they were.
  EXPECT_EQ(SurfacePixel(MaxX(), 5), Screen.Palette[White]);
  EXPECT_EQ(SurfacePixel(5, MaxY()), Screen.Palette[White]);
  EXPECT_EQ(SurfacePixel(MaxX() - 1, 5), 0u);
  EXPECT_EQ(Controller().CurrentPhase(), Phase::Paused);
  EXPECT_TRUE(Controller().HelpShown());
  const int h = Screen.CharHeight;
  EXPECT_TRUE(TextShown(50, 2 * h, 0, "Hints for operation", LightRed));
  EXPECT_TRUE(TextShown(50, 18 * h, 0, " \"Ctrl C\": Break of the program", LightRed));
  Press(Qt::Key_Right);
  EXPECT_EQ(Controller().CurrentPhase(), Phase::Fitting);
  EXPECT_FALSE(Controller().HelpShown());
  EXPECT_EQ(Current().x, 100) << "the key that ends the pause does not move";
  EXPECT_EQ(CircleOutlinePixels(100, 100, 15, LightRed), 36) << "picture and circle redrawn";
  Press('p');
  EXPECT_EQ(Controller().CurrentPhase(), Phase::Paused);
  Press(Qt::Key_Right);
  EXPECT_EQ(Controller().CurrentPhase(), Phase::Fitting);
  EXPECT_EQ(Current().x, 100);
  Press(Qt::Key_Right);
  EXPECT_EQ(Current().x, 116);
}

// LightRed pixels in the rectangle x0..x1-1, y0..y1-1.
int RedPixels(int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += SurfacePixel(x, y) == Screen.Palette[LightRed];
  return n;
}

// At size 4 the picture covers 200 x 150 pixels of the screen; the help drawn over the
// whole screen goes when the pause ends, and the whole fitting screen comes back.
TEST_F(FittingTest, AfterTheHelpNoHelpPixelStaysAndTheStateIsRedrawn) {
  Pic().Scale = 4;
  SetFill(255, Black, Black);
  FillBar(0, 0, MaxX() + 1, MaxY() + 1);
  ASSERT_TRUE(StartFitting());
  ASSERT_EQ(KeptPictureSize(true).Width, 200);
  Press(Qt::Key_Right);
  const int h = Screen.CharHeight, w = Screen.CharWidth;
  // Right of the picture and left of the list, between the picture's name and the hints.
  const auto helpArea = [&] { return RedPixels(200, 2 * h + 1, MaxX() - 160, MaxY() - 3 * h); };
  ASSERT_EQ(helpArea(), 0);
  Press(Qt::Key_F1);
  ASSERT_GT(helpArea(), 100) << "the help is drawn there";
  Press(Qt::Key_Left);  // ends the pause only
  EXPECT_EQ(Current().x, 116);
  EXPECT_EQ(helpArea(), 0) << "a piece of the help stayed";
  EXPECT_TRUE(TextShown(0, 2 * h, 0, " xM =  464", White));
  EXPECT_TRUE(TextShown(0, 4 * h, 0, "  r =   60", White));
  const std::string head = " Adjustment of the circle to ";
  EXPECT_TRUE(TextShown(0, MaxY(), 0, head, White));
  EXPECT_TRUE(TextShown(int(head.size()) * w, MaxY(), 0, "      Mars ", LightRed));
  EXPECT_TRUE(TextShown(0, MaxY() - h, 0, " F1: Help", LightRed));
  EXPECT_TRUE(TextShown(MaxX(), 2 * h, 2, Picture(), White));
  EXPECT_EQ(CircleOutlinePixels(116, 100, 15, LightRed), 36);
}

// A picture shift redraws the readout, the hint line and the list, which the picture
// covered before.
TEST_F(FittingTest, PictureShiftsRedrawReadoutHintLineAndList) {
  Press(Qt::Key_Return);  // Mars at (100, 100); the next circle at (150, 100)
  Press('l');
  const int h = Screen.CharHeight, w = Screen.CharWidth;
  EXPECT_TRUE(TextShown(0, 2 * h, 0, " xM =  300", White));
  EXPECT_TRUE(TextShown(0, 3 * h, 0, " yM =  200", White));
  const std::string head = " Adjustment of the circle to ";
  EXPECT_TRUE(TextShown(0, MaxY(), 0, head, White));
  EXPECT_TRUE(TextShown(int(head.size()) * w, MaxY(), 0, "   Regulus ", LightRed));
  EXPECT_TRUE(TextShown(MaxX() - 150, 100 + h + 2, 0, "Mars", LightRed));
  EXPECT_TRUE(TextShown(MaxX() - 150, 100 + 2 * h + 2, 0, " xKm =  200", LightRed));
  EXPECT_EQ(CircleOutlinePixels(100 - 50, 100, 15, LightRed), 36);
  EXPECT_EQ(CircleOutlinePixels(150 - 50, 100, 15, LightRed), 36);
}

TEST_F(FittingTest, PauseIsShownUntilTheNextKey) {
  const int y = MaxY() - 3 * Screen.CharHeight;
  EXPECT_FALSE(TextShown(0, y, 0, " Paused: any key goes on ", Yellow));
  Press('p');
  EXPECT_TRUE(TextShown(0, y, 0, " Paused: any key goes on ", Yellow));
  Press(Qt::Key_Right);
  EXPECT_EQ(Controller().CurrentPhase(), Phase::Fitting);
  EXPECT_FALSE(TextShown(0, y, 0, " Paused: any key goes on ", Yellow));
  Value().Lang = Language::German;
  Press('p');
  EXPECT_TRUE(TextShown(0, y, 0, " Pause: weiter mit einer beliebigen Taste ", Yellow));
}

// After a finished measurement the next fitting (Esc, then the input) starts with the
// hint for its first object.
TEST_F(FittingTest, ANewFittingAfterAFinishedOneShowsItsOwnHintLine) {
  Press(Qt::Key_Return);
  Press(Qt::Key_Down, 3);
  Press(Qt::Key_Return);
  Press(Qt::Key_Right, 2);
  Press(Qt::Key_Return);
  ASSERT_TRUE(Controller().MeasurementDone());
  ASSERT_TRUE(StartFitting());
  const std::string head = " Adjustment of the circle to ";
  EXPECT_TRUE(TextShown(0, MaxY(), 0, head, White));
  EXPECT_TRUE(TextShown(int(head.size()) * Screen.CharWidth, MaxY(), 0, "      Mars ", LightRed));
  EXPECT_FALSE(TextShown(0, MaxY(), 0, TxtIn(TxtHintDone, Language::English), White));
}

// "s" writes into the current folder, where the results file goes, never beside the
// program, and names the file on the screen.
TEST_F(FittingTest, SavedScreensGoToTheCurrentFolderNumberedAndCutToMultiplesOf32) {
  EXPECT_EQ(Controller().ScreenFileName(1), "platefit01.bmp");
  EXPECT_EQ(Controller().ScreenFileName(12), "platefit12.bmp");
  EXPECT_EQ(Controller().ScreenFileName(100), "platefit:0.bmp") << "past 99 no digit";
  const std::filesystem::path beside = std::filesystem::path(ExecutablePath("")).parent_path();
  std::filesystem::remove(beside / "platefit01.bmp");
  Press('s');
  Press('s');
  EXPECT_EQ(Controller().Run().SaveCounter, 3);
  const std::filesystem::path first = results_.Path() / "platefit01.bmp";
  ASSERT_TRUE(std::filesystem::exists(first));
  ASSERT_TRUE(std::filesystem::exists(results_.Path() / "platefit02.bmp"));
  EXPECT_FALSE(std::filesystem::exists(beside / "platefit01.bmp"));
  const QImage saved(QString::fromStdString(first.string()));
  EXPECT_EQ(saved.width(), ((MaxX() + 1) / 32) * 32);
  EXPECT_EQ(saved.height(), MaxY() + 1);
  EXPECT_EQ(saved.pixel(100 + 15, 100) & 0xFFFFFF, Screen.Palette[LightRed]);
  const int h = Screen.CharHeight;
  EXPECT_TRUE(TextShown(0, MaxY() - 2 * h, 0, "The screen has been saved in \"platefit02.bmp\".", Yellow));
  // The name stays through a redraw of the screen and goes with a new fitting.
  Press('r');
  EXPECT_TRUE(TextShown(0, MaxY() - 2 * h, 0, "The screen has been saved in \"platefit02.bmp\".", Yellow));
  ASSERT_TRUE(StartFitting());
  EXPECT_FALSE(TextShown(0, MaxY() - 2 * h, 0, "The screen has been saved in \"platefit02.bmp\".", Yellow));
}

TEST_F(FittingTest, WithoutHintLineNothingIsDrawnAtTheBottom) {
  Value().HintLineOn = false;
  SetFill(255, Black, Black);
  FillBar(0, 0, MaxX() + 1, MaxY() + 1);
  ASSERT_TRUE(StartFitting());
  for (int x = 0; x <= MaxX(); ++x) ASSERT_EQ(SurfacePixel(x, MaxY() - 2), 0u) << x;
  Press(Qt::Key_Right);
  for (int x = 0; x <= MaxX(); ++x) ASSERT_EQ(SurfacePixel(x, MaxY() - 2), 0u) << x;
  EXPECT_TRUE(TextShown(0, 2 * Screen.CharHeight, 0, " xM =  232", White));
}

}  // namespace
