// The key "a" through the real main window: a synthetic photograph of the Moon among the
// stars of a random catalogue the test writes in the star file's columns (found through
// MOON_STAR_CATALOGUE), the Moon at its true place for the typed time and site. After "a"
// every matched star carries its circle where the truth puts that star, each name is the
// star's own, the hint line says what was found; the results file's section is the one the
// measurement without the window writes. Pictures that cannot be solved (three stars, a
// wrong date, no Moon, no catalogue) leave the measurement as it was and say why.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "astro/Spherical.hpp"
#include "examples/platefit/SkyPicture.hpp"
#include "platefit/CommandMeasurement.hpp"
#include "platefit/MeasuredPicture.hpp"
#include "platefit/StarsDrawing.hpp"
#include "solve/Catalogue.hpp"
#include "tests/measure/SyntheticSky.hpp"
#include "tests/picture/ExifFiles.hpp"
#include "tests/platefit/PlatefitSession.hpp"
#include "tests/solve/SyntheticField.hpp"
#include "window/TestAccess.hpp"
#include "window/TextTerminal.hpp"

namespace {

constexpr double Deg = RadiansPerDegree;
constexpr int Width = 1800, Height = 1200;
constexpr double ArcsecPerPixel = 30.0;
const CalendarDate Date{3, 5, 2009};
constexpr double Ut = 20.00;  // hh.mm
const double Longitude = 10.0 * Deg, Latitude = 53.55 * Deg;

std::string Num(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The sky of the photographs: the Moon at its topocentric place for Hamburg, 2009 May 3,
// 20:00 UT, the frame's centre 2 degrees east and 1 south of it, turned by 20 degrees; a
// random catalogue about it, written as the star file and read back (its rounded places
// are the truth).
struct Sky {
  std::filesystem::path Folder;
  std::filesystem::path StarFile;
  SyntheticMoon Moon;
  PlateModel Plate;
  solve::Catalogue Stars;
};

const Sky& TheSky() {
  static const Sky sky = [] {
    Sky s;
    s.Folder = std::filesystem::temp_directory_path() / ("platefit-stars-sky-" + std::to_string(::getpid()));
    std::filesystem::create_directories(s.Folder);
    s.Moon = MoonOfDate(Date, Ut, Longitude, Latitude);
    s.Moon.Earthshine = 0.02;
    const PlateModel onMoon = CentredPlate(Width, Height, s.Moon.Ra, s.Moon.Dec, ArcsecPerPixel, 20.0);
    double ra = 0, dec = 0;
    SkyAtPixel(onMoon, (Width - 1) / 2.0 + 2.0 * 3600 / ArcsecPerPixel, (Height - 1) / 2.0 + 1.0 * 3600 / ArcsecPerPixel,
               ra, dec);
    s.Plate = CentredPlate(Width, Height, ra, dec, ArcsecPerPixel, 20.0);
    const double reach = 20 * Deg;
    const solve::Catalogue random =
        field::RandomCatalogue(29, ra, dec, reach, int(3.0 * 41253 * (1 - std::cos(reach)) / 2), 1.5, 9.0);
    s.StarFile = s.Folder / "stars.dat";
    std::ofstream file(s.StarFile);
    file << "# a star file made by the test\n";
    for (std::size_t i = 0; i < random.Stars.size(); ++i) file << field::StarFileLine(random.Stars[i], int(i)) << "\n";
    file.close();
    std::ifstream back(s.StarFile);
    s.Stars = solve::ReadCatalogue(back, "test").Stars;
    return s;
  }();
  return sky;
}

// The star file goes when the test program ends.
struct RemoveSky : ::testing::Environment {
  void TearDown() override {
    std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                ("platefit-stars-sky-" + std::to_string(::getpid())));
  }
};
const ::testing::Environment* const SkyRemoved = ::testing::AddGlobalTestEnvironment(new RemoveSky);

// A star of the catalogue on the photograph.
struct ShownStar {
  int Index = 0;
  PicturePoint Pixel;
};

// The catalogue's stars that fall on the frame (a margin of 3 pixels), brightest first.
std::vector<ShownStar> StarsOnFrame(const Sky& sky) {
  std::vector<ShownStar> shown;
  for (std::size_t i = 0; i < sky.Stars.Stars.size(); ++i) {
    const solve::CatalogueStar& c = sky.Stars.Stars[i];
    if (AngularDistance(c.Ra, c.Dec, sky.Plate.CentreRa, sky.Plate.CentreDec) > 15 * Deg) continue;
    const PicturePoint p = ProjectToPicture(sky.Plate, c.Ra, c.Dec);
    if (p.X < 3 || p.Y < 3 || p.X > Width - 4 || p.Y > Height - 4) continue;
    shown.push_back({int(i), p});
  }
  std::sort(shown.begin(), shown.end(), [&sky](const ShownStar& a, const ShownStar& b) {
    return sky.Stars.Stars[std::size_t(a.Index)].Magnitude < sky.Stars.Stars[std::size_t(b.Index)].Magnitude;
  });
  return shown;
}

// What a photograph shows and how the questions are answered for it.
struct Photo {
  int Stars = 0;      // the brightest this many stars drawn; 0: all of them
  bool Moon = true;
  int DayTyped = 3;   // the day answered (the photograph is of May 3)
  std::uint16_t FocalLength35mm = 0;  // the EXIF tag; 0: none written
  int Size = 1;       // the size answered
  bool German = false;  // the session's language
};

// The 35 mm equivalent focal length of the photographs: their diagonal, 2163 pixels at
// 30"/pixel, spans 18.03 degrees, as 43.27 mm do at 136 mm.
constexpr std::uint16_t TrueFocalLength35mm = 136;

struct Scene {
  std::vector<ShownStar> Drawn;
  PicturePoint MoonPixel;
  double MoonRadius = 0.0;
  ShownStar Ref[2];  // the two stars typed as references: bright, apart, away from the Moon
  std::vector<std::string> Answers;
};

Scene WritePhoto(const Photo& k, const std::string& file) {
  const Sky& sky = TheSky();
  Scene s;
  const std::vector<ShownStar> all = StarsOnFrame(sky);
  s.Drawn = all;
  if (k.Stars > 0) s.Drawn.resize(std::size_t(k.Stars));
  s.MoonPixel = ProjectToPicture(sky.Plate, sky.Moon.Ra, sky.Moon.Dec);
  s.MoonRadius = sky.Moon.AngularRadius * sky.Plate.PixelsPerRadian;
  SyntheticPhoto photo;
  photo.Width = Width;
  photo.Height = Height;
  photo.Plate = sky.Plate;
  photo.Noise = 2.0;
  photo.Blur = 0.7;
  photo.Seed = 11;
  if (k.Moon) photo.Moons = {sky.Moon};
  for (const ShownStar& star : s.Drawn) {
    const solve::CatalogueStar& c = sky.Stars.Stars[std::size_t(star.Index)];
    photo.Stars.push_back({c.Ra, c.Dec, 250.0 * std::pow(10.0, -0.4 * (c.Magnitude - 5.5)), 2.6});
  }
  std::string problem;
  EXPECT_TRUE(WriteJpeg(file, Width, Height, RenderPhoto(photo), 85, problem)) << problem;
  if (k.FocalLength35mm > 0) {
    exiffiles::CameraTags tags;
    tags.FocalLength35mm = k.FocalLength35mm;
    const std::string tagged = exiffiles::WithExif(FileText(file), tags);
    std::ofstream(file, std::ios::binary) << tagged;
  }

  // The references: the brightest drawn stars 100 pixels in from the edges and 200 from
  // the Moon, the second at least 600 pixels from the first.
  int chosen = 0;
  for (const ShownStar& star : s.Drawn) {
    const PicturePoint& p = star.Pixel;
    if (p.X < 100 || p.Y < 100 || p.X > Width - 100 || p.Y > Height - 100) continue;
    if (std::hypot(p.X - s.MoonPixel.X, p.Y - s.MoonPixel.Y) < 200) continue;
    if (chosen == 1 && std::hypot(p.X - s.Ref[0].Pixel.X, p.Y - s.Ref[0].Pixel.Y) < 600) continue;
    s.Ref[chosen++] = star;
    if (chosen == 2) break;
  }
  EXPECT_EQ(chosen, 2) << "two references on the photograph";
  s.Answers = {k.German ? "g" : "e", k.German ? "j" : "y", "Tester", "Hamburg", "53.55", "10", std::to_string(k.DayTyped), "5", "2009", Num("%.2f", Ut)};
  const char* names[2] = {"Alpha", "Beta"};
  for (int i = 0; i < 2; ++i) {
    const solve::CatalogueStar& c = sky.Stars.Stars[std::size_t(s.Ref[i].Index)];
    s.Answers.insert(s.Answers.end(), {"s", names[i], Num("%.7f", c.Ra / Deg), Num("%.7f", c.Dec / Deg)});
  }
  s.Answers.insert(s.Answers.end(), {file, std::to_string(k.Size), "0", "0"});
  return s;
}

// The session of a test: the catalogue found through MOON_STAR_CATALOGUE (or not).
class StarsKeyTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("MOON_STAR_CATALOGUE", TheSky().StarFile.c_str(), 1); }
  void TearDown() override { unsetenv("MOON_STAR_CATALOGUE"); }
};

// Screen pixel of a full-size picture pixel (the picture at offset 0).
int ScreenOf(double fullSize, int size) { return int(std::lround(fullSize / size)); }

// A Yellow pixel within one pixel of each of the circle's four extreme points but one
// (another star's residual or the Moon's circle may cross one of them).
bool CircleAround(int x, int y, int r) {
  int found = 0;
  for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{r, 0}, {-r, 0}, {0, r}, {0, -r}}) {
    bool here = false;
    for (int ex = -1; ex <= 1 && !here; ++ex)
      for (int ey = -1; ey <= 1 && !here; ++ey) here = SurfacePixel(x + dx + ex, y + dy + ey) == Screen.Palette[Yellow];
    found += here ? 1 : 0;
  }
  return found >= 3;
}

void MarksWhileFitting(int size) {
  const CurrentFolder folder("platefit-stars-key");
  Photo shows;
  shows.Size = size;
  const Scene s = WritePhoto(shows, "sky.jpg");
  PlatefitSession session;
  session.Controller.Value().Air.PressureHpa = 0.0;  // a photograph without air
  session.Answers(s.Answers);
  ASSERT_TRUE(session.WaitForFitting());
  ASSERT_EQ(session.Unexpected, 0);
  session.Char('a');
  const std::optional<StarSolution>& stars = session.Controller.Stars();
  ASSERT_TRUE(stars.has_value()) << "not solved";
  ASSERT_TRUE(stars->Solved);
  const Sky& sky = TheSky();
  // Every matched star is the star of its name: its measured pixel within a pixel of where
  // the truth puts that catalogue star; its circle drawn there.
  int matched = 0, checked = 0, bright = 0, brightMatched = 0;
  for (const solve::FittedStar& star : stars->Observed.Stars) {
    ASSERT_EQ(star.Name.substr(0, 1), "S") << star.Name;
    const int index = std::stoi(star.Name.substr(1));
    const solve::CatalogueStar& c = sky.Stars.Stars[std::size_t(index)];
    const PicturePoint truth = ProjectToPicture(sky.Plate, c.Ra, c.Dec);
    EXPECT_LT(std::hypot(star.X - truth.X, star.Y - truth.Y), 1.0) << star.Name;
    if (star.Rejected) continue;
    ++matched;
    // Not where the screen's texts are: the readout and the picture's name at the top, the
    // hint lines at the bottom.
    const int x = ScreenOf(truth.X, size), y = ScreenOf(truth.Y, size), h = Screen.CharHeight;
    if (y < 5 * h + 10 || y > MaxY() - 3 * h - 10 || x > MaxX() - 10) continue;
    ++checked;
    EXPECT_TRUE(CircleAround(x, y, StarMarkRadius)) << star.Name << " at " << x << ", " << y;
  }
  for (const ShownStar& shown : s.Drawn) {
    if (sky.Stars.Stars[std::size_t(shown.Index)].Magnitude > 7.0) continue;
    ++bright;
    for (const solve::FittedStar& star : stars->Observed.Stars)
      if (star.Name == "S" + std::to_string(shown.Index)) ++brightMatched;
  }
  EXPECT_GE(matched, 5);
  EXPECT_GE(checked, matched / 2) << "circles looked at";
  EXPECT_GE(brightMatched, 0.8 * bright) << brightMatched << " of " << bright << " stars brighter than 7";
  const std::string hint = StarsHintText(*stars, size, Language::English);
  EXPECT_TRUE(TextShown(0, MaxY(), 0, hint + std::string(128 - hint.size(), ' '), Yellow));
  std::printf("\"a\" while fitting, size %d: %d stars matched of %d detected, %d of %d brighter than 7, rms %.3f\"\n", size, matched,
              stars->Detected, brightMatched, bright, stars->Observed.RmsArcsec);

  // The three circles centred and confirmed: the evaluation goes through the stars' plate,
  // the Moon's circle centred on its limb in its plane; the marks stay on the screen.
  const Circle circles[3] = {{ScreenOf(s.Ref[0].Pixel.X, size) + 2, ScreenOf(s.Ref[0].Pixel.Y, size) - 1, 12},
                             {ScreenOf(s.Ref[1].Pixel.X, size) - 1, ScreenOf(s.Ref[1].Pixel.Y, size) + 2, 12},
                             {ScreenOf(s.MoonPixel.X, size) + 3, ScreenOf(s.MoonPixel.Y, size) - 2, int(1.3 * s.MoonRadius / size)}};
  for (const Circle& c : circles) {
    session.Controller.Fitting().Current = c;
    session.Char('c');
    session.Key(Qt::Key_Return);
  }
  ASSERT_TRUE(session.WaitForDone());
  const PlateEvaluation& p = session.Controller.PlateResult();
  ASSERT_TRUE(p.Stars.has_value()) << "the evaluation is not the stars'";
  ASSERT_TRUE(p.MoonFound);
  const std::string txt = FileText(session.Controller.Value().ResultFileName + ".txt");
  EXPECT_NE(txt.find("Plate from all stars ="), std::string::npos);
  const double error = AngularDistance(p.MoonRa, p.MoonDec, sky.Moon.Ra, sky.Moon.Dec) / Deg * 3600;
  EXPECT_LT(error, 1.0);
  // The marks away from the result block and the list at the right margin.
  int stillDrawn = 0, lookedAt = 0;
  for (const solve::FittedStar& star : stars->Observed.Stars) {
    const int x = ScreenOf(star.X, size), y = ScreenOf(star.Y, size);
    const int h = Screen.CharHeight;
    const bool underBlock = x < 800 && y < 32 * h, underList = x > MaxX() - 170 && y < 300;
    if (star.Rejected || underBlock || underList || y < 20 || y > MaxY() - 3 * h - 10) continue;
    ++lookedAt;
    stillDrawn += CircleAround(x, y, StarMarkRadius) ? 1 : 0;
  }
  EXPECT_GT(lookedAt, 20 / size);
  EXPECT_GE(stillDrawn, lookedAt - 2) << "the triangle's lines may cross a circle or two";
  std::printf("confirmed after \"a\": the Moon %.3f\" from its true place\n", error);
}

TEST_F(StarsKeyTest, WhileFittingTheStarsAreSolvedAndDrawnWhereTheTruthPutsThem) {
  ASSERT_TRUE(UseScreen(1920, 1300));  // the picture at full size on the screen
  for (const int size : {1, 2}) {
    SCOPED_TRACE("size " + std::to_string(size));
    MarksWhileFitting(size);
  }
}

// The shell's quoting of one argument.
std::string Quoted(const std::string& a) {
  std::string q = "'";
  for (const char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The executable in the current folder with no display; its exit status. In the sanitizer
// build SEP's own leak is left out of its report, as in this program's
// (tests/solve/LibraryLeaks.cpp).
int RunPlatefit(const std::vector<std::string>& arguments) {
  std::ofstream("lsan-suppressions.txt") << "leak:libsep.so\n";
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LSAN_OPTIONS=suppressions=" +
                        Quoted((std::filesystem::current_path() / "lsan-suppressions.txt").string()) + " " +
                        Quoted(PLATEFIT_EXECUTABLE);
  for (const std::string& a : arguments) command += " " + Quoted(a);
  const int status = std::system((command + " >/dev/null 2>platefit-stderr.txt").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Shortest(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Done, then "a": the Moon's circle centred on its limb in the plane of the plate from all
// stars, the evaluation through that plate, the results file and the .wcs written again:
// the same bytes as the measurement without the window writes for the same references
// and the same starting circles, in memory and through the executable.
TEST_F(StarsKeyTest, WhenDoneTheFilesAreThoseOfTheMeasurementWithoutTheWindow) {
  ASSERT_TRUE(UseScreen(1920, 1300));
  const CurrentFolder folder("platefit-stars-done");
  const Scene s = WritePhoto(Photo{}, "sky.jpg");
  const Sky& sky = TheSky();
  MeasureRequest request;
  request.TimeUtc = 1241380800LL * 1000;  // 2009-05-03T20:00:00Z
  request.Site = SiteRequest{53.55, 10.0, false, 0.0};
  request.Observer = "Tester";
  request.Place = "Hamburg";
  request.Size = 1;
  request.Air.PressureHpa = 0.0;
  const char* names[2] = {"Alpha", "Beta"};
  for (int i = 0; i < 2; ++i) {
    const solve::CatalogueStar& c = sky.Stars.Stars[std::size_t(s.Ref[i].Index)];
    request.Refs.push_back({names[i], true, std::stod(Num("%.7f", c.Ra / Deg)) / 15.0, std::stod(Num("%.7f", c.Dec / Deg)),
                            s.Ref[i].Pixel.X + 2.0, s.Ref[i].Pixel.Y - 1.0});
  }
  const MeasuredPicture loaded = LoadMeasuredPicture("sky.jpg");
  ASSERT_TRUE(loaded.Ok) << loaded.Problem;
  const BrightDiscResult disc = FindBrightDisc(loaded.Values.Reduced, std::nullopt);
  ASSERT_TRUE(disc.Found);

  PlatefitSession session;
  session.Controller.Value().Air.PressureHpa = 0.0;
  session.Answers(s.Answers);
  ASSERT_TRUE(session.WaitForFitting());
  const Measurement& m = session.Controller.Value();
  const Circle starts[3] = {StartCircle(m, request.Refs[0].X, request.Refs[0].Y, ReferenceSearchRadius),
                            StartCircle(m, request.Refs[1].X, request.Refs[1].Y, ReferenceSearchRadius),
                            StartCircle(m, disc.Circle.X, disc.Circle.Y, MoonStartFactor * disc.Circle.R)};
  for (const Circle& start : starts) {
    session.Controller.Fitting().Current = start;
    session.Char('c');
    session.Key(Qt::Key_Return);
  }
  ASSERT_TRUE(session.WaitForDone());
  const std::string base = m.ResultFileName;
  const std::string before = FileText(base + ".txt");
  ASSERT_FALSE(session.Controller.PlateResult().Stars.has_value());
  session.Char('a');
  ASSERT_TRUE(session.Controller.Stars().has_value()) << "not solved";
  ASSERT_TRUE(session.Controller.PlateResult().Stars.has_value()) << "the evaluation is not the stars'";
  EXPECT_TRUE(session.Messages.empty());
  const std::string txt = FileText(base + ".txt"), wcs = FileText(base + ".wcs");
  EXPECT_NE(txt, before);
  EXPECT_NE(txt.find("Plate from all stars ="), std::string::npos);
  const std::string hint = StarsHintText(*session.Controller.Stars(), 1, Language::English);
  EXPECT_TRUE(TextShown(0, MaxY(), 0, hint + std::string(128 - hint.size(), ' '), Yellow));

  solve::CatalogueLoad catalogue = solve::LoadCatalogue(sky.StarFile.string());
  ASSERT_TRUE(catalogue.Ok()) << catalogue.Problem;
  StarsForMeasuring stars;
  stars.Catalogue = &catalogue.Stars;
  const PictureTags tags = ReadPictureTags("sky.jpg");
  const PictureOrigin origin = TimeAndSiteOf(request, tags);
  ASSERT_TRUE(origin.Ok) << origin.Problem;
  std::string problem;
  const Measurement asked = MeasurementFor(request, "sky.jpg", origin, tags, loaded.Values.Width, loaded.Values.Height,
                                           loaded.SizeAsked, problem);
  ASSERT_EQ(problem, "");
  const CommandMeasurement command = MeasureOnPicture(asked, request, loaded.Values, stars);
  ASSERT_TRUE(command.Measured) << command.Problem;
  ASSERT_TRUE(command.Plate.Stars.has_value());
  EXPECT_EQ(command.ResultsBytes, txt);
  EXPECT_EQ(command.WcsText, wcs);

  std::filesystem::create_directory("out");
  std::vector<std::string> arguments = {"--measure", "sky.jpg"};
  for (const ReferenceRequest& r : request.Refs)
    arguments.insert(arguments.end(), {"--ref", r.Name + "," + Shortest(r.RaHours) + "," + Shortest(r.DecDeg) + "@" +
                                                    Shortest(r.X) + "," + Shortest(r.Y)});
  arguments.insert(arguments.end(), {"--observer", "Tester", "--place", "Hamburg", "--size", "1", "--time",
                                     "2009-05-03T20:00:00Z", "--site", "53.55,10", "--pressure", "0", "--output", "out"});
  EXPECT_EQ(RunPlatefit(arguments), 0) << FileText("platefit-stderr.txt");
  EXPECT_EQ(FileText("out/" + base + ".txt"), txt);
  EXPECT_EQ(FileText("out/" + base + ".wcs"), wcs);

  // The Moon's place against the truth.
  const PlateEvaluation& p = session.Controller.PlateResult();
  const double error = AngularDistance(p.MoonRa, p.MoonDec, sky.Moon.Ra, sky.Moon.Dec) / Deg * 3600;
  EXPECT_LT(error, 1.0);
  std::printf("\"a\" when done: the Moon %.3f\" from its true place, %d stars kept of %d detected\n", error,
              session.Controller.Stars()->Observed.Used, session.Controller.Stars()->Detected);

  // A new input (Esc) starts without the solution: measured again without "a", the
  // evaluation is the references' and the file has no section of the stars.
  session.Answers({Keep, Keep, Keep, Keep, Keep, Keep, Keep, Keep});
  session.Key(Qt::Key_Escape);
  ASSERT_TRUE(session.WaitForFitting());
  EXPECT_FALSE(session.Controller.Stars().has_value());
  for (const Circle& start : starts) {
    session.Controller.Fitting().Current = start;
    session.Char('c');
    session.Key(Qt::Key_Return);
  }
  ASSERT_TRUE(session.WaitForDone());
  EXPECT_FALSE(session.Controller.PlateResult().Stars.has_value());
  EXPECT_EQ(FileText(base + ".txt"), before);
}

// The stars detected on the photograph of the whole sky as "a" solves it (the Moon found
// by its disc while the first circle is fitted).
int DetectedOnTheWholeSky() {
  const CurrentFolder folder("platefit-stars-count");
  const Scene s = WritePhoto(Photo{}, "sky.jpg");
  PlatefitSession session;
  session.Controller.Value().Air.PressureHpa = 0.0;
  session.Answers(s.Answers);
  EXPECT_TRUE(session.WaitForFitting());
  session.Char('a');
  const std::optional<StarSolution>& stars = session.Controller.Stars();
  EXPECT_TRUE(stars.has_value());
  return stars ? stars->Detected : -1;
}

// The scale the identification searches comes from the picture's 35 mm equivalent focal
// length: the true one solves; one 3 times too long or too short is refused (the hint line
// says so), never solved with a false match.
TEST_F(StarsKeyTest, TheFocalLengthTagGivesTheScale) {
  ASSERT_TRUE(UseScreen(1920, 1300));
  const struct {
    std::uint16_t Focal;
    bool Solved;
  } cases[] = {{TrueFocalLength35mm, true}, {3 * TrueFocalLength35mm, false}, {TrueFocalLength35mm / 3, false}};
  const int detected = DetectedOnTheWholeSky();
  for (const auto& c : cases) {
    const CurrentFolder folder("platefit-stars-focal");
    Photo shows;
    shows.FocalLength35mm = c.Focal;
    const Scene s = WritePhoto(shows, "sky.jpg");
    ASSERT_EQ(ReadPictureTags("sky.jpg").FocalLength35mm, c.Focal);
    PlatefitSession session;
    session.Controller.Value().Air.PressureHpa = 0.0;
    session.Answers(s.Answers);
    ASSERT_TRUE(session.WaitForFitting());
    session.Char('a');
    const std::optional<StarSolution>& stars = session.Controller.Stars();
    ASSERT_EQ(stars.has_value(), c.Solved) << c.Focal << " mm";
    if (stars) {
      EXPECT_NEAR(stars->Observed.Scale, ArcsecPerPixel, 0.05) << c.Focal << " mm";
    } else {
      const std::string hint = " No star solution: " + std::to_string(detected) +
                               " stars detected, not identified where the Moon puts the field: check the time, site, "
                               "focal length";
      EXPECT_TRUE(TextShown(0, MaxY(), 0, hint + std::string(128 - hint.size(), ' '), Yellow)) << c.Focal << " mm";
    }
  }
}

struct Refusal {
  const char* Name;
  Photo Shows;
  bool Catalogue;
  std::string Hint;  // the hint line's text (code page); "%d": the stars detected on the whole sky
};

void PrintTo(const Refusal& r, std::ostream* out) { *out << r.Name; }

class StarsKeyRefusal : public StarsKeyTest, public ::testing::WithParamInterface<Refusal> {};

// The picture stays as it was, with no mark drawn: only the hint line changes, to say what
// was found and what is missing; no solution is kept, and the measurement finished
// afterwards writes the results file that it writes without "a".
TEST_P(StarsKeyRefusal, OnlyTheHintLineSaysWhy) {
  const Refusal& k = GetParam();
  ASSERT_TRUE(UseScreen(1920, 1300));
  std::string expected = k.Hint;
  if (const std::size_t at = expected.find("%d"); at != std::string::npos)
    expected.replace(at, 2, std::to_string(DetectedOnTheWholeSky()));
  if (!k.Catalogue) setenv("MOON_STAR_CATALOGUE", "/nonexistent/stars.dat", 1);
  const CurrentFolder folder("platefit-stars-refusal");
  const Scene s = WritePhoto(k.Shows, "sky.jpg");
  PlatefitSession session;
  session.Controller.Value().Air.PressureHpa = 0.0;
  session.Answers(s.Answers);
  ASSERT_TRUE(session.WaitForFitting());
  const QImage before = SurfaceImage().copy();
  session.Char('a');
  EXPECT_FALSE(session.Controller.Stars().has_value());
  const QRect changed = Changed(before);
  EXPECT_GE(changed.top(), MaxY() - Screen.CharHeight) << "changed from row " << changed.top();
  EXPECT_TRUE(TextShown(0, MaxY(), 0, expected + std::string(128 - expected.size(), ' '), Yellow)) << expected;
}

const Refusal Refusals[] = {
    {"three_stars", {3, true, 3}, true, " No star solution: only 3 stars detected, at least 5 are needed"},
    {"wrong_date", {0, true, 4}, true,
     " No star solution: %d stars detected, not identified where the Moon puts the field: check the time, site, "
     "focal length"},
    {"no_moon", {0, false, 3}, true, " No star solution: no Moon found; confirm the Moon's circle first"},
    {"no_catalogue", {0, true, 3}, false,
     " No star solution: no star catalogue; it comes with the package kstars-data"},
    {"three_stars_german", {3, true, 3, 0, 1, true}, true,
     " Keine Sternl\xF6sung: nur 3 Sterne erkannt, mindestens 5 n\xF6tig"},
    {"no_catalogue_german", {0, true, 3, 0, 1, true}, false,
     " Keine Sternl\xF6sung: kein Sternkatalog; er kommt mit dem Paket kstars-data"},
};

INSTANTIATE_TEST_SUITE_P(Cases, StarsKeyRefusal, ::testing::ValuesIn(Refusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.Name); });

}  // namespace
