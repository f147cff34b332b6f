// The pointer: real mouse and wheel events on the main window become pointer events,
// read back in order; keys are not touched by them.
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include "WindowTest.hpp"

namespace {

// Sends hand-built Qt mouse and wheel events to MainForm and compares the pointer events read
// back, field by field. Mouse and Wheel go through QApplication::sendEvent, which returns only
// after the event has been handled, so Events can drain the queue at once without running an event
// loop. The queue and the key buffer live in the shared WindowInput, so both are emptied before
// each test; otherwise leftovers of one test would show up in the exact comparisons of the next.
class PointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWindows();
    WindowInput.KeyBuffer.clear();
    WindowInput.PointerQueue.clear();
  }
  void TearDown() override { WindowInput.PointerQueue.clear(); }

  // A mouse event at client (x, y) as the window system delivers it.
  static void Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button,
                    Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF local(x, y);
    // The button is the one that changed, held is the state after the event: a left release passes
    // left and none, a move during a drag passes none and the dragging button.
    QMouseEvent e(type, local, MainForm->mapToGlobal(local), button, held, mods);
    QApplication::sendEvent(MainForm, &e);
  }
  static void Wheel(int x, int y, int units, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF local(x, y);
    // The pixel delta stays empty, so the turn is carried by the angle delta alone, where 120
    // units are one notch of a common wheel.
    QWheelEvent e(local, MainForm->mapToGlobal(local), QPoint(), QPoint(0, units),
                  Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(MainForm, &e);
  }

  static std::vector<PointerEvent> Events() {
    // PointerWaiting guards the dereference, as ReadPointer gives an empty optional once the queue
    // is drained.
    std::vector<PointerEvent> all;
    while (PointerWaiting()) all.push_back(*ReadPointer());
    return all;
  }
};

using K = PointerKind;
using B = PointerButton;

void ExpectEvents(const std::vector<PointerEvent>& got, const std::vector<PointerEvent>& want) {
  // A wrong count leaves this helper before the loop can index past the shorter list; the calling
  // test still goes on.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(int(got[i].Kind), int(want[i].Kind)) << "event " << i;
    EXPECT_EQ(int(got[i].Button), int(want[i].Button)) << "event " << i;
    EXPECT_EQ(got[i].Shift, want[i].Shift) << "event " << i;
    EXPECT_EQ(got[i].X, want[i].X) << "event " << i;
    EXPECT_EQ(got[i].Y, want[i].Y) << "event " << i;
    EXPECT_EQ(got[i].Notches, want[i].Notches) << "event " << i;
  }
}

TEST_F(PointerTest, ClicksDragsAndDoubleClicksArriveInOrder) {
  const Qt::MouseButton none = Qt::NoButton, left = Qt::LeftButton, right = Qt::RightButton;
  // A left click, a right drag, a Shift+left drag, a double click.
  Mouse(QEvent::MouseButtonPress, 120, 80, left, left);
  Mouse(QEvent::MouseButtonRelease, 120, 80, left, none);
  Mouse(QEvent::MouseButtonPress, 200, 150, right, right);
  // A move has no changed button, so the B::Right expected below has to come from the held
  // buttons.
  Mouse(QEvent::MouseMove, 205, 152, none, right);
  Mouse(QEvent::MouseMove, 210, 160, none, right);
  Mouse(QEvent::MouseButtonRelease, 210, 160, right, none);
  Mouse(QEvent::MouseButtonPress, 30, 40, left, left, Qt::ShiftModifier);
  Mouse(QEvent::MouseMove, 31, 41, none, left, Qt::ShiftModifier);
  Mouse(QEvent::MouseButtonRelease, 31, 41, left, none, Qt::ShiftModifier);
  Mouse(QEvent::MouseButtonPress, 7, 9, left, left);
  Mouse(QEvent::MouseButtonRelease, 7, 9, left, none);
  // Qt sends the second press of a double click as this type in place of a press, so no third
  // Press is expected.
  Mouse(QEvent::MouseButtonDblClick, 7, 9, left, left);
  Mouse(QEvent::MouseButtonRelease, 7, 9, left, none);
  // The middle button gives nothing; a move without a button is a move.
  Mouse(QEvent::MouseButtonPress, 1, 1, Qt::MiddleButton, Qt::MiddleButton);
  Mouse(QEvent::MouseButtonRelease, 1, 1, Qt::MiddleButton, none);
  Mouse(QEvent::MouseMove, 300, 301, none, none);
  ExpectEvents(Events(), {
      {K::Press, B::Left, false, 120, 80, 0},
      {K::Release, B::Left, false, 120, 80, 0},
      {K::Press, B::Right, false, 200, 150, 0},
      {K::Move, B::Right, false, 210, 160, 0},  // two moves, one event: where it is now
      {K::Release, B::Right, false, 210, 160, 0},
      {K::Press, B::Left, true, 30, 40, 0},
      {K::Move, B::Left, true, 31, 41, 0},
      {K::Release, B::Left, true, 31, 41, 0},
      {K::Press, B::Left, false, 7, 9, 0},
      {K::Release, B::Left, false, 7, 9, 0},
      {K::DoubleClick, B::Left, false, 7, 9, 0},
      {K::Release, B::Left, false, 7, 9, 0},
      {K::Move, B::None, false, 300, 301, 0},
  });
  EXPECT_FALSE(ReadPointer().has_value()) << "an empty queue gives none";
  EXPECT_EQ(WindowInput.KeyBuffer, "") << "the mouse gives no key codes";
}

TEST_F(PointerTest, TheWheelGivesOneEventPerNotchAndAddsUpPartialTurns) {
  Wheel(50, 60, 120);
  // Two notches in one turn become two events of -1, not one event of -2.
  Wheel(50, 60, -240, Qt::ShiftModifier);
  // 40 + 40 = 80 gives nothing yet; the 50 completes the notch, and the event takes the position
  // of that last turn, x = 53.
  Wheel(51, 60, 40);
  Wheel(52, 60, 40);
  Wheel(53, 60, 50);  // 130: one notch, 10 left over
  Wheel(54, 60, -20);
  Wheel(55, 60, -110);  // -120 in all: one notch back
  ExpectEvents(Events(), {
      {K::Wheel, B::None, false, 50, 60, 1},
      {K::Wheel, B::None, true, 50, 60, -1},
      {K::Wheel, B::None, true, 50, 60, -1},
      {K::Wheel, B::None, false, 53, 60, 1},
      {K::Wheel, B::None, false, 55, 60, -1},
  });
}

TEST_F(PointerTest, MovesCoalesceOnlyWithLikeMovesAndTheQueueIsBounded) {
  const Qt::MouseButton none = Qt::NoButton, left = Qt::LeftButton;
  // The first three moves differ in button or Shift and stay apart; only the last two agree in
  // both and merge.
  Mouse(QEvent::MouseMove, 1, 1, none, none);
  Mouse(QEvent::MouseMove, 2, 2, none, left);
  Mouse(QEvent::MouseMove, 3, 3, none, left, Qt::ShiftModifier);
  Mouse(QEvent::MouseMove, 4, 4, none, left, Qt::ShiftModifier);
  ExpectEvents(Events(), {
      {K::Move, B::None, false, 1, 1, 0},
      {K::Move, B::Left, false, 2, 2, 0},
      {K::Move, B::Left, true, 4, 4, 0},
  });
  // The press in each round keeps the moves from merging, so a round adds two events until the
  // queue is full.
  for (int i = 0; i < 200; ++i) {
    Mouse(QEvent::MouseButtonPress, i, 0, left, left);
    Mouse(QEvent::MouseMove, i, 1, none, left);
  }
  ASSERT_EQ(WindowInput.PointerQueue.size(), PointerQueueLimit);
  EXPECT_EQ(WindowInput.PointerQueue.back().Kind, K::Press) << "the later events were dropped";
  // With a limit of 5, rounds 0 and 1 would fill four places and the press of round 2 the fifth: 5
  // / 2 = 2.
  EXPECT_EQ(WindowInput.PointerQueue.back().X, int(PointerQueueLimit) / 2);
  // Taking the press away leaves a left-button move at the end, so the next move merges without
  // using the free place.
  WindowInput.PointerQueue.pop_back();
  Mouse(QEvent::MouseMove, 500, 1, none, left);  // replaces the move before it
  Mouse(QEvent::MouseButtonPress, 502, 2, left, left);
  ASSERT_EQ(WindowInput.PointerQueue.size(), PointerQueueLimit);
  Mouse(QEvent::MouseMove, 503, 2, none, left);  // full, and after a press: dropped
  EXPECT_EQ(WindowInput.PointerQueue.back().X, 502);
  EXPECT_EQ(WindowInput.PointerQueue[PointerQueueLimit - 2].X, 500);
  ASSERT_TRUE(ReadPointer().has_value());
  Mouse(QEvent::MouseButtonRelease, 9, 9, left, none);
  EXPECT_EQ(WindowInput.PointerQueue.back().Kind, K::Release) << "room again after one read";
}

TEST_F(PointerTest, KeysAndThePointerShareTheWindow) {
  QWindow* window = MainForm->windowHandle();
  QTest::keyClick(window, Qt::Key_Left);
  // The press falls between two keys, so either queue would show it if the inputs mixed.
  Mouse(QEvent::MouseButtonPress, 10, 10, Qt::LeftButton, Qt::LeftButton);
  QTest::keyClick(window, Qt::Key_Return);
  EXPECT_EQ(WindowInput.KeyBuffer, "\x0d\x17");
  ExpectEvents(Events(), {{K::Press, B::Left, false, 10, 10, 0}});
}

}  // namespace
