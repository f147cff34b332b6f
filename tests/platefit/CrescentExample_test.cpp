// The centre key's walk-through (examples/platefit/README.md): the shipped crescent
// photograph is what make_crescent_photo renders, the README's answers and keys run on
// the real main window, and the results file and .wcs header are the shipped ones byte
// for byte. The picture is drawn as a camera records the sky at that UTC instant
// (CameraSky: the series at TT, the stars' aberration, the Moon's light time), so the
// tangent-plane Moon must land on the place a measurement against the stars gives, and the
// clock line must read the camera's clock as right. With PLATEFIT_EXAMPLE_DIR set the
// written files are copied there (examples/platefit holds them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "astro/Spherical.hpp"
#include "examples/platefit/CrescentScene.hpp"
#include "examples/platefit/SkyPicture.hpp"
#include "tests/platefit/PlatefitSession.hpp"

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The README's keys: "R4" is Right four times, "c" the centre key, "Ret" Return.
int PressKeys(PlatefitSession& session, const std::string& script) {
  std::istringstream words(script);
  int count = 0;
  for (std::string w; words >> w;) {
    const int times = w.size() > 1 && std::isdigit(static_cast<unsigned char>(w[1])) ? std::stoi(w.substr(1)) : 1;
    const std::string key = times > 1 || (w.size() > 1 && std::isdigit(static_cast<unsigned char>(w[1])))
                                ? w.substr(0, 1) : w;
    if (key == "R") session.Key(Qt::Key_Right, times);
    else if (key == "L") session.Key(Qt::Key_Left, times);
    else if (key == "U") session.Key(Qt::Key_Up, times);
    else if (key == "D") session.Key(Qt::Key_Down, times);
    else if (key == "P") session.Key(Qt::Key_PageUp, times);
    else if (key == "N") session.Key(Qt::Key_PageDown, times);
    else if (key == "c") session.Char('c');
    else if (key == "Ret") session.Key(Qt::Key_Return);
    else ADD_FAILURE() << "unknown key " << w;
    count += times;
  }
  return count;
}

TEST(CrescentExample, TheWalkThroughWritesTheShippedFiles) {
  const std::filesystem::path examples = std::filesystem::path(PROJECT_SOURCE_DIR) / "examples/platefit";
  const CurrentFolder folder("platefit-crescent-example");
  const CrescentScene scene = MakeCrescentScene();
  std::string problem;
  ASSERT_TRUE(WriteJpeg("crescent-2009-05-29.jpg", scene.Photo.Width, scene.Photo.Height, RenderPhoto(scene.Photo),
                        85, problem))
      << problem;
  EXPECT_EQ(ReadBytes("crescent-2009-05-29.jpg"), ReadBytes(examples / "crescent-2009-05-29.jpg"))
      << "the shipped photograph is make_crescent_photo's";

  PlatefitSession session;
  session.Controller.Value().Air.PressureHpa = 0.0;  // the photograph has no air: --pressure 0
  session.Answers({"e", "y", "Observatory", "Hamburg", "53.55", "10", "29", "5", "2009", "20.00", "s", "Regulus",
                   "s", "epsilon Leonis", scene.TypedRa, scene.TypedDec, "crescent-2009-05-29.jpg", "4", "0",
                   "0"});
  ASSERT_TRUE(session.WaitForFitting());
  EXPECT_EQ(session.Unexpected, 0);
  const char* keys[3] = {
      "R4 D17 c Ret",            // Regulus
      "R7 U22 P5 c Ret",         // epsilon Leonis
      "R7 D22 N20 c Ret",        // the Moon
  };
  int count = 0;
  for (const char* k : keys) count += PressKeys(session, k);
  ASSERT_TRUE(session.WaitForDone());
  EXPECT_TRUE(session.Messages.empty());

  const std::string base = session.Controller.Value().ResultFileName;
  const std::string txt = ReadBytes(folder.Path() / (base + ".txt"));
  const std::string wcs = ReadBytes(folder.Path() / (base + ".wcs"));
  const PlateEvaluation& plate = session.Controller.PlateResult();
  ASSERT_TRUE(plate.MoonFound);
  const double error = AngularDistance(plate.MoonRa, plate.MoonDec, scene.Ra[2], scene.Dec[2]) * ArcsecondsPerRadian;
  const EvaluationState& flat = session.Controller.Result();
  const double flatError = AngularDistance(flat.MoonRA, flat.MoonDec, scene.Ra[2], scene.Dec[2]) * ArcsecondsPerRadian;
  std::printf("crescent walk-through: %d keys, tangent-plane Moon %.2f arcsec from the true place in the stars' "
              "frame (the flat evaluation %.1f arcsec)\n",
              count, error, flatError);
  EXPECT_LT(error, 2.0);
  // The camera's clock was right: the clock line reads 0 s within two of its sigmas (the
  // Moon moves 0.55"/s, so the 66 s of TT - UTC would read as a minute).
  std::smatch clock;
  ASSERT_TRUE(std::regex_search(txt, clock, std::regex("Clock of the picture : the picture's time seems ([0-9.]+) s "
                                                       "(late|early) \xB1 ([0-9.]+) s\r\n")))
      << txt;
  const double seconds = std::stod(clock[1]), sigma = std::stod(clock[3]);
  std::printf("crescent walk-through: the picture's time seems %.1f s %s +- %.1f s\n", seconds, clock[2].str().c_str(),
              sigma);
  EXPECT_GT(sigma, 0.0);
  EXPECT_LT(sigma, 5.0);
  EXPECT_LT(seconds, 2.0 * sigma);
  if (const char* out = std::getenv("PLATEFIT_EXAMPLE_DIR")) {
    const std::filesystem::path target = std::filesystem::absolute(out);
    for (const std::string& name : {base + ".txt", base + ".wcs"}) {
      std::filesystem::copy_file(folder.Path() / name, target / name, std::filesystem::copy_options::overwrite_existing);
    }
  }
  EXPECT_EQ(txt, ReadBytes(examples / (base + ".txt")));
  EXPECT_EQ(wcs, ReadBytes(examples / (base + ".wcs")));
}

// What refraction does to this measurement: the same circles evaluated through the
// standard air (as platefit does without --pressure) move the Moon by what the air's
// uneven lift across the picture is worth.
TEST(CrescentExample, TheStandardAirMovesTheMoonByItsDifferentialLift) {
  const CurrentFolder folder("platefit-crescent-air");
  const CrescentScene scene = MakeCrescentScene();
  std::string problem;
  ASSERT_TRUE(WriteJpeg("crescent-2009-05-29.jpg", scene.Photo.Width, scene.Photo.Height, RenderPhoto(scene.Photo),
                        85, problem))
      << problem;
  PlatefitSession session;
  session.Controller.Value().Air.PressureHpa = 0.0;
  session.Answers({"e", "y", "Observatory", "Hamburg", "53.55", "10", "29", "5", "2009", "20.00", "s", "Regulus",
                   "s", "epsilon Leonis", scene.TypedRa, scene.TypedDec, "crescent-2009-05-29.jpg", "4", "0",
                   "0"});
  ASSERT_TRUE(session.WaitForFitting());
  for (const char* k : {"R4 D17 c Ret", "R7 U22 P5 c Ret", "R7 D22 N20 c Ret"}) PressKeys(session, k);
  ASSERT_TRUE(session.WaitForDone());
  const PlateEvaluation airless = session.Controller.PlateResult();
  Measurement m = session.Controller.Value();
  m.Air = AirConditions();
  const PlateEvaluation air = EvaluateOnPlate(m, session.Controller.Result());
  ASSERT_TRUE(air.MoonFound);
  const double moved = AngularDistance(air.MoonRa, air.MoonDec, airless.MoonRa, airless.MoonDec) * ArcsecondsPerRadian;
  std::printf("crescent walk-through through the standard air: refraction %.1f / %.1f / %.1f arcsec "
              "(Regulus, epsilon Leonis, Moon), the Moon moved %.1f arcsec\n",
              air.Refraction[0].Refraction * ArcsecondsPerRadian, air.Refraction[1].Refraction * ArcsecondsPerRadian,
              air.Refraction[2].Refraction * ArcsecondsPerRadian, moved);
  // The lift grows towards the horizon: the lower objects are lifted more.
  EXPECT_GT(air.Refraction[2].Refraction, air.Refraction[1].Refraction);
  EXPECT_GT(moved, 2.0);
}

}  // namespace
