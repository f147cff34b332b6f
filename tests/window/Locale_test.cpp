// The window toolkit takes the locale from the environment when the program starts; a
// German user's locale writes decimal commas. The program's numbers keep the point.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "WindowTest.hpp"

TEST(LocaleTest, NumbersKeepTheDecimalPointInAGermanEnvironment) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("window_locale_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string make = "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() +
                           "' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) {
    std::filesystem::remove_all(folder);
    GTEST_SKIP() << "no German locale could be made here";
  }
  ::setenv("LOCPATH", folder.c_str(), 1);
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  EnsureWindows();  // creates the application, which reads the locale
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  const std::string formatted = FormatNumber(3.14159, 6.2);
  std::setlocale(LC_ALL, "C");
  ::unsetenv("LC_ALL");
  ::unsetenv("LOCPATH");
  std::filesystem::remove_all(folder);

  EXPECT_EQ(std::string(probe), "1.5");
  EXPECT_EQ(formatted, "      3.14");
}
