// What the window tells a user while measuring, through the real main window: the hint
// lines cleared before they are written and naming the centre key, the magnifier and the
// mouse; the circle and the readout after "c" on a star of a reduced picture, and the
// magnifier's circle on the centre found; the start screen's formats; a help that names
// every key; the result screen's labels and dark boxes, and the tangent-plane place's
// uncertainty against a Monte Carlo run of the same evaluation. The photographs are
// rendered by the tests from a known sky (tests/measure's SyntheticSky).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "astro/NumberText.hpp"
#include "examples/platefit/SkyPicture.hpp"
#include "platefit/EvaluationDrawing.hpp"
#include "platefit/PlaceUncertainty.hpp"
#include "platefit/TextScreens.hpp"
#include "tests/measure/SyntheticSky.hpp"
#include "tests/platefit/PlatefitSession.hpp"

namespace {

constexpr double Deg = RadiansPerDegree;

// Pixels other than Black in columns x0 .. MaxX of rows y0 .. y1 - 1.
int LitFrom(int x0, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x <= MaxX(); ++x) n += SurfacePixel(x, y) != Screen.Palette[Black];
  return n;
}

// Of 36 points on the circle of radius r around (cx, cy), those with a pixel of the
// colour within one pixel.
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
  return n;
}

// A 600 x 400 photograph at 30"/pixel with one star at a place between pixels, shown at
// size 4 (150 x 100 on the screen) 600 full-size pixels (150 on the screen) from the left
// edge, so that the readout and the hint lines lie on black.
constexpr double StarX = 301.37, StarY = 198.62;
constexpr int Size = 4, OffsetFull = 600;

void WriteStarPhoto() {
  SyntheticPhoto photo;
  photo.Width = 600;
  photo.Height = 400;
  photo.Plate = CentredPlate(600, 400, 2.9, 0.2, 30.0, 0.0);
  photo.Noise = 2.0;
  photo.Blur = 0.7;
  SyntheticStar star;
  SkyAtPixel(photo.Plate, StarX, StarY, star.Ra, star.Dec);
  star.Peak = 180.0;
  star.Fwhm = 2.5;
  photo.Stars = {star};
  std::string problem;
  ASSERT_TRUE(WriteJpeg("sky.jpg", photo.Width, photo.Height, RenderPhoto(photo), 85, problem)) << problem;
}

std::vector<std::string> AnswersFor(const std::string& ref1, const std::vector<std::string>& ref1Place) {
  std::vector<std::string> answers = {"e", "y", "Tester", "Hamburg", "53.55", "10", "3", "5", "2009", "20.00",
                                      "s", ref1};
  answers.insert(answers.end(), ref1Place.begin(), ref1Place.end());
  for (const char* a : {"s", "Regulus", "sky.jpg", "4", "600", "0"}) answers.push_back(a);
  return answers;
}

// A name longer than the hint line's ten-character field, then a shorter one: each hint
// ends where its own text ends; beside the F1 hint the other keys while fitting, nothing
// once done.
TEST(Feedback, TheHintLinesAreClearedBeforeTheyAreWritten) {
  ASSERT_TRUE(UseScreen(1280, 1024));
  const CurrentFolder folder("platefit-feedback-hint");
  WriteStarPhoto();
  PlatefitSession session;
  session.Answers(AnswersFor("Zubenelgenubi12", {"15h17m", "-9d23m"}));
  ASSERT_TRUE(session.WaitForFitting());
  ASSERT_EQ(session.Unexpected, 0);
  const int w = Screen.CharWidth, h = Screen.CharHeight, y = MaxY();
  const std::string& head = TxtIn(TxtHintAdjust, Language::English);
  const std::string& tail = TxtIn(TxtHintKeys, Language::English);
  const std::string& help = TxtIn(TxtHelpKey, Language::English);
  const std::string& more = TxtIn(TxtHintMoreKeys, Language::English);
  struct Step {
    const char* name;  // of the circle being fitted, as the hint line shows it
  } steps[] = {{"Zubenelgenubi12"}, {"   Regulus"}, {"      moon"}};
  for (const Step& step : steps) {
    const std::string name = step.name;
    EXPECT_TRUE(TextShown(int(head.size()) * w, y, 0, name, LightRed)) << name;
    const int end = int(head.size() + name.size() + tail.size()) * w;
    EXPECT_TRUE(TextShown(int(head.size() + name.size()) * w, y, 0, tail, White)) << name;
    EXPECT_EQ(LitFrom(end, y - h, y), 0) << name << ": something is left right of the hint line";
    EXPECT_TRUE(TextShown(0, y - h, 0, help, LightRed)) << name;
    EXPECT_TRUE(TextShown(int(help.size() + 1) * w, y - h, 0, more, White)) << name;
    EXPECT_EQ(LitFrom(int(help.size() + 1 + more.size()) * w, y - 2 * h, y - h), 0) << name;
    session.Key(Qt::Key_Down, 2);  // each circle a little lower than the one before
    session.Key(Qt::Key_Return);
  }
  ASSERT_TRUE(session.WaitForDone());
  EXPECT_TRUE(TextShown(0, y, 0, TxtIn(TxtHintDone, Language::English), White));
  EXPECT_TRUE(TextShown(0, y - h, 0, help, LightRed));
  EXPECT_EQ(LitFrom(int(help.size()) * w, y - 2 * h, y - h), 0) << "the other keys' hint is left once done";
  for (const char* named : {"\"c\"", "\"m\"", "mouse"}) {
    EXPECT_NE(more.find(named), std::string::npos) << named;
  }
  EXPECT_NE(TxtIn(TxtHintMoreKeys, Language::German).find("Maus"), std::string::npos);
}

// "c" on a star of the picture shown at size 4, where the star covers about one displayed
// pixel: the circle keeps a visible radius, the readout shows the centre found to a
// hundredth of a pixel (which lies on the true centre); a key move brings the whole
// pixels back, with nothing of the longer numbers left.
TEST(Feedback, AfterTheCentreKeyTheCircleStaysVisibleAndTheReadoutShowsTheSubPixelCentre) {
  ASSERT_TRUE(UseScreen(1280, 1024));
  const CurrentFolder folder("platefit-feedback-centre");
  WriteStarPhoto();
  PlatefitSession session;
  session.Answers(AnswersFor("Pollux", {}));
  ASSERT_TRUE(session.WaitForFitting());
  session.FitCircle(int(std::lround(StarX / Size)) + 1, int(std::lround(StarY / Size)) - 1, 3);
  session.Char('c');
  const FittingState& fit = session.Controller.Fitting();
  ASSERT_TRUE(fit.Precise.Known);
  EXPECT_NEAR(fit.Precise.X, StarX, 0.1);
  EXPECT_NEAR(fit.Precise.Y, StarY, 0.1);
  EXPECT_GE(fit.Current.r, 5) << "a few screen pixels at least";
  const int sx = fit.Current.x + OffsetFull / Size, sy = fit.Current.y;
  EXPECT_EQ(CircleOutlinePixels(sx, sy, fit.Current.r, LightRed), 36);
  const int h = Screen.CharHeight, w = Screen.CharWidth;
  const std::string x = " xM = " + FixedField(fit.Precise.X, 7, 2), yText = " yM = " + FixedField(fit.Precise.Y, 7, 2);
  EXPECT_TRUE(TextShown(0, 2 * h, 0, x, White));
  EXPECT_TRUE(TextShown(0, 3 * h, 0, yText, White));
  EXPECT_TRUE(TextShown(0, 4 * h, 0, "  r = " + FormatNumber(fit.Current.r * Size, 4.0), White));
  EXPECT_NE(x.find("301.3"), std::string::npos) << x;

  session.Key(Qt::Key_Right);
  ASSERT_FALSE(fit.Precise.Known);
  EXPECT_TRUE(TextShown(0, 2 * h, 0, " xM = " + FormatNumber(fit.Current.x * Size, 4.0), White));
  EXPECT_TRUE(TextShown(0, 3 * h, 0, " yM = " + FormatNumber(fit.Current.y * Size, 4.0), White));
  for (int row = 1; row <= 3; ++row) {
    int lit = 0;
    for (int yy = row * h; yy < (row + 1) * h; ++yy)
      for (int xx = 10 * w; xx < 13 * w; ++xx) lit += SurfacePixel(xx, yy) != Screen.Palette[Black];
    EXPECT_EQ(lit, 0) << "readout row " << row << " keeps digits of the sub-pixel centre";
  }
}

// With the magnifier on, "c" draws the circle in the inset around the centre found at the
// inset's own scale: the ring's centre lies within half an inset pixel of it, and on the
// star as the inset shows it.
TEST(Feedback, TheMagnifiersCircleLiesOnTheCentreFound) {
  ASSERT_TRUE(UseScreen(1280, 1024));
  const CurrentFolder folder("platefit-feedback-magnifier");
  WriteStarPhoto();
  PlatefitSession session;
  session.Answers(AnswersFor("Pollux", {}));
  ASSERT_TRUE(session.WaitForFitting());
  session.Char('m');
  session.FitCircle(int(std::lround(StarX / Size)) - 1, int(std::lround(StarY / Size)) + 1, 3);
  session.Char('c');
  const FittingState& fit = session.Controller.Fitting();
  ASSERT_TRUE(fit.Precise.Known);
  const InsetPlace inset = fit.Inset;
  ASSERT_GT(inset.Side, 0);
  const ColourValue ring = Screen.Palette[LightRed];
  double rx = 0, ry = 0;
  int ringPixels = 0;
  for (int j = 1; j < inset.Side - 1; ++j)
    for (int i = 1; i < inset.Side - 1; ++i)
      if (SurfacePixel(inset.Left + i, inset.Top + j) == ring) {
        rx += i;
        ry += j;
        ++ringPixels;
      }
  ASSERT_GT(ringPixels, 100);
  rx /= ringPixels;
  ry /= ringPixels;
  // The inset shows the readout's centre, the one found, at its middle.
  const double middle = inset.Side / 2.0 - 0.5;
  EXPECT_LT(std::hypot(rx - middle, ry - middle), 0.5) << "ring centre (" << rx << ", " << ry << ")";
  // The star as the inset shows it: its light above the inset's sky, near the ring's centre.
  const auto grey = [&](int i, int j) { return double(qGray(QRgb(SurfacePixel(inset.Left + i, inset.Top + j)))); };
  double sky = 0;
  int skyPixels = 0;
  for (int j = 1; j < inset.Side - 1; ++j)
    for (int i = 1; i < inset.Side - 1; ++i) {
      const double d = std::hypot(i - rx, j - ry);
      if (d > 30 && d < 50) {
        sky += grey(i, j);
        ++skyPixels;
      }
    }
  sky /= skyPixels;
  double sx = 0, sy = 0, light = 0;
  for (int j = 1; j < inset.Side - 1; ++j)
    for (int i = 1; i < inset.Side - 1; ++i) {
      if (std::hypot(i - rx, j - ry) > 25 || SurfacePixel(inset.Left + i, inset.Top + j) == ring) continue;
      const double v = std::max(0.0, grey(i, j) - sky);
      sx += v * i;
      sy += v * j;
      light += v;
    }
  ASSERT_GT(light, 0);
  sx /= light;
  sy /= light;
  EXPECT_LT(std::hypot(rx - sx, ry - sy), 1.0) << "ring (" << rx << ", " << ry << "), star (" << sx << ", " << sy << ")";
  std::printf("magnifier after c: ring centre %.2f inset pixels from the centre found, %.2f from the star shown\n",
              std::hypot(rx - middle, ry - middle), std::hypot(rx - sx, ry - sy));
}

// The start screen: the introduction as ever, below it after an empty line the formats the
// program reads.
TEST(Feedback, TheStartScreenNamesTheFormatsRead) {
  ASSERT_TRUE(UseScreen(1920, 1080));
  PlatefitSession session;
  InitPalette();
  SetTextBackground(Black);
  for (Language language : {Language::English, Language::German}) {
    SetFill(255, Black, Black);
    FillBar(0, 0, MaxX() + 1, MaxY() + 1);
    ShowIntroduction(language);
    SetFont("Courier", 12, 0);
    const int h = Screen.CharHeight, w = Screen.CharWidth;
    const std::vector<std::string>& intro = IntroductionLines(language);
    ASSERT_EQ(intro.size(), 16u);
    EXPECT_TRUE(TextShown(w, 5 * h + 30 + 15 * h, 0, intro[15], White));
    EXPECT_EQ(LitFrom(0, 5 * h + 30 + 15 * h, 5 * h + 30 + 16 * h), 0) << "the empty line";
    const std::string& formats = TxtIn(TxtFormatsRead, language);
    EXPECT_TRUE(TextShown(w, 5 * h + 30 + 17 * h, 0, formats, White));
    for (const char* name : {"JPEG", "BMP", "PNG", "TIFF", "FITS", "DNG"}) {
      EXPECT_NE(formats.find(name), std::string::npos) << name;
    }
  }
}

// Every key the fitting acts on is named in the help, and the new rows are drawn.
TEST(Feedback, TheHelpNamesEveryKey) {
  struct Key {
    const char* English;
    const char* German;
  } keys[] = {
      {"\"<-\":", "\"<-\":"}, {"\"->\":", "\"->\":"}, {"\"^\":", "\"^\":"},   {"\"v\":", "\"v\":"},
      {"\"+\":", "\"+\":"},   {"\"-\":", "\"-\":"},   {"\"l\":", "\"l\":"},   {"\"r\":", "\"r\":"},
      {"\"u\":", "\"u\":"},   {"\"d\":", "\"d\":"},   {"\"c\":", "\"c\":"},   {"\"s\":", "\"s\":"},
      {"\"Esc\":", "\"Esc\":"}, {"\"Ctrl C\":", "\"Ctrl C\":"}, {"\"w\":", "\"w\":"}, {"\"m\":", "\"m\":"},
      {"\"p\":", "\"p\":"},   {"Page Up:", "Bild auf:"}, {"Page Down:", "Bild ab:"}, {"Return:", "Eingabetaste:"},
      {"F1:", "F1:"},
  };
  for (Language language : {Language::English, Language::German}) {
    std::string all;
    for (const auto* lines : {&HelpLines(language), &PointerHelpLines(language), &MoreKeysHelpLines(language)})
      for (const HelpLine& line : *lines) all += line.Text + "\n";
    for (const Key& key : keys) {
      const char* label = language == Language::English ? key.English : key.German;
      EXPECT_NE(all.find(label), std::string::npos) << label;
    }
  }
  ASSERT_TRUE(UseScreen(1920, 1080));
  PlatefitSession session;
  InitPalette();
  SetTextBackground(Black);
  SetFont("Courier", 12, 0);
  ShowHelp(Language::English);
  for (const HelpLine& line : MoreKeysHelpLines(Language::English)) {
    EXPECT_TRUE(TextShown(50, line.Row * Screen.CharHeight, 0, line.Text, LightRed)) << line.Text;
  }
  // No row is taken twice.
  for (const auto* lines : {&HelpLines(Language::English), &PointerHelpLines(Language::English)})
    for (const HelpLine& other : *lines)
      for (const HelpLine& line : MoreKeysHelpLines(Language::English)) EXPECT_NE(other.Row, line.Row);
}

// A measurement whose sides run up through the rows of both blocks (stars, no air).
Measurement TriangleMeasurement() {
  Measurement m;
  m.Lang = Language::English;
  m.Refs[0].Name = "Mars";
  m.Refs[1].Name = "Regulus";
  m.Refs[0].Position = PolarCoords{1, 150 * Deg, 13 * Deg};
  m.Refs[1].Position = PolarCoords{1, 152.1 * Deg, 11.96 * Deg};
  m.ObserverPolar = PolarCoords{1, 10 * Deg, 53.55 * Deg};
  m.ObsDate = CalendarDate{3, 5, 2009};
  m.TimeUT = 20.0;
  m.Air.PressureHpa = 0.0;
  m.ResultFileName = "Hamburg(Tester)030520092000UT";
  m.At(Target::Ref1) = Circle{5, 700, 5};
  m.At(Target::Ref2) = Circle{330, 5, 5};
  m.At(Target::Moon) = Circle{420, 710, 5};
  return m;
}

// The result screen: the tangent-plane rows on dark boxes that no side of the triangle
// crosses, its place labelled as the measurement with its uncertainty and the .wcs file,
// the flat block labelled above it.
TEST(Feedback, TheResultScreenSaysWhichPlaceIsTheMeasurement) {
  ASSERT_TRUE(UseScreen(1280, 1024));
  PlatefitSession session;
  InitPalette();
  SetTextBackground(Black);
  SetFont("Courier", 12, 0);
  SetFill(255, Black, Black);
  FillBar(0, 0, MaxX() + 1, MaxY() + 1);
  const Measurement m = TriangleMeasurement();
  const EvaluationState e = Evaluate(m);
  ASSERT_EQ(e.Outcome, EvaluationOutcome::Solved);
  const PlateEvaluation p = EvaluateOnPlate(m, e);
  ASSERT_TRUE(p.MoonFound);
  const MoonPlaceSigma sigma = MoonPlaceUncertainty(m, e, p);
  ASSERT_TRUE(sigma.Known);
  DrawEvaluation(m, e);
  DrawPlateEvaluation(m, p, sigma);
  const std::vector<ResultLine> lines = PlateEvaluationLines(m, p, sigma);
  const int h = Screen.CharHeight, w = Screen.CharWidth;
  const std::string measured = TxtIn(TxtPlaneMeasured, m.Lang) + FixedField(sigma.Total() * ArcsecondsPerRadian, 5, 2) +
                               TxtIn(TxtPlaneSigmaTail, m.Lang);
  const std::string wcs = " Plate solution (FITS WCS) with the results file: \"Hamburg(Tester)030520092000UT.wcs\"";
  bool sawMeasured = false, sawWcs = false, sawFlat = false;
  int checked = 0;
  for (const ResultLine& line : lines) {
    const int colour = line.Colour == LineColour::White ? White : line.Colour == LineColour::Yellow ? Yellow : LightRed;
    EXPECT_TRUE(TextShown(0, line.Row * h, 0, line.Text, colour)) << line.Text;
    sawMeasured = sawMeasured || (line.Text == measured && line.Row > PlateEvaluationRow + 5);
    sawWcs = sawWcs || (line.Text == wcs && line.Row > PlateEvaluationRow + 5);
    sawFlat = sawFlat || (line.Text == TxtIn(TxtFlatLabel, m.Lang) && line.Row == 1);
    if (line.Colour != LineColour::White) continue;
    const int right = int(line.Text.size()) * w + w / 2;
    for (int y = (line.Row - 1) * h; y < line.Row * h; ++y)
      for (int x = 0; x < right; ++x) {
        ++checked;
        ASSERT_NE(SurfacePixel(x, y), Screen.Palette[LightRed]) << "row " << line.Row << " at " << x << ", " << y;
      }
  }
  EXPECT_TRUE(sawMeasured) << measured;
  EXPECT_TRUE(sawWcs);
  EXPECT_TRUE(sawFlat);
  EXPECT_GT(checked, 3000);
  // The head and the places keep their texts and rows.
  EXPECT_EQ(lines[0].Row, PlateEvaluationRow);
  EXPECT_EQ(lines[0].Text, " Tangent-plane evaluation:");
  EXPECT_EQ(lines[1].Text, " aMoon = " + HoursText(p.MoonRa));
}

// The uncertainty against a Monte Carlo run of the same evaluation: the six centre
// coordinates drawn with their sigmas (whole-pixel centres 0.5, centre-key centres their
// own), the Moon's places' spread.
TEST(Feedback, ThePlacesUncertaintyAgreesWithAMonteCarloRun) {
  struct Case {
    const char* name;
    double sigma[3];  // of the centres; 0: a whole-pixel centre
  } cases[] = {
      {"whole pixels", {0, 0, 0}},
      {"centre key on all three", {0.03, 0.05, 0.2}},
      {"centre key on the references only", {0.02, 0.02, 0}},
  };
  double largest = 0;
  for (const Case& k : cases) {
    Measurement m = TriangleMeasurement();
    for (std::size_t t = 0; t < TargetCount; ++t) {
      const Circle& c = m.Circles[t];
      if (k.sigma[t] > 0) m.Centres[t] = SubPixelCentre{true, c.x + 0.3, c.y - 0.2, k.sigma[t]};
    }
    const EvaluationState e = Evaluate(m);
    const PlateEvaluation p = EvaluateOnPlate(m, e);
    ASSERT_TRUE(p.MoonFound) << k.name;
    const MoonPlaceSigma sigma = MoonPlaceUncertainty(m, e, p);
    ASSERT_TRUE(sigma.Known) << k.name;
    std::mt19937 random(7);
    std::normal_distribution<double> normal(0.0, 1.0);
    const int draws = 600;
    double sumRa = 0, sumDec = 0;
    for (int n = 0; n < draws; ++n) {
      Measurement drawn = m;
      for (std::size_t t = 0; t < TargetCount; ++t) {
        const PlateCentre c = CentreOnPlate(m, static_cast<Target>(t));
        const double s = k.sigma[t] > 0 ? k.sigma[t] : 0.5;
        drawn.Centres[t] = SubPixelCentre{true, c.X + s * normal(random), c.Y + s * normal(random), s};
      }
      const PlateEvaluation q = EvaluateOnPlate(drawn, e);
      ASSERT_TRUE(q.MoonFound);
      const double dRa = std::remainder(q.MoonRa - p.MoonRa, 2 * Pi) * std::cos(p.MoonDec), dDec = q.MoonDec - p.MoonDec;
      sumRa += dRa * dRa;
      sumDec += dDec * dDec;
    }
    const double monteCarlo = std::sqrt((sumRa + sumDec) / draws);
    const double ratio = sigma.Total() / monteCarlo;
    EXPECT_NEAR(ratio, 1.0, 0.1) << k.name << ": " << sigma.Total() * ArcsecondsPerRadian << " against "
                                 << monteCarlo * ArcsecondsPerRadian << " arcsec";
    largest = std::max(largest, std::fabs(ratio - 1.0));
  }
  std::printf("tangent-plane place's uncertainty: %zu cases, largest difference to the Monte Carlo run %.1f %%\n",
              std::size(cases), 100 * largest);
}

}  // namespace
