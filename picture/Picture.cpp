// The kept picture: grey values, percentiles of the display stretch, the display.
#include "picture/Picture.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

constexpr float NotANumber = std::numeric_limits<float>::quiet_NaN();
constexpr std::int64_t HistogramBins = 65536;

bool ValidScale(std::int32_t scale) {
  return scale == 1 || scale == 2 || scale == 4 || scale == 8;
}

// Ranks (from 1) of the 0.5 and 99.8 percentiles among n values: the smallest value of
// which at least that share of the values is not larger.
std::int64_t LowRank(std::int64_t n) { return std::max<std::int64_t>(1, (5 * n + 999) / 1000); }
std::int64_t HighRank(std::int64_t n) { return std::max<std::int64_t>(1, (998 * n + 999) / 1000); }

// The bin in which the rank-th value lies.
std::int64_t BinOfRank(const std::vector<std::uint32_t>& histogram, std::int64_t rank,
                       std::int64_t& before) {
  std::int64_t total = 0;
  for (std::size_t i = 0; i < histogram.size(); ++i) {
    if (total + histogram[i] >= rank) {
      before = total;
      return std::int64_t(i);
    }
    total += histogram[i];
  }
  before = total;
  return std::int64_t(histogram.size()) - 1;
}

// Percentiles of grey values of any range: a histogram of 65536 bins between the
// smallest and largest value finds the bins, the values in those two bins the exact one.
void FloatPercentiles(const std::vector<float>& grey, float low, float high, std::int64_t n,
                      float& black, float& white) {
  if (!(high > low)) {
    black = white = low;
    return;
  }
  const double span = double(high) - double(low);
  const double perBin = double(HistogramBins) / span;
  auto bin = [&](float v) {
    return std::min<std::int64_t>(HistogramBins - 1, std::int64_t((double(v) - low) * perBin));
  };
  std::vector<std::uint32_t> histogram(HistogramBins, 0);
  for (const float v : grey) {
    if (std::isfinite(v)) ++histogram[std::size_t(bin(v))];
  }
  std::int64_t beforeLow = 0, beforeHigh = 0;
  const std::int64_t lowRank = LowRank(n), highRank = HighRank(n);
  const std::int64_t lowBin = BinOfRank(histogram, lowRank, beforeLow);
  const std::int64_t highBin = BinOfRank(histogram, highRank, beforeHigh);
  std::vector<float> inLow, inHigh;
  inLow.reserve(histogram[std::size_t(lowBin)]);
  inHigh.reserve(histogram[std::size_t(highBin)]);
  for (const float v : grey) {
    if (!std::isfinite(v)) continue;
    const std::int64_t b = bin(v);
    if (b == lowBin) inLow.push_back(v);
    if (b == highBin) inHigh.push_back(v);
  }
  auto nth = [](std::vector<float>& values, std::int64_t index) {
    index = std::clamp<std::int64_t>(index, 0, std::int64_t(values.size()) - 1);
    std::nth_element(values.begin(), values.begin() + index, values.end());
    return values[std::size_t(index)];
  };
  black = nth(inLow, lowRank - 1 - beforeLow);
  white = nth(inHigh, highRank - 1 - beforeHigh);
}

// Sum of the N values at v (stride Step), NaN counted as 0, added in pairs so that the
// additions do not wait on each other.
template <int N, int Step>
double PairSum(const float* v) {
  if constexpr (N == 1) {
    return v[0] == v[0] ? double(v[0]) : 0.0;
  } else {
    return PairSum<N / 2, Step>(v) + PairSum<N / 2, Step>(v + (N / 2) * Step);
  }
}

// Adds one row of values (channels interleaved) to the sums and counts of its blocks of
// Scale columns, NaN left out.
template <int Scale, int Channels>
void AddRow(const float* values, std::int64_t width, double* sums, std::uint32_t* counts) {
  const std::int64_t full = width / Scale;
  for (std::int64_t b = 0; b < full; ++b) {
    const float* v = values + b * Scale * Channels;
    for (int c = 0; c < Channels; ++c) {
      std::uint32_t count = 0;
      for (int k = 0; k < Scale; ++k) count += v[k * Channels + c] == v[k * Channels + c];
      sums[b * Channels + c] += PairSum<Scale, Channels>(v + c);
      counts[b * Channels + c] += count;
    }
  }
  for (std::int64_t x = full * Scale; x < width; ++x) {  // the last, narrower block
    for (int c = 0; c < Channels; ++c) {
      const float v = values[x * Channels + c];
      if (v == v) sums[full * Channels + c] += v, ++counts[full * Channels + c];
    }
  }
}

std::uint32_t Rgb(int r, int g, int b) {
  return 0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

}  // namespace

std::string CheckPictureSize(std::int64_t width, std::int64_t height, int bytesPerPixel) {
  if (width < 1 || height < 1) return "the picture has no pixels";
  const std::int64_t perPixel = std::max(4, bytesPerPixel);
  if (width > MaxPictureSide || height > MaxPictureSide ||
      width * height * perPixel > MaxPictureBytes) {
    return "the picture of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels is too large";
  }
  return "";
}

std::string PictureLoadMessage(const std::string& name, const std::string& problem) {
  return "Cannot load the picture " + name + ": " + problem;
}

std::string MakePicture(const PictureRows& rows, std::int32_t scale, PictureFormat format,
                        Picture& picture) {
  // The memory of the picture from before is used again when the sizes agree.
  Picture p;
  p.Grey = std::move(picture.Grey);
  p.Display = std::move(picture.Display);
  picture = Picture();
  if (!ValidScale(scale)) return "the picture size must be 1, 2, 4 or 8";
  if (rows.Channels != 1 && rows.Channels != 3) return "the picture has neither one nor three channels";
  std::string problem = CheckPictureSize(rows.Width, rows.Height);
  if (!problem.empty()) return problem;

  const std::int64_t w = rows.Width, h = rows.Height, channels = rows.Channels;
  p.Format = format;
  p.Width = rows.Width;
  p.Height = rows.Height;
  p.Channels = rows.Channels;
  p.Scale = scale;
  p.DisplayWidth = std::int32_t((w + scale - 1) / scale);
  p.DisplayHeight = std::int32_t((h + scale - 1) / scale);
  std::vector<float> row;
  std::vector<std::uint32_t> histogram;
  const bool exact = rows.IntegerValues && !rows.DisplayReady;
  try {
    auto size = [](auto& buffer, std::size_t n) {
      if (buffer.size() != n) {
        buffer = {};
        buffer.resize(n);
      }
    };
    size(p.Grey, std::size_t(w * h));
    size(p.Display, std::size_t(p.DisplayWidth) * std::size_t(p.DisplayHeight));
    if (channels > 1) row.resize(std::size_t(w * channels));
    if (exact) histogram.assign(std::size_t(4 * channels * HistogramBins), 0);
  } catch (const std::bad_alloc&) {
    return "not enough memory for " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
  }

  // The grey values, with what the stretch needs: the exact count of whole-numbered
  // values (bin i holds the channel sum base + i), or the range of the others. The count
  // runs in four histograms by column, so that neighbours of equal value do not wait on
  // each other's increments; they are added up afterwards.
  const float base = float(channels) * rows.IntegerBase;
  const std::int64_t binCount = channels * HistogramBins;
  const float top = base + float(binCount);
  std::uint32_t* bins = histogram.data();
  std::int64_t finite = 0;
  float low = std::numeric_limits<float>::infinity(), high = -low;
  for (std::int64_t y = 0; y < h; ++y) {
    float* grey = p.Grey.data() + y * w;
    if (channels == 1) {
      rows.ReadRow(std::int32_t(y), grey);
      if (exact) {
        for (std::int64_t x = 0; x < w; ++x) {
          const float v = grey[x];
          if (v >= base && v < top) ++bins[(x & 3) * binCount + std::int64_t(v - base)];
        }
      }
    } else {
      rows.ReadRow(std::int32_t(y), row.data());
      const float* c = row.data();
      for (std::int64_t x = 0; x < w; ++x, c += 3) {
        const float sum = c[0] + c[1] + c[2];
        grey[x] = sum / 3.0f;
        if (exact && sum >= base && sum < top) ++bins[(x & 3) * binCount + std::int64_t(sum - base)];
      }
    }
    if (!exact && !rows.DisplayReady) {
      for (std::int64_t x = 0; x < w; ++x) {
        if (!std::isfinite(grey[x])) continue;
        low = std::min(low, grey[x]);
        high = std::max(high, grey[x]);
        ++finite;
      }
    }
  }
  if (exact) {
    for (std::int64_t i = 0; i < binCount; ++i) {
      bins[i] += bins[binCount + i] + bins[2 * binCount + i] + bins[3 * binCount + i];
      finite += bins[i];
    }
    histogram.resize(std::size_t(binCount));
  }

  if (!rows.DisplayReady) {
    p.Stretched = true;
    if (finite == 0) {
      p.Black = 0.0f, p.White = 1.0f;
    } else if (exact) {
      std::int64_t before = 0;
      p.Black = (float(BinOfRank(histogram, LowRank(finite), before)) + base) / float(channels);
      p.White = (float(BinOfRank(histogram, HighRank(finite), before)) + base) / float(channels);
    } else {
      FloatPercentiles(p.Grey, low, high, finite, p.Black, p.White);
    }
  }
  histogram = {};

  // The display: block averages per channel, NaN left out, then shown as they are or
  // stretched.
  float gain[3] = {1.0f, 1.0f, 1.0f};
  if (channels == 3) {
    float inverse = 0.0f;
    bool usable = true;
    for (int c = 0; c < 3; ++c) {
      usable = usable && std::isfinite(rows.DisplayGain[c]) && rows.DisplayGain[c] > 0.0f;
      if (usable) inverse += 1.0f / rows.DisplayGain[c];
    }
    if (usable && std::isfinite(inverse)) {
      for (int c = 0; c < 3; ++c) gain[c] = rows.DisplayGain[c] * inverse / 3.0f;
    }
  }
  const bool flat = p.Stretched && !(p.White > p.Black);
  const double factor = flat ? 0.0 : 255.0 / (double(p.White) - double(p.Black));
  auto shown = [&](double mean, int c) -> int {
    if (!p.Stretched) return std::clamp(int(mean + 0.5), 0, 255);
    if (flat) return 128;
    const double v = (mean * gain[c] - p.Black) * factor;
    return v <= 0.0 ? 0 : v >= 255.0 ? 255 : int(v + 0.5);
  };
  const std::int64_t dw = p.DisplayWidth;
  std::vector<double> sums(std::size_t(dw * channels));
  std::vector<std::uint32_t> counts(std::size_t(dw * channels));
  for (std::int64_t dy = 0; dy < p.DisplayHeight; ++dy) {
    std::fill(sums.begin(), sums.end(), 0.0);
    std::fill(counts.begin(), counts.end(), 0u);
    const std::int64_t y1 = std::min(h, (dy + 1) * scale);
    for (std::int64_t y = dy * scale; y < y1; ++y) {
      const float* values = p.Grey.data() + y * w;
      if (channels == 3) {
        rows.ReadRow(std::int32_t(y), row.data());
        values = row.data();
      }
      switch (scale * 4 + int(channels)) {
        case 1 * 4 + 1: AddRow<1, 1>(values, w, sums.data(), counts.data()); break;
        case 2 * 4 + 1: AddRow<2, 1>(values, w, sums.data(), counts.data()); break;
        case 4 * 4 + 1: AddRow<4, 1>(values, w, sums.data(), counts.data()); break;
        case 8 * 4 + 1: AddRow<8, 1>(values, w, sums.data(), counts.data()); break;
        case 1 * 4 + 3: AddRow<1, 3>(values, w, sums.data(), counts.data()); break;
        case 2 * 4 + 3: AddRow<2, 3>(values, w, sums.data(), counts.data()); break;
        case 4 * 4 + 3: AddRow<4, 3>(values, w, sums.data(), counts.data()); break;
        default: AddRow<8, 3>(values, w, sums.data(), counts.data()); break;
      }
    }
    std::uint32_t* out = p.Display.data() + dy * dw;
    for (std::int64_t dx = 0; dx < dw; ++dx) {
      int v[3] = {0, 0, 0};
      for (std::int64_t c = 0; c < channels; ++c) {
        const std::uint32_t count = counts[std::size_t(dx * channels + c)];
        if (count > 0) v[c] = shown(sums[std::size_t(dx * channels + c)] / count, int(c));
      }
      out[dx] = channels == 1 ? Rgb(v[0], v[0], v[0]) : Rgb(v[0], v[1], v[2]);
    }
  }
  picture = std::move(p);
  return "";
}

std::string LoadInto(Picture& picture,
                     const std::function<std::string(Picture& recycled)>& load) {
  Picture recycled = std::move(picture);
  picture = Picture();
  std::string problem = load(recycled);
  if (problem.empty()) picture = std::move(recycled);
  return problem;
}

float GreyAt(const Picture& picture, std::int32_t x, std::int32_t y) {
  if (x < 0 || y < 0 || x >= picture.Width || y >= picture.Height) return NotANumber;
  return picture.Grey[std::size_t(std::int64_t(y) * picture.Width + x)];
}

void CopyGreyWindow(const Picture& picture, std::int32_t x0, std::int32_t y0,
                    std::int32_t width, std::int32_t height, float* out) {
  for (std::int64_t j = 0; j < height; ++j) {
    const std::int64_t y = std::int64_t(y0) + j;
    float* line = out + j * width;
    std::fill(line, line + width, NotANumber);
    if (y < 0 || y >= picture.Height) continue;
    const std::int64_t from = std::max<std::int64_t>(0, x0);
    const std::int64_t to = std::min<std::int64_t>(picture.Width, std::int64_t(x0) + width);
    if (from >= to) continue;
    const float* source = picture.Grey.data() + y * picture.Width;
    std::copy(source + from, source + to, line + (from - x0));
  }
}
