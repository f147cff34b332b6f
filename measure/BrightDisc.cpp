/*
 * Locates the largest or best-placed bright region of a grey picture and describes it as a circle
 * in full-size pixel coordinates. Large pictures are first shrunk by block averaging, which bounds
 * the work of the search. FindBrightDisc then sets a threshold from the picture's own values,
 * gathers connected bright pixels into regions, picks one and derives the circle from its bounding
 * box. Regions are kept in reduced pixels, whereas the hint, the minimum radius and the result are
 * in full-size ones; Factor links the two scales.
 */
#include "measure/BrightDisc.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The starting bounds are inverted, so the first pixel added sets all four. The maxima are
// inclusive, hence the + 1 wherever a side is computed.
struct Region {
  int MinX = std::numeric_limits<int>::max(), MinY = std::numeric_limits<int>::max();
  int MaxX = -1, MaxY = -1;
  long long Area = 0;
  double SumX = 0.0, SumY = 0.0;
};

template <typename Grey>
ReducedPicture Reduce(int width, int height, int maxSide, const Grey& grey) {
  ReducedPicture r;
  r.Factor = ReductionFactor(width, height, maxSide);
  // Rounded up so that leftover pixels get a block of their own: a width of 1000 with factor 3
  // gives 334, the last column covering a single pixel.
  r.Width = (width + r.Factor - 1) / r.Factor;
  r.Height = (height + r.Factor - 1) / r.Factor;
  std::vector<double> sums(std::size_t(r.Width) * r.Height, 0.0);
  std::vector<int> counts(sums.size(), 0);
  for (int y = 0; y < height; ++y) {
    const std::size_t row = std::size_t(y / r.Factor) * r.Width;
    for (int x = 0; x < width; ++x) {
      const float v = grey(std::size_t(y) * width + x);
      if (!std::isfinite(v)) continue;
      sums[row + x / r.Factor] += v;
      counts[row + x / r.Factor] += 1;
    }
  }
  r.Values.resize(sums.size());
  // Dividing by the count of finite pixels keeps partial edge blocks and blocks with gaps correct.
  // A block without any becomes NaN, which the search skips.
  for (std::size_t i = 0; i < sums.size(); ++i) r.Values[i] = counts[i] ? float(sums[i] / counts[i]) : std::nanf("");
  return r;
}

}  // namespace

int ReductionFactor(int width, int height, int maxSide) {
  // Division rounded up: 4000 x 3000 with maxSide 1200 gives 5199 / 1200 = 4, so the longer side
  // shrinks to 1000.
  return std::max(1, (std::max(width, height) + maxSide - 1) / std::max(1, maxSide));
}

ReducedPicture ReduceGrey(const float* values, int width, int height, int maxSide) {
  if (width <= 0 || height <= 0) return {};
  return Reduce(width, height, maxSide, [values](std::size_t i) { return values[i]; });
}

ReducedPicture ReduceRgbWords(const std::uint32_t* words, int width, int height, int maxSide) {
  if (width <= 0 || height <= 0) return {};
  return Reduce(width, height, maxSide, [words](std::size_t i) {
    const std::uint32_t p = words[i];
    // Red, green and blue sit in bits 16-23, 8-15 and 0-7. The weights add up to 1, so the grey
    // value stays within 0 to 255.
    return float(0.299 * ((p >> 16) & 255) + 0.587 * ((p >> 8) & 255) + 0.114 * (p & 255));
  });
}

BrightDiscResult FindBrightDisc(const ReducedPicture& pic, std::optional<std::pair<double, double>> hint,
                                double minRadius) {
  BrightDiscResult result;
  const int w = pic.Width, h = pic.Height;
  if (w <= 0 || h <= 0 || pic.Values.size() != std::size_t(w) * std::size_t(h) || pic.Factor < 1) {
    result.Problem = "the picture has no pixels";
    return result;
  }
  std::vector<float> finite;
  finite.reserve(pic.Values.size());
  for (const float v : pic.Values)
    if (std::isfinite(v)) finite.push_back(v);
  if (finite.empty()) {
    result.Problem = "the picture has no values";
    return result;
  }
  const auto middle = finite.begin() + std::ptrdiff_t(finite.size() / 2);
  // Partial sorting is enough for the median; with an even count this takes the upper of the two
  // middle values.
  std::nth_element(finite.begin(), middle, finite.end());
  const float median = *middle;
  const float brightest = *std::max_element(finite.begin(), finite.end());
  if (!(brightest > median)) {
    result.Problem = "the picture is flat: nothing bright stands out";
    return result;
  }
  // Halfway between background and peak: a median of 20 and a peak of 220 give 120.
  const float threshold = median + 0.5f * (brightest - median);

  std::vector<int> label(pic.Values.size(), -1);
  std::vector<Region> regions;
  std::vector<int> stack;
  for (int start = 0; start < w * h; ++start) {
    if (label[start] >= 0 || !(pic.Values[start] > threshold)) continue;
    const int id = int(regions.size());
    regions.emplace_back();
    Region& r = regions.back();
    stack.push_back(start);
    // Labelled when pushed, not when popped, so that no pixel enters the stack twice and is
    // counted double.
    label[start] = id;
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      const int x = at % w, y = at / w;
      r.MinX = std::min(r.MinX, x);
      r.MaxX = std::max(r.MaxX, x);
      r.MinY = std::min(r.MinY, y);
      r.MaxY = std::max(r.MaxY, y);
      r.Area += 1;
      r.SumX += x;
      r.SumY += y;
      // The x tests stop a region from running over a row's end into the next row; -1 marks a
      // neighbour outside the picture.
      const int next[4] = {x > 0 ? at - 1 : -1, x + 1 < w ? at + 1 : -1, y > 0 ? at - w : -1, y + 1 < h ? at + w : -1};
      for (const int n : next) {
        if (n >= 0 && label[n] < 0 && pic.Values[n] > threshold) {
          label[n] = id;
          stack.push_back(n);
        }
      }
    }
  }
  const double f = pic.Factor;
  // Full-size pixel of a reduced pixel's middle.
  const auto full = [f](double reduced) { return (reduced + 0.5) * f - 0.5; };
  const auto longerSide = [f](const Region& r) { return std::max(r.MaxX - r.MinX + 1, r.MaxY - r.MinY + 1) * f; };
  int chosen = -1;
  double best = 0.0;
  for (int i = 0; i < int(regions.size()); ++i) {
    const Region& r = regions[i];
    if (longerSide(r) < 2.0 * minRadius) continue;
    double score;
    if (hint) {
      const double cx = full((r.MinX + r.MaxX) / 2.0), cy = full((r.MinY + r.MaxY) / 2.0);
      // Half the size offsets the distance from the hint, so a large disc around the hint beats a
      // speck near it: size 100 at distance 40 scores 10, size 10 at distance 8 scores -3.
      score = -std::hypot(cx - hint->first, cy - hint->second) + longerSide(r) / 2.0;
    } else {
      score = double(r.Area);
    }
    // Scores can be negative, so the first candidate is taken whatever its score. On a tie the
    // earlier region stays.
    if (chosen < 0 || score > best) {
      chosen = i;
      best = score;
    }
  }
  if (chosen < 0) {
    result.Problem = "no bright extended object (no Moon) is on the picture";
    return result;
  }
  const Region& r = regions[chosen];
  // Counts big enough regions with at least a quarter of the chosen one's area; the chosen one
  // counts itself, so the result is at least 1.
  for (const Region& other : regions)
    if (longerSide(other) >= 2.0 * minRadius && other.Area * 4 >= r.Area) result.ExtendedObjects += 1;
  const double boxW = (r.MaxX - r.MinX + 1) * f, boxH = (r.MaxY - r.MinY + 1) * f;
  // A partly lit disc still shows its full diameter along the longer side of the box.
  const double radius = std::max(boxW, boxH) / 2.0;
  double cx = full((r.MinX + r.MaxX) / 2.0), cy = full((r.MinY + r.MaxY) / 2.0);
  const double meanX = full(r.SumX / double(r.Area)), meanY = full(r.SumY / double(r.Area));
  // The lit limb is the box's edge on the side of the region's centroid.
  const double left = r.MinX * f - 0.5, right = (r.MaxX + 1) * f - 0.5;
  const double top = r.MinY * f - 0.5, bottom = (r.MaxY + 1) * f - 0.5;
  // For a box from 99.5 to 139.5 and a height of 100, the radius is 50; with the centroid at or
  // right of the middle, cx becomes 89.5. Equal sides keep the box's middle.
  if (boxW < boxH) cx = meanX >= cx ? right - radius : left + radius;
  if (boxH < boxW) cy = meanY >= cy ? bottom - radius : top + radius;
  result.Found = true;
  result.Circle = PixelCircle{cx, cy, radius};
  return result;
}
