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
#include <vector>

#include "dualsight/Dialogue.hpp"
#include "terminal/ScriptedTerminal.hpp"
#include "TestSupport.hpp"

namespace fs = std::filesystem;

namespace {

// Ends with a slash, so a session name and its suffix can be appended directly.
const std::string Sessions = std::string(TEST_SOURCE_DIR) + "/sessions/";

// The expected transcripts write the introduction as one marker line and BEL as <BEL>.
std::string ExpectedTranscript(const std::string& session) {
  // Inserted byte for byte, so the introduction file has to bring its own final line end.
  const std::string introduction = ReadFile(Sessions + "introduction.txt");
  std::istringstream in(ReadFile(Sessions + session + ".transcript"));
  std::string text;
  for (std::string line; std::getline(in, line);) {
    // The marker counts only when it fills the whole line.
    if (line == "<<introduction>>") {
      text += introduction;
      continue;
    }
    // Each search starts at the beginning of the line again. The loop ends because the BEL
    // character put in cannot form a new marker; 5 is the length of "<BEL>".
    for (std::size_t p; (p = line.find("<BEL>")) != std::string::npos;) line.replace(p, 5, "\a");
    text += line + '\n';
  }
  return text;
}

// Maps file name to content. A session without a ".reports" folder yields an empty map, which
// makes ExpectSameReports reject every file such a session writes.
std::map<std::string, std::string> ExpectedReports(const std::string& session) {
  std::map<std::string, std::string> reports;
  const fs::path folder = Sessions + session + ".reports";
  if (!fs::exists(folder)) return reports;
  for (const auto& entry : fs::directory_iterator(folder)) {
    reports[entry.path().filename().string()] = ReadFile(entry.path().string());
  }
  return reports;
}

// Compares in both directions: the first loop finds missing or different files, the second finds
// files nobody expected. Either loop alone would let one kind of error pass.
void ExpectSameReports(const std::map<std::string, std::string>& actual,
                       const std::map<std::string, std::string>& expected) {
  for (const auto& [name, bytes] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) {
      ADD_FAILURE() << "report file not written: " << name;
      // Goes on with the next file, since found is the end iterator here and must not be
      // dereferenced.
      continue;
    }
    EXPECT_TRUE(SameText(found->second, bytes)) << "report file " << name;
  }
  for (const auto& [name, bytes] : actual) {
    EXPECT_EQ(expected.count(name), 1u) << "unexpected report file: " << name;
  }
}

// What one session leaves behind. The status starts at -1, so a run that never set it cannot be
// taken for a success.
struct InMemoryRun {
  int status = -1;
  std::string transcript;
  std::string errors;
  MemoryReportFiles files;
};

// Runs the dialogue within the test process. With echo the transcript also holds the typed
// answers, as the expected transcripts do; without it the text is comparable to the program's
// redirected output.
InMemoryRun RunInMemory(const std::string& answers, bool echo) {
  InMemoryRun run;
  ScriptedTerminal terminal = ScriptedTerminal::FromStream(answers, echo);
  std::ostringstream errors;
  run.status = RunSession(terminal, run.files, errors);
  run.transcript = terminal.Transcript();
  run.errors = errors.str();
  return run;
}

// The same four results as InMemoryRun, gathered from a separate process: exit status, both output
// streams and the files found in its folder.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
  std::map<std::string, std::string> files;
};

// Runs the built program in a fresh folder with the answers as standard input.
ProgramRun RunProgram(const std::string& answers) {
  // mkdtemp writes the name it chose over the X characters, so this must be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/dualsight_test_XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  {
    // Binary mode passes the answers on unchanged. The file has to be closed before the program
    // starts, or buffered bytes would be missing from its input.
    std::FILE* f = std::fopen((folder / "answers").c_str(), "wb");
    std::fwrite(answers.data(), 1, answers.size(), f);
    std::fclose(f);
  }
  // The program runs inside the folder, so its reports land there and "answers" is found after the
  // cd. Both output streams go beside the folder, as "../name.out" and "../name.err", because
  // anything inside it would be counted as a report.
  const std::string command = "cd '" + folder.string() + "' && '" DUALSIGHT_PROGRAM
                              "' <answers >../" + folder.filename().string() + ".out 2>../" +
                              folder.filename().string() + ".err";
  ProgramRun run;
  const int raw = std::system(command.c_str());
  // system returns a wait status, not the exit code, so 1 has to be unpacked from it. A shell that
  // did not exit normally leaves -1.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  const std::string base = folder.string();
  run.out = ReadFile(base + ".out");
  run.err = ReadFile(base + ".err");
  // The input file must be gone before the folder is listed, or it would appear among the reports.
  fs::remove((folder / "answers"));
  for (const auto& entry : fs::directory_iterator(folder)) {
    run.files[entry.path().filename().string()] = ReadFile(entry.path().string());
  }
  fs::remove_all(folder);
  fs::remove(base + ".out");
  fs::remove(base + ".err");
  return run;
}

// The parameter is the base name of a session's files in the sessions folder.
class Session : public ::testing::TestWithParam<const char*> {};

// Ties the dialogue to the expected files with echo on. The test of the built program relies on
// this one, because it takes its own expected output from an in-memory run.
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

// Each name runs through both tests above. A new session needs its ".answers" and ".transcript"
// files, and a ".reports" folder if it writes any report.
INSTANTIATE_TEST_SUITE_P(AnswerFiles, Session,
                         ::testing::Values("method3_then_2", "method4_then_1", "wrong_answers",
                                           "faults"));

// ---- Refused answers -------------------------------------------------------------------

// A scripted terminal (without echo) that notes where each question stands in the transcript.
class NotingTerminal : public ScriptedTerminal {
 public:
  // One entry for each time a question is asked, so a refused answer makes the same prompt appear
  // twice.
  struct Question {
    std::string Prompt;
    std::size_t Start = 0;  // where the question begins in the transcript
    std::size_t End = 0;    // where it ends (prompt and default shown)
  };
  using ScriptedTerminal::ScriptedTerminal;
  // Measures the transcript around the inherited call. Because one answer is used up per question,
  // questions[k] belongs to answers[k]; the tests below use this to put an answer in or replace it
  // at the right place.
  void ReadText(const std::string& prompt, std::string& value) override {
    // The start has to be taken before the inherited call, which adds the prompt to the
    // transcript. Without echo the end then lies directly behind the prompt and its default.
    Question q{prompt, Transcript().size(), 0};
    ScriptedTerminal::ReadText(prompt, value);
    q.End = Transcript().size();
    questions.push_back(q);
  }
  std::vector<Question> questions;
};

// An empty line stays as an empty answer, which means Enter. A line end at the very end of the
// text adds no further element.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Outcome of a session together with the place of every question in its transcript.
struct NotedRun {
  int status = -1;
  std::string transcript;
  std::vector<NotingTerminal::Question> questions;
  MemoryReportFiles files;
};

// Standard error is not kept; the callers judge the run by its status, transcript and files.
NotedRun RunNoted(const std::vector<std::string>& answers) {
  NotedRun run;
  NotingTerminal terminal(answers, false);
  std::ostringstream errors;
  run.status = RunSession(terminal, run.files, errors);
  run.transcript = terminal.Transcript();
  run.questions = terminal.questions;
  return run;
}

// Index of the first question whose prompt starts with the given text.
std::size_t QuestionIndex(const NotedRun& run, const std::string& prompt) {
  for (std::size_t k = 0; k < run.questions.size(); ++k) {
    // Searching backwards from position 0 can match at the start only. The leading blanks count: "
    // latitude = " is the observer's latitude, while "  latitude = " with one blank more is the
    // moon's.
    if (run.questions[k].Prompt.rfind(prompt, 0) == 0) return k;
  }
  // The failure is recorded, and index 0 lets the calling test run on to its end.
  ADD_FAILURE() << "no question \"" << prompt << "\"";
  return 0;
}

// The refusal lines as the console shows them (the degree sign in UTF-8).
const std::string AngleForms =
    "Not an angle: type degrees as 12.5, 12d30m15s or 12\xC2\xB0" "30'15\", or hours as 5h30m.";
// Both ends belong to the range: 0, 24h and 360 are taken in the edge cases, while 24h00m01s is
// refused.
const std::string RaRange =
    "The right ascension must lie between 0h and 24h (0\xC2\xB0 and 360\xC2\xB0).";
const std::string DecRange = "The declination must lie between -90\xC2\xB0 and +90\xC2\xB0.";
const std::string LatRange = "The latitude must lie between -90\xC2\xB0 and +90\xC2\xB0.";
// The wide range admits both ways of counting, -180 to 180 and 0 to 360.
const std::string LonRange = "The longitude must lie between -180\xC2\xB0 and +360\xC2\xB0.";
const std::string MoonRaRange =
    "The moon's longitude (right ascension) must lie between 0h and 24h "
    "(0\xC2\xB0 and 360\xC2\xB0).";
const std::string MoonDecRange =
    "The moon's latitude (declination) must lie between -90\xC2\xB0 and +90\xC2\xB0.";
const std::string DayRange = "The day must be a whole number from 1 to 31.";
const std::string MonthRange = "The month must be a whole number from 1 to 12.";
const std::string YearRange = "The year must be a whole number from -4712 to 9999.";
// The digits after the point are minutes, not a fraction of an hour: 20.75 is refused because it
// means 75 minutes.
const std::string TimeRange =
    "The time must be h.mm with hours 0 to 23 and minutes 0 to 59, such as 20.30.";
const std::string Method = "Please answer 1, 2, 3 or 4.";
const std::string Pixel = "A pixel position must be a whole number.";
const std::string Distance = "Please type the angle in degrees as a number, such as 15.18.";
// Here the ends themselves are refused, so 0, -0 and 180 fail while 0.001 and 179.999 are taken.
const std::string DistanceRange =
    "The angular distance must lie between 0\xC2\xB0 and 180\xC2\xB0, both excluded.";
// The same text serves the observer's name and the name of the place.
const std::string NameRefusal =
    "A name cannot hold control characters (such as NUL or tab); please type it again.";

const char* const Method3 = "method3_then_2";  // methods 3 and 2: the moon's coordinates
const char* const Method4 = "method4_then_1";  // methods 4 and 1: pixels, angular distance

// One wrong answer and the reaction to it. The answer is a std::string rather than a pointer
// because some cases contain a NUL byte.
struct RefusedCase {
  const char* session;
  const char* prompt;  // the start of the question's prompt (first occurrence)
  std::string answer;  // put in before the session's own answer to that question
  std::string message;
  // True for the questions of date, time, pixel position and angular distance; false for the
  // method, the angles and the names.
  bool bell;
};

// Each refused answer adds exactly its question, BEL where reals and integers ring, and
// its line; the same question comes again with the same default, the session's own
// answer is taken, and every report is the same as without the refusal.
TEST(RefusedAnswers, EachSaysWhyAndTheNextGoodAnswerIsTaken) {
  // Answers with a NUL give their length explicitly, 12 for "Anna\0Schmidt", or the string would
  // end at the NUL. "$20" is hexadecimal for 32 and so misses the day range. "1e308h" would be
  // 1.5e309 in degrees, more than a double can hold, and still has to end in the ordinary range
  // message.
  const RefusedCase cases[] = {
      {Method4, "Which method", "7", Method, false},
      {Method4, "Which method", "x", Method, false},
      {Method4, "Which method", std::string(1, '\0'), Method, false},
      {Method4, "Which method", "14", Method, false},
      {Method4, "Which method", "0", Method, false},
      {Method4, "Which method", " 4", Method, false},
      {Method3, "Which method", "44", Method, false},
      {Method3, "     right ascension", "11h07", AngleForms, false},
      {Method3, "     right ascension", "-0.5", RaRange, false},
      {Method3, "     right ascension", "360.5", RaRange, false},
      {Method3, "     right ascension", "24h00m01s", RaRange, false},
      {Method3, "     right ascension", "1e308", RaRange, false},
      {Method3, "     right ascension", "1e308h", RaRange, false},
      {Method3, "         declination", "95", DecRange, false},
      {Method3, "         declination", "-90.5", DecRange, false},
      {Method3, "         declination", "90d0m1s", DecRange, false},
      {Method3, "         declination", "1e308", DecRange, false},
      {Method3, "         declination", "north", AngleForms, false},
      {Method3, "   Day: ", "0", DayRange, true},
      {Method3, "   Day: ", "32", DayRange, true},
      {Method3, "   Day: ", "-1", DayRange, true},
      {Method3, "   Day: ", "$20", DayRange, true},
      {Method3, "   Day: ", "4.0", DayRange, true},
      {Method3, "   Day: ", "nan", DayRange, true},
      {Method3, "   Day: ", "99999999999", DayRange, true},
      {Method3, " Month: ", "0", MonthRange, true},
      {Method3, " Month: ", "13", MonthRange, true},
      {Method3, "  Year: ", "-4713", YearRange, true},
      {Method3, "  Year: ", "10000", YearRange, true},
      {Method3, "  Year: ", "2009.5", YearRange, true},
      {Method3, " observation time", "24.00", TimeRange, true},
      {Method3, " observation time", "20.75", TimeRange, true},
      {Method3, " observation time", "20,60", TimeRange, true},
      {Method3, " observation time", "99.99", TimeRange, true},
      {Method3, " observation time", "-5", TimeRange, true},
      {Method3, " observation time", "1e308", TimeRange, true},
      {Method3, " observation time", "21:30", TimeRange, true},
      {Method3, " observation time", "nan", TimeRange, true},
      {Method3, " latitude = ", "-90.5", LatRange, false},
      {Method3, " latitude = ", "90.0001", LatRange, false},
      {Method3, " latitude = ", "414.325", LatRange, false},
      {Method3, " latitude = ", "1e308", LatRange, false},
      {Method3, " latitude = ", "", AngleForms, false},
      {Method3, " latitude = ", "54\xC2", AngleForms, false},
      {Method3, " longitude (east", "-180.5", LonRange, false},
      {Method3, " longitude (east", "360.1", LonRange, false},
      {Method3, " longitude (east", "-1e308", LonRange, false},
      {Method3, " longitude = ", "-0.1", MoonRaRange, false},
      {Method3, " longitude = ", "24h0m1s", MoonRaRange, false},
      {Method3, " longitude = ", "10h49", AngleForms, false},
      {Method3, "  latitude = ", "95", MoonDecRange, false},
      {Method3, "  latitude = ", "-90.5", MoonDecRange, false},
      {Method4, "                     x = ", "5OO", Pixel, true},
      {Method4, "                     x = ", "1.5", Pixel, true},
      {Method4, "                     y = ", "", Pixel, true},
      {Method4, "                     y = ", "99999999999", Pixel, true},
      {Method4, "Angular distance", "15.18.0", Distance, true},
      {Method4, "Angular distance", "nan", Distance, true},
      {Method4, "Angular distance", "0", DistanceRange, true},
      {Method4, "Angular distance", "180", DistanceRange, true},
      {Method4, "Angular distance", "-15", DistanceRange, true},
      {Method4, "Angular distance", "-0", DistanceRange, true},
      {Method4, "Angular distance", "1e308", DistanceRange, true},
      {Method3, " Observer's name", std::string("Anna\0Schmidt", 12), NameRefusal, false},
      {Method3, " Observer's name", "Anna\tSchmidt", NameRefusal, false},
      {Method3, " Observer's name", "\x1B[31mAnna", NameRefusal, false},
      {Method3, "Name of location", std::string("Kiel\0", 5), NameRefusal, false},
      {Method3, "Name of location", "Kiel\x7F", NameRefusal, false},
      {Method3, "Name of location", "Ki\x01" "el", NameRefusal, false},
  };
  // One undisturbed run per session, shared by all its cases.
  std::map<std::string, NotedRun> bases;
  for (const char* session : {Method3, Method4}) {
    bases[session] = RunNoted(Lines(ReadFile(Sessions + session + ".answers")));
    // Stops the test, since every expected text below is cut out of these runs.
    ASSERT_EQ(bases[session].status, 0);
  }
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(std::string(c.session) + ": \"" + c.prompt + "\" answered \"" + c.answer + "\"");
    const NotedRun& base = bases[c.session];
    const std::size_t k = QuestionIndex(base, c.prompt);
    std::vector<std::string> answers = Lines(ReadFile(Sessions + c.session + ".answers"));
    // The wrong answer goes in front of the session's own, which moves to k + 1 and so meets the
    // repeated question. Nothing later in the list has to change.
    answers.insert(answers.begin() + static_cast<std::ptrdiff_t>(k), c.answer);
    const NotedRun run = RunNoted(answers);
    const NotingTerminal::Question& q = base.questions[k];
    // The two pieces overlap by the question itself. If it filled bytes 100 to 119, the first
    // piece would end with them, then come BEL and message, and the second piece would begin with
    // the same bytes again.
    const std::string expected = base.transcript.substr(0, q.End) + (c.bell ? "\a" : "") +
                                 c.message + "\n" + base.transcript.substr(q.Start);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(SameText(run.transcript, expected));
    // Equal reports show that the refused answer left no trace in the input of the calculation.
    ExpectSameReports(run.files.files, base.files.files);
  }
}

// One answer that has to be accepted at the first attempt.
struct TakenCase {
  const char* session;
  const char* prompt;
  std::string answer;  // in place of the session's own answer
};

// Answers at the edges of their ranges, and forms kept from before, are taken at once:
// the session asks no question more than with its own answers.
TEST(RefusedAnswers, AnswersAtTheEdgesAreTaken) {
  // Several entries reach a limit by another notation: "$1F" is 31, "$7D9" is 2009, "x1" is 1, and
  // "-89d60m" adds up to -90 degrees. "23,595" means 59.5 minutes, still below 60. Day 31 is
  // possible because the session's month is May.
  const TakenCase cases[] = {
      {Method3, "     right ascension", "0"},
      {Method3, "     right ascension", "360"},
      {Method3, "     right ascension", "24h"},
      {Method3, "     right ascension", "23h59m59.9s"},
      {Method3, "         declination", "-90"},
      {Method3, "         declination", "90d"},
      {Method3, "         declination", "7\xC2\xB0" "58'27\""},
      {Method3, "   Day: ", "1"},
      {Method3, "   Day: ", "31"},
      {Method3, "   Day: ", "$1F"},
      {Method3, "   Day: ", " 3"},
      {Method3, " Month: ", "12"},
      {Method3, " Month: ", "x1"},
      {Method3, "  Year: ", "-4712"},
      {Method3, "  Year: ", "9999"},
      {Method3, "  Year: ", "$7D9"},
      {Method3, " observation time", "23.59"},
      {Method3, " observation time", "0"},
      {Method3, " observation time", "23,595"},
      {Method3, " latitude = ", "-90"},
      {Method3, " latitude = ", "90"},
      {Method3, " latitude = ", "-89d60m"},
      {Method3, " latitude = ", "54d19m30s"},
      {Method3, " longitude (east", "-180"},
      {Method3, " longitude (east", "360"},
      {Method3, " longitude = ", "24h"},
      {Method3, "  latitude = ", "-90"},
      {Method4, "Which method", "4"},
      {Method4, "                     x = ", "-2147483648"},
      {Method4, "Angular distance", "179.999"},
      {Method4, "Angular distance", "0.001"},
      {Method3, " Observer's name", "Anna \xE2\x80\x94 Schmidt"},
      {Method3, "Name of location", "L\xC3\xBC" "deritz"},
  };
  for (const TakenCase& c : cases) {
    SCOPED_TRACE(std::string(c.session) + ": \"" + c.prompt + "\" answered \"" + c.answer + "\"");
    std::vector<std::string> answers = Lines(ReadFile(Sessions + c.session + ".answers"));
    const NotedRun base = RunNoted(answers);
    const std::size_t k = QuestionIndex(base, c.prompt);
    // Replaced, not inserted, so the number of answers stays the same and a refusal would shift
    // all later ones.
    answers[k] = c.answer;
    const NotedRun run = RunNoted(answers);
    EXPECT_EQ(run.status, 0);
    // An equal number of questions shows that none was repeated. Reports are not compared, because
    // the new value may well change the result.
    EXPECT_EQ(run.questions.size(), base.questions.size());
    // Lists the refusal texts one by one, so a message added for a new kind of answer has to be
    // entered here as well.
    for (const std::string& message : {AngleForms, RaRange, DecRange, LatRange, LonRange,
                                       MoonRaRange, MoonDecRange, DayRange, MonthRange,
                                       YearRange, TimeRange, Method, Pixel, Distance,
                                       DistanceRange, NameRefusal}) {
      EXPECT_EQ(run.transcript.find(message), std::string::npos) << message;
    }
  }
}

// A date of valid fields that the calendar lacks is refused after the year: BEL, the
// reason, and the three questions again, the day offering the month's last day.
TEST(RefusedAnswers, ADateTheCalendarLacksIsAskedAgain) {
  struct Case {
    const char* name;
    std::vector<std::string> date;  // day, month, year
    std::string message;
    std::string lastDay;  // offered when the date is asked again
  };
  const Case cases[] = {
      {"29 February 2023", {"29", "2", "2023"},
       "Month 2 of the year 2023 has 28 days; please give the date again.", "28"},
      {"31 April", {"31", "4", ""},
       "Month 4 of the year 2009 has 30 days; please give the date again.", "30"},
      {"29 February 1900", {"29", "2", "1900"},
       "Month 2 of the year 1900 has 28 days; please give the date again.", "28"},
      {"10 October 1582", {"10", "10", "1582"},
       "October 5 to 14, 1582 were left out at the calendar reform; please give the date again.",
       "31"},
  };
  const std::vector<std::string> own = Lines(ReadFile(Sessions + Method3 + ".answers"));
  const NotedRun base = RunNoted(own);
  const std::size_t day = QuestionIndex(base, "   Day: ");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The date refused, then given again: day 3, month 5 and year 2009 typed.
    std::vector<std::string> answers(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(day));
    answers.insert(answers.end(), c.date.begin(), c.date.end());
    answers.insert(answers.end(), {"3", "5", "2009"});
    answers.insert(answers.end(), own.begin() + static_cast<std::ptrdiff_t>(day + 3), own.end());
    const NotedRun run = RunNoted(answers);
    const std::string year = c.date[2].empty() ? "2009" : c.date[2];
    const std::string expected =
        base.transcript.substr(0, base.questions[day].Start) +
        "   Day:  (3)  Month:  (5)   Year:  (2009) \a" + c.message + "\n" +
        "   Day:  (" + c.lastDay + ")  Month:  (" + c.date[1] + ")   Year:  (" + year + ") " +
        base.transcript.substr(base.questions[day + 3].Start);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(SameText(run.transcript, expected));
    ExpectSameReports(run.files.files, base.files.files);
  }
}

// The second pass keeps the first pass's day 31 and gets April typed: the date is refused
// once, and Enter at the three questions then takes April 30, the day offered. The session
// goes on to the same reports as one where April 30 was typed.
TEST(RefusedAnswers, EnterAfterAnImpossibleDateTakesTheMonthsLastDay) {
  const std::vector<std::string> first = {
      "3", "", "", "", "",  // method 3, the reference objects as offered
      "31", "", "", "",     // day 31, month, year and time as offered
      "A", "K", "50", "7", "160", "10", "B", "L", "-30", "20", "161", "9", "y"};
  // Method and reference objects as offered, the day 31 as offered, April, the year as
  // offered; the refusal; the date again by Enter; the rest as offered, then the end.
  std::vector<std::string> answers = first;
  answers.insert(answers.end(), {"", "", "", "", "", "", "4", ""});
  answers.insert(answers.end(), {"", "", ""});
  answers.insert(answers.end(), 13, "");
  answers.push_back("n");
  std::vector<std::string> typed = first;
  typed.insert(typed.end(), {"", "", "", "", "", "30", "4", ""});
  typed.insert(typed.end(), 13, "");
  typed.push_back("n");

  const NotedRun run = RunNoted(answers);
  const NotedRun direct = RunNoted(typed);
  ASSERT_EQ(direct.status, 0);
  EXPECT_EQ(run.status, 0);
  const std::string refusal = "\aMonth 4 of the year 2009 has 30 days; please give the date again.\n";
  const std::size_t refused = run.transcript.find(refusal);
  ASSERT_NE(refused, std::string::npos);
  EXPECT_EQ(run.transcript.find(refusal, refused + 1), std::string::npos) << "refused twice";
  const std::string again = "   Day:  (30)  Month:  (4)   Year:  (2009) ";
  EXPECT_EQ(run.transcript.compare(refused + refusal.size(), again.size(), again), 0);
  EXPECT_EQ(run.questions.size(), direct.questions.size() + 3);
  ASSERT_EQ(direct.files.files.size(), 2u);
  ExpectSameReports(run.files.files, direct.files.files);
}

// Counterpart to the refused dates: 2024 is divisible by 4, so the session asks nothing twice. The
// heading shows 2/29/2024, and the file name runs 29, 2 and 2024 together with the time.
TEST(RefusedAnswers, TheTwentyNinthOfFebruaryIsTakenInALeapYear) {
  std::vector<std::string> answers = Lines(ReadFile(Sessions + Method3 + ".answers"));
  const NotedRun base = RunNoted(answers);
  const std::size_t day = QuestionIndex(base, "   Day: ");
  answers[day] = "29";
  answers[day + 1] = "2";
  answers[day + 2] = "2024";
  const NotedRun run = RunNoted(answers);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.questions.size(), base.questions.size());
  EXPECT_NE(run.transcript.find("Two topocentric observations of moon, 2/29/2024, 20.00 UT\n"),
            std::string::npos);
  EXPECT_EQ(run.files.files.count("Kiel+L\xC3\xBC" "deritz(3)292202420.00UT.txt"), 1u);
}

// ---- Degenerate geometry ---------------------------------------------------------------

const std::string SamePlace =
    "No result: the two observers stand 0.000 km apart; at least 1 km is needed to see the "
    "moon's parallax.";
// Expected from method 3 when the two positions of the moon are opposite; method 2 answers the
// same input with the next message.
const std::string Parallel =
    "No result: the two lines of view are parallel (the same or the opposite position of the "
    "moon for both observers), so they do not intersect.";
const std::string Opposite =
    "No result: the two views of the moon differ by 180.000 degrees; seen from the earth they "
    "cannot differ by more than 2.051 degrees (check the moon's positions).";
const std::string NoReport = "No report is written for this calculation.";

// A session's own answers with some replaced: (question, occurrence from 0, answer).
struct Replacement {
  const char* prompt;
  int occurrence;
  std::string answer;
};
// Runs the unedited session once to learn which answer belongs to which question. Edits replace
// and never insert, so the places found stay valid for all of them.
std::vector<std::string> Edited(const char* session, const std::vector<Replacement>& edits) {
  std::vector<std::string> answers = Lines(ReadFile(Sessions + session + ".answers"));
  const NotedRun base = RunNoted(answers);
  for (const Replacement& r : edits) {
    int seen = 0;
    std::size_t k = 0;
    for (; k < base.questions.size(); ++k) {
      // The counter rises only when the prompt matches, because && skips it otherwise. For
      // occurrence 1 the first match compares 0 and goes on; the second compares 1 and stops.
      if (base.questions[k].Prompt.rfind(r.prompt, 0) == 0 && seen++ == r.occurrence) break;
    }
    EXPECT_LT(k, base.questions.size()) << r.prompt << " #" << r.occurrence;
    // Keeps a question that was not found, already reported above, from writing past the end of
    // the list.
    if (k < answers.size()) answers[k] = r.answer;
  }
  return answers;
}

// Observer 2 typed at observer 1's place; "n" after the first pass when once is set.
std::vector<std::string> AtOnePlace(const char* session, const std::string& latitude,
                                    const std::string& longitude, bool once) {
  // Occurrence 1 is the second time the prompt appears, which is observer 2 in the first pass.
  std::vector<Replacement> edits = {{" latitude = ", 1, latitude},
                                    {" longitude (east", 1, longitude}};
  // "n" ends the session after the first pass; the remaining answers stay unread.
  if (once) edits.push_back({"                           once more", 0, "n"});
  return Edited(session, edits);
}

// Each degenerate session says its reasons in order (a "No result" followed by the line
// that no report is written, or a refused answer) and writes no report at all.
TEST(DegenerateGeometry, EachSessionSaysWhyAndWritesNoReport) {
  struct Case {
    const char* name;
    std::vector<std::string> answers;
    std::vector<std::string> reasons;
    int status;
  };
  // 54d19m30 equals 54.325 degrees (19/60 + 30/3600 = 0.325), so the place is the same in either
  // notation. The method 1 cases supply four answers only: after the refusal the distance is asked
  // again, the answers have run out, and the session ends with status 1.
  const Case cases[] = {
      {"method 4, observers at one place", AtOnePlace(Method4, "54.325", "10.1333", true),
       {SamePlace}, 0},
      {"methods 4 and 1, observers at one place", AtOnePlace(Method4, "54.325", "10.1333", false),
       {SamePlace, SamePlace}, 0},
      {"method 3, observers at one place", AtOnePlace(Method3, "54d19m30", "10,1333", true),
       {SamePlace}, 0},
      {"methods 3 and 2, one place typed in two forms",
       AtOnePlace(Method3, "54.325", "10.1333", false), {SamePlace, SamePlace}, 0},
      {"methods 3 and 2, opposite positions of the moon",
       Edited(Method3, {{" longitude = ", 1, "342.4052157147"}, {"  latitude = ", 1, "-8.3096484745"}}),
       {Parallel, Opposite}, 0},
      {"method 1, angular distance 0", {"1", "", "", "0"}, {DistanceRange}, 1},
      {"method 1, angular distance 180", {"1", "", "", "180"}, {DistanceRange}, 1},
      {"method 1, angular distance -15", {"1", "", "", "-15"}, {DistanceRange}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NotedRun run = RunNoted(c.answers);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.files.writes, 0);
    // The heading must be absent from the console too, not just from the files.
    EXPECT_EQ(run.transcript.find("Two topocentric observations"), std::string::npos);
    const std::vector<std::string> lines = Lines(run.transcript);
    std::vector<std::string> said;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      // Without echo a line that follows an answer stands after its question's prompt.
      if (const std::size_t at = lines[k].find("No result: "); at != std::string::npos) {
        said.push_back(lines[k].substr(at));
        // The line that no report is written has to follow at once and fill its whole line. The
        // test of k + 1 guards against a reason on the last line.
        EXPECT_TRUE(k + 1 < lines.size() && lines[k + 1] == NoReport) << lines[k];
      } else if (const std::size_t at = lines[k].find(DistanceRange); at != std::string::npos) {
        said.push_back(lines[k].substr(at));
      }
    }
    // Comparing the whole lists checks the order and the number of the reasons, so a message said
    // twice fails as well.
    EXPECT_EQ(said, c.reasons);
  }
}

// A distance outside 55 to 65 Earth radii is reported as usual and then gets one line.
TEST(DegenerateGeometry, ADistanceOutsideTheMoonsOrbitGetsALineAfterTheReport) {
  const std::string check =
      "The distance lies outside 55 to 65 earth radii, where the moon's orbit runs; the answers "
      "should be checked.\n";
  // The method 3 pass of the session with observer 2's moon 1m37s of right ascension
  // further west: the lines of view meet at 52.86 Earth radii.
  const NotedRun base = RunNoted(Lines(ReadFile(Sessions + Method3 + ".answers")));
  // Only observer 2's first answer for the moon's right ascension is changed; everything else
  // stays as in the base run.
  const NotedRun near = RunNoted(Edited(Method3, {{" longitude = ", 1, "10h47m30s"}}));
  EXPECT_NE(near.transcript.find("rMoon = 52.86 rE\n"), std::string::npos);
  EXPECT_EQ(near.status, 0);
  EXPECT_EQ(base.transcript.find(check), std::string::npos);
  const std::size_t report = near.transcript.find("Two topocentric observations");
  // A report ends with two blank lines, thus three line ends in a row; adding 3 gives the place
  // directly behind it.
  const std::size_t end = near.transcript.find("\n\n\n", report) + 3;
  ASSERT_NE(report, std::string::npos);
  // Compares at exactly this place, so the line must follow the report with nothing in between.
  EXPECT_EQ(near.transcript.compare(end, check.size(), check), 0);
  // Starting one byte later passes over the line just checked and covers the rest of the session.
  EXPECT_EQ(near.transcript.find(check, end + 1), std::string::npos) << "said more than once";
  // The report file holds the report alone.
  for (const auto& [name, bytes] : near.files.files) {
    EXPECT_EQ(bytes.find("earth radii"), std::string::npos) << name;
  }
}

std::string FirstLines(const std::string& text, int count) {
  std::size_t end = 0;
  // Each search begins behind the line end found before, so the cut falls after a line end and the
  // last answer kept is a complete one.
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
    // The text up to the break must also agree, so nothing shown before the input ended may be
    // lost when the program stops.
    EXPECT_TRUE(SameText(program.out, RunInMemory(answers, false).transcript));
    EXPECT_TRUE(program.files.empty());
  }
  // With no input at all the output stops behind the first prompt and its default, without a line
  // end.
  const std::string introduction = ReadFile(Sessions + "introduction.txt");
  EXPECT_TRUE(SameText(RunProgram("").out,
                       introduction + "Which method should be used (1,2,3,4) ? (4)  (4) "));
}

TEST(EndOfInput, InMemoryTheSessionReturns1WithOneLine) {
  // Method 3 and one Enter are answered, and the next question finds nothing. The message comes
  // from the scripted terminal and therefore differs from the program's own.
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
  // popen passes on standard output only, so the redirections must lead standard error there.
  std::FILE* pipe = popen(("'" DUALSIGHT_PROGRAM "' " + redirections).c_str(), "r");
  std::string output;
  // The caller's status stays as it was, so the caller has to set it beforehand.
  if (pipe == nullptr) return output;
  // An int is needed to tell EOF from a byte of value 0xFF.
  for (int c; (c = std::fgetc(pipe)) != EOF;) output += static_cast<char>(c);
  // Called after reading to the end, so the program is not cut off while it still writes; the
  // result is a wait status that has to be unpacked.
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
  // The order of the redirections matters: "2>&1" first ties standard error to the pipe, and only
  // then is standard output sent elsewhere. Reversed, the message would vanish with the output.
  // /dev/full fails every write for lack of space, and "</" opens a directory, which cannot be
  // read as a file.
  const Case cases[] = {
      {"write error", "</dev/null 2>&1 >/dev/full",
       "dualsight: error writing standard output: No space left on device\n"},
      {"read error", "</ 2>&1 >/dev/null", "dualsight: error reading standard input: Is a directory\n"},
  };
  for (const auto& c : cases) {
    // Starts at a value the program is not expected to return, so a command that could not be
    // started fails the check of the status.
    int status = -1;
    EXPECT_EQ(ErrorsOf(c.redirections, status), c.message) << c.name;
    EXPECT_EQ(status, 1) << c.name;
  }
}

}  // namespace
