// The observer's answers of the last session offered by the next one (kept with QSettings
// in a scratch file here, never the user's own configuration), and a picture named on the
// command line offered by the picture question.
#include <gtest/gtest.h>

#include <fstream>

#include "examples/platefit/SkyPicture.hpp"
#include "platefit/CommandLine.hpp"
#include "platefit/RememberedAnswers.hpp"
#include "tests/platefit/PlatefitSession.hpp"

namespace {

// The order is that of the questions: entries 2 to 5 are name, place, latitude and longitude, and
// entry 14 is the picture. A new question in the dialogue shifts all that follow it.
std::vector<std::string> FirstQuestions(const std::string& picture) {
  return {"e", "y", "C. Meier", "Kiel", "54.325", "10.1333", "3", "5", "2009", "20.00", "p", "Saturn", "s", "Regulus",
          picture, "2", "0", "0"};
}

TEST(RememberedAnswers, TheNextSessionOffersTheLastOnesAnswers) {
  const CurrentFolder folder("platefit-remembered");
  const SkyScene scene = HamburgScene();
  std::string problem;
  ASSERT_TRUE(WriteJpeg("hamburg.jpg", scene.Width, scene.Height, RenderSky(scene), 85, problem)) << problem;
  // The test itself does not make the "config" folder, so saving has to cope with a path whose
  // folder may not exist yet.
  const std::string file = (folder.Path() / "config" / "platefit.conf").string();
  {
    // The block ends the first session before the second begins, so the answers can pass between
    // them through the file alone.
    PlatefitSession first;
    first.Controller.RememberAnswersIn(file);
    first.Answers(FirstQuestions("hamburg.jpg"));
    ASSERT_TRUE(first.WaitForFitting());
  }
  ASSERT_TRUE(std::filesystem::exists(file));
  PlatefitSession second;
  // The file is named before the first answer is given, because the remembered values must be in
  // place when their questions are asked.
  second.Controller.RememberAnswersIn(file);
  second.Answers({"e", "y", Keep, Keep, Keep, Keep, "3", "5", "2009", "20.00", "p", "Saturn", "s", "Regulus",
                  "hamburg.jpg", "2", "0", "0"});
  ASSERT_TRUE(second.WaitForFitting());
  // Guards the loop below, which reads transcript entries 2 to 5.
  ASSERT_GE(second.Transcript.size(), 6u);
  // A question shows the answer it offers in square brackets.
  const std::string offered[4] = {"[C. Meier]", "[Kiel]", "[54.325]", "[10.1333]"};
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(second.Transcript[std::size_t(2 + i)].find(offered[i]), std::string::npos) << second.Transcript[2 + i];
  const Measurement& m = second.Controller.Value();
  EXPECT_EQ(m.ObserverName, "C. Meier");
  EXPECT_EQ(m.LocationName, "Kiel");
  EXPECT_EQ(m.LatitudeText, "54.325");
  EXPECT_EQ(m.LongitudeText, "10.1333");
}

// A file edited by hand: a control character or an angle that does not read is not offered.
TEST(RememberedAnswers, WhatCannotBeAnAnswerIsNotTaken) {
  const CurrentFolder folder("platefit-remembered-file");
  const std::string file = (folder.Path() / "platefit.conf").string();
  // The doubled backslash puts the text \x1b into the file; QSettings decodes it to an escape
  // character on reading.
  std::ofstream(file) << "[observer]\nname=\"Ki\\x1b[2Jel\"\nplace=Windhoek\nlatitude=north\nlongitude=17.0836\n";
  Measurement m;
  // Values set beforehand show that a refused entry leaves its field alone instead of emptying it.
  // Each entry is judged by itself: place and longitude are still taken.
  m.ObserverName = "before";
  m.LatitudeText = "1";
  LoadRememberedAnswers(file, m);
  EXPECT_EQ(m.ObserverName, "before");
  EXPECT_EQ(m.LocationName, "Windhoek");
  EXPECT_EQ(m.LatitudeText, "1");
  EXPECT_EQ(m.LongitudeText, "17.0836");
  Measurement saved;
  saved.ObserverName = "D. Nkosi";
  saved.LocationName = "Windhoek";
  saved.LatitudeText = "-22.57";
  saved.LongitudeText = "17.0836";
  // Saves over the same file, so the refused name and latitude must give way to the new ones. The
  // southern latitude checks that a minus sign survives.
  ASSERT_TRUE(SaveRememberedAnswers(file, saved));
  Measurement back;
  LoadRememberedAnswers(file, back);
  EXPECT_EQ(back.ObserverName, "D. Nkosi");
  EXPECT_EQ(back.LatitudeText, "-22.57");
}

// platefit PICTURE: the picture question offers it, Return takes it.
TEST(RememberedAnswers, APictureNamedOnTheCommandLineIsOffered) {
  const CurrentFolder folder("platefit-picture-argument");
  const SkyScene scene = HamburgScene();
  std::string problem;
  ASSERT_TRUE(WriteJpeg("hamburg.jpg", scene.Width, scene.Height, RenderSky(scene), 85, problem)) << problem;
  const char* argv[] = {"platefit", "hamburg.jpg"};
  const PlatefitCommandLine line = ParsePlatefitCommandLine(2, argv);
  ASSERT_EQ(line.Error, "");
  EXPECT_EQ(line.Options.Picture, "hamburg.jpg");
  PlatefitSession session;
  // Has to come before the answers, since the picture question offers whatever name the
  // measurement already holds.
  session.Controller.Value().Pic.Name = line.Options.Picture;
  std::vector<std::string> answers = FirstQuestions(Keep);
  session.Answers(answers);
  ASSERT_TRUE(session.WaitForFitting());
  EXPECT_EQ(session.Controller.Value().Pic.Name, "hamburg.jpg");
  // The picture was opened at size 2, yet FullWidth is the width of the file itself, not the
  // reduced one.
  EXPECT_EQ(session.Controller.Value().Pic.FullWidth, scene.Width);
}

}  // namespace
