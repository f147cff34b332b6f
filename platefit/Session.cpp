#include "platefit/Session.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "measure/BrightDisc.hpp"
#include "picture/PictureTags.hpp"
#include "platefit/Centre.hpp"
#include "platefit/Dialogue.hpp"
#include "platefit/EvaluationDrawing.hpp"
#include "platefit/FittingScreen.hpp"
#include "platefit/MeasuredPicture.hpp"
#include "platefit/PictureOwnTime.hpp"
#include "platefit/Program.hpp"
#include "platefit/RememberedAnswers.hpp"
#include "platefit/ResultsFile.hpp"
#include "platefit/ShownPicture.hpp"
#include "platefit/StarSolving.hpp"
#include "platefit/StarsDrawing.hpp"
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
    case KeySolveStars:
      SolveStars();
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
  // No language has been chosen yet: the title is English, and so is the dialog that asks
  // for one, its buttons too.
  ShowTitle(Language::English);
  Screen.DialogLanguage = Language::English;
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
    // The last run's answers are offered; those taken now are kept for the next.
    if (!answersFile_.empty()) LoadRememberedAnswers(answersFile_, m_);
    AskObserver(m_);
    if (!answersFile_.empty()) SaveRememberedAnswers(answersFile_, m_);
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
  // The evaluation says where the picture's own time or place differs from the typed.
  m_.PictureOwn = OwnTimeAndPlaceOf(ReadPictureTags(WinToDos(m_.Pic.Path)));
  return true;
}

// ---- The fitting -------------------------------------------------------------------

void Session::StartFitting() {
  // Sub-pixel centres belong to the picture they were found on.
  m_.Centres = {};
  stars_.reset();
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
  ClearFittingTexts(m_);
  RedrawPicture(m_.Pic);
  HintLine(m_, static_cast<int>(confirmed_) + 1, false);
  DrawCircles(m_, confirmed_, fit_.Current);
  DrawStars();
  ShowMagnifier();
  ShowReadout(m_, fit_.Current, fit_.Precise);
}

void Session::DrawStars() {
  if (stars_) DrawStarMarks(m_.Pic, *stars_);
}

void Session::EraseMagnifier() {
  EraseMagnifierInset(fit_.Inset);
  fit_.Inset = InsetPlace{};
}

// Drawn over the picture and circles, only while a circle is being fitted.
void Session::ShowMagnifier() {
  if (!run_.MagnifierOn || confirmed_ >= TargetCount) return;
  fit_.Inset = MagnifierPlace(m_, fit_.Current);
  DrawMagnifierInset(m_, fit_.Current, fit_.Inset, fit_.Precise);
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
    ShowKeyAnswer(m_, outcome.Hint);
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
  ClearFittingTexts(m_);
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
  DrawStars();
  ShowMagnifier();
  if (confirmed_ == TargetCount) FinishFitting();
}

void Session::FinishFitting() {
  if (confirmed_ != TargetCount) return;
  const std::string moonHint = EvaluateMeasurement();
  DrawEvaluation(m_, result_);
  DrawPlateEvaluation(m_, plate_, moonSigma_);
  resultsUnwritten_ = false;
  wcsUnwritten_ = false;
  // Without a Moon position there is nothing to save; the block says why.
  if (result_.Outcome == EvaluationOutcome::Solved) WriteResults();
  phase_ = Phase::Done;
  if (!moonHint.empty()) ShowKeyAnswer(m_, moonHint);
}

// With a plate from all stars, the Moon's circle is first centred on its limb in that
// plate's plane; where that finds no limb, the circle stays as confirmed and the reason
// is returned for the hint line.
std::string Session::EvaluateMeasurement() {
  std::string hint;
  if (stars_) {
    const CentreOutcome moon =
        CentreMoonOnStars(m_, *stars_, m_.At(Target::Moon), ShownPictureSource(m_.Pic));
    if (moon.Found) {
      m_.At(Target::Moon) = moon.Centred;
      m_.CentreOf(Target::Moon) = moon.Precise;
    } else {
      hint = moon.Hint;
    }
  }
  result_ = Evaluate(m_);
  plate_ = stars_ ? EvaluateOnStars(m_, result_, *stars_) : EvaluateOnPlate(m_, result_);
  moonSigma_ = MoonPlaceUncertainty(m_, result_, plate_);
  return hint;
}

void Session::SolveStars() {
  if (phase_ != Phase::Fitting && phase_ != Phase::Done) return;
  const auto refuse = [this](StarsProblem problem, const StarSolution& stars, const std::string& file) {
    ShowKeyAnswer(m_, StarsProblemText(problem, stars, file, m_.Lang));
  };
  if (!catalogue_) {
    const std::string file = solve::FindCatalogueFile();
    if (file.empty()) return refuse(StarsProblem::NoCatalogue, {}, {});
    solve::CatalogueLoad load = solve::LoadCatalogue(file);
    if (!load.Ok()) return refuse(StarsProblem::CatalogueUnreadable, {}, file);
    catalogue_ = std::move(load.Stars);
  }
  const Picture& pic = m_.Pic;
  const GreyWindow grey = ShownPictureWindow(pic, PixelRect{0, 0, pic.FullWidth, pic.FullHeight});
  if (grey.Samples.empty()) return refuse(StarsProblem::PictureUnreadable, {}, {});
  // The Moon's confirmed circle, else the bright disc the measurement without the window
  // would take for the Moon.
  PixelCircle moon;
  if (confirmed_ == TargetCount) {
    const PlateCentre centre = CentreOnPlate(m_, Target::Moon);
    moon = PixelCircle{centre.X, centre.Y, double(m_.At(Target::Moon).r) * pic.Scale};
  } else {
    const BrightDiscResult disc = FindBrightDisc(
        ReduceGrey(grey.Samples.data(), grey.Width, grey.Height, ReducedPictureSide), std::nullopt);
    if (!disc.Found) return refuse(StarsProblem::NoMoon, {}, {});
    moon = disc.Circle;
  }
  ScaleHint scale;
  scale.FocalLength35mm = ReadPictureTags(WinToDos(pic.Path)).FocalLength35mm;
  StarSolution stars = SolveStarsOfPicture(m_, grey, moon, *catalogue_, scale);
  if (!stars.Solved) return refuse(ProblemOf(stars), stars, {});
  stars_ = std::move(stars);
  std::string hint = StarsHintText(*stars_, pic.Scale, m_.Lang);
  if (phase_ == Phase::Done) {
    const std::string moonHint = EvaluateMeasurement();
    if (!moonHint.empty()) hint = moonHint;
    resultsUnwritten_ = false;
    wcsUnwritten_ = false;
    DrawScreen();
    if (result_.Outcome == EvaluationOutcome::Solved) WriteResults();
  } else {
    MoveRedraw();
  }
  ShowKeyAnswer(m_, hint);
}

// A failure is told with the file and the reason; the measurement stays on the screen,
// and the block's file line says that "w" writes the file again (also when the screen is
// drawn again) until a write succeeds.
void Session::WriteResults() {
  std::vector<std::string> lines = ResultsFileLines(m_, result_);
  for (std::string& line : PlateSectionLines(m_, plate_)) lines.push_back(std::move(line));
  const WriteResult written = WriteLinesFile(m_.ResultFileName + ".txt", lines, *fileCalls_, m_.Lang);
  const bool before = resultsUnwritten_ || wcsUnwritten_;
  resultsUnwritten_ = !written.Ok;
  // The plate's header goes with a written results file.
  const std::string wcs = PlateWcsText(m_, plate_);
  if (resultsUnwritten_) {
    wcsUnwritten_ = !wcs.empty();
    DrawResultsNotWritten(m_, result_);
    DrawPlateEvaluation(m_, plate_, moonSigma_, !wcsUnwritten_);
    ShowErrorMessage(written.Message);
    return;
  }
  SafeWriteResult header;
  if (!wcs.empty()) header = WriteFileSafely(WinToDos(m_.ResultFileName + ".wcs"), wcs, *fileCalls_);
  wcsUnwritten_ = !header.Ok;
  // The screen as a measurement whose files were written shows it, or says which was not.
  if (before) {
    DrawScreen();
  } else if (wcsUnwritten_) {
    DrawPlateEvaluation(m_, plate_, moonSigma_, false);
  }
  if (wcsUnwritten_)
    ShowErrorMessage(TxtIn(TxtFileNotWrittenHead, m_.Lang) + m_.ResultFileName + ".wcs" +
                     TxtIn(TxtFileNotWrittenTail, m_.Lang) +
                     ReasonIn(m_.Lang, DosToWin(header.Reason)) + ".");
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
  DrawStars();
  fit_.Inset = InsetPlace{};  // the cleared screen has none
  ShowMagnifier();
  if (done) {
    DrawEvaluation(m_, result_);
    DrawPlateEvaluation(m_, plate_, moonSigma_, !wcsUnwritten_);
    if (resultsUnwritten_) DrawResultsNotWritten(m_, result_);
  } else {
    ShowReadout(m_, fit_.Current, fit_.Precise);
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
