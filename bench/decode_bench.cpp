// Decoding 6000 x 4000 16-bit pictures into the kept picture, beside the bare library.
//   BM_PngLoad/4, BM_FitsLoad/4: the kept picture (grey values, display at 1/4) made
//     from a 16-bit grey PNG (Qt's image reader) and a 16-bit FITS (CFITSIO, BZERO 32768)
//   BM_BareQtPng: QImageReader decoding the same PNG into a ready QImage
//   BM_BareCfitsio: CFITSIO reading the same FITS as floats into a ready buffer
//   BM_BareCfitsioIntegers: the same as the file's 16-bit integers (no floats made)
//   BM_ColourPngLoad/4, BM_BareQtColourPng: the same for a 16-bit RGB PNG
// The ratios of the medians are printed at the end.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fitsio.h>

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include "picture/FitsPicture.hpp"
#include "picture/Picture.hpp"
#include "picture/QtPictureReader.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int Width = 6000, Height = 4000;
const fs::path GreyPng = fs::temp_directory_path() / "decode_bench_6000x4000_grey16.png";
const fs::path ColourPng = fs::temp_directory_path() / "decode_bench_6000x4000_rgb16.png";
const fs::path FitsFile = fs::temp_directory_path() / "decode_bench_6000x4000_16.fits";

// A night photograph of 16 bits: sky gradient, a bright disc, stars and sensor noise.
double Sky(int x, int y, int c, std::mt19937& rng) {
  static std::normal_distribution<double> noise(0.0, 40.0);
  double v = 1200 + 800.0 * y / Height + 300 * std::sin(x * 0.002) + c * 150;
  const double d = std::hypot(x - 2500.0, y - 1800.0);
  if (d < 900) v += 30000 - 9000 * std::sin(x * 0.013) * std::cos(y * 0.011);
  if ((x * 7919 + y * 104729) % 5003 == 0) v += 20000;
  return std::clamp(v + noise(rng), 0.0, 65535.0);
}

void WritePictures() {
  std::mt19937 rng(11);
  if (!fs::exists(GreyPng) || !fs::exists(FitsFile)) {
    QImage grey(Width, Height, QImage::Format_Grayscale16);
    for (int y = 0; y < Height; ++y) {
      auto* row = reinterpret_cast<quint16*>(grey.scanLine(y));
      for (int x = 0; x < Width; ++x) row[x] = quint16(Sky(x, y, 0, rng));
    }
    if (!grey.save(QString::fromStdString(GreyPng.string()), "png")) std::abort();
    fitsfile* f = nullptr;
    int status = 0;
    std::remove(FitsFile.c_str());
    fits_create_diskfile(&f, FitsFile.c_str(), &status);
    long axes[2] = {Width, Height};
    fits_create_img(f, USHORT_IMG, 2, axes, &status);
    std::vector<unsigned short> all(std::size_t(Width) * Height);
    for (int y = 0; y < Height; ++y)  // FITS rows from the bottom
      for (int x = 0; x < Width; ++x)
        all[std::size_t(Height - 1 - y) * Width + std::size_t(x)] =
            reinterpret_cast<const quint16*>(grey.constScanLine(y))[x];
    fits_write_img(f, TUSHORT, 1, LONGLONG(all.size()), all.data(), &status);
    fits_close_file(f, &status);
    if (status != 0) std::abort();
  }
  if (!fs::exists(ColourPng)) {
    QImage colour(Width, Height, QImage::Format_RGBX64);
    for (int y = 0; y < Height; ++y) {
      auto* row = reinterpret_cast<QRgba64*>(colour.scanLine(y));
      for (int x = 0; x < Width; ++x)
        row[x] = QRgba64::fromRgba64(quint16(Sky(x, y, 0, rng)), quint16(Sky(x, y, 1, rng)),
                                     quint16(Sky(x, y, 2, rng)), 65535);
    }
    if (!colour.save(QString::fromStdString(ColourPng.string()), "png")) std::abort();
  }
}

// The kept picture, as the program keeps it from one load to the next (its memory is used
// again at the same size, as the bare decoders' ready buffers are).
Picture Kept;

void Check(const std::string& problem, benchmark::State& state) {
  if (!problem.empty()) state.SkipWithError(problem.c_str());
}

void BM_PngLoad(benchmark::State& state) {
  Picture& p = Kept;
  for (auto _ : state) {
    Check(LoadQtPicture(GreyPng.string(), PictureFormat::Png, std::int32_t(state.range(0)), p), state);
    benchmark::DoNotOptimize(p.Display.data());
  }
}

void BM_ColourPngLoad(benchmark::State& state) {
  Picture& p = Kept;
  for (auto _ : state) {
    Check(LoadQtPicture(ColourPng.string(), PictureFormat::Png, std::int32_t(state.range(0)), p), state);
    benchmark::DoNotOptimize(p.Display.data());
  }
}

void BareQt(benchmark::State& state, const fs::path& file) {
  static QImage image;
  QImageReader::setAllocationLimit(1025);
  for (auto _ : state) {
    QImageReader reader(QString::fromStdString(file.string()));
    if (!reader.read(&image)) state.SkipWithError("the PNG did not decode");
    benchmark::DoNotOptimize(image.constBits());
  }
}
void BM_BareQtPng(benchmark::State& state) { BareQt(state, GreyPng); }
void BM_BareQtColourPng(benchmark::State& state) { BareQt(state, ColourPng); }

void BM_FitsLoad(benchmark::State& state) {
  Picture& p = Kept;
  for (auto _ : state) {
    Check(LoadFitsPicture(FitsFile.string(), std::int32_t(state.range(0)), p), state);
    benchmark::DoNotOptimize(p.Display.data());
  }
}

void BM_BareCfitsio(benchmark::State& state) {
  static std::vector<float> values(std::size_t(Width) * Height);
  for (auto _ : state) {
    fitsfile* f = nullptr;
    int status = 0, any = 0;
    float blank = NAN;
    LONGLONG first[2] = {1, 1};
    fits_open_diskfile(&f, FitsFile.c_str(), READONLY, &status);
    fits_read_pixll(f, TFLOAT, first, LONGLONG(values.size()), &blank, values.data(), &any, &status);
    fits_close_file(f, &status);
    if (status != 0) state.SkipWithError("the FITS did not read");
    benchmark::DoNotOptimize(values.data());
  }
}

void BM_BareCfitsioIntegers(benchmark::State& state) {
  static std::vector<unsigned short> values(std::size_t(Width) * Height);
  for (auto _ : state) {
    fitsfile* f = nullptr;
    int status = 0, any = 0;
    LONGLONG first[2] = {1, 1};
    fits_open_diskfile(&f, FitsFile.c_str(), READONLY, &status);
    fits_read_pixll(f, TUSHORT, first, LONGLONG(values.size()), nullptr, values.data(), &any, &status);
    fits_close_file(f, &status);
    if (status != 0) state.SkipWithError("the FITS did not read");
    benchmark::DoNotOptimize(values.data());
  }
}

// Medians of five repetitions: the machine is shared.
#define MOON_DECODE_BENCH(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true)
MOON_DECODE_BENCH(BM_PngLoad)->Arg(4);
MOON_DECODE_BENCH(BM_BareQtPng);
MOON_DECODE_BENCH(BM_FitsLoad)->Arg(4);
MOON_DECODE_BENCH(BM_BareCfitsio);
MOON_DECODE_BENCH(BM_BareCfitsioIntegers);
MOON_DECODE_BENCH(BM_ColourPngLoad)->Arg(4);
MOON_DECODE_BENCH(BM_BareQtColourPng);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.aggregate_name == "median") times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const char* pairs[][2] = {{"BM_PngLoad", "BM_BareQtPng"},
                              {"BM_FitsLoad", "BM_BareCfitsio"},
                              {"BM_ColourPngLoad", "BM_BareQtColourPng"}};
    for (const auto& pair : pairs) {
      auto load = times_.find(pair[0]), bare = times_.find(pair[1]);
      if (load != times_.end() && bare != times_.end())
        std::printf("%s/4: %.1f ms, %s: %.1f ms, ratio %.3f\n", pair[0], load->second, pair[1],
                    bare->second, load->second / bare->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);
  WritePictures();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
