/*
 * Reads integers and reals from text with exact error positions, and writes numbers as padded
 * fields. The readers walk an index through the text and stop at the first character that does not
 * fit. TextToReal checks the syntax itself and leaves only the conversion to std::from_chars. The
 * writers let std::to_chars produce the digits, and the fields of fixed width then pass through
 * RightAligned.
 */
#include "astro/NumberText.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

// ---- Reading ----------------------------------------------------------------------

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 1-based position of index i.
std::int32_t Position(std::size_t i) { return static_cast<std::int32_t>(i + 1); }

}  // namespace

IntegerText TextToInteger(const std::string& text) {
  IntegerText result;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;

  // Hexadecimal: '$', 'x', 'X', "0x" or "0X", then up to eight digits.
  std::size_t hexStart = std::string::npos;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hexStart = i + 1;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hexStart = i + 2;
  }
  // The digits fill a 32-bit pattern that is then read as signed, so "$FFFFFFFF" gives -1. A sign
  // is not accepted before the prefix: "-$10" falls to the decimal branch and fails at position 2.
  if (hexStart != std::string::npos) {
    std::uint32_t pattern = 0;
    std::size_t j = hexStart;
    for (; j < n; ++j) {
      const int digit = HexDigitValue(text[j]);
      // A ninth digit is an error at its own position, even when the digits before it are zeros.
      if (digit < 0 || j - hexStart == 8) {
        result.ErrorPos = Position(j);
        return result;
      }
      pattern = (pattern << 4) | static_cast<std::uint32_t>(digit);
    }
    if (j == hexStart) {
      result.ErrorPos = Position(j);
      return result;
    }
    result.Value = static_cast<std::int32_t>(pattern);
    return result;
  }

  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t digitsStart = i;
  // Accumulate the magnitude; the negative range holds one more value than the positive.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t magnitude = 0;
  for (; i < n; ++i) {
    if (!IsDigit(text[i])) {
      result.ErrorPos = Position(i);
      return result;
    }
    magnitude = magnitude * 10 + (text[i] - '0');
    // Testing after each digit stops at the first excess, long before the 64-bit magnitude could
    // overflow. The error points at the digit that went over, and "-2147483648" still passes.
    if (magnitude > limit) {
      result.ErrorPos = Position(i);
      return result;
    }
  }
  if (i == digitsStart) {
    result.ErrorPos = Position(i);
    return result;
  }
  result.Value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return result;
}

RealText TextToReal(const std::string& text) {
  RealText result;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;

  // The number is rebuilt in a plain form that std::from_chars reads the same in every
  // locale: [-]digits[.digits][e[-]digits].
  std::string plain;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  const std::size_t mantissaStart = i;
  std::size_t integerDigits = 0;
  while (i < n && IsDigit(text[i])) {
    plain += text[i++];
    ++integerDigits;
  }
  bool point = false;
  std::string fraction;
  if (i < n && text[i] == '.') {
    point = true;
    ++i;
    while (i < n && IsDigit(text[i])) fraction += text[i++];
  }
  if (!point && integerDigits == 0) {
    // Nothing of a number here: the text stops too early or holds a stray character.
    result.ErrorPos = Position(i);
    return result;
  }
  // std::from_chars gets a digit before the point: ".5" becomes "0.5". For "5." the point is
  // dropped, since fraction stays empty.
  if (integerDigits == 0) plain += '0';

  // Decimal exponent of the leading digit, to tell overflow from underflow below.
  std::int64_t magnitude = 0;
  const std::size_t firstNonZero = plain.find_first_of("123456789");
  if (firstNonZero != std::string::npos) {
    // plain still holds only the sign and the integer part here, so this must run before the
    // fraction is appended. "-123" gives 4 - 1 - 1 = 2; "0.005" gives -2 - 1 = -3.
    magnitude = static_cast<std::int64_t>(plain.size() - firstNonZero) - 1;
  } else {
    const std::size_t fractionNonZero = fraction.find_first_of("123456789");
    if (fractionNonZero != std::string::npos) {
      magnitude = -static_cast<std::int64_t>(fractionNonZero) - 1;
    }
  }
  if (!fraction.empty()) plain += '.' + fraction;

  std::size_t exponentPos = std::string::npos;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    exponentPos = i;
    plain += 'e';
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      if (negativeExponent) plain += '-';
      ++i;
    }
    const std::size_t exponentDigits = i;
    std::int64_t exponent = 0;
    while (i < n && IsDigit(text[i])) {
      // The cap keeps a very long exponent from overflowing the 64-bit count. plain still receives
      // each digit, so the conversion sees the exponent as typed.
      if (exponent < 1000000000) exponent = exponent * 10 + (text[i] - '0');
      plain += text[i++];
    }
    if (i == exponentDigits) {
      result.ErrorPos = Position(i);
      return result;
    }
    magnitude += negativeExponent ? -exponent : exponent;
  }
  if (i < n) {
    result.ErrorPos = Position(i);
    return result;
  }

  double value = 0.0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // std::from_chars reports overflow and underflow with the same code and leaves value unset, so
  // the decimal exponent decides. "1e400" has 400 and fails at the 'e', position 2; "1e-400" has
  // -400 and becomes 0, with the sign kept for negative input.
  if (ec == std::errc::result_out_of_range) {
    if (magnitude >= 0) {
      // Too large for a double.
      result.ErrorPos = Position(exponentPos != std::string::npos ? exponentPos : mantissaStart);
      return result;
    }
    value = plain[0] == '-' ? -0.0 : 0.0;
  } else if (ec != std::errc() || end != plain.data() + plain.size()) {
    result.ErrorPos = Position(mantissaStart);
    return result;
  }
  result.Value = value;
  return result;
}

// ---- Writing ----------------------------------------------------------------------

namespace {

std::string RightAligned(std::string field, int width) {
  // Only adds blanks; a field already as long as width is returned unchanged, never cut.
  if (static_cast<int>(field.size()) < width) field.insert(0, width - field.size(), ' ');
  return field;
}

}  // namespace

std::string FixedField(double value, int width, int decimals) {
  decimals = std::max(decimals, 0);
  // Enough for the 309 digits of the largest double, its sign, point and decimals.
  std::string field(static_cast<std::size_t>(decimals) + 320, '\0');
  const auto [end, ec] = std::to_chars(field.data(), field.data() + field.size(), value,
                                       std::chars_format::fixed, decimals);
  // std::to_chars writes no terminator, so the buffer is cut to the characters written.
  field.resize(ec == std::errc() ? static_cast<std::size_t>(end - field.data()) : 0);
  return RightAligned(std::move(field), width);
}

std::string IntegerField(std::int64_t value, int width) {
  char buffer[24];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return RightAligned(std::string(buffer, ec == std::errc() ? end : buffer), width);
}

std::string WidthDecimalsField(double value, double format) {
  const double whole = std::trunc(format);
  const int w = static_cast<int>(std::clamp(whole, 0.0, 1000.0));
  // Rounding absorbs the binary error of the fraction: 8.3 gives w = 8 and d = 3, hence a field 8
  // + 3 + 2 = 13 wide.
  const long d = std::lround((format - whole) * 10.0);
  if (d < 1) return FixedField(std::round(value) + 0.0, w, 0);  // + 0.0: no "-0"
  return FixedField(value, w + static_cast<int>(d) + 2, static_cast<int>(d));
}

std::string ShortestText(double value) {
  char text[40];
  const auto end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}
