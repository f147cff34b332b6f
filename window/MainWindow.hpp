// MainWindow: the main window of platefit. A borderless window covering the screen
// that shows the drawing surface, turns keys into one-byte codes in KeyBuffer, and
// drives the program: a 1 ms timer calls TaskProc on every tick. The top of the window
// layer: it makes the main window and the input dialog and hands each what it calls.
// Key codes: F1..F12 1..12 (no modifier), Shift+F1..F12 28..39, Left 13, Right 14,
// Up 15, Down 16, Home 17, End 18, PageUp 19, PageDown 20, Insert 21, Delete 22
// (any modifiers); every other key that gives a character gives its code, Return 23.
// Ctrl+C alone ends the program at once. Mouse events become PointerEvents in
// PointerQueue. This header shows no window-toolkit type.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "window/TextTerminal.hpp"
#include "window/Pointer.hpp"

// What the main window fills and what it calls; the program binds TaskProc to its controller.
struct MainWindowInput {
  std::string KeyBuffer;                  // waiting key codes, oldest first, at most 255
  std::deque<PointerEvent> PointerQueue;  // waiting pointer events, oldest first
  std::function<void()> TaskProc = [] {};  // called on every timer tick
};
extern MainWindowInput WindowInput;

constexpr std::size_t KeyBufferLimit = 255;

std::uint8_t ReadKey();  // oldest code, removed; 0 when the buffer is empty
bool KeyPressed();       // a code is waiting

// At most this many pointer events wait; further ones are dropped, except that a move
// right after a move with the same button and Shift replaces it (a drag never fills the
// queue, and the task sees where the pointer is now).
constexpr std::size_t PointerQueueLimit = 255;
std::optional<PointerEvent> ReadPointer();  // oldest event, removed; none when empty
bool PointerWaiting();                      // an event is waiting

// The main window form (its class is known to the window layer and to tests only).
class MainWindowForm;
extern MainWindowForm* MainForm;

// Program start: creates the window-system application if there is none yet, then the
// main window MainForm (OnCreate: screen size, surface, font, title, cursor) and
// the input dialog InputForm, and shows the main window. ProgramName is taken from
// argv[0] when given. Call once.
void CreateWindows(int& argc, char** argv);
// Runs the message loop until the program ends; returns the exit status.
int RunMessageLoop();
// True while the main window is the active window (no dialog of the program is open).
bool MainWindowActive();

// Ends the program at once (Ctrl+C, Cancel in the input dialog, closing the window):
// the process ends with status 0 and nothing is saved. A hook set by tests runs instead.
void EndProgram();
void SetEndProgramHook(std::function<void()> hook);  // an empty hook restores the default

// The one place that shows an error message box (text in the Windows code page).
// A hook set by tests receives the text instead.
void ShowErrorMessage(const std::string& text);
void SetErrorMessageHook(std::function<void(const std::string&)> hook);
