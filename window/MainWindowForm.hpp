// The main window form. Shows the drawing surface and turns key events into key codes
// and mouse events into pointer events;
// its event handlers are thin and call what the program around it handed in when it
// was made (MainWindow sets that up), so the form knows nothing of the program.
#pragma once

#include <functional>

#include <QTimer>
#include <QWidget>

#include "window/Pointer.hpp"

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// What the main window calls in the program around it.
struct MainWindowCalls {
  std::function<void()> Task;        // on every timer tick
  std::function<void(int)> Key;      // a key code for the key buffer; 0: the key gives none
  std::function<void(const PointerEvent&)> Pointer;  // a pointer event for the queue
  std::function<void()> EndProgram;  // Ctrl+C, closing the window
};

class MainWindowForm : public QWidget {
 public:
  explicit MainWindowForm(MainWindowCalls calls);

  // Screen size, surface, font, title, cursor; starts the timer.
  void OnCreate();
  // Title rule, then the task; shows what was drawn since the last tick.
  void OnTimer();
  // Ctrl+C ends the program; function, cursor and editing keys become codes.
  void OnKeyDown(const QKeyEvent& event);
  // The character of the key (13 becomes 23) becomes a code.
  void OnKeyPressed(const QKeyEvent& event);
  // Left and right buttons, the pointer's moves and the wheel become pointer events;
  // the wheel gives one event per 120 units of turn, partial turns adding up.
  void OnMouse(PointerKind kind, const QMouseEvent& event);
  void OnWheel(const QWheelEvent& event);
  // True while OnTimer runs (an input dialog opened from the task is open inside it).
  bool InsideTimerTick() const { return TimerDepth > 0; }

  QTimer Timer;
  long Paints = 0;  // paint events handled, for tests and benchmarks

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  const MainWindowCalls Calls;
  int TimerDepth = 0;  // OnTimer calls under way (a dialog may be open inside one)
  int WheelRest = 0;   // wheel units not yet given as a notch
};
