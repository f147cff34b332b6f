// The modal line input dialog and ReadText/ReadChar on it.
#include "window/Eingabe.hpp"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTimer>

#include "window/FensterGraf.hpp"
#include "window/Surface.hpp"
#include "window/TEingabeDialog.hpp"
#include "window/TGrundfenster.hpp"
#include "window/TestAccess.hpp"

TEingabeDialog* EingabeDialog = nullptr;

namespace {

std::function<void(TEingabeDialog&)> DialogShownHook;

QFont DialogFont(int pixels) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(pixels);
  font.setBold(true);
  return font;
}

}  // namespace

void SetDialogShownHook(std::function<void(TEingabeDialog&)> hook) {
  DialogShownHook = std::move(hook);
}

TEingabeDialog::TEingabeDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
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
  EscBtn->setAutoDefault(false);
  EscBtn->setToolTip(QStringLiteral("Abbruch des Programmes"));
  QObject::connect(EscBtn, &QPushButton::clicked, this, [this] { EscBtnClick(); });
}

void TEingabeDialog::Naechster() {
  Edit->setFocus(Qt::OtherFocusReason);
  Edit->selectAll();
}

void TEingabeDialog::EscBtnClick() {
  EndProgram();
  // Only reached when a test's hook stands in for ending the program.
  done(QDialog::Rejected);
}

void TEingabeDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Naechster();
  HookPending = true;
  // Where the window system never activates the dialog, the hook runs all the same.
  QTimer::singleShot(500, this, [this] { RunShownHook(); });
}

void TEingabeDialog::RunShownHook() {
  if (!HookPending || !isVisible()) return;
  HookPending = false;
  if (DialogShownHook) DialogShownHook(*this);
}

bool TEingabeDialog::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    Naechster();
    if (HookPending) QTimer::singleShot(0, this, [this] { RunShownHook(); });
  }
  return QDialog::event(event);
}

void TEingabeDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == 0) {
    EscBtnClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Closing through the window system counts as an answer.
void TEingabeDialog::reject() { done(QDialog::Accepted); }

void ReadText(const std::string& prompt, std::string& value) {
  // The one dialog cannot be shown twice at once; a question asked from inside an open
  // one (only a task that ignores MainWindowActive does that) keeps its value.
  static bool asking = false;
  if (EingabeDialog == nullptr || asking) return;
  TEingabeDialog& d = *EingabeDialog;
  struct Asking {
    Asking() { asking = true; }
    ~Asking() { asking = false; }
  } question;
  DialogUnderWay underWay;
  const int len = int(value.size());
  int dialogWidth = 344;
  const int wp = QFontMetrics(d.Label1->font()).horizontalAdvance(FromCodePage(prompt));
  const int we = 15 * len;
  if (dialogWidth - 70 < wp) dialogWidth = wp + 70;
  int editWidth = d.Edit->width();
  if (we + 70 > editWidth) {
    editWidth = we + 70;
  } else if (3 * we < editWidth) {
    editWidth = 3 * we;
  }
  if (editWidth + 70 > dialogWidth) dialogWidth = editWidth + 70;
  const int okLeft = (dialogWidth - d.OKBtn->width() - d.EscBtn->width()) / 3;
  d.OKBtn->move(okLeft, d.OKBtn->y());
  d.EscBtn->move(2 * okLeft + d.OKBtn->width(), d.EscBtn->y());
  editWidth = we < 150 ? 150 : we;
  d.Edit->setGeometry((dialogWidth - editWidth) / 2, d.Edit->y(), editWidth, d.Edit->height());
  d.Edit->setText(FromCodePage(value));
  d.Label1->setText(FromCodePage(prompt));
  d.Label1->setGeometry((dialogWidth - wp) / 2, d.Label1->y(), wp, d.Label1->height());
  d.setFixedSize(dialogWidth, d.height());
  if (Grundfenster != nullptr) {
    QPoint origin = Grundfenster->mapToGlobal(QPoint(0, 0));
    d.move(origin.x() + (Grundfenster->width() - dialogWidth) / 2,
           origin.y() + (Grundfenster->height() - d.height()) / 2);
  }
  d.setWindowTitle(Graf.DialogLanguage == 1 ? QStringLiteral("Eingabe") : QStringLiteral("Input"));
  // A dialog opened from the timer's own tick would stop it (timers do not recurse):
  // a second timer goes on calling the tick while the dialog is open.
  QTimer ticks;
  if (Grundfenster != nullptr && InsideTimerTick()) {
    ticks.setInterval(1);
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, Grundfenster, [] { Grundfenster->OnTimer(); });
    ticks.start();
  }
  d.exec();
  ticks.stop();
  value = ToCodePage(d.Edit->text());
}

void ReadChar(const std::string& prompt, char& ch) {
  std::string s(1, ch);
  ReadText(prompt, s);
  if (!s.empty()) ch = s.back();
}
