// Picture loading and redrawing on the window terminal.
//   JpegLoad/<s>: ShowPicture of a 6000 x 4000 photograph at 1/s into the kept picture
//   BareDecode/<s>: plain libjpeg decoding of the same file at 1/s into a ready buffer
//   Redraw: what the fitting draws after a cursor key, on a 1920 x 1080 surface
//   KeyToScreen: from a key event to the main window having painted the redraw
// The ratios JpegLoad / BareDecode are printed at the end.
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include "bench/BenchWindows.hpp"
#include "window/MainWindow.hpp"
#include "window/Drawing.hpp"
#include "window/TextTerminal.hpp"
#include "window/MainWindowForm.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path Photo = fs::temp_directory_path() / "picture_bench_6000x4000.jpg";

// A photograph-like test picture: smooth shading, a bright disc, and sensor noise.
void WritePhoto() {
  if (fs::exists(Photo)) return;
  const int w = 6000, h = 4000;
  std::FILE* f = std::fopen(Photo.c_str(), "wb");
  if (f == nullptr) std::abort();
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0.0, 6.0);
  std::vector<JSAMPLE> row(std::size_t(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double sky = 20 + 30.0 * y / h + 10 * std::sin(x * 0.002);
      double d = std::hypot(x - 2500.0, y - 1800.0);
      double moon = d < 900 ? 200 - 60 * std::sin(x * 0.013) * std::cos(y * 0.011) : 0;
      for (int k = 0; k < 3; ++k) {
        double v = sky + moon + noise(rng) + k * 5;
        row[std::size_t(x) * 3 + std::size_t(k)] = JSAMPLE(std::clamp(v, 0.0, 255.0));
      }
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

void StartWindows() { StartBenchWindows("picture_bench_screen.json"); }

void JpegLoad(benchmark::State& state) {
  WritePhoto();
  StartWindows();
  const int scale = int(state.range(0));
  for (auto _ : state) {
    if (!ShowPicture(Photo.string(), 0, 0, true, scale)) state.SkipWithError("load failed");
  }
  PictureSize size = KeptPictureSize(true);
  state.counters["width"] = size.Width;
  state.counters["height"] = size.Height;
}

struct BareErrors {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

void BareDecode(benchmark::State& state) {
  WritePhoto();
  const int scale = int(state.range(0));
  std::vector<unsigned char> buffer;
  for (auto _ : state) {
    std::FILE* f = std::fopen(Photo.c_str(), "rb");
    jpeg_decompress_struct info;
    BareErrors errors;
    info.err = jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = [](j_common_ptr i) {
      std::longjmp(reinterpret_cast<BareErrors*>(i->err)->Jump, 1);
    };
    if (setjmp(errors.Jump) != 0) {
      state.SkipWithError("decode failed");
      jpeg_destroy_decompress(&info);
      std::fclose(f);
      break;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = unsigned(scale);
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(&info);
    const std::size_t stride = std::size_t(info.output_width) * 4;
    if (buffer.size() != stride * info.output_height) {
      buffer.assign(stride * info.output_height, 0);  // allocated and touched once
    }
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
      JSAMPROW rows[16];
      JDIMENSION n = std::min<JDIMENSION>(16, info.output_height - info.output_scanline);
      for (JDIMENSION i = 0; i < n; ++i) rows[i] = buffer.data() + stride * (info.output_scanline + i);
      jpeg_read_scanlines(&info, rows, n);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    benchmark::DoNotOptimize(buffer.data());
  }
}

// The drawing of the fitting after a move key: the kept picture at its offset with
// the picture name, the hint lines, three confirmed circles and the moving one, and
// the readout.
int MoveX = 0;
void FittingRedraw() {
  const int offX = -1500, offY = -900;
  DrawKeptPicture(offX, offY, true);
  SetTextAlign(2, 0);
  DrawTextAt(MaxX(), 2 * Screen.CharHeight, "moon20090503.jpg", White);
  SetTextAlign(0, 0);
  const std::string head = "Adjust circle for ";
  DrawTextAt(0, MaxY(), head, White);
  int x = int(head.size()) * Screen.CharWidth;
  DrawTextAt(x, MaxY(), "    Saturn ", LightRed);
  x += 10 * Screen.CharWidth;
  DrawTextAt(x, MaxY(), "cursor keys: move, PgUp/PgDn: size, Return: confirm", White);
  DrawTextAt(0, MaxY() - Screen.CharHeight, "F1: help", LightRed);
  SetPenColor(LightRed);
  DrawArc(2100 + offX, 1500 + offY, 800, 0, 360);
  DrawArc(1700 + offX, 1000 + offY, 12, 0, 360);
  DrawArc(2700 + offX, 1300 + offY, 9, 0, 360);
  DrawArc(2000 + offX + MoveX, 1400 + offY, 300, 0, 360);
  DrawTextAt(0, 2 * Screen.CharHeight, " xM = " + FormatNumber(2000 + MoveX, 4.0), White);
  DrawTextAt(0, 3 * Screen.CharHeight, " yM = " + FormatNumber(1400, 4.0), White);
  DrawTextAt(0, 4 * Screen.CharHeight, "  r = " + FormatNumber(300, 4.0), White);
  MoveX = (MoveX + 16) % 320;
}

void Redraw(benchmark::State& state) {
  WritePhoto();
  StartWindows();
  ShowPicture(Photo.string(), 0, 0, true, 1);
  for (auto _ : state) FittingRedraw();
}

// A Right key through the main window; the task redraws on the next tick and the
// window paints after it. Timed until the paint has happened.
void KeyToScreen(benchmark::State& state) {
  WritePhoto();
  StartWindows();
  ShowPicture(Photo.string(), 0, 0, true, 1);
  WindowInput.TaskProc = [] {
    if (ReadKey() == 14) FittingRedraw();
  };
  for (auto _ : state) {
    const long paints = MainForm->Paints;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(MainForm, &press);
    const auto start = std::chrono::steady_clock::now();
    while (MainForm->Paints == paints &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    if (MainForm->Paints == paints) state.SkipWithError("no paint");
  }
  WindowInput.TaskProc = [] {};
}

BENCHMARK(JpegLoad)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareDecode)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Redraw)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(KeyToScreen)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// Console output plus the load / bare decode ratio per scale.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Single runs, or the median of repetitions.
    for (const Run& r : runs)
      if (r.aggregate_name.empty() || r.aggregate_name == "median")
        times_[r.run_name.function_name + "/" + r.run_name.args] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (int s : {1, 2, 4, 8}) {
      auto load = times_.find("JpegLoad/" + std::to_string(s));
      auto bare = times_.find("BareDecode/" + std::to_string(s));
      if (load != times_.end() && bare != times_.end())
        std::printf("scale 1/%d: load %.1f ms, bare decode %.1f ms, ratio %.3f\n", s,
                    load->second, bare->second, load->second / bare->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
