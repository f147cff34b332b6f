// The input dialog form: its design, activation, Cancel and Esc.
#include "window/TEingabeDialog.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

// One hook for all dialogs, called with the dialog shown; an empty one is skipped.
std::function<void(TEingabeDialog&)> DialogShownHook;

// Sized in pixels, not points, so the text keeps fitting the fixed pixel geometry at any screen
// resolution.
QFont DialogFont(int pixels) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(pixels);
  font.setBold(true);
  return font;
}

}  // namespace

void TEingabeDialog::SetShownHook(std::function<void(TEingabeDialog&)> hook) {
  DialogShownHook = std::move(hook);
}

// The controls are children of the dialog, so Qt deletes them with it.
TEingabeDialog::TEingabeDialog(QWidget* parent, EingabeCalls calls)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Calls(std::move(calls)) {
  setModal(true);
  setFixedSize(336, DesignHeight);
  setWindowTitle(QStringLiteral("Eingabe"));
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);
  setFont(DialogFont(11));

  Label1 = new QLabel(QStringLiteral("String-Eingabe"), this);
  Label1->setGeometry(0, 24, 104, 16);
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  Label1->setTextFormat(Qt::PlainText);  // prompts hold typed names, never markup
  Label1->setFont(DialogFont(15));

  Edit = new QLineEdit(QStringLiteral("Eingabestring"), this);
  Edit->setGeometry(108, 65, 121, 21);

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setGeometry(56, 108, 81, 29);
  OKBtn->setDefault(true);
  OKBtn->setAutoDefault(true);
  QObject::connect(OKBtn, &QPushButton::clicked, this, [this] { accept(); });

  EscBtn = new QPushButton(QStringLiteral("Abbruch"), this);
  EscBtn->setGeometry(208, 108, 89, 29);
  // Qt makes a dialog's buttons auto-default; switched off here, Enter goes to OK even while this
  // button has the focus.
  EscBtn->setAutoDefault(false);
  EscBtn->setToolTip(QStringLiteral("Abbruch des Programmes"));
  QObject::connect(EscBtn, &QPushButton::clicked, this, [this] { EscBtnClick(); });
}

void TEingabeDialog::Naechster() {
  Edit->setFocus(Qt::OtherFocusReason);
  // With everything selected, the first key typed replaces the offered text.
  Edit->selectAll();
}

void TEingabeDialog::EscBtnClick() {
  if (Calls.EndProgram) Calls.EndProgram();
  // Only reached when a test's hook stands in for ending the program.
  done(QDialog::Rejected);
}

void TEingabeDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Naechster();
  // Set before either trigger can fire: activation or the timer below, whichever comes first, runs
  // the hook, and the later one finds the flag cleared.
  HookPending = true;
  // Where the window system never activates the dialog, the hook runs all the same.
  QTimer::singleShot(500, this, [this] { RunShownHook(); });
}

void TEingabeDialog::RunShownHook() {
  // The dialog may have been answered and hidden before the timer fires. The flag is cleared
  // before the call, so a hook that runs events cannot start itself again.
  if (!HookPending || !isVisible()) return;
  HookPending = false;
  if (DialogShownHook) DialogShownHook(*this);
}

bool TEingabeDialog::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    Naechster();
    // Delayed by a zero timer, so the hook runs from the event loop after this activation has been
    // handled.
    if (HookPending) QTimer::singleShot(0, this, [this] { RunShownHook(); });
  }
  return QDialog::event(event);
}

void TEingabeDialog::keyPressEvent(QKeyEvent* event) {
  // Esc is caught before QDialog sees it, since QDialog would call reject(), which here closes the
  // dialog as accepted. The keypad flag is ignored; with Shift, Ctrl or Alt the key goes on to
  // QDialog.
  if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == 0) {
    EscBtnClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Closing through the window system counts as an answer.
void TEingabeDialog::reject() { done(QDialog::Accepted); }
