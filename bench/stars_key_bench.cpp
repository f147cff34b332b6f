// The window key "a" on a 6000 x 4000 JPEG shown at size 1 (10"/pixel, the Moon and the
// stars of a random catalogue), step by step as the session takes them:
//   CatalogueRead: the first "a" only: a star file of 126 000 lines read
//   WholePictureGrey: the shown picture's full-size values of the whole picture
//   BrightDiscFound: the Moon found as the bright disc on the reduced picture (no circle
//     confirmed yet)
//   StarsSolved: the plate from all stars (detection with the Moon masked, identification
//     with its anchor, TAN + SIP)
//   StarsDrawn: the marks of the matched stars drawn on the window
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>

#include <QImage>

#include "bench/BenchWindows.hpp"
#include "measure/BrightDisc.hpp"
#include "platefit/MeasuredPicture.hpp"
#include "platefit/ShownPicture.hpp"
#include "platefit/StarSolving.hpp"
#include "platefit/StarsDrawing.hpp"
#include "solve/Catalogue.hpp"
#include "tests/measure/SyntheticSky.hpp"
#include "tests/solve/SyntheticField.hpp"
#include "window/Drawing.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path Photo = fs::temp_directory_path() / "stars_key_bench_6000x4000.jpg";
const fs::path StarFile = fs::temp_directory_path() / "stars_key_bench_stars.dat";
constexpr int Width = 6000, Height = 4000;
constexpr double Scale = 10.0;  // arc seconds per pixel: a 17 x 11 degree field
const CalendarDate Date{30, 4, 2009};
constexpr double Ut = 20.30;
const double Longitude = 10.0 * RadiansPerDegree, Latitude = 53.55 * RadiansPerDegree;

struct Setup {
  Measurement M;
  solve::Catalogue Stars;
  PixelCircle Moon;
};

Setup& TheSetup() {
  static Setup s = [] {
    Setup s;
    SyntheticMoon moon = MoonOfDate(Date, Ut, Longitude, Latitude);
    const PlateModel onMoon = CentredPlate(Width, Height, moon.Ra, moon.Dec, Scale, 20.0);
    double ra = 0, dec = 0;
    SkyAtPixel(onMoon, (Width - 1) / 2.0 + 1500, (Height - 1) / 2.0 + 800, ra, dec);
    SyntheticPhoto photo;
    photo.Width = Width;
    photo.Height = Height;
    photo.Plate = CentredPlate(Width, Height, ra, dec, Scale, 20.0);
    photo.Moons = {moon};
    // The whole sky, as many stars as the star file has.
    if (!fs::exists(StarFile)) {
      const solve::Catalogue sky = field::RandomCatalogue(5, 0.0, field::Pi / 2, field::Pi, 126000, 1.0, 9.0);
      std::ofstream file(StarFile);
      for (std::size_t i = 0; i < sky.Stars.size(); ++i) file << field::StarFileLine(sky.Stars[i], int(i)) << "\n";
    }
    s.Stars = solve::LoadCatalogue(StarFile.string()).Stars;
    if (s.Stars.Stars.empty()) std::abort();
    for (const solve::CatalogueStar& c : s.Stars.Stars) {
      const double cosC = std::sin(dec) * std::sin(c.Dec) + std::cos(dec) * std::cos(c.Dec) * std::cos(c.Ra - ra);
      if (cosC < std::cos(15 * RadiansPerDegree)) continue;
      photo.Stars.push_back({c.Ra, c.Dec, 250.0 * std::pow(10.0, -0.4 * (c.Magnitude - 5.5)), 2.6});
    }
    if (!fs::exists(Photo)) {
      const std::vector<std::uint8_t> rgb = RenderPhoto(photo);
      const QImage image(rgb.data(), Width, Height, Width * 3, QImage::Format_RGB888);
      if (!image.save(QString::fromStdString(Photo.string()), "JPEG", 85)) std::abort();
    }
    Measurement& m = s.M;
    m.ObsDate = Date;
    m.TimeUT = Ut;
    m.ObserverPolar = PolarCoords{1.0, Longitude, Latitude};
    m.Air.PressureHpa = 0.0;
    m.Pic.Name = m.Pic.Path = Photo.string();
    m.Pic.IsJpeg = true;
    m.Pic.Scale = 1;
    m.Pic.FullWidth = Width;
    m.Pic.FullHeight = Height;
    const PicturePoint at = ProjectToPicture(photo.Plate, moon.Ra, moon.Dec);
    s.Moon = PixelCircle{at.X, at.Y, moon.AngularRadius * photo.Plate.PixelsPerRadian};
    return s;
  }();
  return s;
}

void StartWindows() {
  static bool shown = false;
  if (shown) return;
  shown = true;
  StartBenchWindows("");
  if (!ShowPicture(TheSetup().M.Pic.Path, 0, 0, true, 1)) std::abort();
}

GreyWindow WholeGrey() {
  const Picture& pic = TheSetup().M.Pic;
  return ShownPictureWindow(pic, PixelRect{0, 0, pic.FullWidth, pic.FullHeight});
}

void CatalogueRead(benchmark::State& state) {
  TheSetup();
  for (auto _ : state) benchmark::DoNotOptimize(solve::LoadCatalogue(StarFile.string()).Stars.Stars.size());
}

void WholePictureGrey(benchmark::State& state) {
  StartWindows();
  for (auto _ : state) {
    const GreyWindow grey = WholeGrey();
    if (grey.Samples.empty()) state.SkipWithError("picture not read");
    benchmark::DoNotOptimize(grey.Samples.data());
  }
}

void BrightDiscFound(benchmark::State& state) {
  StartWindows();
  const GreyWindow grey = WholeGrey();
  for (auto _ : state) {
    const BrightDiscResult disc =
        FindBrightDisc(ReduceGrey(grey.Samples.data(), grey.Width, grey.Height, ReducedPictureSide), std::nullopt);
    if (!disc.Found) state.SkipWithError("no disc");
    benchmark::DoNotOptimize(disc.Circle.X);
  }
}

StarSolution Solved(const GreyWindow& grey) {
  const Setup& s = TheSetup();
  return SolveStarsOfPicture(s.M, grey, s.Moon, s.Stars, ScaleHint{});
}

void StarsSolved(benchmark::State& state) {
  StartWindows();
  const GreyWindow grey = WholeGrey();
  for (auto _ : state) {
    const StarSolution stars = Solved(grey);
    if (!stars.Solved) state.SkipWithError(stars.Reason.c_str());
    benchmark::DoNotOptimize(stars.Observed.RmsPixels);
  }
}

void StarsDrawn(benchmark::State& state) {
  StartWindows();
  const StarSolution stars = Solved(WholeGrey());
  if (!stars.Solved) state.SkipWithError(stars.Reason.c_str());
  state.counters["stars"] = double(stars.Observed.Stars.size());
  for (auto _ : state) DrawStarMarks(TheSetup().M.Pic, stars);
}

}  // namespace

BENCHMARK(CatalogueRead)->Unit(benchmark::kMillisecond);
BENCHMARK(WholePictureGrey)->Unit(benchmark::kMillisecond);
BENCHMARK(BrightDiscFound)->Unit(benchmark::kMillisecond);
BENCHMARK(StarsSolved)->Unit(benchmark::kMillisecond);
BENCHMARK(StarsDrawn)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
