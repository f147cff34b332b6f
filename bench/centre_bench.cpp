// The centre key and the tangent-plane evaluation through platefit's own path.
//   CentreReference: "c" on a star of a 6000 x 4000 JPEG shown at size 1 (the kept picture's
//     values of the window, the grey window, SEP's centroid)
//   CentreMoon: "c" on the Moon of that picture (the plate of the two references, the lit
//     side from the ephemeris, the limb fit on the sky)
//   PlateEvaluationWork: after the third Return, the tangent-plane evaluation, the results
//     file's section and the .wcs header of one measurement
//   MoonPlaceUncertaintyWork: then the uncertainty of its Moon place
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include <QImage>

#include "astro/Spherical.hpp"
#include "platefit/Centre.hpp"
#include "platefit/Evaluation.hpp"
#include "platefit/PlaceUncertainty.hpp"
#include "platefit/PlateEvaluation.hpp"
#include "platefit/ShownPicture.hpp"
#include "bench/BenchWindows.hpp"
#include "tests/measure/SyntheticSky.hpp"
#include "window/MainWindow.hpp"
#include "window/Drawing.hpp"
#include "window/TextTerminal.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path Photo = fs::temp_directory_path() / "centre_bench_6000x4000.jpg";
constexpr int Width = 6000, Height = 4000;
constexpr double Scale = 10.0;  // arc seconds per pixel: a 17 x 11 degree field
const CalendarDate Date{30, 4, 2009};
constexpr double Ut = 20.30;
const double Longitude = 10.0 * RadiansPerDegree, Latitude = 53.55 * RadiansPerDegree;

struct Setup {
  Measurement M;
  Circle Star, Moon;  // the rough circles "c" starts from (displayed = full-size pixels)
};

Setup& TheSetup() {
  static Setup s = [] {
    Setup s;
    SyntheticPhoto photo;
    photo.Width = Width;
    photo.Height = Height;
    SyntheticMoon moon = MoonOfDate(Date, Ut, Longitude, Latitude);
    photo.Plate = CentredPlate(Width, Height, moon.Ra, moon.Dec, Scale, 20.0);
    photo.Moons = {moon};
    const double starPixels[2][2] = {{900.0, 700.0}, {5200.0, 3300.0}};
    Measurement& m = s.M;
    for (int i = 0; i < 2; ++i) {
      SyntheticStar star;
      SkyAtPixel(photo.Plate, starPixels[i][0], starPixels[i][1], star.Ra, star.Dec);
      star.Peak = 180.0;
      star.Fwhm = 2.5;
      photo.Stars.push_back(star);
      m.Refs[std::size_t(i)] = Reference{'s', false, "Star" + std::to_string(i + 1), "", "", {1.0, star.Ra, star.Dec}};
      m.Circles[std::size_t(i)] = Circle{int(starPixels[i][0]) + 2, int(starPixels[i][1]) - 1, 6};
    }
    if (!fs::exists(Photo)) {
      const std::vector<std::uint8_t> rgb = RenderPhoto(photo);
      const QImage image(rgb.data(), Width, Height, Width * 3, QImage::Format_RGB888);
      if (!image.save(QString::fromStdString(Photo.string()), "JPEG", 85)) std::abort();
    }
    m.ObsDate = Date;
    m.TimeUT = Ut;
    m.ObserverPolar = PolarCoords{1.0, Longitude, Latitude};
    m.Pic.Name = m.Pic.Path = Photo.string();
    m.Pic.IsJpeg = true;
    m.Pic.Scale = 1;
    m.Pic.FullWidth = Width;
    m.Pic.FullHeight = Height;
    const double moonRadius = moon.AngularRadius * photo.Plate.PixelsPerRadian;
    s.Star = m.Circles[0];
    s.Moon = Circle{(Width - 1) / 2 + 4, (Height - 1) / 2 - 3, int(std::lround(1.4 * moonRadius))};
    m.Circles[2] = s.Moon;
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

void CentreReferenceKey(benchmark::State& state) {
  StartWindows();
  Setup& s = TheSetup();
  for (auto _ : state) {
    const CentreOutcome o = CentreOnObject(s.M, Target::Ref1, s.Star, ShownPictureSource(s.M.Pic));
    if (!o.Found) state.SkipWithError("star not found");
    benchmark::DoNotOptimize(o.Precise.X);
  }
}

// Argument 1: the limb fitted through the standard air (the flattening undone); 0: without air.
void CentreMoonKey(benchmark::State& state) {
  StartWindows();
  Setup& s = TheSetup();
  Measurement m = s.M;
  if (state.range(0) == 0) m.Air.PressureHpa = 0.0;
  for (auto _ : state) {
    const CentreOutcome o = CentreOnObject(m, Target::Moon, s.Moon, ShownPictureSource(m.Pic));
    if (!o.Found) state.SkipWithError("Moon not found");
    benchmark::DoNotOptimize(o.Precise.X);
  }
}

// Argument 1: through the standard air; 0: --pressure 0 (the refraction's share is the difference).
void PlateEvaluationWork(benchmark::State& state) {
  Setup& s = TheSetup();
  Measurement m = s.M;
  if (state.range(0) == 0) m.Air.PressureHpa = 0.0;
  m.Centres[0] = SubPixelCentre{true, 900.03, 699.98, 0.02};
  m.Centres[1] = SubPixelCentre{true, 5199.96, 3300.02, 0.02};
  m.Centres[2] = SubPixelCentre{true, 2999.51, 1999.47, 0.03};
  const EvaluationState flat = Evaluate(m);
  for (auto _ : state) {
    const PlateEvaluation p = EvaluateOnPlate(m, flat);
    benchmark::DoNotOptimize(PlateSectionLines(m, p));
    benchmark::DoNotOptimize(PlateWcsText(m, p));
  }
}

// After the third Return, beside PlateEvaluationWork: the uncertainty of the tangent-plane
// Moon place (twelve evaluations more, by central differences).
void MoonPlaceUncertaintyWork(benchmark::State& state) {
  Setup& s = TheSetup();
  Measurement m = s.M;
  if (state.range(0) == 0) m.Air.PressureHpa = 0.0;
  m.Centres[0] = SubPixelCentre{true, 900.03, 699.98, 0.02};
  m.Centres[1] = SubPixelCentre{true, 5199.96, 3300.02, 0.02};
  m.Centres[2] = SubPixelCentre{true, 2999.51, 1999.47, 0.03};
  const EvaluationState flat = Evaluate(m);
  const PlateEvaluation p = EvaluateOnPlate(m, flat);
  if (!p.MoonFound) state.SkipWithError("no tangent-plane Moon");
  for (auto _ : state) benchmark::DoNotOptimize(MoonPlaceUncertainty(m, flat, p).Total());
}

}  // namespace

BENCHMARK(CentreReferenceKey)->Unit(benchmark::kMillisecond);
BENCHMARK(CentreMoonKey)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(0);
BENCHMARK(PlateEvaluationWork)->Unit(benchmark::kMicrosecond)->Arg(1)->Arg(0);
BENCHMARK(MoonPlaceUncertaintyWork)->Unit(benchmark::kMicrosecond)->Arg(1)->Arg(0);
BENCHMARK_MAIN();
