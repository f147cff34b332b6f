// A measurement whose results file cannot be written: at any step of the writer (an
// injected failure) and on a real full disk (a small tmpfs). The message names the file
// and the system's reason, no file is left under its name nor a temporary file, the
// measurement stays on the screen with a line saying that "w" writes the file again,
// and "w" writes it once there is room, leaving the screen of a measurement whose file
// was written at once. Screen pictures the same way.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "examples/platefit/SkyPicture.hpp"
#include "platefit/EvaluationDrawing.hpp"
#include "tests/SmallFileSystem.hpp"
#include "tests/platefit/PlatefitSession.hpp"
#include "window/Drawing.hpp"

namespace fs = std::filesystem;

namespace {

const char* const ResultsName = "Hamburg(Anna)030520092000UT.txt";

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Drawing the text again at its place changes no pixel.
bool TextOnScreen(int row, const std::string& text, int colour) {
  const QImage before = SurfaceImage().copy();
  SetTextAlign(0, 0);
  DrawTextAt(0, row * Screen.CharHeight, text, colour);
  const bool same = SurfaceImage() == before;
  SurfaceImage() = before;
  return same;
}

class SafeWritingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const SkyScene scene = HamburgScene();
    std::string problem;
    ASSERT_TRUE(WriteJpeg((folder_.Path() / "sky.jpg").string(), scene.Width, scene.Height,
                          RenderSky(scene), 80, problem));
  }
  // German, observer Anna in Hamburg, 2009 May 3 20.00, Saturn and Regulus, the picture
  // at size 8 (picture: its path as typed).
  static void Start(PlatefitSession& s, const std::string& picture) {
    s.Answers({"g", Keep, "Anna", "Hamburg", "53.55", "10", Keep, Keep, Keep, Keep, Keep, Keep,
               Keep, Keep, picture, "8", Keep, Keep});
  }
  static void Measure(PlatefitSession& s) {
    s.FitCircle(24, 65, 3);
    s.Key(Qt::Key_Return);
    s.FitCircle(172, 25, 3);
    s.Key(Qt::Key_Return);
    s.FitCircle(104, 96, 4);
    s.Key(Qt::Key_Return);
    ASSERT_TRUE(s.WaitForDone());
  }
  // The measurement's lines on the screen: the Moon's right ascension and the file line.
  static void ExpectBlockShown(PlatefitSession& s, bool written) {
    const Measurement& m = s.Controller.Value();
    const EvaluationState& e = s.Controller.Result();
    const std::vector<ResultLine> lines =
        ResultLines(e, m.Refs[0].Name, m.Refs[1].Name, m.Lang, m.ResultFileName);
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_TRUE(TextOnScreen(lines[10].Row, lines[10].Text, LightRed)) << lines[10].Text;
    const std::string& notice = TxtIn(TxtResultsNotWritten, Language::German);
    const std::string& saved = lines[14].Text;
    EXPECT_TRUE(TextOnScreen(lines[14].Row, written ? saved : notice, written ? Yellow : LightRed));
    EXPECT_FALSE(TextOnScreen(lines[14].Row, written ? notice : saved, written ? LightRed : Yellow));
  }
  // The same measurement whose files were written at once: its screen, its results
  // file and the names of the files it wrote (the picture's folder keeps only sky.jpg).
  void CleanRun() {
    PlatefitSession s;
    Start(s, "sky.jpg");
    ASSERT_TRUE(s.WaitForFitting());
    Measure(s);
    ASSERT_TRUE(s.Messages.empty());
    cleanScreen_ = SurfaceImage().copy();
    cleanBytes_ = Bytes(ResultsName);
    cleanNames_ = Names(folder_.Path());
    cleanNames_.erase(std::find(cleanNames_.begin(), cleanNames_.end(), "sky.jpg"));
    for (const std::string& name : cleanNames_) fs::remove(name);
  }
  CurrentFolder folder_{"platefit-safe-writing"};
  QImage cleanScreen_;
  std::string cleanBytes_;
  std::vector<std::string> cleanNames_;
};

TEST_F(SafeWritingTest, AFailureAtAnyStepKeepsTheMeasurementAndWWritesItAgain) {
  struct Case {
    const char* name;
    void (*inject)(FileSystemCalls&);
    std::string message;
  };
  const std::string file = std::string(" \"") + ResultsName + "\": ";
  const Case cases[] = {
      {"read-only folder",
       [](FileSystemCalls& c) { c.Open = [](const char*, int, mode_t) { return errno = EROFS, -1; }; },
       "Fehler beim Anlegen der Ergebnisdatei" + file + "\"Read-only file system\""},
      {"full disk",
       [](FileSystemCalls& c) {
         c.Write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; };
       },
       "Fehler beim Schreiben der Ergebnisdatei" + file + "\"No space left on device\""},
      {"sync", [](FileSystemCalls& c) { c.Sync = [](int) { return errno = EIO, -1; }; },
       "Fehler beim Schreiben der Ergebnisdatei" + file + "\"Input/output error\""},
      {"rename",
       [](FileSystemCalls& c) { c.Rename = [](const char*, const char*) { return errno = EACCES, -1; }; },
       "Fehler beim Anlegen der Ergebnisdatei" + file + "\"Permission denied\""},
  };
  CleanRun();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileSystemCalls calls = SystemFileCalls();
    c.inject(calls);
    PlatefitSession s;
    s.Controller.UseFileCalls(calls);
    Start(s, "sky.jpg");
    ASSERT_TRUE(s.WaitForFitting());
    Measure(s);
    ASSERT_EQ(s.Messages, std::vector<std::string>{c.message});
    EXPECT_TRUE(s.Controller.ResultsUnwritten());
    EXPECT_EQ(Names(folder_.Path()), std::vector<std::string>{"sky.jpg"});
    ExpectBlockShown(s, false);

    // The disk has room again: "w" writes the very file a sound run writes.
    calls = SystemFileCalls();
    s.Char('w');
    EXPECT_EQ(s.Messages.size(), 1u);
    EXPECT_FALSE(s.Controller.ResultsUnwritten());
    EXPECT_EQ(Bytes(ResultsName), cleanBytes_);
    std::vector<std::string> names = cleanNames_;
    names.push_back("sky.jpg");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Names(folder_.Path()), names);
    ExpectBlockShown(s, true);
    EXPECT_TRUE(SurfaceImage() == cleanScreen_) << "the screen after w is that of a file written at once";
    for (const std::string& name : cleanNames_) fs::remove(name);
  }
}

// The results file is written but its .wcs header beside it is not: the message names the
// header, the screen's plate line says it was not written, and "w" writes both again,
// leaving the screen of a measurement whose files were written at once.
TEST_F(SafeWritingTest, AHeaderThatFailsIsSaidOnTheScreenAndWWritesItAgain) {
  CleanRun();
  FileSystemCalls calls = SystemFileCalls();
  calls.Open = [real = calls.Open](const char* path, int flags, mode_t mode) {
    if (std::string(path).find(".wcs.") != std::string::npos) return errno = EROFS, -1;
    return real(path, flags, mode);
  };
  PlatefitSession s;
  s.Controller.UseFileCalls(calls);
  Start(s, "sky.jpg");
  ASSERT_TRUE(s.WaitForFitting());
  Measure(s);
  const std::string header = "Hamburg(Anna)030520092000UT.wcs";
  ASSERT_EQ(s.Messages, std::vector<std::string>{"Die Datei \"" + header +
                                                 "\" konnte nicht geschrieben werden: \"Read-only file system\"."});
  EXPECT_FALSE(s.Controller.ResultsUnwritten());
  EXPECT_TRUE(s.Controller.WcsUnwritten());
  EXPECT_EQ(Bytes(ResultsName), cleanBytes_);
  EXPECT_FALSE(fs::exists(header));
  ExpectBlockShown(s, true);
  const std::vector<ResultLine> plate = PlateEvaluationLines(s.Controller.Value(), s.Controller.PlateResult(),
                                                             s.Controller.PlateMoonSigma(), false);
  const ResultLine& line = plate[plate.size() - 2];
  EXPECT_EQ(line.Text, " Plattenl\xF6sung (FITS-WCS) mit der Ergebnisdatei: \"Hamburg(Anna)030520092000UT.wcs\""
                       " (nicht geschrieben; \"w\" schreibt sie erneut)");
  EXPECT_TRUE(TextOnScreen(line.Row, line.Text, LightRed));

  calls = SystemFileCalls();
  s.Char('w');
  EXPECT_EQ(s.Messages.size(), 1u);
  EXPECT_FALSE(s.Controller.WcsUnwritten());
  EXPECT_TRUE(fs::exists(header));
  EXPECT_TRUE(SurfaceImage() == cleanScreen_) << "the screen after w is that of files written at once";
  for (const std::string& name : cleanNames_) fs::remove(name);
}

TEST_F(SafeWritingTest, ARealFullDiskThenRoomAgain) {
  CleanRun();
  const fs::path disk = folder_.Path() / "disk";
  SmallFileSystem small(disk);
  if (!small.Mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here (" << small.Why() << ")";
  fs::current_path(disk);
  small.Fill();
  PlatefitSession s;
  Start(s, "../sky.jpg");
  ASSERT_TRUE(s.WaitForFitting());
  Measure(s);
  ASSERT_EQ(s.Messages, std::vector<std::string>{std::string("Fehler beim Schreiben der Ergebnisdatei \"") +
                                                 ResultsName + "\": \"No space left on device\""});
  EXPECT_EQ(Names(disk), std::vector<std::string>{"filler"});
  ExpectBlockShown(s, false);
  // "w" on a disk still full says so again and leaves nothing.
  s.Char('w');
  EXPECT_EQ(s.Messages.size(), 2u);
  EXPECT_EQ(Names(disk), std::vector<std::string>{"filler"});

  fs::remove(disk / "filler");
  s.Char('w');
  EXPECT_EQ(s.Messages.size(), 2u);
  EXPECT_EQ(Names(disk), cleanNames_);
  EXPECT_EQ(Bytes(ResultsName), cleanBytes_);
  ExpectBlockShown(s, true);
  fs::current_path(folder_.Path());
}

TEST_F(SafeWritingTest, AScreenPictureThatFailsLeavesNoFileAndTheNumberFree) {
  FileSystemCalls calls = SystemFileCalls();
  calls.Write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; };
  PlatefitSession s;
  s.Controller.UseFileCalls(calls);
  Start(s, "sky.jpg");
  ASSERT_TRUE(s.WaitForFitting());
  const std::string screen = s.Controller.ScreenFileName(s.Controller.Run().SaveCounter);
  fs::remove(screen);
  const QImage shown = SurfaceImage().copy(0, 0, ((MaxX() + 1) / 32) * 32, MaxY() + 1);
  s.Char('s');
  ASSERT_EQ(s.Messages, std::vector<std::string>{"Das Bildschirmbild " + screen +
                                                 " kann nicht geschrieben werden: \"No space left on device\""});
  EXPECT_FALSE(fs::exists(screen));
  EXPECT_EQ(s.Controller.ScreenFileName(s.Controller.Run().SaveCounter), screen);
  calls = SystemFileCalls();
  s.Char('s');
  EXPECT_EQ(s.Messages.size(), 1u);
  ASSERT_TRUE(fs::exists(screen));
  EXPECT_EQ(QImage(QString::fromStdString(screen), "BMP").convertToFormat(QImage::Format_RGB32), shown);
  fs::remove(screen);
}

}  // namespace

namespace {

// The plate's header beside a written results file cannot be put in place: its name and
// the system's reason, in the session's language; the results file is written.
TEST_F(SafeWritingTest, AHeaderThatCannotBeWrittenIsReportedInTheSessionsLanguage) {
  struct Case {
    const char* language;
    std::string message;
  };
  const std::string header = "Hamburg(Anna)030520092000UT.wcs";
  const Case cases[] = {
      {"g", "Die Datei \"" + header + "\" konnte nicht geschrieben werden: \"Permission denied\"."},
      {"e", "The file \"" + header + "\" could not be written: Permission denied."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    FileSystemCalls calls = SystemFileCalls();
    calls.Rename = [](const char* from, const char* to) {
      if (std::string(to).ends_with(".wcs")) return errno = EACCES, -1;
      return ::rename(from, to);
    };
    PlatefitSession s;
    s.Controller.UseFileCalls(calls);
    s.Answers({c.language, Keep, "Anna", "Hamburg", "53.55", "10", Keep, Keep, Keep, Keep, Keep,
               Keep, Keep, Keep, "sky.jpg", "8", Keep, Keep});
    ASSERT_TRUE(s.WaitForFitting());
    Measure(s);
    EXPECT_EQ(s.Messages, std::vector<std::string>{c.message});
    EXPECT_TRUE(fs::exists(ResultsName));
    EXPECT_FALSE(fs::exists(header));
    fs::remove(ResultsName);
  }
}

}  // namespace
