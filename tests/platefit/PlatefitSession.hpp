// Drives platefit in the test process the way a user would: the real main window and
// input dialog, answers typed into each dialog as it appears (recorded as a transcript),
// keys sent to the main window, the timer running the task.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "platefit/Evaluation.hpp"
#include "platefit/Program.hpp"
#include "platefit/Session.hpp"
#include "platefit/Texts.hpp"
#include "window/MainWindow.hpp"
#include "window/TextTerminal.hpp"
#include "window/TestAccess.hpp"

// An answer that leaves the offered text and presses Return.
inline const std::string Keep = "\x01keep";

class PlatefitSession {
 public:
  PlatefitSession() {
    static int argc = 1;
    static char name[] = "/opt/moon/platefit";
    static char* argv[] = {name, nullptr};
    if (MainForm == nullptr) {
      CreateWindows(argc, argv);
      InitTerminal("Courier", 10, 0);
    }
    WindowInput.KeyBuffer.clear();
    WindowInput.TaskProc = [this] { Controller.Tick(); };
    SetErrorMessageHook([this](const std::string& text) { Messages.push_back(text); });
    SetEndProgramHook([this] { Ended = true; });
    SetDialogShownHook([this](InputDialogForm& d) { Answer(d); });
  }
  ~PlatefitSession() {
    WindowInput.TaskProc = [] {};
    SetDialogShownHook({});
    SetErrorMessageHook({});
    SetEndProgramHook({});
  }

  // The answers for the coming questions, in order.
  void Answers(std::vector<std::string> answers) {
    for (std::string& a : answers) Pending.push_back(std::move(a));
  }

  // Runs the event loop until done() or about timeoutMs; false on time-out.
  bool RunUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > timeoutMs) return false;
      QEventLoop loop;
      QTimer::singleShot(2, &loop, &QEventLoop::quit);
      loop.exec();
    }
    return true;
  }

  // Waits until the input is over and the fitting takes keys.
  bool WaitForFitting() {
    return RunUntil([this] {
      const Phase p = Controller.CurrentPhase();
      return p != Phase::WaitingForInput && p != Phase::InInput;
    });
  }
  // Until the third circle has been confirmed and evaluated.
  bool WaitForDone() { return RunUntil([this] { return Controller.MeasurementDone(); }); }

  // One key pressed on the main window; waits until the task has taken it.
  void Key(Qt::Key key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      QTest::keyClick(MainForm, key);
      RunUntil([] { return WindowInput.KeyBuffer.empty(); }, 5000);
    }
  }
  void Char(char c, int times = 1) {
    for (int i = 0; i < times; ++i) {
      QTest::keyClick(MainForm, c);
      RunUntil([] { return WindowInput.KeyBuffer.empty(); }, 5000);
    }
  }

  // A mouse event at client (x, y) on the main window as the window system delivers it.
  static void Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button,
                    Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF local(x, y);
    QMouseEvent e(type, local, MainForm->mapToGlobal(local), button, held, mods);
    QApplication::sendEvent(MainForm, &e);
  }
  // Waits until the task has taken every pointer event.
  void Settle() {
    RunUntil([] { return WindowInput.PointerQueue.empty(); }, 5000);
  }
  void Click(int x, int y) {
    Mouse(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
    Settle();
  }
  void DoubleClick(int x, int y) {
    Mouse(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonDblClick, x, y, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
    Settle();
  }
  // n notches of the wheel, away from the user when n > 0, one event each.
  void Notches(int n) {
    for (int i = 0; i < std::abs(n); ++i) {
      const QPointF local(400, 300);
      QWheelEvent e(local, MainForm->mapToGlobal(local), QPoint(), QPoint(0, n > 0 ? 120 : -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(MainForm, &e);
      Settle();
    }
  }
  // A drag from (x, y) by (dx, dy) in two moves.
  void Drag(int x, int y, int dx, int dy, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    Mouse(QEvent::MouseButtonPress, x, y, button, button, mods);
    Settle();
    Mouse(QEvent::MouseMove, x + dx / 2, y + dy / 2, Qt::NoButton, button, mods);
    Settle();
    Mouse(QEvent::MouseMove, x + dx, y + dy, Qt::NoButton, button, mods);
    Settle();
    Mouse(QEvent::MouseButtonRelease, x + dx, y + dy, button, Qt::NoButton, mods);
    Settle();
  }
  // The circle being fitted to screen point (x, y) by a click and to radius r by the
  // wheel, then confirmed by a double click there.
  void PointCircle(int x, int y, int r) {
    Click(x, y);
    Notches(r - Controller.Fitting().Current.r);
    DoubleClick(x, y);
  }

  // Moves the circle being fitted to (x, y) and sizes it to r (displayed pixels): cursor
  // keys at step 16, then halving the step down to 1, then "+" back to 16.
  void FitCircle(int x, int y, int r) {
    const Circle& c = Controller.Fitting().Current;
    for (int step = 16; step >= 1; step /= 2) {
      while (c.x - x >= step) Key(Qt::Key_Left);
      while (x - c.x >= step) Key(Qt::Key_Right);
      while (c.y - y >= step) Key(Qt::Key_Up);
      while (y - c.y >= step) Key(Qt::Key_Down);
      if (step > 1) Char('-');
    }
    while (c.r < r) Key(Qt::Key_PageUp);
    while (c.r > r) Key(Qt::Key_PageDown);
    Char('+', 4);
  }

  // The session under test, bound to the main window's timer.
  Session Controller{"/opt/moon/platefit"};

  std::vector<std::string> Transcript;  // "prompt [offered] answer" per question
  std::vector<std::string> Messages;    // texts of the error message boxes
  std::deque<std::string> Pending;
  bool Ended = false;
  int Unexpected = 0;
  std::function<void(const std::string& prompt)> OnQuestion;  // before each answer

 private:
  void Answer(InputDialogForm& d) {
    const std::string prompt = ToCodePage(d.Label1->text());
    const std::string offered = ToCodePage(d.Edit->text());
    if (OnQuestion) OnQuestion(prompt);
    if (Pending.empty()) {
      // A question nobody expected: recorded, answered with its offer; a dialogue that
      // keeps asking would never end, so the test program stops.
      Transcript.push_back(prompt + " [" + offered + "] (no answer left)");
      if (++Unexpected > 20) {
        std::fprintf(stderr, "platefit keeps asking: %s\n", prompt.c_str());
        std::abort();
      }
      QTest::keyClick(d.Edit, Qt::Key_Return);
      return;
    }
    const std::string answer = Pending.front();
    Pending.pop_front();
    Transcript.push_back(prompt + " [" + offered + "] " + (answer == Keep ? offered : answer));
    if (answer != Keep) {
      d.Edit->selectAll();
      if (answer.empty()) {
        QTest::keyClick(d.Edit, Qt::Key_Delete);
      } else if (std::all_of(answer.begin(), answer.end(), [](char c) { return (c & 0x80) == 0; })) {
        QTest::keyClicks(d.Edit, FromCodePage(answer));
      } else {
        // The test keyboard types ASCII only; other letters come in as a paste does.
        d.Edit->insert(FromCodePage(answer));
      }
    }
    QTest::keyClick(d.Edit, Qt::Key_Return);
  }
};

// The bounding box of the surface pixels that differ from before.
inline QRect Changed(const QImage& before) {
  const QImage& now = SurfaceImage();
  QRect box;
  for (int y = 0; y < now.height(); ++y)
    for (int x = 0; x < now.width(); ++x)
      if (before.pixel(x, y) != now.pixel(x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

// The text is on the screen at (x, y) with that alignment and colour.
inline ::testing::AssertionResult TextShown(int x, int y, int alignH, const std::string& text, int colour) {
  const QImage before = SurfaceImage().copy();
  SetTextAlign(std::uint8_t(alignH), 0);
  DrawTextAt(x, y, text, colour);
  const QRect changed = Changed(before);
  SurfaceImage() = before;
  if (changed.isEmpty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" is not at (" << x << ", " << y
                                       << "): drawing it changes " << changed.width() << "x"
                                       << changed.height() << " pixels at (" << changed.x() << ", "
                                       << changed.y() << ")";
}

// Before the first session of a test process (each test runs in a process of its own):
// the headless screen is width x height logical pixels at the given scale factor. False
// when the window system has already started.
inline bool UseScreen(int width, int height, double scaleFactor = 1.0) {
  if (QApplication::instance() != nullptr) return false;
  const std::filesystem::path config = std::filesystem::temp_directory_path() /
      ("platefit-screen-" + std::to_string(::getpid()) + ".json");
  std::FILE* file = std::fopen(config.c_str(), "w");
  if (file == nullptr) return false;
  std::fprintf(file,
               "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": %d, "
               "\"height\": %d, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n",
               width, height);
  std::fclose(file);
  ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
  ::setenv("QT_SCALE_FACTOR", std::to_string(scaleFactor).c_str(), 1);
  return true;
}

// A folder of this test process (tests run in parallel), made the current folder: the
// results files are written there.
inline std::filesystem::path ProcessFolder(const std::string& name) {
  return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& name)
      : previous_(std::filesystem::current_path()), dir_(ProcessFolder(name)) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  ~CurrentFolder() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  const std::filesystem::path& Path() const { return dir_; }

 private:
  std::filesystem::path previous_, dir_;
};
