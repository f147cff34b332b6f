// The console terminal and the prompted readers, run on real FILE* streams: every
// test compares the whole output that the console wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "astro/Vectors.hpp"
#include "terminal/ConsoleTerminal.hpp"
#include "terminal/Prompts.hpp"
#include "terminal/ScriptedTerminal.hpp"

namespace {

// Plays typed answers to the console and compares all that it writes, along with the text and
// value each reader leaves behind. OnConsole carries the flow: FileWith turns the answers into an
// input stream, the body talks to a ConsoleTerminal, and Contents reads the output back. The plain
// number readers offer a refused text as the next default, whereas the readers given a rule keep
// the old default and print the caller's line. Since the readers take a Terminal reference, the
// last test can run one dialogue on the console and on the scripted terminal and compare the two.
std::FILE* FileWith(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  // Going back to the start also permits the switch from writing to reading, which C requires on a
  // stream open for both.
  std::rewind(f);
  return f;
}

std::string Contents(std::FILE* f) {
  // Rewinding writes out what is still buffered before the first byte is read.
  std::rewind(f);
  std::string s;
  // c is an int so that the byte 0xFF stays distinct from EOF; it is narrowed after the test.
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  return s;
}

// Runs body on a console whose input is the given bytes; returns what it wrote.
std::string OnConsole(const std::string& input, const std::function<void(Terminal&)>& body) {
  std::FILE* in = FileWith(input);
  std::FILE* out = std::tmpfile();
  {
    // The console lives in its own block, so it is gone before its streams are read back and
    // closed. An exception from the body passes through to the caller, which is how the
    // end-of-input tests see TerminalClosed.
    ConsoleTerminal console(in, out);
    body(console);
  }
  std::string written = Contents(out);
  std::fclose(in);
  std::fclose(out);
  return written;
}

// The readers return angles in radians, while the expected values below are written in degrees and
// multiplied by this.
const double Degree = RadiansPerDegree;

// The prompt's own trailing blank is followed by " (5) ", hence the two blanks in the expected
// output. The typed line end does not show up, because the input is a file and nothing echoes it.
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
  // Three lines answer three prompts: a single blank, a name with two trailing blanks, and a line
  // ending in CR LF, whose CR is dropped with the line end.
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
  // The prompt is held in the Windows code page and converted on output. The default is UTF-8
  // already and would be garbled by a second conversion.
  const std::string out =
      OnConsole("\n", [&](Terminal& t) { t.ReadText("Gr\xFC\xDF" "e 12\xB0", value); });
  EXPECT_EQ(out, "Gr\xC3\xBC\xC3\x9F" "e 12\xC2\xB0 (Z\xC3\xBCrich) ");
}

// Unlike a prompt, this text is not converted: the byte 0xB0 comes out as it went in. WriteLine
// adds the line end and WriteText does not.
TEST(ConsoleTerminal, WriteLineAndWriteTextAreUnchangedBytes) {
  const std::string out = OnConsole("", [&](Terminal& t) {
    t.WriteText("a\xB0");
    t.WriteLine("");
    t.WriteLine("line");
    t.WriteText(std::string(1, Bell));
  });
  EXPECT_EQ(out, "a\xB0\nline\n\a");
}

// End of input closes the terminal only when no byte came before it; "last" without a line end is
// still an answer.
TEST(ConsoleTerminal, LastLineWithoutLineEndCounts) {
  std::string value;
  OnConsole("last", [&](Terminal& t) { t.ReadText("? ", value); });
  EXPECT_EQ(value, "last");
}

TEST(ConsoleTerminal, EndOfInputThrowsTerminalClosed) {
  std::string value = "keep";
  // The exception leaves the caller's value as it was.
  EXPECT_THROW(OnConsole("", [&](Terminal& t) { t.ReadText("? ", value); }), TerminalClosed);
  EXPECT_EQ(value, "keep");
  std::string second;
  // The first read takes "one" and the second finds nothing, so the exception must not disturb the
  // answer already stored.
  EXPECT_THROW(OnConsole("one\n", [&](Terminal& t) {
                 t.ReadText("? ", second);
                 t.ReadText("? ", second);
               }),
               TerminalClosed);
  EXPECT_EQ(second, "one");
}

TEST(ConsoleTerminal, WriteErrorThrowsTerminalClosed) {
  std::FILE* in = FileWith("");
  // Linux's /dev/full can be opened, but what is written to it fails for lack of space.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  ConsoleTerminal console(in, full);
  // A stream buffers a short line, so the failure appears only on a flush. The exception has to
  // come from WriteLine itself and not be left to the later fclose.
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

// An answer longer than one character is not refused: "no" gives 'o' and "12" gives '2'. An empty
// answer leaves the character passed in, which is also the default shown.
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
    // The value is cleared so that the second call must convert the kept text "1,5" again; Enter
    // returns the default's value, not merely its text.
    value = 0.0;
    ReadReal(t, "r = ", text, value);
  });
  EXPECT_EQ(out, "r = r =  (1,5) ");
  EXPECT_DOUBLE_EQ(value, 1.5);
}

TEST(ReadReal, WrongTextBeepsAndBecomesTheNextDefault) {
  std::string text = "15.18";
  double value = 0.0;
  // The refused "1.5.2" becomes the default, so the empty second line offers it again and earns a
  // second bell. The third line, "2", ends the loop.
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
  // Enter with no default leaves an empty text, which is no number, so the bell sounds and the
  // prompt returns without parentheses.
  const std::string out =
      OnConsole("\n\n-3e1\n", [&](Terminal& t) { ReadReal(t, "r = ", text, value); });
  EXPECT_EQ(out, "r = \ar = \ar = ");
  EXPECT_DOUBLE_EQ(value, -30.0);
}

TEST(ReadInteger, RejectsPointAndCommaAcceptsLeadingBlank) {
  std::string text;
  std::int32_t value = 0;
  // An integer takes no comma, so "1,000" is refused where ReadReal would read a decimal point.
  // The blank in " 42" is skipped by the conversion but stays in the text.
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
  // The first answer is empty and fails: the call returns with ok false and the value set to 0,
  // without asking again. Repeating the question is left to the caller.
  const std::string out = OnConsole("\n11h07m56s\n", [&](Terminal& t) {
    ReadAngle(t, "ra = ", text, value, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(value, 0.0);
    ReadAngle(t, "ra = ", text, value, ok);
  });
  EXPECT_EQ(out, "ra = ra = ");
  EXPECT_TRUE(ok);
  // An hour is 15 degrees, so 11h07m56s is about 11.1322 hours or 166.9833 degrees before it
  // becomes radians.
  EXPECT_NEAR(value, (11.0 + 7.0 / 60.0 + 56.0 / 3600.0) * 15.0 * Degree, 1e-15);
  EXPECT_EQ(text, "11h07m56s");
}

// ---- Checked readers --------------------------------------------------------------

const std::string NoNumber = "Not a number.";
const std::string OutOfRange = "Out of range.";

// One row for the checked number and angle readers. Besides the result it holds the whole
// dialogue, so a missing bell or a wrong default shows up as well.
struct CheckedCase {
  const char* name;
  std::string start;     // the field's text on entry
  std::string answers;   // the console's input
  std::string shown;     // everything the console wrote
  std::string text;      // the field's text on return
  // Holds integers too, which the integer test casts back, and degrees in the angle test.
  double value;
};

// One refusal, then the next good answer: BEL and the caller's line, and the same
// default again (the refused text is never offered back).
TEST(CheckedReadReal, RefusesWithTheCallersLineAndKeepsTheDefault) {
  // The rule has two refusals: its first line answers a text that does not convert, and the
  // check's line answers a number outside the bounds.
  const RealRule rule{NoNumber, RealWithin(0.0, 23.99, OutOfRange)};
  // The order of the two refusals shows in the large numbers: 1e400 fits no double and is "Not a
  // number.", while 1e308 converts and is then "Out of range."
  const CheckedCase cases[] = {
      {"taken at once", "20.00", "21,30\n", "t =  (20.00) ", "21,30", 21.3},
      {"Enter keeps the default", "20.00", "\n", "t =  (20.00) ", "20.00", 20.0},
      {"no number", "20.00", "21:30\n\n",
       "t =  (20.00) \aNot a number.\nt =  (20.00) ", "20.00", 20.0},
      {"nan is no number", "20.00", "nan\n\n",
       "t =  (20.00) \aNot a number.\nt =  (20.00) ", "20.00", 20.0},
      {"too large for a double", "", "1e400\n1\n", "t = \aNot a number.\nt = ", "1", 1.0},
      {"out of range", "20.00", "24\n23.99\n",
       "t =  (20.00) \aOut of range.\nt =  (20.00) ", "23.99", 23.99},
      {"1e308 is out of range", "20.00", "1e308\n0\n",
       "t =  (20.00) \aOut of range.\nt =  (20.00) ", "0", 0.0},
      {"negative", "20.00", "-5\n\n", "t =  (20.00) \aOut of range.\nt =  (20.00) ", "20.00", 20.0},
      {"empty without default", "", "\n\n2\n",
       "t = \aNot a number.\nt = \aNot a number.\nt = ", "2", 2.0},
  };
  for (const auto& c : cases) {
    std::string text = c.start;
    // No row expects -1, so a reader that returned without setting the value would be noticed.
    double value = -1.0;
    const std::string out =
        OnConsole(c.answers, [&](Terminal& t) { ReadReal(t, "t = ", text, value, rule); });
    EXPECT_EQ(out, c.shown) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_DOUBLE_EQ(value, c.value) << c.name;
  }
}

TEST(CheckedReadInteger, HexadecimalStaysAndRangeIsCheckedHoweverWritten) {
  // The range is applied to the converted number, not to its spelling: $1F is 31 and is taken, $20
  // is 32 and is refused. $FFFFFFFF converts to -1 and fails the range, but 2147483648 does not
  // convert at all.
  const IntegerRule rule{NoNumber, IntegerWithin(1, 31, OutOfRange)};
  const CheckedCase cases[] = {
      {"decimal", "3", "29\n", "d =  (3) ", "29", 29},
      {"hexadecimal", "3", "$1F\n", "d =  (3) ", "$1F", 31},
      {"0x form", "3", "0x1\n", "d =  (3) ", "0x1", 1},
      {"hexadecimal out of range", "3", "$20\n\n", "d =  (3) \aOut of range.\nd =  (3) ", "3", 3},
      {"pattern -1 out of range", "3", "$FFFFFFFF\n\n",
       "d =  (3) \aOut of range.\nd =  (3) ", "3", 3},
      {"zero", "3", "0\n\n", "d =  (3) \aOut of range.\nd =  (3) ", "3", 3},
      {"32", "3", "32\n31\n", "d =  (3) \aOut of range.\nd =  (3) ", "31", 31},
      {"a point", "3", "4.0\n4\n", "d =  (3) \aNot a number.\nd =  (3) ", "4", 4},
      {"an exponent", "3", "1e308\n\n", "d =  (3) \aNot a number.\nd =  (3) ", "3", 3},
      {"beyond 32 bits", "3", "2147483648\n\n", "d =  (3) \aNot a number.\nd =  (3) ", "3", 3},
  };
  for (const auto& c : cases) {
    std::string text = c.start;
    std::int32_t value = -1;
    const std::string out =
        OnConsole(c.answers, [&](Terminal& t) { ReadInteger(t, "d = ", text, value, rule); });
    EXPECT_EQ(out, c.shown) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(value, static_cast<std::int32_t>(c.value)) << c.name;
  }
}

// Angles never beep; the line of forms comes for a text that is no angle.
TEST(CheckedReadAngle, RefusesWithoutBeepAndKeepsTheDefault) {
  const std::string forms = "Forms: 12.5, 12d30m15s.";
  // DegreesWithin takes its bounds in degrees, although the value it checks is in radians.
  const AngleRule rule{forms, DegreesWithin(-90.0, 90.0, OutOfRange)};
  // 89d59m60s adds up to exactly 90 degrees and must pass the upper bound despite rounding. 54
  // degrees 19 minutes 30 seconds is 54 + 19/60 + 30/3600 = 54.325, and 6h is 6 times 15 degrees.
  const CheckedCase cases[] = {
      {"minus 90 taken", "", "-90\n", "lat = ", "-90", -90.0},
      {"90 in d m s", "", "89d59m60s\n", "lat = ", "89d59m60s", 90.0},
      {"UTF-8 degree sign", "", "54\xC2\xB0" "19'30\"\n", "lat = ", "54\xC2\xB0" "19'30\"",
       54.325},
      {"minus 90.5 refused", "10", "-90.5\n\n", "lat =  (10) Out of range.\nlat =  (10) ", "10",
       10.0},
      {"1e308 refused", "10", "1e308\n\n", "lat =  (10) Out of range.\nlat =  (10) ", "10", 10.0},
      {"6h is 90", "10", "6h\n", "lat =  (10) ", "6h", 90.0},
      {"no angle", "10", "12d30\n\n", "lat =  (10) Forms: 12.5, 12d30m15s.\nlat =  (10) ", "10",
       10.0},
      {"empty without default", "", "\n1\n", "lat = Forms: 12.5, 12d30m15s.\nlat = ", "1", 1.0},
  };
  for (const auto& c : cases) {
    std::string text = c.start;
    double value = -1.0;
    const std::string out =
        OnConsole(c.answers, [&](Terminal& t) { ReadAngle(t, "lat = ", text, value, rule); });
    EXPECT_EQ(out, c.shown) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_NEAR(value, c.value * Degree, 1e-15) << c.name;
  }
}

TEST(CheckedReaders, AnEmptyLineRefusesSilentlyAndNoCheckTakesEveryNumber) {
  std::string text = "5";
  double value = 0.0;
  const std::string out = OnConsole("x\n1e308\n", [&](Terminal& t) {
    // An empty rule has neither a refusal line nor a check, so "x" gets the bell alone and 1e308
    // is accepted.
    ReadReal(t, "r = ", text, value, RealRule{});
  });
  EXPECT_EQ(out, "r =  (5) \ar =  (5) ");
  EXPECT_EQ(value, 1e308);
  std::string angle;
  const std::string silent = OnConsole("north\n400\n", [&](Terminal& t) {
    ReadAngle(t, "a = ", angle, value, AngleRule{});
  });
  EXPECT_EQ(silent, "a = a = ");
  // 400 degrees is not reduced to one turn. The tolerance is wider here because near 7 radians
  // neighbouring doubles already lie about 9e-16 apart.
  EXPECT_NEAR(value, 400 * Degree, 1e-14);
}

// NaN lies in no range; the bounds are inclusive.
TEST(CheckedReaders, RangeChecks) {
  // A check returns an empty string for a value it accepts and the refusal line otherwise.
  const RealCheck real = RealWithin(-1.0, 1.0, OutOfRange);
  EXPECT_EQ(real(-1.0), "");
  EXPECT_EQ(real(1.0), "");
  EXPECT_EQ(real(1.0000001), OutOfRange);
  EXPECT_EQ(real(std::nan("")), OutOfRange);
  EXPECT_EQ(real(-HUGE_VAL), OutOfRange);
  const IntegerCheck integer = IntegerWithin(-4712, 9999, OutOfRange);
  EXPECT_EQ(integer(-4712), "");
  EXPECT_EQ(integer(-4713), OutOfRange);
  EXPECT_EQ(integer(10000), OutOfRange);
  const RealCheck degrees = DegreesWithin(-180.0, 360.0, OutOfRange);
  EXPECT_EQ(degrees(ParseAngle("-180").Value), "");
  // 24h is 360 degrees, exactly on the upper bound; the next case goes over it by a thousandth of
  // an arc second.
  EXPECT_EQ(degrees(ParseAngle("24h").Value), "");
  EXPECT_EQ(degrees(ParseAngle("360d0m0.001s").Value), OutOfRange);
  EXPECT_EQ(degrees(ParseAngle("-180d0m1").Value), OutOfRange);
}

TEST(CheckedReadText, AControlCharacterIsRefusedAndTheDefaultKept) {
  const std::string refusal = "No control characters.";
  // Text has no conversion that could fail, so the rule consists of the check alone, and a refusal
  // prints its line without a bell.
  const TextRule rule{WithoutControlCharacters(refusal)};
  struct Case {
    const char* name;
    std::string start;
    std::string answers;
    std::string shown;
    std::string text;
  };
  // The string with a NUL is built with an explicit length, since a plain literal would end at
  // that byte. Bytes 31 and 127 are refused, while 0xFF is taken, so bytes above 127 must not
  // count as negative control codes.
  const Case cases[] = {
      {"plain name", "Kiel", "Bonn\n", "n =  (Kiel) ", "Bonn"},
      {"Enter keeps the default", "Kiel", "\n", "n =  (Kiel) ", "Kiel"},
      {"empty name taken", "", "\n", "n = ", ""},
      {"UTF-8 and bytes above 127 taken", "", "K\xC3\xB6ln \xFF\n", "n = ", "K\xC3\xB6ln \xFF"},
      {"NUL", "Kiel", std::string("Ki\0el\n\n", 8), "n =  (Kiel) No control characters.\nn =  (Kiel) ",
       "Kiel"},
      {"tab", "", "a\tb\nab\n", "n = No control characters.\nn = ", "ab"},
      {"escape", "", "\x1B[2J\nx\n", "n = No control characters.\nn = ", "x"},
      {"DEL", "", "x\x7F\nx\n", "n = No control characters.\nn = ", "x"},
      {"byte 31", "", "x\x1F\nx\n", "n = No control characters.\nn = ", "x"},
  };
  for (const Case& c : cases) {
    std::string text = c.start;
    const std::string out = OnConsole(c.answers, [&](Terminal& t) { ReadText(t, "n = ", text, rule); });
    EXPECT_EQ(out, c.shown) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

TEST(ReadChoice, OnlyOneAllowedCharacterTypedAloneIsTaken) {
  struct Case {
    const char* name;
    std::string answers;
    std::string shown;
    char taken;
  };
  // The whole answer must be one allowed character. ReadChar would take the 4 out of "14"; here it
  // is refused, and the 4 in that row comes from the default on the next line.
  const Case cases[] = {
      {"Enter keeps the default", "\n", "m?  (4) ", '4'},
      {"one allowed character", "2\n", "m?  (4) ", '2'},
      {"x", "x\n\n", "m?  (4) Please answer 1, 2, 3 or 4.\nm?  (4) ", '4'},
      {"7", "7\n1\n", "m?  (4) Please answer 1, 2, 3 or 4.\nm?  (4) ", '1'},
      {"NUL", std::string("\0\n3\n", 4), "m?  (4) Please answer 1, 2, 3 or 4.\nm?  (4) ", '3'},
      {"14 is not 4", "14\n\n", "m?  (4) Please answer 1, 2, 3 or 4.\nm?  (4) ", '4'},
      {"blank and 2", " 2\n2\n", "m?  (4) Please answer 1, 2, 3 or 4.\nm?  (4) ", '2'},
  };
  for (const Case& c : cases) {
    char ch = '4';
    const std::string out = OnConsole(c.answers, [&](Terminal& t) {
      ReadChoice(t, "m? ", ch, "1234", "Please answer 1, 2, 3 or 4.");
    });
    EXPECT_EQ(out, c.shown) << c.name;
    EXPECT_EQ(ch, c.taken) << c.name;
  }
}

TEST(ScriptedTerminal, WritesTheSameTranscriptAsTheConsole) {
  // ReadReal uses three answers: "x" is refused, the empty line offers "x" again and is refused,
  // and "1,5" is taken. ReadChar then takes "7" and ReadAngle the empty line, five in all.
  const std::string answers = "x\n\n1,5\n7\n\n";
  auto dialogue = [](Terminal& t) {
    std::string text = "d";
    double value = 0.0;
    char ch = 'y';
    // The line's 0xB0 byte goes out unconverted while the 0xFC in the next prompt becomes UTF-8;
    // both terminals must make the same distinction.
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
  // The five answers are used up, so running the dialogue again ends at its first question.
  EXPECT_THROW(dialogue(scripted), TerminalClosed);
}

}  // namespace
