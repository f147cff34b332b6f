// The main window form: creation, the timer tick, key events and painting.
#include "window/MainWindowForm.hpp"

#include <string>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include "window/TextTerminal.hpp"
#include "window/ScreenFonts.hpp"
#include "window/Surface.hpp"

namespace {

// Translates Qt events into one-byte key codes and PointerEvents and hands them to the owner
// through the callbacks in Events, so no program logic runs here. OnCreate has to follow
// construction, because it makes the surface that the timer tick and painting use, and starts the
// timer last. A tick runs Ticked first and then passes the rectangle gathered in the surface's
// Dirty to update(), and paintEvent later copies that area from the surface image. A key press
// goes through OnKeyDown for editing and function keys, then OnKeyPressed for characters.
Qt::KeyboardModifiers HeldModifiers(const QKeyEvent& event) {
  return event.modifiers() &
         (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// Code of a cursor or editing key (whatever modifiers are held); 0 for other keys.
int EditingKeyCode(int key) {
  switch (key) {
    case Qt::Key_Left: return 13;
    case Qt::Key_Right: return 14;
    case Qt::Key_Up: return 15;
    case Qt::Key_Down: return 16;
    case Qt::Key_Home: return 17;
    case Qt::Key_End: return 18;
    case Qt::Key_PageUp: return 19;
    case Qt::Key_PageDown: return 20;
    case Qt::Key_Insert: return 21;
    case Qt::Key_Delete: return 22;
    default: return 0;
  }
}

// Reaches beyond F12 so that F13 to F35, which have no code, are not taken for character keys
// either.
bool IsFunctionKey(int key) { return key >= Qt::Key_F1 && key <= Qt::Key_F35; }

// Left wins when both buttons are held. None also stands for the middle and extra buttons.
PointerButton ButtonOf(Qt::MouseButtons buttons) {
  if (buttons & Qt::LeftButton) return PointerButton::Left;
  if (buttons & Qt::RightButton) return PointerButton::Right;
  return PointerButton::None;
}

}  // namespace

MainWindowForm::MainWindowForm(MainWindowEvents events)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), Events(std::move(events)) {
  setCursor(Qt::CrossCursor);
  setFocusPolicy(Qt::StrongFocus);
  // Qt does not erase the window before painting, so paintEvent must fill the whole exposed area
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  setMouseTracking(true);  // moves without a button held, too
  Timer.setInterval(1);
  Timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&Timer, &QTimer::timeout, this, [this] { OnTimer(); });
  SetSurfaceWindow(this);
}

void MainWindowForm::OnCreate() {
  QScreen* screen = QGuiApplication::primaryScreen();
  QRect geometry = screen != nullptr ? screen->geometry() : QRect(0, 0, 800, 600);
  Screen.ScreenWidth = geometry.width();
  Screen.ScreenHeight = geometry.height();
  CreateSurface(Screen.ScreenWidth, Screen.ScreenHeight);
  QFont font(ScreenFontFamily("System"));
  font.setPixelSize(13);
  font.setFixedPitch(true);
  SetSurfaceFont(font);
  setWindowTitle(FromCodePage(Screen.ProgramName));
  MoveCursor(Screen.CharWidth, Screen.CharHeight);
  // Without a window manager maximising does nothing: cover the screen directly.
  setGeometry(geometry);
  Timer.start();
}

void MainWindowForm::OnTimer() {
  std::string title = Screen.TitleSuffix.empty() ? Screen.ProgramName
                                               : Screen.ProgramName + ": " + Screen.TitleSuffix;
  QString wanted = FromCodePage(title);
  // The tick comes about every millisecond, so the title is set only when it differs.
  if (windowTitle() != wanted) setWindowTitle(wanted);
  ++TimerDepth;
  if (Events.Ticked) Events.Ticked();
  --TimerDepth;
  Surface& s = TheSurface();
  if (!s.Dirty.isEmpty()) {
    update(s.Dirty);
    // update() only queues a repaint. Emptying Dirty here makes the next tick pass on just what
    // was drawn since.
    s.Dirty = QRect();
  }
}

void MainWindowForm::OnKeyDown(const QKeyEvent& event) {
  Qt::KeyboardModifiers mods = HeldModifiers(event);
  int key = event.key();
  // Holds for Ctrl alone; with Shift added, the key goes on to OnKeyPressed and gives code 3.
  if (mods == Qt::ControlModifier && key == Qt::Key_C) {
    if (Events.CloseAsked) Events.CloseAsked();
    return;
  }
  int code = EditingKeyCode(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    // F5 gives 5 and Shift+F5 gives 32; with other modifiers code stays 0.
    if (mods == Qt::NoModifier) code = key - Qt::Key_F1 + 1;
    if (mods == Qt::ShiftModifier) code = key - Qt::Key_F1 + 28;
  }
  // Ordinary keys arrive here with code 0, which the owner's AppendKey drops.
  if (Events.KeyTyped) Events.KeyTyped(code);
}

void MainWindowForm::OnKeyPressed(const QKeyEvent& event) {
  int key = event.key();
  Qt::KeyboardModifiers mods = HeldModifiers(event);
  // Keys handled at key-down, and Alt combinations, give no character.
  if (EditingKeyCode(key) != 0 || IsFunctionKey(key) || (mods & Qt::AltModifier)) return;
  // CloseAsked can return when a hook replaces the program's end, and Ctrl+C must not then leave a
  // code behind.
  if (mods == Qt::ControlModifier && key == Qt::Key_C) return;
  int ch = -1;
  if ((mods & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
    ch = key - Qt::Key_A + 1;  // control characters 1..26, as the keyboard driver gives them
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    ch = 13;
  } else if (key == Qt::Key_Escape) {
    ch = 27;
  } else if (key == Qt::Key_Backspace) {
    ch = 8;
  } else if (key == Qt::Key_Tab) {
    ch = 9;
  } else if (!event.text().isEmpty()) {
    std::string bytes = ToCodePage(event.text().left(1));
    if (bytes == "?" && event.text().at(0) != QLatin1Char('?')) return;  // not in the code page
    // Through unsigned char, codes above 127 stay positive; a negative value would be dropped
    // below.
    ch = static_cast<unsigned char>(bytes[0]);
  }
  if (ch < 0) return;
  // 13 is already the code of the Left key, so Return moves to 23. Ctrl+M also arrives as 13 and
  // becomes 23, the same code as Ctrl+W.
  if (ch == 13) ch = 23;
  if (Events.KeyTyped) Events.KeyTyped(ch);
}

// At most one of the two steps yields a nonzero code for a key, so a press is never buffered
// twice.
void MainWindowForm::keyPressEvent(QKeyEvent* event) {
  OnKeyDown(*event);
  OnKeyPressed(*event);
  event->accept();
}

void MainWindowForm::OnMouse(PointerKind kind, const QMouseEvent& event) {
  PointerEvent e;
  e.Kind = kind;
  // A press or release names its own button; a move, the buttons held.
  e.Button = kind == PointerKind::Move ? ButtonOf(event.buttons()) : ButtonOf(event.button());
  // Moves pass with None, since the pointer is followed without a button too.
  if (kind != PointerKind::Move && e.Button == PointerButton::None) return;  // middle, extra
  e.Shift = (event.modifiers() & Qt::ShiftModifier) != 0;
  const QPoint at = event.position().toPoint();
  e.X = at.x();
  e.Y = at.y();
  if (Events.Pointed) Events.Pointed(e);
}

void MainWindowForm::OnWheel(const QWheelEvent& event) {
  // Turns below one notch (fine-grained wheels, touch pads) add up to one.
  WheelRest += event.angleDelta().y();
  PointerEvent e;
  e.Kind = PointerKind::Wheel;
  e.Shift = (event.modifiers() & Qt::ShiftModifier) != 0;
  const QPoint at = event.position().toPoint();
  e.X = at.x();
  e.Y = at.y();
  constexpr int UnitsPerNotch = 120;
  // A rest of 100 plus a turn of 150 makes 250: two events of +1 are sent and 10 stays for the
  // next turn. Negative turns work alike, with -1.
  while (WheelRest >= UnitsPerNotch || WheelRest <= -UnitsPerNotch) {
    e.Notches = WheelRest > 0 ? 1 : -1;
    WheelRest -= e.Notches * UnitsPerNotch;
    if (Events.Pointed) Events.Pointed(e);
  }
}

void MainWindowForm::mousePressEvent(QMouseEvent* event) {
  OnMouse(PointerKind::Press, *event);
  event->accept();
}

void MainWindowForm::mouseReleaseEvent(QMouseEvent* event) {
  OnMouse(PointerKind::Release, *event);
  event->accept();
}

void MainWindowForm::mouseMoveEvent(QMouseEvent* event) {
  OnMouse(PointerKind::Move, *event);
  event->accept();
}

// Qt sends this in place of the second press, so the owner sees Press, Release, DoubleClick,
// Release.
void MainWindowForm::mouseDoubleClickEvent(QMouseEvent* event) {
  OnMouse(PointerKind::DoubleClick, *event);
  event->accept();
}

void MainWindowForm::wheelEvent(QWheelEvent* event) {
  OnWheel(*event);
  event->accept();
}

void MainWindowForm::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  // Source mode overwrites the window's pixels instead of blending with what was there.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  const QRect area = event->rect();
  p.drawImage(area, TheSurface().Image, area);
  ++Paints;
}

void MainWindowForm::closeEvent(QCloseEvent* event) {
  // Accepted first, because CloseAsked normally ends the process and does not return.
  event->accept();
  if (Events.CloseAsked) Events.CloseAsked();
}
