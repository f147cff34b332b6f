// The plate from all stars in platefit --measure. Photographs of a sky the test makes
// (a random catalogue as dense as the real one, written in the installed star file's
// format) with the Moon at its place for the instant and site, in its true phase, through
// a lens with radial distortion about an optical centre off the frame's, with noise and
// JPEG: measured without references, the Moon's place against the place it was drawn at,
// the .wcs read back with WCSLIB against the camera that drew the picture, the stars
// identified against the catalogue's, the results file read by dualsight; the same
// picture measured with two typed references gives the same place; and the pictures that
// cannot be solved are refused with what was found.
#include <gtest/gtest.h>

#include <wcslib/wcshdr.h>
#include <wcslib/wcs.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "astro/Spherical.hpp"
#include "astro/TimeScales.hpp"
#include "measure/Refraction.hpp"
#include "dualsight/ResultsFiles.hpp"
#include "solve/TangentFit.hpp"
#include "examples/platefit/SkyPicture.hpp"
#include "platefit/MeasureRun.hpp"
#include "tests/measure/SyntheticSky.hpp"
#include "tests/solve/SyntheticField.hpp"

namespace {

using namespace field;

// Hamburg at 20:00 UT; by default 2009 May 29: a crescent Moon, 24 % lit.
constexpr double UtClock = 20.00;
constexpr double LatitudeDeg = 53.55, LongitudeDeg = 10.0;
const PolarCoords Observer{1.0, LongitudeDeg * Degree, LatitudeDeg * Degree};

// The Moon as the camera sees it at that instant: the series at its TT.
SyntheticMoon MoonAtTheInstant(const CalendarDate& date) {
  const BodyPositionResult moon = BodyPositionAtTT(date, Observer, Body::Moon, UtClock, 0.0);
  const BodyPositionResult sun = BodyPositionAtTT(date, Observer, Body::Sun, UtClock, 0.0);
  SyntheticMoon m;
  m.Ra = moon.TopocentricPolar.Longitude;
  m.Dec = moon.TopocentricPolar.Latitude;
  m.AngularRadius = std::asin(MoonRadiusEarthRadii / (moon.TopocentricPolar.Radius * EarthRadiiPerAU));
  const Vector s = PolarToVector(sun.TopocentricPolar), v = PolarToVector(moon.TopocentricPolar);
  m.SunFromMoon = MakeVector(s.X - v.X, s.Y - v.Y, s.Z - v.Z);
  Normalize(m.SunFromMoon);
  m.Brightness = 215.0;
  return m;
}

struct SceneCase {
  const char* Name;
  int Width, Height;
  double Scale;               // arc seconds per pixel
  double Distortion;          // at the corner farthest from the optical centre; < 0 barrel
  double OpticalDx, OpticalDy;  // the optical centre off the frame's, pixels
  double MoonX, MoonY;        // the Moon's place on the frame, as fractions of its sides
  double Turn;                // degrees
  int Jpeg;                   // quality; 0: none
  std::uint32_t Seed;
  double Noise = 1.5;         // 8-bit units
  bool Air = false;           // seen through the standard air
  CalendarDate Day{29, 5, 2009};
  std::int64_t UtcSeconds = 1243627200;  // that day at 20:00 UT
  // A planet drawn where it is, and a catalogue star there that is not drawn; the Moon: none.
  Body Planet = Body::Moon;
};

// The observer's sky for the instant, with the standard air.
ObserverSky AirOfTheInstant(const SceneCase& c) {
  return MakeObserverSky(c.Day, HhMmToHours(UtClock), Observer, AirConditions());
}

struct Scene {
  SceneCase Case;
  std::filesystem::path Folder;
  std::string Picture;
  Camera Truth;
  SyntheticMoon Moon;
  solve::Catalogue Stars;  // as the star file holds them
  std::string UnderThePlanet;  // the catalogue star at the planet's place
  PicturePoint PlanetPixel;
};

std::filesystem::path TestFolder() {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("star-plate-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

// Renders the case's photograph and writes its star file; keepStars of the catalogue's
// stars are drawn (all when 0), the brightest first.
Scene Render(const SceneCase& c, std::size_t keepStars = 0) {
  Scene s;
  s.Case = c;
  s.Folder = TestFolder() / c.Name;
  std::filesystem::create_directories(s.Folder);
  s.Moon = MoonAtTheInstant(c.Day);
  // The frame placed so that the Moon lies at its fractions of the sides.
  const PlateModel aboutMoon = CentredPlate(c.Width, c.Height, s.Moon.Ra, s.Moon.Dec, c.Scale, c.Turn);
  double ra = 0, dec = 0;
  SkyAtPixel(aboutMoon, (c.Width - 1) * (1.0 - c.MoonX), (c.Height - 1) * (1.0 - c.MoonY), ra, dec);
  s.Truth.Width = c.Width;
  s.Truth.Height = c.Height;
  s.Truth.Plate = CentredPlate(c.Width, c.Height, ra, dec, c.Scale, c.Turn);
  s.Truth.OpticalX = s.Truth.Plate.CentreX + c.OpticalDx;
  s.Truth.OpticalY = s.Truth.Plate.CentreY + c.OpticalDy;
  s.Truth.K = DistortionFor(s.Truth, c.Distortion);

  const double reach = 0.5 * std::hypot(c.Width, c.Height) * c.Scale * Arcsecond + 2 * Degree;
  solve::Catalogue random =
      RandomCatalogue(c.Seed, ra, dec, reach, int(3.0 * 41253 * (1 - std::cos(reach)) / 2), 1.5, 9.0);
  SyntheticPlanet planet;
  if (c.Planet != Body::Moon) {
    const PolarCoords place = BodyPositionAtTT(c.Day, Observer, c.Planet, UtClock, 0.0).TopocentricPolar;
    planet.Ra = std::fmod(place.Longitude + 2 * field::Pi, 2 * field::Pi);
    planet.Dec = place.Latitude;
    planet.RadiusPixels = 3.0;
    solve::CatalogueStar under;
    under.Ra = planet.Ra;
    under.Dec = planet.Dec;
    under.Magnitude = 6.0;
    random.Stars.push_back(under);
    s.UnderThePlanet = "S" + std::to_string(random.Stars.size() - 1);
  }
  {
    std::ofstream file(s.Folder / "stars.dat");
    file << "# the test's sky\n";
    for (std::size_t i = 0; i < random.Stars.size(); ++i) file << StarFileLine(random.Stars[i], int(i)) << "\n";
  }
  std::ifstream back(s.Folder / "stars.dat");
  s.Stars = solve::ReadCatalogue(back, "test").Stars;

  SyntheticPhoto photo;
  photo.Width = c.Width;
  photo.Height = c.Height;
  photo.Plate = s.Truth.Plate;
  photo.Seed = c.Seed;
  photo.Noise = c.Noise;
  const Camera camera = s.Truth;
  photo.Lens = [camera](const PicturePoint& p) { return Lens(camera, p); };
  photo.LensBack = [camera](const PicturePoint& p) {
    PicturePoint ideal = p;
    for (int i = 0; i < 12; ++i) {
      const PicturePoint seen = Lens(camera, ideal);
      ideal.X += p.X - seen.X;
      ideal.Y += p.Y - seen.Y;
    }
    return ideal;
  };
  photo.LensReachPixels = std::fabs(c.Distortion) * std::hypot(c.Width, c.Height) + 4.0;
  std::vector<const solve::CatalogueStar*> drawn;
  for (const solve::CatalogueStar& star : s.Stars.Stars) {
    if (solve::SkyDistance(star.Ra, star.Dec, ra, dec) < reach && star.Name != s.UnderThePlanet) drawn.push_back(&star);
  }
  std::stable_sort(drawn.begin(), drawn.end(), [](auto* a, auto* b) { return a->Magnitude < b->Magnitude; });
  if (keepStars > 0 && drawn.size() > keepStars) drawn.resize(keepStars);
  const ObserverSky sky = AirOfTheInstant(c);
  if (c.Planet != Body::Moon) {
    photo.Planets.push_back(planet);
    s.PlanetPixel = Seen(s.Truth, planet.Ra, planet.Dec);
  }
  for (const solve::CatalogueStar* star : drawn) {
    SkyPlace seen{star->Ra, star->Dec};
    if (c.Air) seen = LiftToObserved(sky, seen).Place;
    photo.Stars.push_back({seen.Ra, seen.Dec, 250.0 * std::pow(10.0, -0.4 * (star->Magnitude - 5.5)), 2.6});
  }
  if (c.Air) {
    // The Moon's disc drawn pixel by pixel where the air shows its true directions.
    photo.SeenToTrue = [sky](const Vector& seen) {
      const PolarCoords p = VectorToPolar(seen);
      const SkyPlace t = RemoveRefraction(sky, SkyPlace{p.Longitude, p.Latitude}).Place;
      return PolarToVector(PolarCoords{1.0, t.Ra, t.Dec});
    };
    photo.SeenReachPixels = 150.0 / c.Scale + 4.0;
  }
  photo.Moons.push_back(s.Moon);
  const std::vector<std::uint8_t> rgb = RenderPhoto(photo);
  // The camera's JPEG at the case's quality, or one that loses next to nothing.
  s.Picture = (s.Folder / "sky.jpg").string();
  std::string problem;
  EXPECT_TRUE(WriteJpeg(s.Picture, c.Width, c.Height, rgb, c.Jpeg > 0 ? c.Jpeg : 100, problem)) << problem;
  return s;
}

// Where the scene shows a catalogue place, and the catalogue place shown at a pixel
// (through the air when the scene has it).
PicturePoint TruePixel(const Scene& s, double ra, double dec) {
  SkyPlace seen{ra, dec};
  if (s.Case.Air) seen = LiftToObserved(AirOfTheInstant(s.Case), seen).Place;
  return Seen(s.Truth, seen.Ra, seen.Dec);
}
void TrueSky(const Scene& s, double x, double y, double& ra, double& dec) {
  SkyAt(s.Truth, x, y, ra, dec);
  if (!s.Case.Air) return;
  const SkyPlace place = RemoveRefraction(AirOfTheInstant(s.Case), SkyPlace{ra, dec}).Place;
  ra = place.Ra;
  dec = place.Dec;
}

struct Outcome {
  int Status = -1;
  std::string Out, Err;
  QJsonObject Json;
};

// platefit --measure on the scene's picture: time and site as options, no air.
Outcome Measure(const Scene& s, const std::string& output, const std::vector<ReferenceRequest>& refs = {},
            double minutesOff = 0.0, std::optional<std::pair<double, double>> scale = std::nullopt,
            bool withCatalogue = true) {
  setenv("MOON_STAR_CATALOGUE", withCatalogue ? (s.Folder / "stars.dat").c_str() : "/nonexistent/stars.dat", 1);
  MeasureRequest r;
  r.Pictures = {s.Picture};
  r.TimeUtc = s.Case.UtcSeconds * 1000 + std::int64_t(minutesOff * 60000.0);
  r.Site = SiteRequest{LatitudeDeg, LongitudeDeg, false, 0.0};
  r.Observer = "School";
  r.Place = "Hamburg";
  r.Refs = refs;
  r.Scale = scale;
  if (!s.Case.Air) r.Air.PressureHpa = 0.0;
  r.Json = true;
  r.OutputDir = output;
  std::filesystem::create_directories(output);
  std::ostringstream out, err;
  Outcome run;
  run.Status = RunMeasure(r, out, err, false);
  run.Out = out.str();
  run.Err = err.str();
  run.Json = QJsonDocument::fromJson(QByteArray::fromStdString(run.Out)).object();
  unsetenv("MOON_STAR_CATALOGUE");
  return run;
}

double Arcseconds(double radians) { return radians / Arcsecond; }

// The .wcs against the camera that drew the picture: rms over a grid on the frame, arc seconds.
double WcsRmsOverTheFrame(const std::string& header, const Scene& scene) {
  const Camera& truth = scene.Truth;
  int rejected = 0, count = 0;
  wcsprm* wcs = nullptr;
  const int cards = int(header.find("END" + std::string(77, ' ')) / 80) + 1;
  if (wcspih(const_cast<char*>(header.data()), cards, WCSHDR_all, 0, &rejected, &count, &wcs) != 0) return 1e9;
  if (count < 1 || wcsset(wcs) != 0) return 1e9;
  double sum = 0.0;
  int points = 0;
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 6; ++j) {
      const double x = (truth.Width - 1) * i / 8.0, y = (truth.Height - 1) * j / 6.0;
      double pixel[2] = {x + 1, y + 1}, image[2], phi, theta, world[2];
      int stat[1];
      if (wcsp2s(wcs, 1, 2, pixel, image, &phi, &theta, world, stat) != 0) return 1e9;
      double ra = 0, dec = 0;
      TrueSky(scene, x, y, ra, dec);
      sum += std::pow(Arcseconds(solve::SkyDistance(ra, dec, world[0] * Degree, world[1] * Degree)), 2);
      ++points;
    }
  wcsvfree(&count, &wcs);
  return std::sqrt(sum / points);
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

const SceneCase Cases[] = {
    // 6 MP at 20"/pixel: an ideal lens, a 2 % barrel with the Moon near a corner, turned.
    {"ideal6", 3000, 2000, 20.0, 0.0, 0, 0, 0.62, 0.40, 0.0, 85, 11},
    {"barrel6", 3000, 2000, 20.0, -0.02, -140, 90, 0.86, 0.18, 37.0, 85, 12},
    // 24 MP at 4"/pixel, 0.5 % pincushion, the Moon near the edge.
    {"pincushion24", 6000, 4000, 4.0, 0.005, 220, -160, 0.12, 0.80, 201.0, 85, 13},
    // Through the standard air, the Moon 30 degrees high, 1 % barrel.
    {"air6", 3000, 2000, 20.0, -0.01, 100, -60, 0.30, 0.70, 15.0, 85, 14, 1.5, true},
};

class StarPlate : public ::testing::TestWithParam<SceneCase> {};

TEST_P(StarPlate, TheMoonTheLensAndTheStarsAgainstTheTruth) {
  const Scene s = Render(GetParam());
  const std::string output = (s.Folder / "out").string();
  const Outcome run = Measure(s, output);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const QJsonObject moon = run.Json["moon"].toObject();
  const double off = Arcseconds(solve::SkyDistance(moon["ra"].toDouble() * Degree, moon["dec"].toDouble() * Degree,
                                                   s.Moon.Ra, s.Moon.Dec));
  const QJsonObject plate = run.Json["starPlate"].toObject();
  std::printf("%s: the Moon %.3f\" from the truth; %d of %d stars identified, %d rejected, SIP order %d, rms %.3f\"\n",
              s.Case.Name, off, plate["starsIdentified"].toInt(), plate["starsDetected"].toInt(),
              plate["starsRejected"].toInt(), plate["sipOrder"].toInt(), plate["rmsResidualArcsec"].toDouble());
  EXPECT_LT(off, 1.0);

  // The .wcs over the whole frame.
  const std::string header = ReadBytes(run.Json["wcsFile"].toString().toStdString());
  const double rms = WcsRmsOverTheFrame(header, s);
  std::printf("%s: the .wcs %.3f\" rms over the frame\n", s.Case.Name, rms);
  EXPECT_LT(rms, 1.0);
  EXPECT_NE(header.find("CTYPE1  = 'RA---TAN"), std::string::npos);

  // Every star named is the catalogue star drawn there; most bright stars in the frame are named.
  std::map<std::string, const solve::CatalogueStar*> byName;
  for (const solve::CatalogueStar& star : s.Stars.Stars) byName[star.Name] = &star;
  std::map<std::string, bool> named;
  std::string misplaced;
  for (const QJsonValue& v : plate["stars"].toArray()) {
    const QJsonObject star = v.toObject();
    const std::string name = star["name"].toString().toStdString();
    ASSERT_TRUE(byName.count(name)) << name;
    const PicturePoint truth = TruePixel(s, byName[name]->Ra, byName[name]->Dec);
    const double off = std::hypot(star["x"].toDouble() - truth.X, star["y"].toDouble() - truth.Y);
    if (off > 1.5) misplaced += " " + name + " (" + std::to_string(off) + " px)";
    if (!star["rejected"].toBool()) named[name] = true;
  }
  EXPECT_EQ(misplaced, "") << "stars named where another lies";
  const PicturePoint moonPixel = TruePixel(s, s.Moon.Ra, s.Moon.Dec);
  const double moonRadius = s.Moon.AngularRadius / (s.Case.Scale * Arcsecond);
  int bright = 0, brightNamed = 0;
  for (const solve::CatalogueStar& star : s.Stars.Stars) {
    if (star.Magnitude >= 7.0) continue;
    const PicturePoint p = TruePixel(s, star.Ra, star.Dec);
    if (p.X < 5 || p.Y < 5 || p.X > s.Case.Width - 6 || p.Y > s.Case.Height - 6) continue;
    if (std::hypot(p.X - moonPixel.X, p.Y - moonPixel.Y) < 1.4 * moonRadius + 25) continue;
    ++bright;
    if (named.count(star.Name)) ++brightNamed;
  }
  std::printf("%s: %d of %d stars brighter than 7 in the frame identified\n", s.Case.Name, brightNamed, bright);
  ASSERT_GT(bright, 0);
  EXPECT_GE(brightNamed, 0.8 * bright);

  // The results file: references 1 and 2 are matched stars, and dualsight reads the file.
  const std::string results = run.Json["resultsFile"].toString().toStdString();
  const ResultsFileRead read = ParseResultsFile(results, ReadBytes(results));
  ASSERT_TRUE(read.Ok) << read.Message;
  EXPECT_TRUE(read.File.FromStars);
  EXPECT_EQ(read.File.StarLines, int(plate["stars"].toArray().size()));
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(named.count(read.File.RefName[i])) << read.File.RefName[i];
  EXPECT_NEAR(read.File.MoonAlpha.Value, moon["ra"].toDouble() * Degree, 2e-7);
  EXPECT_TRUE(std::filesystem::exists(run.Json["residualsFile"].toString().toStdString()));
}

INSTANTIATE_TEST_SUITE_P(Photographs, StarPlate, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.Name); });

// With an ideal lens the plate from the stars and the plate of two typed references give
// the Moon the same place: the stars' frame is the typed references' frame.
TEST(StarPlateFrames, TwoTypedReferencesGiveTheSamePlace) {
  SceneCase c = Cases[0];
  c.Name = "frames";
  // The references' centres to a hundredth of a pixel are 0.04": a quiet picture, so
  // that what is compared is the frames, not two stars' noise.
  c.Scale = 4.0;
  c.Jpeg = 0;
  c.Noise = 0.3;
  const Scene s = Render(c);
  const Outcome stars = Measure(s, (s.Folder / "stars").string());
  ASSERT_EQ(stars.Status, 0) << stars.Err;
  std::vector<ReferenceRequest> refs;
  for (const QJsonValue& v : stars.Json["objects"].toArray()) {
    const QJsonObject o = v.toObject();
    if (o["role"].toString() == "moon") continue;
    refs.push_back(ReferenceRequest{o["name"].toString().toStdString(), true, o["ra"].toDouble() / 15.0,
                                    o["dec"].toDouble(), o["x"].toDouble() + 1.5, o["y"].toDouble() - 1.0});
  }
  ASSERT_EQ(refs.size(), 2u);
  const Outcome typed = Measure(s, (s.Folder / "typed").string(), refs, 0.0, std::nullopt, false);
  ASSERT_EQ(typed.Status, 0) << typed.Err;
  EXPECT_FALSE(typed.Json.contains("starPlate"));
  const QJsonObject a = stars.Json["moon"].toObject(), b = typed.Json["moon"].toObject();
  const double apart = Arcseconds(solve::SkyDistance(a["ra"].toDouble() * Degree, a["dec"].toDouble() * Degree,
                                                     b["ra"].toDouble() * Degree, b["dec"].toDouble() * Degree));
  const double truth = Arcseconds(solve::SkyDistance(a["ra"].toDouble() * Degree, a["dec"].toDouble() * Degree,
                                                     s.Moon.Ra, s.Moon.Dec));
  std::printf("ideal lens at 4\"/pixel: the stars' and the typed references' Moon %.3f\" apart (%.3f\" from the truth)\n",
              apart, truth);
  EXPECT_LT(apart, 0.1);

  // The typed references given with the stars are checked against them and agree.
  const Outcome both = Measure(s, (s.Folder / "both").string(), refs);
  ASSERT_EQ(both.Status, 0) << both.Err;
  EXPECT_EQ(both.Err, "");
  EXPECT_TRUE(both.Json.contains("starPlate"));
  // A typed reference that is not the star it is said to be is named.
  std::vector<ReferenceRequest> wrong = refs;
  wrong[1].DecDeg += 0.05;
  const Outcome checked = Measure(s, (s.Folder / "wrong").string(), wrong);
  EXPECT_NE(checked.Err.find("the reference '" + wrong[1].Name + "' is "), std::string::npos) << checked.Err;
  EXPECT_NE(checked.Err.find("where the plate from the stars puts its place"), std::string::npos) << checked.Err;
}

// Jupiter five degrees from the Moon, where the catalogue has a star (not drawn): the
// planet's light is not taken for that star.
TEST(StarPlatePlanet, APlanetIsNoStarWhereTheCatalogueHasOne) {
  SceneCase c = Cases[0];
  c.Name = "jupiter";
  c.Day = CalendarDate{16, 5, 2009};
  c.UtcSeconds = 1242504000;
  c.MoonX = c.MoonY = 0.5;
  c.Planet = Body::Jupiter;
  const Scene s = Render(c);
  ASSERT_GT(s.PlanetPixel.X, 20);
  ASSERT_GT(s.PlanetPixel.Y, 20);
  ASSERT_LT(s.PlanetPixel.X, c.Width - 20);
  ASSERT_LT(s.PlanetPixel.Y, c.Height - 20);
  const Outcome run = Measure(s, (s.Folder / "out").string());
  ASSERT_EQ(run.Status, 0) << run.Err;
  for (const QJsonValue& v : run.Json["starPlate"].toObject()["stars"].toArray()) {
    EXPECT_NE(v.toObject()["name"].toString().toStdString(), s.UnderThePlanet);
  }
  const QJsonObject moon = run.Json["moon"].toObject();
  EXPECT_LT(Arcseconds(solve::SkyDistance(moon["ra"].toDouble() * Degree, moon["dec"].toDouble() * Degree, s.Moon.Ra,
                                          s.Moon.Dec)),
            1.0);
}

// Pictures that cannot be solved from their stars: refused with what was found, nothing written.
TEST(StarPlateFailures, TooFewStarsAWrongTimeOrScaleAreRefused) {
  const Scene full = Render(SceneCase{"refused", 3000, 2000, 20.0, 0.0, 0, 0, 0.5, 0.5, 10.0, 85, 21});
  const Scene few = Render(SceneCase{"four-stars", 3000, 2000, 20.0, 0.0, 0, 0, 0.5, 0.5, 10.0, 85, 21}, 4);
  struct Refusal {
    const char* Name;
    const Scene* Picture;
    double MinutesOff;
    std::optional<std::pair<double, double>> Scale;
    bool Catalogue;
    const char* Said;
  } refusals[] = {
      {"four stars", &few, 0.0, std::nullopt, true, "the plate from the stars is not solved: "},
      {"an hour off", &full, 60.0, std::nullopt, true, "the plate from the stars is not solved: "},
      {"the scale 3 times off", &full, 0.0, std::make_pair(57.0, 63.0), true, "the plate from the stars is not solved: "},
      {"no catalogue", &full, 0.0, std::nullopt, false, "no star catalogue to identify the stars with: "},
  };
  for (const Refusal& r : refusals) {
    const std::string output = (r.Picture->Folder / ("out-" + std::string(r.Name))).string();
    const Outcome run = Measure(*r.Picture, output, {}, r.MinutesOff, r.Scale, r.Catalogue);
    EXPECT_EQ(run.Status, 3) << r.Name << ": " << run.Err;
    EXPECT_NE(run.Err.find(r.Said), std::string::npos) << r.Name << ": " << run.Err;
    EXPECT_NE(run.Err.find("give the two references, --ref twice"), std::string::npos) << r.Name << ": " << run.Err;
    EXPECT_TRUE(std::filesystem::is_empty(output)) << r.Name;
  }
}

}  // namespace
