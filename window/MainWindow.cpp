// The main window's procedures: the key buffer, program start and end, the error box.
// Makes the two forms and hands each what it calls.
#include "window/MainWindow.hpp"

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QMessageBox>

#include "terminal/ConsoleTerminal.hpp"
#include "window/InputDialog.hpp"
#include "window/Surface.hpp"
#include "window/InputDialogForm.hpp"
#include "window/MainWindowForm.hpp"

MainWindowInput WindowInput;
MainWindowForm* MainForm = nullptr;

namespace {

// The unit's own state (WindowInput is the program's).
struct MainWindowUnitState {
  std::function<void()> EndProgramHook;
  std::function<void(const std::string&)> ErrorMessageHook;
  int MessageBoxes = 0;  // error message boxes under way
};
MainWindowUnitState Unit;

void AppendKey(int code) {
  if (code != 0 && WindowInput.KeyBuffer.size() < KeyBufferLimit)
    WindowInput.KeyBuffer.push_back(char(code));
}

void AppendPointer(const PointerEvent& e) {
  std::deque<PointerEvent>& queue = WindowInput.PointerQueue;
  if (e.Kind == PointerKind::Move && !queue.empty()) {
    PointerEvent& last = queue.back();
    if (last.Kind == PointerKind::Move && last.Button == e.Button && last.Shift == e.Shift) {
      last = e;
      return;
    }
  }
  if (queue.size() < PointerQueueLimit) queue.push_back(e);
}

}  // namespace

// ---- Key buffer ------------------------------------------------------------------------

std::uint8_t ReadKey() {
  if (WindowInput.KeyBuffer.empty()) return 0;
  auto code = static_cast<std::uint8_t>(WindowInput.KeyBuffer.front());
  WindowInput.KeyBuffer.erase(0, 1);
  return code;
}

bool KeyPressed() { return !WindowInput.KeyBuffer.empty(); }

std::optional<PointerEvent> ReadPointer() {
  if (WindowInput.PointerQueue.empty()) return std::nullopt;
  PointerEvent e = WindowInput.PointerQueue.front();
  WindowInput.PointerQueue.pop_front();
  return e;
}

bool PointerWaiting() { return !WindowInput.PointerQueue.empty(); }

// ---- Program start and end -------------------------------------------------------------

void CreateWindows(int& argc, char** argv) {
  if (argc > 0 && argv != nullptr && argv[0] != nullptr && argv[0][0] != '\0') {
    std::string name = DosToWin(argv[0]);
    name = name.substr(name.find_last_of("/\\") + 1);
    std::size_t dot = name.find_last_of('.');
    Screen.ProgramName = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  }
  if (QApplication::instance() == nullptr) new QApplication(argc, argv);
  // Qt takes the numeric locale from the environment; the program's numbers are
  // written and read with a decimal point whatever the user's language.
  std::setlocale(LC_NUMERIC, "C");
  // The forms tell what happened; what it means for the program is decided here.
  MainForm = new MainWindowForm({.Ticked = [] { WindowInput.TaskProc(); },
                                 .KeyTyped = AppendKey,
                                 .Pointed = AppendPointer,
                                 .CloseAsked = EndProgram});
  MainForm->OnCreate();
  MainForm->show();
  MainForm->activateWindow();
  MainForm->setFocus();
  InputForm = new InputDialogForm(MainForm, {.Cancelled = EndProgram, .AnswerRefused = ShowErrorMessage});
}

int RunMessageLoop() { return QApplication::exec(); }

bool MainWindowActive() {
  if (MainForm == nullptr || !MainForm->isVisible()) return false;
  // Until exec() has returned, also after the dialog was hidden, a dialog is under way.
  if (QuestionUnderWay() || Unit.MessageBoxes > 0) return false;
  if (QApplication::activeModalWidget() != nullptr) return false;
  // A dialog answered before the window system activated it can stay the active window
  // after it was hidden; a hidden window takes no keys.
  QWidget* active = QApplication::activeWindow();
  return active == nullptr || active == MainForm || !active->isVisible();
}

void EndProgram() {
  if (Unit.EndProgramHook) {
    Unit.EndProgramHook();
    return;
  }
  std::fflush(nullptr);
  std::_Exit(0);
}

void SetEndProgramHook(std::function<void()> hook) { Unit.EndProgramHook = std::move(hook); }

void ShowErrorMessage(const std::string& text) {
  if (Unit.ErrorMessageHook) {
    Unit.ErrorMessageHook(text);
    return;
  }
  if (QApplication::instance() == nullptr) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  struct UnderWay {
    UnderWay() { ++Unit.MessageBoxes; }
    ~UnderWay() { --Unit.MessageBoxes; }
  } underWay;
  // The text names files as typed: plain text, never markup.
  QMessageBox box(QMessageBox::Critical, FromCodePage(Screen.ProgramName), FromCodePage(text),
                  QMessageBox::Ok, MainForm);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void SetErrorMessageHook(std::function<void(const std::string&)> hook) {
  Unit.ErrorMessageHook = std::move(hook);
}
