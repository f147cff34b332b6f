// The main window form. Shows the drawing surface; its event handlers are thin and
// call the plain procedures of FensterGraf.
#pragma once

#include <QRect>
#include <QTimer>
#include <QWidget>

#include "window/FensterGraf.hpp"

class QKeyEvent;

class TGrundfenster : public QWidget {
 public:
  TGrundfenster();

  // Screen size, surface, font, title, cursor; starts the timer.
  void OnCreate();
  // Title rule, then TaskProc; shows what was drawn since the last tick.
  void OnTimer();
  // Ctrl+C ends the program; function, cursor and editing keys become codes.
  void OnKeyDown(const QKeyEvent& event);
  // The character of the key (13 becomes 23) becomes a code.
  void OnKeyPressed(const QKeyEvent& event);

  QTimer Timer;
  long Paints = 0;  // paint events handled, for tests and benchmarks

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

// True while OnTimer runs (an input dialog opened from the task is open inside it).
bool InsideTimerTick();

// Marks a modal dialog of the program as under way for as long as it lives; the main
// window does not count as active meanwhile.
struct DialogUnderWay {
  DialogUnderWay();
  ~DialogUnderWay();
  DialogUnderWay(const DialogUnderWay&) = delete;
  DialogUnderWay& operator=(const DialogUnderWay&) = delete;
};
bool DialogIsUnderWay();
