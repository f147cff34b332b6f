// The main window: shows the drawing surface, turns keys into codes, drives the task.
#include "window/FensterGraf.hpp"

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include "terminal/KernDos.hpp"
#include "window/Surface.hpp"
#include "window/TEingabeDialog.hpp"
#include "window/TGrundfenster.hpp"

FensterGrafState Fenster;
TGrundfenster* Grundfenster = nullptr;

namespace {

std::function<void()> EndProgramHook;
std::function<void(const std::string&)> ErrorMessageHook;
int TimerDepth = 0;  // OnTimer calls under way (a dialog may be open inside one)
int DialogDepth = 0;  // input dialogs and message boxes under way

void AppendKey(int code) {
  if (code != 0 && Fenster.KeyBuffer.size() < KeyBufferLimit)
    Fenster.KeyBuffer.push_back(char(code));
}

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

bool IsFunctionKey(int key) { return key >= Qt::Key_F1 && key <= Qt::Key_F35; }

}  // namespace

// ---- The form --------------------------------------------------------------------------

TGrundfenster::TGrundfenster() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setCursor(Qt::CrossCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  Timer.setInterval(1);
  Timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&Timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

void TGrundfenster::OnCreate() {
  QScreen* screen = QGuiApplication::primaryScreen();
  QRect geometry = screen != nullptr ? screen->geometry() : QRect(0, 0, 800, 600);
  Graf.ScreenWidth = geometry.width();
  Graf.ScreenHeight = geometry.height();
  CreateSurface(Graf.ScreenWidth, Graf.ScreenHeight);
  QFont font(QStringLiteral("System"));
  font.setPixelSize(13);
  font.setFixedPitch(true);
  SetSurfaceFont(font);
  setWindowTitle(FromCodePage(Graf.ProgramName));
  MoveCursor(Graf.CharWidth, Graf.CharHeight);
  // Without a window manager maximising does nothing: cover the screen directly.
  setGeometry(geometry);
  Timer.start();
}

void TGrundfenster::OnTimer() {
  std::string title = Graf.TitleSuffix.empty() ? Graf.ProgramName
                                               : Graf.ProgramName + ": " + Graf.TitleSuffix;
  QString wanted = FromCodePage(title);
  if (windowTitle() != wanted) setWindowTitle(wanted);
  ++TimerDepth;
  Fenster.TaskProc();
  --TimerDepth;
  Surface& s = TheSurface();
  if (!s.Dirty.isEmpty()) {
    update(s.Dirty);
    s.Dirty = QRect();
  }
}

void TGrundfenster::OnKeyDown(const QKeyEvent& event) {
  Qt::KeyboardModifiers mods = HeldModifiers(event);
  int key = event.key();
  if (mods == Qt::ControlModifier && key == Qt::Key_C) {
    EndProgram();
    return;
  }
  int code = EditingKeyCode(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    if (mods == Qt::NoModifier) code = key - Qt::Key_F1 + 1;
    if (mods == Qt::ShiftModifier) code = key - Qt::Key_F1 + 28;
  }
  AppendKey(code);
}

void TGrundfenster::OnKeyPressed(const QKeyEvent& event) {
  int key = event.key();
  Qt::KeyboardModifiers mods = HeldModifiers(event);
  // Keys handled at key-down, and Alt combinations, give no character.
  if (EditingKeyCode(key) != 0 || IsFunctionKey(key) || (mods & Qt::AltModifier)) return;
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
    ch = static_cast<unsigned char>(bytes[0]);
  }
  if (ch < 0) return;
  if (ch == 13) ch = 23;
  AppendKey(ch);
}

void TGrundfenster::keyPressEvent(QKeyEvent* event) {
  OnKeyDown(*event);
  OnKeyPressed(*event);
  event->accept();
}

void TGrundfenster::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  const QRect area = event->rect();
  p.drawImage(area, TheSurface().Image, area);
  ++Paints;
}

void TGrundfenster::closeEvent(QCloseEvent* event) {
  event->accept();
  EndProgram();
}

// ---- Key buffer ------------------------------------------------------------------------

std::uint8_t ReadKey() {
  if (Fenster.KeyBuffer.empty()) return 0;
  auto code = static_cast<std::uint8_t>(Fenster.KeyBuffer.front());
  Fenster.KeyBuffer.erase(0, 1);
  return code;
}

bool KeyPressed() { return !Fenster.KeyBuffer.empty(); }

// ---- Program start and end -------------------------------------------------------------

void CreateWindows(int& argc, char** argv) {
  if (argc > 0 && argv != nullptr && argv[0] != nullptr && argv[0][0] != '\0') {
    std::string name = DosToWin(argv[0]);
    name = name.substr(name.find_last_of("/\\") + 1);
    std::size_t dot = name.find_last_of('.');
    Graf.ProgramName = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  }
  if (QApplication::instance() == nullptr) new QApplication(argc, argv);
  // Qt takes the numeric locale from the environment; the program's numbers are
  // written and read with a decimal point whatever the user's language.
  std::setlocale(LC_NUMERIC, "C");
  Grundfenster = new TGrundfenster();
  Grundfenster->OnCreate();
  Grundfenster->show();
  Grundfenster->activateWindow();
  Grundfenster->setFocus();
  EingabeDialog = new TEingabeDialog(Grundfenster);
}

int RunMessageLoop() { return QApplication::exec(); }

bool MainWindowActive() {
  if (Grundfenster == nullptr || !Grundfenster->isVisible()) return false;
  // Until exec() has returned, also after the dialog was hidden, a dialog is under way.
  if (DialogDepth > 0) return false;
  if (QApplication::activeModalWidget() != nullptr) return false;
  QWidget* active = QApplication::activeWindow();
  return active == nullptr || active == Grundfenster;
}

bool InsideTimerTick() { return TimerDepth > 0; }

DialogUnderWay::DialogUnderWay() { ++DialogDepth; }
DialogUnderWay::~DialogUnderWay() { --DialogDepth; }
bool DialogIsUnderWay() { return DialogDepth > 0; }

void EndProgram() {
  if (EndProgramHook) {
    EndProgramHook();
    return;
  }
  std::fflush(nullptr);
  std::_Exit(0);
}

void SetEndProgramHook(std::function<void()> hook) { EndProgramHook = std::move(hook); }

void ShowErrorMessage(const std::string& text) {
  if (ErrorMessageHook) {
    ErrorMessageHook(text);
    return;
  }
  if (QApplication::instance() == nullptr) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  DialogUnderWay underWay;
  // The text names files as typed: plain text, never markup.
  QMessageBox box(QMessageBox::Critical, FromCodePage(Graf.ProgramName), FromCodePage(text),
                  QMessageBox::Ok, Grundfenster);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void SetErrorMessageHook(std::function<void(const std::string&)> hook) {
  ErrorMessageHook = std::move(hook);
}

// The leak checker of sanitizer builds reads this: fontconfig keeps its caches, which Qt
// never releases, until the process ends. Weak: a program may bring its own list.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
