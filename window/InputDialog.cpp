// ReadText and ReadChar on the modal line input dialog.
#include "window/InputDialog.hpp"

#include <QFontMetrics>
#include <QTimer>

#include "terminal/ConsoleTerminal.hpp"
#include "window/TerminalState.hpp"
#include "window/Surface.hpp"
#include "window/InputDialogForm.hpp"
#include "window/MainWindowForm.hpp"

InputDialogForm* InputForm = nullptr;

namespace {

// A question is open: from ReadText's start until its dialog's exec has returned.
bool Asking = false;

}  // namespace

bool QuestionUnderWay() { return Asking; }

namespace {

// Said when an answer is longer than LongestAnswer; the field can hold one character
// more, so that a longer text pasted into it is seen as too long.
const char* const AnswerTooLongGerman =
    "Eine Antwort darf h\xF6" "chstens 4096 Zeichen lang sein; diese wurde nicht "
    "\xFC" "bernommen. Bitte noch einmal eingeben.";

QString FilterText(const FileNameFilter& filter) {
  QStringList patterns;
  for (const std::string& p : filter.Patterns) patterns << FromCodePage(p);
  return FromCodePage(filter.Name) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
         QLatin1Char(')');
}

// The question; filters: the file button is shown (none: the plain question).
void Ask(const std::string& prompt, std::string& value,
         const std::vector<FileNameFilter>* filters) {
  // The one dialog cannot be shown twice at once; a question asked from inside an open
  // one (only a task that ignores MainWindowActive does that) keeps its value.
  if (InputForm == nullptr || Asking) return;
  InputDialogForm& d = *InputForm;
  struct Question {
    Question() { Asking = true; }
    ~Question() { Asking = false; }
  } question;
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
  if (const QWidget* owner = d.parentWidget()) {
    QPoint origin = owner->mapToGlobal(QPoint(0, 0));
    d.move(origin.x() + (owner->width() - dialogWidth) / 2,
           origin.y() + (owner->height() - d.height()) / 2);
  }
  const bool german = Screen.DialogLanguage == Language::German;
  d.setWindowTitle(german ? QStringLiteral("Eingabe") : QStringLiteral("Input"));
  d.EscBtn->setText(german ? QStringLiteral("Abbruch") : QStringLiteral("Cancel"));
  d.EscBtn->setToolTip(german ? QStringLiteral("Abbruch des Programmes")
                              : QStringLiteral("Ends the program"));
  // A dialog opened from the main window's own timer tick would stop that timer (timers
  // do not recurse): a second timer goes on ticking the main window (the dialog's
  // parent) while the dialog is open.
  QTimer ticks;
  auto* main = dynamic_cast<MainWindowForm*>(d.parentWidget());
  if (main != nullptr && main->InsideTimerTick()) {
    ticks.setInterval(1);
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, &d, [main] { main->OnTimer(); });
    ticks.start();
  }
  // The file button sits in the margin right of the field, which is at least 70 wide.
  d.FileFilters.clear();
  if (filters != nullptr) {
    for (const FileNameFilter& f : *filters) d.FileFilters << FilterText(f);
    d.FileBtn->setGeometry(d.Edit->x() + d.Edit->width() + 6, d.Edit->y(), 25, d.Edit->height());
    d.FileBtn->show();
  }
  d.Edit->setMaxLength(int(LongestAnswer) + 1);
  const QString offered = d.Edit->text();
  // A text too long is refused whenever the dialog answers (OK, Return, closed by the
  // window system); a Cancel that did not end the program (a test's hook) gives the
  // value offered.
  for (;;) {
    const int closed = d.exec();
    if (d.Edit->text().size() <= int(LongestAnswer)) break;
    d.Edit->setText(offered);
    if (closed != QDialog::Accepted) break;
    if (d.Events.AnswerRefused) d.Events.AnswerRefused(german ? AnswerTooLongGerman : AnswerTooLong);
  }
  ticks.stop();
  d.FileBtn->hide();
  value = ToCodePage(d.Edit->text());
}

}  // namespace

void ReadText(const std::string& prompt, std::string& value) { Ask(prompt, value, nullptr); }

void ReadFileName(const std::string& prompt, std::string& value,
                  const std::vector<FileNameFilter>& filters) {
  Ask(prompt, value, &filters);
}

void ReadChar(const std::string& prompt, char& ch) {
  std::string s(1, ch);
  ReadText(prompt, s);
  if (!s.empty()) ch = s.back();
}
