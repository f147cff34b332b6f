// Centring and the tangent-plane solution on a 6000 x 4000 photograph (15 x 10 degrees at
// 9"/pixel, JPEG quality 85): a saturated planet, a star, a gibbous Moon 4 degrees off
// the centre.
//   CentreReference/6000x4000: "c" on a reference: the window cut from the whole picture
//     (luma of RGB), SEP's background and windowed centroid
//   CentreMoon/6000x4000: "c" on the Moon: window, sky plane from a first solution, limb fit
//   SepWindowed: the bare sep_windowed call on the same reference window (its peer)
//   SolvePlateAndMoon: the tangent-plane solution from two references and the Moon's place
#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

extern "C" {
#include <sep.h>
}

#include "astro/Vectors.hpp"
#include "measure/Centring.hpp"
#include "measure/Limb.hpp"
#include "measure/TangentPlane.hpp"
#include "tests/measure/SyntheticSky.hpp"

namespace {

constexpr int Width = 6000, Height = 4000;
constexpr double ArcsecondsPerPixel = 9.0;

// The circles are starting guesses in picture pixels, as a user would leave them. ref1 and ref2
// pair the same two bodies' sky places with their exact projected pixels.
struct Scene {
  SyntheticPhoto photo;
  std::vector<std::uint8_t> rgb;
  PixelCircle planet, star, moon;
  SkyPixel ref1, ref2;
  SyntheticMoon moonSky;
};

// Steps east and north in degrees through a throwaway 3 x 3 plate whose middle pixel is (1, 1).
// 3600 / RadiansPerDegree is 206265 arc seconds, one radian per pixel, so a tangent-plane offset
// is simply the tangent in pixels. East and north both lower the pixel coordinate: 3 degrees east
// gives x = 1 - 0.0524 = 0.9476.
void Offset(double ra, double dec, double east, double north, double& outRa, double& outDec) {
  const PlateModel standard = CentredPlate(3, 3, ra, dec, 3600.0 / RadiansPerDegree, 0.0);
  SkyAtPixel(standard, 1.0 - std::tan(east * RadiansPerDegree), 1.0 - std::tan(north * RadiansPerDegree), outRa,
             outDec);
}

// Rendered once, at the first call, and shared by the benchmarks. Each one calls this before its
// timed loop, so the rendering is not measured.
const Scene& TheScene() {
  static const Scene scene = [] {
    Scene s;
    s.photo.Width = Width;
    s.photo.Height = Height;
    const double ra = 161.0 * RadiansPerDegree, dec = 11.0 * RadiansPerDegree;
    s.photo.Plate = CentredPlate(Width, Height, ra, dec, ArcsecondsPerPixel, 0.0);
    SyntheticPlanet planet;
    Offset(ra, dec, -5.0, 2.0, planet.Ra, planet.Dec);
    planet.RadiusPixels = 6.0;
    planet.Brightness = 900.0;
    SyntheticStar star;
    Offset(ra, dec, 5.0, -2.5, star.Ra, star.Dec);
    star.Peak = 180.0;
    star.Fwhm = 3.0;
    double moonRa = 0.0, moonDec = 0.0;
    // At 9"/pixel a radian is 22918 pixels, so this lies about 1201 pixels left of the centre and
    // 1041 above it.
    Offset(ra, dec, 3.0, 2.6, moonRa, moonDec);
    s.moonSky = MoonWithPhase(moonRa, moonDec, 15.6 / 60.0 * RadiansPerDegree, 0.8, 250.0 * RadiansPerDegree);
    s.photo.Planets = {planet};
    s.photo.Stars = {star};
    s.photo.Moons = {s.moonSky};
    s.photo.Noise = 2.0;
    s.photo.JpegQuality = 85;
    s.rgb = RenderPhoto(s.photo);
    const PicturePoint p = ProjectToPicture(s.photo.Plate, planet.Ra, planet.Dec);
    const PicturePoint q = ProjectToPicture(s.photo.Plate, star.Ra, star.Dec);
    const PicturePoint m = ProjectToPicture(s.photo.Plate, moonRa, moonDec);
    const double moonRadius = s.moonSky.AngularRadius * s.photo.Plate.PixelsPerRadian;
    // The guesses are whole pixels and a little off the true places, so that centring has a
    // distance to cover. The Moon's true radius is 936" / 9 = 104 pixels, and its guess is 1.3
    // times that, 135.
    s.planet = PixelCircle{std::round(p.X + 2), std::round(p.Y - 1), 9};
    s.star = PixelCircle{std::round(q.X - 1), std::round(q.Y + 2), 6};
    s.moon = PixelCircle{std::round(m.X + 4), std::round(m.Y - 3), std::round(1.3 * moonRadius)};
    // Exact pixels, not the shifted guesses, so the plate solutions do not depend on how well
    // centring works.
    s.ref1 = SkyPixel{planet.Ra, planet.Dec, p.X, p.Y};
    s.ref2 = SkyPixel{star.Ra, star.Dec, q.X, q.Y};
    return s;
  }();
  return scene;
}

// Rows are packed without padding, 18000 bytes each.
GreyWindow Cut(const Scene& s, const PixelRect& rect) {
  return CutGreyWindow(s.rgb.data(), Width, Height, 3, std::size_t(Width) * 3, rect);
}

void BM_CentreReference(benchmark::State& state) {
  const Scene& s = TheScene();
  for (auto _ : state) {
    // The cut is inside the loop and counts towards the time.
    const CentringResult r = CentreReference(Cut(s, ReferenceWindowFor(s.star, Width, Height)), s.star);
    if (!r.Found()) state.SkipWithError("not found");
    benchmark::DoNotOptimize(r.X);
  }
}
BENCHMARK(BM_CentreReference)->Name("BM_CentreReference/6000x4000")->Unit(benchmark::kMillisecond);

void BM_CentreMoon(benchmark::State& state) {
  const Scene& s = TheScene();
  // Solved once outside the loop; only the lit side, the cut, the sky plane and the fit are timed.
  // Pixel centres count from 0, so the middle is (2999.5, 1999.5).
  const PlateResult first = SolvePlate(s.ref1, s.ref2, (Width - 1) / 2.0, (Height - 1) / 2.0);
  const PolarCoords sun = VectorToPolar(s.moonSky.SunFromMoon);
  for (auto _ : state) {
    const LitSide lit = BrightLimbInPicture(first.Solution, s.moonSky.Ra, s.moonSky.Dec, sun.Longitude, sun.Latitude);
    const CentringResult r = FitMoonLimb(Cut(s, MoonWindowFor(s.moon, Width, Height)), s.moon,
                                         SkyPlaneAbout(first.Solution, s.moon.X, s.moon.Y), lit);
    if (!r.Found()) state.SkipWithError("not found");
    benchmark::DoNotOptimize(r.X);
  }
}
BENCHMARK(BM_CentreMoon)->Name("BM_CentreMoon/6000x4000")->Unit(benchmark::kMillisecond);

// The peer: SEP's windowed centroid alone, on the reference window with its level removed.
void BM_SepWindowed(benchmark::State& state) {
  const Scene& s = TheScene();
  GreyWindow w = Cut(s, ReferenceWindowFor(s.star, Width, Height));
  std::vector<float> data = w.Samples;
  // sep_windowed takes the samples as they are. A level left in would add weight evenly about the
  // current position and shorten each step of the centroid.
  for (float& v : data) v -= 20.0f;
  // Zeroed, so there is no noise or mask array. The image only points into data, which must
  // outlive it.
  sep_image image{};
  image.data = data.data();
  image.dtype = SEP_TFLOAT;
  image.w = w.Width;
  image.h = w.Height;
  // SEP counts pixels from the window's corner, not the picture's.
  const double x0 = s.star.X - w.Left, y0 = s.star.Y - w.Top;
  for (auto _ : state) {
    double x = 0.0, y = 0.0;
    int iterations = 0;
    short flags = 0;
    // The Gaussian window's sigma is the star's width at half maximum over 2.35: 3.0 / 2.35 = 1.28
    // pixels.
    if (sep_windowed(&image, x0, y0, 3.0 / 2.35, 5, 0, &x, &y, &iterations, &flags) != 0) state.SkipWithError("SEP");
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_SepWindowed)->Unit(benchmark::kMillisecond);

void BM_SolvePlateAndMoon(benchmark::State& state) {
  const Scene& s = TheScene();
  for (auto _ : state) {
    const PlateResult r = SolvePlate(s.ref1, s.ref2, (Width - 1) / 2.0, (Height - 1) / 2.0);
    // Uses the Moon's guessed centre, 5 pixels from the true one; the cost of the conversion
    // matters here, not the place.
    const SkyResult moon = PixelToSky(r.Solution, s.moon.X, s.moon.Y);
    benchmark::DoNotOptimize(moon.Ra);
  }
}
BENCHMARK(BM_SolvePlateAndMoon)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
