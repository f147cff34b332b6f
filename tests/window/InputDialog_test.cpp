// The input dialog: layout, answers, Cancel, the timer during the dialog, and the
// prompted readers over the window terminal.
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QTest>

#include "WindowTest.hpp"
#include "terminal/ConsoleTerminal.hpp"
#include "window/InputDialog.hpp"
#include "window/WindowPrompts.hpp"

namespace fs = std::filesystem;

namespace {

// What a question looked like when the dialog was shown.
struct Shown {
  int DialogWidth, DialogHeight, DialogX, DialogY;
  int EditLeft, EditWidth, OkLeft, EscLeft, LabelLeft, LabelWidth;
  QString Caption, Prompt, Offered, Selected;
  bool Active;
};

// A user in front of the dialog: each answer is typed (replacing the selected text)
// and confirmed with Return; "<esc>" presses Esc, "<cancel>" clicks Cancel,
// "<close>" closes the dialog through the window system, "<insert>TEXT" puts TEXT in
// at once, as a paste does, and presses Return ("<insert-close>TEXT" closes instead).
class InputDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWindows();
    answers.clear();
    shown.clear();
    ended = 0;
    SetEndProgramHook([this] { ++ended; });
    SetDialogShownHook([this](InputDialogForm& d) { Answer(d); });
  }
  void TearDown() override {
    SetDialogShownHook({});
    SetEndProgramHook({});
    Screen.DialogLanguage = Language::German;
  }

  void Answer(InputDialogForm& d) {
    shown.push_back({d.width(), d.height(), d.x(), d.y(), d.Edit->x(), d.Edit->width(),
                     d.OKBtn->x(), d.EscBtn->x(), d.Label1->x(), d.Label1->width(),
                     d.windowTitle(), d.Label1->text(), d.Edit->text(), d.Edit->selectedText(),
                     MainWindowActive()});
    ASSERT_FALSE(answers.empty()) << "more questions than answers";
    std::string a = answers.front();
    answers.pop_front();
    QWindow* w = d.windowHandle();
    if (a == "<esc>") {
      QTest::keyClick(w, Qt::Key_Escape);
    } else if (a == "<cancel>") {
      QTest::mouseClick(d.EscBtn, Qt::LeftButton);
    } else if (a == "<close>") {
      d.close();
    } else if (a.rfind("<insert>", 0) == 0 || a.rfind("<insert-close>", 0) == 0) {
      // Put in at once, as a paste does (the field keeps what its length allows).
      const bool close = a.rfind("<insert-close>", 0) == 0;
      d.Edit->selectAll();
      d.Edit->insert(FromCodePage(a.substr(close ? 14 : 8)));
      if (close) {
        d.close();
      } else {
        QTest::keyClick(w, Qt::Key_Return);
      }
    } else {
      if (a.empty()) {
        QTest::keyClick(w, Qt::Key_Delete);
      } else {
        for (QChar c : FromCodePage(a)) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
      QTest::keyClick(w, Qt::Key_Return);
    }
  }

  std::deque<std::string> answers;
  std::vector<Shown> shown;
  int ended = 0;
};

TEST_F(InputDialogTest, TheAnswerReplacesTheSelectedOfferedValue) {
  answers = {"M\xfcller"};
  std::string value = "Eddi";
  ReadText("Beobachter \xfc", value);
  EXPECT_EQ(value, "M\xfcller");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Caption, "Eingabe");
  EXPECT_EQ(shown[0].Prompt, QString::fromUtf8("Beobachter \xc3\xbc"));
  EXPECT_EQ(shown[0].Offered, "Eddi");
  EXPECT_EQ(shown[0].Selected, "Eddi");
  EXPECT_FALSE(shown[0].Active) << "the dialog, not the main window, is active";
  EXPECT_TRUE(MainWindowActive());
  EXPECT_EQ(ended, 0);
}

TEST_F(InputDialogTest, LayoutFollowsThePromptAndTheValue) {
  struct Case {
    std::string Prompt, Value;
    int DialogWidth, EditLeft, EditWidth, OkLeft, EscLeft;
  };
  // The edit width carries over from one question to the next.
  const std::string wide(60, 'W');
  const Case cases[] = {
      {"Tag", "abc", 344, 97, 150, 58, 197},
      {"Tag", std::string(20, 'x'), 440, 70, 300, 90, 261},
      {"Tag", "abc", 344, 97, 150, 58, 197},
      {"Tag", "", 344, 97, 150, 58, 197},
  };
  for (const Case& c : cases) {
    answers = {c.Value};
    std::string value = c.Value;
    ReadText(c.Prompt, value);
    ASSERT_FALSE(shown.empty());
    const Shown& s = shown.back();
    EXPECT_EQ(s.DialogWidth, c.DialogWidth) << c.Value;
    EXPECT_EQ(s.EditLeft, c.EditLeft) << c.Value;
    EXPECT_EQ(s.EditWidth, c.EditWidth) << c.Value;
    EXPECT_EQ(s.OkLeft, c.OkLeft) << c.Value;
    EXPECT_EQ(s.EscLeft, c.EscLeft) << c.Value;
    EXPECT_EQ(s.DialogHeight, 167);
    EXPECT_EQ(s.DialogX, (Screen.ScreenWidth - s.DialogWidth) / 2);
    EXPECT_EQ(s.DialogY, (Screen.ScreenHeight - 167) / 2);
    EXPECT_EQ(s.LabelLeft, (s.DialogWidth - s.LabelWidth) / 2);
  }
  // A wide prompt: the dialog is 70 pixels wider than the prompt.
  answers = {"1"};
  std::string value = "1";
  ReadText(wide, value);
  const Shown& s = shown.back();
  EXPECT_GT(s.LabelWidth, 274);
  EXPECT_EQ(s.DialogWidth, s.LabelWidth + 70);
  EXPECT_EQ(s.LabelLeft, 35);
  EXPECT_EQ(s.OkLeft, (s.DialogWidth - 81 - 89) / 3);
  Screen.DialogLanguage = Language::English;
  answers = {"x"};
  ReadText("p", value);
  EXPECT_EQ(shown.back().Caption, "Input");
}

// Prompts carry names the user typed; the label shows them as they are, also when they
// look like markup, and the text it shows is the text whose width placed it.
TEST_F(InputDialogTest, ThePromptIsShownAsPlainText) {
  for (const std::string prompt : {"Deklination von <b>Wega</b>", "Rektaszension von x <i>"}) {
    int shownWidth = 0, placedWidth = 0;
    SetDialogShownHook([&](InputDialogForm& d) {
      shownWidth = d.Label1->sizeHint().width();
      placedWidth = d.Label1->width();
      Answer(d);
    });
    answers = {"1"};
    std::string value = "1";
    ReadText(prompt, value);
    EXPECT_GT(placedWidth, 0);
    EXPECT_NEAR(shownWidth, placedWidth, 1) << prompt;
  }
}

TEST_F(InputDialogTest, ReadCharTakesTheLastCharacter) {
  struct Case { char Default; std::string Answer; char Result; } cases[] = {
      {'g', "e", 'e'}, {'g', "german", 'n'}, {'y', "no", 'o'}, {'g', "", 'g'}, {'j', " ", ' '}};
  for (const Case& c : cases) {
    answers = {c.Answer};
    char ch = c.Default;
    ReadChar("english/german (e/g)", ch);
    EXPECT_EQ(ch, c.Result) << c.Answer;
    EXPECT_EQ(shown.back().Offered, QString(QChar(c.Default)));
  }
}

TEST_F(InputDialogTest, EscAndCancelEndTheProgramAndClosingAnswers) {
  for (const char* how : {"<esc>", "<cancel>"}) {
    answers = {how};
    std::string value = "5";
    ReadText("Tag", value);
    EXPECT_EQ(ended, 1) << how;
    ended = 0;
  }
  answers = {"<close>"};
  std::string value = "15.18";
  ReadText("Zeit", value);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(value, "15.18");
}

// A text longer than an answer can be is refused in the message box in the dialog's
// language, and the dialog comes again offering the value it offered first; the longest
// text is taken; a pasted megabyte leaves the field one character over the limit.
TEST_F(InputDialogTest, ATextOverTheLimitIsRefusedAndAskedAgain) {
  std::vector<std::string> messages;
  SetErrorMessageHook([&](const std::string& m) { messages.push_back(m); });
  const std::string german =
      "Eine Antwort darf h\xF6" "chstens 4096 Zeichen lang sein; diese wurde nicht \xFC" "bernommen. "
      "Bitte noch einmal eingeben.";
  const std::string longest(LongestAnswer, 'M');
  struct Case {
    const char* name;
    Language language;
    std::vector<std::string> answers;
    std::string value;    // the answer taken
    std::string message;  // empty: none
  };
  const Case cases[] = {
      {"the longest text", Language::German, {"<insert>" + longest}, longest, ""},
      {"one character too long", Language::German, {"<insert>" + longest + "M", "Hamburg"}, "Hamburg", german},
      {"a pasted megabyte", Language::German, {"<insert>" + std::string(1 << 20, 'M'), "Hamburg"}, "Hamburg",
       german},
      {"in English", Language::English, {"<insert>" + longest + "M", "Hamburg"}, "Hamburg", AnswerTooLong},
      {"closed with a text too long", Language::German, {"<insert-close>" + longest + "M", "Hamburg"},
       "Hamburg", german},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen.DialogLanguage = c.language;
    answers.assign(c.answers.begin(), c.answers.end());
    shown.clear();
    messages.clear();
    std::string value = "Kiel";
    ReadText("Ort", value);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    ASSERT_EQ(shown.size(), c.answers.size());
    for (const Shown& s : shown) EXPECT_EQ(s.Offered, "Kiel");
  }
  SetErrorMessageHook({});
}

TEST_F(InputDialogTest, ReadersRunOverTheWindowTerminal) {
  SetTextAlign(0, 0);
  SetTextBackground(Black);
  MoveCursor(Screen.CharWidth, Screen.CharHeight);
  // An emptied field is an empty answer: it fails and is asked again, now empty.
  answers = {"", "1.5.2", "1,5"};
  std::string text = "20.00";
  double value = 0;
  ReadReal("Zeit", text, value);
  EXPECT_EQ(value, 1.5);
  EXPECT_EQ(text, "1,5");
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].Offered, "20.00");
  EXPECT_EQ(shown[1].Offered, "");
  EXPECT_EQ(shown[2].Offered, "1.5.2");
  // Each BEL was drawn at the cursor and moved it on.
  EXPECT_GT(Screen.CursorX, Screen.CharWidth);

  shown.clear();
  answers = {"3.0", " 42"};
  std::string day = "3";
  std::int32_t d = 0;
  ReadInteger("Tag", day, d);
  EXPECT_EQ(d, 42);
  EXPECT_EQ(day, " 42");
  EXPECT_EQ(shown.size(), 2u);

  answers = {"11h07m56s"};
  std::string ra;
  double angle = 0;
  bool ok = false;
  ReadAngle("RA", ra, angle, ok);
  EXPECT_TRUE(ok);
  EXPECT_NEAR(angle, (11 + 7 / 60.0 + 56 / 3600.0) * 15 * 0.017453292519943295, 1e-12);
  answers = {""};
  ReadAngle("RA", ra, angle, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ra, "");
}

TEST_F(InputDialogTest, TheTimerGoesOnTickingDuringTheDialog) {
  int ticks = 0, ticksInDialog = 0;
  bool asking = false, asked = false, activeBefore = false;
  WindowInput.TaskProc = [&] {
    ++ticks;
    if (asking) {
      ++ticksInDialog;
      return;
    }
    if (asked) return;
    asked = true;
    activeBefore = MainWindowActive();
    asking = true;
    std::string value = "x";
    ReadText("warten", value);
    asking = false;
  };
  SetDialogShownHook([this](InputDialogForm& d) {
    Spin(150);
    Answer(d);
  });
  answers = {"y"};
  Spin(400);
  WindowInput.TaskProc = [] {};
  EXPECT_TRUE(asked);
  EXPECT_FALSE(asking);
  EXPECT_TRUE(activeBefore);
  EXPECT_FALSE(shown.empty() || shown[0].Active);
  EXPECT_GT(ticksInDialog, 20);
  EXPECT_GT(ticks, ticksInDialog);
}

TEST_F(InputDialogTest, KeysForTheMainWindowDoNotReachTheBufferWhileTheDialogIsOpen) {
  WindowInput.KeyBuffer.clear();
  std::string buffered = "not looked at";
  SetDialogShownHook([&](InputDialogForm& d) {
    QTest::keyClick(MainForm->windowHandle(), Qt::Key_Left);
    QTest::keyClick(MainForm->windowHandle(), Qt::Key_F1);
    buffered = WindowInput.KeyBuffer;
    Answer(d);
  });
  answers = {"ok"};
  std::string value;
  ReadText("Taste", value);
  EXPECT_EQ(buffered, "");
  EXPECT_EQ(value, "ok");
  QTest::keyClick(MainForm->windowHandle(), Qt::Key_Left);
  EXPECT_EQ(WindowInput.KeyBuffer, "\x0d") << "the main window takes keys again";
  WindowInput.KeyBuffer.clear();
}

// Ticks that come while a question is still under way (also between closing the dialog
// and ReadText returning) must not find the main window active.
TEST_F(InputDialogTest, TheMainWindowIsNotActiveWhileAQuestionIsUnderWay) {
  int questions = 0, overlapping = 0;
  bool inside = false;
  WindowInput.TaskProc = [&] {
    if (!MainWindowActive()) return;
    if (inside) ++overlapping;
    if (questions == 30) return;
    inside = true;
    ++questions;
    answers.push_back("a");
    std::string value = "x";
    ReadText("noch einmal", value);
    inside = false;
  };
  Spin(1500);
  WindowInput.TaskProc = [] {};
  EXPECT_EQ(questions, 30);
  EXPECT_EQ(overlapping, 0);
  EXPECT_EQ(shown.size(), 30u);
}

}  // namespace

namespace {

// The buttons in the dialog's language; the German dialog as it always was.
TEST_F(InputDialogTest, TheButtonsSpeakTheDialogsLanguage) {
  struct Case {
    Language Lang;
    QString Caption, Ok, Cancel, CancelHint;
  } cases[] = {
      {Language::English, "Input", "OK", "Cancel", "Ends the program"},
      {Language::German, "Eingabe", "OK", "Abbruch", "Abbruch des Programmes"},
  };
  for (const Case& c : cases) {
    Screen.DialogLanguage = c.Lang;
    QString ok, cancel, hint;
    QRect okBox, cancelBox;
    SetDialogShownHook([&](InputDialogForm& d) {
      ok = d.OKBtn->text();
      cancel = d.EscBtn->text();
      hint = d.EscBtn->toolTip();
      okBox = d.OKBtn->geometry();
      cancelBox = d.EscBtn->geometry();
      Answer(d);
    });
    answers = {"1"};
    std::string value = "1";
    ReadText("Tag", value);
    EXPECT_EQ(shown.back().Caption, c.Caption);
    EXPECT_EQ(ok, c.Ok);
    EXPECT_EQ(cancel, c.Cancel);
    EXPECT_EQ(hint, c.CancelHint);
    EXPECT_EQ(okBox, QRect(58, 108, 81, 29));
    EXPECT_EQ(cancelBox, QRect(197, 108, 89, 29));
  }
}

// A user who answers through the file button: Tab to it, Space, then in the file
// dialog the file is chosen and accepted; afterwards Return confirms the field.
class FileButtonTest : public InputDialogTest {
 protected:
  void SetUp() override {
    InputDialogTest::SetUp();
    folder = fs::temp_directory_path() / ("windowio-files-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "pictures");
    for (const char* name : {"pictures/moon.jpg", "notes.txt", "top.BMP"})
      std::ofstream(folder / name) << "x";
    previous = fs::current_path();
    fs::current_path(folder);
  }
  void TearDown() override {
    fs::current_path(previous);
    fs::remove_all(folder);
    SetErrorMessageHook({});
    InputDialogTest::TearDown();
  }

  // Asks with the file button; choose: the file typed into the file dialog's name field
  // (absolute), or empty to cancel it. Returns the answer.
  std::string AskWithChoice(const QString& choose, std::string value = "alt.jpg") {
    listed.clear();
    SetDialogShownHook([&](InputDialogForm& d) {
      fileButtonShown = d.FileBtn->isVisible();
      offered = d.Edit->text();
      fileButtonBox = d.FileBtn->geometry();
      editBox = d.Edit->geometry();
      dialogWidth = d.width();
      QWindow* w = d.windowHandle();
      QTest::keyClick(w, Qt::Key_Tab);
      focusOnButton = d.FileBtn->hasFocus();
      QTimer::singleShot(0, [&] { DriveFileDialog(choose); });
      QTest::keyClick(d.FileBtn, Qt::Key_Space);
      fieldAfter = d.Edit->text();
      QTest::keyClick(w, Qt::Key_Return);
    });
    ReadFileName("Bild", value, {{"Bilder", {"*.jpg", "*.bmp"}}});
    return value;
  }

  void DriveFileDialog(const QString& choose) {
    auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (files == nullptr) {
      QTimer::singleShot(5, [this, choose] { DriveFileDialog(choose); });
      return;
    }
    startFolder = files->directory().absolutePath();
    filters = files->nameFilters();
    labels = {files->windowTitle(), files->labelText(QFileDialog::FileName),
              files->labelText(QFileDialog::Accept), files->labelText(QFileDialog::Reject)};
    Spin(100);  // the folder is read in the background
    if (auto* view = files->findChild<QAbstractItemView*>("listView")) {
      QAbstractItemModel* m = view->model();
      const QModelIndex root = view->rootIndex();
      for (int r = 0; r < m->rowCount(root); ++r) listed << m->index(r, 0, root).data().toString();
    }
    if (choose.isEmpty()) {
      files->reject();
      return;
    }
    auto* name = files->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(choose);
    auto* buttons = files->findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(buttons, nullptr);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
  }

  fs::path folder, previous;
  bool fileButtonShown = false, focusOnButton = false;
  QRect fileButtonBox, editBox;
  int dialogWidth = 0;
  QString offered, fieldAfter, startFolder;
  QStringList filters, listed, labels;
};

TEST_F(FileButtonTest, TheChosenFileFillsTheFieldRelativeToTheCurrentFolder) {
  const QString here = QString::fromStdString(fs::current_path().string());
  EXPECT_EQ(AskWithChoice(here + "/pictures/moon.jpg"), "pictures/moon.jpg");
  EXPECT_TRUE(fileButtonShown);
  EXPECT_TRUE(focusOnButton) << "Tab leads from the field to the button";
  EXPECT_EQ(fieldAfter, "pictures/moon.jpg");
  EXPECT_EQ(startFolder, here);
  EXPECT_EQ(filters, QStringList({"Bilder (*.jpg *.bmp)", "Alle Dateien (*)"}));
  EXPECT_EQ(labels, QStringList({QString::fromUtf8("Datei w\xc3\xa4hlen"), "Dateiname:",
                                 QString::fromUtf8("\xc3\x96" "ffnen"), "Abbrechen"}));
  listed.sort();
  EXPECT_EQ(listed, QStringList({"pictures", "top.BMP"})) << "patterns ignore case";
  EXPECT_EQ(fileButtonBox, QRect(editBox.right() + 7, editBox.y(), 25, editBox.height()));
  EXPECT_EQ(offered, "alt.jpg");

  // Beside a long offered name the button still lies inside the dialog, right of the field.
  const std::string longName(40, 'n');
  EXPECT_EQ(AskWithChoice(QString(), longName), longName);
  EXPECT_EQ(editBox.width(), 600);
  EXPECT_EQ(fileButtonBox.left(), editBox.right() + 7);
  EXPECT_LE(fileButtonBox.right(), dialogWidth - 10);

  // Above the current folder: the absolute name. Cancelled: the field as it was.
  fs::current_path(folder / "pictures");
  const QString top = QString::fromStdString((folder / "top.BMP").string());
  EXPECT_EQ(AskWithChoice(top), top.toStdString());
  EXPECT_EQ(AskWithChoice(QString(), "kept.jpg"), "kept.jpg");

  // In English the file dialog speaks English too.
  Screen.DialogLanguage = Language::English;
  EXPECT_EQ(AskWithChoice(top), top.toStdString());
  EXPECT_EQ(filters, QStringList({"Bilder (*.jpg *.bmp)", "All files (*)"}));
  EXPECT_EQ(labels, QStringList({"Choose a file", "File &name:", "&Open", "Cancel"}));
}

TEST_F(FileButtonTest, ANameTheCodePageCannotHoldIsRefused) {
  std::ofstream(folder / "\xd0\x9b\xd1\x83\xd0\xbd\xd0\xb0.jpg") << "x";  // Cyrillic
  std::ofstream(folder / "M\xc3\xbc" "de.jpg") << "x";                  // u umlaut
  std::vector<std::string> messages;
  SetErrorMessageHook([&](const std::string& m) { messages.push_back(m); });
  const QString here = QString::fromStdString(fs::current_path().string());
  EXPECT_EQ(AskWithChoice(here + QString::fromUtf8("/\xd0\x9b\xd1\x83\xd0\xbd\xd0\xb0.jpg")),
            "alt.jpg");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Der Dateiname ????.jpg enth\xe4lt Zeichen, die das Programm nicht "
                         "weitergeben kann; bitte die Datei umbenennen.");
  EXPECT_EQ(AskWithChoice(here + QString::fromUtf8("/M\xc3\xbc" "de.jpg")), "M\xfc" "de.jpg");
  EXPECT_EQ(messages.size(), 1u);
}

// Every other question shows no file button, also after one that did.
TEST_F(FileButtonTest, PlainQuestionsHaveNoFileButton) {
  const QString here = QString::fromStdString(fs::current_path().string());
  AskWithChoice(here + "/top.BMP");
  bool visible = true;
  QWidget* afterTab = nullptr;
  SetDialogShownHook([&](InputDialogForm& d) {
    visible = d.FileBtn->isVisible();
    QTest::keyClick(d.windowHandle(), Qt::Key_Tab);
    afterTab = QApplication::focusWidget();
    QTest::keyClick(d.windowHandle(), Qt::Key_Return);
  });
  std::string value = "3";
  ReadText("Tag", value);
  EXPECT_FALSE(visible);
  EXPECT_EQ(afterTab, InputForm->OKBtn) << "Tab leads from the field to OK, as before";
  EXPECT_EQ(value, "3");
}

}  // namespace
