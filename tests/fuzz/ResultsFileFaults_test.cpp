// platefit's results file under faults: a full disk (the file's name in the current
// folder leads to /dev/full), found when the file is closed or, for a long file, while it
// is written; a current folder that has been removed; a folder that is a regular file.
#ifdef MOON_HAVE_PLATEFIT

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>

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
  // A name that leads to /dev/full is replaced by the whole file, not written through.
  fs::create_symlink("/dev/full", "Kiel(Anna)030520092000UT.txt");
  ASSERT_TRUE(WriteResultsFile(m, evaluation).Ok);
  EXPECT_FALSE(fs::is_symlink("Kiel(Anna)030520092000UT.txt"));
  EXPECT_EQ(fs::file_size("Kiel(Anna)030520092000UT.txt"), ResultsFileBytes(m, evaluation).size());
  struct Case {
    const char* name;
    std::string observer;
    std::size_t room;  // bytes the disk still takes
  };
  // The short file finds no room at all, the long one fails after its first 64 KiB;
  // neither leaves a file under its name or a temporary file.
  for (const Case& c : {Case{"short file", "Anna", 0}, Case{"long file", std::string(1 << 20, 'A'), 1 << 16}}) {
    SCOPED_TRACE(c.name);
    fs::remove("Kiel(Anna)030520092000UT.txt");
    m.ObserverName = c.observer;
    std::size_t room = c.room;
    FileSystemCalls calls = SystemFileCalls();
    calls.Write = [&room](int fd, const void* bytes, size_t size) -> ssize_t {
      if (room == 0) return errno = ENOSPC, -1;
      const ssize_t n = ::write(fd, bytes, std::min(size, room));
      if (n > 0) room -= size_t(n);
      return n;
    };
    const WriteResult r = WriteResultsFile(m, evaluation, calls);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message,
              "Cannot write the results file \"Kiel(Anna)030520092000UT.txt\": No space left on device");
    EXPECT_TRUE(fs::is_empty(dir));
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
