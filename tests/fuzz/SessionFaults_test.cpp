// dualsight under input/output faults: report files that cannot be written (a folder
// that is a file or gone, a full or read-only disk, a name too long, a failure at any
// step of the writer), end of input at every prompt,
// answers of a megabyte and answers that are not UTF-8. Each run is compared as a whole
// with a run that had no fault: the fault may add its one message and nothing else.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dualsight/Dialogue.hpp"
#include "fuzz/CountingTerminal.hpp"
#include "dualsight/Reports.hpp"
#include "terminal/ConsoleTerminal.hpp"
#include "terminal/Prompts.hpp"
#include "terminal/SafeFile.hpp"
#include "tests/SmallFileSystem.hpp"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Scratch : ScratchFolder {
  Scratch() : ScratchFolder("moon-session-faults-") {}
};

// Report files in memory that are always written.
class KeptReportFiles : public ReportFiles {
 public:
  std::string Save(const std::string& name, const std::string& bytes) override {
    files[name] = bytes;
    return "";
  }
  std::map<std::string, std::string> files;
};

struct SessionRun {
  int status = -1;
  std::string out;
  std::string err;
  int questions = 0;
};

// The session over the real console terminal, its input and output in memory.
SessionRun RunInMemory(const std::string& answers, ReportFiles& files) {
  std::string buffer = answers;
  std::FILE* in = answers.empty() ? std::fopen("/dev/null", "rb")
                                  : fmemopen(buffer.data(), buffer.size(), "rb");
  char* outBytes = nullptr;
  std::size_t outSize = 0;
  std::FILE* out = open_memstream(&outBytes, &outSize);
  SessionRun run;
  {
    ConsoleTerminal console(in, out);
    CountingTerminal terminal(console);
    std::ostringstream errors;
    run.status = RunSession(terminal, files, errors);
    run.err = errors.str();
    run.questions = static_cast<int>(terminal.Questions());
  }
  std::fclose(in);
  std::fclose(out);
  run.out.assign(outBytes, outSize);
  std::free(outBytes);
  return run;
}

// The built program, started in folder (which may be gone by then) with the answers on
// its standard input; "gone" removes the folder after changing into it.
SessionRun RunProgram(const fs::path& folder, const std::string& answers, bool gone = false) {
  const fs::path base = folder.parent_path() / folder.filename();
  Put(base.string() + ".answers", answers);
  const std::string command = "cd '" + folder.string() + "' && " +
                              (gone ? "rmdir '" + folder.string() + "' && " : std::string()) +
                              "'" DUALSIGHT_PROGRAM "' <'" + base.string() + ".answers' >'" +
                              base.string() + ".out' 2>'" + base.string() + ".err'";
  const int raw = std::system(command.c_str());
  SessionRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = Bytes(base.string() + ".out");
  run.err = Bytes(base.string() + ".err");
  for (const char* ending : {".answers", ".out", ".err"}) fs::remove(base.string() + ending);
  return run;
}

// One method 3 pass: observers at Kiel and Luederitz (typed as given), then "n".
std::string Method3Answers(const std::string& location1 = "Kiel",
                           const std::string& observer1 = "Anna Schmidt") {
  return "3\n\n\n\n\n\n\n\n\n" + observer1 + "\n" + location1 +
         "\n54d19m30\n10,1333\n162.4052157147\n8.3096484745\n"
         "J\xC3\xBCrgen Gro\xC3\x9F\nL\xC3\xBC" "deritz\n-26.648\n15d9m14.4\n"
         "10h49m06.815748s\n9d33m42.377776\nn\n";
}

std::string ReportName(const std::string& location1 = "Kiel") {
  return location1 + "+L\xC3\xBC" "deritz(3)35200920.00UT.txt";
}

const std::string EndOfInput = "dualsight: standard input ended before the dialogue was complete\n";

// The output of a run whose report file failed: the run without the fault, with the
// message line put in front of the console copy of the report.
std::string WithFileMessage(const std::string& clean, const std::string& name,
                            const std::string& reason) {
  const std::size_t title = clean.find("Two topocentric observations of moon");
  EXPECT_NE(title, std::string::npos);
  return clean.substr(0, title) + "The report file \"" + name + "\" could not be written: " +
         reason + ".\n" + clean.substr(title);
}

// The first line where two texts differ, for a readable failure.
::testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t i = 0, line = 1, start = 0;
  for (; i < actual.size() && i < expected.size() && actual[i] == expected[i]; ++i) {
    if (actual[i] == '\n') ++line, start = i + 1;
  }
  const auto lineOf = [&](const std::string& s) {
    if (start >= s.size()) return std::string("<end of text>");
    return s.substr(start, std::min<std::size_t>(s.find('\n', start) - start, 200));
  };
  return ::testing::AssertionFailure() << "first difference in line " << line << "\n  actual:   \""
                                       << lineOf(actual) << "\"\n  expected: \""
                                       << lineOf(expected) << "\"";
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReportFileFaults, TheBuiltProgramTellsTheFileAndTheReasonAndKeepsTheConsoleCopy) {
  const std::string answers = Method3Answers();
  KeptReportFiles kept;
  const SessionRun clean = RunInMemory(answers, kept);
  ASSERT_EQ(clean.status, 0);
  ASSERT_EQ(kept.files.count(ReportName()), 1u);

  struct Case {
    const char* name;
    std::string reason;
  };
  for (const Case& c : {Case{"folder removed", "No such file or directory"},
                        Case{"no fault", ""}}) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    const fs::path folder = scratch.Path() / "run";
    fs::create_directory(folder);
    const bool gone = c.reason == "No such file or directory";
    const SessionRun run = RunProgram(folder, answers, gone);
    EXPECT_EQ(run.err, "");
    if (c.reason.empty()) {
      EXPECT_EQ(run.status, 0);
      EXPECT_TRUE(SameText(run.out, clean.out));
      EXPECT_EQ(Bytes(folder / ReportName()), kept.files[ReportName()]);
    } else {
      EXPECT_EQ(run.status, ExitReportNotWritten);
      EXPECT_TRUE(SameText(run.out, WithFileMessage(clean.out, ReportName(), c.reason)));
    }
  }
}

// On a real full disk and a real read-only folder (a small tmpfs, where this test may
// mount one) the program says why, shows the report on the console, leaves no file and
// no temporary file, and ends with status 3.
TEST(ReportFileFaults, TheBuiltProgramOnAFullAndAReadOnlyDisk) {
  const std::string answers = Method3Answers();
  KeptReportFiles kept;
  const SessionRun clean = RunInMemory(answers, kept);
  ASSERT_EQ(kept.files.count(ReportName()), 1u);
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "full");
    Scratch scratch;
    const fs::path folder = scratch.Path() / "run";
    SmallFileSystem disk(folder);
    if (!disk.Mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here (" << disk.Why() << ")";
    std::vector<std::string> before;
    if (readOnly) {
      ASSERT_TRUE(disk.MakeReadOnly());
    } else {
      disk.Fill();
      before = {"filler"};
    }
    const SessionRun run = RunProgram(folder, answers);
    EXPECT_EQ(run.status, ExitReportNotWritten);
    EXPECT_EQ(run.err, "");
    const std::string reason = readOnly ? "Read-only file system" : "No space left on device";
    EXPECT_TRUE(SameText(run.out, WithFileMessage(clean.out, ReportName(), reason)));
    EXPECT_EQ(Names(folder), before);
  }
}

// Under a file size limit smaller than the report (512 bytes, set by prlimit) the
// program is not ended by the signal: the write fails with the system's reason like any
// other, the console copy is shown, no temporary file is left, and the status is 3. The
// console output goes through a pipe, which the limit does not cover.
TEST(ReportFileFaults, TheBuiltProgramUnderAFileSizeLimit) {
  const std::string answers = Method3Answers();
  KeptReportFiles kept;
  const SessionRun clean = RunInMemory(answers, kept);
  ASSERT_GT(kept.files[ReportName()].size(), 512u) << "the report must pass the limit";
  Scratch scratch;
  const fs::path folder = scratch.Path() / "run";
  fs::create_directory(folder);
  const std::string base = scratch.Path().string() + "/limited";
  Put(base + ".answers", answers);
  const std::string command = "cd '" + folder.string() + "' && bash -c 'set -o pipefail; "
                              "prlimit --fsize=512 \"$0\" <\"$1.answers\" 2>\"$1.err\" | "
                              "cat >\"$1.out\"' '" DUALSIGHT_PROGRAM "' '" + base + "'";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), ExitReportNotWritten);
  EXPECT_EQ(Bytes(base + ".err"), "");
  EXPECT_TRUE(SameText(Bytes(base + ".out"), WithFileMessage(clean.out, ReportName(), "File too large")));
  EXPECT_EQ(Names(folder), std::vector<std::string>{});
}

// Report files whose writer fails at one step: the session says so with the system's
// reason, writes the console copy, goes on, and ends with status 3; the folder holds no
// file under the report's name and no temporary file.
TEST(ReportFileFaults, AFailureAtAnyStepOfTheWriterLeavesNoFile) {
  const std::string answers = Method3Answers();
  KeptReportFiles kept;
  const SessionRun clean = RunInMemory(answers, kept);
  struct Case {
    const char* name;
    void (*inject)(FileSystemCalls&);
    std::string reason;
  };
  const Case cases[] = {
      {"read-only folder",
       [](FileSystemCalls& c) { c.Open = [](const char*, int, mode_t) { return errno = EROFS, -1; }; },
       "Read-only file system"},
      {"full disk",
       [](FileSystemCalls& c) {
         c.Write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; };
       },
       "No space left on device"},
      {"sync", [](FileSystemCalls& c) { c.Sync = [](int) { return errno = EIO, -1; }; },
       "Input/output error"},
      {"close",
       [](FileSystemCalls& c) { c.Close = [](int fd) { ::close(fd); return errno = EDQUOT, -1; }; },
       "Disk quota exceeded"},
      {"rename",
       [](FileSystemCalls& c) { c.Rename = [](const char*, const char*) { return errno = EACCES, -1; }; },
       "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    FileSystemCalls calls = SystemFileCalls();
    c.inject(calls);
    FolderReportFiles files(scratch.Path().string(), calls);
    const SessionRun run = RunInMemory(answers, files);
    EXPECT_EQ(run.status, ExitReportNotWritten);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(SameText(run.out, WithFileMessage(clean.out, ReportName(), c.reason)));
    EXPECT_EQ(Names(scratch.Path()), std::vector<std::string>{});
  }
}

// A symbolic link under the report's name is replaced by the report, not written through.
TEST(ReportFileFaults, ALinkOfTheReportsNameIsReplaced) {
  Scratch scratch;
  const fs::path folder = scratch.Path() / "run";
  fs::create_directory(folder);
  fs::create_symlink("/dev/full", folder / ReportName());
  KeptReportFiles kept;
  const SessionRun clean = RunInMemory(Method3Answers(), kept);
  const SessionRun run = RunProgram(folder, Method3Answers());
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(SameText(run.out, clean.out));
  EXPECT_FALSE(fs::is_symlink(folder / ReportName()));
  EXPECT_EQ(Bytes(folder / ReportName()), kept.files[ReportName()]);
}

TEST(ReportFileFaults, AFolderThatIsAFileOrMissingAndANameTooLong) {
  Scratch scratch;
  Put(scratch.Path() / "plain-file", "x");
  struct Case {
    const char* name;
    fs::path folder;
    std::string location;
    std::string reason;
  };
  // Names are at most 100 bytes, so a report's own name always fits; a folder's path
  // longer than the system takes gives the reason.
  const std::string longPath(PATH_MAX, 'K');
  const Case cases[] = {
      {"below a regular file", scratch.Path() / "plain-file" / "reports", "Kiel", "Not a directory"},
      {"missing folder", scratch.Path() / "no" / "such", "Kiel", "No such file or directory"},
      {"path too long", scratch.Path() / longPath, "Kiel", "File name too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answers = Method3Answers(c.location);
    KeptReportFiles kept;
    const SessionRun clean = RunInMemory(answers, kept);
    FolderReportFiles folder(c.folder.string());
    const SessionRun run = RunInMemory(answers, folder);
    EXPECT_EQ(run.status, ExitReportNotWritten);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(SameText(run.out, WithFileMessage(clean.out, ReportName(c.location), c.reason)));
  }
}

// Cut after every answer, the session stops at the next question with one message and
// status 1; what it wrote until then is exactly what the whole session wrote.
TEST(EndOfInput, AtEveryPromptOfEveryMethod) {
  const fs::path sessions = fs::path(PROJECT_SOURCE_DIR) / "fuzz" / "corpus" / "dualsight_session";
  for (const char* name : {"method3_then_2", "method4_then_1", "wrong_answers", "faults"}) {
    SCOPED_TRACE(name);
    const std::string answers = Bytes(sessions / name);
    KeptReportFiles kept;
    const SessionRun whole = RunInMemory(answers, kept);
    ASSERT_EQ(whole.status, 0);
    std::size_t cut = 0;
    int lines = 0;
    std::size_t previous = 0;
    while (cut < answers.size()) {
      KeptReportFiles files;
      const SessionRun run = RunInMemory(answers.substr(0, cut), files);
      SCOPED_TRACE("after " + std::to_string(lines) + " answers");
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, EndOfInput);
      EXPECT_EQ(run.questions, lines + 1);
      EXPECT_EQ(whole.out.compare(0, run.out.size(), run.out), 0) << "not a prefix of the whole run";
      EXPECT_TRUE(lines == 0 || run.out.size() > previous) << "the question was not shown";
      previous = run.out.size();
      cut = answers.find('\n', cut) + 1;
      ++lines;
    }
  }
}

TEST(EndOfInput, TheBuiltProgramStopsWithOneLineOrEndsOnALastNWithoutLineEnd) {
  std::string answers = Method3Answers();
  Scratch scratch;
  const fs::path folder = scratch.Path() / "run";
  fs::create_directory(folder);
  // The last answer "n" without its line end still ends the program normally.
  answers.pop_back();
  SessionRun run = RunProgram(folder, answers);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // Cut in the middle of observer 2's name.
  run = RunProgram(folder, answers.substr(0, answers.find("J\xC3\xBCrgen") + 3));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, EndOfInput);
}

// An answer line longer than 4096 bytes is refused at its question before it is kept
// (the console holds no more of it than that), and the question comes again; a name
// longer than 100 bytes is refused by the name's rule. Each run is the clean run with the
// refusal added; the longest names still give a report whose name fits.
TEST(LongAnswers, ALineOrANameOverTheLimitIsRefusedAndAskedAgain) {
  const std::string tooLong =
      "An answer can be at most 4096 bytes long; this one was not taken. Please type it again.\n";
  const std::string nameTooLong =
      "A name can be at most 100 bytes long (a letter such as \xC3\xBC takes two); please type it "
      "again.\n";
  const std::string longestName(LongestName, 'M');
  struct Case {
    const char* name;
    std::string observer;   // the first observer's name as typed
    std::string prompt;     // the question that refuses it
    std::string refusal;    // what is said
  };
  const Case cases[] = {
      {"a line of a megabyte", std::string(1 << 20, 'M'), " Observer's name: ", tooLong},
      {"a line one byte too long", std::string(LongestAnswer + 1, 'M'), " Observer's name: ", tooLong},
      {"a line too long, ended in CR LF", std::string(LongestAnswer + 1, 'M') + "\r", " Observer's name: ",
       tooLong},
      {"a name one byte too long", std::string(LongestName + 1, 'M'), " Observer's name: ", nameTooLong},
      {"a longest name with umlauts too long", std::string(LongestName - 1, 'M') + "\xC3\xBC",
       " Observer's name: ", nameTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The refused name first, then the name of the clean run.
    KeptReportFiles cleanFiles;
    const SessionRun clean = RunInMemory(Method3Answers("Kiel", "Anna Schmidt"), cleanFiles);
    KeptReportFiles files;
    const SessionRun run = RunInMemory(Method3Answers("Kiel", c.observer + "\nAnna Schmidt"), files);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::size_t asked = clean.out.find(c.prompt);
    ASSERT_NE(asked, std::string::npos);
    const std::size_t after = asked + c.prompt.size();
    EXPECT_TRUE(SameText(run.out, clean.out.substr(0, after) + c.refusal + clean.out.substr(asked)));
    EXPECT_EQ(files.files, cleanFiles.files);
  }
  {
    SCOPED_TRACE("a number of a megabyte");
    std::string answers = Method3Answers();
    const std::size_t day = std::string("3\n\n\n\n\n").size();
    answers.replace(day, 1, std::string(1 << 20, '7') + "\n3\n");
    KeptReportFiles files;
    const SessionRun run = RunInMemory(answers, files);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("   Day:  (3) " + tooLong + "   Day:  (3)  Month:  (5) "), std::string::npos);
    EXPECT_EQ(files.files.count(ReportName()), 1u);
  }
  {
    SCOPED_TRACE("the longest names");
    const std::string place(LongestName, 'K');
    std::string answers = Method3Answers(place, longestName);
    const std::size_t second = answers.find("L\xC3\xBC" "deritz");
    answers.replace(second, std::string("L\xC3\xBC" "deritz").size(), std::string(LongestName, 'L'));
    Scratch scratch;
    FolderReportFiles folder(scratch.Path().string());
    const SessionRun run = RunInMemory(answers, folder);
    EXPECT_EQ(run.status, 0);
    const std::string name = place + "+" + std::string(LongestName, 'L') + "(3)35200920.00UT.txt";
    EXPECT_EQ(Names(scratch.Path()), std::vector<std::string>{name});
    EXPECT_NE(Bytes(scratch.Path() / name).find("\r\nObserver: " + longestName + "\r\nLocation: " + place + "\r\n"),
              std::string::npos);
  }
}

// The built program, fed a name line of 200 MB through a pipe, refuses it without
// keeping it: the session goes on as without it, and the program's largest resident size
// stays far below the line's size.
TEST(LongAnswers, TheBuiltProgramDoesNotKeepAnEndlessLine) {
  Scratch scratch;
  const fs::path folder = scratch.Path() / "run";
  fs::create_directory(folder);
  const std::string answers = Method3Answers();
  const std::size_t name = answers.find("Anna Schmidt");
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  const std::string out = (scratch.Path() / "out").string();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(input[1]);
    ::dup2(input[0], STDIN_FILENO);
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(outFd, STDOUT_FILENO);
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    ::execl(DUALSIGHT_PROGRAM, DUALSIGHT_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  const auto send = [&](const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(input[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  };
  const std::size_t lineSize = 200u << 20;
  const std::string chunk(1 << 20, 'M');
  bool sent = send(answers.substr(0, name));
  for (std::size_t k = 0; sent && k < lineSize / chunk.size(); ++k) sent = send(chunk);
  sent = sent && send("\n" + answers.substr(name));
  ::close(input[1]);
  int status = 0;
  rusage usage{};
  ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
  EXPECT_TRUE(sent);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "kilobytes resident";
  KeptReportFiles kept;
  const SessionRun clean = RunInMemory(answers, kept);
  const std::string prompt = " Observer's name: ";
  const std::size_t asked = clean.out.find(prompt);
  EXPECT_TRUE(SameText(Bytes(out), clean.out.substr(0, asked + prompt.size()) + AnswerTooLong +
                                       "\n" + clean.out.substr(asked)));
  EXPECT_EQ(Bytes(folder / ReportName()), kept.files[ReportName()]);
}

// Bytes that are not UTF-8 are kept as typed on the console, become "_" in the file name
// (each byte) and "?" in the report file, which holds the Windows code page.
TEST(NotUtf8, NamesKeepTheirBytesOnTheConsoleAndBecomeUnderscoresAndQuestionMarks) {
  const std::string location = "K\xF6ln \xC3";  // a Latin-1 byte, and a cut sequence
  const std::string observer = "\xFF\xFE" "Anna";
  std::string answers = Method3Answers(location, observer);
  // An angle with a stray byte is asked again (without a beep). (Byte 176 alone is the
  // degree sign of the Windows code page and makes an angle; 177 does not.)
  const std::size_t latitude = answers.find("54d19m30");
  answers.insert(latitude, "54\xB1\n");
  Scratch scratch;
  const fs::path folder = scratch.Path() / "run";
  fs::create_directory(folder);
  const SessionRun run = RunProgram(folder, answers);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Names(folder), std::vector<std::string>{ReportName("K_ln _")});
  const std::string report = Bytes(folder / ReportName("K_ln _"));
  EXPECT_NE(report.find("\r\nObserver: ??Anna\r\nLocation: K?ln ?\r\n"), std::string::npos);
  EXPECT_NE(run.out.find("\nObserver: " + observer + "\nLocation: " + location + "\n"),
            std::string::npos);
  EXPECT_NE(run.out.find(" latitude = Not an angle: type degrees as 12.5, 12d30m15s or "
                         "12\xC2\xB0" "30'15\", or hours as 5h30m.\n latitude =  longitude"),
            std::string::npos);
  KeptReportFiles kept;
  EXPECT_TRUE(SameText(run.out, RunInMemory(answers, kept).out));
}

}  // namespace
