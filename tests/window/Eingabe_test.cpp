// The input dialog: layout, answers, Cancel, the timer during the dialog, and the
// prompted readers over the window terminal.
#include <deque>

#include <gtest/gtest.h>

#include <QTest>

#include "WindowTest.hpp"
#include "window/Eingabe.hpp"
#include "window/ModulGraf.hpp"

namespace {

// What a question looked like when the dialog was shown.
struct Shown {
  // The values are copied while the dialog is open, because the tests look at them after the
  // reader has returned.
  int DialogWidth, DialogHeight, DialogX, DialogY;
  int EditLeft, EditWidth, OkLeft, EscLeft, LabelLeft, LabelWidth;
  QString Caption, Prompt, Offered, Selected;
  // Whether the main window counted as active at that moment; during a question it must not.
  bool Active;
};

// A user in front of the dialog: each answer is typed (replacing the selected text)
// and confirmed with Return; "<esc>" presses Esc, "<cancel>" clicks Cancel,
// "<close>" closes the dialog through the window system.
class EingabeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWindows();
    answers.clear();
    shown.clear();
    ended = 0;
    // Ending the program is only counted here, so a test can go on after Esc or Cancel and check
    // how often it was asked for.
    SetEndProgramHook([this] { ++ended; });
    SetDialogShownHook([this](TEingabeDialog& d) { Answer(d); });
  }
  void TearDown() override {
    // Both hooks capture this fixture and must be gone before it is destroyed. The language is
    // global state and would otherwise carry over into the next test.
    SetDialogShownHook({});
    SetEndProgramHook({});
    Graf.DialogLanguage = Language::German;
  }

  // Runs from the hook while the reader is still waiting for its answer. It first records the
  // dialog as offered, then takes the next answer from the front of the queue, so a question asked
  // again after a refusal gets the following one.
  void Answer(TEingabeDialog& d) {
    shown.push_back({d.width(), d.height(), d.x(), d.y(), d.Edit->x(), d.Edit->width(),
                     d.OKBtn->x(), d.EscBtn->x(), d.Label1->x(), d.Label1->width(),
                     d.windowTitle(), d.Label1->text(), d.Edit->text(), d.Edit->selectedText(),
                     MainWindowActive()});
    // Must come before front(), which is undefined on an empty deque.
    ASSERT_FALSE(answers.empty()) << "more questions than answers";
    std::string a = answers.front();
    answers.pop_front();
    // Keys are sent to the window and not to the edit field, so they reach whichever widget has
    // the focus, as real keys do.
    QWindow* w = d.windowHandle();
    if (a == "<esc>") {
      QTest::keyClick(w, Qt::Key_Escape);
    } else if (a == "<cancel>") {
      QTest::mouseClick(d.EscBtn, Qt::LeftButton);
    } else if (a == "<close>") {
      d.close();
    } else {
      if (a.empty()) {
        // Typing nothing would leave the offered value in place, and Return would confirm it.
        // Delete removes the selected text and so gives a truly empty answer.
        QTest::keyClick(w, Qt::Key_Delete);
      } else {
        // The answers are code page bytes, so "\xfc" is converted to the character it stands for
        // before it is sent. The key code is unknown because the field takes the text of the
        // event.
        for (QChar c : FromCodePage(a)) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
      QTest::keyClick(w, Qt::Key_Return);
    }
  }

  std::deque<std::string> answers;
  std::vector<Shown> shown;
  int ended = 0;
};

TEST_F(EingabeTest, TheAnswerReplacesTheSelectedOfferedValue) {
  answers = {"M\xfcller"};
  std::string value = "Eddi";
  ReadText("Beobachter \xfc", value);
  EXPECT_EQ(value, "M\xfcller");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Caption, "Eingabe");
  // The byte fc of the prompt must arrive as the character that UTF-8 writes as c3 bc; the answer
  // makes the same way back to a single byte.
  EXPECT_EQ(shown[0].Prompt, QString::fromUtf8("Beobachter \xc3\xbc"));
  EXPECT_EQ(shown[0].Offered, "Eddi");
  EXPECT_EQ(shown[0].Selected, "Eddi");
  EXPECT_FALSE(shown[0].Active) << "the dialog, not the main window, is active";
  EXPECT_TRUE(MainWindowActive());
  EXPECT_EQ(ended, 0);
}

TEST_F(EingabeTest, LayoutFollowsThePromptAndTheValue) {
  struct Case {
    std::string Prompt, Value;
    int DialogWidth, EditLeft, EditWidth, OkLeft, EscLeft;
  };
  // The edit width carries over from one question to the next.
  const std::string wide(60, 'W');
  // At 344 pixels the field of 150 starts at (344 - 150) / 2 = 97. The buttons, 81 and 89 wide,
  // leave three equal gaps of (344 - 170) / 3 = 58, so Cancel starts at 58 + 81 + 58 = 197. At 440
  // the same sums give 70, 90 and 261. The third row repeats the first to show that the dialog
  // shrinks again after a long value.
  const Case cases[] = {
      {"Tag", "abc", 344, 97, 150, 58, 197},
      {"Tag", std::string(20, 'x'), 440, 70, 300, 90, 261},
      {"Tag", "abc", 344, 97, 150, 58, 197},
      {"Tag", "", 344, 97, 150, 58, 197},
  };
  for (const Case& c : cases) {
    // The answer equals the offered value; for the last row it is empty and goes through the
    // Delete key.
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
    EXPECT_EQ(s.DialogX, (Graf.ScreenWidth - s.DialogWidth) / 2);
    EXPECT_EQ(s.DialogY, (Graf.ScreenHeight - 167) / 2);
    EXPECT_EQ(s.LabelLeft, (s.DialogWidth - s.LabelWidth) / 2);
  }
  // A wide prompt: the dialog is 70 pixels wider than the prompt.
  answers = {"1"};
  std::string value = "1";
  ReadText(wide, value);
  // A reference into the vector: it must not be used after the next question, whose push_back may
  // move the elements.
  const Shown& s = shown.back();
  // 274 is the narrowest dialog of 344 less the 70 of margin, so from here on the prompt decides
  // the width. The label then starts at half of 70.
  EXPECT_GT(s.LabelWidth, 274);
  EXPECT_EQ(s.DialogWidth, s.LabelWidth + 70);
  EXPECT_EQ(s.LabelLeft, 35);
  EXPECT_EQ(s.OkLeft, (s.DialogWidth - 81 - 89) / 3);
  Graf.DialogLanguage = Language::English;
  answers = {"x"};
  ReadText("p", value);
  EXPECT_EQ(shown.back().Caption, "Input");
}

// Prompts carry names the user typed; the label shows them as they are, also when they
// look like markup, and the text it shows is the text whose width placed it.
TEST_F(EingabeTest, ThePromptIsShownAsPlainText) {
  for (const std::string prompt : {"Deklination von <b>Wega</b>", "Rektaszension von x <i>"}) {
    int shownWidth = 0, placedWidth = 0;
    // Read as markup, the tags would vanish from the label and its natural width would fall below
    // the width it was given. The hook still has to call Answer, or the question would stay open.
    SetDialogShownHook([&](TEingabeDialog& d) {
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

TEST_F(EingabeTest, ReadCharTakesTheLastCharacter) {
  // An empty answer keeps the default, "german" gives its last letter 'n', and a single blank
  // counts as a character and is returned.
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

TEST_F(EingabeTest, EscAndCancelEndTheProgramAndClosingAnswers) {
  for (const char* how : {"<esc>", "<cancel>"}) {
    answers = {how};
    std::string value = "5";
    ReadText("Tag", value);
    EXPECT_EQ(ended, 1) << how;
    // Reset so that the next way of cancelling must again end the program exactly once.
    ended = 0;
  }
  // Closing through the window system is not a cancel: the offered value comes back and the
  // program goes on.
  answers = {"<close>"};
  std::string value = "15.18";
  ReadText("Zeit", value);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(value, "15.18");
}

TEST_F(EingabeTest, ReadersRunOverTheWindowTerminal) {
  SetTextAlign(0, 0);
  SetTextBackground(Black);
  // The cursor starts one character in; the check of CursorX further down measures from this
  // column.
  MoveCursor(Graf.CharWidth, Graf.CharHeight);
  // An emptied field is an empty answer: it fails and is asked again, now empty.
  answers = {"", "1.5.2", "1,5"};
  // Three questions for one value: the empty answer and "1.5.2" are refused, and "1,5" is read as
  // 1.5 with the comma as decimal sign. The refused text is what the next question offers, and the
  // accepted one is kept as typed.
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
  EXPECT_GT(Graf.CursorX, Graf.CharWidth);

  shown.clear();
  // "3.0" is refused for a whole number, while the leading blank of " 42" is accepted and stays in
  // the text.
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
  // The hours become degrees at 15 to the hour and then radians: 11h07m56s is 11.1322 h or 166.983
  // degrees, about 2.9144.
  EXPECT_NEAR(angle, (11 + 7 / 60.0 + 56 / 3600.0) * 15 * 0.017453292519943295, 1e-12);
  // Unlike ReadReal, an empty answer is not asked again: it returns with ok false. A second
  // question would find no answer queued and fail the test.
  answers = {""};
  ReadAngle("RA", ra, angle, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ra, "");
}

TEST_F(EingabeTest, TheTimerGoesOnTickingDuringTheDialog) {
  int ticks = 0, ticksInDialog = 0;
  bool asking = false, asked = false, activeBefore = false;
  Fenster.TaskProc = [&] {
    ++ticks;
    // While ReadText runs below, the timer calls this same function again. Those inner ticks are
    // counted and must return here, before they could ask a question of their own.
    if (asking) {
      ++ticksInDialog;
      return;
    }
    if (asked) return;
    asked = true;
    // Has to be read before ReadText, as the main window is no longer active once the dialog is
    // up.
    activeBefore = MainWindowActive();
    asking = true;
    std::string value = "x";
    ReadText("warten", value);
    asking = false;
  };
  SetDialogShownHook([this](TEingabeDialog& d) {
    // Keeps the dialog open for a while before answering, so that there are ticks to count.
    Spin(150);
    Answer(d);
  });
  answers = {"y"};
  Spin(400);
  // The old function refers to local variables of this test and must be replaced before they go
  // out of scope.
  Fenster.TaskProc = [] {};
  EXPECT_TRUE(asked);
  EXPECT_FALSE(asking);
  EXPECT_TRUE(activeBefore);
  // Both parts must be false: a question was shown, and the main window was not active during it.
  // The test for empty also guards the index.
  EXPECT_FALSE(shown.empty() || shown[0].Active);
  EXPECT_GT(ticksInDialog, 20);
  EXPECT_GT(ticks, ticksInDialog);
}

TEST_F(EingabeTest, KeysForTheMainWindowDoNotReachTheBufferWhileTheDialogIsOpen) {
  Fenster.KeyBuffer.clear();
  // A value the check below cannot accept, so the test fails if the hook never ran.
  std::string buffered = "not looked at";
  SetDialogShownHook([&](TEingabeDialog& d) {
    QTest::keyClick(Grundfenster->windowHandle(), Qt::Key_Left);
    QTest::keyClick(Grundfenster->windowHandle(), Qt::Key_F1);
    // Copied before the answer is typed, so it holds just what the two keys above left in the
    // buffer.
    buffered = Fenster.KeyBuffer;
    Answer(d);
  });
  answers = {"ok"};
  std::string value;
  ReadText("Taste", value);
  EXPECT_EQ(buffered, "");
  EXPECT_EQ(value, "ok");
  QTest::keyClick(Grundfenster->windowHandle(), Qt::Key_Left);
  // Exactly one byte, from the key just sent: the two keys pressed during the dialog were dropped
  // and not delivered late.
  EXPECT_EQ(Fenster.KeyBuffer, "\x0d") << "the main window takes keys again";
  Fenster.KeyBuffer.clear();
}

// Ticks that come while a question is still under way (also between closing the dialog
// and ReadText returning) must not find the main window active.
TEST_F(EingabeTest, TheMainWindowIsNotActiveWhileAQuestionIsUnderWay) {
  int questions = 0, overlapping = 0;
  bool inside = false;
  Fenster.TaskProc = [&] {
    // A tick that finds the main window active may ask. If the flag is still set at that point,
    // the tick came before the previous ReadText returned, which counts as an overlap; it is
    // therefore tested before the limit of 30 ends the questions.
    if (!MainWindowActive()) return;
    if (inside) ++overlapping;
    if (questions == 30) return;
    inside = true;
    ++questions;
    // One answer is queued for each question, just before it is asked, so the queue never runs
    // ahead.
    answers.push_back("a");
    std::string value = "x";
    ReadText("noch einmal", value);
    inside = false;
  };
  Spin(1500);
  Fenster.TaskProc = [] {};
  EXPECT_EQ(questions, 30);
  EXPECT_EQ(overlapping, 0);
  EXPECT_EQ(shown.size(), 30u);
}

}  // namespace
