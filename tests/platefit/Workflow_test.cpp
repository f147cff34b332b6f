// The main input and what follows it through the real dialogs: a second pass after Esc,
// pictures that cannot be shown, measurements that give no Moon position, results files
// that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "astro/Spherical.hpp"
#include "examples/platefit/SkyPicture.hpp"
#include "tests/platefit/PlatefitSession.hpp"
#include "window/Drawing.hpp"

namespace {

constexpr double Deg = RadiansPerDegree;

class WorkflowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const SkyScene scene = HamburgScene();
    std::string problem;
    ASSERT_TRUE(WriteJpeg("sky.jpg", scene.Width, scene.Height, RenderSky(scene), 80, problem));
    std::ofstream("broken.jpg") << "this is no JPEG";
  }
  // German, hint line, observer, Hamburg, 2009 May 3 20.00, Saturn and Regulus.
  static std::vector<std::string> FirstPass() {
    return {"g", Keep, "Anna", "Hamburg", "53.55", "10", Keep, Keep, Keep, Keep,
            Keep, Keep, Keep, Keep};
  }
  // Fits three circles at places that make a proper triangle.
  void Measure(PlatefitSession& s) {
    s.FitCircle(24, 65, 3);
    s.Key(Qt::Key_Return);
    s.FitCircle(172, 25, 3);
    s.Key(Qt::Key_Return);
    s.FitCircle(104, 96, 4);
    s.Key(Qt::Key_Return);
    ASSERT_TRUE(s.WaitForDone());
  }
  CurrentFolder folder_{"platefit-workflow"};
};

TEST_F(WorkflowTest, EscStartsANewInputWithoutObserverAndReferences) {
  PlatefitSession s;
  s.Answers(FirstPass());
  s.Answers({"sky.jpg", "8", Keep, Keep});
  ASSERT_TRUE(s.WaitForFitting());
  Measurement& m = s.Controller.Value();
  EXPECT_EQ(m.Pic.Path, "sky.jpg") << "the file checked is the file loaded";
  Measure(s);
  EXPECT_TRUE(std::filesystem::exists("Hamburg(Anna)030520092000UT.txt"));
  const PolarCoords saturnMay = m.Refs[0].Position, regulus = m.Refs[1].Position;
  const Circle confirmed[4] = {{}, m.At(Target::Ref1), m.At(Target::Ref2), m.At(Target::Moon)};
  const auto screenFile = [&s](int n) { return s.Controller.ScreenFileName(n); };
  for (int n : {1, 2}) std::filesystem::remove(screenFile(n));
  s.Char('s');
  EXPECT_TRUE(std::filesystem::exists(screenFile(1)));

  s.Transcript.clear();
  s.Answers({"3", "6", Keep, "21.30", Keep, "4", Keep, Keep});
  s.Key(Qt::Key_Escape);
  ASSERT_TRUE(s.WaitForFitting());
  const std::vector<std::string> second = {
      "Tag [03] 3",
      "Monat [05] 6",
      "Jahr [2009] 2009",
      "Uhrzeit (UT in hh.mm) [20.00] 21.30",
      "Name des Bildes (mit Extension) [sky.jpg] sky.jpg",
      "Gr\xF6\xDF" "e (1(gro\xDF),2,4,8 (sehr klein)) [8] 4",
      "hor. Pixelposition des Bildes [0] 0",
      "vert. Pixelposition des Bildes [0] 0",
  };
  EXPECT_EQ(s.Transcript, second);
  EXPECT_EQ(m.ResultFileName, "Hamburg(Anna)030620092130UT");
  // Saturn is taken for the new night; Regulus stays.
  const PolarCoords saturnJune = PlanetPosition("Saturn", CalendarDate{3, 6, 2009},
                                                m.ObserverPolar, 21.30);
  EXPECT_EQ(m.Refs[0].Position.Longitude, saturnJune.Longitude);
  EXPECT_EQ(m.Refs[0].Position.Latitude, saturnJune.Latitude);
  EXPECT_GT(AngularDistance(saturnMay.Longitude, saturnMay.Latitude, saturnJune.Longitude,
                            saturnJune.Latitude), 0.1 * Deg);
  EXPECT_EQ(m.Refs[1].Position.Longitude, regulus.Longitude);
  EXPECT_EQ(m.Refs[1].Position.Latitude, regulus.Latitude);
  // The new fitting starts afresh, its first circle where reference 1 was confirmed.
  const Circle& current = s.Controller.Fitting().Current;
  EXPECT_EQ(s.Controller.Confirmed(), 0u);
  EXPECT_EQ(s.Controller.Fitting().StepWidth, 16);
  EXPECT_FALSE(s.Controller.MeasurementDone());
  EXPECT_EQ(current.x, confirmed[1].x);
  EXPECT_EQ(current.y, confirmed[1].y);
  // Return: the next circle starts where reference 2 was confirmed last time.
  s.Key(Qt::Key_Return);
  EXPECT_EQ(current.x, confirmed[2].x);
  EXPECT_EQ(current.y, confirmed[2].y);
  EXPECT_EQ(current.r, confirmed[2].r);
  s.Key(Qt::Key_Return);
  EXPECT_EQ(current.x, confirmed[3].x);
  EXPECT_EQ(current.r, confirmed[3].r);
  // The screen numbers go on across new inputs.
  s.Char('s');
  EXPECT_TRUE(std::filesystem::exists(screenFile(2)));
  EXPECT_EQ(s.Controller.Run().SaveCounter, 3);
  for (int n : {1, 2}) std::filesystem::remove(screenFile(n));
  EXPECT_TRUE(s.Messages.empty());
}

// A file that is no picture, a folder, a missing file and a loop of symbolic links are
// refused at the picture question with their reason (the system's or the loader's,
// quoted after the German text), before size and position are asked; a good name is then
// taken. (A picture that fails only at its load is asked again after the load: fuzz tests.)
TEST_F(WorkflowTest, PicturesThatCannotBeShownAreRefusedAtTheirQuestion) {
  std::filesystem::create_directory("folder.jpg");
  std::filesystem::create_symlink("loop.jpg", "loop.jpg");
  PlatefitSession s;
  s.Answers(FirstPass());
  s.Answers({"broken.jpg", "folder.jpg", "missing.bmp", "loop.jpg", "sky.jpg", "8", Keep, Keep});
  ASSERT_TRUE(s.WaitForFitting());
  const std::vector<std::string> messages = {
      "\"broken.jpg\": Kein Bild, das das Programm lesen kann (JPEG, BMP, PNG, TIFF, FITS oder Kamera-Rohdaten): "
      "\"Not a JPEG file: starts with 0x74 0x68\"",
      "\"folder.jpg\": Das ist ein Ordner, kein Bild.",
      "\"missing.bmp\": Diese Datei gibt es nicht.",
      "\"loop.jpg\": Die Datei ist nicht erreichbar: \"Too many levels of symbolic links\".",
  };
  EXPECT_EQ(s.Messages, messages);
  const std::vector<std::string> tail(s.Transcript.end() - 8, s.Transcript.end());
  const std::vector<std::string> expected = {
      "Name des Bildes (mit Extension) [] broken.jpg",
      "Name des Bildes (mit Extension) [] folder.jpg",
      "Name des Bildes (mit Extension) [] missing.bmp",
      "Name des Bildes (mit Extension) [] loop.jpg",
      "Name des Bildes (mit Extension) [] sky.jpg",
      "Gr\xF6\xDF" "e (1(gro\xDF),2,4,8 (sehr klein)) [2] 8",
      "hor. Pixelposition des Bildes [0] 0",
      "vert. Pixelposition des Bildes [0] 0",
  };
  EXPECT_EQ(tail, expected);
  EXPECT_EQ(s.Unexpected, 0);
  EXPECT_EQ(KeptPictureSize(true).Width, 200);
}

// A BMP whose rows are stored from the top (negative height) is taken at the picture
// question and loads the right way up.
TEST_F(WorkflowTest, ATopDownBitmapIsTakenAtThePictureQuestion) {
  std::filesystem::copy_file(std::string(PROJECT_SOURCE_DIR) + "/fuzz/corpus/bmp_load/rgb24-top-down.bmp",
                             "top-down.bmp");
  PlatefitSession s;
  s.Answers(FirstPass());
  s.Answers({"top-down.bmp", Keep, Keep});
  ASSERT_TRUE(s.WaitForFitting());
  EXPECT_EQ(s.Messages, std::vector<std::string>{});
  const std::vector<std::string> tail(s.Transcript.end() - 3, s.Transcript.end());
  const std::vector<std::string> expected = {
      "Name des Bildes (mit Extension) [] top-down.bmp",
      "hor. Pixelposition des Bildes [0] 0",
      "vert. Pixelposition des Bildes [0] 0",
  };
  EXPECT_EQ(tail, expected);
  EXPECT_EQ(s.Unexpected, 0);
  EXPECT_EQ(KeptPictureSize(false).Width, 24);
  EXPECT_EQ(KeptPictureSize(false).Height, 16);
}

TEST_F(WorkflowTest, SameCentresForBothReferencesGiveAMessageAndNoFile) {
  PlatefitSession s;
  s.Answers(FirstPass());
  s.Answers({"sky.jpg", "8", Keep, Keep});
  ASSERT_TRUE(s.WaitForFitting());
  s.Key(Qt::Key_Return);
  s.FitCircle(s.Controller.Value().At(Target::Ref1).x, s.Controller.Value().At(Target::Ref1).y, 5);
  s.Key(Qt::Key_Return);
  s.FitCircle(60, 90, 6);
  s.Key(Qt::Key_Return);
  ASSERT_TRUE(s.WaitForDone());
  const EvaluationState& evaluation = s.Controller.Result();
  EXPECT_EQ(evaluation.Outcome, EvaluationOutcome::SameCentres);
  EXPECT_FALSE(std::filesystem::exists("Hamburg(Anna)030520092000UT.txt"));
  EXPECT_TRUE(s.Messages.empty());
  // The message is on the screen where the Moon's position would be.
  const std::vector<ResultLine> lines =
      ResultLines(evaluation, "Saturn", "Regulus", Language::German, s.Controller.Value().ResultFileName);
  ASSERT_EQ(lines.size(), 3u);
  const QImage shown = SurfaceImage().copy();
  SetTextAlign(0, 0);
  for (const ResultLine& line : lines) {
    DrawTextAt(0, line.Row * Screen.CharHeight, line.Text,
               line.Colour == LineColour::White ? White : LightRed);
  }
  EXPECT_TRUE(SurfaceImage() == shown) << "the message lines are drawn";
  // Esc still starts a new input.
  s.Transcript.clear();
  s.Answers({Keep, Keep, Keep, Keep, Keep, Keep, Keep, Keep});
  s.Key(Qt::Key_Escape);
  ASSERT_TRUE(s.WaitForFitting());
  ASSERT_FALSE(s.Transcript.empty());
  EXPECT_EQ(s.Transcript[0], "Tag [03] 03");
}

TEST_F(WorkflowTest, AResultsFileThatCannotBeWrittenIsReportedAndTheDisplayStays) {
  std::filesystem::create_directory("Hamburg(Anna)030520092000UT.txt");
  PlatefitSession s;
  s.Answers(FirstPass());
  s.Answers({"sky.jpg", "8", Keep, Keep});
  ASSERT_TRUE(s.WaitForFitting());
  Measure(s);
  ASSERT_EQ(s.Messages.size(), 1u);
  EXPECT_EQ(s.Messages[0],
            "Fehler beim Anlegen der Ergebnisdatei \"Hamburg(Anna)030520092000UT.txt\": \"Is a directory\"");
  EXPECT_EQ(s.Controller.Result().Outcome, EvaluationOutcome::Solved);
  // The program goes on: the picture still shifts.
  s.Char('r');
  EXPECT_EQ(s.Controller.Value().Pic.OffsetX, 50);
}

// The screen as it was while a question was open: drawing the expected text again at its
// place changes no pixel.
bool TextOn(const QImage& screen, int x, int y, int alignH, const std::string& text, int colour) {
  SurfaceImage() = screen;
  SetTextAlign(std::uint8_t(alignH), 0);
  DrawTextAt(x, y, text, colour);
  return SurfaceImage() == screen;
}

// On a screen wide enough for them, the start screen's lines in their fonts as ever.
TEST_F(WorkflowTest, StartScreenEnglishFirstThenInTheChosenLanguage) {
  ASSERT_TRUE(UseScreen(1920, 1080));
  PlatefitSession s;
  ASSERT_EQ(MaxX(), 1919);
  std::vector<QImage> screens;
  s.OnQuestion = [&](const std::string&) { screens.push_back(SurfaceImage().copy()); };
  s.Answers(FirstPass());
  s.Answers({"sky.jpg", "8", Keep, Keep});
  ASSERT_TRUE(s.WaitForFitting());
  ASSERT_GE(screens.size(), 3u);
  const QImage fitting = SurfaceImage().copy();
  SetFont("Courier", 16, 1);
  const int h16 = Screen.CharHeight;
  // Before the language question: the English title in white, centred.
  EXPECT_TRUE(TextOn(screens[0], MaxX() / 2, h16 + 10, 1, TxtIn(TxtTitle1, Language::English), White));
  EXPECT_TRUE(TextOn(screens[0], MaxX() / 2, 2 * h16 + 10, 1, TxtIn(TxtTitle2, Language::English), White));
  // German chosen: the German title and introduction.
  EXPECT_TRUE(TextOn(screens[1], MaxX() / 2, h16 + 10, 1, TxtIn(TxtTitle1, Language::German), White));
  EXPECT_TRUE(TextOn(screens[1], MaxX() / 2, 2 * h16 + 10, 1, TxtIn(TxtTitle2, Language::German), White));
  SetFont("Courier", 12, 0);
  const int h = Screen.CharHeight, w = Screen.CharWidth;
  const std::vector<std::string>& intro = IntroductionLines(Language::German);
  for (int line : {0, 4, 8, 15}) {
    EXPECT_TRUE(TextOn(screens[2], w, 5 * h + 30 + line * h, 0, intro[line], White)) << line;
  }
  EXPECT_FALSE(TextOn(screens[2], w, 5 * h + 30, 0, IntroductionLines(Language::English)[0], White));
  SurfaceImage() = fitting;
}

}  // namespace
