// Pointer: what the main window makes of the mouse, one plain record per event, queued
// beside the key codes (MainWindow) and read by the program's task. No window-toolkit
// type.
#pragma once

#include <cstdint>

enum class PointerKind : std::uint8_t {
  Press,        // a button went down
  Release,      // a button went up
  Move,         // the pointer moved (with or without a button held)
  DoubleClick,  // the second press of a double click (after Press and Release of the first)
  Wheel,        // the wheel turned by one notch
};

enum class PointerButton : std::uint8_t { None, Left, Right };

struct PointerEvent {
  PointerKind Kind = PointerKind::Move;
  // Press, Release, DoubleClick: the button; Move: the button held (Left when both are),
  // None when none is; Wheel: None.
  PointerButton Button = PointerButton::None;
  bool Shift = false;     // Shift was held
  std::int32_t X = 0;     // client-area pixels, as the terminal draws
  std::int32_t Y = 0;
  std::int32_t Notches = 0;  // Wheel: +1 turned away from the user, -1 towards; else 0
};
