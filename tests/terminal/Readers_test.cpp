// The console terminal and the prompted readers, run on real FILE* streams: every
// test compares the whole output that the console wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "astro/Mathe.hpp"
#include "terminal/KernDos.hpp"
#include "terminal/ModulDos.hpp"
#include "terminal/ScriptedTerminal.hpp"

namespace {

std::FILE* FileWith(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

std::string Contents(std::FILE* f) {
  std::rewind(f);
  std::string s;
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  return s;
}

// Runs body on a console whose input is the given bytes; returns what it wrote.
std::string OnConsole(const std::string& input, const std::function<void(Terminal&)>& body) {
  std::FILE* in = FileWith(input);
  std::FILE* out = std::tmpfile();
  {
    ConsoleTerminal console(in, out);
    body(console);
  }
  std::string written = Contents(out);
  std::fclose(in);
  std::fclose(out);
  return written;
}

const double Degree = RadiansPerDegree;

TEST(ConsoleTerminal, ReadTextShowsTheDefaultAndKeepsItOnEmptyAnswer) {
  std::string value = "5";
  const std::string out = OnConsole("\n", [&](Terminal& t) { t.ReadText("Day: ", value); });
  EXPECT_EQ(out, "Day:  (5) ");
  EXPECT_EQ(value, "5");
}

TEST(ConsoleTerminal, ReadTextWithoutDefaultShowsNoParentheses) {
  std::string value;
  const std::string out = OnConsole("\n", [&](Terminal& t) { t.ReadText("Name: ", value); });
  EXPECT_EQ(out, "Name: ");
  EXPECT_EQ(value, "");
}

TEST(ConsoleTerminal, AnswersAreKeptExactlyAsTyped) {
  std::string blank = "Kiel";
  std::string umlaut;
  std::string crlf;
  const std::string out = OnConsole(" \nK\xC3\xB6ln  \nBonn\r\n", [&](Terminal& t) {
    t.ReadText("a ", blank);
    t.ReadText("b ", umlaut);
    t.ReadText("c ", crlf);
  });
  EXPECT_EQ(out, "a  (Kiel) b c ");
  EXPECT_EQ(blank, " ");  // one blank is an answer, not an empty line
  EXPECT_EQ(umlaut, "K\xC3\xB6ln  ");
  EXPECT_EQ(crlf, "Bonn");
}

TEST(ConsoleTerminal, PromptIsConvertedToUtf8ButDefaultIsShownAsStored) {
  std::string value = "Z\xC3\xBCrich";
  const std::string out =
      OnConsole("\n", [&](Terminal& t) { t.ReadText("Gr\xFC\xDF" "e 12\xB0", value); });
  EXPECT_EQ(out, "Gr\xC3\xBC\xC3\x9F" "e 12\xC2\xB0 (Z\xC3\xBCrich) ");
}

TEST(ConsoleTerminal, WriteLineAndWriteTextAreUnchangedBytes) {
  const std::string out = OnConsole("", [&](Terminal& t) {
    t.WriteText("a\xB0");
    t.WriteLine("");
    t.WriteLine("line");
    t.WriteText(std::string(1, Bell));
  });
  EXPECT_EQ(out, "a\xB0\nline\n\a");
}

TEST(ConsoleTerminal, LastLineWithoutLineEndCounts) {
  std::string value;
  OnConsole("last", [&](Terminal& t) { t.ReadText("? ", value); });
  EXPECT_EQ(value, "last");
}

TEST(ConsoleTerminal, EndOfInputThrowsTerminalClosed) {
  std::string value = "keep";
  EXPECT_THROW(OnConsole("", [&](Terminal& t) { t.ReadText("? ", value); }), TerminalClosed);
  EXPECT_EQ(value, "keep");
  std::string second;
  EXPECT_THROW(OnConsole("one\n", [&](Terminal& t) {
                 t.ReadText("? ", second);
                 t.ReadText("? ", second);
               }),
               TerminalClosed);
  EXPECT_EQ(second, "one");
}

TEST(ConsoleTerminal, WriteErrorThrowsTerminalClosed) {
  std::FILE* in = FileWith("");
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  ConsoleTerminal console(in, full);
  EXPECT_THROW(console.WriteLine("x"), TerminalClosed);
  std::fclose(full);
  std::fclose(in);
}

struct CharCase {
  const char* name;
  char start;
  std::string answer;
  char expected;
  std::string shown;
};

TEST(ReadChar, LastCharacterOfTheAnswerCounts) {
  const CharCase cases[] = {
      {"empty keeps default", 'y', "", 'y', "again?  (y) "},
      {"one character", 'y', "n", 'n', "again?  (y) "},
      {"no gives o", 'y', "no", 'o', "again?  (y) "},
      {"12 gives 2", '4', "12", '2', "again?  (4) "},
      {"capital N is N", 'y', "N", 'N', "again?  (y) "},
  };
  for (const auto& c : cases) {
    char ch = c.start;
    const std::string out =
        OnConsole(c.answer + "\n", [&](Terminal& t) { t.ReadChar("again? ", ch); });
    EXPECT_EQ(ch, c.expected) << c.name;
    EXPECT_EQ(out, c.shown) << c.name;
  }
}

TEST(ReadReal, CommaIsTheDecimalPointButTheTextStaysAsTyped) {
  std::string text;
  double value = 0.0;
  const std::string out = OnConsole("1,5\n\n", [&](Terminal& t) {
    ReadReal(t, "r = ", text, value);
    EXPECT_EQ(text, "1,5");
    EXPECT_DOUBLE_EQ(value, 1.5);
    value = 0.0;
    ReadReal(t, "r = ", text, value);
  });
  EXPECT_EQ(out, "r = r =  (1,5) ");
  EXPECT_DOUBLE_EQ(value, 1.5);
}

TEST(ReadReal, WrongTextBeepsAndBecomesTheNextDefault) {
  std::string text = "15.18";
  double value = 0.0;
  const std::string out = OnConsole("1.5.2\n\n2\n", [&](Terminal& t) {
    ReadReal(t, "r = ", text, value);
  });
  EXPECT_EQ(out, "r =  (15.18) \ar =  (1.5.2) \ar =  (1.5.2) ");
  EXPECT_EQ(text, "2");
  EXPECT_DOUBLE_EQ(value, 2.0);
}

TEST(ReadReal, EmptyDefaultAndEmptyAnswerBeeps) {
  std::string text;
  double value = 0.0;
  const std::string out =
      OnConsole("\n\n-3e1\n", [&](Terminal& t) { ReadReal(t, "r = ", text, value); });
  EXPECT_EQ(out, "r = \ar = \ar = ");
  EXPECT_DOUBLE_EQ(value, -30.0);
}

TEST(ReadInteger, RejectsPointAndCommaAcceptsLeadingBlank) {
  std::string text;
  std::int32_t value = 0;
  const std::string out =
      OnConsole("3.0\n1,000\n 42\n", [&](Terminal& t) { ReadInteger(t, "n = ", text, value); });
  EXPECT_EQ(out, "n = \an =  (3.0) \an =  (1,000) ");
  EXPECT_EQ(value, 42);
  EXPECT_EQ(text, " 42");
}

TEST(ReadAngle, OneAttemptWithoutBeep) {
  std::string text;
  double value = 1.0;
  bool ok = true;
  const std::string out = OnConsole("\n11h07m56s\n", [&](Terminal& t) {
    ReadAngle(t, "ra = ", text, value, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(value, 0.0);
    ReadAngle(t, "ra = ", text, value, ok);
  });
  EXPECT_EQ(out, "ra = ra = ");
  EXPECT_TRUE(ok);
  EXPECT_NEAR(value, (11.0 + 7.0 / 60.0 + 56.0 / 3600.0) * 15.0 * Degree, 1e-15);
  EXPECT_EQ(text, "11h07m56s");
}

TEST(ScriptedTerminal, WritesTheSameTranscriptAsTheConsole) {
  const std::string answers = "x\n\n1,5\n7\n\n";
  auto dialogue = [](Terminal& t) {
    std::string text = "d";
    double value = 0.0;
    char ch = 'y';
    t.WriteLine("head \xB0");
    ReadReal(t, "r \xFC ", text, value);
    t.ReadChar("c ", ch);
    std::string angle;
    bool ok = false;
    ReadAngle(t, "a ", angle, value, ok);
  };
  const std::string console = OnConsole(answers, dialogue);
  ScriptedTerminal scripted = ScriptedTerminal::FromStream(answers);
  dialogue(scripted);
  EXPECT_EQ(scripted.Transcript(), console);
  EXPECT_EQ(scripted.AnswersUsed(), 5u);
  EXPECT_THROW(dialogue(scripted), TerminalClosed);
}

}  // namespace
