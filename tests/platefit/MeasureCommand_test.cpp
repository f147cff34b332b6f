// platefit --measure: a whole measurement without the window. The same measurement made
// in the window (the same starting circles, the centre key, Return) and by the command, in
// memory and through the executable with no display, gives the same results file and .wcs
// byte for byte; the centres found are measured against the synthetic photograph's truth;
// the picture's own time and place (EXIF written by libexif) give the same bytes as the
// options; bad input is refused with its reason and the documented exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "astro/Spherical.hpp"
#include "examples/platefit/SkyPicture.hpp"
#include "platefit/CommandMeasurement.hpp"
#include "platefit/MeasureRun.hpp"
#include "platefit/MeasuredPicture.hpp"
#include "platefit/PictureOwnTime.hpp"
#include "terminal/ConsoleTerminal.hpp"
#include "tests/picture/ExifFiles.hpp"
#include "tests/picture/PictureFiles.hpp"
#include "tests/platefit/PlatefitSession.hpp"

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The walk-through's photograph (the scene's objects at their true pixels).
SkyScene WriteHamburg(const std::string& name, bool withMoon = true) {
  SkyScene scene = HamburgScene();
  SkyScene drawn = scene;
  if (!withMoon) drawn.Objects.pop_back();
  std::string problem;
  EXPECT_TRUE(WriteJpeg(name, scene.Width, scene.Height, RenderSky(drawn), 85, problem)) << problem;
  return scene;
}

// The request the README's example makes: references near (not on) their objects.
MeasureRequest HamburgRequest(const SkyScene& scene, std::int32_t size) {
  MeasureRequest r;
  r.TimeUtc = 1241380800LL * 1000;  // 2009-05-03T20:00:00Z
  r.Site = SiteRequest{53.55, 10.0, false, 0.0};
  r.Observer = "Observatory";
  r.Place = "Hamburg";
  r.Size = size;
  r.Refs = {ReferenceRequest{"Saturn", false, 0, 0, scene.Objects[0].Pixel.X + 3.0, scene.Objects[0].Pixel.Y - 2.0},
            ReferenceRequest{"Regulus", false, 0, 0, scene.Objects[1].Pixel.X - 2.0, scene.Objects[1].Pixel.Y + 4.0}};
  return r;
}

CommandMeasurement InMemory(const MeasureRequest& r, const std::string& path) {
  const MeasuredPicture picture = LoadMeasuredPicture(path);
  EXPECT_TRUE(picture.Ok) << picture.Problem;
  const PictureTags tags = ReadPictureTags(path);
  const PictureOrigin origin = TimeAndSiteOf(r, tags);
  EXPECT_TRUE(origin.Ok) << origin.Problem;
  std::string problem;
  const Measurement m = MeasurementFor(r, path, origin, tags, picture.Values.Width, picture.Values.Height,
                                       picture.SizeAsked, problem);
  EXPECT_EQ(problem, "");
  return MeasureOnPicture(m, r, picture.Values);
}

// The shell's quoting of one argument.
std::string Quoted(const std::string& a) {
  std::string q = "'";
  for (const char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct RunResult {
  int Status = -1;
  std::string Out, Err;
};

// The executable in the current folder with no display and no platform named.
RunResult RunPlatefit(const std::vector<std::string>& arguments, const std::string& environment = "") {
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment + " " +
                        Quoted(PLATEFIT_EXECUTABLE);
  for (const std::string& a : arguments) command += " " + Quoted(a);
  command += " 2>platefit-stderr.txt";
  RunResult run;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.Out.append(buffer, n);
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Err = ReadBytes("platefit-stderr.txt");
  std::filesystem::remove("platefit-stderr.txt");
  return run;
}

std::vector<std::string> Arguments(const MeasureRequest& r, const std::vector<std::string>& pictures,
                                   const std::vector<std::string>& more = {}) {
  std::vector<std::string> a = {"--measure"};
  for (const std::string& p : pictures) a.push_back(p);
  const auto number = [](double v) {
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
  };
  for (const ReferenceRequest& ref : r.Refs) a.insert(a.end(), {"--ref", ref.Name + "@" + number(ref.X) + "," + number(ref.Y)});
  a.insert(a.end(), {"--observer", r.Observer, "--place", r.Place, "--size", std::to_string(r.Size)});
  for (const std::string& m : more) a.push_back(m);
  return a;
}

const std::vector<std::string> HamburgTimeAndSite = {"--time", "2009-05-03T20:00:00Z", "--site", "53.55,10"};

// The window's files for the command's starting circles: each circle put where the command
// starts it, the centre key, Return.
struct WindowFiles {
  std::string Txt, Wcs;
  Measurement Value;
};
WindowFiles MeasureInTheWindow(const MeasureRequest& r, const std::string& picture) {
  const MeasuredPicture loaded = LoadMeasuredPicture(picture);
  const BrightDiscResult disc = FindBrightDisc(loaded.Values.Reduced, std::nullopt);
  EXPECT_TRUE(disc.Found);
  PlatefitSession session;
  const bool german = r.Lang == Language::German;
  session.Answers({german ? "g" : "e", german ? "j" : "y", r.Observer, r.Place, "53.55", "10", "3", "5", "2009", "20.00", "p", "Saturn", "s",
                   "Regulus", picture, std::to_string(r.Size), "0", "0"});
  EXPECT_TRUE(session.WaitForFitting());
  const Measurement& m = session.Controller.Value();
  const Circle starts[3] = {StartCircle(m, r.Refs[0].X, r.Refs[0].Y, ReferenceSearchRadius),
                            StartCircle(m, r.Refs[1].X, r.Refs[1].Y, ReferenceSearchRadius),
                            StartCircle(m, disc.Circle.X, disc.Circle.Y, MoonStartFactor * disc.Circle.R)};
  for (const Circle& start : starts) {
    session.Controller.Fitting().Current = start;
    session.Char('c');
    session.Key(Qt::Key_Return);
  }
  EXPECT_TRUE(session.WaitForDone());
  EXPECT_TRUE(session.Messages.empty());
  const std::string base = session.Controller.Value().ResultFileName;
  return {ReadBytes(base + ".txt"), ReadBytes(base + ".wcs"), session.Controller.Value()};
}

TEST(MeasureCommand, TheWindowAndTheCommandWriteTheSameFiles) {
  const struct {
    std::int32_t Size;
    Language Lang;
  } cases[] = {{1, Language::English}, {2, Language::English}, {4, Language::English}, {2, Language::German}};
  for (const auto& c : cases) {
    const std::int32_t size = c.Size;
    const CurrentFolder folder("platefit-measure-same-" + std::to_string(size));
    const SkyScene scene = WriteHamburg("hamburg.jpg");
    MeasureRequest request = HamburgRequest(scene, size);
    request.Lang = c.Lang;
    const WindowFiles window = MeasureInTheWindow(request, "hamburg.jpg");
    ASSERT_FALSE(window.Txt.empty()) << size;
    ASSERT_FALSE(window.Wcs.empty()) << size;

    const CommandMeasurement command = InMemory(request, "hamburg.jpg");
    ASSERT_TRUE(command.Measured) << command.Problem;
    EXPECT_EQ(command.ResultsBytes, window.Txt) << "size " << size;
    EXPECT_EQ(command.WcsText, window.Wcs) << "size " << size;
    for (std::size_t i = 0; i < TargetCount; ++i) {
      EXPECT_EQ(command.M.Centres[i].X, window.Value.Centres[i].X) << "the centre key's centre, object " << i;
      EXPECT_EQ(command.M.Centres[i].Y, window.Value.Centres[i].Y) << "the centre key's centre, object " << i;
      EXPECT_EQ(command.M.Circles[i].r, window.Value.Circles[i].r) << "object " << i;
    }

    std::filesystem::create_directory("out");
    const RunResult run = RunPlatefit(Arguments(request, {"hamburg.jpg"},
                                                {"--time", "2009-05-03T22:00:00+02:00", "--site", "53.55,10", "--output",
                                                 "out", "--language", c.Lang == Language::German ? "de" : "en"}));
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const std::string base = window.Value.ResultFileName;
    EXPECT_EQ(ReadBytes("out/" + base + ".txt"), window.Txt) << "size " << size;
    EXPECT_EQ(ReadBytes("out/" + base + ".wcs"), window.Wcs) << "size " << size;
    EXPECT_EQ(run.Out, "hamburg.jpg: out/" + base + ".txt, out/" + base + ".wcs; Moon alpha = " +
                           HoursText(command.Plate.MoonRa) + ", delta = " + WinToDos(DegreesText(command.Plate.MoonDec)) +
                           "\n");
  }
}

// The picture's own time and place differ from those typed: the window says so in one line
// each on the screen and in the appended section (before the Moon's line, which stays the
// last), and the command, given the typed ones as options, writes the same bytes.
TEST(MeasureCommand, ThePicturesOwnTimeAndPlaceDifferingAreSaid) {
  const CurrentFolder folder("platefit-measure-own-differs");
  const SkyScene scene = WriteHamburg("plain.jpg");
  exiffiles::CameraTags tags;
  tags.DateTimeOriginal = "2009:05:03 22:00:30";
  tags.OffsetTimeOriginal = "+02:00";
  tags.LatitudeRef = "N";
  tags.Latitude = {{53, 1}, {33, 1}, {324, 10}};  // 53.559 degrees: 0.009 degrees (1.001 km) north
  tags.LongitudeRef = "E";
  tags.Longitude = {{10, 1}, {0, 1}, {0, 1}};
  WriteBytes("own.jpg", exiffiles::WithExif(ReadBytes("plain.jpg"), tags));
  const MeasureRequest request = HamburgRequest(scene, 2);
  const WindowFiles window = MeasureInTheWindow(request, "own.jpg");
  const std::string timeLine =
      "         Picture's own time differs by = +30.0 s (EXIF DateTimeOriginal+OffsetTimeOriginal)\r\n";
  const std::string placeLine =
      "       Picture's own place lies off by = 1.001 km (EXIF GPSLatitude+GPSLongitude)\r\n";
  const std::size_t moonLine = window.Txt.rfind("                                  Moon : alpha =");
  ASSERT_NE(moonLine, std::string::npos);
  EXPECT_EQ(window.Txt.substr(moonLine - timeLine.size() - placeLine.size(), timeLine.size() + placeLine.size()),
            timeLine + placeLine);
  EXPECT_EQ(window.Txt.find("Picture's own"), moonLine - timeLine.size() - placeLine.size() + 9)
      << "the two lines only";
  const std::vector<std::string> screen = OwnDifferenceScreenLines(window.Value);
  EXPECT_EQ(screen, (std::vector<std::string>{" The picture's own time differs by +30.0 s",
                                              " The picture's own place lies off by 1.001 km"}));

  const RunResult run = RunPlatefit(Arguments(request, {"own.jpg"}, HamburgTimeAndSite));
  EXPECT_EQ(run.Status, 0) << run.Err;
  const std::string base = window.Value.ResultFileName;
  EXPECT_EQ(ReadBytes(base + ".txt"), window.Txt);
  EXPECT_EQ(ReadBytes(base + ".wcs"), window.Wcs);
  EXPECT_NE(run.Err.find("differs from --time by 30.000 s; --time is used"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("lies 1.001 km from --site; --site is used"), std::string::npos) << run.Err;
}

// The centres against the photograph's truth, and the Moon's place against the ephemeris
// (the photograph has no air: refraction off).
TEST(MeasureCommand, FindsTheObjectsWhereThePhotographHasThem) {
  const CurrentFolder folder("platefit-measure-truth");
  const SkyScene scene = WriteHamburg("hamburg.jpg");
  MeasureRequest request = HamburgRequest(scene, 1);
  request.Air.PressureHpa = 0.0;
  const CommandMeasurement c = InMemory(request, "hamburg.jpg");
  ASSERT_TRUE(c.Measured) << c.Problem;
  double worst = 0.0;
  for (std::size_t i = 0; i < TargetCount; ++i) {
    // The photograph draws pixel (i, j) over i .. i + 1; the centring counts its middle as i.
    const double off = std::hypot(c.M.Centres[i].X - (scene.Objects[i].Pixel.X - 0.5),
                                  c.M.Centres[i].Y - (scene.Objects[i].Pixel.Y - 0.5));
    worst = std::max(worst, off);
    EXPECT_LT(off, 0.1) << scene.Objects[i].Name;
  }
  ASSERT_TRUE(c.Plate.MoonFound);
  const SkyObject& moon = scene.Objects[2];
  const double error = AngularDistance(c.Plate.MoonRa, c.Plate.MoonDec, moon.Ra, moon.Dec) * ArcsecondsPerRadian;
  std::printf("platefit --measure on the walk-through's photograph: centres within %.3f px, the Moon %.2f arcsec "
              "from its true topocentric place\n",
              worst, error);
  EXPECT_LT(error, 3.0);
}

// The picture's own time and place, written by libexif, in place of the options: the same
// bytes, in two time zones of the process.
TEST(MeasureCommand, ThePicturesOwnTimeAndPlaceGiveTheSameBytes) {
  const CurrentFolder folder("platefit-measure-exif");
  const SkyScene scene = WriteHamburg("plain.jpg");
  const std::string jpeg = ReadBytes("plain.jpg");
  exiffiles::CameraTags gps;
  gps.GpsDate = "2009:05:03";
  gps.GpsTime = {{20, 1}, {0, 1}, {0, 1}};
  gps.LatitudeRef = "N";
  gps.Latitude = {{5355, 100}, {0, 1}, {0, 1}};
  gps.LongitudeRef = "E";
  gps.Longitude = {{10, 1}, {0, 1}, {0, 1}};
  WriteBytes("gps.jpg", exiffiles::WithExif(jpeg, gps));
  exiffiles::CameraTags clock;
  clock.DateTimeOriginal = "2009:05:03 21:59:50";
  clock.OffsetTimeOriginal = "+02:00";
  clock.FocalLength = {800, 1};
  clock.FocalLength35mm = 1280;
  WriteBytes("clock.jpg", exiffiles::WithExif(jpeg, clock));
  exiffiles::CameraTags zoneless;
  zoneless.DateTimeOriginal = "2009:05:03 22:00:00";
  WriteBytes("zoneless.jpg", exiffiles::WithExif(jpeg, zoneless));

  const MeasureRequest request = HamburgRequest(scene, 2);
  std::filesystem::create_directories("options");
  const RunResult byOptions = RunPlatefit(Arguments(request, {"plain.jpg"}, {"--time", "2009-05-03T20:00:00Z", "--site",
                                                                         "53.55,10", "--output", "options"}));
  ASSERT_EQ(byOptions.Status, 0) << byOptions.Err;
  const std::string name = "Hamburg(Observatory)030520092000UT";
  const std::string txt = ReadBytes("options/" + name + ".txt"), wcs = ReadBytes("options/" + name + ".wcs");
  ASSERT_FALSE(txt.empty());

  struct Case {
    const char* Name;
    std::string Picture;
    std::vector<std::string> More;
    const char* Zone;
    const char* TimeSource;
    const char* SiteSource;
  } cases[] = {
      {"GPS time and place", "gps.jpg", {}, "TZ=UTC0", "EXIF GPSDateStamp+GPSTimeStamp",
       "EXIF GPSLatitude+GPSLongitude"},
      {"GPS time and place, New York", "gps.jpg", {}, "TZ=EST5EDT,M3.2.0,M11.1.0", "EXIF GPSDateStamp+GPSTimeStamp",
       "EXIF GPSLatitude+GPSLongitude"},
      {"a clock with its zone, ten seconds slow", "clock.jpg", {"--clock-offset", "10", "--site", "53.55,10"},
       "TZ=EST5EDT,M3.2.0,M11.1.0", "EXIF DateTimeOriginal+OffsetTimeOriginal+--clock-offset", "option"},
      {"a zone-less clock with --time-zone", "zoneless.jpg", {"--time-zone", "+02:00", "--site", "53.55,10"},
       "TZ=EST5EDT,M3.2.0,M11.1.0", "EXIF DateTimeOriginal+--time-zone", "option"},
  };
  for (const Case& c : cases) {
    const std::string dir = std::string("exif-") + std::to_string(&c - cases);
    std::filesystem::create_directories(dir);
    std::vector<std::string> more = c.More;
    more.insert(more.end(), {"--output", dir, "--json"});
    const RunResult run = RunPlatefit(Arguments(request, {c.Picture}, more), c.Zone);
    EXPECT_EQ(run.Status, 0) << c.Name << ": " << run.Err;
    EXPECT_EQ(ReadBytes(dir + "/" + name + ".txt"), txt) << c.Name;
    EXPECT_EQ(ReadBytes(dir + "/" + name + ".wcs"), wcs) << c.Name;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(run.Out)).object();
    EXPECT_EQ(o["time"].toString().toStdString(), "2009-05-03T20:00:00.000Z") << c.Name;
    EXPECT_EQ(o["timeSource"].toString().toStdString(), c.TimeSource) << c.Name;
    EXPECT_EQ(o["siteSource"].toString().toStdString(), c.SiteSource) << c.Name;
    EXPECT_EQ(o["resultsFile"].toString().toStdString(), dir + "/" + name + ".txt") << c.Name;
    const bool lens = c.Picture == "clock.jpg";
    EXPECT_EQ(o["focalLength"].toDouble(), lens ? 800.0 : 0.0) << c.Name;
    EXPECT_EQ(o["focalLength35mm"].toDouble(), lens ? 1280.0 : 0.0) << c.Name;
  }
}

// --time against the picture's own time: the option is used, the difference said; the
// clock offset belongs to the picture's time only.
TEST(MeasureCommand, TheOptionWinsAndTheDifferenceIsSaid) {
  const CurrentFolder folder("platefit-measure-differs");
  const SkyScene scene = WriteHamburg("plain.jpg");
  exiffiles::CameraTags clock;
  clock.DateTimeOriginal = "2009:05:03 22:00:30";
  clock.OffsetTimeOriginal = "+02:00";
  WriteBytes("clock.jpg", exiffiles::WithExif(ReadBytes("plain.jpg"), clock));
  const MeasureRequest request = HamburgRequest(scene, 2);
  const RunResult run = RunPlatefit(Arguments(request, {"clock.jpg"}, {"--time", "2009-05-03T20:00:00Z", "--site", "53.55,10",
                                                                  "--clock-offset", "-20"}));
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err,
            "platefit: clock.jpg: warning: the picture's own time (EXIF DateTimeOriginal+OffsetTimeOriginal, "
            "2009-05-03T20:00:10.000Z) differs from --time by 10.000 s; --time is used\n");
  EXPECT_TRUE(std::filesystem::exists("Hamburg(Observatory)030520092000UT.txt"));
}

// PNG and FITS through the executable: the FITS file's own header gives the time (the
// middle of its exposure) and the place; the centres are the photograph's.
TEST(MeasureCommand, PngAndFitsPicturesWithTheirOwnHeader) {
  const CurrentFolder folder("platefit-measure-formats");
  const SkyScene scene = HamburgScene();
  const std::vector<std::uint8_t> rgb = RenderSky(scene);
  const int w = scene.Width, h = scene.Height;
  const auto at = [&](int x, int y, int c) { return double(rgb[(std::size_t(y) * w + x) * 3 + std::size_t(c)]); };
  picturefiles::Put("sky.png", picturefiles::Png(w, h, 2, 8, at));
  using picturefiles::Card;
  picturefiles::Put("sky.fits",
                    picturefiles::Fits({w, h}, 16, [&](int x, int y, int) { return at(x, y, 0) * 100.0; },
                                       {Card("DATE-OBS", "'2009-05-03T19:59:50'"), Card("EXPTIME", "20"),
                                        Card("SITELAT", "53.55"), Card("SITELONG", "10.0")}));
  const MeasureRequest request = HamburgRequest(scene, 1);
  struct Case {
    const char* Picture;
    std::vector<std::string> More;
    const char* TimeSource;
  } cases[] = {
      {"sky.png", HamburgTimeAndSite, "option"},
      {"sky.fits", {}, "FITS DATE-OBS+EXPTIME/2"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> more = c.More;
    more.push_back("--json");
    const RunResult run = RunPlatefit(Arguments(request, {c.Picture}, more));
    EXPECT_EQ(run.Status, 0) << c.Picture << ": " << run.Err;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(run.Out)).object();
    EXPECT_EQ(o["timeSource"].toString().toStdString(), c.TimeSource) << c.Picture;
    EXPECT_EQ(o["time"].toString().toStdString(), "2009-05-03T20:00:00.000Z") << c.Picture;
    const QJsonArray objects = o["objects"].toArray();
    ASSERT_EQ(objects.size(), 3) << c.Picture;
    for (qsizetype i = 0; i < 3; ++i) {
      const QJsonObject object = objects[i].toObject();
      const PicturePoint truth = scene.Objects[std::size_t(i)].Pixel;
      EXPECT_LT(std::hypot(object["x"].toDouble() - (truth.X - 0.5), object["y"].toDouble() - (truth.Y - 0.5)), 0.1)
          << c.Picture << " " << object["name"].toString().toStdString();
    }
    EXPECT_TRUE(std::filesystem::exists("Hamburg(Observatory)030520092000UT.txt")) << c.Picture;
  }
}

TEST(MeasureCommand, ManyPicturesInParallelEachWritten) {
  const CurrentFolder folder("platefit-measure-many");
  const SkyScene scene = WriteHamburg("plain.jpg");
  const std::string jpeg = ReadBytes("plain.jpg");
  std::vector<std::string> pictures;
  for (int minute = 0; minute < 4; ++minute) {
    exiffiles::CameraTags clock;
    clock.DateTimeOriginal = "2009:05:03 22:0" + std::to_string(minute) + ":00";
    clock.OffsetTimeOriginal = "+02:00";
    pictures.push_back("moon-" + std::to_string(minute) + ".jpg");
    WriteBytes(pictures.back(), exiffiles::WithExif(jpeg, clock));
  }
  const MeasureRequest request = HamburgRequest(scene, 2);
  const RunResult run = RunPlatefit(Arguments(request, pictures, {"--site", "53.55,10", "--jobs", "3", "--json"}));
  EXPECT_EQ(run.Status, 0) << run.Err;
  std::istringstream lines(run.Out);
  std::set<std::string> seen;
  for (std::string line; std::getline(lines, line);) {
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
    EXPECT_TRUE(o["measured"].toBool()) << line;
    seen.insert(o["picture"].toString().toStdString());
  }
  EXPECT_EQ(seen, std::set<std::string>(pictures.begin(), pictures.end()));
  for (int minute = 0; minute < 4; ++minute) {
    const std::string name = "Hamburg(Observatory)03052009200" + std::to_string(minute) + "UT";
    EXPECT_TRUE(std::filesystem::exists(name + ".txt")) << name;
    EXPECT_TRUE(std::filesystem::exists(name + ".wcs")) << name;
  }
}

// Each bad input: its status, its reason on standard error, no results file for it.
TEST(MeasureCommand, BadInputIsRefusedWithItsReason) {
  const CurrentFolder folder("platefit-measure-bad");
  const SkyScene scene = WriteHamburg("hamburg.jpg");
  WriteHamburg("nomoon.jpg", false);
  WriteBytes("garbage.jpg", "\xFF\xD8\xFF\xE0 this is no picture data at all");
  WriteBytes("empty.jpg", "");
  std::filesystem::create_directory("folder.jpg");
  exiffiles::CameraTags zoneless;
  zoneless.DateTimeOriginal = "2009:05:03 22:00:00";
  WriteBytes("zoneless.jpg", exiffiles::WithExif(ReadBytes("hamburg.jpg"), zoneless));
  const MeasureRequest request = HamburgRequest(scene, 2);
  MeasureRequest offPicture = request;
  offPicture.Refs[1].X = 5000;
  offPicture.Refs[1].Y = 5000;
  struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
    int Status;
    std::string Err;
  } cases[] = {
      {"a picture that does not decode", Arguments(request, {"garbage.jpg"}, HamburgTimeAndSite), 3,
       "platefit: garbage.jpg: the picture cannot be read: "},
      {"an empty file", Arguments(request, {"empty.jpg"}, HamburgTimeAndSite), 3,
       "platefit: empty.jpg: the picture cannot be read: is empty\n"},
      {"a folder", Arguments(request, {"folder.jpg"}, HamburgTimeAndSite), 3,
       "platefit: folder.jpg: the picture cannot be read: is a folder, not a picture\n"},
      {"a missing file", Arguments(request, {"missing.jpg"}, HamburgTimeAndSite), 3,
       "platefit: missing.jpg: the picture cannot be read: no such file\n"},
      {"an option without its value", Arguments(request, {"hamburg.jpg"}, {"--site", "53.55,10", "--time"}), 2,
       "platefit: option '--time' needs a value (TIME) (platefit --help lists the options)\n"},
      {"a star off the picture", Arguments(offPicture, {"hamburg.jpg"}, HamburgTimeAndSite), 3,
       "platefit: hamburg.jpg: the reference 'Regulus' is not found near pixel 5000.0, 5000.0: "},
      {"a time a year off", Arguments(request, {"hamburg.jpg"}, {"--time", "2010-05-03T20:00:00Z", "--site", "53.55,10"}),
       3, "platefit: hamburg.jpg: the Moon's predicted place for this time and site is far outside the picture"},
      {"a picture without the Moon", Arguments(request, {"nomoon.jpg"}, HamburgTimeAndSite), 3,
       "platefit: nomoon.jpg: no bright extended object (no Moon) is on the picture\n"},
      {"no time at all", Arguments(request, {"hamburg.jpg"}, {"--site", "53.55,10"}), 3,
       "platefit: hamburg.jpg: the picture holds no time of its own: give --time\n"},
      {"a camera time without a zone", Arguments(request, {"zoneless.jpg"}, {"--site", "53.55,10"}), 3,
       "platefit: zoneless.jpg: the picture's time (EXIF DateTimeOriginal) has no time zone and is not guessed: "
       "give --time or --time-zone\n"},
      {"no place at all", Arguments(request, {"hamburg.jpg"}, {"--time", "2009-05-03T20:00:00Z"}), 3,
       "platefit: hamburg.jpg: the picture holds no place of its own: give --site\n"},
      {"one reference", {"--measure", "hamburg.jpg", "--ref", "Saturn@1,1", "--observer", "O", "--place", "P"}, 2,
       "platefit: option '--ref' must be given twice: the two reference objects (platefit --help lists the options)\n"},
      {"an unknown star without its place",
       {"--measure", "hamburg.jpg", "--ref", "Saturn@196,524", "--ref", "Vega@1375,202", "--observer", "O", "--place",
        "P", "--time", "2009-05-03T20:00:00Z", "--site", "53.55,10"},
       3, "platefit: hamburg.jpg: the star 'Vega' is not built in: give its place, --ref NAME,RA_HOURS,DEC_DEG@X,Y\n"},
      {"an output folder that is none", Arguments(request, {"hamburg.jpg"}, {"--output", "nowhere"}), 2,
       "platefit: option '--output': \"nowhere\" is not a folder (platefit --help lists the options)\n"},
      {"a name with a control character",
       {"--measure", "hamburg.jpg", "--observer", "Ki\x1b[2Jel"}, 2,
       "platefit: option '--observer': the name holds a control character (platefit --help lists the options)\n"},
      {"the plate solution without the field's centre", {"--solve", "hamburg.jpg", "--scale", "40..50", "--json"}, 2,
       "platefit: --solve needs --near RA_HOURS,DEC_DEG[,RADIUS_DEG]: the field's centre within a few degrees\n"},
  };
  for (const Case& c : cases) {
    const RunResult run = RunPlatefit(c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Name << ": " << run.Err;
    EXPECT_EQ(run.Err.substr(0, c.Err.size()), c.Err) << c.Name;
    EXPECT_EQ(run.Out, "") << c.Name;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      EXPECT_NE(entry.path().extension(), ".txt") << c.Name << ": " << entry.path();
  }
}

// Two pictures with one results name: the first (in the order given) is written, the second
// is not, said so, status 1.
TEST(MeasureCommand, ASecondPictureDoesNotOverwriteTheFirstsResults) {
  const CurrentFolder folder("platefit-measure-twice");
  const SkyScene scene = WriteHamburg("first.jpg");
  std::filesystem::copy_file("first.jpg", "second.jpg");
  const MeasureRequest request = HamburgRequest(scene, 2);
  const RunResult run = RunPlatefit(Arguments(request, {"first.jpg", "second.jpg"}, HamburgTimeAndSite));
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err,
            "platefit: second.jpg: its results file \"Hamburg(Observatory)030520092000UT.txt\" is the one of first.jpg "
            "(the same place, observer and minute): not written\n");
  const CommandMeasurement alone = InMemory(request, "first.jpg");
  EXPECT_EQ(ReadBytes("Hamburg(Observatory)030520092000UT.txt"), alone.ResultsBytes);
}

// Names with quotes, backslashes, control characters and bytes that are no UTF-8 come out
// as valid JSON that reads back to the same text (invalid bytes as the replacement character).
TEST(MeasureCommand, TheJsonOfHostileNamesIsValid) {
  PictureReport r;
  r.Picture = std::string("a\"b\\c\x01\x1f\x7f\xff\xfe.jpg");
  r.Problem = "tab\there, quote \" and backslash \\";
  r.Warnings = {"bell \a", std::string("nul \0 inside", 13)};
  const std::string json = PictureReportJson(r);
  for (const char ch : json) EXPECT_GE(static_cast<unsigned char>(ch), 0x20u) << "no raw control character";
  QJsonParseError error;
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << json;
  EXPECT_EQ(o["picture"].toString(), QString::fromUtf8(r.Picture.data(), qsizetype(r.Picture.size())));
  EXPECT_EQ(o["error"].toString().toStdString(), r.Problem);
  EXPECT_EQ(o["warnings"].toArray()[1].toString().toStdString(), r.Warnings[1]);
  EXPECT_FALSE(o["measured"].toBool());
  EXPECT_TRUE(o["resultsFile"].isNull());
}

}  // namespace
