/*
 * Runs the fitting of three circles on the shown picture from the keyboard. StartFitting loads the
 * picture and sets up the shared state in Fitting; after that each call of MeasureTask reads a key
 * and passes it to a move, a confirmation, a picture shift or one of the other actions. Confirm
 * copies the circle being fitted into Program.Circles, whose entries 1 to 3 are used here, and
 * prepares the next one. The third confirmation leads to FinishMeasurement, which draws the marks,
 * evaluates and writes the results. Circles are kept relative to the picture, and the offsets in
 * Program are added only for drawing and limit tests.
 */
#include "platefit/Fitting.hpp"

#include <algorithm>
#include <limits>

#include "astro/AstrRout.hpp"
#include "platefit/Evaluation.hpp"
#include "platefit/Program.hpp"
#include "platefit/ResultsFile.hpp"
#include "platefit/Texts.hpp"
#include "platefit/Workflow.hpp"
#include "window/FensterGraf.hpp"
#include "window/Kern2Graf.hpp"
#include "window/KernGraf.hpp"

FittingState Fitting;

void ResetFittingState() { Fitting = FittingState{}; }

namespace {

// Returns a reference, so ShiftPicture changes the offset in Program by assigning to the call.
std::int32_t& OffX() { return Program.PictureOffsetX; }
std::int32_t& OffY() { return Program.PictureOffsetY; }

void DrawCircle(const Circle& c) {
  DrawArc(ScreenPosition(c.x, OffX()), ScreenPosition(c.y, OffY()), c.r, 0, 360);
}

void DrawCurrentCircle() {
  DrawArc(ScreenPosition(Fitting.CircleX, OffX()), ScreenPosition(Fitting.CircleY, OffY()),
          Fitting.CircleR, 0, 360);
}

// Paints over the circle at its present centre and radius, so it has to run before those fields
// change. The pen is left LightRed for the circles drawn next.
void EraseCircle() {
  SetPenColor(Black);
  DrawCurrentCircle();
  SetPenColor(LightRed);
}

// The picture goes first because it covers what was drawn before, including the black trace of
// EraseCircle; text and circles then go on top.
void MoveRedraw() {
  RedrawPicture();
  HintLine(Fitting.CircleCount + 1);
  DrawCircles();
  ShowReadout();
}

// Kept as a 64-bit value so that the sums tested against it are compared without wrapping.
constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();

// A move of the circle's screen centre, made only while it stays within the limits. A
// picture placed far off the screen could take the centre past the 32-bit range.
void Move(int key) {
  EraseCircle();
  const std::int64_t step = Fitting.StepWidth;
  // The limits apply to the centre on the screen, so the offset is added here, in 64 bits because
  // the two 32-bit values together may not fit in 32.
  const std::int64_t x = std::int64_t{Fitting.CircleX} + OffX();
  const std::int64_t y = std::int64_t{Fitting.CircleY} + OffY();
  switch (key) {
    case KeyLeft:
      // A step that would cross the edge is dropped, not shortened: with x = 10 and a step of 16
      // the circle stays where it is.
      if (x - step >= 0) Fitting.CircleX -= Fitting.StepWidth;
      break;
    case KeyRight:
      // The second test guards the stored coordinate: with a negative offset the screen position
      // can be within the limits while CircleX itself is close to the 32-bit maximum.
      if (MaxX() > x + step && Fitting.CircleX + step <= Int32Max) {
        Fitting.CircleX += Fitting.StepWidth;
      }
      break;
    case KeyUp:
      if (y - step >= 0) Fitting.CircleY -= Fitting.StepWidth;
      break;
    case KeyDown:
      if (MaxY() >= y + step && Fitting.CircleY + step <= Int32Max) {
        Fitting.CircleY += Fitting.StepWidth;
      }
      break;
    case KeyPageUp:
      Fitting.CircleR += 1;
      break;
    case KeyPageDown:
      Fitting.CircleR -= 1;
      break;
  }
  MoveRedraw();
}

std::int32_t ScreenX(const Circle& c) { return ScreenPosition(c.x, OffX()); }
std::int32_t ScreenY(const Circle& c) { return ScreenPosition(c.y, OffY()); }

// Expects circles 1 to 3 to be confirmed. MeasurementDone is set at the end even if the evaluation
// or the writing fails, and from then on MeasureTask ignores the move, size and Return keys.
void FinishMeasurement() {
  const auto& c = Program.Circles;
  SetFill(255, LightRed, LightRed);
  FillEllipse(ScreenX(c[1]), ScreenY(c[1]), 2, 2);
  FillEllipse(ScreenX(c[2]), ScreenY(c[2]), 2, 2);
  FillEllipse(ScreenX(c[3]), ScreenY(c[3]), 4, 4);
  // Pairs of indices into Program.Circles, one pair for each side of the triangle.
  const int order[3][2] = {{1, 3}, {1, 2}, {2, 3}};
  for (const auto& line : order) {
    const Circle &from = c[line[0]], &to = c[line[1]];
    DrawLine(ScreenX(from), ScreenY(from), ScreenX(to), ScreenY(to), LightRed);
  }
  // Back to the first row, so the three entries land where Confirm listed them one by one.
  Fitting.ListY = 100;
  for (int i = 1; i <= 3; ++i) ListObject(ObjectName(i), c[i].x, c[i].y);
  // Without a Moon position there is nothing to save; the block says why.
  if (Evaluate()) {
    const WriteResult written = WriteResultsFile(Fitting.MoonName);
    if (!written.Ok) ShowErrorMessage(written.Message);
  }
  Fitting.MeasurementDone = true;
}

// The count is raised first and then used as index, so the first circle goes to entry 1.
// MeasureTask calls this only until the third circle is done, which keeps the index at 3 or below.
void Confirm() {
  SetTextAlign(0, 0);
  Fitting.CircleCount += 1;
  auto& c = Program.Circles;
  c[Fitting.CircleCount] = Circle{Fitting.CircleX, Fitting.CircleY, Fitting.CircleR};
  ListObject(ObjectName(Fitting.CircleCount), Fitting.CircleX, Fitting.CircleY);
  RedrawPicture();
  HintLine(Fitting.CircleCount + 1);
  for (int i = 1; i <= Fitting.CircleCount; ++i) DrawCircle(c[i]);
  if (Fitting.CircleCount == 1) {
    // A radius other than 0 means that circle 2 is known from an earlier fitting, and the new one
    // starts there. Otherwise the circle just confirmed is reused 50 displayed pixels further
    // right.
    if (c[2].r != 0) {
      Fitting.CircleX = c[2].x;
      Fitting.CircleY = c[2].y;
      Fitting.CircleR = c[2].r;
    } else {
      Fitting.CircleX += 50;
    }
  } else if (Fitting.CircleCount == 2) {
    // Without an earlier third circle, it starts on the centre of circle 2 and 30 pixels larger: a
    // confirmed radius of 15 gives 45.
    if (c[3].r == 0) c[3] = Circle{c[2].x, c[2].y, Fitting.CircleR + 30};
    Fitting.CircleX = c[3].x;
    Fitting.CircleY = c[3].y;
    Fitting.CircleR = c[3].r;
  }
  DrawCurrentCircle();
  if (Fitting.CircleCount == 3) FinishMeasurement();
}

void SaveScreen() {
  // Rounds the width down to a multiple of 32: 1366 columns give 42 * 32 = 1344, so up to 31
  // columns at the right are not saved.
  const std::int32_t width = ((MaxX() + 1) / 32) * 32;
  if (SaveScreenRegion(ScreenFileName(Program.SaveCounter), 0, 0, width - 1, MaxY())) {
    // Counts successful saves only; after a failure the next attempt uses the same file name.
    Program.SaveCounter += 1;
  }
}

// A shift that would take the picture's position out of the 32-bit range is not made.
void ShiftPicture(std::int32_t dx, std::int32_t dy) {
  // Each axis is tested on its own, so one may shift while the other stays. The circles need no
  // change, being relative to the picture, and move along when redrawn.
  const std::int64_t x = std::int64_t{OffX()} + dx, y = std::int64_t{OffY()} + dy;
  if (x >= std::numeric_limits<std::int32_t>::min() && x <= Int32Max) OffX() = std::int32_t(x);
  if (y >= std::numeric_limits<std::int32_t>::min() && y <= Int32Max) OffY() = std::int32_t(y);
  RedrawPicture();
  DrawCircles();
}

}  // namespace

std::int32_t ScreenPosition(std::int32_t coordinate, std::int32_t offset) {
  // Adding in 64 bits lets the clamp see the true sum: 2000000000 + 2000000000 is held at
  // 1073741824 instead of wrapping to a negative number.
  const std::int64_t position = std::int64_t{coordinate} + offset;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(position, -OffScreen, OffScreen));
}

std::string ObjectName(int n) {
  if (n == 1) return Program.RefName1;
  if (n == 2) return Program.RefName2;
  return "Mond";
}

std::string ScreenFileName(std::int32_t counter) {
  // Tens and units are turned into characters separately, so counter 7 gives "07" and 42 gives
  // "42".
  return Program.ProgramDir + Program.ProgramName + static_cast<char>('0' + counter / 10) +
         static_cast<char>('0' + counter % 10) + ".bmp";
}

void RedrawPicture() {
  DrawKeptPicture(ScreenPosition(0, OffX()), ScreenPosition(0, OffY()), Program.PictureIsJpeg);
  // Right alignment stays set after this call, which is why the functions that write from the left
  // set their own alignment first.
  SetTextAlign(2, 0);
  DrawTextAt(MaxX(), 2 * Graf.CharHeight, Program.PictureName, White);
}

void DrawCircles() {
  for (int i = 1; i <= Fitting.CircleCount; ++i) DrawCircle(Program.Circles[i]);
  DrawCurrentCircle();
}

void HintLine(int n) {
  if (!Program.HintLineOn) return;
  SetTextAlign(0, 0);
  std::string head = Txt(TxtHintAdjust);
  std::string name = n == 1 ? Program.RefName1 : n == 2 ? Program.RefName2
                                             : n == 3   ? Txt(TxtMoon)
                                                        : std::string();
  // Pads on the left to at least ten characters: "Saturn" gets four blanks. A longer name is not
  // cut and pushes the tail to the right.
  if (name.size() < 10) name.insert(0, 10 - name.size(), ' ');
  std::string tail = Txt(TxtHintKeys);
  // The number of confirmed circles, not n, selects the closing hint.
  if (Fitting.CircleCount == 3) {
    head = Txt(TxtHintDone);
    name.clear();
    tail.clear();
  }
  const std::int32_t w = Graf.CharWidth;
  std::int32_t x = 0;
  DrawTextAt(x, MaxY(), head, White);
  x += static_cast<std::int32_t>(head.size()) * w;
  DrawTextAt(x, MaxY(), name + " ", LightRed);
  // The blank added to the drawn name is not counted, so the tail starts in that blank's cell.
  x += static_cast<std::int32_t>(name.size()) * w;
  DrawTextAt(x, MaxY(), tail, White);
  DrawTextAt(0, MaxY() - Graf.CharHeight, Txt(TxtHelpKey), LightRed);
}

void ShowReadout() {
  SetTextAlign(0, 0);
  const std::int32_t h = Graf.CharHeight, s = Program.PictureScale;
  // Displayed pixels times the scale give full-size pixels: 120 at scale 4 reads 480. The product
  // is formed in double, where it cannot overflow as 32-bit integers could.
  DrawTextAt(0, 2 * h, " xM = " + FormatNumber(double(Fitting.CircleX) * s, 4.0), White);
  DrawTextAt(0, 3 * h, " yM = " + FormatNumber(double(Fitting.CircleY) * s, 4.0), White);
  DrawTextAt(0, 4 * h, "  r = " + FormatNumber(double(Fitting.CircleR) * s, 4.0), White);
}

void ListObject(const std::string& name, std::int32_t x, std::int32_t y) {
  SetTextAlign(0, 0);
  const std::int32_t x0 = MaxX() - 150, h = Graf.CharHeight, s = Program.PictureScale;
  DrawTextAt(x0, Fitting.ListY + h + 2, name, LightRed);
  DrawTextAt(x0, Fitting.ListY + 2 * h + 2, " xKm = " + FormatNumber(double(x) * s, 4.0),
             LightRed);
  DrawTextAt(x0, Fitting.ListY + 3 * h + 4, " yKm = " + FormatNumber(double(y) * s, 4.0),
             LightRed);
  // Moves the base below this entry; with a character height of 16 the entries start from 100, 154
  // and 208.
  Fitting.ListY += 3 * h + 6;
}

// Only sets the flag; MeasureTask keeps being called and returns early while it is set.
void Pause() { Fitting.Paused = true; }

void Resume() {
  // The picture and circles are drawn again only if the help has covered them; a plain pause left
  // them in place.
  if (Fitting.HelpShown) {
    RedrawPicture();
    DrawCircles();
    Fitting.HelpShown = false;
  }
  Fitting.Paused = false;
}

bool StartFitting() {
  Fitting.MoonName = Program.Language == German ? "Mond" : "Moon";
  FillBar(0, 0, MaxX() + 1, MaxY() + 1);
  // The file checked by the picture question is the file loaded.
  Program.PicturePath = Program.PictureName;
  SetTextAlign(0, 0);
  SetPenColor(LightRed);
  // Starts from the last confirmed circle 1, so a repeated fitting begins where the earlier one
  // ended.
  Fitting.CircleX = Program.Circles[1].x;
  Fitting.CircleY = Program.Circles[1].y;
  Fitting.CircleR = Program.Circles[1].r;
  Fitting.ListY = 100;
  if (!ShowPicture(Program.PicturePath, ScreenPosition(0, OffX()), ScreenPosition(0, OffY()),
                   Program.PictureIsJpeg, Program.PictureScale)) {
    return false;
  }
  SetTextAlign(2, 0);
  DrawTextAt(MaxX(), 2 * Graf.CharHeight, Program.PictureName, White);
  HintLine(1);
  DrawCurrentCircle();
  Fitting.MeasurementDone = false;
  Fitting.CircleCount = 0;
  Fitting.StepWidth = 16;
  Fitting.RefDistance = AngularDistance(Program.RefPos1.Longitude, Program.RefPos1.Latitude,
                                        Program.RefPos2.Longitude, Program.RefPos2.Latitude);
  Fitting.HelpShown = false;
  return true;
}

void MeasureTask() {
  if (!Fenster.InputDone) Fenster.MainProc();
  // While an input is running the keys belong to it, so the task must not read any.
  if (Fitting.EscPending || !Fenster.InputDone) return;
  if (KeyPressed() && Fitting.Paused) {
    Resume();
    ReadKey();  // the key that ends a pause does nothing else
  }
  if (Fitting.Paused) return;
  const std::uint8_t key = ReadKey();
  // Once the measurement is done, moving, sizing and confirming are off; help, pause, shifting,
  // saving and Esc still work.
  const bool fitting = !Fitting.MeasurementDone;
  switch (key) {
    case KeyF1:
      ShowHelp();
      Pause();
      break;
    case KeyLeft:
    case KeyRight:
    case KeyUp:
    case KeyDown:
    case KeyPageUp:
    case KeyPageDown:
      if (fitting) Move(key);
      break;
    case KeyReturn:
      if (fitting) Confirm();
      break;
    case KeyEsc:
      // Set before the call, so that a tick arriving while MainInput runs returns at the test
      // above.
      Fitting.EscPending = true;
      MainInput();
      Fitting.EscPending = false;  // also when the input could not start
      break;
    case KeyPlus:
      // Tested before doubling, so the product cannot overflow. Starting from 16 the step ends at
      // 1073741824, which is already above half the maximum.
      if (Fitting.StepWidth <= std::numeric_limits<std::int32_t>::max() / 2) {
        Fitting.StepWidth *= 2;
      }
      break;
    case KeyMinus:
      // Stops at 1, since halving that would give 0 and the arrow keys would no longer move the
      // circle.
      if (Fitting.StepWidth >= 2) Fitting.StepWidth /= 2;
      break;
    case KeyPictureDown:
      ShiftPicture(0, 50);
      break;
    case KeyPictureLeft:
      ShiftPicture(-50, 0);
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
    default:
      break;
  }
}
