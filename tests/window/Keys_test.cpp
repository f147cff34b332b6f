// Keys of the main window as real key events, the key buffer, the timer and the title.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include "WindowTest.hpp"

namespace {

// Sends key events to the main window and checks the codes that ReadKey then takes from
// WindowInput.KeyBuffer, and that Ctrl+C reaches the end-program hook instead. The windows, the
// buffer, the task and the title suffix are shared by the tests, so SetUp empties the buffer and
// puts a fresh counter behind the hook before each one. Other tests let the event loop run through
// Spin, as the title, the task calls and the shown surface depend on the timer. The last ones
// cover the error box and a hidden dialog that is still the active window.
class KeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWindows();
    WindowInput.KeyBuffer.clear();
    ended = 0;
    SetEndProgramHook([this] { ++ended; });
  }
  // The hook holds this fixture's address, so it is taken off before the fixture is destroyed.
  void TearDown() override { SetEndProgramHook({}); }

  // Presses and releases a key on the main window, as the window system delivers it.
  static void Press(Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
    // The event goes to the QWindow and not to a widget, so Qt itself chooses the widget that
    // receives it.
    QWindow* window = MainForm->windowHandle();
    QTest::sendKeyEvent(QTest::Press, window, key, text, mods);
    QTest::sendKeyEvent(QTest::Release, window, key, text, mods);
  }

  // Empties the buffer as it reads, so a second call returns only the codes of keys pressed since
  // the first.
  static std::string Codes() {
    std::string codes;
    while (KeyPressed()) codes.push_back(char(ReadKey()));
    return codes;
  }

  int ended = 0;
};

struct KeyCase {
  const char* Name;
  Qt::Key Key;
  Qt::KeyboardModifiers Mods;
  QString Text;  // as the keyboard gives it
  std::string Codes;
};

TEST_F(KeysTest, KeysGiveTheirCodes) {
  const auto none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
  const auto alt = Qt::AltModifier;
  // F1 to F12 give 1 to 12, and Shift adds 27: Shift+F1 is 28 (0x1c), Shift+F12 is 39 (0x27). Ctrl
  // with a letter gives its place in the alphabet, so Ctrl+A shares code 1 with F1. Ctrl+M is the
  // exception: its place, 13, is the code of Left, and it gives 23 like Return. Text arrives as
  // Unicode and leaves as one Windows code page byte.
  const KeyCase cases[] = {
      {"F1", Qt::Key_F1, none, "", "\x01"},
      {"F12", Qt::Key_F12, none, "", "\x0c"},
      {"Shift+F1", Qt::Key_F1, shift, "", "\x1c"},
      {"Shift+F12", Qt::Key_F12, shift, "", "\x27"},
      {"Ctrl+F1", Qt::Key_F1, ctrl, "", ""},
      {"Alt+F1", Qt::Key_F1, alt, "", ""},
      {"Ctrl+Shift+F1", Qt::Key_F1, ctrl | shift, "", ""},
      {"Left", Qt::Key_Left, none, "", "\x0d"},
      {"Right", Qt::Key_Right, none, "", "\x0e"},
      {"Up", Qt::Key_Up, none, "", "\x0f"},
      {"Down", Qt::Key_Down, none, "", "\x10"},
      {"Home", Qt::Key_Home, none, "", "\x11"},
      {"End", Qt::Key_End, none, "", "\x12"},
      {"PageUp", Qt::Key_PageUp, none, "", "\x13"},
      {"PageDown", Qt::Key_PageDown, none, "", "\x14"},
      {"Insert", Qt::Key_Insert, none, "", "\x15"},
      {"Delete with its DEL character", Qt::Key_Delete, none, "\x7f", "\x16"},
      {"Ctrl+Alt+Left", Qt::Key_Left, ctrl | alt, "", "\x0d"},
      {"Shift+PageDown", Qt::Key_PageDown, shift, "", "\x14"},
      {"Return", Qt::Key_Return, none, "\r", "\x17"},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", "\x17"},
      {"Esc", Qt::Key_Escape, none, "\x1b", "\x1b"},
      {"plus", Qt::Key_Plus, shift, "+", "+"},
      {"minus", Qt::Key_Minus, none, "-", "-"},
      {"d", Qt::Key_D, none, "d", "d"},
      {"S", Qt::Key_S, shift, "S", "S"},
      {"u umlaut", Qt::Key_Udiaeresis, none, QString::fromUtf8("\xc3\xbc"), "\xfc"},
      {"euro sign", Qt::Key_unknown, none, QString::fromUtf8("\xe2\x82\xac"), "\x80"},
      {"outside the code page", Qt::Key_unknown, none, QString::fromUtf8("\xe2\x88\x9e"), ""},
      {"Ctrl+A", Qt::Key_A, ctrl, "a", "\x01"},
      {"Ctrl+M", Qt::Key_M, ctrl, "m", "\x17"},
      {"Ctrl+Shift+C", Qt::Key_C, ctrl | shift, "C", "\x03"},
      {"Alt+d", Qt::Key_D, alt, "d", ""},
      {"Shift alone", Qt::Key_Shift, shift, "", ""},
  };
  for (const KeyCase& c : cases) {
    Press(c.Key, c.Mods, c.Text);
    EXPECT_EQ(Codes(), c.Codes) << c.Name;
  }
  // Ctrl+Shift+C is among the cases, and it must give code 3 without ending the program.
  EXPECT_EQ(ended, 0);
}

TEST_F(KeysTest, CodesAreReadInTheOrderPressed) {
  Press(Qt::Key_Left, Qt::NoModifier, "");
  Press(Qt::Key_Return, Qt::NoModifier, "\r");
  Press(Qt::Key_R, Qt::NoModifier, "r");
  EXPECT_EQ(ReadKey(), 13);
  EXPECT_EQ(ReadKey(), 23);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'r');
  EXPECT_FALSE(KeyPressed());
  // Reading an empty buffer returns 0 at once instead of waiting for a key.
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(WindowInput.KeyBuffer, "");
}

TEST_F(KeysTest, CtrlCAloneEndsTheProgram) {
  QTest::keyClick(MainForm->windowHandle(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(Codes(), "");
  Press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, "C");
  EXPECT_EQ(ended, 1);
  Press(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, "");
  EXPECT_EQ(ended, 1);
  // One code for two presses: Ctrl+Shift+C left its 3, Ctrl+Alt+C left nothing.
  EXPECT_EQ(Codes(), "\x03");
}

TEST_F(KeysTest, TheBufferHoldsAtMost255Codes) {
  for (int i = 0; i < 255; ++i) Press(Qt::Key_Up, Qt::NoModifier, "");
  Press(Qt::Key_Down, Qt::NoModifier, "");
  Press(Qt::Key_X, Qt::NoModifier, "x");
  // The buffer was full after 255 presses, so Down and x were dropped; the oldest codes are not
  // pushed out.
  EXPECT_EQ(WindowInput.KeyBuffer, std::string(255, '\x0f'));
  EXPECT_EQ(ReadKey(), 15);
  Press(Qt::Key_X, Qt::NoModifier, "x");
  // The read above freed one place, which the next key takes at the end: 254 codes of Up, then x.
  EXPECT_EQ(WindowInput.KeyBuffer, std::string(254, '\x0f') + "x");
}

TEST_F(KeysTest, TheTimerCallsTheTaskAndSetsTheTitle) {
  int ticks = 0;
  WindowInput.TaskProc = [&] { ++ticks; };
  Screen.TitleSuffix = "";
  Spin(100);
  // More than ten calls must arrive during Spin(100), so a much slower timer fails here.
  EXPECT_GT(ticks, 10);
  EXPECT_EQ(MainForm->windowTitle(), "platefit");
  Screen.TitleSuffix = "Mond \xfc";
  Spin(20);
  EXPECT_EQ(MainForm->windowTitle(), QString::fromUtf8("platefit: Mond \xc3\xbc"));
  Screen.TitleSuffix = "";
  // The old task refers to the local ticks, so it is replaced before the test returns and the
  // timer calls it again.
  WindowInput.TaskProc = [] {};
  Spin(20);
  EXPECT_EQ(MainForm->windowTitle(), "platefit");
}

TEST_F(KeysTest, TheWindowCoversTheScreenAndShowsTheSurface) {
  EXPECT_EQ(MainForm->geometry(), QRect(0, 0, Screen.ScreenWidth, Screen.ScreenHeight));
  EXPECT_EQ(MainForm->cursor().shape(), Qt::CrossCursor);
  EXPECT_TRUE(MainForm->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(MainWindowActive());
  PaintAll(LightGreen);
  SetFill(255, Red, Red);
  FillBar(40, 30, 10, 10);
  Spin(30);  // a tick shows what was drawn
  QImage shown = MainForm->grab().toImage();
  // The mask drops the alpha byte, as palette entries hold only 0xRRGGBB. The point (45, 35) lies
  // in the 10 x 10 bar at (40, 30), and (60, 35) lies to the right of it.
  EXPECT_EQ(shown.pixel(45, 35) & 0xFFFFFFu, Screen.Palette[4]);
  EXPECT_EQ(shown.pixel(60, 35) & 0xFFFFFFu, Screen.Palette[10]);
}

// Error messages name files as the user typed them; a name that looks like markup is
// shown as it is: the box's text looks the same when its label is forced to plain text.
TEST(ErrorMessageTest, TheMessageIsShownAsPlainText) {
  EnsureWindows();
  const std::string text = "Cannot load the picture <b>Mond</b>.jpg: No such file or directory";
  QString shown;
  QImage asShown, asPlain;
  QTimer look;
  look.setInterval(20);
  // ShowErrorMessage does not return until the box is closed, so the box has to be examined and
  // accepted from a timer that runs while it is open.
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The box is not up yet; the timer keeps running and looks again 20 ms later.
    if (box == nullptr) return;
    look.stop();
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      shown = label->text();
      asShown = label->grab().toImage();
      label->setTextFormat(Qt::PlainText);
      asPlain = label->grab().toImage();
    }
    box->accept();
  });
  look.start();
  ShowErrorMessage(text);
  EXPECT_EQ(shown, QString::fromStdString(text));
  // If the label was never found both images are null and would compare equal, so this check must
  // stand beside the next one.
  EXPECT_FALSE(asShown.isNull());
  EXPECT_TRUE(asShown == asPlain) << "the text was shown as markup";
}

}  // namespace

// A dialog closed before the window system had activated it (an answer typed at once)
// can be left the active window while hidden: the main window takes keys all the same.
TEST_F(KeysTest, AHiddenActiveDialogLeavesTheMainWindowActive) {
  ASSERT_TRUE(MainWindowActive());
  QDialog dialog(MainForm);
  dialog.show();
  dialog.hide();  // before the activation has been delivered
  Spin(20);
  // The test proves something only if the hidden dialog really is the active window, hence an
  // assertion that stops here.
  ASSERT_EQ(QApplication::activeWindow(), &dialog) << "the stale activation did not arrive";
  EXPECT_TRUE(MainWindowActive());
}
