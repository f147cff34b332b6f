// platefit --measure on 24 MP photographs (6000 x 4000 JPEG, two stars and the Moon,
// rendered by the tests' synthetic sky):
//   DecodeForMeasuring: the picture read as the command reads it (picture/'s loader, the
//     reduced copy for the Moon's search)
//   MeasureOnePicture: the whole measurement of one picture on one core: decoding, tags,
//     the two references and the Moon centred, the evaluation, the files' bytes
//   MeasureManyPictures/N: 100 such pictures (their EXIF times a second apart) measured and
//     written by RunMeasure with N jobs (1, 4 and one per core); compare the pictures per
//     second of N jobs with 1.
//   MeasureWithTheStars: one 24 MP photograph of a sky of stars (a random catalogue as dense
//     as the real one, 0.5 % pincushion, JPEG 85) measured by RunMeasure without
//     references: the plate from all stars (detection, identification with the Moon's
//     anchor, TAN + SIP) and the files written. On one core: run the program under
//     `taskset -c 0`.
// The benchmarks with references run without a star catalogue, the two references alone.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <benchmark/benchmark.h>

#include <QImage>

#include "astro/CivilTime.hpp"
#include "astro/Spherical.hpp"
#include "platefit/CommandMeasurement.hpp"
#include "platefit/MeasureRun.hpp"
#include "platefit/MeasuredPicture.hpp"
#include "tests/measure/SyntheticSky.hpp"
#include "tests/picture/ExifFiles.hpp"
#include "tests/solve/SyntheticField.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path Folder = fs::temp_directory_path() / "measure_command_bench";
constexpr int Width = 6000, Height = 4000;
constexpr double Scale = 10.0;  // arc seconds per pixel
const CalendarDate Date{30, 4, 2009};
constexpr double Ut = 20.30;
constexpr int ManyPictures = 100;

struct Setup {
  MeasureRequest Request;
  std::string Photo;
  std::vector<std::string> Many;
};

Setup& TheSetup() {
  static Setup s = [] {
    Setup s;
    fs::create_directories(Folder);
    SyntheticPhoto photo;
    photo.Width = Width;
    photo.Height = Height;
    SyntheticMoon moon = MoonOfDate(Date, Ut, 10.0 * RadiansPerDegree, 53.55 * RadiansPerDegree);
    photo.Plate = CentredPlate(Width, Height, moon.Ra, moon.Dec, Scale, 20.0);
    photo.Moons = {moon};
    const double starPixels[2][2] = {{900.0, 700.0}, {5200.0, 3300.0}};
    MeasureRequest& r = s.Request;
    for (int i = 0; i < 2; ++i) {
      SyntheticStar star;
      SkyAtPixel(photo.Plate, starPixels[i][0], starPixels[i][1], star.Ra, star.Dec);
      star.Peak = 180.0;
      star.Fwhm = 2.5;
      photo.Stars.push_back(star);
      r.Refs.push_back(ReferenceRequest{"Star" + std::to_string(i + 1), true, star.Ra / RadiansPerDegree / 15.0,
                                        star.Dec / RadiansPerDegree, starPixels[i][0] + 3, starPixels[i][1] - 2});
    }
    r.Site = SiteRequest{53.55, 10.0, false, 0.0};
    r.TimeUtc = MillisecondsOf(CivilTime{2009, 4, 30, 20, 30, 0});
    r.Observer = "Bench";
    r.Place = "Hamburg";
    s.Photo = (Folder / "photo.jpg").string();
    if (!fs::exists(s.Photo)) {
      const std::vector<std::uint8_t> rgb = RenderPhoto(photo);
      const QImage image(rgb.data(), Width, Height, Width * 3, QImage::Format_RGB888);
      if (!image.save(QString::fromStdString(s.Photo), "JPEG", 85)) std::abort();
    }
    std::ifstream in(s.Photo, std::ios::binary);
    const std::string jpeg((std::istreambuf_iterator<char>(in)), {});
    for (int i = 0; i < ManyPictures; ++i) {
      exiffiles::CameraTags tags;
      char clock[32];
      std::snprintf(clock, sizeof clock, "2009:04:30 20:%02d:%02d", 30 + i / 60, i % 60);
      tags.DateTimeOriginal = clock;
      tags.OffsetTimeOriginal = "+00:00";
      s.Many.push_back((Folder / ("many-" + std::to_string(i) + ".jpg")).string());
      if (!fs::exists(s.Many.back())) std::ofstream(s.Many.back(), std::ios::binary) << exiffiles::WithExif(jpeg, tags);
    }
    return s;
  }();
  return s;
}

// The sky of stars about the Moon and its catalogue file.
struct StarsSetup {
  MeasureRequest Request;
  std::string Catalogue;
};

StarsSetup& TheStars() {
  static StarsSetup s = [] {
    StarsSetup s;
    fs::create_directories(Folder);
    constexpr double scale = 4.0;
    const SyntheticMoon moon = MoonOfDate(Date, Ut, 10.0 * RadiansPerDegree, 53.55 * RadiansPerDegree);
    field::Camera camera;
    camera.Width = Width;
    camera.Height = Height;
    const PlateModel aboutMoon = CentredPlate(Width, Height, moon.Ra, moon.Dec, scale, 20.0);
    double ra = 0, dec = 0;
    SkyAtPixel(aboutMoon, 0.3 * Width, 0.6 * Height, ra, dec);
    camera.Plate = CentredPlate(Width, Height, ra, dec, scale, 20.0);
    camera.OpticalX = camera.Plate.CentreX + 150;
    camera.OpticalY = camera.Plate.CentreY - 100;
    camera.K = field::DistortionFor(camera, 0.005);
    const double reach = 0.5 * std::hypot(Width, Height) * scale / 3600.0 * RadiansPerDegree + 2 * RadiansPerDegree;
    const solve::Catalogue stars =
        field::RandomCatalogue(5, ra, dec, reach, int(3.0 * 41253 * (1 - std::cos(reach)) / 2), 1.5, 9.0);
    s.Catalogue = (Folder / "stars.dat").string();
    {
      std::ofstream file(s.Catalogue);
      for (std::size_t i = 0; i < stars.Stars.size(); ++i) file << field::StarFileLine(stars.Stars[i], int(i)) << "\n";
    }
    MeasureRequest& r = s.Request;
    r.Site = SiteRequest{53.55, 10.0, false, 0.0};
    r.TimeUtc = MillisecondsOf(CivilTime{2009, 4, 30, 20, 30, 0});
    r.Observer = "Bench";
    r.Place = "Stars";
    r.Air.PressureHpa = 0.0;
    r.Pictures = {(Folder / "stars.jpg").string()};
    r.OutputDir = (Folder / "out-stars").string();
    fs::create_directories(r.OutputDir);
    if (!fs::exists(r.Pictures[0])) {
      SyntheticPhoto photo;
      photo.Width = Width;
      photo.Height = Height;
      photo.Plate = camera.Plate;
      photo.Lens = [camera](const PicturePoint& p) { return field::Lens(camera, p); };
      for (const solve::CatalogueStar& c : stars.Stars)
        photo.Stars.push_back({c.Ra, c.Dec, 250.0 * std::pow(10.0, -0.4 * (c.Magnitude - 5.5)), 2.6});
      photo.Moons = {moon};
      const std::vector<std::uint8_t> rgb = RenderPhoto(photo);
      const QImage image(rgb.data(), Width, Height, Width * 3, QImage::Format_RGB888);
      if (!image.save(QString::fromStdString(r.Pictures[0]), "JPEG", 85)) std::abort();
    }
    return s;
  }();
  return s;
}

void MeasureWithTheStars(benchmark::State& state) {
  const StarsSetup& s = TheStars();
  setenv("MOON_STAR_CATALOGUE", s.Catalogue.c_str(), 1);
  for (auto _ : state) {
    std::ostringstream out, err;
    if (RunMeasure(s.Request, out, err, false) != 0) state.SkipWithError(err.str().c_str());
    benchmark::DoNotOptimize(out.str().data());
  }
  setenv("MOON_STAR_CATALOGUE", "/nonexistent/stars.dat", 1);
}

void DecodeForMeasuring(benchmark::State& state) {
  const Setup& s = TheSetup();
  for (auto _ : state) {
    const MeasuredPicture p = LoadMeasuredPicture(s.Photo);
    if (!p.Ok) state.SkipWithError(p.Problem.c_str());
    benchmark::DoNotOptimize(p.Values.Reduced.Values.data());
  }
}

void MeasureOnePicture(benchmark::State& state) {
  const Setup& s = TheSetup();
  for (auto _ : state) {
    const MeasuredPicture p = LoadMeasuredPicture(s.Photo);
    const PictureTags tags = ReadPictureTags(s.Photo);
    const PictureOrigin origin = TimeAndSiteOf(s.Request, tags);
    std::string problem;
    const Measurement m =
        MeasurementFor(s.Request, s.Photo, origin, tags, p.Values.Width, p.Values.Height, p.SizeAsked, problem);
    const CommandMeasurement c = MeasureOnPicture(m, s.Request, p.Values);
    if (!c.Measured) state.SkipWithError(c.Problem.c_str());
    benchmark::DoNotOptimize(c.ResultsBytes.data());
  }
}

void MeasureManyPictures(benchmark::State& state) {
  const Setup& s = TheSetup();
  MeasureRequest r = s.Request;
  r.TimeUtc.reset();  // each picture's own
  r.Pictures = s.Many;
  r.Jobs = int(state.range(0));
  r.OutputDir = (Folder / ("out-" + std::to_string(r.Jobs))).string();
  fs::create_directories(r.OutputDir);
  for (auto _ : state) {
    std::ostringstream out, err;
    KeepPictureBuffersInTheHeap();  // as platefit --measure does
    if (RunMeasure(r, out, err, false) != 0) state.SkipWithError(err.str().c_str());
  }
  state.counters["pictures_per_s"] =
      benchmark::Counter(double(ManyPictures) * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(DecodeForMeasuring)->Unit(benchmark::kMillisecond);
BENCHMARK(MeasureWithTheStars)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MeasureOnePicture)->Unit(benchmark::kMillisecond);
BENCHMARK(MeasureManyPictures)
    ->Arg(1)
    ->Arg(4)
    ->Apply([](benchmark::internal::Benchmark* b) {
      if (const unsigned cores = std::thread::hardware_concurrency(); cores > 4) b->Arg(int(cores));
    })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
  setenv("MOON_STAR_CATALOGUE", "/nonexistent/stars.dat", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
