// platefit's results file under faults: a full disk (the file's name in the current
// folder leads to /dev/full), found when the file is closed or, for a long file, while it
// is written; a current folder that has been removed; a folder that is a regular file.
#ifdef MOON_HAVE_PLATEFIT

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platefit/Evaluation.hpp"
#include "platefit/Measurement.hpp"
#include "platefit/ResultsFile.hpp"

namespace fs = std::filesystem;

namespace {

class ResultsFileFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    dir = fs::temp_directory_path() / ("moon-results-faults-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    m.ResultFileName = "Kiel(Anna)030520092000UT";
  }
  void TearDown() override {
    fs::current_path(previous);
    fs::remove_all(dir);
  }
  fs::path previous, dir;
  Measurement m;
  EvaluationState evaluation;
};

TEST_F(ResultsFileFaults, AFullDiskIsToldWithTheFileAndTheReason) {
  fs::create_symlink("/dev/full", "Kiel(Anna)030520092000UT.txt");
  struct Case {
    const char* name;
    std::string observer;
  };
  // The short file fails when it is closed, the long one while it is written.
  for (const Case& c : {Case{"short file", "Anna"}, Case{"long file", std::string(1 << 20, 'A')}}) {
    SCOPED_TRACE(c.name);
    m.ObserverName = c.observer;
    const WriteResult r = WriteResultsFile(m, evaluation);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message,
              "Cannot write the results file \"Kiel(Anna)030520092000UT.txt\": No space left on device");
  }
}

TEST_F(ResultsFileFaults, ARemovedCurrentFolderOrAFileInPlaceOfAFolderIsTold) {
  std::ofstream("plain-file") << "x";
  m.ResultFileName = "plain-file/Kiel(Anna)030520092000UT";
  WriteResult r = WriteResultsFile(m, evaluation);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Message, "Cannot create the results file "
                       "\"plain-file/Kiel(Anna)030520092000UT.txt\": Not a directory");

  fs::create_directory("gone");
  fs::current_path("gone");
  fs::remove(dir / "gone");
  m.ResultFileName = "Kiel(Anna)030520092000UT";
  r = WriteResultsFile(m, evaluation);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Message, "Cannot create the results file "
                       "\"Kiel(Anna)030520092000UT.txt\": No such file or directory");
}

}  // namespace

#endif
