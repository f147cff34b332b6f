// Session: platefit's controller. It owns the measurement, its evaluation and the state of
// the task, and runs the measurement from top to bottom: the questions, the picture, the
// fitting of three circles, the evaluation and the results file. The main window's timer
// calls Tick; every key maps to one operation, and the operations are public so that other
// ways of input (a pointer) can call the same ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platefit/Evaluation.hpp"
#include "platefit/MagnifierInset.hpp"
#include "platefit/Measurement.hpp"
#include "platefit/PlaceUncertainty.hpp"
#include "platefit/PlateEvaluation.hpp"
#include "platefit/StarSolution.hpp"
#include "solve/Catalogue.hpp"
#include "terminal/SafeFile.hpp"
#include "window/Pointer.hpp"

// Key codes of the main window that the session acts on.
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
  KeySolveStars = 'a',
  KeyCentre = 'c',
  KeyMinus = '-',
  KeyPictureDown = 'd',
  KeyPictureLeft = 'l',
  KeyMagnifier = 'm',
  KeyPause = 'p',
  KeyPictureRight = 'r',
  KeySave = 's',
  KeyPictureUp = 'u',
  KeyWriteResults = 'w',
};

// The states of the task.
//   WaitingForInput  the first input has not started (the main window was not active yet)
//   InInput          the questions are being asked; ticks meanwhile do nothing
//   Fitting          circle Confirmed() + 1 is being fitted (Target(Confirmed()))
//   Done             all three confirmed, evaluated and (when solved) written
//   Paused           from "p" or the help (HelpShown); any key returns to the state before
enum class Phase : std::uint8_t { WaitingForInput, InInput, Fitting, Done, Paused };

// The circle being fitted and the fitting's step and list position.
struct FittingState {
  Circle Current;                // displayed pixels relative to the picture
  SubPixelCentre Precise;        // of Current, from the centre key; dropped by a key move or resize
  std::int32_t StepWidth = 16;   // pixels per cursor-key move
  std::int32_t ListY = 100;      // vertical base of the next right-margin entry while fitting
  InsetPlace Inset;              // where the magnifier is drawn now (Side 0: not drawn)
};

// What belongs to the run rather than to one measurement.
struct RunState {
  std::string ProgramName;  // file name of the executable
  std::int32_t SaveCounter = 1;  // number of the next saved screen; never reset
  bool ObserverKnown = false, RefsKnown = false;  // asked once per run
  bool MagnifierOn = false;  // "m"; off at the start of a run
};

// A cursor-key move of the circle being fitted.
enum class Step : std::uint8_t { Left, Right, Up, Down };

class Session {
 public:
  explicit Session(std::string startPath);  // argv[0]

  // One timer tick: the first input, then at most one key (two when a pause ends); in a
  // tick without a key, one pointer event (dropped while paused).
  void Tick();
  // The operation of one key code; keys that do not apply now are dropped.
  void HandleKey(std::uint8_t key);
  // The operation of one pointer event: a left click PlaceCircle, the wheel ResizeCircle
  // by its notches, a drag with the right button (or Shift and the left) ShiftPicture by
  // each move, a double click with the left Confirm.
  void HandlePointer(const PointerEvent& event);

  // ---- Operations ----------------------------------------------------------------
  // The input from top to bottom: (first time: setup,) questions, picture, fitting.
  // False, and nothing done, while the main window is not the active window.
  bool RunInput();
  // The picture on a cleared screen; false when it cannot be shown (the error was shown).
  bool LoadPicture();
  // The fitting of circle 1 on the shown picture: state Fitting.
  void StartFitting();
  // While fitting: move by the step width where the edge allows it / change the radius.
  void MoveCircle(Step step);
  // While fitting: the circle's centre to the screen point (client pixels), each
  // coordinate only where a cursor-key move could take it (x in 0 .. MaxX - 1, y in
  // 0 .. MaxY).
  void PlaceCircle(std::int32_t screenX, std::int32_t screenY);
  void ResizeCircle(std::int32_t delta);
  // While fitting: the circle moved and sized onto the object inside it ("c"); when none
  // is found the circle stays and the hint line says why.
  void CentreCircle();
  // While fitting or done ("a"): the plate from all stars on the picture, with the Moon's
  // confirmed circle, else the bright disc found on the picture, masking the Moon and
  // anchoring the field. A solution is kept for this picture and its stars drawn; the
  // evaluation then goes through it, the Moon's circle centred on its limb in the
  // solution's plane (at once when done, else when the Moon is confirmed). Without one
  // the measurement stays as it was and the hint line says what was found and what is
  // missing. The star catalogue is read on the first "a" and kept.
  void SolveStars();
  // While fitting: the circle is taken for its object; after the third, FinishFitting.
  void Confirm();
  // Evaluation, its drawing, the results file: state Done.
  void FinishFitting();
  void DoubleStep();
  void HalveStep();
  // The picture and its circles by (dx, dy) screen pixels, within the 32-bit range.
  void ShiftPicture(std::int32_t dx, std::int32_t dy);
  // The screen as a BMP in the current folder; its name is shown at the bottom.
  void SaveScreen();
  // When done with a Moon position: the results file written again (after a failure,
  // once there is room); the result block's file line says whether it was written.
  void WriteResultsAgain();
  // A pause, shown at the bottom with the key that goes on.
  void Pause();
  void ShowHelp();  // a pause with the help drawn over the picture
  void ToggleMagnifier();  // while fitting
  // Ends a pause and redraws the screen of the state it returns to.
  void Resume();
  void NewInput();  // Esc
  // Everything that belongs to the state on a cleared screen: the picture and its name,
  // the circles, the hint line; while fitting the readout and the right-margin list of the
  // confirmed objects; when done the marks and the evaluation; the last saved screen's name.
  void DrawScreen();

  // ---- State ---------------------------------------------------------------------
  Phase CurrentPhase() const { return phase_; }
  // Circles confirmed in this fitting, 0..3.
  std::size_t Confirmed() const { return confirmed_; }
  // The object whose circle is being fitted (in state Fitting).
  Target CircleBeingFitted() const { return static_cast<Target>(confirmed_); }
  bool MeasurementDone() const;
  bool HelpShown() const { return phase_ == Phase::Paused && helpShown_; }
  Measurement& Value() { return m_; }
  const Measurement& Value() const { return m_; }
  const EvaluationState& Result() const { return result_; }
  const PlateEvaluation& PlateResult() const { return plate_; }
  // The plate from all stars of this picture, after an "a" that solved it.
  const std::optional<StarSolution>& Stars() const { return stars_; }
  const MoonPlaceSigma& PlateMoonSigma() const { return moonSigma_; }
  FittingState& Fitting() { return fit_; }
  RunState& Run() { return run_; }
  // The last write of the results file failed (its message was shown).
  bool ResultsUnwritten() const { return resultsUnwritten_; }
  // The .wcs header was not written (with the results file, or after it).
  bool WcsUnwritten() const { return wcsUnwritten_; }
  // The system calls through which the results file and the screen pictures are written
  // (tests hand in failing ones); kept by reference, the system's by default.
  void UseFileCalls(const FileSystemCalls& calls) { fileCalls_ = &calls; }
  // The file in which the observer's answers are kept from one run to the next
  // (platefit/RememberedAnswers); empty (the default): nothing is remembered.
  void RememberAnswersIn(std::string file) { answersFile_ = std::move(file); }
  // The file the n-th "s" of a run writes into the current folder: the program's name,
  // two characters, ".bmp".
  std::string ScreenFileName(std::int32_t counter) const;

 private:
  void Setup();
  void MoveRedraw();
  void WriteResults();
  void EraseMagnifier();
  void ShowMagnifier();
  std::string EvaluateMeasurement();
  void DrawStars();

  // A drag of the picture by the pointer, from its last position.
  struct PointerDrag {
    bool Active = false;
    std::int32_t X = 0, Y = 0;
  };

  std::string startPath_;
  Measurement m_;
  EvaluationState result_;
  PlateEvaluation plate_;
  std::optional<StarSolution> stars_;        // of the picture being measured
  std::optional<solve::Catalogue> catalogue_;  // read on the first "a", kept for the run
  MoonPlaceSigma moonSigma_;
  FittingState fit_;
  RunState run_;
  Phase phase_ = Phase::WaitingForInput;
  Phase resumeTo_ = Phase::Fitting;  // the state a pause returns to
  bool helpShown_ = false;
  std::size_t confirmed_ = 0;
  std::string savedScreen_;  // the file of the last "s" of this fitting, shown on the screen
  const FileSystemCalls* fileCalls_ = &SystemFileCalls();
  std::string answersFile_;
  bool resultsUnwritten_ = false;
  bool wcsUnwritten_ = false;  // the .wcs header beside the results file failed or waits for it
  PointerDrag drag_;
};
