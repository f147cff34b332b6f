// platefit through its real dialogs when the picture file disappears after its name was
// accepted and before it is loaded: the message names the file and the reason, the
// picture question comes again, and the next picture is measured as usual.
#ifdef MOON_HAVE_PLATEFIT_APP

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>


#include "tests/platefit/PlatefitSession.hpp"
#include "window/Drawing.hpp"

namespace fs = std::filesystem;

namespace {

std::string Seed(const char* name) {
  std::ifstream in(fs::path(PROJECT_SOURCE_DIR) / "fuzz" / "corpus" / "jpeg_load" / name,
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PictureWorkflow, APictureThatDisappearsBeforeItsLoadIsAskedForAgain) {
  const CurrentFolder folder("platefit-picture-vanishes");
  std::ofstream("vanish.jpg", std::ios::binary) << Seed("baseline.jpg");
  std::ofstream("stays.jpg", std::ios::binary) << Seed("baseline.jpg");

  PlatefitSession s;
  // German, hint line, observer, Hamburg, 2009 May 3 20.00, Saturn and Regulus.
  s.Answers({"g", Keep, "Anna", "Hamburg", "53.55", "10", Keep, Keep, Keep, Keep, Keep, Keep,
             Keep, Keep});
  s.Answers({"vanish.jpg", "1", Keep, Keep, "stays.jpg", "2", Keep, Keep});
  // The name has been checked by the time the position is asked: the file goes then,
  // before the load.
  s.OnQuestion = [](const std::string& prompt) {
    if (prompt == "vert. Pixelposition des Bildes" && fs::exists("vanish.jpg")) fs::remove("vanish.jpg");
  };
  ASSERT_TRUE(s.WaitForFitting());

  EXPECT_FALSE(fs::exists("vanish.jpg"));
  const std::vector<std::string> messages = {
      "Das Bild vanish.jpg kann nicht geladen werden: \"No such file or directory\""};
  EXPECT_EQ(s.Messages, messages);
  ASSERT_GE(s.Transcript.size(), 8u);
  const std::vector<std::string> tail(s.Transcript.end() - 8, s.Transcript.end());
  const std::vector<std::string> expected = {
      "Name des Bildes (mit Extension) [] vanish.jpg",
      "Gr\xF6\xDF" "e (1(gro\xDF),2,4,8 (sehr klein)) [2] 1",
      "hor. Pixelposition des Bildes [0] 0",
      "vert. Pixelposition des Bildes [0] 0",
      "Name des Bildes (mit Extension) [vanish.jpg] stays.jpg",
      "Gr\xF6\xDF" "e (1(gro\xDF),2,4,8 (sehr klein)) [1] 2",
      "hor. Pixelposition des Bildes [0] 0",
      "vert. Pixelposition des Bildes [0] 0",
  };
  EXPECT_EQ(tail, expected);
  EXPECT_EQ(s.Unexpected, 0);
  // The seed picture is 24 x 16 pixels, shown at half size.
  EXPECT_EQ(KeptPictureSize(true).Width, 12);
  EXPECT_EQ(KeptPictureSize(true).Height, 8);
  EXPECT_EQ(s.Controller.Value().Pic.Path, "stays.jpg");
}

}  // namespace

#endif
