// The centre key through the real main window: synthetic photographs of the true sky
// (tests/measure's SyntheticSky: Gaussian stars, a saturated planet, the Moon with its true
// phase, blur, noise, a JPEG file of quality 85), rough circles fitted by keys, "c" on each
// object, three Returns; then the results file's tangent-plane section against the true
// places and pixels, and the .wcs header read back with WCSLIB. Bad circles and pictures
// give a hint and leave the circle as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <wcslib/wcs.h>
#include <wcslib/wcshdr.h>

#include "astro/Spherical.hpp"
#include "astro/TimeScales.hpp"
#include "measure/Refraction.hpp"
#include "examples/platefit/SkyPicture.hpp"
#include "tests/measure/SyntheticSky.hpp"
#include "tests/platefit/PlatefitSession.hpp"
#include "window/TextTerminal.hpp"
#include "window/TestAccess.hpp"

namespace {

constexpr double Deg = RadiansPerDegree;

std::string Num(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::vector<std::string> SplitLines(const std::string& all) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(all.substr(start, end - start));
  }
  return lines;
}

// "<label> : alpha =  9h32min57.468s, delta = - 28°38'52".403" back to radians.
bool PlaceOfLine(const std::string& line, double& ra, double& dec) {
  const std::size_t a = line.find(" alpha = "), d = line.find(", delta = ");
  if (a == std::string::npos || d == std::string::npos) return false;
  int h = 0, m = 0, dd = 0, dm = 0, ds = 0, thousandths = 0;
  double s = 0.0;
  const std::string raText = line.substr(a + 9, d - a - 9), decText = line.substr(d + 10);
  if (std::sscanf(raText.c_str(), "%dh%dmin%lfs", &h, &m, &s) != 3) return false;
  const bool south = decText.find('-') != std::string::npos;
  const std::string digits = south ? decText.substr(decText.find('-') + 1) : decText;
  if (std::sscanf(digits.c_str(), "%d\xB0%d'%d\".%d", &dd, &dm, &ds, &thousandths) != 4) return false;
  ra = (h + m / 60.0 + s / 3600.0) * 15 * Deg;
  dec = (south ? -1 : 1) * (dd + dm / 60.0 + (ds + thousandths / 1000.0) / 3600.0) * Deg;
  return true;
}

// "... x =   1234.56, y =    789.01[, sigma =  0.03]"
struct PrintedCentre {
  double X = 0, Y = 0, Sigma = -1;
};
PrintedCentre CentreOfLine(const std::string& line) {
  PrintedCentre c;
  const std::size_t x = line.find(" x = ");
  if (x == std::string::npos) return c;
  const int n = std::sscanf(line.c_str() + x, " x = %lf, y = %lf, sigma = %lf", &c.X, &c.Y, &c.Sigma);
  if (n < 3) c.Sigma = -1;
  return c;
}

struct SceneCase {
  const char* name;
  CalendarDate date;
  double ut;            // hh.mm
  bool saturn;          // reference 1 is Saturn (else a typed star)
  int scale;            // the size answer
  double turn;          // degrees
  double moonX, moonY;  // where the Moon lies on the full-size picture (about)
  double star1X, star1Y, star2X, star2Y;  // the typed stars' pixels
};

// Hamburg; 15 degrees by 10 at 30"/pixel.
constexpr int Width = 1800, Height = 1200;
const double Longitude = 10.0 * Deg, Latitude = 53.55 * Deg;

struct Scene {
  SyntheticPhoto Photo;
  double Ra[3], Dec[3];  // reference 1, reference 2, the Moon: the places the picture shows
  PicturePoint Pixel[3];
  double MoonRadius = 0;  // pixels
  std::vector<std::string> Answers;
};

Scene MakeScene(const SceneCase& k, const std::string& file) {
  Scene s;
  SyntheticMoon moon = MoonOfDate(k.date, k.ut, Longitude, Latitude);
  moon.Earthshine = 0.02;
  // The plate's centre such that the Moon lies near (moonX, moonY).
  const PlateModel onMoon = CentredPlate(Width, Height, moon.Ra, moon.Dec, 30.0, k.turn);
  double centreRa = 0, centreDec = 0;
  SkyAtPixel(onMoon, Width - 1 - k.moonX, Height - 1 - k.moonY, centreRa, centreDec);
  s.Photo.Width = Width;
  s.Photo.Height = Height;
  s.Photo.Plate = CentredPlate(Width, Height, centreRa, centreDec, 30.0, k.turn);
  s.Photo.Noise = 2.0;
  s.Photo.Blur = 0.7;
  s.Photo.Seed = std::uint32_t(k.date.Day * 100 + k.scale);
  s.Photo.Moons = {moon};
  s.Ra[2] = moon.Ra;
  s.Dec[2] = moon.Dec;
  std::string ref1Answers[3];
  if (k.saturn) {
    const PolarCoords saturn =
        BodyPositionAtTT(k.date, PolarCoords{1.0, Longitude, Latitude}, Body::Saturn, k.ut, 0.0).TopocentricPolar;
    s.Ra[0] = std::fmod(saturn.Longitude + 4 * Pi, 2 * Pi);
    s.Dec[0] = saturn.Latitude;
    SyntheticPlanet planet;
    planet.Ra = s.Ra[0];
    planet.Dec = s.Dec[0];
    planet.RadiusPixels = 3.0;
    planet.Brightness = 900.0;
    s.Photo.Planets = {planet};
  }
  // Typed stars: their places as the program reads the typed degrees.
  const auto typedStar = [&](double x, double y, double& ra, double& dec, std::vector<std::string>& answers) {
    SkyAtPixel(s.Photo.Plate, x, y, ra, dec);
    const std::string raText = Num("%.7f", ra / Deg), decText = Num("%.7f", dec / Deg);
    ra = std::stod(raText) * Deg;
    dec = std::stod(decText) * Deg;
    SyntheticStar star;
    star.Ra = ra;
    star.Dec = dec;
    star.Peak = 180.0;
    star.Fwhm = 2.5;
    s.Photo.Stars.push_back(star);
    answers.push_back(raText);
    answers.push_back(decText);
  };
  std::vector<std::string> ref1, ref2;
  if (!k.saturn) typedStar(k.star1X, k.star1Y, s.Ra[0], s.Dec[0], ref1);
  typedStar(k.star2X, k.star2Y, s.Ra[1], s.Dec[1], ref2);
  for (int i = 0; i < 3; ++i) s.Pixel[i] = ProjectToPicture(s.Photo.Plate, s.Ra[i], s.Dec[i]);
  s.MoonRadius = moon.AngularRadius * s.Photo.Plate.PixelsPerRadian;

  s.Answers = {"e", "y", "Tester", "Hamburg", "53.55", "10", std::to_string(k.date.Day),
               std::to_string(k.date.Month), std::to_string(k.date.Year), Num("%.2f", k.ut)};
  if (k.saturn) {
    s.Answers.insert(s.Answers.end(), {"p", "Saturn"});
  } else {
    s.Answers.insert(s.Answers.end(), {"s", "Alpha"});
    s.Answers.insert(s.Answers.end(), ref1.begin(), ref1.end());
  }
  s.Answers.insert(s.Answers.end(), {"s", "Beta"});
  s.Answers.insert(s.Answers.end(), ref2.begin(), ref2.end());
  s.Answers.insert(s.Answers.end(), {file, std::to_string(k.scale), "0", "0"});
  return s;
}

// Writes the photograph as a JPEG of quality 85.
void WritePhoto(const SyntheticPhoto& photo, const std::string& file) {
  std::string problem;
  ASSERT_TRUE(WriteJpeg(file, photo.Width, photo.Height, RenderPhoto(photo), 85, problem)) << problem;
}

TEST(CentreKey, WholeMeasurementsLandOnTheTrueSkyAndTheWcsHeaderAgrees) {
  const SceneCase cases[] = {
      {"gibbous, Saturn, size 2", {3, 5, 2009}, 20.00, true, 2, 0.0, 1400, 700, 0, 0, 1550, 150},
      {"crescent 17 %, turned, size 1", {28, 4, 2009}, 20.00, false, 1, 30.0, 520, 330, 120, 520, 760, 90},
      {"crescent 38 %, size 2", {30, 4, 2009}, 20.30, false, 2, 0.0, 500, 800, 1500, 300, 150, 150},
  };
  int count = 0;
  double largestMoon = 0, largestPixel = 0, largestWcs = 0;
  for (const SceneCase& k : cases) {
    const CurrentFolder folder("platefit-centre-key");
    const Scene s = MakeScene(k, "sky.jpg");
    WritePhoto(s.Photo, "sky.jpg");
    PlatefitSession session;
    session.Controller.Value().Air.PressureHpa = 0.0;  // a photograph without air: --pressure 0
    session.Answers(s.Answers);
    ASSERT_TRUE(session.WaitForFitting()) << k.name;
    ASSERT_EQ(session.Unexpected, 0) << k.name;
    const Measurement& m = session.Controller.Value();
    ASSERT_EQ(m.Pic.FullWidth, Width) << k.name;
    // Rough circles as a user puts them: a few pixels off, too large.
    const double off[3][2] = {{2, -1}, {-1, 2}, {4, -3}};
    for (int i = 0; i < 3; ++i) {
      const double r = i == 2 ? 1.4 * s.MoonRadius : 6.0;
      const int x = int(std::lround((s.Pixel[i].X + off[i][0]) / k.scale));
      const int y = int(std::lround((s.Pixel[i].Y + off[i][1]) / k.scale));
      ASSERT_TRUE(x >= 0 && y >= 0 && x < MaxX() && y < MaxY()) << k.name << ": object " << i << " at (" << x << ", " << y << ") off the screen "
                                                         << MaxX() << " x " << MaxY();
      session.FitCircle(x, y, std::max(2, int(std::lround(r / k.scale))));
      session.Char('c');
      const FittingState& fit = session.Controller.Fitting();
      ASSERT_TRUE(fit.Precise.Known) << k.name << ": object " << i;
      EXPECT_LE(std::abs(fit.Current.x - s.Pixel[i].X / k.scale), 1.0) << k.name;
      EXPECT_LE(std::abs(fit.Current.y - s.Pixel[i].Y / k.scale), 1.0) << k.name;
      if (i == 2) {
        EXPECT_NEAR(fit.Current.r * k.scale, s.MoonRadius, k.scale) << k.name;
      }
      session.Key(Qt::Key_Return);
    }
    ASSERT_TRUE(session.WaitForDone()) << k.name;
    EXPECT_TRUE(session.Messages.empty()) << k.name;

    const std::string base = m.ResultFileName;
    const std::vector<std::string> lines = SplitLines(FileText(folder.Path() / (base + ".txt")));
    ASSERT_EQ(lines.size(), 45u) << k.name;
    EXPECT_EQ(lines[30], " Tangent-plane evaluation:");
    PrintedCentre printed[3];
    for (int i = 0; i < 3; ++i) {
      printed[i] = CentreOfLine(lines[32 + i]);
      EXPECT_GE(printed[i].Sigma, 0.0) << k.name << ": " << lines[32 + i];
      const double d = std::hypot(printed[i].X - s.Pixel[i].X, printed[i].Y - s.Pixel[i].Y);
      EXPECT_LT(d, 0.1) << k.name << ": " << lines[32 + i];
      largestPixel = std::max(largestPixel, d);
    }
    // Scale and rotation: "<label>%9.3f\"/pixel" and "<label>%9.3f°" (the sky turned
    // counter-clockwise by turn puts north at 360 - turn).
    EXPECT_EQ(lines[35].substr(0, 40), std::string(18, ' ') + "Scale of the picture =");
    EXPECT_EQ(lines[35].substr(49), "\"/pixel");
    EXPECT_NEAR(std::stod(lines[35].substr(40, 9)), 30.0, 0.01) << k.name;
    EXPECT_EQ(lines[36].substr(0, 40), std::string(15, ' ') + "Rotation of the picture =");
    EXPECT_EQ(lines[36].substr(49), "\xB0");
    EXPECT_LT(std::fabs(std::remainder(std::stod(lines[36].substr(40, 9)) - (360.0 - k.turn), 360.0)), 0.01)
        << k.name;
    double moonRa = 0, moonDec = 0, flatRa = 0, flatDec = 0;
    ASSERT_TRUE(PlaceOfLine(lines.back(), moonRa, moonDec)) << lines.back();
    ASSERT_TRUE(PlaceOfLine(lines[28], flatRa, flatDec)) << lines[28];
    EXPECT_EQ(lines[37].substr(0, 40), std::string(4, ' ') + "Difference to the evaluation above =");
    EXPECT_NEAR(std::stod(lines[37].substr(40, 9)), AngularDistance(moonRa, moonDec, flatRa, flatDec) / Deg * 3600,
                0.06)
        << k.name;
    const double moonError = AngularDistance(moonRa, moonDec, s.Ra[2], s.Dec[2]) / Deg * 3600;
    EXPECT_LT(moonError, 2.0) << k.name;
    largestMoon = std::max(largestMoon, moonError);

    // The header beside it maps the centres (as the session keeps them: the file rounds
    // them to a hundredth of a pixel, 0.3") onto the places the program printed or used.
    const std::string header = FileText(folder.Path() / (base + ".wcs"));
    ASSERT_EQ(header.size() % 2880, 0u) << k.name;
    wcsprm* wcs = nullptr;
    int rejected = 0, found = 0;
    const int cards = int(header.find("END" + std::string(77, ' ')) / 80) + 1;
    ASSERT_EQ(wcspih(const_cast<char*>(header.data()), cards, WCSHDR_all, 0, &rejected, &found, &wcs), 0);
    ASSERT_EQ(rejected, 0);
    ASSERT_EQ(wcsset(wcs), 0);
    EXPECT_STREQ(wcs->radesys, "FK5");
    EXPECT_EQ(wcs->equinox, 2000.0);
    double ra2 = 0, dec2 = 0;
    ASSERT_TRUE(PlaceOfLine(lines[27], ra2, dec2)) << lines[27];  // reference 2, a typed star
    const double places[3][2] = {{s.Ra[0], s.Dec[0]}, {ra2, dec2}, {moonRa, moonDec}};
    for (int i = 0; i < 3; ++i) {
      const SubPixelCentre& centre = m.Centres[std::size_t(i)];
      ASSERT_TRUE(centre.Known);
      EXPECT_NEAR(centre.X, printed[i].X, 0.005);
      EXPECT_NEAR(centre.Y, printed[i].Y, 0.005);
      double pixel[2] = {centre.X + 1.0, centre.Y + 1.0}, image[2], phi, theta, world[2];
      int stat[1];
      ASSERT_EQ(wcsp2s(wcs, 1, 2, pixel, image, &phi, &theta, world, stat), 0);
      const double e = AngularDistance(world[0] * Deg, world[1] * Deg, places[i][0], places[i][1]) / Deg * 3600;
      EXPECT_LT(e, 0.01) << k.name << ": object " << i;
      largestWcs = std::max(largestWcs, e);
    }
    wcsvfree(&found, &wcs);
    ++count;
  }
  std::printf("centre key, whole measurements: %d cases, largest Moon error %.3f arcsec, "
              "largest centre error %.3f px, largest WCS read-back error %.4f arcsec\n",
              count, largestMoon, largestPixel, largestWcs);
}

// The sky point (east, north) degrees away from (ra, dec) in standard coordinates.
void Offset(double ra, double dec, double east, double north, double& outRa, double& outDec) {
  const PlateModel standard = CentredPlate(3, 3, ra, dec, ArcsecondsPerRadian, 0.0);
  SkyAtPixel(standard, 1.0 - std::tan(east * Deg), 1.0 - std::tan(north * Deg), outRa, outDec);
}

// Photographs through the standard air: every object drawn where the camera sees it (the
// Moon's disc pixel by pixel, so flattened as the air flattens it), the references typed
// at their topocentric places. The results section's Moon against the true topocentric
// Moon; below 15 degrees the warning in the section.
TEST(CentreKey, ThroughTheAirTheMoonLandsOnItsTopocentricPlace) {
  struct Case {
    const char* name;
    CalendarDate date;
    double ut;
    int scale;
    double turn;
    double limit;  // arc seconds; 0: only the warning is checked
  } cases[] = {
      {"Moon 42 deg high, size 2", {3, 5, 2009}, 19.00, 2, 0.0, 2.0},
      {"Moon 30 deg high, turned, size 2", {29, 5, 2009}, 20.00, 2, 20.0, 2.0},
      {"Moon 23 deg high, size 2", {3, 5, 2009}, 23.00, 2, 0.0, 3.0},
      {"Moon 13 deg high: warned", {29, 5, 2009}, 22.00, 2, 0.0, 0.0},
  };
  double largest = 0.0;
  int count = 0;
  for (const Case& k : cases) {
    const CurrentFolder folder("platefit-centre-air");
    const PolarCoords observer{1.0, Longitude, Latitude};
    const ObserverSky sky = MakeObserverSky(k.date, HhMmToHours(k.ut), observer, AirConditions());
    SyntheticMoon moon = MoonOfDate(k.date, k.ut, Longitude, Latitude);
    moon.Earthshine = 0.02;
    const SkyPlace seenMoon = LiftToObserved(sky, SkyPlace{moon.Ra, moon.Dec}).Place;
    SyntheticPhoto photo;
    photo.Width = Width;
    photo.Height = Height;
    double centreRa = 0, centreDec = 0;
    Offset(seenMoon.Ra, seenMoon.Dec, 1.5, 1.0, centreRa, centreDec);
    photo.Plate = CentredPlate(Width, Height, centreRa, centreDec, 30.0, k.turn);
    photo.Noise = 2.0;
    photo.Blur = 0.7;
    photo.Seed = std::uint32_t(31 + count);
    photo.Moons = {moon};
    photo.SeenToTrue = [&sky](const Vector& seen) {
      const PolarCoords p = VectorToPolar(seen);
      const SkyPlace t = RemoveRefraction(sky, SkyPlace{p.Longitude, p.Latitude}).Place;
      return PolarToVector(PolarCoords{1.0, t.Ra, t.Dec});
    };
    photo.SeenReachPixels = 12.0;
    std::vector<std::string> answers = {"e", "y", "Tester", "Hamburg", "53.55", "10", std::to_string(k.date.Day),
                                        std::to_string(k.date.Month), std::to_string(k.date.Year), Num("%.2f", k.ut)};
    PicturePoint pixels[3];
    const double offsets[2][2] = {{-4.0, 0.5}, {3.0, -2.5}};  // degrees from the picture's centre
    for (int i = 0; i < 2; ++i) {
      double ra = 0, dec = 0;
      Offset(centreRa, centreDec, offsets[i][0], offsets[i][1], ra, dec);
      const SkyPlace topocentric = RemoveRefraction(sky, SkyPlace{ra, dec}).Place;
      const std::string raText = Num("%.7f", topocentric.Ra / Deg), decText = Num("%.7f", topocentric.Dec / Deg);
      const SkyPlace seen =
          LiftToObserved(sky, SkyPlace{std::stod(raText) * Deg, std::stod(decText) * Deg}).Place;
      SyntheticStar star;
      star.Ra = seen.Ra;
      star.Dec = seen.Dec;
      star.Peak = 180.0;
      star.Fwhm = 2.5;
      photo.Stars.push_back(star);
      pixels[i] = ProjectToPicture(photo.Plate, seen.Ra, seen.Dec);
      answers.insert(answers.end(), {"s", i == 0 ? "Alpha" : "Beta", raText, decText});
    }
    pixels[2] = ProjectToPicture(photo.Plate, seenMoon.Ra, seenMoon.Dec);
    answers.insert(answers.end(), {"sky.jpg", std::to_string(k.scale), "0", "0"});
    WritePhoto(photo, "sky.jpg");
    PlatefitSession session;
    session.Answers(answers);
    ASSERT_TRUE(session.WaitForFitting()) << k.name;
    const double moonRadius = moon.AngularRadius * photo.Plate.PixelsPerRadian;
    const double off[3][2] = {{2, -1}, {-1, 2}, {4, -3}};
    for (int i = 0; i < 3; ++i) {
      const double r = i == 2 ? 1.4 * moonRadius : 6.0;
      const int x = int(std::lround((pixels[i].X + off[i][0]) / k.scale));
      const int y = int(std::lround((pixels[i].Y + off[i][1]) / k.scale));
      ASSERT_TRUE(x >= 0 && y >= 0 && x < MaxX() && y < MaxY()) << k.name << ": object " << i << " at (" << x << ", "
                                                               << y << ") off the screen";
      session.FitCircle(x, y, std::max(2, int(std::lround(r / k.scale))));
      session.Char('c');
      ASSERT_TRUE(session.Controller.Fitting().Precise.Known) << k.name << ": object " << i;
      session.Key(Qt::Key_Return);
    }
    ASSERT_TRUE(session.WaitForDone()) << k.name;
    const Measurement& m = session.Controller.Value();
    const std::vector<std::string> lines = SplitLines(FileText(folder.Path() / (m.ResultFileName + ".txt")));
    ASSERT_GE(lines.size(), 44u) << k.name;
    EXPECT_EQ(lines[38], std::string(26, ' ') + "Air pressure =  1013.25 hPa") << k.name;
    EXPECT_EQ(lines[39], std::string(23, ' ') + "Air temperature =     10.0 \xB0" "C") << k.name;
    EXPECT_EQ(lines[40].substr(0, 40), std::string(22, ' ') + "Refraction Alpha =") << k.name;
    EXPECT_EQ(lines[42].substr(0, 40), std::string(23, ' ') + "Refraction Moon =") << k.name;
    // The Moon's refraction in the file: the lift of its true place, to the tenth.
    const double lift = LiftToObserved(sky, SkyPlace{moon.Ra, moon.Dec}).Refraction * ArcsecondsPerRadian;
    EXPECT_NEAR(std::stod(lines[42].substr(40, 9)), lift, 0.2) << k.name;
    double moonRa = 0, moonDec = 0;
    ASSERT_TRUE(PlaceOfLine(lines.back(), moonRa, moonDec)) << lines.back();
    const double error = AngularDistance(moonRa, moonDec, moon.Ra, moon.Dec) / Deg * 3600;
    // On the screen the warnings follow the tangent-plane rows in yellow (row 26 on).
    bool yellow = false;
    for (int y = 25 * Screen.CharHeight; y < 26 * Screen.CharHeight && !yellow; ++y)
      for (int x = 0; x < 400 && !yellow; ++x) yellow = SurfacePixel(x, y) == Screen.Palette[Yellow];
    EXPECT_EQ(yellow, k.limit == 0.0) << k.name << ": the warning on the screen";
    if (k.limit > 0.0) {
      EXPECT_EQ(lines.size(), 45u) << k.name << ": no warning";
      EXPECT_LT(error, k.limit) << k.name;
      largest = std::max(largest, error);
      ++count;
    } else {
      bool warned = false;
      for (std::size_t i = 43; i + 1 < lines.size(); ++i) {
        warned = warned || lines[i] == std::string(26, ' ') + "Warning Moon : below 15\xB0 altitude: refraction "
                                                              "uncertain by several arc seconds";
      }
      std::string tail;
      for (std::size_t i = 43; i < lines.size(); ++i) tail += lines[i] + "\n";
      EXPECT_TRUE(warned) << k.name << ":\n" << tail;
    }
  }
  std::printf("centre key through the air: %d cases, largest Moon error %.3f arcsec\n", count, largest);
}

// The screen but for the hint line at its bottom.
QImage AboveHintLine() { return SurfaceImage().copy(0, 0, MaxX() + 1, MaxY() + 1 - Screen.CharHeight); }

bool HintLineHas(ColourValue colour) {
  for (int y = MaxY() + 1 - Screen.CharHeight; y <= MaxY(); ++y)
    for (int x = 0; x < 400; ++x)
      if (SurfacePixel(x, y) == colour) return true;
  return false;
}

// "c" where nothing can be centred: the hint line says so, the circle and the rest of the
// screen stay. Then keys drop a found centre: a move, a resize.
TEST(CentreKey, NothingToCentreGivesAHintAndKeepsTheCircle) {
  struct Case {
    const char* name;
    bool flat;     // a picture of one colour, else a noisy sky with one star
    int steps;     // Left presses from the first circle at (100, 100), step 16
    int shrink;    // Page Down presses from radius 15
  } cases[] = {
      {"circle outside the picture", false, 15, 0},
      {"pure noise", false, 2, 0},
      {"one flat colour", true, 0, 0},
      {"radius 0", false, 0, 15},
      {"radius below 0", false, 0, 17},
  };
  for (const Case& k : cases) {
    const CurrentFolder folder("platefit-centre-hint");
    SyntheticPhoto photo;
    photo.Width = 600;
    photo.Height = 400;
    photo.Plate = CentredPlate(600, 400, 2.9, 0.2, 30.0, 0.0);
    if (k.flat) {
      photo.Noise = 0.0;
      photo.Blur = 0.0;
    } else {
      SyntheticStar star;
      SkyAtPixel(photo.Plate, 300.0, 200.0, star.Ra, star.Dec);
      star.Peak = 150.0;
      photo.Stars = {star};
    }
    WritePhoto(photo, "sky.jpg");
    PlatefitSession session;
    // The picture 300 full-size pixels to the right: room for a circle left of it.
    session.Answers({"e", "y", "Tester", "Hamburg", "53.55", "10", "3", "5", "2009", "20.00", "p", "Saturn",
                     "s", "Regulus", "sky.jpg", "1", "300", "0"});
    ASSERT_TRUE(session.WaitForFitting()) << k.name;
    session.Key(Qt::Key_Left, k.steps);
    session.Key(Qt::Key_PageDown, k.shrink);
    const Circle before = session.Controller.Fitting().Current;
    const QImage screen = AboveHintLine();
    EXPECT_FALSE(HintLineHas(Screen.Palette[Yellow])) << k.name;
    session.Char('c');
    const Circle& after = session.Controller.Fitting().Current;
    EXPECT_EQ(after.x, before.x) << k.name;
    EXPECT_EQ(after.y, before.y) << k.name;
    EXPECT_EQ(after.r, before.r) << k.name;
    EXPECT_FALSE(session.Controller.Fitting().Precise.Known) << k.name;
    EXPECT_TRUE(AboveHintLine() == screen) << k.name << ": only the hint line changes";
    EXPECT_TRUE(HintLineHas(Screen.Palette[Yellow])) << k.name << ": the reason on the hint line";
    if (k.flat || k.steps != 2 || k.shrink != 0) continue;
    // On the star: found; a key move and a resize each drop the sub-pixel centre.
    session.FitCircle(302, 199, 8);
    session.Char('c');
    ASSERT_TRUE(session.Controller.Fitting().Precise.Known);
    EXPECT_NEAR(session.Controller.Fitting().Precise.X, 300.0, 0.1);
    EXPECT_NEAR(session.Controller.Fitting().Precise.Y, 200.0, 0.1);
    session.Key(Qt::Key_Right);
    EXPECT_FALSE(session.Controller.Fitting().Precise.Known) << "moved";
    session.Key(Qt::Key_Left);
    session.Char('c');
    ASSERT_TRUE(session.Controller.Fitting().Precise.Known);
    session.Key(Qt::Key_PageUp);
    EXPECT_FALSE(session.Controller.Fitting().Precise.Known) << "resized";
    session.Char('c');
    session.Key(Qt::Key_Return);
    EXPECT_TRUE(session.Controller.Value().CentreOf(Target::Ref1).Known) << "kept with the confirmed circle";
  }
}

}  // namespace
