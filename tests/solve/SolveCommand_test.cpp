// platefit --solve end to end, called as RunSolve: a rendered photograph of a sky from a
// catalogue the test writes in the star file's columns (found through
// MOON_STAR_CATALOGUE), its .wcs read back with WCSLIB against the true places, the JSON
// output, each way of not solving with its status and message, and the catalogue brought
// to the picture's own date.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <wcslib/wcs.h>
#include <wcslib/wcshdr.h>

#include "platefit/SolveCommand.hpp"
#include "solve/BlindSolve.hpp"
#include "solve/TangentFit.hpp"
#include "tests/measure/SyntheticSky.hpp"
#include "tests/picture/ExifFiles.hpp"
#include "tests/solve/SolveFieldFiles.hpp"
#include "tests/solve/StarPhoto.hpp"
#include "tests/solve/SyntheticField.hpp"

namespace {

using namespace field;

// The sky that the tests share: the folder with its files, the rendered picture, the camera that
// drew it and the stars as the star file holds them.
struct Scene {
  std::filesystem::path Folder;
  std::string PicturePath;
  Camera Truth;
  solve::Catalogue Stars;
};

// Built on the first call and kept for the process, as rendering 6 megapixels for each test would
// be slow. Tests get it const and write only into folders of their own under Folder.
const Scene& TheScene() {
  static const Scene scene = [] {
    Scene s;
    // The process id keeps test processes running at the same time out of each other's files.
    s.Folder = std::filesystem::temp_directory_path() / ("solve-command-" + std::to_string(::getpid()));
    std::filesystem::create_directories(s.Folder);
    const double ra = 5.2, dec = 0.4, scale = 20.0;
    const int width = 3000, height = 2000;
    s.Stars = RandomCatalogue(77, ra, dec, 20 * Degree, int(3.0 * 41253 * (1 - std::cos(20 * Degree)) / 2));
    // The star file, read back by the catalogue code through the place it is named.
    std::ofstream file(s.Folder / "stars.dat");
    file << "# a star file made by the test\n";
    for (std::size_t i = 0; i < s.Stars.Stars.size(); ++i) file << StarFileLine(s.Stars.Stars[i], int(i)) << "\n";
    // Closed first, so that the buffered lines are on disk when the file is read back.
    file.close();
    // The stars as the file holds them (rounded to its digits).
    std::ifstream back(s.Folder / "stars.dat");
    // From here the rounded values count: the picture is drawn from the same numbers that RunSolve
    // will read, so rounding adds no error to the comparison.
    s.Stars = solve::ReadCatalogue(back, "test").Stars;

    s.Truth.Width = width;
    s.Truth.Height = height;
    s.Truth.Plate = CentredPlate(width, height, ra, dec, scale, 25.0);
    s.Truth.OpticalX = s.Truth.Plate.CentreX + 120;
    s.Truth.OpticalY = s.Truth.Plate.CentreY - 90;
    // K comes last, since DistortionFor is given the camera with its plate and optical point.
    s.Truth.K = DistortionFor(s.Truth, -0.01);
    // 15 degrees about the centre cover the frame, whose half diagonal is 10 degrees at 20" a
    // pixel.
    const SyntheticPhoto photo = PhotoOfStars(s.Truth, s.Stars, ra, dec, 15 * Degree);
    const std::vector<std::uint8_t> rgb = RenderPhoto(photo);
    // QImage uses the samples in place without copying them, so rgb has to live until the save.
    // The row length is given as 3 * width because the samples are packed without padding.
    QImage image(rgb.data(), width, height, width * 3, QImage::Format_RGB888);
    // The outputs are named after this stem, so the tests look for stars-at-20as.wcs and
    // stars-at-20as.residuals.svg.
    s.PicturePath = (s.Folder / "stars-at-20as.png").string();
    image.save(QString::fromStdString(s.PicturePath));
    return s;
  }();
  return scene;
}

// Gives each test the shared star file through the environment, an empty output folder and a
// request that solves. Tests then spoil one thing at a time; TearDown undoes what they changed in
// the environment.
class SolveCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Scene& s = TheScene();
    setenv("MOON_STAR_CATALOGUE", (s.Folder / "stars.dat").c_str(), 1);
    // A parameterised test's name holds a slash, as in SaysWhyAndWritesNothing/no_near, so this
    // may be a folder within a folder; create_directories makes both. Emptying it first matters to
    // the tests that check that nothing was written.
    output_ = s.Folder / ("out-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(output_);
    std::filesystem::create_directories(output_);
  }
  void TearDown() override {
    unsetenv("MOON_STAR_CATALOGUE");
    // The environment belongs to the whole process, so a PATH changed by one test would otherwise
    // reach the next.
    setenv("PATH", path_.c_str(), 1);
  }
  // The hint is 0.1 h and 2 degrees off, about 2.4 degrees on the sky, and the scale range of 16
  // to 25 holds the true 20. The radius is left at the request's own default.
  SolveRequest Request() const {
    SolveRequest r;
    r.picture = TheScene().PicturePath;
    r.nearRaHours = 5.2 * 12.0 / field::Pi + 0.1;
    r.nearDecDeg = 0.4 / Degree - 2.0;
    r.scaleLow = 16.0;
    r.scaleHigh = 25.0;
    r.outputDir = output_.string();
    return r;
  }
  std::filesystem::path output_;
  // Read when the fixture is constructed, before SetUp or a test body can change PATH.
  std::string path_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
};

TEST_F(SolveCommandTest, WritesAWcsThatWcslibMapsOntoTheTrueSky) {
  std::ostringstream out, err;
  ASSERT_EQ(RunSolve(Request(), out, err), SolveSolved) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_NE(out.str().find("Solved "), std::string::npos);
  std::ifstream file(output_ / "stars-at-20as.wcs", std::ios::binary);
  const std::string header((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(header.empty());
  EXPECT_TRUE(std::filesystem::exists(output_ / "stars-at-20as.residuals.svg"));
  int rejected = 0, count = 0;
  wcsprm* wcs = nullptr;
  // A FITS header is made of 80-character cards and closes with END padded by 77 spaces. The
  // position over 80 is that card's index, and one more the number of cards: END at byte 2320 is
  // index 29, so 30 cards.
  const int cards = int(header.find("END" + std::string(77, ' ')) / 80) + 1;
  // Allocates the array of count structures, which wcsvfree releases below. A card that WCSLIB
  // cannot use would be counted in rejected rather than fail the call.
  ASSERT_EQ(wcspih(const_cast<char*>(header.data()), cards, WCSHDR_all, 0, &rejected, &count, &wcs), 0);
  ASSERT_EQ(wcsset(wcs), 0);
  // Over the frame: WCSLIB's sky at a pixel against the truth that drew the picture.
  double sum = 0.0;
  int points = 0;
  // 35 points from corner to corner, so the distortion is checked where it is largest, not only
  // near the centre.
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 4; ++j) {
      const double x = 2999.0 * i / 6, y = 1999.0 * j / 4;
      // FITS counts pixels from 1 at the centre of the first, the camera here from 0, hence the
      // added 1.
      double pixel[2] = {x + 1, y + 1}, image[2], phi, theta, world[2];
      int stat[1];
      ASSERT_EQ(wcsp2s(wcs, 1, 2, pixel, image, &phi, &theta, world, stat), 0);
      double tr = 0, td = 0;
      SkyAt(TheScene().Truth, x, y, tr, td);
      // WCSLIB answers in degrees, while SkyDistance works in radians.
      sum += std::pow(solve::SkyDistance(tr, td, world[0] * Degree, world[1] * Degree) / Arcsecond, 2);
      ++points;
    }
  wcsvfree(&count, &wcs);
  const double rms = std::sqrt(sum / points);
  std::printf("--solve on a 6 MP picture at 20\"/pixel, 1 %% barrel: the .wcs %.3f\" rms over the frame\n", rms);
  EXPECT_LT(rms, 1.0);
}

// Both ends of the range are removed, so the scale must come from the search; the answer still has
// to be within 1 % of the true 20".
TEST_F(SolveCommandTest, WithoutAScaleSearchesTheScales) {
  SolveRequest r = Request();
  r.scaleLow.reset();
  r.scaleHigh.reset();
  r.json = true;
  std::ostringstream out, err;
  ASSERT_EQ(RunSolve(r, out, err), SolveSolved) << err.str();
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
  EXPECT_NEAR(o["scale_arcsec_per_pixel"].toDouble(), 20.0, 0.2);
  EXPECT_TRUE(std::filesystem::exists(output_ / "stars-at-20as.wcs"));
}

TEST_F(SolveCommandTest, JsonCarriesTheSolution) {
  SolveRequest r = Request();
  r.json = true;
  std::ostringstream out, err;
  ASSERT_EQ(RunSolve(r, out, err), SolveSolved) << err.str();
  QJsonParseError parse{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out.str()), &parse);
  ASSERT_EQ(parse.error, QJsonParseError::NoError);
  const QJsonObject o = doc.object();
  EXPECT_TRUE(o["solved"].toBool());
  EXPECT_GT(o["stars_detected"].toInt(), 100);
  EXPECT_GE(o["stars_identified"].toInt(), 100);
  EXPECT_GE(o["stars_rejected"].toInt(), 0);
  // A second order at least, since a linear plate cannot follow the 1 % barrel distortion that was
  // drawn.
  EXPECT_GE(o["sip_order"].toInt(), 2);
  EXPECT_GT(o["log10_odds"].toDouble(), 9.0);
  EXPECT_NEAR(o["scale_arcsec_per_pixel"].toDouble(), 20.0, 0.2);
  EXPECT_NEAR(o["centre_ra_deg"].toDouble(), 5.2 / Degree, 0.01);
  EXPECT_NEAR(o["centre_dec_deg"].toDouble(), 0.4 / Degree, 0.01);
  // The list carries the rejected stars along with the identified ones, so its length is the sum
  // of the two counts.
  EXPECT_EQ(o["stars"].toArray().size(), o["stars_identified"].toInt() + o["stars_rejected"].toInt());
}

// Used as the whole PATH, so that no solve-field can be found. Nothing may ever be written into
// this folder.
std::string EmptyFolder() {
  const std::filesystem::path folder = TheScene().Folder / "empty-path";
  std::filesystem::create_directories(folder);
  return folder.string();
}

// One way of not solving: Change spoils a good request or the environment, and Status and Message
// are what must come of it. Change is a plain function pointer, so its lambdas cannot capture.
struct RefusalCase {
  const char* Name;
  int Status;
  const char* Message;  // a part of the message on standard error
  void (*Change)(SolveRequest&);
};

// Most cases break the request itself and must give SolveWrongArguments. The last three are
// well-formed: a centre 23 degrees north of the field with a radius of 3, a scale range starting
// at 55 where 20 is true, and a star file that does not exist. They must give SolveNotSolved.
const RefusalCase Refusals[] = {
    // Without --near and without solve-field on the path (an empty folder): which
    // packages blind solving needs.
    {"no_near", SolveWrongArguments,
     "--solve needs --near RA_HOURS,DEC_DEG[,RADIUS_DEG]: the field's centre within a few degrees (without it: blind "
     "solving, but solve-field is not installed (install the Debian packages astrometry.net "
     "astrometry-data-tycho2-10-19))",
     [](SolveRequest& r) {
       // Both coordinates have to go: with only the declination missing the request counts as a
       // broken --near, which is the next case.
       r.nearRaHours.reset();
       r.nearDecDeg.reset();
       setenv("PATH", EmptyFolder().c_str(), 1);
     }},
    {"near_without_declination", SolveWrongArguments, "--solve needs --near", [](SolveRequest& r) { r.nearDecDeg.reset(); }},
    {"ra_beyond_24h", SolveWrongArguments, "right ascension", [](SolveRequest& r) { r.nearRaHours = 24.5; }},
    {"radius_zero", SolveWrongArguments, "radius", [](SolveRequest& r) { r.nearRadiusDeg = 0.0; }},
    {"scale_reversed", SolveWrongArguments, "--scale", [](SolveRequest& r) { r.scaleLow = 30.0; r.scaleHigh = 10.0; }},
    {"no_picture", SolveWrongArguments, "cannot read the picture", [](SolveRequest& r) { r.picture += ".missing"; }},
    {"field_elsewhere", SolveNotSolved, "not solved", [](SolveRequest& r) { r.nearDecDeg = *r.nearDecDeg + 25.0; r.nearRadiusDeg = 3.0; }},
    {"scale_three_times_off", SolveNotSolved, "not solved", [](SolveRequest& r) { r.scaleLow = 55.0; r.scaleHigh = 70.0; }},
    {"no_catalogue", SolveNotSolved, "kstars-data", [](SolveRequest&) { setenv("MOON_STAR_CATALOGUE", "/nonexistent/stars.dat", 1); }},
};

// SolveCommandTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SolveRefusal : public SolveCommandTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SolveRefusal, SaysWhyAndWritesNothing) {
  const RefusalCase& c = GetParam();
  SolveRequest r = Request();
  // Before RunSolve, because some changes are made to the environment it reads, not to r.
  c.Change(r);
  std::ostringstream out, err;
  EXPECT_EQ(RunSolve(r, out, err), c.Status);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find(c.Message), std::string::npos) << err.str();
  // A refusal must leave no output behind, not even a part of one.
  EXPECT_TRUE(std::filesystem::is_empty(output_));
}

INSTANTIATE_TEST_SUITE_P(Cases, SolveRefusal, ::testing::ValuesIn(Refusals),
                         [](const auto& info) { return std::string(info.param.Name); });

// A sky whose six brightest stars in the frame move fast (up to 3"/yr, as the nearest
// stars do), photographed in 2060: the picture shows them 60 years from their catalogue
// places, and only the picture's date brings the catalogue there.
struct MovingScene {
  std::filesystem::path Folder;
  std::string Dated, Undated;  // the same JPEG with and without EXIF DateTimeOriginal
  std::vector<std::string> Movers;
  // In step with Movers: entry i is the pixel of the star named in Movers[i].
  std::vector<PicturePoint> MoverPixels;  // where the picture shows them
};

constexpr double MovingYears = 60.5;  // 2060-07-02 00:00 less 2000.0 (2000-01-01 12:00)

// Takes the shared scene's stars and camera, gives six stars a proper motion, writes the catalogue
// with the places of 2000 and draws the picture with those of 2060. Like TheScene, it is built
// once per process.
const MovingScene& TheMovingScene() {
  static const MovingScene scene = [] {
    MovingScene m;
    const Scene& base = TheScene();
    m.Folder = base.Folder / "moving";
    std::filesystem::create_directories(m.Folder);
    solve::Catalogue stars = base.Stars;
    std::vector<std::size_t> order(stars.Stars.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Indices are sorted, not the stars, so the file keeps its order and moving[i] still means
    // star i. A smaller magnitude is a brighter star.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return stars.Stars[a].Magnitude < stars.Stars[b].Magnitude; });
    std::vector<bool> moving(stars.Stars.size(), false);
    int chosen = 0;
    for (std::size_t i : order) {
      const PicturePoint p = Seen(base.Truth, stars.Stars[i].Ra, stars.Stars[i].Dec);
      // The margin keeps the movers on the frame after 60 years: the fastest goes 3.22" a year,
      // 195" in all, which is under 10 pixels.
      if (p.X < 150 || p.Y < 150 || p.X > base.Truth.Width - 150 || p.Y > base.Truth.Height - 150) continue;
      solve::CatalogueStar& s = stars.Stars[i];
      // The signs alternate, so the stars move in different directions: the first by (2600,
      // -1900), the second by (-2200, 1500). A shift of the whole plate cannot take up such
      // motions.
      s.PmRa = chosen % 2 == 0 ? 2600.0 : -2200.0;
      s.PmDec = chosen % 3 == 0 ? -1900.0 : 1500.0;
      moving[i] = true;
      if (++chosen == 6) break;
    }
    std::ofstream file(m.Folder / "stars.dat");
    for (std::size_t i = 0; i < stars.Stars.size(); ++i) file << StarFileLine(stars.Stars[i], int(i)) << "\n";
    file.close();
    std::ifstream back(m.Folder / "stars.dat");
    // moving is indexed by the order before writing, so this relies on the file being read back
    // star for star in the same order.
    stars = solve::ReadCatalogue(back, "test").Stars;

    SyntheticPhoto photo;
    photo.Width = base.Truth.Width;
    photo.Height = base.Truth.Height;
    photo.Plate = base.Truth.Plate;
    const Camera truth = base.Truth;
    photo.Lens = [truth](const PicturePoint& p) { return Lens(truth, p); };
    for (std::size_t i = 0; i < stars.Stars.size(); ++i) {
      const solve::CatalogueStar& c = stars.Stars[i];
      if (solve::SkyDistance(c.Ra, c.Dec, truth.Plate.CentreRa, truth.Plate.CentreDec) > 15 * Degree) continue;
      // The motion over the years along the sphere (small: a few arc minutes at most).
      const double dec = c.Dec + c.PmDec / 1000.0 * Arcsecond * MovingYears;
      // PmRa is measured along the sphere, so it is divided by cos(Dec) to become a step in RA:
      // 2600 gives 157" on the sky and about 171" of RA at Dec 0.4.
      const double ra = c.Ra + c.PmRa / 1000.0 * Arcsecond * MovingYears / std::cos(c.Dec);
      photo.Stars.push_back({ra, dec, 250.0 * std::pow(10.0, -0.4 * (c.Magnitude - 5.5)), 2.6});
      if (moving[i]) {
        m.Movers.push_back(c.Name);
        m.MoverPixels.push_back(Seen(truth, ra, dec));
      }
    }
    const std::vector<std::uint8_t> rgb = RenderPhoto(photo);
    QImage image(rgb.data(), photo.Width, photo.Height, photo.Width * 3, QImage::Format_RGB888);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    exiffiles::CameraTags tags;
    tags.DateTimeOriginal = "2060:07:02 00:00:00";
    m.Undated = (m.Folder / "undated.jpg").string();
    m.Dated = (m.Folder / "dated.jpg").string();
    std::ofstream(m.Undated, std::ios::binary) << jpeg.toStdString();
    // The same JPEG bytes as the undated file, so a difference between the two solutions can only
    // come from the date.
    std::ofstream(m.Dated, std::ios::binary) << exiffiles::WithExif(jpeg.toStdString(), tags);
    return m;
  }();
  return scene;
}

class PictureDateTest : public SolveCommandTest {
 protected:
  void SetUp() override {
    // The base goes first: it sets the variable to the unmoving star file, which is then replaced.
    SolveCommandTest::SetUp();
    setenv("MOON_STAR_CATALOGUE", (TheMovingScene().Folder / "stars.dat").c_str(), 1);
  }
  // Solves the picture twice, once for the printed text and once for the JSON, and returns the
  // latter. The output folder is emptied in between, so the second run does not meet the first
  // one's files.
  QJsonObject Solve(const std::string& picture, std::string& text) {
    SolveRequest r = Request();
    r.picture = picture;
    std::ostringstream out, err;
    EXPECT_EQ(RunSolve(r, out, err), SolveSolved) << err.str();
    text = out.str();
    std::filesystem::remove_all(output_);
    std::filesystem::create_directories(output_);
    r.json = true;
    std::ostringstream json;
    EXPECT_EQ(RunSolve(r, json, err), SolveSolved) << err.str();
    return QJsonDocument::fromJson(QByteArray::fromStdString(json.str())).object();
  }
  // The moving stars identified (not rejected) within 1" at the pixel the picture shows them.
  int MoversFound(const QJsonObject& o) {
    const MovingScene& m = TheMovingScene();
    int found = 0;
    for (const QJsonValue& v : o["stars"].toArray()) {
      const QJsonObject star = v.toObject();
      for (std::size_t i = 0; i < m.Movers.size(); ++i) {
        if (star["name"].toString().toStdString() != m.Movers[i] || star["rejected"].toBool()) continue;
        // A small residual alone would not do, as it is relative to the fitted catalogue place;
        // the pixel shows that the star was matched to its own image. 0.3 pixel is 6".
        if (star["residual_arcsec"].toDouble() < 1.0 &&
            std::hypot(star["x"].toDouble() - m.MoverPixels[i].X, star["y"].toDouble() - m.MoverPixels[i].Y) < 0.3) {
          ++found;
        }
      }
    }
    return found;
  }
};

TEST_F(PictureDateTest, TheCatalogueFollowsThePicturesDate) {
  ASSERT_EQ(TheMovingScene().Movers.size(), 6u);
  std::string text;
  const QJsonObject o = Solve(TheMovingScene().Dated, text);
  using namespace std::chrono;
  // The epoch 2000.0 is noon on January 1, half a day after the date begins: 22098 - 0.5 = 22097.5
  // days, or 60.4997 years, which the text prints as 2060.50.
  const double days = double((sys_days{year{2060} / July / 2} - sys_days{year{2000} / January / 1}).count()) - 0.5;
  EXPECT_NEAR(days / 365.25, MovingYears, 0.001);
  EXPECT_NEAR(o["epoch"].toDouble(), 2000.0 + days / 365.25, 1e-6);
  EXPECT_EQ(o["epoch_from"].toString(), "EXIF DateTimeOriginal");
  EXPECT_EQ(o["found_by"].toString(), "near");
  EXPECT_EQ(MoversFound(o), 6);
  EXPECT_NE(text.find("\n  found by: --near\n  epoch: 2060.50 (the picture's time, EXIF DateTimeOriginal)\n  written: "),
            std::string::npos)
      << text;
}

// The picture still solves, from the stars that do not move; only the six movers are lost.
TEST_F(PictureDateTest, WithoutADateTheCatalogueStaysAt2000AndSaysSo) {
  std::string text;
  const QJsonObject o = Solve(TheMovingScene().Undated, text);
  EXPECT_EQ(o["epoch"].toDouble(), 2000.0);
  EXPECT_TRUE(o["epoch_from"].isNull());
  // Sixty years of motion: 5 to 8 pixels from where the catalogue puts them.
  EXPECT_EQ(MoversFound(o), 0);
  EXPECT_NE(text.find("\n  found by: --near\n  epoch 2000.0: the picture has no date\n  written: "), std::string::npos)
      << text;
}

// Without --near, where a stand-in for solve-field (first on the path) leaves the files
// of a placing: the true one hands over to the identification and fit as --near does;
// one 10 degrees off is not solved, and the message says where solve-field put it.
class HandOverTest : public SolveCommandTest {
 protected:
  void SetUp() override {
    SolveCommandTest::SetUp();
    folder_ = TheScene().Folder / ("stand-in-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    const std::string base = (folder_ / "placing").string();
    solvefield::WriteStandIn(folder_ / "bin", base);
    const solve::BlindSolver solver = solve::FindBlindSolver((folder_ / "bin").string());
    if (!solver.Ok()) GTEST_SKIP() << "the machine's astrometry.net configuration names no index files: " << solver.Problem;
    setenv("PATH", ((folder_ / "bin").string() + ":" + path_).c_str(), 1);
  }
  void Place(double raDeg, double decDeg, double scale) {
    const solvefield::Placing p{raDeg, decDeg, scale, 25.0, TheScene().Truth.Width, TheScene().Truth.Height};
    ASSERT_EQ(solvefield::WriteSolvedFiles((folder_ / "placing").string(), p, {{100, 100, raDeg, decDeg}}), 0);
  }
  std::filesystem::path folder_;
};

TEST_F(HandOverTest, TheTruePlaceIsSolvedAsWithNear) {
  double ra = 0, dec = 0;
  // The true sky at the middle pixel, lens included, since the centre is checked to 0.001 degree
  // below.
  SkyAt(TheScene().Truth, (TheScene().Truth.Width - 1) / 2.0, (TheScene().Truth.Height - 1) / 2.0, ra, dec);
  // Placed slightly wrong, by 0.05 degree in each coordinate and 4 % in scale, which is 20.8". The
  // bounds below are tighter than that, so the answer has to come from the fit and not from the
  // placing.
  Place(ra / Degree + 0.05, dec / Degree - 0.05, 20.0 * 1.04);
  SolveRequest r = Request();
  r.nearRaHours.reset();
  r.nearDecDeg.reset();
  r.json = true;
  std::ostringstream out, err;
  ASSERT_EQ(RunSolve(r, out, err), SolveSolved) << err.str();
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
  EXPECT_EQ(o["found_by"].toString(), "solve-field");
  EXPECT_EQ(o["solve_field_matches"].toInt(), 1);
  EXPECT_NEAR(o["scale_arcsec_per_pixel"].toDouble(), 20.0, 0.2);
  EXPECT_NEAR(o["centre_ra_deg"].toDouble(), ra / Degree, 0.001);
  EXPECT_NEAR(o["centre_dec_deg"].toDouble(), dec / Degree, 0.001);
  EXPECT_GE(o["stars_identified"].toInt(), 100);
  EXPECT_TRUE(std::filesystem::exists(output_ / "stars-at-20as.wcs"));
}

TEST_F(HandOverTest, APlaceThatIsNotTheFieldIsNotSolved) {
  // 10 degrees of RA are about 9.2 on the sky at this declination. The scale is right, so only the
  // place is wrong.
  Place(5.2 / Degree + 10.0, 0.4 / Degree, 20.0);
  SolveRequest r = Request();
  r.nearRaHours.reset();
  r.nearDecDeg.reset();
  std::ostringstream out, err;
  EXPECT_EQ(RunSolve(r, out, err), SolveNotSolved);
  EXPECT_EQ(out.str(), "");
  char place[96];
  std::snprintf(place, sizeof place, "solve-field placed the field at RA %.4f h, Dec %.3f deg, 20.000\"/pixel, but there ",
                (5.2 / Degree + 10.0) / 15.0, 0.4 / Degree);
  EXPECT_NE(err.str().find(place), std::string::npos) << err.str();
  // rfind from position 0 can match only at the start, so this checks that the message begins with
  // these words.
  EXPECT_EQ(err.str().rfind("platefit: not solved: ", 0), 0u) << err.str();
  EXPECT_TRUE(std::filesystem::is_empty(output_));
}

}  // namespace
