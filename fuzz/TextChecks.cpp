// Properties of the number and angle texts, checked against the syntax read step by step
// here and against the C library's own reading of the same text.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "astro/Vectors.hpp"
#include "fuzz/Checks.hpp"
#include "terminal/ConsoleTerminal.hpp"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Gives the index of the first character that is not a space, or the text's size if there is none.
// Tabs are not skipped and so count as misfits in the syntax walks.
std::size_t SkipBlanks(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// The syntax of a real, walked independently of TextToReal. Syntax is 0 when the text
// fits, else the 1-based position of the first character that does not fit (one past
// the end when the text stops too early). MantissaDigits tells whether any digit stood
// before the exponent.
struct RealSyntax {
  std::int32_t Misfit = 0;
  bool MantissaDigits = false;
};

RealSyntax ReadRealSyntax(const std::string& text) {
  RealSyntax s;
  const std::size_t n = text.size();
  std::size_t i = SkipBlanks(text);
  // Turns a 0-based index into the 1-based position that is compared with ErrorPos; an index equal
  // to n gives one past the end.
  const auto misfit = [&](std::size_t at) {
    s.Misfit = static_cast<std::int32_t>(at + 1);
    return s;
  };
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  bool point = false;
  while (i < n && IsDigit(text[i])) s.MantissaDigits = true, ++i;
  if (i < n && text[i] == '.') {
    point = true;
    ++i;
    while (i < n && IsDigit(text[i])) s.MantissaDigits = true, ++i;
  }
  // A point alone is enough for a mantissa, so "." and ".e5" fit, while "", "+" and "e5" stop
  // here.
  if (!point && !s.MantissaDigits) return misfit(i);
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t digits = i;
    while (i < n && IsDigit(text[i])) ++i;
    // An exponent mark needs at least one digit after its optional sign: "1e+" misfits at position
    // 4, one past its end.
    if (i == digits) return misfit(i);
  }
  if (i < n) return misfit(i);
  return s;
}

// Stricter than ==: it tells -0.0 from 0.0, and a NaN matches another with the same bits.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Makes arbitrary bytes printable for a failure message: a newline becomes \x0a. The backslash is
// escaped too, so that a typed "\x0a" cannot be mistaken for that byte. Output beyond 200
// characters is cut.
std::string Shown(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      out += c;
    } else {
      static const char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 15];
    }
    if (out.size() > 200) return out + "...";
  }
  return out;
}

std::string Failure(const char* what, const std::string& text) {
  return std::string(what) + " for \"" + Shown(text) + "\"";
}

// Two NaN values count as the same here, although == denies it, and zeros of either sign are
// equal.
bool SameAngle(const ParsedAngle& a, const ParsedAngle& b) {
  return a.Ok == b.Ok && (a.Value == b.Value || (std::isnan(a.Value) && std::isnan(b.Value)));
}

}  // namespace

// Holds TextToReal against two references: ReadRealSyntax for whether and where a text misfits,
// and strtod for the value. A misfit must be reported at the exact position, and the value is not
// looked at then.
std::string CheckTextToReal(const std::string& text) {
  const RealText got = TextToReal(text);
  const RealSyntax syntax = ReadRealSyntax(text);
  const auto size = static_cast<std::int32_t>(text.size());
  if (got.ErrorPos < 0 || got.ErrorPos > size + 1) {
    return Failure("TextToReal reports a position outside the text", text);
  }
  if (syntax.Misfit != 0) {
    if (got.ErrorPos != syntax.Misfit) {
      return Failure(("TextToReal reports position " + std::to_string(got.ErrorPos) +
                      " instead of " + std::to_string(syntax.Misfit)).c_str(),
                     text);
    }
    return {};
  }

  // The text fits the syntax: strtod reads the same characters after the blanks.
  const std::string number = text.substr(SkipBlanks(text));
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // otherwise look like an overflow.
  errno = 0;
  char* end = nullptr;
  const double plain = std::strtod(number.c_str(), &end);
  // ERANGE may also be set for numbers too close to zero; the test for infinity keeps those out,
  // so they must be accepted.
  const bool overflow = errno == ERANGE && std::isinf(plain);
  if (got.ErrorPos != 0) {
    // Overflow is the one ground on which a text of valid syntax may be rejected, as with "1e999".
    if (syntax.MantissaDigits && overflow && got.ErrorPos >= 1) return {};
    return Failure("TextToReal rejects a number of the syntax that fits a double", text);
  }
  if (!syntax.MantissaDigits) {
    // "." and ".e5" are zero; strtod reads nothing there.
    if (got.Value != 0.0) return Failure("TextToReal gives a mantissa without digits a value", text);
    return {};
  }
  // If strtod had stopped early, plain would be the value of just a part of the text and the
  // comparison below would mean nothing.
  if (end != number.c_str() + number.size()) {
    return Failure("strtod stops early in a text that TextToReal accepts", text);
  }
  if (overflow) return Failure("TextToReal accepts a number too large for a double", text);
  // Compared bit by bit, so the last digit of rounding must agree and "-0" must keep its sign.
  if (!SameBits(got.Value, plain)) {
    return Failure("TextToReal and strtod give different values", text);
  }
  return {};
}

// Walks the integer syntax itself to find the expected misfit, then compares values with the C
// library. Decimal texts may carry a sign and must fit 32 signed bits; hexadecimal ones start with
// $, x or 0x and are taken as a bit pattern.
std::string CheckTextToInteger(const std::string& text) {
  const IntegerText got = TextToInteger(text);
  const auto size = static_cast<std::int32_t>(text.size());
  if (got.ErrorPos < 0 || got.ErrorPos > size + 1) {
    return Failure("TextToInteger reports a position outside the text", text);
  }
  const std::size_t n = text.size();
  std::size_t i = SkipBlanks(text);

  std::size_t hexStart = std::string::npos;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hexStart = i + 1;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hexStart = i + 2;
  }
  std::int32_t misfit = 0;
  std::size_t j = hexStart == std::string::npos ? i : hexStart;
  if (hexStart != std::string::npos) {
    while (j < n && j - hexStart < 8 && IsHexDigit(text[j])) ++j;
    // The walk takes at most eight hexadecimal digits, the width of 32 bits, so a ninth is a
    // misfit: "$123456789" must be refused at position 10.
    if (j == hexStart || j < n) misfit = static_cast<std::int32_t>(j + 1);
  } else {
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t digits = j;
    while (j < n && IsDigit(text[j])) ++j;
    if (j == digits || j < n) misfit = static_cast<std::int32_t>(j + 1);
  }
  if (misfit != 0) {
    // A decimal number may leave the 32-bit range before the misfit: the digit that
    // leaves it is then the first that does not fit.
    if (hexStart == std::string::npos && got.ErrorPos > static_cast<std::int32_t>(i) &&
        got.ErrorPos < misfit) {
      // The prefix runs up to and including the reported character and must itself be out of
      // range. For "99999999999x" the misfit is at 12, but position 10 is accepted because
      // 9999999999 exceeds 2147483647.
      const std::string prefix = text.substr(i, static_cast<std::size_t>(got.ErrorPos) - i);
      errno = 0;
      const long long value = std::strtoll(prefix.c_str(), nullptr, 10);
      if (errno == ERANGE || value < -2147483648LL || value > 2147483647LL) return {};
    }
    if (got.ErrorPos != misfit) {
      return Failure(("TextToInteger reports position " + std::to_string(got.ErrorPos) +
                      " instead of " + std::to_string(misfit)).c_str(),
                     text);
    }
    return {};
  }

  if (hexStart != std::string::npos) {
    const unsigned long pattern = std::strtoul(text.c_str() + hexStart, nullptr, 16);
    if (got.ErrorPos != 0) return Failure("TextToInteger rejects a hexadecimal number", text);
    // The pattern is reinterpreted as a signed number, so "$FFFFFFFF" must give -1.
    if (got.Value != static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern))) {
      return Failure("TextToInteger and strtoul give different values", text);
    }
    return {};
  }
  errno = 0;
  const long long plain = std::strtoll(text.c_str() + i, nullptr, 10);
  const bool inRange = errno == 0 && plain >= -2147483648LL && plain <= 2147483647LL;
  // A value beyond 32 bits must be refused rather than wrapped: "4294967296" may not come back as
  // 0. Which digit is reported is left open here.
  if (!inRange) {
    if (got.ErrorPos == 0) return Failure("TextToInteger accepts a number beyond 32 bits", text);
    return {};
  }
  if (got.ErrorPos != 0) return Failure("TextToInteger rejects a 32-bit number", text);
  if (got.Value != plain) return Failure("TextToInteger and strtoll give different values", text);
  return {};
}

// Has no second reader for angles. Instead it changes the text in ways whose effect is known and
// compares ParseAngle's answers with each other.
std::string CheckParseAngle(const std::string& text) {
  const ParsedAngle got = ParseAngle(text);
  if (!got.Ok && !SameBits(got.Value, 0.0)) return Failure("ParseAngle fails with a value", text);
  if (got.Ok && std::isnan(got.Value)) return Failure("ParseAngle gives NaN", text);

  if (!SameAngle(ParseAngle(" " + text), got)) {
    return Failure("a leading blank changes the angle", text);
  }
  std::string points = text;
  for (char& c : points) {
    if (c == ',') c = '.';
  }
  if (!SameAngle(ParseAngle(points), got)) {
    return Failure("decimal commas and points read differently", text);
  }
  const std::size_t first = SkipBlanks(text);
  // Texts that already begin with a minus are left out, since a second sign would make another
  // syntax. The new sign goes before any leading blanks, so " 5" is tried as "- 5".
  if (first < text.size() && text[first] != '-') {
    const ParsedAngle negated = ParseAngle("-" + text);
    if (negated.Ok != got.Ok || (got.Ok && !(negated.Value == -got.Value))) {
      return Failure("a leading \"-\" does not negate the angle", text);
    }
  }
  return {};
}
