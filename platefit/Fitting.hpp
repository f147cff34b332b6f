// Fitting: the photograph with a circle on it, moved and sized with the keyboard and
// confirmed with Return for reference object 1, reference object 2 and the Moon; after
// the third the evaluation and the results file. One task, MeasureTask, called by the
// main window's timer on every tick, acts on at most one key per tick.
#pragma once

#include <cstdint>
#include <string>

// Key codes of the main window that the fitting acts on.
enum KeyCode : std::uint8_t {
  KeyF1 = 1,
  KeyLeft = 13,
  KeyRight = 14,
  KeyUp = 15,
  KeyDown = 16,
  KeyPageUp = 19,
  KeyPageDown = 20,
  KeyReturn = 23,
  KeyEsc = 27,
  KeyPlus = '+',
  KeyMinus = '-',
  KeyPictureDown = 'd',
  KeyPictureLeft = 'l',
  KeyPause = 'p',
  KeyPictureRight = 'r',
  KeySave = 's',
  KeyPictureUp = 'u',
};

struct FittingState {
  std::int32_t CircleCount = 0;  // circles confirmed in this fitting, 0..3
  std::int32_t CircleX = 0, CircleY = 0, CircleR = 0;  // the circle being fitted
  std::int32_t StepWidth = 16;   // pixels per cursor-key move
  std::int32_t ListY = 100;      // vertical base of the next right-margin entry
  bool MeasurementDone = false;
  bool Paused = false;
  bool HelpShown = false;
  bool EscPending = false;       // an input is running: the task leaves the keys alone
  std::string MoonName;          // "Mond" or "Moon", for the results file
  double RefDistance = 0.0;      // angular distance of the reference objects, radians
};
extern FittingState Fitting;
void ResetFittingState();

// Shows the picture with the first circle. False when the picture could not be shown
// (the error has been shown; nothing else is drawn).
bool StartFitting();
void MeasureTask();

// The steps of the task.
void RedrawPicture();
void DrawCircles();
void HintLine(int n);
void ShowReadout();
void ListObject(const std::string& name, std::int32_t x, std::int32_t y);
void Pause();
void Resume();
// Screen position of a picture coordinate: coordinate + offset, held at +-OffScreen, far
// outside any window, so that the drawing never meets numbers past the 32-bit range.
constexpr std::int32_t OffScreen = 1 << 30;
std::int32_t ScreenPosition(std::int32_t coordinate, std::int32_t offset);
// "Mond" for 3 in both languages, else the name of reference object n.
std::string ObjectName(int n);
// The file the n-th "s" of a run writes: program folder, name, two characters, ".bmp".
std::string ScreenFileName(std::int32_t counter);
