// The plate solution's steps on realistic input: star detection on a 24 MP photograph
// with the Moon (radius 880 px) masked, in strips over the cores and on one core, beside
// SEP's bare background + extraction of the same picture; the identification and the
// SIP fit of a 24 MP field at 4"/pixel, with the Moon's anchor and with a centre hint;
// blind solving by solve-field of real-sky fields 1, 5 and 20 degrees wide.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" {
#include <sep.h>
}

#include "solve/BlindSolve.hpp"
#include "solve/Identification.hpp"
#include "solve/PlateSolution.hpp"
#include "solve/StarList.hpp"
#include "solve/TangentFit.hpp"
#include "tests/measure/SyntheticSky.hpp"
#include "tests/solve/SyntheticField.hpp"

namespace {

using namespace field;

// At 4 arc seconds per pixel the frame covers 24000" by 16000", about 6.7 by 4.4 degrees.
constexpr int Width = 6000, Height = 4000;
constexpr double Scale = 4.0;
// In radians: about 114.6 and 17.2 degrees.
constexpr double CentreRa = 2.0, CentreDec = 0.3;
// In pixels. The disc spans x 3320 to 5080 and y 920 to 2680, so it lies wholly inside the frame.
constexpr double MoonX = 4200, MoonY = 1800, MoonRadius = 880;

// Built on the first call and then shared, so the rendered photograph and the synthetic fields see
// the same stars. The count is 3 per square degree times the cap's share of the sky's 41253 square
// degrees: (1 - cos 12°) / 2 is about 0.0109, which gives 1352 stars. The 12 degree cap must hold
// the reference searches of MakeField, which extend up to about 11.4 degrees from the centre; a
// smaller cap would leave them short of stars at the edge.
const solve::Catalogue& Sky() {
  static const solve::Catalogue sky =
      RandomCatalogue(5, CentreRa, CentreDec, 12 * Degree, int(3.0 * 41253 * (1 - std::cos(12 * Degree)) / 2));
  return sky;
}

// The optical point lies off the plate centre, so the distortion is not symmetric about the middle
// of the frame. DistortionFor is handed the whole camera and therefore comes last, after the plate
// and the optical point are set.
Camera TheCamera() {
  Camera c;
  c.Width = Width;
  c.Height = Height;
  c.Plate = CentredPlate(Width, Height, CentreRa, CentreDec, Scale, 30.0);
  c.OpticalX = c.Plate.CentreX + 200;
  c.OpticalY = c.Plate.CentreY - 100;
  c.K = DistortionFor(c, 0.005);
  return c;
}

// Rendered once, on the first call. Both detection benchmarks call it before their loops, which
// keeps the rendering out of their times and gives them the same pixels.
const std::vector<float>& Photo() {
  static const std::vector<float> grey = [] {
    const Camera c = TheCamera();
    SyntheticPhoto photo;
    photo.Width = Width;
    photo.Height = Height;
    photo.Plate = c.Plate;
    photo.Lens = [c](const PicturePoint& p) { return Lens(c, p); };
    for (const solve::CatalogueStar& s : Sky().Stars) {
      // The usual magnitude law, pinned at 250 for magnitude 5.5: magnitude 8.0 gives 25, and 10.5
      // gives 2.5.
      photo.Stars.push_back({s.Ra, s.Dec, 250.0 * std::pow(10.0, -0.4 * (s.Magnitude - 5.5)), 2.6});
    }
    double ra = 0, dec = 0;
    // The Moon is placed by sky position, so the pixel is first turned into a place on the sky,
    // using the plate alone without the lens.
    SkyAtPixel(c.Plate, MoonX, MoonY, ra, dec);
    // The radius goes from pixels through arc seconds to radians: 880 * 4 / 206264.8 is about
    // 0.0171.
    photo.Moons.push_back(MoonWithPhase(ra, dec, MoonRadius * Scale / 206264.8, 0.6, 2.0));
    const std::vector<std::uint8_t> rgb = RenderPhoto(photo);
    std::vector<float> g(std::size_t(Width) * Height);
    // Only the first of the three colour bytes of each pixel is kept, so the values stay within 0
    // to 255, the range that SaturationLevel in Options refers to.
    for (std::size_t i = 0; i < g.size(); ++i) g[i] = rgb[3 * i];
    return g;
  }();
  return grey;
}

// The mask's radius is 880 * 1.15 + 30 = 1042 pixels, 162 beyond the limb, so the Moon's edge is
// covered as well as its disc.
solve::DetectionOptions Options(int strips) {
  solve::DetectionOptions o;
  o.SaturationLevel = 255.0;
  o.Strips = strips;
  o.Masks.push_back({MoonX, MoonY, MoonRadius * 1.15 + 30});
  return o;
}

void BM_DetectStars(benchmark::State& state) {
  const std::vector<float>& grey = Photo();
  const solve::DetectionOptions o = Options(int(state.range(0)));
  std::size_t found = 0;
  for (auto _ : state) {
    const solve::StarList list = solve::DetectStars(grey.data(), Width, Height, o);
    found = list.Stars.size();
    benchmark::DoNotOptimize(list.Stars.data());
  }
  state.counters["stars"] = double(found);
}
// Argument 0 spreads the strips over the cores, 1 stays on one core. Wall time is reported because
// the main thread's processor time would miss work done on other threads.
BENCHMARK(BM_DetectStars)->Name("BM_DetectStars/6000x4000/strips")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// SEP alone on the whole picture, Moon left in: background, subtraction, extraction.
void BM_SepBare(benchmark::State& state) {
  const std::vector<float>& grey = Photo();
  std::vector<float> data(grey.size());
  int found = 0;
  for (auto _ : state) {
    // The background is subtracted in place below, so each iteration needs a new copy of the
    // pixels. The copy counts in the time.
    data = grey;
    sep_image image{};
    image.data = data.data();
    image.dtype = SEP_TFLOAT;
    image.w = Width;
    image.h = Height;
    sep_bkg* bkg = nullptr;
    // The background is estimated in tiles of 64 x 64 pixels and smoothed by a 3 x 3 median filter
    // over the tiles.
    sep_background(&image, 64, 64, 3, 3, 0.0, &bkg);
    sep_bkg_subarray(bkg, data.data(), SEP_TFLOAT);
    // The threshold in sep_extract is relative, so this noise value sets the real limit: 5 times
    // the global background rms. The subtraction must come before the extraction, as the limit is
    // measured from zero.
    image.noiseval = sep_bkg_globalrms(bkg);
    image.noise_type = SEP_NOISE_STDDEV;
    static const float kernel[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    sep_catalog* catalog = nullptr;
    // With the Moon left in, one object can take a great many pixels: a full disc of radius 880
    // covers about 2.4 million. The pixel stack has to hold them, or the extraction stops with an
    // error.
    sep_set_extract_pixstack(8000000);
    sep_set_sub_object_limit(4096);
    if (sep_extract(&image, 5.0f, SEP_THRESH_REL, 3, kernel, 3, 3, SEP_FILTER_CONV, 32, 0.005, 1, 1.0, &catalog) == 0) {
      found = catalog->nobj;
      sep_catalog_free(catalog);
    }
    sep_bkg_free(bkg);
  }
  state.counters["objects"] = found;
}
BENCHMARK(BM_SepBare)->Name("BM_SepBare/6000x4000/moon_left_in")->Unit(benchmark::kMillisecond)->UseRealTime();

struct Field {
  Detections Seen;
  std::vector<solve::ReferenceStar> Refs;
  solve::IdentificationRequest Request;
};

// Prepares one identification without rendering: simulated detections, the search request and the
// reference stars. The anchor variant searches around the Moon's known place; the other gets a
// hint that is deliberately off the true centre.
Field MakeField(bool anchor) {
  Field f;
  const Camera c = TheCamera();
  f.Seen = Detect(Sky(), c, DetectionPlan{});
  f.Request.Width = Width;
  f.Request.Height = Height;
  // The scale is left open from 3.2 to 5.0 arc seconds per pixel around the true 4.0.
  f.Request.ScaleLow = Scale * 0.8;
  f.Request.ScaleHigh = Scale * 1.25;
  if (anchor) {
    solve::MoonAnchor a;
    a.X = MoonX;
    a.Y = MoonY;
    SkyAt(c, a.X, a.Y, a.Ra, a.Dec);
    f.Request.Anchor = a;
    f.Request.NearRa = a.Ra;
    f.Request.NearDec = a.Dec;
    // No point of the frame is farther from its centre than half the diagonal, so the centre must
    // lie within this distance of the Moon. At the largest scale that is 3606 pixels * 5", about
    // 5.0 degrees.
    f.Request.NearRadius = 0.5 * std::hypot(Width, Height) * f.Request.ScaleHigh * Arcsecond;
  } else {
    // The hint misses the centre by about 2.2 degrees, since 2 degrees of right ascension shrink
    // to 1.9 at this declination; the 3 degree radius still contains the truth.
    f.Request.NearRa = CentreRa + 2 * Degree;
    f.Request.NearDec = CentreDec - 1 * Degree;
    f.Request.NearRadius = 3 * Degree;
  }
  // The centre may lie a full NearRadius from the hint and a corner half a diagonal beyond that,
  // so the references must reach the sum: 8.0 degrees with the hint, 10.0 with the anchor.
  const double reach = f.Request.NearRadius + 0.5 * std::hypot(Width, Height) * f.Request.ScaleHigh * Arcsecond;
  f.Refs = solve::ReferenceStarsNear(Sky(), f.Request.NearRa, f.Request.NearDec, reach, 99, 2000);
  return f;
}

void BM_Identify(benchmark::State& state) {
  const Field f = MakeField(state.range(0) != 0);
  bool solved = false;
  for (auto _ : state) {
    const solve::Identification id = solve::Identify(f.Seen.Stars, f.Refs, f.Request);
    solved = id.Solved;
    benchmark::DoNotOptimize(id.Matches.data());
  }
  // Without this check, a search that gives up early would pass for a fast one.
  if (!solved) state.SkipWithError("not solved");
}
BENCHMARK(BM_Identify)->Name("BM_Identify/24MP_4as/anchor")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Identify)->Name("BM_Identify/24MP_4as/near_2deg")->Arg(0)->Unit(benchmark::kMillisecond);

// The identification runs once, untimed, because FitPlate needs its matches and centre; the loop
// measures the fit alone.
void BM_FitPlate(benchmark::State& state) {
  const Field f = MakeField(true);
  const solve::Identification id = solve::Identify(f.Seen.Stars, f.Refs, f.Request);
  if (!id.Solved) {
    state.SkipWithError("not solved");
    return;
  }
  for (auto _ : state) {
    const solve::PlateFit fit = solve::FitPlate(f.Seen.Stars, f.Refs, id.Matches, Width, Height, id.CentreRa, id.CentreDec);
    benchmark::DoNotOptimize(fit.Solution.A.data());
  }
}
BENCHMARK(BM_FitPlate)->Name("BM_FitPlate/24MP_4as/SIP_by_held_out_stars")->Unit(benchmark::kMillisecond);

// The same star list of the real sky (the installed kstars-data catalogue through a
// 24 MP camera at 4"/pixel with 0.5 % distortion, stars to V 8.5) solved by this
// program and by the field's standard solver, astrometry.net's solve-field with its
// Tycho-2 index files, run as a separate process on an xy-list (as a user would run it,
// so its time includes starting and loading its index).
struct RealField {
  // Stays false until the last step of Real() has succeeded; until then Why holds the reason for
  // users to show.
  bool Ok = false;
  std::string Why;
  solve::Catalogue Stars;
  std::vector<solve::DetectedStar> Detected;
  std::vector<solve::ReferenceStar> Refs;
  solve::IdentificationRequest Request;
  std::string XyList;
};

constexpr double RealRa = 84.0 * Degree, RealDec = 22.0 * Degree;

// Loads the catalogue and prepares the field once per process. Each early return leaves Ok false,
// so callers must test it before using the rest.
const RealField& Real() {
  static const RealField field = [] {
    RealField f;
    const std::string path = solve::FindCatalogueFile();
    if (path.empty()) {
      f.Why = "no star catalogue installed (kstars-data)";
      return f;
    }
    solve::CatalogueLoad load = solve::LoadCatalogue(path);
    if (!load.Ok()) {
      f.Why = load.Problem;
      return f;
    }
    f.Stars = std::move(load.Stars);
    Camera c;
    c.Width = Width;
    c.Height = Height;
    c.Plate = CentredPlate(Width, Height, RealRa, RealDec, Scale, 30.0);
    c.OpticalX = c.Plate.CentreX + 200;
    c.OpticalY = c.Plate.CentreY - 100;
    c.K = DistortionFor(c, 0.005);
    DetectionPlan plan;
    plan.MagnitudeLimit = 8.5;
    f.Detected = Detect(f.Stars, c, plan).Stars;
    f.Request.Width = Width;
    f.Request.Height = Height;
    f.Request.ScaleLow = Scale * 0.8;
    f.Request.ScaleHigh = Scale * 1.25;
    // The hint is off by about 1.7 degrees in all, within the 3 degree search radius.
    f.Request.NearRa = RealRa + 1.5 * Degree;
    f.Request.NearDec = RealDec - 1.0 * Degree;
    f.Request.NearRadius = 3 * Degree;
    const double reach = f.Request.NearRadius + 0.5 * std::hypot(Width, Height) * f.Request.ScaleHigh * Arcsecond;
    f.Refs = solve::ReferenceStarsNear(f.Stars, f.Request.NearRa, f.Request.NearDec, reach, 99, 2000);
    // The xy-list, as the blind solve writes it.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("solve-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    f.XyList = (folder / "field.xyls").string();
    // All detections are written, so solve-field gets the same stars that Identify gets from
    // Detected.
    if (const std::string problem = solve::WriteXyList(f.XyList, f.Detected, f.Detected.size()); !problem.empty()) {
      f.Why = problem;
      return f;
    }
    f.Ok = true;
    return f;
  }();
  return field;
}

// One iteration covers identification and fit together, and the result counts as solved only when
// both succeed.
void BM_IdentifyRealSky(benchmark::State& state) {
  const RealField& f = Real();
  if (!f.Ok) {
    state.SkipWithError(f.Why.c_str());
    return;
  }
  bool solved = false;
  for (auto _ : state) {
    const solve::Identification id = solve::Identify(f.Detected, f.Refs, f.Request);
    const solve::PlateFit fit = solve::FitPlate(f.Detected, f.Refs, id.Matches, Width, Height, id.CentreRa, id.CentreDec);
    solved = id.Solved && fit.Ok;
    benchmark::DoNotOptimize(fit.Solution.A.data());
  }
  if (!solved) state.SkipWithError("not solved");
  state.counters["stars"] = double(f.Detected.size());
}
BENCHMARK(BM_IdentifyRealSky)->Name("BM_IdentifyAndFit/real_sky_24MP_4as/near_2deg")->Unit(benchmark::kMillisecond);

void BM_SolveFieldPeer(benchmark::State& state) {
  const RealField& f = Real();
  if (!f.Ok) {
    state.SkipWithError(f.Why.c_str());
    return;
  }
  if (access("/usr/bin/solve-field", X_OK) != 0) {
    state.SkipWithError("astrometry.net's solve-field is not installed");
    return;
  }
  const std::string folder = std::filesystem::path(f.XyList).parent_path().string();
  char command[2048];
  // Gives solve-field the same hint and scale range as Identify, converted from radians to
  // degrees: 85.5 and 21.0, with 3.20 to 5.00 arc seconds per pixel. Its output is discarded, so
  // success is read from the marker file it leaves in the folder.
  std::snprintf(command, sizeof command,
                "solve-field --overwrite --no-plots --no-verify --x-column X --y-column Y --sort-column FLUX "
                "--width %d --height %d --scale-units arcsecperpix --scale-low %.2f --scale-high %.2f "
                "--ra %.5f --dec %.5f --radius 3 --tweak-order 3 --crpix-center --cpulimit 120 "
                "--dir '%s' '%s' > /dev/null 2>&1",
                Width, Height, f.Request.ScaleLow, f.Request.ScaleHigh, f.Request.NearRa / Degree,
                f.Request.NearDec / Degree, folder.c_str(), f.XyList.c_str());
  bool solved = false;
  for (auto _ : state) {
    // A marker left by an earlier iteration would make a failed run look solved, so it is removed
    // before each start.
    std::filesystem::remove(folder + "/field.solved");
    benchmark::DoNotOptimize(std::system(command));
    solved = std::filesystem::exists(folder + "/field.solved");
  }
  if (!solved) state.SkipWithError("solve-field did not solve the list");
}
// The work happens in a child process, whose processor time is not counted here, hence wall time.
BENCHMARK(BM_SolveFieldPeer)->Name("BM_SolveFieldPeer/real_sky_24MP_4as/near_2deg")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Blind solving as `platefit --solve` without --near does it: the star list of a real-sky
// field (the installed catalogue, stars to V 9, through a camera with 0.5 % distortion) handed to solve-field with the whole scale range 1..200"/pixel and its CPU
// limit; the time includes starting it and loading its index files.
struct BlindField {
  // Unlike the field constants above, these are degrees and must be multiplied by Degree before
  // use.
  double Ra, Dec;     // degrees
  int Width, Height;  // pixels
  double Scale;       // arc seconds per pixel
};

// The Pleiades 1 degree square and 1 x 0.67 degrees, Orion's belt 5 x 3.3 degrees,
// Taurus and Orion 20 x 13 degrees.
constexpr BlindField BlindFields[] = {{56.75, 24.12, 2000, 2000, 1.8},
                                      {56.75, 24.12, 3000, 2000, 1.2},
                                      {83.5, -1.0, 3000, 2000, 6.0},
                                      {84.0, 12.0, 3000, 2000, 24.0}};

// Each field is simulated from the catalogue that Real() loaded, so that must have succeeded too.
// Finding the solver comes first, which avoids loading the catalogue when there is nothing to run.
void BM_BlindSolve(benchmark::State& state) {
  const BlindField& b = BlindFields[state.range(0)];
  // getenv returns null when the variable is not set, and a string cannot be built from null.
  const char* path = std::getenv("PATH");
  const solve::BlindSolver solver = solve::FindBlindSolver(path != nullptr ? path : "");
  if (!solver.Ok()) {
    state.SkipWithError(solver.Problem.c_str());
    return;
  }
  const RealField& f = Real();
  if (!f.Ok) {
    state.SkipWithError(f.Why.c_str());
    return;
  }
  Camera c;
  c.Width = b.Width;
  c.Height = b.Height;
  c.Plate = CentredPlate(c.Width, c.Height, b.Ra * Degree, b.Dec * Degree, b.Scale, 30.0);
  c.OpticalX = c.Plate.CentreX + 100;
  c.OpticalY = c.Plate.CentreY - 50;
  c.K = DistortionFor(c, 0.005);
  const std::vector<solve::DetectedStar> stars = Detect(f.Stars, c, DetectionPlan{}).Stars;
  // Only the picture's size is filled in; neither the true place nor the true scale is passed on.
  solve::BlindRequest request;
  request.Width = c.Width;
  request.Height = c.Height;
  // Declared outside the loop so that the last solution can be compared with the simulated camera
  // afterwards.
  solve::BlindSolution solution;
  for (auto _ : state) {
    solution = solve::SolveBlind(solver, stars, request);
    benchmark::DoNotOptimize(solution.Matches.data());
  }
  state.counters["stars"] = double(stars.size());
  if (!solution.Solved) {
    state.SkipWithError(solution.Problem.c_str());
    return;
  }
  state.counters["matched"] = double(solution.Matches.size());
  state.counters["centre_error_arcsec"] =
      solve::SkyDistance(solution.CentreRa, solution.CentreDec, c.Plate.CentreRa, c.Plate.CentreDec) / Arcsecond;
  // Signed: a solved scale of 1.818 against a true 1.8 gives +1.0.
  state.counters["scale_error_percent"] = 100.0 * (solution.Scale / b.Scale - 1.0);
}
// The argument is the index into BlindFields, so the names here must follow the order of that
// table. Here 2000 pixels * 1.8" make 3600", the 1 degree of the name.
BENCHMARK(BM_BlindSolve)->Name("BM_BlindSolve/real_sky/1x1deg_4MP")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_BlindSolve)->Name("BM_BlindSolve/real_sky/1x0.67deg_6MP")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_BlindSolve)->Name("BM_BlindSolve/real_sky/5x3.3deg_6MP")->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_BlindSolve)->Name("BM_BlindSolve/real_sky/20x13deg_6MP")->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
