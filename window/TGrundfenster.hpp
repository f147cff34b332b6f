// The main window form. Shows the drawing surface and turns key events into key codes;
// its event handlers are thin and call what the program around it handed in when it
// was made (FensterGraf sets that up), so the form knows nothing of the program.
#pragma once

#include <functional>

#include <QTimer>
#include <QWidget>

class QKeyEvent;

// What the main window calls in the program around it.
struct GrundfensterCalls {
  std::function<void()> Task;        // on every timer tick
  std::function<void(int)> Key;      // a key code for the key buffer; 0: the key gives none
  std::function<void()> EndProgram;  // Ctrl+C, closing the window
};

class TGrundfenster : public QWidget {
 public:
  explicit TGrundfenster(GrundfensterCalls calls);

  // Screen size, surface, font, title, cursor; starts the timer.
  void OnCreate();
  // Title rule, then the task; shows what was drawn since the last tick.
  void OnTimer();
  // Ctrl+C ends the program; function, cursor and editing keys become codes.
  void OnKeyDown(const QKeyEvent& event);
  // The character of the key (13 becomes 23) becomes a code.
  void OnKeyPressed(const QKeyEvent& event);
  // True while OnTimer runs (an input dialog opened from the task is open inside it).
  bool InsideTimerTick() const { return TimerDepth > 0; }

  QTimer Timer;
  long Paints = 0;  // paint events handled, for tests and benchmarks

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  const GrundfensterCalls Calls;
  int TimerDepth = 0;  // OnTimer calls under way (a dialog may be open inside one)
};
