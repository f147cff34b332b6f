// platefit --measure: a whole measurement without the window. The same measurement made
// in the window (the same starting circles, the centre key, Return) and by the command, in
// memory and through the executable with no display, gives the same results file and .wcs
// byte for byte; the centres found are measured against the synthetic photograph's truth;
// the picture's own time and place (EXIF written by libexif) give the same bytes as the
// options; bad input is refused with its reason and the documented exit status. These
// pictures hold the two references and the Moon only: they are measured without a star
// catalogue, as on a machine without one (the plate from all stars: StarPlate_test).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "astro/Spherical.hpp"
#include "astro/TimeScales.hpp"
#include "examples/platefit/SkyPicture.hpp"
#include "platefit/CommandMeasurement.hpp"
#include "platefit/MeasureRun.hpp"
#include "platefit/MeasuredPicture.hpp"
#include "platefit/PictureOwnTime.hpp"
#include "platefit/PlateEvaluation.hpp"
#include "platefit/ResultsFile.hpp"
#include "terminal/ConsoleTerminal.hpp"
#include "tests/picture/ExifFiles.hpp"
#include "tests/picture/PictureFiles.hpp"
#include "tests/dualsight/NetworkFiles.hpp"
#include "tests/platefit/PlatefitSession.hpp"

namespace {

// No star catalogue for this program, nor for the executables it starts.
struct NoStarCatalogue : ::testing::Environment {
  // Runs before the first test. The third argument overwrites a value already set, and the
  // programs started through popen inherit it, since RunPlatefit's env unsets three other
  // variables and leaves this one.
  void SetUp() override { setenv("MOON_STAR_CATALOGUE", "/nonexistent/stars.dat", 1); }
};
// The variable exists for its initialiser: registering during static initialisation puts the
// environment in place before the tests run. GoogleTest takes ownership of the object, so it must
// not be deleted here.
const ::testing::Environment* const WithoutCatalogue = ::testing::AddGlobalTestEnvironment(new NoStarCatalogue);

// Binary mode keeps the results files' \r\n as they are. A file that cannot be opened reads as an
// empty string, so two missing files would compare equal; tests that compare bytes therefore first
// assert that the expected text is not empty, or check the exit status.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
// the bytes are on disk before the next line reads the file or starts the program.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The walk-through's photograph (the scene's objects at their true pixels).
SkyScene WriteHamburg(const std::string& name, bool withMoon = true) {
  // Two copies: the returned scene keeps its three objects even when the Moon is left out of the
  // picture. Callers can thus still read the true pixels by index (0 and 1 the references, 2 the
  // Moon).
  SkyScene scene = HamburgScene();
  SkyScene drawn = scene;
  // The Moon is the last object of the scene, so dropping the last one leaves the two references.
  if (!withMoon) drawn.Objects.pop_back();
  std::string problem;
  // EXPECT, not ASSERT: an ASSERT returns without a value and compiles only in a function
  // returning void.
  EXPECT_TRUE(WriteJpeg(name, scene.Width, scene.Height, RenderSky(drawn), 85, problem)) << problem;
  return scene;
}

// The request the README's example makes: references near (not on) their objects.
MeasureRequest HamburgRequest(const SkyScene& scene, std::int32_t size) {
  MeasureRequest r;
  // Milliseconds since 1970. The LL factor makes the product 64 bits wide: 1241380800000 does not
  // fit in 32.
  r.TimeUtc = 1241380800LL * 1000;  // 2009-05-03T20:00:00Z
  r.Site = SiteRequest{53.55, 10.0, false, 0.0};
  r.Observer = "Observatory";
  r.Place = "Hamburg";
  r.Size = size;
  // The starts lie 3.6 and 4.5 pixels from the true places (3 and -2, then -2 and 4), so the
  // centring has to move both circles to pass the tests of the centres. The false flag with two
  // zeros means that no place is given: the command has to know the star or planet by its name.
  r.Refs = {ReferenceRequest{"Saturn", false, 0, 0, scene.Objects[0].Pixel.X + 3.0, scene.Objects[0].Pixel.Y - 2.0},
            ReferenceRequest{"Regulus", false, 0, 0, scene.Objects[1].Pixel.X - 2.0, scene.Objects[1].Pixel.Y + 4.0}};
  return r;
}

// Goes the command's way without the executable: decode the picture, read its tags, settle time
// and site from request and tags, build the measurement, measure. The returned value carries the
// bytes of the results file and of the .wcs, which the tests compare with files on disk. The
// checks do not stop the function, so a failed step is reported here and also in the caller's
// test.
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
  // Inside single quotes the shell takes every character literally, except the quote itself. That
  // one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An
  // empty argument becomes '' and still reaches the program as an argument.
  std::string q = "'";
  for (const char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct RunResult {
  // Stays -1 when the program could not be started, a value that none of the expected statuses (0
  // to 3) equals.
  int Status = -1;
  std::string Out, Err;
};

// The executable in the current folder with no display and no platform named.
RunResult RunPlatefit(const std::vector<std::string>& arguments, const std::string& environment = "") {
  // The environment text goes to the shell unquoted, as NAME=value words without spaces, such as
  // TZ=UTC0. The assignments take effect for the program that env starts; the shell has already
  // found env with the PATH of the test itself.
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment + " " +
                        Quoted(PLATEFIT_EXECUTABLE);
  for (const std::string& a : arguments) command += " " + Quoted(a);
  // The pipe of popen carries standard output alone, so standard error goes through a file.
  // Keeping them apart lets the tests parse the JSON and compare the warnings exactly. The name is
  // relative to the current folder, so two runs at once in one folder would mix their errors.
  command += " 2>platefit-stderr.txt";
  RunResult run;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  // Reads to the end of the output before pclose: a program still writing to a full or closed pipe
  // would block or be killed. The count is passed to append because the buffer has no closing
  // zero.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.Out.append(buffer, n);
  const int status = pclose(pipe);
  // pclose gives a wait status, not the exit code: exit code 3 has to be taken out with
  // WEXITSTATUS. If the shell was ended by a signal there is no exit code, and the result is -1.
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Err = ReadBytes("platefit-stderr.txt");
  // The refusal tests look through the folder for any .txt file and would take this one for a
  // results file if it stayed.
  std::filesystem::remove("platefit-stderr.txt");
  return run;
}

// Turns the request into command-line words, but not all of it: time, site, pressure, language and
// a reference's RA and declination are left out. The caller gives what it needs of these in the
// last parameter, which lets a test leave out the time or the place on purpose.
std::vector<std::string> Arguments(const MeasureRequest& r, const std::vector<std::string>& pictures,
                                   const std::vector<std::string>& more = {}) {
  std::vector<std::string> a = {"--measure"};
  for (const std::string& p : pictures) a.push_back(p);
  const auto number = [](double v) {
    std::ostringstream s;
    // Seventeen significant digits bring a double back unchanged. The executable therefore starts
    // from exactly the circles of the request in memory; with the default six digits the start
    // could differ, and with it the last digits of the files.
    s.precision(17);
    s << v;
    return s.str();
  };
  for (const ReferenceRequest& ref : r.Refs) a.insert(a.end(), {"--ref", ref.Name + "@" + number(ref.X) + "," + number(ref.Y)});
  a.insert(a.end(), {"--observer", r.Observer, "--place", r.Place, "--size", std::to_string(r.Size)});
  // Added last, so a test can end the command line with a bare option: the case of --time without
  // its value depends on it.
  for (const std::string& m : more) a.push_back(m);
  return a;
}

// The same instant and site as in HamburgRequest, so runs with these options can be compared with
// InMemory on that request.
const std::vector<std::string> HamburgTimeAndSite = {"--time", "2009-05-03T20:00:00Z", "--site", "53.55,10"};

// The window's files for the command's starting circles: each circle put where the command
// starts it, the centre key, Return.
struct WindowFiles {
  // Contents of the two files, not their names; a file that was not written leaves its text empty.
  std::string Txt, Wcs;
  Measurement Value;
};
// Plays a user's session with the same inputs as the command. The time, the site and the names
// Saturn and Regulus are fixed in the answers below, so the request must be one made by
// HamburgRequest; of its fields the language, observer, place, size and starting pixels are used.
WindowFiles MeasureInTheWindow(const MeasureRequest& r, const std::string& picture) {
  const MeasuredPicture loaded = LoadMeasuredPicture(picture);
  // The request gives no starting pixel for the Moon, so its circle is found from the picture: the
  // bright disc on the reduced picture gives the centre, and its radius times MoonStartFactor the
  // starting radius.
  const BrightDiscResult disc = FindBrightDisc(loaded.Values.Reduced, std::nullopt);
  EXPECT_TRUE(disc.Found);
  PlatefitSession session;
  const bool german = r.Lang == Language::German;
  // The answers follow the order of the window's questions: language and confirmation first, then
  // observer, place, latitude, longitude, day, month, year and time, the two references (p before
  // the planet, s before the star), then the picture and its size. A question added or moved in
  // the window shifts all the answers after it.
  session.Answers({german ? "g" : "e", german ? "j" : "y", r.Observer, r.Place, "53.55", "10", "3", "5", "2009", "20.00", "p", "Saturn", "s",
                   "Regulus", picture, std::to_string(r.Size), "0", "0"});
  // The controller's measurement is read for the starting circles only once the window has reached
  // the fitting.
  EXPECT_TRUE(session.WaitForFitting());
  const Measurement& m = session.Controller.Value();
  // In the order in which the window fits them: first reference, second reference, Moon. The
  // indices 0, 1 and 2 of Centres and Circles follow the same order.
  const Circle starts[3] = {StartCircle(m, r.Refs[0].X, r.Refs[0].Y, ReferenceSearchRadius),
                            StartCircle(m, r.Refs[1].X, r.Refs[1].Y, ReferenceSearchRadius),
                            StartCircle(m, disc.Circle.X, disc.Circle.Y, MoonStartFactor * disc.Circle.R)};
  for (const Circle& start : starts) {
    // Sets the circle directly instead of moving it there by keys. Then c centres it on the object
    // and Return accepts it, which brings up the next object.
    session.Controller.Fitting().Current = start;
    session.Char('c');
    session.Key(Qt::Key_Return);
  }
  // The files are read after the window says it is done; read earlier, they could be missing or
  // incomplete.
  EXPECT_TRUE(session.WaitForDone());
  EXPECT_TRUE(session.Messages.empty());
  const std::string base = session.Controller.Value().ResultFileName;
  // The measurement is copied out because the session, and its controller with it, ends with this
  // function.
  return {ReadBytes(base + ".txt"), ReadBytes(base + ".wcs"), session.Controller.Value()};
}

TEST(MeasureCommand, TheWindowAndTheCommandWriteTheSameFiles) {
  // The three sizes in English, and one of them again in German, since the language changes the
  // window's answers as well as the command's option.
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
    // Guards the comparisons below: a file the window did not write reads as empty, and an empty
    // text must not count as agreement.
    ASSERT_FALSE(window.Txt.empty()) << size;
    ASSERT_FALSE(window.Wcs.empty()) << size;

    const CommandMeasurement command = InMemory(request, "hamburg.jpg");
    ASSERT_TRUE(command.Measured) << command.Problem;
    EXPECT_EQ(command.ResultsBytes, window.Txt) << "size " << size;
    EXPECT_EQ(command.WcsText, window.Wcs) << "size " << size;
    // Compared for exact equality, not within a tolerance: window and command have to do the same
    // arithmetic. The text files print rounded numbers, so a difference in the last bits could
    // pass there unseen.
    for (std::size_t i = 0; i < TargetCount; ++i) {
      EXPECT_EQ(command.M.Centres[i].X, window.Value.Centres[i].X) << "the centre key's centre, object " << i;
      EXPECT_EQ(command.M.Centres[i].Y, window.Value.Centres[i].Y) << "the centre key's centre, object " << i;
      EXPECT_EQ(command.M.Circles[i].r, window.Value.Circles[i].r) << "object " << i;
    }

    // The window wrote its files into the current folder under the same names. A folder of its own
    // makes sure that the bytes read below come from the executable.
    std::filesystem::create_directory("out");
    // The time is written with an offset here: 22:00 at +02:00 is 20:00 UTC, the same instant as
    // the request's, so the files have to come out the same.
    const RunResult run = RunPlatefit(Arguments(request, {"hamburg.jpg"},
                                                {"--time", "2009-05-03T22:00:00+02:00", "--site", "53.55,10", "--output",
                                                 "out", "--language", c.Lang == Language::German ? "de" : "en"}));
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const std::string base = window.Value.ResultFileName;
    EXPECT_EQ(ReadBytes("out/" + base + ".txt"), window.Txt) << "size " << size;
    EXPECT_EQ(ReadBytes("out/" + base + ".wcs"), window.Wcs) << "size " << size;
    // The whole standard output is this one line. The Moon's place in it comes from the
    // measurement in memory, and the degrees go through WinToDos because the terminal's text is
    // encoded differently from that of the results file.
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
  // 22:00:30 at +02:00 is 20:00:30 UTC, 30 seconds after the typed 20:00:00, which gives the +30.0
  // s expected below.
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
  // Cuts out exactly as many bytes before the Moon's line as the two lines have. They pass only if
  // they stand directly before it, time first, with nothing between.
  EXPECT_EQ(window.Txt.substr(moonLine - timeLine.size() - placeLine.size(), timeLine.size() + placeLine.size()),
            timeLine + placeLine);
  // The first "Picture's own" in the file has to be the one in the time line. The 9 is the number
  // of spaces before that label; an earlier mention anywhere would give a smaller position.
  EXPECT_EQ(window.Txt.find("Picture's own"), moonLine - timeLine.size() - placeLine.size() + 9)
      << "the two lines only";
  // On the screen the same two differences stand without the names of the EXIF tags they come
  // from.
  const std::vector<std::string> screen = OwnDifferenceScreenLines(window.Value);
  EXPECT_EQ(screen, (std::vector<std::string>{" The picture's own time differs by +30.0 s",
                                              " The picture's own place lies off by 1.001 km"}));

  const RunResult run = RunPlatefit(Arguments(request, {"own.jpg"}, HamburgTimeAndSite));
  EXPECT_EQ(run.Status, 0) << run.Err;
  const std::string base = window.Value.ResultFileName;
  EXPECT_EQ(ReadBytes(base + ".txt"), window.Txt);
  EXPECT_EQ(ReadBytes(base + ".wcs"), window.Wcs);
  // Searched for, not compared as a whole, because two warnings are on standard error, one for the
  // time and one for the place. Both name the option as the value used.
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
  // Kept for the printed line; the check itself is made for each object in the loop.
  double worst = 0.0;
  for (std::size_t i = 0; i < TargetCount; ++i) {
    // The photograph draws pixel (i, j) over i .. i + 1; the centring counts its middle as i.
    const double off = std::hypot(c.M.Centres[i].X - (scene.Objects[i].Pixel.X - 0.5),
                                  c.M.Centres[i].Y - (scene.Objects[i].Pixel.Y - 0.5));
    worst = std::max(worst, off);
    EXPECT_LT(off, 0.1) << scene.Objects[i].Name;
  }
  // The Moon's coordinates mean something only when it was found, so the test stops here if it was
  // not.
  ASSERT_TRUE(c.Plate.MoonFound);
  const SkyObject& moon = scene.Objects[2];
  // The angle along the great circle, from radians to arcseconds. Comparing RA and declination one
  // by one would overstate a difference in RA away from the equator.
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
  // 53.55 degrees as the single fraction 5355/100, with minutes and seconds zero. Its quotient is
  // the same double as the option's 53.55; a sum of degrees, minutes and seconds could differ in
  // the last bit, and the files are compared byte for byte.
  gps.Latitude = {{5355, 100}, {0, 1}, {0, 1}};
  gps.LongitudeRef = "E";
  gps.Longitude = {{10, 1}, {0, 1}, {0, 1}};
  WriteBytes("gps.jpg", exiffiles::WithExif(jpeg, gps));
  exiffiles::CameraTags clock;
  // 21:59:50 at +02:00 is 19:59:50 UTC. With --clock-offset 10 this becomes 20:00:00, the instant
  // of the other pictures.
  clock.DateTimeOriginal = "2009:05:03 21:59:50";
  clock.OffsetTimeOriginal = "+02:00";
  // This picture alone gets lens tags, so the JSON's focal lengths are checked both with and
  // without them.
  clock.FocalLength = {800, 1};
  clock.FocalLength35mm = 1280;
  WriteBytes("clock.jpg", exiffiles::WithExif(jpeg, clock));
  exiffiles::CameraTags zoneless;
  zoneless.DateTimeOriginal = "2009:05:03 22:00:00";
  WriteBytes("zoneless.jpg", exiffiles::WithExif(jpeg, zoneless));

  const MeasureRequest request = HamburgRequest(scene, 2);
  // The output folder has to exist beforehand: the command refuses --output with a path that is
  // not a folder.
  std::filesystem::create_directories("options");
  const RunResult byOptions = RunPlatefit(Arguments(request, {"plain.jpg"}, {"--time", "2009-05-03T20:00:00Z", "--site",
                                                                         "53.55,10", "--output", "options"}));
  ASSERT_EQ(byOptions.Status, 0) << byOptions.Err;
  // Place, observer in brackets, day, month, year, hour and minute in UT: 03 05 2009 20 00.
  // Seconds are not part of the name.
  const std::string name = "Hamburg(Observatory)030520092000UT";
  const std::string txt = ReadBytes("options/" + name + ".txt"), wcs = ReadBytes("options/" + name + ".wcs");
  ASSERT_FALSE(txt.empty());

  struct Case {
    const char* Name;
    std::string Picture;
    std::vector<std::string> More;
    // The time zone of the process, which must not matter. If a camera's 22:00 were read as New
    // York's local time, which is UTC-4 in May, it would become 02:00 UTC of the next day, with
    // another file name and other results.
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
    // The position in the array serves as folder name. This works because c is a reference into
    // cases; a copy would have an unrelated address.
    const std::string dir = std::string("exif-") + std::to_string(&c - cases);
    std::filesystem::create_directories(dir);
    std::vector<std::string> more = c.More;
    // A separate folder for each case keeps a file of an earlier case from being read as the
    // result of this one.
    more.insert(more.end(), {"--output", dir, "--json"});
    const RunResult run = RunPlatefit(Arguments(request, {c.Picture}, more), c.Zone);
    EXPECT_EQ(run.Status, 0) << c.Name << ": " << run.Err;
    EXPECT_EQ(ReadBytes(dir + "/" + name + ".txt"), txt) << c.Name;
    EXPECT_EQ(ReadBytes(dir + "/" + name + ".wcs"), wcs) << c.Name;
    // Text that does not parse gives an empty object. The checks below then fail on empty strings,
    // without a crash.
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
  // 20:00:30 UTC, and the offset of -20 seconds makes it 20:00:10: hence the 10.000 s in the
  // warning. Had the offset been applied to --time as well, the difference would have stayed 30 s.
  clock.DateTimeOriginal = "2009:05:03 22:00:30";
  clock.OffsetTimeOriginal = "+02:00";
  WriteBytes("clock.jpg", exiffiles::WithExif(ReadBytes("plain.jpg"), clock));
  const MeasureRequest request = HamburgRequest(scene, 2);
  const RunResult run = RunPlatefit(Arguments(request, {"clock.jpg"}, {"--time", "2009-05-03T20:00:00Z", "--site", "53.55,10",
                                                                  "--clock-offset", "-20"}));
  EXPECT_EQ(run.Status, 0) << run.Err;
  // Standard error is compared as a whole, so a second warning would fail the test too.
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
  // Row by row with three bytes a pixel: in a picture 100 wide, the red of x = 2, y = 1 is byte
  // (100 + 2) * 3 = 306. The index is computed as size_t, so it does not overflow an int.
  const auto at = [&](int x, int y, int c) { return double(rgb[(std::size_t(y) * w + x) * 3 + std::size_t(c)]); };
  picturefiles::Put("sky.png", picturefiles::Png(w, h, 2, 8, at));
  using picturefiles::Card;
  // The red channel alone, times 100: 0..255 becomes 0..25500, which stays below 32767, the
  // largest signed 16-bit value. DATE-OBS is the start of the exposure: 19:59:50 plus half of the
  // 20 seconds is 20:00:00.
  picturefiles::Put("sky.fits",
                    picturefiles::Fits({w, h}, 16, [&](int x, int y, int) { return at(x, y, 0) * 100.0; },
                                       {Card("DATE-OBS", "'2009-05-03T19:59:50'"), Card("EXPTIME", "20"),
                                        Card("SITELAT", "53.55"), Card("SITELONG", "10.0")}));
  const MeasureRequest request = HamburgRequest(scene, 1);
  struct Case {
    const char* Picture;
    // Empty for the FITS picture, whose time and place have to come from its header; the PNG
    // carries neither, so it gets the options.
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
    // Stops the test before the loop indexes the array. The three come in the order of the scene's
    // objects (the two references, then the Moon), so one index serves both.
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
    // 22:00 to 22:03 at +02:00, so the pictures fall in four different UT minutes and get four
    // different results names. The 0 before the digit limits this to minutes below ten.
    clock.DateTimeOriginal = "2009:05:03 22:0" + std::to_string(minute) + ":00";
    clock.OffsetTimeOriginal = "+02:00";
    pictures.push_back("moon-" + std::to_string(minute) + ".jpg");
    WriteBytes(pictures.back(), exiffiles::WithExif(jpeg, clock));
  }
  const MeasureRequest request = HamburgRequest(scene, 2);
  // Four pictures for three jobs: at least one job has to take a second picture.
  const RunResult run = RunPlatefit(Arguments(request, pictures, {"--site", "53.55,10", "--jobs", "3", "--json"}));
  EXPECT_EQ(run.Status, 0) << run.Err;
  std::istringstream lines(run.Out);
  // A set, so the order of the lines does not matter: with several jobs the pictures need not
  // finish in the order given.
  std::set<std::string> seen;
  for (std::string line; std::getline(lines, line);) {
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error).object();
    // Each line has to be a complete JSON document by itself; two reports mixed within a line by
    // parallel jobs would fail to parse here.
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
  // Begins with the first bytes of a JPEG, so it looks like one until it is decoded. The space
  // after \xE0 ends the escape, which would otherwise take in any hex digits that follow.
  WriteBytes("garbage.jpg", "\xFF\xD8\xFF\xE0 this is no picture data at all");
  WriteBytes("empty.jpg", "");
  std::filesystem::create_directory("folder.jpg");
  exiffiles::CameraTags zoneless;
  zoneless.DateTimeOriginal = "2009:05:03 22:00:00";
  WriteBytes("zoneless.jpg", exiffiles::WithExif(ReadBytes("hamburg.jpg"), zoneless));
  const MeasureRequest request = HamburgRequest(scene, 2);
  // A copy, so the other cases keep the good references. Only Regulus is moved, and the expected
  // message has to name it.
  MeasureRequest offPicture = request;
  offPicture.Refs[1].X = 5000;
  offPicture.Refs[1].Y = 5000;
  struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
    // 2 when the command line itself is refused, 3 when the command line is understood but the
    // picture cannot be measured with it.
    int Status;
    // Compared as the beginning of standard error. Entries without a closing newline stop where a
    // more detailed reason follows.
    std::string Err;
    std::string Environment = "";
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
       "platefit: option '--ref' must be given twice (the two reference objects) or not at all (the stars "
       "identified) (platefit --help lists the options)\n"},
      {"an unknown star without its place",
       {"--measure", "hamburg.jpg", "--ref", "Saturn@196,524", "--ref", "Vega@1375,202", "--observer", "O", "--place",
        "P", "--time", "2009-05-03T20:00:00Z", "--site", "53.55,10"},
       3, "platefit: hamburg.jpg: the star 'Vega' is not built in: give its place, --ref NAME,RA_HOURS,DEC_DEG@X,Y\n"},
      {"an output folder that is none", Arguments(request, {"hamburg.jpg"}, {"--output", "nowhere"}), 2,
       "platefit: option '--output': \"nowhere\" is not a folder (platefit --help lists the options)\n"},
      {"a name with a control character",
       {"--measure", "hamburg.jpg", "--observer", "Ki\x1b[2Jel"}, 2,
       "platefit: option '--observer': the name holds a control character (platefit --help lists the options)\n"},
      // Blind solving needs solve-field: here none on the path (a folder that does not exist).
      {"the plate solution without the field's centre", {"--solve", "hamburg.jpg", "--scale", "40..50", "--json"}, 2,
       "platefit: --solve needs --near RA_HOURS,DEC_DEG[,RADIUS_DEG]: the field's centre within a few degrees (without "
       "it: blind solving, but solve-field is not installed (install the Debian packages astrometry.net "
       "astrometry-data-tycho2-10-19))\n",
       "PATH=/nonexistent-folder"},
  };
  for (const Case& c : cases) {
    const RunResult run = RunPlatefit(c.Arguments, c.Environment);
    EXPECT_EQ(run.Status, c.Status) << c.Name << ": " << run.Err;
    EXPECT_EQ(run.Err.substr(0, c.Err.size()), c.Err) << c.Name;
    // A refusal leaves standard output empty, even with --json, so a reader of the output gets no
    // partial report.
    EXPECT_EQ(run.Out, "") << c.Name;
    // All cases share the folder, so a .txt file written by one would also fail those after it.
    // The check depends on RunPlatefit having removed its own platefit-stderr.txt.
    for (const auto& entry : std::filesystem::directory_iterator("."))
      EXPECT_NE(entry.path().extension(), ".txt") << c.Name << ": " << entry.path();
  }
}

// Two pictures with one results name: the first (in the order given) is written, the second
// is not, said so, status 1.
TEST(MeasureCommand, ASecondPictureDoesNotOverwriteTheFirstsResults) {
  const CurrentFolder folder("platefit-measure-twice");
  const SkyScene scene = WriteHamburg("first.jpg");
  // The same bytes under another name: time, place and observer agree, and so does the results
  // name made from them.
  std::filesystem::copy_file("first.jpg", "second.jpg");
  const MeasureRequest request = HamburgRequest(scene, 2);
  const RunResult run = RunPlatefit(Arguments(request, {"first.jpg", "second.jpg"}, HamburgTimeAndSite));
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err,
            "platefit: second.jpg: its results file \"Hamburg(Observatory)030520092000UT.txt\" is the one of first.jpg "
            "(the same place, observer and minute): not written\n");
  // The file on disk has to be what the first picture gives when measured by itself, which shows
  // that the second left it untouched.
  const CommandMeasurement alone = InMemory(request, "first.jpg");
  EXPECT_EQ(ReadBytes("Hamburg(Observatory)030520092000UT.txt"), alone.ResultsBytes);
}

// Names with quotes, backslashes, control characters and bytes that are no UTF-8 come out
// as valid JSON that reads back to the same text (invalid bytes as the replacement character).
TEST(MeasureCommand, TheJsonOfHostileNamesIsValid) {
  PictureReport r;
  // Holds a quote, a backslash, control characters and the bytes FF and FE, which never occur in
  // valid UTF-8.
  r.Picture = std::string("a\"b\\c\x01\x1f\x7f\xff\xfe.jpg");
  r.Problem = "tab\there, quote \" and backslash \\";
  // The length is given because a plain literal would end at its first zero byte. The 13 counts
  // the literal's closing zero too, so the text has one zero inside and one at its end, and both
  // have to survive the JSON.
  r.Warnings = {"bell \a", std::string("nul \0 inside", 13)};
  const std::string json = PictureReportJson(r);
  // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be negative
  // and seem smaller than 0x20.
  for (const char ch : json) EXPECT_GE(static_cast<unsigned char>(ch), 0x20u) << "no raw control character";
  QJsonParseError error;
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << json;
  // The bad bytes cannot be read back, so the expected text is the name after the same
  // replacement, made by fromUtf8. The length is passed along with the data.
  EXPECT_EQ(o["picture"].toString(), QString::fromUtf8(r.Picture.data(), qsizetype(r.Picture.size())));
  EXPECT_EQ(o["error"].toString().toStdString(), r.Problem);
  EXPECT_EQ(o["warnings"].toArray()[1].toString().toStdString(), r.Warnings[1]);
  EXPECT_FALSE(o["measured"].toBool());
  // Nothing was measured, so the field is there with the value null instead of a file name.
  EXPECT_TRUE(o["resultsFile"].isNull());
}

// The picture's sky at the measurement's instant as the command takes it: a planet where
// the ephemeris puts it for the observer at the TT of the UT.
SkyObject PlanetSeen(const SkyScene& scene, const std::string& name, Body body) {
  // Changes the RA and declination alone; the pixel still belongs to the old place. The callers
  // therefore run PlaceObjects on the scene afterwards.
  SkyObject o = PlanetObject(scene, name);
  const PolarCoords seen = BodyPositionAtTT(scene.Date, scene.Observer, body, scene.TimeUT, 0.0).TopocentricPolar;
  // Brings the angle into 0 to 2 pi: -0.5 becomes 5.78, and a value already in the range stays
  // there, since fmod takes the added turn off again.
  o.Ra = std::fmod(seen.Longitude + TwoPi, TwoPi);
  o.Dec = seen.Latitude;
  return o;
}

// Jupiter between two stars given by their places (no Moon on the picture): Hamburg's
// night, Jupiter drawn as a 4-pixel disc where the observer sees it.
SkyScene JupiterScene() {
  SkyScene scene = HamburgScene();
  SkyObject jupiter = PlanetSeen(scene, "Jupiter", Body::Jupiter);
  jupiter.RadiusPixels = 4.0;
  const double deg = RadiansPerDegree;
  // The stars lie on opposite sides of Jupiter in both RA and declination. The order matters: 0
  // and 1 are the references and 2 is the measured object, as in the Hamburg scene.
  scene.Objects = {StarObject("StarA", jupiter.Ra - 6.0 * deg, jupiter.Dec + 2.5 * deg),
                   StarObject("StarB", jupiter.Ra + 5.0 * deg, jupiter.Dec - 3.0 * deg), jupiter};
  // Comes last, after the places are final, because the drawing and the starting pixels of the
  // request both use the pixel positions.
  PlaceObjects(scene);
  return scene;
}

MeasureRequest JupiterRequest(const SkyScene& scene) {
  MeasureRequest r;
  r.TimeUtc = 1241380800LL * 1000;  // 2009-05-03T20:00:00Z
  r.Site = SiteRequest{53.55, 10.0, false, 0.0};
  r.Observer = "Observatory";
  r.Place = "Hamburg";
  r.Object = "Jupiter";
  r.Air.PressureHpa = 0.0;
  for (std::size_t i = 0; i < 2; ++i) {
    const SkyObject& star = scene.Objects[i];
    // Radians to degrees, then 15 degrees to the hour: 5.76 rad is 330 degrees or 22 h. The true
    // flag says that the place is given, so a name such as StarA, which is not built in, is
    // accepted. The starts are off by a few pixels, as in HamburgRequest.
    r.Refs.push_back(ReferenceRequest{star.Name, true, star.Ra / RadiansPerDegree / 15.0, star.Dec / RadiansPerDegree,
                                      star.Pixel.X + (i == 0 ? 3.0 : -2.0), star.Pixel.Y + (i == 0 ? -2.0 : 4.0)});
  }
  return r;
}

// The command line of the Jupiter picture's request: the stars with their places.
std::vector<std::string> JupiterArguments(const MeasureRequest& request, const std::vector<std::string>& more) {
  // The name is written small here but with a capital in JupiterRequest, so the tests can see that
  // the output repeats it as typed. No time is given: the caller has to add --time.
  std::vector<std::string> a = {"--measure", "jupiter.jpg", "--object", "jupiter", "--observer", "Observatory",
                                "--place",   "Hamburg",     "--site",   "53.55,10", "--pressure", "0"};
  for (const ReferenceRequest& ref : request.Refs) {
    char text[200];
    // Ten decimals of an hour are about 0.000005 arcseconds, but the starting pixel is rounded to
    // a thousandth. The executable's start is thus not bit for bit that of the request, and the
    // places are compared below with a tolerance.
    std::snprintf(text, sizeof text, "%s,%.10f,%.10f@%.3f,%.3f", ref.Name.c_str(), ref.RaHours, ref.DecDeg, ref.X,
                  ref.Y);
    a.insert(a.end(), {"--ref", text});
  }
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// Splits at \r\n. A closing \r\n adds no empty line at the end, and a last line without one is
// kept: "a\r\nb" gives a and b. Empty input gives no lines.
std::vector<std::string> LinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", from);
    lines.push_back(bytes.substr(from, end - from));
    from = end == std::string::npos ? bytes.size() : end + 2;
  }
  return lines;
}

// --object Jupiter: Jupiter centred as a reference is, where the two stars put it; its place
// within the accuracy the Moon gets (FindsTheObjectsWhereThePhotographHasThem); the results
// file is the Moon's with Jupiter's name in the Moon's lines (the labels right-aligned as
// before) and without the clock line, which reads the Moon's motion.
TEST(MeasureCommand, APlanetMeasuredInTheMoonsPlace) {
  const CurrentFolder folder("platefit-measure-jupiter");
  const SkyScene scene = JupiterScene();
  std::string problem;
  ASSERT_TRUE(WriteJpeg("jupiter.jpg", scene.Width, scene.Height, RenderSky(scene), 85, problem)) << problem;
  const MeasureRequest request = JupiterRequest(scene);
  const CommandMeasurement c = InMemory(request, "jupiter.jpg");
  ASSERT_TRUE(c.Measured) << c.Problem;
  double worst = 0.0;
  for (std::size_t i = 0; i < TargetCount; ++i) {
    const double off = std::hypot(c.M.Centres[i].X - (scene.Objects[i].Pixel.X - 0.5),
                                  c.M.Centres[i].Y - (scene.Objects[i].Pixel.Y - 0.5));
    worst = std::max(worst, off);
    EXPECT_LT(off, 0.1) << scene.Objects[i].Name;
  }
  ASSERT_TRUE(c.Plate.MoonFound);
  const SkyObject& jupiter = scene.Objects[2];
  const double error =
      AngularDistance(c.Plate.MoonRa, c.Plate.MoonDec, jupiter.Ra, jupiter.Dec) * ArcsecondsPerRadian;
  std::printf("platefit --measure --object Jupiter: centres within %.3f px, Jupiter %.2f arcsec from its true "
              "topocentric place\n",
              worst, error);
  EXPECT_LT(error, 3.0);

  // The expected file is built from the Moon's: the same measurement without an object name is
  // written as the Moon's file, then edited line by line.
  Measurement asMoon = c.M;
  asMoon.ObjectName.clear();
  std::string expected;
  for (const std::string& line : LinesOf(ResultsFileWithPlateBytes(asMoon, c.Flat, c.Plate))) {
    if (line.find("Clock of the picture :") != std::string::npos) continue;
    std::string named = line;
    // Replaces every Moon in the line. The loop ends because the word put in does not contain Moon
    // itself.
    for (std::size_t at; (at = named.find("Moon")) != std::string::npos;) named.replace(at, 4, "Jupiter");
    // Jupiter is three letters longer than Moon, so a right-aligned label starts three spaces
    // earlier. Lines without that indent, such as the one holding the name alone, are just
    // renamed.
    if (named != line && named.compare(0, 3, "   ") == 0) named.erase(0, 3);
    expected += named + "\r\n";
  }
  EXPECT_EQ(c.ResultsBytes, expected);
  // The 17th line holds the object's name alone, as it was given: Jupiter from the request in
  // memory, jupiter from the command line further down.
  EXPECT_EQ(LinesOf(c.ResultsBytes).at(16), "Jupiter");

  std::vector<std::string> arguments = JupiterArguments(request, {"--time", "2009-05-03T20:00:00Z", "--json"});
  const RunResult run = RunPlatefit(arguments);
  EXPECT_EQ(run.Status, 0) << run.Err;
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(run.Out)).object();
  EXPECT_EQ(o["object"].toString().toStdString(), "jupiter");
  EXPECT_EQ(o["objects"].toArray()[2].toObject()["name"].toString().toStdString(), "jupiter");
  // For a planet the key is absent, not null.
  EXPECT_FALSE(o.contains("clock")) << run.Out;
  const std::string written = ReadBytes("Hamburg(Observatory)030520092000UT.txt");
  EXPECT_EQ(LinesOf(written).at(16), "jupiter");
  // The two files differ in the name's capital and can differ in last digits, so the number of
  // lines is compared, not the bytes.
  EXPECT_EQ(LinesOf(written).size(), LinesOf(c.ResultsBytes).size());
  // The key stays moon for a planet too, and its values are in degrees. The tolerance of 0.0001
  // degrees is 0.36 arcseconds.
  EXPECT_NEAR(o["moon"].toObject()["ra"].toDouble(), c.Plate.MoonRa / RadiansPerDegree, 1e-4);
  EXPECT_NEAR(o["moon"].toObject()["dec"].toDouble(), c.Plate.MoonDec / RadiansPerDegree, 1e-4);

  // The same command again without --json, for the plain line on standard output. The word is
  // known to be in the list, so find does not return the end, which erase must not be given.
  arguments.erase(std::find(arguments.begin(), arguments.end(), "--json"));
  arguments.insert(arguments.end(), {"--output", "."});
  // Removed so that the comparison at the end reads the file of the second run and not the one
  // left by the first.
  std::filesystem::remove("Hamburg(Observatory)030520092000UT.txt");
  const RunResult line = RunPlatefit(arguments);
  EXPECT_EQ(line.Status, 0) << line.Err;
  EXPECT_EQ(line.Out, "jupiter.jpg: ./Hamburg(Observatory)030520092000UT.txt, ./Hamburg(Observatory)030520092000UT.wcs; "
                      "jupiter alpha = " + HoursText(c.Plate.MoonRa) + ", delta = " +
                          WinToDos(DegreesText(c.Plate.MoonDec)) + "\n");
  EXPECT_EQ(ReadBytes("Hamburg(Observatory)030520092000UT.txt"), written);
}

// A planet the command cannot find: status 3, the reason naming it, no results file.
TEST(MeasureCommand, APlanetNotFoundIsSaid) {
  const CurrentFolder folder("platefit-measure-jupiter-missing");
  const SkyScene scene = JupiterScene();
  std::string problem;
  ASSERT_TRUE(WriteJpeg("jupiter.jpg", scene.Width, scene.Height, RenderSky(scene), 85, problem)) << problem;
  const MeasureRequest request = JupiterRequest(scene);
  // The first case has the right time but starts on empty sky, so the centring has to fail; the
  // second has a good sky but a wrong year, so the predicted place has to give it away.
  const struct {
    const char* Name;
    std::vector<std::string> More;
    std::string Err;
  } cases[] = {
      {"an empty spot", {"--time", "2009-05-03T20:00:00Z", "--moon", "100,900"},
       "platefit: jupiter.jpg: the jupiter is not found near pixel 100.0, 900.0: "},
      {"a year off", {"--time", "2010-05-03T20:00:00Z"},
       "platefit: jupiter.jpg: the jupiter's predicted place for this time and site is far outside the picture"},
  };
  for (const auto& c : cases) {
    const RunResult run = RunPlatefit(JupiterArguments(request, c.More));
    EXPECT_EQ(run.Status, 3) << c.Name << ": " << run.Err;
    EXPECT_EQ(run.Err.substr(0, c.Err.size()), c.Err) << c.Name << ": " << run.Err;
    EXPECT_EQ(run.Out, "") << c.Name;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      EXPECT_NE(entry.path().extension(), ".txt") << c.Name << ": " << entry.path();
  }
}

// Names --object refuses, with status 2 and the option named; the Moon's own names measure
// the Moon as without the option.
TEST(MeasureCommand, TheObjectsNameIsChecked) {
  const CurrentFolder folder("platefit-measure-object-names");
  const SkyScene scene = WriteHamburg("hamburg.jpg");
  const MeasureRequest request = HamburgRequest(scene, 2);
  const std::string refused =
      "platefit: option '--object': not a planet's name (Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune, "
      "Pluto, in English or German) nor the Moon (platefit --help lists the options)\n";
  // The last line of cases holds the edges: a trailing space is not trimmed, and the empty name
  // arrives as a real, empty argument. The reference check ignores case, since saturn is refused
  // where the reference is called Saturn.
  const struct {
    const char* Name;
    int Status;
    std::string Err;
  } cases[] = {
      {"saturn", 2, "platefit: option '--object': saturn is one of the references (platefit --help lists the options)\n"},
      {"Vulcan", 2, refused}, {"Sun", 2, refused}, {"Sonne", 2, refused}, {"", 2, refused},
      {"Jupiter ", 2, refused}, {"Mond", 0, ""}, {"moon", 0, ""},
  };
  // Measured without an object name: the bytes that the Moon's own names have to reproduce.
  const CommandMeasurement alone = InMemory(request, "hamburg.jpg");
  for (const auto& c : cases) {
    // Clears the file of an earlier accepted name, so its presence or absence afterwards tells
    // about this run. Removing a file that is not there is no error.
    std::filesystem::remove("Hamburg(Observatory)030520092000UT.txt");
    const RunResult run = RunPlatefit(Arguments(request, {"hamburg.jpg"}, {"--time", "2009-05-03T20:00:00Z", "--site",
                                                                           "53.55,10", "--object", c.Name}));
    EXPECT_EQ(run.Status, c.Status) << c.Name << ": " << run.Err;
    EXPECT_EQ(run.Err, c.Err) << c.Name;
    if (c.Status == 0)
      EXPECT_EQ(ReadBytes("Hamburg(Observatory)030520092000UT.txt"), alone.ResultsBytes) << c.Name;
    else
      EXPECT_FALSE(std::filesystem::exists("Hamburg(Observatory)030520092000UT.txt")) << c.Name;
  }
}

// The Hamburg scene with the Moon where a photograph against the stars shows it: its light
// time and the stars' aberration (tests/dualsight/NetworkFiles, from ERFA), the references
// where the command takes them.
SkyScene PhotographedHamburg() {
  SkyScene scene = HamburgScene();
  scene.Objects[0] = PlanetSeen(scene, "Saturn", Body::Saturn);
  const Vector moon = network_files::Photographed(network_files::Site{"Hamburg", 53.55, 10.0}, 20.0);
  // atan2 gives -pi to pi; adding a full turn and taking the remainder brings the RA into 0 to 2
  // pi. The declination below is the arcsine of Z, which needs a vector of length 1.
  scene.Objects[2].Ra = std::fmod(std::atan2(moon.Y, moon.X) + TwoPi, TwoPi);
  scene.Objects[2].Dec = std::asin(moon.Z);
  // Saturn and the Moon have new places, so the pixels are computed again before the picture is
  // drawn.
  PlaceObjects(scene);
  return scene;
}

// --json's clock: the picture rendered for 20:00:00 UT measured with --time a minute off
// either way (and right): the clock reads the difference (positive: the picture's time
// late) within its sigma plus the 3" the Moon's place is measured to on this picture
// (FindsTheObjectsWhereThePhotographHasThem) over the Moon's rate; its text is the results
// file's line.
TEST(MeasureCommand, TheJsonGivesTheCameraClock) {
  const CurrentFolder folder("platefit-measure-clock");
  const SkyScene scene = PhotographedHamburg();
  std::string problem;
  ASSERT_TRUE(WriteJpeg("hamburg.jpg", scene.Width, scene.Height, RenderSky(scene), 85, problem)) << problem;
  const MeasureRequest request = HamburgRequest(scene, 1);
  const struct {
    const char* Time;
    // The time given minus the 20:00:00 the picture was drawn for, in seconds: 20:01:00 is 60
    // late.
    double Late;
  } cases[] = {{"2009-05-03T20:01:00Z", 60.0}, {"2009-05-03T19:59:00Z", -60.0}, {"2009-05-03T20:00:00Z", 0.0}};
  for (const auto& c : cases) {
    const RunResult run =
        RunPlatefit(Arguments(request, {"hamburg.jpg"}, {"--time", c.Time, "--site", "53.55,10", "--pressure", "0",
                                                            "--json"}));
    ASSERT_EQ(run.Status, 0) << run.Err;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(run.Out)).object();
    ASSERT_TRUE(o["clock"].isObject()) << run.Out;
    const QJsonObject clock = o["clock"].toObject();
    const double seconds = clock["seconds"].toDouble(), sigma = clock["sigmaSeconds"].toDouble();
    // Rounding the rate down makes the tolerance wider: 3 / 0.4 is 7.5 s, against 6.8 s with 0.44.
    // With sigma held below 10 s the tolerance stays under 17.5 s, so the 60 s cases cannot be
    // mistaken for zero or for the wrong sign.
    const double rate = 0.4;  // "/s: the Moon's apparent rate this night is 0.44"/s, rounded down
    std::printf("clock with --time %s: %.2f s (sigma %.2f s), %+.0f s expected\n", c.Time, seconds, sigma, c.Late);
    EXPECT_GT(sigma, 0.0);
    EXPECT_LT(sigma, 10.0);
    EXPECT_NEAR(seconds, c.Late, sigma + 3.0 / rate) << c.Time;
    char text[160];
    // The sign goes into the word late or early, so the number is printed without it; exactly zero
    // counts as late. The \xC2\xB1 is the plus-minus sign in UTF-8.
    std::snprintf(text, sizeof text, "Clock of the picture : the picture's time seems %.1f s %s \xC2\xB1 %.1f s",
                  std::fabs(seconds), seconds >= 0.0 ? "late" : "early", sigma);
    EXPECT_EQ(clock["text"].toString().toStdString(), text);
    std::string line;
    // The file's name is taken from the JSON because it contains the minute, which differs between
    // the cases: 2001, 1959 and 2000.
    for (const std::string& l : LinesOf(ReadBytes(o["resultsFile"].toString().toStdString())))
      if (l.find("Clock of the picture :") != std::string::npos) line = l;
    // Drops the spaces that right-align the label, and converts the file's text, whose plus-minus
    // sign is encoded differently, to that of the JSON. If the file had no clock line, line would
    // be empty and substr would throw, which fails the test.
    EXPECT_EQ(WinToDos(line.substr(line.find_first_not_of(' '))), text);
  }
}

}  // namespace
