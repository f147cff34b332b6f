// The screens' fonts: found in their files whatever fontconfig maps the names to, and a
// clear message and a fixed-pitch font where they are missing.
#include <gtest/gtest.h>

#include <filesystem>

#include <QFont>
#include <QFontInfo>

#include "tests/window/WindowTest.hpp"
#include "window/ScreenFonts.hpp"
#include "window/Surface.hpp"

namespace {

TEST(ScreenFonts, TheProgramsNamesDrawInTheLiberationFamilies) {
  EnsureWindows();
  const ScreenFontChoice& fonts = ScreenFonts();
  EXPECT_EQ(fonts.Monospaced.toStdString(), "Liberation Mono");
  EXPECT_EQ(fonts.Proportional.toStdString(), "Liberation Sans");
  EXPECT_EQ(fonts.Problem, "");
  const struct {
    const char* Name;
    const char* Family;
  } cases[] = {{"Courier", "Liberation Mono"}, {"Courier New", "Liberation Mono"}, {"System", "Liberation Mono"},
               {"MS Sans Serif", "Liberation Sans"}};
  for (const auto& c : cases) {
    QFont font(ScreenFontFamily(c.Name));
    font.setPointSize(12);
    EXPECT_EQ(QFontInfo(font).family().toStdString(), c.Family) << c.Name;
  }
  // The surface draws with what the name maps to, not with fontconfig's choice for it.
  SetFont("Courier", 12, 1);
  EXPECT_EQ(QFontInfo(TheSurface().Font).family().toStdString(), "Liberation Mono");
  EXPECT_TRUE(QFontInfo(TheSurface().Font).bold());
}

TEST(ScreenFonts, MissingFilesNameThePackageAndFallBackToAFixedPitchFont) {
  EnsureWindows();
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "no-fonts-here";
  std::filesystem::create_directories(empty);
  const ScreenFontChoice choice = LoadScreenFonts({empty.string(), (empty / "nor-here").string()});
  std::filesystem::remove_all(empty);
  EXPECT_NE(choice.Problem.find("fonts-liberation"), std::string::npos) << choice.Problem;
  EXPECT_NE(choice.Problem.find(choice.Monospaced.toStdString()), std::string::npos) << choice.Problem;
  ASSERT_FALSE(choice.Monospaced.isEmpty());
  EXPECT_TRUE(QFontInfo(QFont(choice.Monospaced)).fixedPitch()) << choice.Monospaced.toStdString();
  EXPECT_FALSE(choice.Proportional.isEmpty());
}

}  // namespace
