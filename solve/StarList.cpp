/*
 * Cuts a grey picture into overlapping horizontal strips and searches them for stars in parallel
 * with SEP. DetectStars settles the saturation level and the strip limits, runs SearchStrip for
 * each strip, then joins the results, sorts them by flux and cuts the list to the allowed length.
 * SearchStrip masks its rows, subtracts the background, extracts objects, then filters and
 * measures them. The threads only read the picture and the options, and each strip writes its own
 * slot of the results, so no lock is needed.
 */
#include "solve/StarList.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

extern "C" {
#include <sep.h>
}

namespace solve {

namespace {

constexpr int BackgroundTile = 64;   // pixels, SEP's usual mesh
constexpr int StripOverlap = 48;     // rows shared with each neighbouring strip
constexpr double SaturatedShare = 0.995;
// Below this rms radius (pixels) the light sits in one or two samples: a hot pixel or a
// cosmic ray, never a star seen through a lens.
constexpr double SmallestStarSize = 0.45;

std::string SepText(int status) {
  char text[64] = {};
  sep_get_errmsg(status, text);
  return text;
}

struct StripResult {
  std::vector<DetectedStar> Stars;
  double Level = 0.0, Rms = 0.0;
  int HotPixels = 0;
  std::string Problem;
};

sep_image Image(const float* data, const std::uint8_t* mask, int w, int h) {
  sep_image image{};
  image.data = data;
  image.dtype = SEP_TFLOAT;
  image.mask = mask;
  image.mdtype = SEP_TBYTE;
  image.maskthresh = 0.0;
  image.w = w;
  image.h = h;
  image.noise_type = SEP_NOISE_NONE;
  return image;
}

// Rows y0 .. y1 - 1 of the picture; stars with their centre in own0 .. own1 - 1 are kept.
StripResult SearchStrip(const float* grey, int width, int y0, int y1, int own0, int own1,
                        const DetectionOptions& options, double saturation) {
  StripResult result;
  const int h = y1 - y0;
  const std::size_t n = std::size_t(width) * h;
  // The background is subtracted in place, so the strip needs its own copy; the shared picture
  // must keep its values for the other threads and the saturation count below.
  std::vector<float> data(grey + std::size_t(y0) * width, grey + std::size_t(y0) * width + n);
  std::vector<std::uint8_t> mask(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(data[i])) mask[i] = 1;
  }
  for (const MaskCircle& c : options.Masks) {
    const int top = std::max(y0, int(std::floor(c.Y - c.Radius)));
    const int bottom = std::min(y1 - 1, int(std::ceil(c.Y + c.Radius)));
    for (int y = top; y <= bottom; ++y) {
      const double dy = y - c.Y;
      // Half the circle's chord on this row: with radius 5 and dy 3 it is 4, so centre column 10
      // masks 6 to 14. Rounding top and bottom outwards can reach a row just outside the circle,
      // where the max keeps the root's argument from going negative.
      const double half = std::sqrt(std::max(0.0, c.Radius * c.Radius - dy * dy));
      const int left = std::max(0, int(std::floor(c.X - half)));
      const int right = std::min(width - 1, int(std::ceil(c.X + half)));
      for (int x = left; x <= right; ++x) mask[std::size_t(y - y0) * width + x] = 1;
    }
  }
  const sep_image forBackground = Image(data.data(), mask.data(), width, h);
  sep_bkg* background = nullptr;
  int status = sep_background(&forBackground, BackgroundTile, BackgroundTile, 3, 3, 0.0, &background);
  if (status == 0) status = sep_bkg_subarray(background, data.data(), SEP_TFLOAT);
  if (status != 0) {
    result.Problem = SepText(status);
    if (background != nullptr) sep_bkg_free(background);
    return result;
  }
  result.Level = sep_bkg_global(background);
  result.Rms = sep_bkg_globalrms(background);
  for (std::size_t i = 0; i < n; ++i) {
    // A NaN stays NaN after the subtraction, so masked samples are set to 0, the background's
    // level from here on.
    if (mask[i] != 0) data[i] = 0.0f;
  }

  sep_image image = Image(data.data(), mask.data(), width, h);
  // The detection limit is Threshold times this value, 10 for a threshold of 5 and an rms of 2; an
  // rms of 0 is replaced by 1 so that the limit does not drop to 0.
  image.noiseval = result.Rms > 0.0 ? result.Rms : 1.0;
  image.noise_type = SEP_NOISE_STDDEV;
  static const float Kernel[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
  sep_catalog* found = nullptr;
  status = sep_extract(&image, float(options.Threshold), SEP_THRESH_REL, options.MinimumPixels, Kernel, 3, 3,
                       SEP_FILTER_CONV, 32, 0.005, 1, 1.0, &found);
  if (status != 0) {
    result.Problem = SepText(status);
    if (found != nullptr) sep_catalog_free(found);
    sep_bkg_free(background);
    return result;
  }
  const double rms = image.noiseval;
  // The light's spread of the well-exposed stars: the window of every centroid (the
  // isophotal moments of a faint star see only its core and would make it too narrow).
  std::vector<double> sizes;
  for (int i = 0; i < found->nobj; ++i) {
    const double size2 = 0.5 * (found->x2[i] + found->y2[i]);
    if (size2 > 0.0 && found->peak[i] > 20.0 * rms && found->peak[i] + result.Level < SaturatedShare * saturation) {
      sizes.push_back(std::sqrt(size2));
    }
  }
  double commonSize = 0.0;
  if (sizes.size() >= 5) {
    std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
    commonSize = sizes[sizes.size() / 2];
  }
  for (int i = 0; i < found->nobj; ++i) {
    const double size2 = 0.5 * (found->x2[i] + found->y2[i]);
    // The negated test also catches NaN. The convolution can spread one hot pixel over enough
    // samples to pass the extraction, but tnpix counts the unconvolved ones.
    if (!(size2 > 0.0) || found->tnpix[i] < options.MinimumPixels ||
        std::sqrt(size2) < SmallestStarSize) {
      ++result.HotPixels;
      continue;
    }
    DetectedStar star;
    star.Size = std::sqrt(size2);
    star.Flux = found->flux[i];
    star.Peak = found->peak[i];
    star.Pixels = found->tnpix[i];
    if (!(star.Flux > 0.0)) continue;
    double x = found->x[i], y = found->y[i];
    const double sigma = std::clamp(std::max(star.Size, commonSize), 0.7, 12.0);
    double wx = 0.0, wy = 0.0;
    int iterations = 0;
    short flags = 0;
    // The windowed centre is taken only if SEP succeeds and it is finite and less than two sigma
    // away, under 3 pixels for sigma 1.5; otherwise the isophotal centre stays.
    if (sep_windowed(&image, x, y, sigma, 5, 0, &wx, &wy, &iterations, &flags) == 0 && std::isfinite(wx) &&
        std::isfinite(wy) && std::hypot(wx - x, wy - y) < 2.0 * sigma) {
      x = wx;
      y = wy;
    }
    const double fullY = y + y0;
    // Sample centres lie on whole numbers, so own rows 100 to 199 cover 99.5 up to but not
    // including 199.5. The next strip starts at 199.5, so one centre never fits two strips.
    if (fullY < own0 - 0.5 || fullY >= own1 - 0.5) continue;
    // Saturated: some samples of the object at the level where the sensor stops.
    int atLevel = 0;
    for (int yy = found->ymin[i]; yy <= found->ymax[i]; ++yy)
      for (int xx = found->xmin[i]; xx <= found->xmax[i]; ++xx) {
        const float v = grey[std::size_t(yy + y0) * width + xx];
        if (v >= SaturatedShare * saturation) ++atLevel;
      }
    // When the level is taken from the picture's maximum, that sample reaches it by itself, so a
    // single one does not count as saturation.
    star.Saturated = atLevel >= 2;
    // The centroid's noise for a Gaussian image of this size (background-limited), with
    // a floor for what the model of the light leaves.
    const double sigma2 = std::max(size2, commonSize * commonSize);
    // For size 1.5, rms 2 and flux 1000 the noise term is about 0.023 pixels, and with the floor
    // the error is about 0.030; a saturated star then gets about 0.29.
    star.Error = std::sqrt(8.0 * std::numbers::pi * sigma2 * sigma2 * rms * rms / (star.Flux * star.Flux) +
                           0.02 * 0.02);
    if (star.Saturated) star.Error = 3.0 * star.Error + 0.2;
    star.X = x;
    star.Y = fullY;
    result.Stars.push_back(star);
  }
  sep_catalog_free(found);
  sep_bkg_free(background);
  return result;
}

}  // namespace

StarList DetectStars(const float* grey, int width, int height, const DetectionOptions& options) {
  StarList list;
  list.Width = width;
  list.Height = height;
  if (width < 8 || height < 8) {
    list.Problem = "the picture is too small to search for stars";
    return list;
  }
  double saturation = options.SaturationLevel;
  if (!(saturation > 0.0)) {
    float highest = -INFINITY;
    const std::size_t n = std::size_t(width) * height;
    // The order of the arguments matters: a comparison with NaN is false, so max returns highest
    // and NaN samples are skipped.
    for (std::size_t i = 0; i < n; ++i) highest = std::max(highest, grey[i]);
    saturation = std::isfinite(highest) ? highest : 1.0;
  }
  int strips = options.Strips;
  if (strips <= 0) strips = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  // When there are several strips, each owns at least 256 rows: 1000 rows allow three strips,
  // fewer than 512 only one.
  strips = std::clamp(strips, 1, std::max(1, height / (4 * BackgroundTile)));

  std::vector<StripResult> results(strips);
  std::vector<std::thread> workers;
  auto run = [&](int s) {
    // Both ends use the same formula, so the ranges join without a gap: 1000 rows in three strips
    // split at 333 and 666. The 64-bit product avoids overflow.
    const int own0 = int(std::int64_t(height) * s / strips);
    const int own1 = int(std::int64_t(height) * (s + 1) / strips);
    const int y0 = std::max(0, own0 - StripOverlap), y1 = std::min(height, own1 + StripOverlap);
    results[s] = SearchStrip(grey, width, y0, y1, own0, own1, options, saturation);
  };
  for (int s = 1; s < strips; ++s) workers.emplace_back(run, s);
  run(0);
  for (std::thread& t : workers) t.join();

  std::vector<double> levels, rmss;
  for (StripResult& r : results) {
    if (!r.Problem.empty()) {
      list.Problem = "SEP: " + r.Problem;
      list.Stars.clear();
      return list;
    }
    list.Stars.insert(list.Stars.end(), r.Stars.begin(), r.Stars.end());
    list.HotPixels += r.HotPixels;
    levels.push_back(r.Level);
    rmss.push_back(r.Rms);
  }
  std::sort(levels.begin(), levels.end());
  std::sort(rmss.begin(), rmss.end());
  list.BackgroundLevel = levels[levels.size() / 2];
  list.BackgroundRms = rmss[rmss.size() / 2];
  // Stars of equal flux keep their strip order, so the cut below does not depend on thread timing.
  std::stable_sort(list.Stars.begin(), list.Stars.end(),
                   [](const DetectedStar& a, const DetectedStar& b) { return a.Flux > b.Flux; });
  if (list.Stars.size() > options.MaximumStars) list.Stars.resize(options.MaximumStars);
  return list;
}

}  // namespace solve
