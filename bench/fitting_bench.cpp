// A move of the circle while fitting, by key and by pointer, through platefit's Session
// on a 1920 x 1080 window, a 6000 x 4000 photograph shown at full size off the corner.
//   KeyMove: HandleKey(Right / Left) - erase, the picture, hint line, circles, readout
//   PointerMove: HandlePointer(left press) at alternating points - the same redraw
//   PointerMove/magnifier, KeyMove/magnifier: the same with the magnifier on
//   FormatPointerMove/magnifier: a 16-bit PNG at 1/4, magnified from its grey values
//   KeyToScreen, PointerToScreen: from the window system's event to the main window
//     having painted the redraw (the task runs on the 1 ms timer)
// The ratios pointer / key are printed at the end.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platefit/Session.hpp"
#include "bench/BenchWindows.hpp"
#include "window/MainWindow.hpp"
#include "window/TextTerminal.hpp"
#include "window/MainWindowForm.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path Photo = fs::temp_directory_path() / "fitting_bench_6000x4000.jpg";
const fs::path Png16 = fs::temp_directory_path() / "fitting_bench_6000x4000_grey16.png";

// Shading, a bright disc and a ripple, so that the encoders have work to do.
double Shade(int x, int y) {
  double v = 20 + 30.0 * y / 4000 + 10 * std::sin(x * 0.002);
  if (std::hypot(x - 2500.0, y - 1800.0) < 900) v += 160 - 50 * std::sin(x * 0.013) * std::cos(y * 0.011);
  return v + 8 * std::sin(x * 1.7 + y * 2.3);
}

void WritePictures() {
  if (!fs::exists(Photo)) {
    QImage photo(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
      for (int x = 0; x < photo.width(); ++x) {
        const int v = std::clamp(int(Shade(x, y)), 0, 255);
        row[x] = qRgb(v, v, std::min(255, v + 5));
      }
    }
    if (!photo.save(QString::fromStdString(Photo.string()), "JPEG", 90)) std::abort();
  }
  if (!fs::exists(Png16)) {
    QImage grey(6000, 4000, QImage::Format_Grayscale16);
    for (int y = 0; y < grey.height(); ++y) {
      auto* row = reinterpret_cast<quint16*>(grey.scanLine(y));
      for (int x = 0; x < grey.width(); ++x) row[x] = quint16(std::clamp(Shade(x, y) * 250, 0.0, 65535.0));
    }
    if (!grey.save(QString::fromStdString(Png16.string()), "PNG")) std::abort();
  }
}

void StartWindows() { StartBenchWindows("fitting_bench_screen.json"); }

// A session fitting the Moon's circle (two references confirmed), as after the questions.
Session& Fitting(const fs::path& picture, bool jpeg, int scale, bool magnifier) {
  WritePictures();
  StartWindows();
  static Session session("platefit");
  Measurement& m = session.Value();
  m.Pic.Name = picture.string();
  m.Pic.IsJpeg = jpeg;
  m.Pic.Scale = scale;
  m.Pic.OffsetX = -1500 / scale;
  m.Pic.OffsetY = -900 / scale;
  m.Circles = {Circle{1700 / scale, 1000 / scale, 12 / scale + 1},
               Circle{2700 / scale, 1300 / scale, 9 / scale + 1}, Circle{2000 / scale, 1400 / scale, 300 / scale}};
  SetFill(255, Black, Black);
  if (!session.LoadPicture()) std::abort();
  session.StartFitting();
  session.Confirm();
  session.Confirm();
  if (session.Run().MagnifierOn != magnifier) session.ToggleMagnifier();
  return session;
}

void KeyMove(benchmark::State& state) {
  Session& s = Fitting(Photo, true, 1, state.range(0) != 0);
  int i = 0;
  for (auto _ : state) s.HandleKey(++i % 2 ? KeyRight : KeyLeft);
}

void PointerMove(benchmark::State& state) {
  Session& s = Fitting(Photo, true, 1, state.range(0) != 0);
  int i = 0;
  for (auto _ : state) {
    PointerEvent press;
    press.Kind = PointerKind::Press;
    press.Button = PointerButton::Left;
    press.X = ++i % 2 ? 516 : 500;
    press.Y = 500;
    s.HandlePointer(press);
  }
}

void FormatPointerMove(benchmark::State& state) {
  Session& s = Fitting(Png16, false, 4, true);
  int i = 0;
  for (auto _ : state) {
    PointerEvent press;
    press.Kind = PointerKind::Press;
    press.Button = PointerButton::Left;
    press.X = ++i % 2 ? 516 : 500;
    press.Y = 300;
    s.HandlePointer(press);
  }
}

// Sends the event, then runs the event loop until the main window has painted.
template <typename Send>
void ToScreen(benchmark::State& state, Send send) {
  Session& s = Fitting(Photo, true, 1, false);
  WindowInput.TaskProc = [&s] { s.Tick(); };
  int i = 0;
  for (auto _ : state) {
    const long paints = MainForm->Paints;
    send(++i);
    const auto start = std::chrono::steady_clock::now();
    while (MainForm->Paints == paints &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    if (MainForm->Paints == paints) state.SkipWithError("no paint");
  }
  WindowInput.TaskProc = [] {};
}

void KeyToScreen(benchmark::State& state) {
  ToScreen(state, [](int i) {
    QKeyEvent press(QEvent::KeyPress, i % 2 ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(MainForm, &press);
  });
}

void PointerToScreen(benchmark::State& state) {
  ToScreen(state, [](int i) {
    const QPointF at(i % 2 ? 516 : 500, 500);
    QMouseEvent press(QEvent::MouseButtonPress, at, MainForm->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(MainForm, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, MainForm->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(MainForm, &release);
  });
}

BENCHMARK(KeyMove)->ArgName("magnifier")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(PointerMove)->ArgName("magnifier")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(FormatPointerMove)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(KeyToScreen)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(PointerToScreen)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// Console output plus the pointer / key ratios of the medians.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.aggregate_name == "median")
        times_[r.run_name.function_name + "/" + r.run_name.args] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const std::pair<const char*, const char*> pairs[] = {
        {"PointerMove/magnifier:0", "KeyMove/magnifier:0"},
        {"PointerMove/magnifier:1", "KeyMove/magnifier:1"},
        {"PointerToScreen/", "KeyToScreen/"},
    };
    for (const auto& [pointer, key] : pairs) {
      auto p = times_.find(pointer), k = times_.find(key);
      if (p != times_.end() && k != times_.end())
        std::printf("%s %.0f us, %s %.0f us, ratio %.3f\n", pointer, p->second, key, k->second,
                    p->second / k->second);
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
