// BenchWindows: the program's windows for a benchmark, once per process, headless on a
// 1920 x 1080 screen (or the platform's default screen), with the terminal as platefit
// sets it up and error boxes written to stderr.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "window/MainWindow.hpp"
#include "window/TextTerminal.hpp"

// screenName: the name of the offscreen screen file in the temporary folder; empty for the
// platform's default screen.
inline void StartBenchWindows(const std::string& screenName) {
  static bool started = false;
  if (started) return;
  started = true;
  std::string platform = "offscreen";
  if (!screenName.empty()) {
    const std::filesystem::path config = std::filesystem::temp_directory_path() / screenName;
    std::FILE* f = std::fopen(config.c_str(), "w");
    std::fputs("{\"screens\":[{\"name\":\"bench\",\"x\":0,\"y\":0,\"width\":1920,\"height\":1080,"
               "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}",
               f);
    std::fclose(f);
    platform += ":configfile=" + config.string();
  }
  setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  static int argc = 1;
  static char name[] = "platefit";
  static char* argv[] = {name, nullptr};
  CreateWindows(argc, argv);
  InitTerminal("Courier", 10, 0);
  InitPalette();
  SetErrorMessageHook([](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
}
