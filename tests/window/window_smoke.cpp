// A real platefit-style window for the Xvfb smoke test: draws a known picture, then
// prints every key code that reaches the key buffer ("key 13") and ends after a
// Return (code 23) or after 30 seconds.
#include <chrono>
#include <cstdio>

#include "window/MainWindow.hpp"
#include "window/Drawing.hpp"
#include "window/TextTerminal.hpp"

int main(int argc, char** argv) {
  CreateWindows(argc, argv);
  InitTerminal("Courier", 10, 0);
  InitPalette();
  const auto start = std::chrono::steady_clock::now();
  bool drawn = false;
  WindowInput.TaskProc = [&] {
    if (!drawn) {
      drawn = true;
      SetFill(255, Black, Black);
      FillBar(0, 0, MaxX() + 1, MaxY() + 1);
      SetFill(255, LightRed, Yellow);
      FillBar(100, 100, 200, 100);
      SetPenColor(LightGreen);
      DrawArc(500, 300, 50, 0, 360);
      SetTextAlign(0, 2);
      SetTextBackground(Black);
      DrawTextAt(10, 10, "ready", White);
      std::printf("ready %d %d\n", Screen.ScreenWidth, Screen.ScreenHeight);
      std::fflush(stdout);
    }
    while (KeyPressed()) {
      int code = ReadKey();
      std::printf("key %d\n", code);
      std::fflush(stdout);
      if (code == 23) EndProgram();
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
      std::printf("timeout\n");
      std::fflush(stdout);
      std::_Exit(1);
    }
  };
  return RunMessageLoop();
}
