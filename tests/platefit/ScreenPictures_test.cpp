// The screens pixel for pixel against stored pictures, on a headless screen of
// 1280 x 1024: the start and help screens in both languages, and the fitting and evaluated
// screens of the German Hamburg measurement (the pictures the README shows). The screens
// are drawn with the fonts the program loads from their files, so they must come out the
// same whatever other fonts the machine has and whatever fontconfig maps "Courier" or
// "monospace" to: CI runs these tests under several font configurations.
// With PLATEFIT_SCREENSHOT_DIR set the screens are written there instead of compared.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <QImage>

#include "examples/platefit/SkyPicture.hpp"
#include "platefit/TextScreens.hpp"
#include "tests/platefit/PlatefitSession.hpp"

namespace {

const std::filesystem::path Examples = std::filesystem::path(PROJECT_SOURCE_DIR) / "examples/platefit";
const std::filesystem::path Stored = std::filesystem::path(TEST_SOURCE_DIR) / "data/screens";

// Compares the drawing surface with the stored picture (or writes it when asked to).
// On a difference the surface is saved beside the test's folder for a look.
::testing::AssertionResult SurfaceIs(const std::filesystem::path& stored) {
  const QImage now = SurfaceImage().convertToFormat(QImage::Format_RGB32);
  if (const char* out = std::getenv("PLATEFIT_SCREENSHOT_DIR")) {
    const std::filesystem::path target = std::filesystem::absolute(out) / stored.filename();
    if (!now.save(QString::fromStdString(target.string()))) return ::testing::AssertionFailure() << "cannot write " << target;
    return ::testing::AssertionSuccess();
  }
  const QImage expected = QImage(QString::fromStdString(stored.string())).convertToFormat(QImage::Format_RGB32);
  if (expected.isNull()) return ::testing::AssertionFailure() << "no picture " << stored;
  if (expected.size() != now.size())
    return ::testing::AssertionFailure() << stored.filename() << ": the screen is " << now.width() << "x"
                                         << now.height() << ", the picture " << expected.width() << "x"
                                         << expected.height();
  long differing = 0;
  QRect box;
  for (int y = 0; y < now.height(); ++y)
    for (int x = 0; x < now.width(); ++x)
      if (now.pixel(x, y) != expected.pixel(x, y)) {
        ++differing;
        box |= QRect(x, y, 1, 1);
      }
  if (differing == 0) return ::testing::AssertionSuccess();
  const std::filesystem::path seen = std::filesystem::temp_directory_path() / ("seen-" + stored.filename().string());
  now.save(QString::fromStdString(seen.string()));
  return ::testing::AssertionFailure() << stored.filename() << ": " << differing << " pixels differ within "
                                       << box.width() << "x" << box.height() << " at (" << box.x() << ", "
                                       << box.y() << "); the screen drawn is " << seen;
}

void Clear() {
  SetFill(255, Black, Black);
  FillBar(0, 0, MaxX() + 1, MaxY() + 1);
}

TEST(ScreenPictures, StartAndHelpScreensInBothLanguages) {
  ASSERT_TRUE(UseScreen(1280, 1024));
  PlatefitSession session;
  InitPalette();
  SetTextBackground(Black);
  const struct {
    Language Lang;
    void (*Show)(Language);
    const char* Picture;
  } screens[] = {{Language::German, ShowIntroduction, "start-de.png"},
                 {Language::English, ShowIntroduction, "start-en.png"},
                 {Language::German, ShowHelp, "help-de.png"},
                 {Language::English, ShowHelp, "help-en.png"}};
  for (const auto& s : screens) {
    Clear();
    s.Show(s.Lang);
    EXPECT_TRUE(SurfaceIs(Stored / s.Picture));
  }
}

// The README's measurement: the fitting screen with its list after two references, and
// the evaluated screen with the result block.
TEST(ScreenPictures, FittingAndEvaluatedScreensOfTheHamburgMeasurement) {
  ASSERT_TRUE(UseScreen(1280, 1024));
  const CurrentFolder folder("platefit-screen-pictures");
  const SkyScene scene = HamburgScene();
  std::string problem;
  ASSERT_TRUE(WriteJpeg("hamburg.jpg", scene.Width, scene.Height, RenderSky(scene), 85, problem)) << problem;
  PlatefitSession session;
  session.Answers({"g", Keep, "Schule/Klasse 9", "Hamburg", "53,55", "10d00m", Keep, Keep, Keep, Keep, Keep, Keep,
                   Keep, Keep, "hamburg.jpg", Keep, Keep, Keep});
  ASSERT_TRUE(session.WaitForFitting());
  const int scale = 2;
  for (int i = 0; i < 3; ++i) {
    const SkyObject& o = scene.Objects[i];
    session.FitCircle(int(std::lround(o.Pixel.X / scale)), int(std::lround(o.Pixel.Y / scale)),
                      std::max(2, int(std::lround(o.RadiusPixels / scale))));
    if (i == 2) EXPECT_TRUE(SurfaceIs(Examples / "fitting-screen.png"));
    session.Key(Qt::Key_Return);
  }
  ASSERT_TRUE(session.WaitForDone());
  EXPECT_TRUE(SurfaceIs(Examples / "measurement-screen.png"));
}

}  // namespace
