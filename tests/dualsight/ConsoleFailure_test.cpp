// dualsight on results files with its standard output on a full device: every report and
// picture is written as when the console works, then the console's failure is named on
// standard error with its own exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "dualsight/FileRun.hpp"
#include "TestSupport.hpp"

namespace fs = std::filesystem;

namespace {

// Starts the built program twice on the same example files through the shell, once with standard
// output on /dev/full and once on /dev/null, each time in an empty folder of its own. Program
// gives back the exit status and the text of standard error, and FilesIn reads a folder as a map
// from file name to bytes. The /dev/null run is the yardstick: it has to succeed, and the run on
// the full device has to leave the same names with the same bytes.
const std::string Examples = std::string(PROJECT_SOURCE_DIR) + "/examples/";

struct Outcome {
  int Status;
  std::string Err;
};

Outcome Program(const fs::path& folder, const std::string& args, const std::string& out) {
  const fs::path err = folder / "stderr";
  const std::string command = "cd '" + folder.string() + "' && '" DUALSIGHT_PROGRAM "' " + args + " </dev/null >" +
                              out + " 2>'" + err.string() + "'";
  const int raw = std::system(command.c_str());
  // -1 means that the shell started by std::system did not exit normally; a real exit status lies
  // in 0 to 255.
  Outcome r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(err.string())};
  // The caught text lies in the folder that FilesIn lists later, so it has to go first, or two
  // schools would count 4 files instead of 3.
  fs::remove(err);
  return r;
}

std::map<std::string, std::string> FilesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = ReadFile(entry.path().string());
  }
  return files;
}

TEST(ConsoleFailure, EveryFileIsWrittenThenTheConsoleIsNamed) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  struct Case {
    const char* Name;
    std::string Args;
    std::size_t Files;
  };
  const std::string network = Examples + "network/several-schools/";
  const Case cases[] = {
      {"two schools", "'" + Examples + "dualsight/Kiel(C. Meier)030520092000UT.txt' '" + Examples +
                          "dualsight/Windhoek(D. Nkosi)030520092000UT.txt'", 3},
      {"several schools", "'" + network + "Kiel-20.00.txt' '" + network + "Windhoek-20.00.txt' '" + network +
                              "Nairobi-20.01.txt' '" + network + "Madrid-20.00.txt'", 2},
  };
  for (const Case& c : cases) {
    const fs::path base = fs::temp_directory_path() / ("dualsight-full-" + std::to_string(getpid()));
    // The folder's name depends on the process id, so both cases use the same one and each must
    // start with it empty.
    fs::remove_all(base);
    fs::create_directories(base / "full");
    fs::create_directories(base / "null");
    const Outcome full = Program(base / "full", c.Args, "/dev/full");
    const Outcome working = Program(base / "null", c.Args, "/dev/null");
    EXPECT_EQ(working.Status, 0) << c.Name << working.Err;
    EXPECT_EQ(full.Status, RunConsoleFailed) << c.Name;
    EXPECT_EQ(full.Err, "dualsight: error writing standard output: No space left on device\n") << c.Name;
    const auto written = FilesIn(base / "full");
    EXPECT_EQ(written.size(), c.Files) << c.Name;
    EXPECT_EQ(written, FilesIn(base / "null")) << c.Name;
    fs::remove_all(base);
  }
}

}  // namespace
