// Two partner schools measure the Moon at one instant, one in Kiel (German session), one
// in Windhoek (English session): each renders its synthetic photograph of the true sky,
// then the whole measurement runs on the real main window and input dialog, as in
// Measurement_test, at picture size 1 (each circle on a full-size pixel: at size 2 the
// circles' steps of two pixels, 90", are worth 2 % of the distance). The two results files are the input of dualsight's two-file run; with
// DUALSIGHT_EXAMPLE_DIR set they are copied there (examples/dualsight holds them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "astro/Spherical.hpp"
#include "astro/TimeScales.hpp"
#include "examples/platefit/SkyPicture.hpp"
#include "terminal/ConsoleTerminal.hpp"
#include "tests/platefit/PlatefitSession.hpp"

namespace {

constexpr double Deg = RadiansPerDegree;

// Kiel and Windhoek, 2009 May 3, 20:00 UT: Saturn, Regulus and the Moon.
SkyScene PartnerScene(double latitude, double longitude) {
  SkyScene scene;
  scene.Date = CalendarDate{3, 5, 2009};
  scene.TimeUT = 20.00;
  scene.Observer = PolarCoords{1.0, longitude * Deg, latitude * Deg};
  const double regulusRa = ((10 + 8 / 60.0 + 24.595 / 3600) * 15) * Deg;
  const double regulusDec = (11 + 57 / 60.0 + 47.456 / 3600) * Deg;
  scene.Objects = {PlanetObject(scene, "Saturn"), StarObject("Regulus", regulusRa, regulusDec),
                   TrueMoon(scene)};
  PlaceObjects(scene);
  return scene;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr int Size = 1;

// Circles on the objects as a user sets them on the shown picture; then three Returns.
void Measure(PlatefitSession& session, const SkyScene& scene) {
  ASSERT_TRUE(session.WaitForFitting());
  for (const SkyObject& o : scene.Objects) {
    session.FitCircle(int(std::lround(o.Pixel.X / Size)), int(std::lround(o.Pixel.Y / Size)),
                      std::max(2, int(std::lround(o.RadiusPixels / Size))));
    session.Key(Qt::Key_Return);
  }
  ASSERT_TRUE(session.WaitForDone());
  EXPECT_TRUE(session.Messages.empty()) << session.Messages.front();
}

TEST(PartnerSchools, KielAndWindhoekMeasureOneInstant) {
  ASSERT_TRUE(UseScreen(1920, 1200));
  const CurrentFolder folder("platefit-partners");
  const SkyScene kiel = PartnerScene(54.325, 10.1333);
  const SkyScene windhoek = PartnerScene(-22.57, 17.0836);
  std::string problem;
  ASSERT_TRUE(WriteJpeg("kiel-2009-05-03.jpg", kiel.Width, kiel.Height, RenderSky(kiel), 85, problem));
  ASSERT_TRUE(WriteJpeg("windhoek-2009-05-03.jpg", windhoek.Width, windhoek.Height,
                        RenderSky(windhoek), 85, problem));
  {
    PlatefitSession session;
    session.Answers({"g", Keep, "C. Meier", "Kiel", "54.325", "10.1333", Keep, Keep, Keep, Keep,
                     Keep, Keep, Keep, Keep, "kiel-2009-05-03.jpg", "1", Keep, Keep});
    Measure(session, kiel);
  }
  {
    PlatefitSession session;
    session.Answers({"e", Keep, "D. Nkosi", "Windhoek", "-22.57", "17.0836", Keep, Keep, Keep,
                     Keep, Keep, Keep, Keep, Keep, "windhoek-2009-05-03.jpg", "1", Keep, Keep});
    Measure(session, windhoek);
  }
  const std::string names[2] = {"Kiel(C. Meier)030520092000UT.txt",
                                "Windhoek(D. Nkosi)030520092000UT.txt"};
  const SkyScene* scenes[2] = {&kiel, &windhoek};
  for (int k = 0; k < 2; ++k) {
    const std::string bytes = ReadBytes(folder.Path() / names[k]);
    ASSERT_FALSE(bytes.empty()) << names[k];
    EXPECT_NE(bytes.find(k == 0 ? "\r\nMond\r\n" : "\r\nMoon\r\n"), std::string::npos);
    const SkyObject& moon = scenes[k]->Objects[2];
    std::printf("%s: true Moon in the stars' frame alpha = %s, delta = %s\n", names[k].c_str(),
                HoursText(moon.Ra).c_str(), WinToDos(DegreesText(moon.Dec)).c_str());
  }
  const BodyPositionResult truth = BodyPositionAtTT(kiel.Date, kiel.Observer, Body::Moon, kiel.TimeUT, 0.0);
  std::printf("true geocentric distance of the Moon: %.4f Earth radii\n",
              truth.EquatorialPolar.Radius * EarthRadiiPerAU);

  // The shipped examples are what platefit writes for these pictures (their 29 lines; a
  // section platefit may add later does not count). To make them again, run this test
  // with DUALSIGHT_EXAMPLE_DIR=examples/dualsight.
  for (const std::string& name : names) {
    const std::string shipped = ReadBytes(std::filesystem::path(PROJECT_SOURCE_DIR) / "examples/dualsight" / name);
    const std::string measured = ReadBytes(folder.Path() / name);
    std::size_t end = 0;
    for (int line = 0; line < 29 && end != std::string::npos; ++line) end = measured.find("\r\n", end) + 2;
    EXPECT_EQ(shipped.substr(0, end), measured.substr(0, end)) << name;
  }
  if (const char* out = std::getenv("DUALSIGHT_EXAMPLE_DIR")) {
    const std::filesystem::path target = std::filesystem::absolute(out);
    // The 29 lines only: dualsight's walk-through and tests read these as the design's files.
    for (const std::string& name : names) {
      const std::string measured = ReadBytes(folder.Path() / name);
      std::size_t end = 0;
      for (int line = 0; line < 29 && end != std::string::npos; ++line) end = measured.find("\r\n", end) + 2;
      std::ofstream(target / name, std::ios::binary) << measured.substr(0, end);
    }
    for (const char* photo : {"kiel-2009-05-03.jpg", "windhoek-2009-05-03.jpg"}) {
      std::filesystem::copy_file(folder.Path() / photo, target / photo,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
}

}  // namespace
