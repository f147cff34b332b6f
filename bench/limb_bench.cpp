// The Moon's limb fit on synthetic 6000 x 4000 photographs (24 MP, JPEG quality 85): a
// gibbous Moon (80 % lit) of radius 100 px (9.36"/pixel) and 880 px (1.064"/pixel, a
// telescope of about 1.2 m focal length with 6 micrometre pixels), the lit side from the
// ephemeris or from the picture, an 880 px Moon cut by the frame's left or bottom edge,
// and a 2000 px Moon as high as the frame. The rough
// circle is 4 px off and 1.3 times too large, as a user leaves it before "c"; the fitting
// plane is the sky about the circle through WCSLIB (SkyPlaneAbout), as platefit hands it in.
//   LimbFit/<radius>/<lit side>: FitMoonLimb alone on the window cut once; the counter
//     error_px is the distance of the fitted centre from the true one
//   CutMoonWindow/<radius>: cutting that window from the picture (luma of RGB to float)
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include <benchmark/benchmark.h>

#include "astro/Vectors.hpp"
#include "measure/Centring.hpp"
#include "measure/Limb.hpp"
#include "measure/TangentPlane.hpp"
#include "tests/measure/SyntheticSky.hpp"

namespace {

constexpr int Width = 6000, Height = 4000;
constexpr double MoonAngularRadius = 15.6 / 60.0 * RadiansPerDegree;

struct Scene {
  SyntheticPhoto photo;
  std::vector<std::uint8_t> rgb;
  SyntheticMoon moon;
  PicturePoint truth;
  PixelCircle start;
  PlateSolution plate;
};

// where: the Moon's centre in the picture, as fractions of its width and height.
Scene MakeScene(double radiusPixels, double whereX, double whereY) {
  Scene s;
  const double arcsecPerPixel = MoonAngularRadius / RadiansPerDegree * 3600.0 / radiusPixels;
  const double ra = 161.0 * RadiansPerDegree, dec = 11.0 * RadiansPerDegree;
  s.photo.Width = Width;
  s.photo.Height = Height;
  s.photo.Plate = CentredPlate(Width, Height, ra, dec, arcsecPerPixel, 0.0);
  double moonRa = 0.0, moonDec = 0.0;
  SkyAtPixel(s.photo.Plate, whereX * Width + 0.37, whereY * Height - 0.81, moonRa, moonDec);
  s.moon = MoonWithPhase(moonRa, moonDec, MoonAngularRadius, 0.8, 250.0 * RadiansPerDegree);
  s.photo.Moons = {s.moon};
  s.photo.Noise = 2.0;
  s.photo.Blur = 0.7;
  s.photo.JpegQuality = 85;
  s.rgb = RenderPhoto(s.photo);
  s.truth = ProjectToPicture(s.photo.Plate, moonRa, moonDec);
  s.start = PixelCircle{std::round(s.truth.X + 4.0), std::round(s.truth.Y - 3.0), std::round(1.3 * radiusPixels)};
  const PlateModel& p = s.photo.Plate;
  s.plate = ApproximatePlate(p.CentreRa, p.CentreDec, p.CentreX, p.CentreY, arcsecPerPixel, 0.0);
  return s;
}

// Where the Moon stands: inside the frame, or with its centre 300 px inside the left edge
// (the dark side beyond it; the bright limb points right and a little down) or the bottom
// edge (a third of the lit limb beyond it).
enum class Framing { Inside, CutLeft, CutBottom };

const Scene& SceneOf(int radius, Framing framing) {
  static std::map<std::pair<int, Framing>, Scene> scenes;
  auto found = scenes.find({radius, framing});
  if (found == scenes.end()) {
    const double x = framing == Framing::CutLeft ? 300.0 / Width : 0.45;
    const double y = framing == Framing::CutBottom ? (Height - 300.0) / Height : 0.52;
    found = scenes.emplace(std::make_pair(radius, framing), MakeScene(radius, x, y)).first;
  }
  return found->second;
}

GreyWindow WindowOf(const Scene& s) {
  return CutGreyWindow(s.rgb.data(), Width, Height, 3, std::size_t(Width) * 3,
                       MoonWindowFor(s.start, Width, Height));
}

void BM_LimbFit(benchmark::State& state, int radius, bool litKnown, Framing framing) {
  const Scene& s = SceneOf(radius, framing);
  const GreyWindow window = WindowOf(s);
  LitSide lit;
  if (litKnown) {
    const PolarCoords sun = VectorToPolar(s.moon.SunFromMoon);
    lit = BrightLimbInPicture(s.plate, s.moon.Ra, s.moon.Dec, sun.Longitude, sun.Latitude);
  }
  CentringResult r;
  for (auto _ : state) {
    const CentringResult fitted = FitMoonLimb(window, s.start, SkyPlaneAbout(s.plate, s.start.X, s.start.Y), lit);
    benchmark::DoNotOptimize(&fitted);
    r = fitted;
  }
  if (!r.Found()) {
    state.SkipWithError(CentringReasonText(r.Reason, 2).c_str());
    return;
  }
  state.counters["error_px"] = std::hypot(r.X - s.truth.X, r.Y - s.truth.Y);
  state.counters["radius_px"] = r.R;  // larger than nominal off the centre: sec^2 of the offset
}
BENCHMARK_CAPTURE(BM_LimbFit, 100px/litKnown, 100, true, Framing::Inside)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LimbFit, 100px/fromPicture, 100, false, Framing::Inside)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LimbFit, 880px/litKnown, 880, true, Framing::Inside)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LimbFit, 880px/fromPicture, 880, false, Framing::Inside)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LimbFit, 880px/cutLeft/litKnown, 880, true, Framing::CutLeft)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LimbFit, 880px/cutBottom/litKnown, 880, true, Framing::CutBottom)->Unit(benchmark::kMillisecond);
// A Moon as high as the frame (0.47"/pixel, about 2.6 m focal length): 80 px of it beyond the bottom.
BENCHMARK_CAPTURE(BM_LimbFit, 2000px/fillsTheFrame/litKnown, 2000, true, Framing::Inside)->Unit(benchmark::kMillisecond);

void BM_CutMoonWindow(benchmark::State& state, int radius) {
  const Scene& s = SceneOf(radius, Framing::Inside);
  for (auto _ : state) {
    const GreyWindow w = WindowOf(s);
    benchmark::DoNotOptimize(w.Samples.data());
  }
}
BENCHMARK_CAPTURE(BM_CutMoonWindow, 100px, 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CutMoonWindow, 880px, 880)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
