// The input dialog form: its design, activation, Cancel and Esc.
#include "window/InputDialogForm.hpp"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>

#include "window/TerminalState.hpp"
#include "window/ScreenFonts.hpp"
#include "window/Surface.hpp"

namespace {

std::function<void(InputDialogForm&)> DialogShownHook;

QFont DialogFont(int pixels) {
  QFont font(ScreenFontFamily("MS Sans Serif"));
  font.setPixelSize(pixels);
  font.setBold(true);
  return font;
}

}  // namespace

void InputDialogForm::SetShownHook(std::function<void(InputDialogForm&)> hook) {
  DialogShownHook = std::move(hook);
}

InputDialogForm::InputDialogForm(QWidget* parent, InputDialogEvents events)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Events(std::move(events)) {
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

  // Beside the field, after it in the Tab order; Return still presses OK when it has the
  // focus, Space presses it.
  FileBtn = new QPushButton(QString(QChar(0x2026)), this);
  FileBtn->setAutoDefault(false);
  FileBtn->hide();
  setTabOrder(Edit, FileBtn);
  QObject::connect(FileBtn, &QPushButton::clicked, this, [this] { FileBtnClick(); });
}

void InputDialogForm::Naechster() {
  Edit->setFocus(Qt::OtherFocusReason);
  Edit->selectAll();
}

void InputDialogForm::EscBtnClick() {
  if (Events.Cancelled) Events.Cancelled();
  // Only reached when a test's hook stands in for ending the program.
  done(QDialog::Rejected);
}

namespace {

// The chosen file's name relative to the current folder when it lies below it.
QString NameFromCurrentFolder(const QString& chosen) {
  const QFileInfo file(chosen);
  const QString canonical = file.canonicalFilePath();
  const QString here = QDir::current().canonicalPath();
  if (!canonical.isEmpty() && !here.isEmpty()) {
    const QString relative = QDir(here).relativeFilePath(canonical);
    if (!relative.isEmpty() && !QDir::isAbsolutePath(relative) && relative != QLatin1String("..") &&
        !relative.startsWith(QLatin1String("../")))
      return relative;
  }
  return file.absoluteFilePath();
}

}  // namespace

void InputDialogForm::FileBtnClick() {
  const bool german = Screen.DialogLanguage == Language::German;
  QFileDialog files(this, german ? QStringLiteral("Datei w\u00e4hlen") : QStringLiteral("Choose a file"),
                    QDir::currentPath());
  files.setOption(QFileDialog::DontUseNativeDialog);
  files.setFileMode(QFileDialog::ExistingFile);
  files.setAcceptMode(QFileDialog::AcceptOpen);
  // The list shows names only (no column headings, which the toolkit names in English).
  files.setViewMode(QFileDialog::List);
  if (german) {
    files.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    files.setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
    files.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
    files.setLabelText(QFileDialog::Accept, QStringLiteral("\u00d6ffnen"));
    files.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
  }
  QStringList filters = FileFilters;
  filters << (german ? QStringLiteral("Alle Dateien (*)") : QStringLiteral("All files (*)"));
  files.setNameFilters(filters);
  const bool chosen = files.exec() == QDialog::Accepted && !files.selectedFiles().isEmpty();
  if (chosen) {
    const QString name = NameFromCurrentFolder(files.selectedFiles().constFirst());
    // The answer travels in the code page: a name it cannot hold would name another file.
    if (FromCodePage(ToCodePage(name)) == name) {
      Edit->setText(name);
    } else if (Events.AnswerRefused) {
      Events.AnswerRefused(
          german ? "Der Dateiname " + ToCodePage(name) +
                       " enth\xe4lt Zeichen, die das Programm nicht weitergeben kann; bitte die "
                       "Datei umbenennen."
                 : "The file name " + ToCodePage(name) +
                       " holds characters the program cannot pass on; please rename the file.");
    }
  }
  Naechster();
}

void InputDialogForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Naechster();
  HookPending = true;
  // Where the window system never activates the dialog, the hook runs all the same.
  QTimer::singleShot(500, this, [this] { RunShownHook(); });
}

void InputDialogForm::RunShownHook() {
  if (!HookPending || !isVisible()) return;
  HookPending = false;
  if (DialogShownHook) DialogShownHook(*this);
}

bool InputDialogForm::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    Naechster();
    if (HookPending) QTimer::singleShot(0, this, [this] { RunShownHook(); });
  }
  return QDialog::event(event);
}

void InputDialogForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == 0) {
    EscBtnClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Closing through the window system counts as an answer.
void InputDialogForm::reject() { done(QDialog::Accepted); }
