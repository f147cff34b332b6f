// The number fields of NumberText: tables of cases, and the C library's printf in the
// "C" locale as the independent truth over many values, widths and decimals.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "astro/NumberText.hpp"

namespace {

// Compares the text of the number fields with literal strings and with snprintf, which this helper
// wraps. The format must take a width, a precision and a double, in that order. Tables cover the
// edge cases of the three field functions, and a random sweep then holds FixedField to snprintf
// over many values, widths and decimals.
std::string Printf(const char* format, int width, int decimals, double value) {
  // The longest text requested here is the largest double, 309 digits without decimals, so nothing
  // is truncated.
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, format, width, decimals, value);
  return buffer;
}

TEST(FixedField, TableOfCases) {
  struct Case {
    const char* name;
    double value;
    int width, decimals;
    std::string expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"padded", 60.2, 6, 2, " 60.20"},
      {"exact width", 123.456, 7, 3, "123.456"},
      {"longer than the width is written whole", 123456.5, 3, 1, "123456.5"},
      {"no decimals", 2.5, 4, 0, "   2"},  // half to even, as printf
      {"half to even on the binary value", 0.125, 0, 2, "0.12"},
      {"binary value above the half", 2.675, 0, 2, "2.67"},
      {"negative", -1.005, 7, 3, " -1.005"},
      {"negative zero keeps its sign", -0.0001, 6, 2, " -0.00"},
      {"zero width", 3.0, 0, 1, "3.0"},
      {"largest double", std::numeric_limits<double>::max(), 5, 0,
       Printf("%*.*f", 5, 0, std::numeric_limits<double>::max())},
      {"many decimals", 1.0 / 3.0, 0, 40, Printf("%*.*f", 0, 40, 1.0 / 3.0)},
      {"infinity", inf, 5, 2, "  inf"},
      {"minus infinity", -inf, 5, 2, " -inf"},
      {"not a number", std::nan(""), 4, 1, " nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(FixedField(c.value, c.width, c.decimals), c.expected) << c.name;
}

TEST(FixedField, AsPrintfInTheCLocale) {
  // Passing nullptr only queries the locale. snprintf takes its decimal point from LC_NUMERIC, so
  // under another locale the comparison would prove nothing.
  ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  // The fixed seed makes a failure repeatable with the same build.
  std::mt19937_64 random(20090503);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-12, 40), width(0, 30), decimals(0, 17);
  int cases = 0;
  for (int i = 0; i < 200000; ++i) {
    // Scaling by a random power of two spreads the magnitudes from tiny fractions up to 2^40,
    // about 1.1e12, with both signs.
    const double value = std::ldexp(mantissa(random), exponent(random));
    const int w = width(random), d = decimals(random);
    ASSERT_EQ(FixedField(value, w, d), Printf("%*.*f", w, d, value)) << value << " " << w << " " << d;
    ++cases;
  }
  // Reached only when no case differed, because ASSERT_EQ leaves the test at the first mismatch.
  std::printf("FixedField against printf: %d cases, none differ\n", cases);
}

TEST(IntegerField, TableOfCases) {
  struct Case {
    std::int64_t value;
    int width;
    std::string expected;
  };
  // INT64_MIN has no positive counterpart in 64 bits, so negating it before writing the digits
  // would overflow. INT64_MAX has 19 digits and gets one space at width 20.
  const Case cases[] = {
      {42, 5, "   42"},
      {-7, 3, " -7"},
      {0, 1, "0"},
      {123456, 2, "123456"},
      {INT64_MIN, 0, "-9223372036854775808"},
      {INT64_MAX, 20, " 9223372036854775807"},
  };
  for (const Case& c : cases) EXPECT_EQ(IntegerField(c.value, c.width), c.expected) << c.value;
}

TEST(WidthDecimalsField, TableOfCases) {
  struct Case {
    const char* name;
    double value, format;
    std::string expected;
  };
  // The format number packs two values: 4.2 means w = 4 and d = 2, giving a field of 4 + 2 + 2 = 8
  // characters. With d = 0 the width is w alone and halves round away from zero, so 2.5 becomes 3
  // where FixedField gives 2. With decimals a tie goes to even, as -12.25 becomes -12.2.
  const Case cases[] = {
      {"w.0 rounds half away from zero", 2.5, 4.0, "   3"},
      {"w.0 of a negative half", -2.5, 4.0, "  -3"},
      {"w.0 writes no negative zero", -0.4, 3.0, "  0"},
      {"w.d is width w + d + 2", 3.14159, 4.2, "    3.14"},
      {"one decimal, exactly the width", -12.25, 2.1, "-12.2"},
      {"longer than the width", 1234567.0, 3.1, "1234567.0"},
      {"width taken as at least 0", 7.0, -3.0, "7"},
      {"width taken as at most 1000", 1.0, 5000.0, std::string(999, ' ') + "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(WidthDecimalsField(c.value, c.format), c.expected) << c.name;
}

}  // namespace
