// Picture loading and redrawing on the window terminal.
//   JpegLoad/<s>: ShowPicture of a 6000 x 4000 photograph at 1/s into the kept picture
//   BareDecode/<s>: plain libjpeg decoding of the same file at 1/s into a ready buffer
//   Redraw: what the fitting draws after a cursor key, on a 1920 x 1080 surface
//   KeyToScreen: from a key event to the main window having painted the redraw
//   Load/<format>/<size>/<s>: LoadPicture of a photograph of the format (0 JPEG, 1 24-bit
//     BMP, 2 8-bit RGB PNG, 3 16-bit grey PNG, 4 16-bit grey TIFF, 5 16-bit FITS, 6 16-bit
//     DNG, 7 16-bit RGB TIFF) and size (0: 24 MP, 6000 x 4000; 1: 61 MP, 9568 x 6376) at 1/s into the kept picture, each
//     iteration followed by the bare library decoding the same file into a ready buffer
//     (libjpeg; Qt's image reader into an image it reuses; libtiff row by row into a
//     buffer of the whole picture it reuses; CFITSIO into floats; LibRaw,
//     timed inside a child process; the DNG is written by the tests' writer), with the
//     decoder helper kept ready as platefit keeps it; the
//     time is the load's, the counters the bare library's median and the median of the
//     ratios load / bare of the iterations.
// The ratios JpegLoad / BareDecode and a table of the Load ratios are printed at the end.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>
#include <fitsio.h>
#include <jpeglib.h>
#include <libraw/libraw.h>
#include <tiffio.h>

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>

#include "bench/BenchWindows.hpp"
#include "picture/DecoderHelperReady.hpp"
#include "picture/Picture.hpp"
#include "picture/PictureFile.hpp"
#include "tests/picture/PictureFiles.hpp"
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

// ---- Every format beside its bare library -------------------------------------------

struct Size {
  int Width, Height;
};
constexpr Size Sizes[] = {{6000, 4000}, {9568, 6376}};  // 24 and 61 megapixels

// A night photograph of 16 bits: sky gradient, a bright disc, stars and sensor noise.
double Night(int x, int y, int c, const Size& size, std::mt19937& rng) {
  static std::normal_distribution<double> noise(0.0, 40.0);
  double v = 1200 + 800.0 * y / size.Height + 300 * std::sin(x * 0.002) + c * 150;
  const double d = std::hypot(x - 0.42 * size.Width, y - 0.45 * size.Height);
  if (d < 0.15 * size.Width) v += 30000 - 9000 * std::sin(x * 0.013) * std::cos(y * 0.011);
  if ((x * 7919 + y * 104729) % 5003 == 0) v += 20000;
  return std::clamp(v + noise(rng), 0.0, 65535.0);
}

enum class Kind { Jpeg, Bmp, Png8, Png16, Tiff16, Fits16, Raw16, Tiff16Rgb };
constexpr int KindCount = 8;
const char* const KindNames[] = {"jpeg", "bmp", "png8rgb", "png16grey", "tiff16grey", "fits16", "dng16", "tiff16rgb"};

fs::path FileOf(Kind kind, const Size& size) {
  static const char* const endings[] = {".jpg", ".bmp", ".png", ".png", ".tif", ".fits", ".dng", ".tif"};
  return fs::temp_directory_path() / ("picture_bench_" + std::string(KindNames[int(kind)]) + "_" +
                                      std::to_string(size.Width) + "x" + std::to_string(size.Height) +
                                      endings[int(kind)]);
}

void WriteJpegOf(const fs::path& file, const QImage& rgb) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) std::abort();
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = JDIMENSION(rgb.width());
  c.image_height = JDIMENSION(rgb.height());
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = const_cast<JSAMPLE*>(rgb.constScanLine(int(c.next_scanline)));
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

// Writes the files of every kind at the size that are not there from an earlier run.
void WriteFiles(const Size& size) {
  bool all = true;
  for (int k = 0; k < KindCount; ++k) all = all && fs::exists(FileOf(Kind(k), size));
  if (all) return;
  std::mt19937 rng(11);
  QImage grey(size.Width, size.Height, QImage::Format_Grayscale16);
  QImage rgb(size.Width, size.Height, QImage::Format_RGB888);
  QImage rgb16(size.Width, size.Height, QImage::Format_RGBX64);
  for (int y = 0; y < size.Height; ++y) {
    auto* g = reinterpret_cast<quint16*>(grey.scanLine(y));
    uchar* c = rgb.scanLine(y);
    auto* c16 = reinterpret_cast<QRgba64*>(rgb16.scanLine(y));
    for (int x = 0; x < size.Width; ++x) {
      g[x] = quint16(Night(x, y, 0, size, rng));
      int v[3];
      for (int k = 0; k < 3; ++k) v[k] = int(Night(x, y, k, size, rng)), c[3 * x + k] = uchar(v[k] >> 8);
      c16[x] = QRgba64::fromRgba64(quint16(v[0]), quint16(v[1]), quint16(v[2]), 65535);
    }
  }
  auto missing = [&](Kind kind) { return !fs::exists(FileOf(kind, size)); };
  auto save = [&](const QImage& image, Kind kind, const char* format) {
    if (missing(kind) && !image.save(QString::fromStdString(FileOf(kind, size).string()), format))
      std::abort();
  };
  if (missing(Kind::Jpeg)) WriteJpegOf(FileOf(Kind::Jpeg, size), rgb);
  save(rgb, Kind::Bmp, "bmp");
  save(rgb, Kind::Png8, "png");
  save(grey, Kind::Png16, "png");
  save(grey, Kind::Tiff16, "tiff");
  save(rgb16, Kind::Tiff16Rgb, "tiff");
  if (missing(Kind::Raw16)) {
    // The camera's mosaic (red at even x and y): the grey picture's samples, a little
    // weaker in red and blue.
    const std::uint32_t neutral[3] = {500000, 1000000, 600000};
    picturefiles::Put(FileOf(Kind::Raw16, size), picturefiles::Dng(size.Width, size.Height, [&](int x, int y) {
      const int v = reinterpret_cast<const quint16*>(grey.constScanLine(y))[x];
      return (x % 2 == 0 && y % 2 == 0) || (x % 2 == 1 && y % 2 == 1) ? v : v * 3 / 4;
    }, neutral));
  }
  if (!missing(Kind::Fits16)) return;
  const fs::path fits = FileOf(Kind::Fits16, size);
  fitsfile* f = nullptr;
  int status = 0;
  std::remove(fits.c_str());
  fits_create_diskfile(&f, fits.c_str(), &status);
  long axes[2] = {size.Width, size.Height};
  fits_create_img(f, USHORT_IMG, 2, axes, &status);
  std::vector<unsigned short> all16(std::size_t(size.Width) * size.Height);
  for (int y = 0; y < size.Height; ++y)  // FITS rows from the bottom
    std::memcpy(all16.data() + std::size_t(size.Height - 1 - y) * size.Width, grey.constScanLine(y),
                std::size_t(size.Width) * 2);
  fits_write_img(f, TUSHORT, 1, LONGLONG(all16.size()), all16.data(), &status);
  fits_close_file(f, &status);
  if (status != 0) std::abort();
}

// The bare libraries, each into memory it keeps from one call to the next.
struct BareBuffers {
  std::vector<unsigned char> Jpeg;  // and TIFF
  QImage Image;
  std::vector<float> Floats;
};

bool BareJpeg(const fs::path& file, std::vector<unsigned char>& buffer) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return false;
  jpeg_decompress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  const std::size_t stride = std::size_t(info.output_width) * 4;
  if (buffer.size() != stride * info.output_height) buffer.assign(stride * info.output_height, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[16];
    const JDIMENSION n = std::min<JDIMENSION>(16, info.output_height - info.output_scanline);
    for (JDIMENSION i = 0; i < n; ++i) rows[i] = buffer.data() + stride * (info.output_scanline + i);
    jpeg_read_scanlines(&info, rows, n);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(f);
  return true;
}

bool BareTiff(const fs::path& file, std::vector<unsigned char>& buffer) {
  TIFF* tiff = TIFFOpen(file.c_str(), "r");
  if (tiff == nullptr) return false;
  std::uint32_t height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  const auto stride = std::size_t(TIFFScanlineSize(tiff));
  if (buffer.size() != stride * height) buffer.assign(stride * height, 0);
  bool ok = true;
  for (std::uint32_t y = 0; y < height && ok; ++y) ok = TIFFReadScanline(tiff, buffer.data() + y * stride, y, 0) >= 0;
  TIFFClose(tiff);
  benchmark::DoNotOptimize(buffer.data());
  return ok;
}

bool BareFits(const fs::path& file, std::vector<float>& values) {
  fitsfile* f = nullptr;
  int status = 0, any = 0, axes = 0;
  long size[2] = {0, 0};
  fits_open_diskfile(&f, file.c_str(), READONLY, &status);
  fits_get_img_dim(f, &axes, &status);
  fits_get_img_size(f, 2, size, &status);
  values.resize(std::size_t(size[0]) * std::size_t(size[1]));
  float blank = NAN;
  LONGLONG first[2] = {1, 1};
  fits_read_pixll(f, TFLOAT, first, LONGLONG(values.size()), &blank, values.data(), &any, &status);
  fits_close_file(f, &status);
  return status == 0;
}

// LibRaw with the settings of picture/RawPicture: linear 16-bit values, bilinear
// demosaicing, no white balance, the picture made in memory.
bool RawInThisProcess(const fs::path& file) {
  auto raw = std::make_unique<LibRaw>();
  libraw_output_params_t& o = raw->imgdata.params;
  o.gamm[0] = o.gamm[1] = 1.0;
  o.no_auto_bright = 1;
  o.use_auto_wb = 0;
  o.use_camera_wb = 0;
  for (float& m : o.user_mul) m = 1.0f;
  o.output_color = 0;
  o.output_bps = 16;
  o.user_qual = 0;
  o.half_size = 0;
  o.highlight = 0;
  o.adjust_maximum_thr = 0.0f;
  if (raw->open_file(file.c_str()) != LIBRAW_SUCCESS || raw->unpack() != LIBRAW_SUCCESS ||
      raw->dcraw_process() != LIBRAW_SUCCESS)
    return false;
  int code = 0;
  libraw_processed_image_t* image = raw->dcraw_make_mem_image(&code);
  if (image == nullptr) return false;
  benchmark::DoNotOptimize(image->data);
  LibRaw::dcraw_clear_mem(image);
  return true;
}

// The seconds LibRaw takes, timed in a child process of its own: once LibRaw's OpenMP
// threads run in a process, a child forked from it (as the raw loader's decoder is)
// waits for them forever. Negative when the decoding failed.
double BareRawSeconds(const fs::path& file) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = RawInThisProcess(file);
    const double seconds = ok ? std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() : -1;
    if (write(pipeEnds[1], &seconds, sizeof seconds) != ssize_t(sizeof seconds)) _exit(1);
    _exit(0);
  }
  close(pipeEnds[1]);
  double seconds = -1;
  if (child < 0 || read(pipeEnds[0], &seconds, sizeof seconds) != ssize_t(sizeof seconds)) seconds = -1;
  close(pipeEnds[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return seconds;
}

bool BareDecode(Kind kind, const fs::path& file, BareBuffers& b) {
  switch (kind) {
    case Kind::Jpeg: return BareJpeg(file, b.Jpeg);
    case Kind::Tiff16:
    case Kind::Tiff16Rgb: return BareTiff(file, b.Jpeg);
    case Kind::Fits16: return BareFits(file, b.Floats);
    default: {
      QImageReader reader(QString::fromStdString(file.string()));
      return reader.read(&b.Image);
    }
  }
}

// The seconds the bare library takes on the file; negative when it failed.
double Bare(Kind kind, const fs::path& file, BareBuffers& b) {
  if (kind == Kind::Raw16) return BareRawSeconds(file);
  const auto t0 = std::chrono::steady_clock::now();
  if (!BareDecode(kind, file, b)) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0.0 : n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::map<std::string, double>& LoadRatios() {
  static std::map<std::string, double> ratios;
  return ratios;
}

void Load(benchmark::State& state) {
  const Kind kind = Kind(state.range(0));
  const Size& size = Sizes[state.range(1)];
  const std::int32_t scale = std::int32_t(state.range(2));
  WriteFiles(size);
  const fs::path file = FileOf(kind, size);
  const PictureFormat format = FindPictureFormat(file.string());
  QImageReader::setAllocationLimit(int(MaxPictureBytes >> 20) + 1);
  static Picture kept;  // as the window keeps it, its memory used again at the same size
  static BareBuffers buffers;
  // One of each first, so that both start with their memory taken and the file cached.
  if (!LoadPicture(file.string(), format, scale, kept).empty() || Bare(kind, file, buffers) < 0) {
    state.SkipWithError("the picture did not load");
    return;
  }
  std::vector<double> bare, ratios;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const std::string problem = LoadPicture(file.string(), format, scale, kept);
    auto t1 = std::chrono::steady_clock::now();
    const double peer = Bare(kind, file, buffers);
    if (!problem.empty() || peer < 0) state.SkipWithError("the picture did not load");
    const double load = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(load);
    bare.push_back(peer * 1e3);
    ratios.push_back(load / peer);
  }
  state.counters["bare_ms"] = Median(bare);
  state.counters["ratio"] = Median(ratios);
  const int megapixels = int(std::lround(double(size.Width) * size.Height / 1e6));
  LoadRatios()[std::string(KindNames[int(kind)]) + " " + std::to_string(megapixels) + " MP 1/" +
               std::to_string(scale)] = Median(ratios);
}

void LoadArguments(benchmark::internal::Benchmark* b) {
  for (int size = 0; size < 2; ++size)
    for (int kind = 0; kind < KindCount; ++kind)
      for (const int scale : {1, 4})
        if (kind != int(Kind::Jpeg) || scale == 1) b->Args({kind, size, scale});
}

BENCHMARK(JpegLoad)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareDecode)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Redraw)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(KeyToScreen)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(Load)->Apply(LoadArguments)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    for (const auto& [name, ratio] : LoadRatios())
      std::printf("%-28s load / bare library %.3f\n", name.c_str(), ratio);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  KeepDecoderHelperReady();  // as platefit does
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
