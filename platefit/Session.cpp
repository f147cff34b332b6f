#include "platefit/Session.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "platefit/Centre.hpp"
#include "platefit/Dialogue.hpp"
#include "platefit/EvaluationDrawing.hpp"
#include "platefit/FittingScreen.hpp"
#include "platefit/Program.hpp"
#include "platefit/ResultsFile.hpp"
#include "platefit/ShownPicture.hpp"
#include "platefit/TextScreens.hpp"
#include "platefit/Texts.hpp"
#include "terminal/ConsoleTerminal.hpp"
#include "terminal/SafeFile.hpp"
#include "window/MainWindow.hpp"
#include "window/Drawing.hpp"
#include "window/TextTerminal.hpp"
#include "window/ShownValues.hpp"

namespace {

constexpr std::int64_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();

}  // namespace

Session::Session(std::string startPath) : startPath_(std::move(startPath)) {}

void Session::Tick() {
  if (phase_ == Phase::WaitingForInput) RunInput();
  if (phase_ == Phase::WaitingForInput || phase_ == Phase::InInput) return;
  if (phase_ == Phase::Paused) {
    while (PointerWaiting()) ReadPointer();  // the pointer does nothing while paused
    if (!KeyPressed()) return;
    Resume();
    ReadKey();  // the key that ends a pause does nothing else
  }
  const bool key = KeyPressed();
  HandleKey(ReadKey());
  if (key || phase_ == Phase::Paused) return;
  if (const std::optional<PointerEvent> event = ReadPointer()) HandlePointer(*event);
}

void Session::HandlePointer(const PointerEvent& event) {
  const bool dragButton = event.Button == PointerButton::Right ||
                          (event.Button == PointerButton::Left && event.Shift);
  switch (event.Kind) {
    case PointerKind::Press:
    case PointerKind::DoubleClick:
      if (dragButton) {
        drag_ = PointerDrag{true, event.X, event.Y};
      } else if (event.Button == PointerButton::Left) {
        if (event.Kind == PointerKind::Press) {
          PlaceCircle(event.X, event.Y);
        } else {
          Confirm();
        }
      }
      break;
    case PointerKind::Move:
      if (!drag_.Active) break;
      if (event.Button == PointerButton::None) {
        drag_.Active = false;  // the release was not seen
        break;
      }
      if (event.X != drag_.X || event.Y != drag_.Y) {
        const std::int64_t dx = std::int64_t{event.X} - drag_.X, dy = std::int64_t{event.Y} - drag_.Y;
        drag_.X = event.X;
        drag_.Y = event.Y;
        ShiftPicture(static_cast<std::int32_t>(std::clamp<std::int64_t>(dx, Int32Min, Int32Max)),
                     static_cast<std::int32_t>(std::clamp<std::int64_t>(dy, Int32Min, Int32Max)));
      }
      break;
    case PointerKind::Release:
      drag_.Active = false;
      break;
    case PointerKind::Wheel:
      if (event.Notches != 0) ResizeCircle(event.Notches);
      break;
  }
}

void Session::HandleKey(std::uint8_t key) {
  switch (key) {
    case KeyF1:
      ShowHelp();
      break;
    case KeyLeft:
      MoveCircle(Step::Left);
      break;
    case KeyRight:
      MoveCircle(Step::Right);
      break;
    case KeyUp:
      MoveCircle(Step::Up);
      break;
    case KeyDown:
      MoveCircle(Step::Down);
      break;
    case KeyPageUp:
      ResizeCircle(1);
      break;
    case KeyPageDown:
      ResizeCircle(-1);
      break;
    case KeyReturn:
      Confirm();
      break;
    case KeyEsc:
      NewInput();
      break;
    case KeyCentre:
      CentreCircle();
      break;
    case KeyPlus:
      DoubleStep();
      break;
    case KeyMinus:
      HalveStep();
      break;
    case KeyPictureDown:
      ShiftPicture(0, 50);
      break;
    case KeyPictureLeft:
      ShiftPicture(-50, 0);
      break;
    case KeyMagnifier:
      ToggleMagnifier();
      break;
    case KeyPause:
      Pause();
      break;
    case KeyPictureRight:
      ShiftPicture(50, 0);
      break;
    case KeySave:
      SaveScreen();
      break;
    case KeyPictureUp:
      ShiftPicture(0, -50);
      break;
    case KeyWriteResults:
      WriteResultsAgain();
      break;
    default:
      break;
  }
}

// ---- The input ---------------------------------------------------------------------

void Session::Setup() {
  // The program's texts are Windows-code-page text; the file system speaks UTF-8.
  const std::string path = DosToWin(ExecutablePath(startPath_));
  run_.ProgramName =
      Screen.ProgramName.empty() ? path.substr(path.rfind('/') + 1) : Screen.ProgramName;
  InitPalette();
  SetFill(255, Black, Black);
  FillBar(0, 0, MaxX() + 1, MaxY() + 1);
  SetTextBackground(Black);
  // No language has been chosen yet: the title is English.
  ShowTitle(Language::English);
  m_.Lang = AskLanguage();
  Screen.DialogLanguage = m_.Lang;
  ShowIntroduction(m_.Lang);
  m_.HintLineOn = AskHintLine(m_.Lang);
}

bool Session::RunInput() {
  // While a dialog of the program is open, the ticks that arrive must not start another input.
  if (!MainWindowActive() || phase_ == Phase::InInput) return false;
  const bool first = phase_ == Phase::WaitingForInput;
  phase_ = Phase::InInput;
  if (first) Setup();
  SetFill(255, Black, Black);
  FillBar(0, 0, MaxX() + 1, MaxY() + 1);
  ShowIntroduction(m_.Lang);
  if (!run_.ObserverKnown) {
    AskObserver(m_);
    run_.ObserverKnown = true;
  }
  AskDateAndTime(m_);
  m_.ResultFileName = BuildResultFileName(m_.LocationName, m_.ObserverName, m_.DayText,
                                          m_.MonthText, m_.YearText, m_.TimeText);
  if (!run_.RefsKnown) {
    AskReference(m_, 0);
    AskReference(m_, 1);
    run_.RefsKnown = true;
  } else {
    UpdatePlanetReferences(m_);
  }
  // A picture that exists but cannot be shown: the error was shown, ask again.
  do {
    AskPicture(m_);
  } while (!LoadPicture());
  StartFitting();
  return true;
}

bool Session::LoadPicture() {
  FillBar(0, 0, MaxX() + 1, MaxY() + 1);
  // The file checked by the picture question is the file loaded.
  m_.Pic.Path = m_.Pic.Name;
  SetTextAlign(0, 0);
  SetPenColor(LightRed);
  const std::int32_t x = ScreenPosition(0, m_.Pic.OffsetX), y = ScreenPosition(0, m_.Pic.OffsetY);
  // PNG, TIFF, FITS and camera raw by the content; JPEG and BMP by the name, as ever.
  const bool shown = IsFormatPictureFile(m_.Pic.Path)
                         ? ShowFormatPicture(m_.Pic.Path, x, y, m_.Pic.Scale)
                         : ShowPicture(m_.Pic.Path, x, y, m_.Pic.IsJpeg, m_.Pic.Scale);
  if (!shown) return false;
  const FullPictureSize full = ShownPictureFullSize(m_.Pic.Path, m_.Pic.IsJpeg);
  m_.Pic.FullWidth = full.Width;
  m_.Pic.FullHeight = full.Height;
  return true;
}

// ---- The fitting -------------------------------------------------------------------

void Session::StartFitting() {
  // Sub-pixel centres belong to the picture they were found on.
  m_.Centres = {};
  fit_.Precise = SubPixelCentre();
  fit_.Current = m_.At(Target::Ref1);
  fit_.ListY = ListTop;
  SetTextAlign(2, 0);
  DrawTextAt(MaxX(), 2 * Screen.CharHeight, m_.Pic.Name, White);
  confirmed_ = 0;
  savedScreen_.clear();
  HintLine(m_, 1, false);
  DrawCircle(m_.Pic, fit_.Current);
  fit_.StepWidth = 16;
  helpShown_ = false;
  phase_ = Phase::Fitting;
  // The screen was cleared; pointer events from before belong to the questions.
  fit_.Inset = InsetPlace{};
  WindowInput.PointerQueue.clear();
  drag_ = PointerDrag{};
  ShowMagnifier();
}

void Session::MoveRedraw() {
  EraseMagnifier();
  RedrawPicture(m_.Pic);
  HintLine(m_, static_cast<int>(confirmed_) + 1, false);
  DrawCircles(m_, confirmed_, fit_.Current);
  ShowMagnifier();
  ShowReadout(m_, fit_.Current);
}

void Session::EraseMagnifier() {
  EraseMagnifierInset(fit_.Inset);
  fit_.Inset = InsetPlace{};
}

// Drawn over the picture and circles, only while a circle is being fitted.
void Session::ShowMagnifier() {
  if (!run_.MagnifierOn || confirmed_ >= TargetCount) return;
  fit_.Inset = MagnifierPlace(m_, fit_.Current);
  DrawMagnifierInset(m_, fit_.Current, fit_.Inset);
}

void Session::ToggleMagnifier() {
  if (phase_ != Phase::Fitting) return;
  run_.MagnifierOn = !run_.MagnifierOn;
  MoveRedraw();
}

// A move of the circle's screen centre, made only while it stays within the limits. A
// picture placed far off the screen could take the centre past the 32-bit range.
void Session::MoveCircle(Step step) {
  if (phase_ != Phase::Fitting) return;
  EraseCircle(m_.Pic, fit_.Current);
  Circle& c = fit_.Current;
  const std::int32_t width = fit_.StepWidth;
  const std::int64_t s = width;
  const std::int64_t x = std::int64_t{c.x} + m_.Pic.OffsetX;
  const std::int64_t y = std::int64_t{c.y} + m_.Pic.OffsetY;
  switch (step) {
    case Step::Left:
      if (x - s >= 0) c.x -= width;
      break;
    case Step::Right:
      if (MaxX() > x + s && c.x + s <= Int32Max) c.x += width;
      break;
    case Step::Up:
      if (y - s >= 0) c.y -= width;
      break;
    case Step::Down:
      if (MaxY() >= y + s && c.y + s <= Int32Max) c.y += width;
      break;
  }
  if (c.x + m_.Pic.OffsetX != x || c.y + m_.Pic.OffsetY != y) fit_.Precise = SubPixelCentre();
  MoveRedraw();
}

void Session::PlaceCircle(std::int32_t screenX, std::int32_t screenY) {
  if (phase_ != Phase::Fitting) return;
  EraseCircle(m_.Pic, fit_.Current);
  Circle& c = fit_.Current;
  const Circle before = c;
  const std::int64_t x = std::int64_t{screenX} - m_.Pic.OffsetX;
  const std::int64_t y = std::int64_t{screenY} - m_.Pic.OffsetY;
  if (screenX >= 0 && MaxX() > screenX && x >= Int32Min && x <= Int32Max)
    c.x = static_cast<std::int32_t>(x);
  if (screenY >= 0 && MaxY() >= screenY && y >= Int32Min && y <= Int32Max)
    c.y = static_cast<std::int32_t>(y);
  // A centre put by hand drops the centre key's, as a key move does.
  if (c.x != before.x || c.y != before.y) fit_.Precise = SubPixelCentre();
  MoveRedraw();
}

void Session::ResizeCircle(std::int32_t delta) {
  if (phase_ != Phase::Fitting) return;
  EraseCircle(m_.Pic, fit_.Current);
  fit_.Current.r += delta;
  fit_.Precise = SubPixelCentre();
  MoveRedraw();
}

void Session::CentreCircle() {
  if (phase_ != Phase::Fitting) return;
  const CentreOutcome outcome = CentreOnObject(m_, CircleBeingFitted(), fit_.Current, ShownPictureSource(m_.Pic));
  if (!outcome.Found) {
    // The reason over the whole hint line, the circle as it was.
    const std::size_t width = TxtIn(TxtHintDone, m_.Lang).size();
    std::string hint = outcome.Hint;
    if (hint.size() < width) hint.append(width - hint.size(), ' ');
    SetTextAlign(0, 0);
    DrawTextAt(0, MaxY(), hint, Yellow);
    return;
  }
  EraseCircle(m_.Pic, fit_.Current);
  fit_.Current = outcome.Centred;
  fit_.Precise = outcome.Precise;
  MoveRedraw();
}

void Session::Confirm() {
  if (phase_ != Phase::Fitting) return;
  SetTextAlign(0, 0);
  const Target object = static_cast<Target>(confirmed_);
  confirmed_ += 1;
  m_.At(object) = fit_.Current;
  m_.CentreOf(object) = fit_.Precise;
  fit_.Precise = SubPixelCentre();
  fit_.ListY = ListObject(m_, fit_.ListY, ObjectName(m_, object), fit_.Current.x, fit_.Current.y);
  EraseMagnifier();
  RedrawPicture(m_.Pic);
  HintLine(m_, static_cast<int>(confirmed_) + 1, confirmed_ == TargetCount);
  for (std::size_t i = 0; i < confirmed_; ++i) DrawCircle(m_.Pic, m_.Circles[i]);
  if (object == Target::Ref1) {
    // The next circle starts where reference 2 was confirmed last time, else 50 to the right.
    const Circle& ref2 = m_.At(Target::Ref2);
    if (ref2.r != 0) {
      fit_.Current = ref2;
    } else {
      fit_.Current.x += 50;
    }
  } else if (object == Target::Ref2) {
    Circle& moon = m_.At(Target::Moon);
    const Circle& ref2 = m_.At(Target::Ref2);
    if (moon.r == 0) moon = Circle{ref2.x, ref2.y, fit_.Current.r + 30};
    fit_.Current = moon;
  }
  DrawCircle(m_.Pic, fit_.Current);
  ShowMagnifier();
  if (confirmed_ == TargetCount) FinishFitting();
}

void Session::FinishFitting() {
  if (confirmed_ != TargetCount) return;
  result_ = Evaluate(m_);
  plate_ = EvaluateOnPlate(m_, result_);
  DrawEvaluation(m_, result_);
  DrawPlateEvaluation(m_, plate_);
  resultsUnwritten_ = false;
  // Without a Moon position there is nothing to save; the block says why.
  if (result_.Outcome == EvaluationOutcome::Solved) WriteResults();
  phase_ = Phase::Done;
}

// A failure is told with the file and the reason; the measurement stays on the screen,
// and the block's file line says that "w" writes the file again (also when the screen is
// drawn again) until a write succeeds.
void Session::WriteResults() {
  std::vector<std::string> lines = ResultsFileLines(m_, result_);
  for (std::string& line : PlateSectionLines(m_, plate_)) lines.push_back(std::move(line));
  const WriteResult written = WriteLinesFile(m_.ResultFileName + ".txt", lines, *fileCalls_, m_.Lang);
  const bool before = resultsUnwritten_;
  resultsUnwritten_ = !written.Ok;
  if (resultsUnwritten_) {
    DrawResultsNotWritten(m_, result_);
    ShowErrorMessage(written.Message);
    return;
  }
  if (before) DrawScreen();  // the block as a measurement whose file was written shows it
  // The plate's header goes with a written results file.
  const std::string wcs = PlateWcsText(m_, plate_);
  if (!wcs.empty()) {
    const SafeWriteResult header =
        WriteFileSafely(WinToDos(m_.ResultFileName + ".wcs"), wcs, *fileCalls_);
    if (!header.Ok)
      ShowErrorMessage(TxtIn(TxtFileNotWrittenHead, m_.Lang) + m_.ResultFileName + ".wcs" +
                       TxtIn(TxtFileNotWrittenTail, m_.Lang) + DosToWin(header.Reason) + ".");
  }
}

void Session::WriteResultsAgain() {
  if (phase_ != Phase::Done || result_.Outcome != EvaluationOutcome::Solved) return;
  WriteResults();
}

bool Session::MeasurementDone() const { return confirmed_ == TargetCount; }

// ---- Keys that act in every state of the fitting -----------------------------------

void Session::DoubleStep() {
  if (fit_.StepWidth <= std::numeric_limits<std::int32_t>::max() / 2) fit_.StepWidth *= 2;
}

void Session::HalveStep() {
  if (fit_.StepWidth >= 2) fit_.StepWidth /= 2;
}

// A shift that would take the picture's position out of the 32-bit range is not made.
void Session::ShiftPicture(std::int32_t dx, std::int32_t dy) {
  Picture& pic = m_.Pic;
  const std::int64_t x = std::int64_t{pic.OffsetX} + dx, y = std::int64_t{pic.OffsetY} + dy;
  if (x >= Int32Min && x <= Int32Max) pic.OffsetX = static_cast<std::int32_t>(x);
  if (y >= Int32Min && y <= Int32Max) pic.OffsetY = static_cast<std::int32_t>(y);
  DrawScreen();
}

void Session::DrawScreen() {
  SetFill(255, Black, Black);
  FillBar(0, 0, MaxX() + 1, MaxY() + 1);
  RedrawPicture(m_.Pic);
  SetPenColor(LightRed);
  const bool done = confirmed_ == TargetCount;
  HintLine(m_, static_cast<int>(confirmed_) + 1, done);
  DrawCircles(m_, confirmed_, fit_.Current);
  fit_.Inset = InsetPlace{};  // the cleared screen has none
  ShowMagnifier();
  if (done) {
    DrawEvaluation(m_, result_);
    DrawPlateEvaluation(m_, plate_);
    if (resultsUnwritten_) DrawResultsNotWritten(m_, result_);
  } else {
    ShowReadout(m_, fit_.Current);
    std::int32_t listY = ListTop;
    for (std::size_t i = 0; i < confirmed_; ++i) {
      const Target object = static_cast<Target>(i);
      listY = ListObject(m_, listY, ObjectName(m_, object), m_.At(object).x, m_.At(object).y);
    }
  }
  if (!savedScreen_.empty()) ShowSavedScreen(m_, savedScreen_);
}

std::string Session::ScreenFileName(std::int32_t counter) const {
  return run_.ProgramName + static_cast<char>('0' + counter / 10) +
         static_cast<char>('0' + counter % 10) + ".bmp";
}

void Session::SaveScreen() {
  const std::int32_t width = ((MaxX() + 1) / 32) * 32;
  const std::string name = ScreenFileName(run_.SaveCounter);
  if (SaveScreenRegion(name, 0, 0, width - 1, MaxY(), *fileCalls_)) {
    run_.SaveCounter += 1;
    savedScreen_ = name;
    ShowSavedScreen(m_, name);
  }
}

void Session::Pause() {
  if (phase_ != Phase::Fitting && phase_ != Phase::Done) return;
  resumeTo_ = phase_;
  phase_ = Phase::Paused;
  drag_ = PointerDrag{};
  helpShown_ = false;
  ShowPaused(m_);
}

void Session::ShowHelp() {
  if (phase_ != Phase::Fitting && phase_ != Phase::Done) return;
  ::ShowHelp(m_.Lang);
  Pause();
  helpShown_ = true;
}

void Session::Resume() {
  if (phase_ != Phase::Paused) return;
  helpShown_ = false;
  phase_ = resumeTo_;
  DrawScreen();
}

void Session::NewInput() { RunInput(); }
