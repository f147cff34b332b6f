// The two number conversions of the terminal, and the code-page conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "terminal/ConsoleTerminal.hpp"

namespace {

// Checks the terminal's text conversions against tables of input and expected result.
// TextToInteger and TextToReal return a value with an error position, and the loops compare the
// position first and the value after it, since a refused text has no value to compare. The
// code-page tests send text through WinToDos and DosToWin, in both directions where each byte has
// a counterpart and in one direction where a question mark has to stand in.
struct IntegerCase {
  const char* name;
  std::string text;
  // Zero means the text was taken; otherwise it is the position counted from 1 at which reading
  // failed. A text that ends too early fails one past its end, so "$" gives 2 and "" gives 1.
  std::int32_t errorPos;
  std::int32_t value;  // checked only when errorPos is 0
};

TEST(TextToInteger, TableOfCases) {
  // Hexadecimal digits fill a 32-bit pattern that is then taken as signed, so $FFFFFFFF is -1.
  // Decimal texts must fit the signed range: 2147483648 fails at its tenth digit.
  const IntegerCase cases[] = {
      {"plain", "42", 0, 42},
      {"leading blank", " 12", 0, 12},
      {"plus sign", "+7", 0, 7},
      {"minus sign", "-15", 0, -15},
      {"zero", "0", 0, 0},
      {"smallest", "-2147483648", 0, INT32_MIN},
      {"largest", "2147483647", 0, INT32_MAX},
      {"one too large", "2147483648", 10, 0},
      {"one too small", "-2147483649", 11, 0},
      {"dollar hex", "$1F", 0, 31},
      {"x hex", "x1F", 0, 31},
      {"X hex lower digits", "Xff", 0, 255},
      {"0x hex", "0x1F", 0, 31},
      {"0X hex", "0X1f", 0, 31},
      {"hex all ones is -1", "$FFFFFFFF", 0, -1},
      {"hex sign bit", "$80000000", 0, INT32_MIN},
      {"hex nine digits", "$123456789", 10, 0},
      {"hex without digits", "$", 2, 0},
      {"0x without digits", "0x", 3, 0},
      {"signed hex", "-$1F", 2, 0},
      {"hex bad digit", "$1G", 3, 0},
      {"trailing blank", "12 ", 3, 0},
      {"decimal point", "3.0", 2, 0},
      {"comma", "1,000", 2, 0},
      {"empty", "", 1, 0},
      {"only blanks", "   ", 4, 0},
      {"only sign", "-", 2, 0},
      {"letter", "a1", 1, 0},
      {"blank inside", "1 2", 2, 0},
  };
  for (const auto& c : cases) {
    const IntegerText r = TextToInteger(c.text);
    EXPECT_EQ(r.ErrorPos, c.errorPos) << c.name << ": \"" << c.text << "\"";
    // Both positions must be 0 here, so a wrong position is reported once and not again as a wrong
    // value.
    if (c.errorPos == 0 && r.ErrorPos == 0) {
      EXPECT_EQ(r.Value, c.value) << c.name;
    }
  }
}

struct RealCase {
  const char* name;
  std::string text;
  std::int32_t errorPos;
  double value;
};

// Unlike an integer, a real may lack digits on either side of the point, and even a bare "." reads
// as zero; an exponent, once begun, needs at least one digit.
TEST(TextToReal, TableOfCases) {
  const RealCase cases[] = {
      {"integer", "15", 0, 15.0},
      {"fraction", "15.18", 0, 15.18},
      {"leading blank", " 2.5", 0, 2.5},
      {"plus", "+2.5", 0, 2.5},
      {"minus", "-0.25", 0, -0.25},
      {"exponent", "1e3", 0, 1000.0},
      {"capital exponent with sign", "2.5E-2", 0, 0.025},
      {"exponent with plus", "1e+2", 0, 100.0},
      {"bare point", ".", 0, 0.0},
      {"fraction only", ".5", 0, 0.5},
      {"point at end", "7.", 0, 7.0},
      {"underflow is zero", "1e-400", 0, 0.0},
      {"comma", "2,5", 2, 0.0},
      {"trailing blank", "2.5 ", 4, 0.0},
      {"only sign", "-", 2, 0.0},
      {"empty", "", 1, 0.0},
      {"only blanks", "  ", 3, 0.0},
      {"exponent without digits", "1e", 3, 0.0},
      {"exponent sign without digits", "1e-", 4, 0.0},
      {"two points", "1.5.2", 4, 0.0},
      {"letter", "abc", 1, 0.0},
      {"sign then blank", "- 1", 2, 0.0},
      {"overflow", "1e400", 2, 0.0},
  };
  for (const auto& c : cases) {
    const RealText r = TextToReal(c.text);
    EXPECT_EQ(r.ErrorPos, c.errorPos) << c.name << ": \"" << c.text << "\"";
    if (c.errorPos == 0 && r.ErrorPos == 0) {
      // This comparison tolerates a few units in the last place; exact reading is tested
      // separately in ReadsTheNearestDouble.
      EXPECT_DOUBLE_EQ(r.Value, c.value) << c.name;
    }
  }
}

TEST(TextToReal, OutOfRangeIsDecidedByTheNumbersSizeNotTheExponentsSign) {
  const std::string zeros(400, '0');
  // Still far too large although the exponent is negative.
  EXPECT_NE(TextToReal("1" + zeros + "e-1").ErrorPos, 0);
  // This is 1e400, above the largest double of about 1.8e308.
  EXPECT_NE(TextToReal("1" + zeros).ErrorPos, 0);
  // Below the smallest double without an exponent, or with a positive one: zero.
  const RealText tiny = TextToReal("0." + zeros + "1");
  EXPECT_EQ(tiny.ErrorPos, 0);
  EXPECT_EQ(tiny.Value, 0.0);
  // The 1 stands at decimal place 401, so the number is 1e-401 times 1e5, or 1e-396, which still
  // rounds to zero.
  const RealText tinyUp = TextToReal("0." + zeros + "1e+5");
  EXPECT_EQ(tinyUp.ErrorPos, 0);
  EXPECT_EQ(tinyUp.Value, 0.0);
  // The sign survives the underflow. signbit is needed because -0.0 compares equal to 0.0.
  const RealText negativeTiny = TextToReal("-1e-400");
  EXPECT_EQ(negativeTiny.ErrorPos, 0);
  EXPECT_TRUE(std::signbit(negativeTiny.Value));
  // Long texts whose value fits are read exactly.
  EXPECT_EQ(TextToReal("1" + zeros + "e-398").Value, 100.0);
  // 25 ends at decimal place 402, and the exponent 401 moves the point back to give 2.5.
  EXPECT_EQ(TextToReal("0." + zeros + "25e401").Value, 2.5);
  EXPECT_EQ(TextToReal("1e-320").Value, std::strtod("1e-320", nullptr));  // subnormal
  // An exponent of twenty nines does not fit a 64-bit integer, so it must neither wrap around nor
  // change sign while it is read.
  EXPECT_NE(TextToReal("1e99999999999999999999").ErrorPos, 0);
  EXPECT_EQ(TextToReal("1e-99999999999999999999").Value, 0.0);
}

TEST(TextToReal, ReadsTheNearestDouble) {
  // The decimal text must give exactly the double a compiler makes of the same literal.
  EXPECT_EQ(TextToReal("166.9832").Value, 166.9832);
  // 0.1 has no exact binary form, so plain equality holds only if the text is rounded to the same
  // double as the literal.
  EXPECT_EQ(TextToReal("0.1").Value, 0.1);
  EXPECT_EQ(TextToReal("-7.9741e0").Value, -7.9741);
}

struct CodePageCase {
  const char* name;
  std::string windows;  // Windows Western code page bytes
  std::string utf8;
};

TEST(CodePage, BothDirectionsOnTheSameTable) {
  // One Windows byte becomes one to three UTF-8 bytes: 0x80 turns into E2 82 AC, and back again.
  const CodePageCase cases[] = {
      {"ascii", "Kiel+Bonn(4).txt", "Kiel+Bonn(4).txt"},
      {"umlauts", "K\xF6ln Z\xFCrich \xC4\xD6\xDC\xE4\xDF", "K\xC3\xB6ln Z\xC3\xBCrich \xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\x9F"},
      {"degree sign", "12\xB0", "12\xC2\xB0"},
      {"euro sign", "\x80", "\xE2\x82\xAC"},
      {"typographic quotes", "\x93x\x94", "\xE2\x80\x9Cx\xE2\x80\x9D"},
      {"y with diaeresis", "\xFF\x9F", "\xC3\xBF\xC5\xB8"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WinToDos(c.windows), c.utf8) << c.name;
    EXPECT_EQ(DosToWin(c.utf8), c.windows) << c.name;
  }
}

TEST(CodePage, WhatTheWindowsCodePageCannotHoldBecomesQuestionMark) {
  // The expected Windows text comes first in each row. A whole character gives one question mark
  // however many bytes it has, while an ASCII byte after a broken sequence is kept. Literals are
  // split as in "\xB1" "b" because b would otherwise be read as another hexadecimal digit.
  const CodePageCase cases[] = {
      {"greek letter", "a?b", "a\xCE\xB1" "b"},
      {"cjk", "?", "\xE6\x97\xA5"},
      {"emoji (four bytes)", "?", "\xF0\x9F\x98\x80"},
      {"stray continuation byte", "?x", "\x80x"},
      {"cut sequence at end", "x?", "x\xC3"},
      {"lead byte followed by ascii", "?a", "\xC3" "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(DosToWin(c.utf8), c.windows) << c.name;
  // Bytes the code page leaves undefined have no character to show.
  EXPECT_EQ(WinToDos("\x81\x8D\x8F\x90\x9D"), "?????");
}

}  // namespace
