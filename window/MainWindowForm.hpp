// The main window form. Shows the drawing surface and turns key events into key codes
// and mouse events into pointer events. Its event handlers are thin: they tell what
// happened through the reports its owner handed in when it was made (MainWindow sets
// that up) and call nothing of the program, so the form knows nothing of it.
#pragma once

#include <functional>

#include <QTimer>
#include <QWidget>

#include "window/Pointer.hpp"

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// What the main window tells its owner; an empty one is not told.
struct MainWindowEvents {
  std::function<void()> Ticked;                     // the timer ticked
  std::function<void(int)> KeyTyped;                // a key's code; 0: the key gives none
  std::function<void(const PointerEvent&)> Pointed;  // a pointer event
  std::function<void()> CloseAsked;                 // Ctrl+C, or the window is closed
};

class MainWindowForm : public QWidget {
 public:
  explicit MainWindowForm(MainWindowEvents events);

  // Screen size, surface, font, title, cursor; starts the timer.
  void OnCreate();
  // Title rule, then Ticked; shows what was drawn since the last tick.
  void OnTimer();
  // Ctrl+C asks to close; function, cursor and editing keys become codes.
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
  const MainWindowEvents Events;
  int TimerDepth = 0;  // OnTimer calls under way (a dialog may be open inside one)
  int WheelRest = 0;   // wheel units not yet given as a notch
};
