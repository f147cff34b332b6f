// platefit --solve end to end, called as RunSolve: a rendered photograph of a sky from a
// catalogue the test writes in the star file's columns (found through
// MOON_STAR_CATALOGUE), its .wcs read back with WCSLIB against the true places, the JSON
// output, and each way of not solving with its status and message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <wcslib/wcs.h>
#include <wcslib/wcshdr.h>

#include "platefit/SolveCommand.hpp"
#include "solve/TangentFit.hpp"
#include "tests/measure/SyntheticSky.hpp"
#include "tests/solve/SyntheticField.hpp"

namespace {

using namespace field;

// One line of the star file for a star of the test's catalogue.
std::string StarLine(const solve::CatalogueStar& s, int index) {
  const long long centiseconds = std::llround(s.Ra * 12.0 / field::Pi * 3600.0 * 100.0) % (24LL * 3600 * 100);
  const long long tenths = std::llround(std::abs(s.Dec) * 180.0 / field::Pi * 3600.0 * 10.0);
  char line[160];
  std::snprintf(line, sizeof line, "%02lld%02lld%02lld.%02lld %c%02lld%02lld%02lld.%01lld %+09.1f%+09.1f%07.1f%6.2f%5.2fG0 0            , S%d",
                centiseconds / 360000, centiseconds / 6000 % 60, centiseconds / 100 % 60, centiseconds % 100,
                s.Dec < 0 ? '-' : '+', tenths / 36000, tenths / 600 % 60, tenths / 10 % 60, tenths % 10, s.PmRa,
                s.PmDec, 1.0, s.Magnitude, 0.5, index);
  return line;
}

struct Scene {
  std::filesystem::path Folder;
  std::string PicturePath;
  Camera Truth;
  solve::Catalogue Stars;
};

const Scene& TheScene() {
  static const Scene scene = [] {
    Scene s;
    s.Folder = std::filesystem::temp_directory_path() / ("solve-command-" + std::to_string(::getpid()));
    std::filesystem::create_directories(s.Folder);
    const double ra = 5.2, dec = 0.4, scale = 20.0;
    const int width = 3000, height = 2000;
    s.Stars = RandomCatalogue(77, ra, dec, 20 * Degree, int(3.0 * 41253 * (1 - std::cos(20 * Degree)) / 2));
    // The star file, read back by the catalogue code through the place it is named.
    std::ofstream file(s.Folder / "stars.dat");
    file << "# a star file made by the test\n";
    for (std::size_t i = 0; i < s.Stars.Stars.size(); ++i) file << StarLine(s.Stars.Stars[i], int(i)) << "\n";
    file.close();
    // The stars as the file holds them (rounded to its digits).
    std::ifstream back(s.Folder / "stars.dat");
    s.Stars = solve::ReadCatalogue(back, "test").Stars;

    s.Truth.Width = width;
    s.Truth.Height = height;
    s.Truth.Plate = CentredPlate(width, height, ra, dec, scale, 25.0);
    s.Truth.OpticalX = s.Truth.Plate.CentreX + 120;
    s.Truth.OpticalY = s.Truth.Plate.CentreY - 90;
    s.Truth.K = DistortionFor(s.Truth, -0.01);
    SyntheticPhoto photo;
    photo.Width = width;
    photo.Height = height;
    photo.Plate = s.Truth.Plate;
    const Camera truth = s.Truth;
    photo.Lens = [truth](const PicturePoint& p) { return Lens(truth, p); };
    for (const solve::CatalogueStar& c : s.Stars.Stars) {
      if (solve::SkyDistance(c.Ra, c.Dec, ra, dec) > 15 * Degree) continue;
      photo.Stars.push_back({c.Ra, c.Dec, 250.0 * std::pow(10.0, -0.4 * (c.Magnitude - 5.5)), 2.6});
    }
    const std::vector<std::uint8_t> rgb = RenderPhoto(photo);
    QImage image(rgb.data(), width, height, width * 3, QImage::Format_RGB888);
    s.PicturePath = (s.Folder / "stars-at-20as.png").string();
    image.save(QString::fromStdString(s.PicturePath));
    return s;
  }();
  return scene;
}

class SolveCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Scene& s = TheScene();
    setenv("MOON_STAR_CATALOGUE", (s.Folder / "stars.dat").c_str(), 1);
    output_ = s.Folder / ("out-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(output_);
    std::filesystem::create_directories(output_);
  }
  void TearDown() override { unsetenv("MOON_STAR_CATALOGUE"); }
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
  const int cards = int(header.find("END" + std::string(77, ' ')) / 80) + 1;
  ASSERT_EQ(wcspih(const_cast<char*>(header.data()), cards, WCSHDR_all, 0, &rejected, &count, &wcs), 0);
  ASSERT_EQ(wcsset(wcs), 0);
  // Over the frame: WCSLIB's sky at a pixel against the truth that drew the picture.
  double sum = 0.0;
  int points = 0;
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 4; ++j) {
      const double x = 2999.0 * i / 6, y = 1999.0 * j / 4;
      double pixel[2] = {x + 1, y + 1}, image[2], phi, theta, world[2];
      int stat[1];
      ASSERT_EQ(wcsp2s(wcs, 1, 2, pixel, image, &phi, &theta, world, stat), 0);
      double tr = 0, td = 0;
      SkyAt(TheScene().Truth, x, y, tr, td);
      sum += std::pow(solve::SkyDistance(tr, td, world[0] * Degree, world[1] * Degree) / Arcsecond, 2);
      ++points;
    }
  wcsvfree(&count, &wcs);
  const double rms = std::sqrt(sum / points);
  std::printf("--solve on a 6 MP picture at 20\"/pixel, 1 %% barrel: the .wcs %.3f\" rms over the frame\n", rms);
  EXPECT_LT(rms, 1.0);
}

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
  EXPECT_GE(o["sip_order"].toInt(), 2);
  EXPECT_GT(o["log10_odds"].toDouble(), 9.0);
  EXPECT_NEAR(o["scale_arcsec_per_pixel"].toDouble(), 20.0, 0.2);
  EXPECT_NEAR(o["centre_ra_deg"].toDouble(), 5.2 / Degree, 0.01);
  EXPECT_NEAR(o["centre_dec_deg"].toDouble(), 0.4 / Degree, 0.01);
  EXPECT_EQ(o["stars"].toArray().size(), o["stars_identified"].toInt() + o["stars_rejected"].toInt());
}

struct RefusalCase {
  const char* Name;
  int Status;
  const char* Message;  // a part of the message on standard error
  void (*Change)(SolveRequest&);
};

const RefusalCase Refusals[] = {
    {"no_near", SolveWrongArguments, "--solve needs --near", [](SolveRequest& r) { r.nearRaHours.reset(); }},
    {"ra_beyond_24h", SolveWrongArguments, "right ascension", [](SolveRequest& r) { r.nearRaHours = 24.5; }},
    {"radius_zero", SolveWrongArguments, "radius", [](SolveRequest& r) { r.nearRadiusDeg = 0.0; }},
    {"scale_reversed", SolveWrongArguments, "--scale", [](SolveRequest& r) { r.scaleLow = 30.0; r.scaleHigh = 10.0; }},
    {"no_picture", SolveWrongArguments, "cannot read the picture", [](SolveRequest& r) { r.picture += ".missing"; }},
    {"field_elsewhere", SolveNotSolved, "not solved", [](SolveRequest& r) { r.nearDecDeg = *r.nearDecDeg + 25.0; r.nearRadiusDeg = 3.0; }},
    {"scale_three_times_off", SolveNotSolved, "not solved", [](SolveRequest& r) { r.scaleLow = 55.0; r.scaleHigh = 70.0; }},
    {"no_catalogue", SolveNotSolved, "kstars-data", [](SolveRequest&) { setenv("MOON_STAR_CATALOGUE", "/nonexistent/stars.dat", 1); }},
};

class SolveRefusal : public SolveCommandTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SolveRefusal, SaysWhyAndWritesNothing) {
  const RefusalCase& c = GetParam();
  SolveRequest r = Request();
  c.Change(r);
  std::ostringstream out, err;
  EXPECT_EQ(RunSolve(r, out, err), c.Status);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find(c.Message), std::string::npos) << err.str();
  EXPECT_TRUE(std::filesystem::is_empty(output_));
}

INSTANTIATE_TEST_SUITE_P(Cases, SolveRefusal, ::testing::ValuesIn(Refusals),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
