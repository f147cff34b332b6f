// Whole sessions of dualsight, fed from answer files: the console transcript and every
// report file are compared byte for byte with expected files written from the
// program's texts (the numbers in them come from reference_numbers.py, an independent
// calculation on exact geometry). Each session runs in memory and as the built program
// with redirected standard input and output.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "dualsight/Dialogue.hpp"
#include "terminal/ScriptedTerminal.hpp"
#include "TestSupport.hpp"

namespace fs = std::filesystem;

namespace {

const std::string Sessions = std::string(TEST_SOURCE_DIR) + "/sessions/";

// The expected transcripts write the introduction as one marker line and BEL as <BEL>.
std::string ExpectedTranscript(const std::string& session) {
  const std::string introduction = ReadFile(Sessions + "introduction.txt");
  std::istringstream in(ReadFile(Sessions + session + ".transcript"));
  std::string text;
  for (std::string line; std::getline(in, line);) {
    if (line == "<<introduction>>") {
      text += introduction;
      continue;
    }
    for (std::size_t p; (p = line.find("<BEL>")) != std::string::npos;) line.replace(p, 5, "\a");
    text += line + '\n';
  }
  return text;
}

std::map<std::string, std::string> ExpectedReports(const std::string& session) {
  std::map<std::string, std::string> reports;
  const fs::path folder = Sessions + session + ".reports";
  if (!fs::exists(folder)) return reports;
  for (const auto& entry : fs::directory_iterator(folder)) {
    reports[entry.path().filename().string()] = ReadFile(entry.path().string());
  }
  return reports;
}

void ExpectSameReports(const std::map<std::string, std::string>& actual,
                       const std::map<std::string, std::string>& expected) {
  for (const auto& [name, bytes] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) {
      ADD_FAILURE() << "report file not written: " << name;
      continue;
    }
    EXPECT_TRUE(SameText(found->second, bytes)) << "report file " << name;
  }
  for (const auto& [name, bytes] : actual) {
    EXPECT_EQ(expected.count(name), 1u) << "unexpected report file: " << name;
  }
}

struct InMemoryRun {
  int status = -1;
  std::string transcript;
  std::string errors;
  MemoryReportFiles files;
};

InMemoryRun RunInMemory(const std::string& answers, bool echo) {
  InMemoryRun run;
  ScriptedTerminal terminal = ScriptedTerminal::FromStream(answers, echo);
  std::ostringstream errors;
  run.status = RunSession(terminal, run.files, errors);
  run.transcript = terminal.Transcript();
  run.errors = errors.str();
  return run;
}

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
  std::map<std::string, std::string> files;
};

// Runs the built program in a fresh folder with the answers as standard input.
ProgramRun RunProgram(const std::string& answers) {
  char pattern[] = "/tmp/dualsight_test_XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  {
    std::FILE* f = std::fopen((folder / "answers").c_str(), "wb");
    std::fwrite(answers.data(), 1, answers.size(), f);
    std::fclose(f);
  }
  const std::string command = "cd '" + folder.string() + "' && '" DUALSIGHT_PROGRAM
                              "' <answers >../" + folder.filename().string() + ".out 2>../" +
                              folder.filename().string() + ".err";
  ProgramRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  const std::string base = folder.string();
  run.out = ReadFile(base + ".out");
  run.err = ReadFile(base + ".err");
  fs::remove((folder / "answers"));
  for (const auto& entry : fs::directory_iterator(folder)) {
    run.files[entry.path().filename().string()] = ReadFile(entry.path().string());
  }
  fs::remove_all(folder);
  fs::remove(base + ".out");
  fs::remove(base + ".err");
  return run;
}

class Session : public ::testing::TestWithParam<const char*> {};

TEST_P(Session, TranscriptAndReportsInMemory) {
  const std::string name = GetParam();
  const InMemoryRun run = RunInMemory(ReadFile(Sessions + name + ".answers"), true);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_TRUE(SameText(run.transcript, ExpectedTranscript(name)));
  ExpectSameReports(run.files.files, ExpectedReports(name));
}

TEST_P(Session, TheBuiltProgramWritesTheSameConsoleOutputAndFiles) {
  const std::string name = GetParam();
  const std::string answers = ReadFile(Sessions + name + ".answers");
  const ProgramRun program = RunProgram(answers);
  EXPECT_EQ(program.status, 0);
  EXPECT_EQ(program.err, "");
  // Redirected input is not echoed: the console shows what the scripted terminal shows
  // without echo, which the in-memory test has tied to the expected transcript.
  EXPECT_TRUE(SameText(program.out, RunInMemory(answers, false).transcript));
  ExpectSameReports(program.files, ExpectedReports(name));
}

INSTANTIATE_TEST_SUITE_P(AnswerFiles, Session,
                         ::testing::Values("method3_then_2", "method4_then_1", "wrong_answers",
                                           "faults"));

std::string FirstLines(const std::string& text, int count) {
  std::size_t end = 0;
  for (int i = 0; i < count && end != std::string::npos; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

TEST(EndOfInput, TheProgramSaysSoOnStandardErrorAndEndsWithStatus1) {
  // Ten answers take the dialogue into observer 1's questions; an empty input ends at
  // the first question.
  for (const std::string& answers :
       {FirstLines(ReadFile(Sessions + "method3_then_2.answers"), 10), std::string()}) {
    const ProgramRun program = RunProgram(answers);
    EXPECT_EQ(program.status, 1);
    EXPECT_EQ(program.err, "dualsight: standard input ended before the dialogue was complete\n");
    EXPECT_TRUE(SameText(program.out, RunInMemory(answers, false).transcript));
    EXPECT_TRUE(program.files.empty());
  }
  const std::string introduction = ReadFile(Sessions + "introduction.txt");
  EXPECT_TRUE(SameText(RunProgram("").out,
                       introduction + "Which method should be used (1,2,3,4) ? (4)  (4) "));
}

TEST(EndOfInput, InMemoryTheSessionReturns1WithOneLine) {
  const InMemoryRun run = RunInMemory("3\n\n", false);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "dualsight: the scripted answers ended\n");
  EXPECT_EQ(run.files.writes, 0);
}

TEST(EndOfInput, AnswersAfterTheFinalNAreLeftUnread) {
  // "n" ends the run at once, whatever follows in the input.
  const std::string answers = ReadFile(Sessions + "faults.answers") + "surplus\nlines\n";
  const ProgramRun program = RunProgram(answers);
  EXPECT_EQ(program.status, 0);
  EXPECT_EQ(program.err, "");
}

// Standard error of the program, run through the shell with the given redirections.
std::string ErrorsOf(const std::string& redirections, int& status) {
  std::FILE* pipe = popen(("'" DUALSIGHT_PROGRAM "' " + redirections).c_str(), "r");
  std::string output;
  if (pipe == nullptr) return output;
  for (int c; (c = std::fgetc(pipe)) != EOF;) output += static_cast<char>(c);
  const int raw = pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}

TEST(ConsoleError, AReadOrWriteErrorEndsWithOneLineAndStatus1) {
  struct Case {
    const char* name;
    std::string redirections;
    std::string message;
  };
  const Case cases[] = {
      {"write error", "</dev/null 2>&1 >/dev/full",
       "dualsight: error writing standard output: No space left on device\n"},
      {"read error", "</ 2>&1 >/dev/null", "dualsight: error reading standard input: Is a directory\n"},
  };
  for (const auto& c : cases) {
    int status = -1;
    EXPECT_EQ(ErrorsOf(c.redirections, status), c.message) << c.name;
    EXPECT_EQ(status, 1) << c.name;
  }
}

}  // namespace
