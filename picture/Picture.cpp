// The kept picture: grey values, percentiles of the display stretch, the display.
#include "picture/Picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// Adds n values to their column sums and counts, NaN left out.
void AddColumns(const float* values, std::int64_t n, double* sums, std::uint32_t* counts) {
  std::int64_t i = 0;
#ifdef __SSE2__
  // Four columns at a time: a NaN fails the ordered comparison with itself.
  for (; i + 4 <= n; i += 4) {
    const __m128 v = _mm_loadu_ps(values + i);
    const __m128 number = _mm_cmpord_ps(v, v);
    const __m128 kept = _mm_and_ps(v, number);
    _mm_storeu_pd(sums + i, _mm_add_pd(_mm_loadu_pd(sums + i), _mm_cvtps_pd(kept)));
    _mm_storeu_pd(sums + i + 2,
                  _mm_add_pd(_mm_loadu_pd(sums + i + 2), _mm_cvtps_pd(_mm_movehl_ps(kept, kept))));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(counts + i),
                     _mm_sub_epi32(c, _mm_castps_si128(number)));  // a number's mask is -1
  }
#endif
  for (; i < n; ++i) {
    const float v = values[i];
    const bool number = v == v;
    sums[i] += number ? double(v) : 0.0;
    counts[i] += std::uint32_t(number);
  }
}

// Mean of the column sums from..to (stride step); NaN when they hold no value.
float BlockMean(const double* sums, const std::uint32_t* counts, std::int64_t from,
                std::int64_t to, std::int64_t step) {
  double sum = 0.0;
  std::uint32_t count = 0;
  for (std::int64_t i = from; i < to; ++i) sum += sums[i * step], count += counts[i * step];
  return count > 0 ? float(sum / count) : NotANumber;
}

std::uint32_t Rgb(int r, int g, int b) {
  return 0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

// The display bytes of n values shown as they are: rounded to 0 .. 255, NaN black.
void AsIsBytes(const float* values, std::int64_t n, std::uint8_t* out) {
  std::int64_t k = 0;
#ifdef __SSE2__
  const __m128 half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps(), top = _mm_set1_ps(255.0f);
  for (; k + 4 <= n; k += 4) {
    const __m128 m = _mm_loadu_ps(values + k);
    const __m128i number = _mm_castps_si128(_mm_cmpord_ps(m, m));
    // A NaN becomes 0 in the maximum and is masked out besides.
    const __m128 v = _mm_min_ps(_mm_max_ps(_mm_add_ps(m, half), zero), top);
    __m128i i = _mm_and_si128(_mm_cvttps_epi32(v), number);
    i = _mm_packus_epi16(_mm_packs_epi32(i, i), i);
    const int four = _mm_cvtsi128_si32(i);
    std::memcpy(out + k, &four, 4);
  }
#endif
  for (; k < n; ++k) {
    const float m = values[k];
    out[k] = m != m ? 0 : std::uint8_t(std::clamp(int(m + 0.5f), 0, 255));
  }
}

// The display bytes of n values stretched: value k times the gain of its channel
// (k % channels), less black, times factor, rounded to 0 .. 255; NaN black.
void StretchedBytes(const float* values, std::int64_t n, int channels, const float* gain,
                    double black, double factor, std::uint8_t* out) {
  double gains[12];
  for (int j = 0; j < 12; ++j) gains[j] = gain[j % channels];
  std::int64_t k = 0;
#ifdef __SSE2__
  const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(255.0), half = _mm_set1_pd(0.5);
  const __m128d b = _mm_set1_pd(black), f = _mm_set1_pd(factor);
  for (; k + 4 <= n; k += 4) {
    const double* g = gains + (k % 12);
    const __m128 m = _mm_loadu_ps(values + k);
    const __m128i number = _mm_castps_si128(_mm_cmpord_ps(m, m));
    __m128d lo = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(_mm_cvtps_pd(m), _mm_loadu_pd(g)), b), f);
    __m128d hi = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(m, m)), _mm_loadu_pd(g + 2)), b), f);
    // v <= 0 shows 0 and v >= 255 shows 255; between, v rounded. A NaN is masked out.
    lo = _mm_add_pd(_mm_min_pd(_mm_max_pd(lo, zero), top), half);
    hi = _mm_add_pd(_mm_min_pd(_mm_max_pd(hi, zero), top), half);
    __m128i i = _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
    i = _mm_and_si128(i, number);
    i = _mm_packus_epi16(_mm_packs_epi32(i, i), i);
    const int four = _mm_cvtsi128_si32(i);
    std::memcpy(out + k, &four, 4);
  }
#endif
  for (; k < n; ++k) {
    const float m = values[k];
    const double v = (double(m) * gains[k % 12] - black) * factor;
    out[k] = m != m ? 0 : v <= 0.0 ? 0 : v >= 255.0 ? 255 : std::uint8_t(int(v + 0.5));
  }
}

// Display words from the bytes of n pixels of 1 or 3 channels.
void PackWords(const std::uint8_t* bytes, std::int64_t n, bool colour, std::uint32_t* out) {
  if (colour) {
    for (std::int64_t x = 0; x < n; ++x, bytes += 3) out[x] = Rgb(bytes[0], bytes[1], bytes[2]);
    return;
  }
  std::int64_t x = 0;
#ifdef __SSE2__
  // Sixteen grey bytes at a time, each repeated into red, green and blue under an opaque alpha.
  const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(int(0xFF000000u));
  for (; x + 16 <= n; x += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + x));
    const __m128i halves[2] = {_mm_unpacklo_epi8(v, zero), _mm_unpackhi_epi8(v, zero)};
    for (int k = 0; k < 4; ++k) {
      const __m128i h = halves[k / 2];
      const __m128i g = k % 2 == 0 ? _mm_unpacklo_epi16(h, zero) : _mm_unpackhi_epi16(h, zero);
      const __m128i w = _mm_or_si128(_mm_or_si128(g, _mm_slli_epi32(g, 8)), _mm_or_si128(_mm_slli_epi32(g, 16), opaque));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4 * k), w);
    }
  }
#endif
  for (; x < n; ++x) out[x] = 0xFF000000u | std::uint32_t(bytes[x]) * 0x010101u;
}

// Counts n whole-numbered values into bins (bin i: base + i, of HistogramBins); values
// outside and NaN are not counted.
void CountWholeValues(const float* values, std::int64_t n, float base, std::uint32_t* bins) {
  const float top = base + float(HistogramBins);
  for (std::int64_t x = 0; x < n; ++x) {
    const float v = values[x];
    if (v >= base && v < top) ++bins[std::int32_t(v - base)];
  }
}

// Threads for a picture of this many display rows: up to four, fewer for small pictures.
constexpr int MostThreads = 4;
constexpr std::int64_t RowsPerThread = 64;
int BandCount(std::int64_t displayRows) {
  const auto cores = std::int64_t(std::max(1u, std::thread::hardware_concurrency()));
  return int(std::clamp<std::int64_t>(std::min<std::int64_t>(cores, displayRows / RowsPerThread), 1, MostThreads));
}

// Runs work(from, to, k) for the bands k = 0 .. bands - 1 that split rows 0 .. n - 1, each
// band on a thread of its own (band 0 on this one, and any whose thread cannot start).
template <typename Work>
void ForEachBand(std::int64_t n, int bands, const Work& work) {
  auto run = [&](int k) { work(n * k / bands, n * (k + 1) / bands, k); };
  std::vector<std::thread> others;
  std::vector<int> left;
  for (int k = 1; k < bands; ++k) {
    try {
      others.emplace_back(run, k);
    } catch (const std::system_error&) {
      left.push_back(k);
    }
  }
  run(0);
  for (const int k : left) run(k);
  for (std::thread& t : others) t.join();
}

// Reads rows 0 .. rowCount - 1 in order on this thread with read(y) while work(dy, k)
// makes display row dy (of displayRows) on the threads k = 0 .. workers - 1 as soon as its
// rowsPerDisplayRow rows are read. The display rows go to the threads in turn, a run of
// RunRows at a time, so that all keep up with the reading. Work whose thread cannot
// start is done here after the reading.
constexpr std::int64_t RunRows = 16;
template <typename Read, typename Work>
void ReadWhileWorking(std::int64_t rowCount, std::int64_t displayRows, std::int64_t rowsPerDisplayRow, int workers,
                      const Read& read, const Work& work) {
  // 32 bits, which the system's futex waits on directly (rowCount <= MaxPictureSide).
  std::atomic<std::int32_t> rowsRead{0};
  // The rows a run of display rows needs; the reader wakes the threads when a run's rows
  // are read, not at every row.
  const std::int64_t runFullRows = RunRows * rowsPerDisplayRow;
  auto run = [&](int k) {
    for (std::int64_t first = k * RunRows; first < displayRows; first += workers * RunRows) {
      const std::int64_t end = std::min(displayRows, first + RunRows);
      const std::int64_t needed = std::min(rowCount, end * rowsPerDisplayRow);
      for (std::int32_t got = rowsRead.load(std::memory_order_acquire); got < needed;
           got = rowsRead.load(std::memory_order_acquire)) {
        rowsRead.wait(got, std::memory_order_acquire);
      }
      for (std::int64_t dy = first; dy < end; ++dy) work(dy, k);
    }
  };
  std::vector<std::thread> threads;
  std::vector<int> left;
  for (int k = 0; k < workers; ++k) {
    try {
      threads.emplace_back(run, k);
    } catch (const std::system_error&) {
      left.push_back(k);
    }
  }
  auto finish = [&] {
    rowsRead.store(std::int32_t(rowCount), std::memory_order_release);
    rowsRead.notify_all();
    for (std::thread& t : threads) t.join();
  };
  try {
    for (std::int64_t y = 0; y < rowCount; ++y) {
      read(y);
      rowsRead.store(std::int32_t(y + 1), std::memory_order_release);
      if ((y + 1) % runFullRows == 0) rowsRead.notify_all();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  for (const int k : left) run(k);
}

// What each band of the display rows works in.
struct BandMemory {
  std::vector<float> Row;             // a colour row, channels interleaved
  std::vector<std::uint8_t> Bytes;    // a row of the display, channel by channel
  std::vector<double> Sums;           // per column: grey, then the channels of colour
  std::vector<std::uint32_t> Counts;
  std::vector<std::uint32_t> Histogram;
};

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
  p.Stretched = !rows.DisplayReady;
  p.DisplayWidth = std::int32_t((w + scale - 1) / scale);
  p.DisplayHeight = std::int32_t((h + scale - 1) / scale);
  const std::int64_t dw = p.DisplayWidth, dh = p.DisplayHeight;
  const bool colour = channels == 3, blocks = scale > 1;
  // At size 1 whole-numbered values are counted exactly while the rows are read.
  const bool exact = p.Stretched && rows.IntegerValues && !blocks;

  // Kept until the stretch is known: the block means (grey, and the channels of colour).
  // A stretched colour picture at size 1 reads its rows again instead.
  std::vector<float> greyMeans, colourMeans;
  std::vector<std::uint32_t> histogram;  // the exact count; bin i holds the channel sum base + i
  // The display rows are made on up to four threads, each with memory of its own: in bands
  // when the rows may be read in any order; else while the rows are read here in order
  // (a colour picture on this thread alone, as its rows are not kept).
  const int bands = BandCount(dh);
  const int counting = rows.AnyOrder || !colour ? bands : 1;
  std::vector<BandMemory> bandMemory(static_cast<std::size_t>(bands));
  try {
    auto size = [](auto& buffer, std::size_t n) {
      if (buffer.size() != n) {
        buffer = {};
        buffer.resize(n);
      }
    };
    size(p.Grey, std::size_t(w * h));
    size(p.Display, std::size_t(dw * dh));
    if (blocks && p.Stretched) greyMeans.resize(std::size_t(dw * dh));
    if (blocks && p.Stretched && colour) colourMeans.resize(std::size_t(3 * dw * dh));
    if (exact) histogram.assign(std::size_t(channels * HistogramBins), 0);
    for (int k = 0; k < bands; ++k) {
      BandMemory& m = bandMemory[std::size_t(k)];
      if (colour) m.Row.resize(std::size_t(3 * w));
      m.Bytes.resize(std::size_t(channels * w));
      if (blocks) m.Sums.resize(std::size_t((colour ? 4 : 1) * w)), m.Counts.resize(m.Sums.size());
      if (exact && k < counting) m.Histogram.assign(histogram.size(), 0);
    }
  } catch (const std::bad_alloc&) {
    return "not enough memory for " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
  }

  float gain[3] = {1.0f, 1.0f, 1.0f};
  double factor = 1.0;
  // A mean as shown: as it is (8-bit pictures) or stretched; NaN black.
  auto shown = [&](float mean, int c) -> int {
    if (mean != mean) return 0;
    if (!p.Stretched) return std::clamp(int(mean + 0.5f), 0, 255);
    if (!(p.White > p.Black)) return 128;
    const double v = (double(mean) * gain[c] - p.Black) * factor;
    return v <= 0.0 ? 0 : v >= 255.0 ? 255 : int(v + 0.5);
  };

  const float base = float(channels) * rows.IntegerBase;
  const std::int64_t binCount = channels * HistogramBins;
  const float top = base + float(binCount);
  // Row y read: into the grey values, a colour row into the band's row first.
  auto read = [&](std::int64_t y, BandMemory& m) {
    rows.ReadRow(std::int32_t(y), colour ? m.Row.data() : p.Grey.data() + y * w);
  };
  // Display row dy from its full rows (read here when readHere): the grey values of
  // colour, the exact count (size 1), the block means, and for pictures shown as they
  // are the display itself.
  auto displayRow = [&](std::int64_t dy, BandMemory& m, bool readHere) {
    if (blocks) {
      std::fill(m.Sums.begin(), m.Sums.end(), 0.0);
      std::fill(m.Counts.begin(), m.Counts.end(), 0u);
    }
    for (std::int64_t y = dy * scale; y < std::min(h, (dy + 1) * scale); ++y) {
      if (readHere) read(y, m);
      float* grey = p.Grey.data() + y * w;
      if (!colour) {
        if (exact) CountWholeValues(grey, w, base, m.Histogram.data());
      } else {
        const float* c = m.Row.data();
        for (std::int64_t x = 0; x < w; ++x, c += 3) {
          const float sum = c[0] + c[1] + c[2];
          grey[x] = sum / 3.0f;
          if (exact && sum >= base && sum < top) ++m.Histogram[std::size_t(sum - base)];
        }
      }
      if (blocks) {
        AddColumns(grey, w, m.Sums.data(), m.Counts.data());
        if (colour) AddColumns(m.Row.data(), 3 * w, m.Sums.data() + w, m.Counts.data() + w);
      } else if (!p.Stretched) {
        AsIsBytes(colour ? m.Row.data() : grey, w * channels, m.Bytes.data());
        PackWords(m.Bytes.data(), w, colour, p.Display.data() + y * w);
      }
    }
    if (!blocks) return;
    const double* sums = m.Sums.data();
    const std::uint32_t* counts = m.Counts.data();
    for (std::int64_t dx = 0; dx < dw; ++dx) {
      const std::int64_t x0 = dx * scale, x1 = std::min(w, x0 + scale);
      const std::size_t at = std::size_t(dy * dw + dx);
      float means[3] = {0.0f, 0.0f, 0.0f};
      if (colour) {
        for (int c = 0; c < 3; ++c) means[c] = BlockMean(sums + w + c, counts + w + c, x0, x1, 3);
      }
      if (p.Stretched) {
        greyMeans[at] = BlockMean(sums, counts, x0, x1, 1);
        if (colour) std::copy(means, means + 3, colourMeans.begin() + std::ptrdiff_t(3 * at));
      } else if (colour) {
        p.Display[at] = Rgb(shown(means[0], 0), shown(means[1], 1), shown(means[2], 2));
      } else {
        const int v = shown(BlockMean(sums, counts, x0, x1, 1), 0);
        p.Display[at] = Rgb(v, v, v);
      }
    }
  };
  if (rows.AnyOrder) {
    ForEachBand(dh, bands, [&](std::int64_t from, std::int64_t to, int k) {
      for (std::int64_t dy = from; dy < to; ++dy) displayRow(dy, bandMemory[std::size_t(k)], true);
    });
  } else if (colour) {
    for (std::int64_t dy = 0; dy < dh; ++dy) displayRow(dy, bandMemory[0], true);
  } else {
    ReadWhileWorking(h, dh, scale, bands, [&](std::int64_t y) { read(y, bandMemory[0]); },
                     [&](std::int64_t dy, int k) { displayRow(dy, bandMemory[std::size_t(k)], false); });
  }
  for (const BandMemory& m : bandMemory) {
    for (std::size_t i = 0; i < m.Histogram.size(); ++i) histogram[i] += m.Histogram[i];
  }
  if (!p.Stretched) {
    picture = std::move(p);
    return "";
  }

  // The stretch: the percentiles of the grey block means (of the pixels at size 1).
  const std::vector<float>& population = blocks ? greyMeans : p.Grey;
  std::int64_t finite = 0;
  if (exact) {
    for (const std::uint32_t n : histogram) finite += n;
    if (finite > 0) {
      std::int64_t before = 0;
      p.Black = (float(BinOfRank(histogram, LowRank(finite), before)) + base) / float(channels);
      p.White = (float(BinOfRank(histogram, HighRank(finite), before)) + base) / float(channels);
    }
  } else {
    float low = std::numeric_limits<float>::infinity(), high = -low;
    for (const float v : population) {
      if (!std::isfinite(v)) continue;
      low = std::min(low, v);
      high = std::max(high, v);
      ++finite;
    }
    if (finite > 0) FloatPercentiles(population, low, high, finite, p.Black, p.White);
  }
  if (finite == 0) p.Black = 0.0f, p.White = 1.0f;
  histogram = {};
  if (colour) {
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
  factor = p.White > p.Black ? 255.0 / (double(p.White) - double(p.Black)) : 0.0;

  // The display from what was kept, in bands (a colour picture at size 1 reads its rows
  // once more: in order on this thread, unless they may be read in any order).
  const bool readAgain = colour && !blocks;
  ForEachBand(dh, readAgain && !rows.AnyOrder ? 1 : bands, [&](std::int64_t from, std::int64_t to, int k) {
    BandMemory& m = bandMemory[std::size_t(k)];
    for (std::int64_t dy = from; dy < to; ++dy) {
      std::uint32_t* out = p.Display.data() + dy * dw;
      const float* values = nullptr;
      if (!blocks) {
        if (colour) read(dy, m);
        values = colour ? m.Row.data() : p.Grey.data() + dy * w;
      } else {
        values = colour ? colourMeans.data() + 3 * dy * dw : greyMeans.data() + dy * dw;
      }
      if (p.White > p.Black) {
        StretchedBytes(values, dw * channels, int(channels), gain, double(p.Black), factor, m.Bytes.data());
        PackWords(m.Bytes.data(), dw, colour, out);
        continue;
      }
      for (std::int64_t dx = 0; dx < dw; ++dx) {
        if (colour) {
          const float* c = values + 3 * dx;
          out[dx] = Rgb(shown(c[0], 0), shown(c[1], 1), shown(c[2], 2));
        } else {
          const int v = shown(values[dx], 0);
          out[dx] = Rgb(v, v, v);
        }
      }
    }
  });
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
  if (x < 0 || y < 0 || x >= picture.Width || y >= picture.Height || picture.Grey.empty()) return NotANumber;
  return picture.Grey[std::size_t(std::int64_t(y) * picture.Width + x)];
}

void CopyGreyWindow(const Picture& picture, std::int32_t x0, std::int32_t y0,
                    std::int32_t width, std::int32_t height, float* out) {
  for (std::int64_t j = 0; j < height; ++j) {
    const std::int64_t y = std::int64_t(y0) + j;
    float* line = out + j * width;
    std::fill(line, line + width, NotANumber);
    if (y < 0 || y >= picture.Height || picture.Grey.empty()) continue;
    const std::int64_t from = std::max<std::int64_t>(0, x0);
    const std::int64_t to = std::min<std::int64_t>(picture.Width, std::int64_t(x0) + width);
    if (from >= to) continue;
    const float* source = picture.Grey.data() + y * picture.Width;
    std::copy(source + from, source + to, line + (from - x0));
  }
}
