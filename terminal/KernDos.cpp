/*
 * Reads numbers from text, converts between the Windows Western code page and UTF-8, and holds a
 * prompted dialogue over two C streams. The number readers skip leading blanks, must then use up
 * the whole text, and report the 1-based position where reading failed. ReadText writes the prompt
 * through Put, which flushes it, and then reads one line; ReadChar is built on ReadText. Only the
 * prompt is converted: the default and the answer pass through as they are, so a caller that needs
 * code page text must apply DosToWin itself. Stream errors and the end of input leave as
 * TerminalClosed.
 */
#include "terminal/KernDos.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

// ---- Number text ------------------------------------------------------------------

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
  if (hexStart != std::string::npos) {
    std::uint32_t pattern = 0;
    std::size_t j = hexStart;
    for (; j < n; ++j) {
      const int digit = HexDigitValue(text[j]);
      // Eight digits fill the 32 bits, so a ninth is an error: in $123456789 it is reported at
      // position 10.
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
    // The digits are a bit pattern, not a magnitude: $FFFFFFFF gives -1.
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
    // Checked after each digit, so the 64-bit sum never overflows and the error points at the
    // digit that went too far: 2147483648 fails at position 10, while -2147483648 is accepted.
    if (magnitude > limit) {
      result.ErrorPos = Position(i);
      return result;
    }
  }
  // Empty text, blanks or a lone sign end here: the position is one past the end, 2 for a single
  // minus.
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
    // from_chars takes no leading plus, so only a minus is copied.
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
  if (integerDigits == 0) plain += '0';

  // Decimal exponent of the leading digit, to tell overflow from underflow below.
  std::int64_t magnitude = 0;
  const std::size_t firstNonZero = plain.find_first_of("123456789");
  if (firstNonZero != std::string::npos) {
    // Must run before the fraction is appended, as plain.size() still counts only the sign and the
    // integer digits: 1200 and -1200 both give 3, while 0.005 gives -3 below.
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
      // The counter stops growing at about ten digits, so a long exponent cannot overflow it;
      // plain still gets all the digits.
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
  // from_chars reports too large and too small alike, so the exponent of the leading digit
  // decides. 1e400 gives 400 and an error at its e, position 2; 1e-400 gives -400 and reads as
  // zero with the sign kept. In 0.001e400 the mantissa counts too: -3 + 400 = 397.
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

// ---- The terminal interface --------------------------------------------------------

void Terminal::ReadChar(const std::string& prompt, char& ch) {
  std::string text(1, ch);
  ReadText(prompt, text);
  // ReadText leaves the default in place on an empty line, so ch keeps its value; a longer answer
  // such as yes gives its last character, s.
  if (!text.empty()) ch = text.back();
}

// ---- Code pages --------------------------------------------------------------------

namespace {

// Unicode code points of the Windows Western code page bytes 0x80..0x9F; 0 where the
// code page defines no character.
constexpr char32_t HighControlRange[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // Three bytes reach up to 0xFFFF, enough for the table, whose highest entry is 0x2122. 0x20AC
    // becomes the bytes E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char WinCharFromCodePoint(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int k = 0; k < 32; ++k) {
    // The zero entries mark undefined bytes and must not match. Code points 0x80 to 0x9F match no
    // entry and end as a question mark.
    if (HighControlRange[k] != 0 && HighControlRange[k] == cp) return static_cast<char>(0x80 + k);
  }
  return '?';
}

}  // namespace

std::string WinToDos(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // char may be signed, which would make bytes from 0x80 up negative and spoil the range tests
    // and the table index.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else if (byte < 0xA0) {
      const char32_t cp = HighControlRange[byte - 0x80];
      AppendUtf8(out, cp != 0 ? cp : U'?');
    } else {
      AppendUtf8(out, byte);
    }
  }
  return out;
}

std::string DosToWin(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += text[i++];
      continue;
    }
    // Length and payload of a UTF-8 sequence; a malformed one counts as one unknown byte.
    std::size_t length = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      cp = lead & 0x07;
    }
    // A stray continuation byte has length 0, and a sequence cut off by the end of the text is
    // refused before its missing bytes are read.
    bool valid = length != 0 && i + length <= n;
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!valid) {
      out += '?';
      // Only the lead is skipped, so the bytes after it are looked at again: C3 41 gives a
      // question mark and then A.
      ++i;
      continue;
    }
    out += WinCharFromCodePoint(cp);
    i += length;
  }
  return out;
}

// ---- The console -------------------------------------------------------------------

ConsoleTerminal::ConsoleTerminal(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}

void ConsoleTerminal::Put(const std::string& bytes) {
  // Flushed at once: a prompt must show before the read, BEL must sound now.
  if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) ||
      std::fflush(out_) != 0) {
    throw TerminalClosed(std::string("error writing standard output: ") + std::strerror(errno));
  }
}

void ConsoleTerminal::WriteText(const std::string& text) { Put(text); }

void ConsoleTerminal::WriteLine(const std::string& text) { Put(text + '\n'); }

void ConsoleTerminal::ReadText(const std::string& prompt, std::string& value) {
  std::string shown = WinToDos(prompt);
  if (!value.empty()) shown += " (" + value + ") ";
  Put(shown);

  std::string line;
  bool gotAny = false;
  for (;;) {
    const int c = std::fgetc(in_);
    if (c == EOF) break;
    gotAny = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  // fgetc returns EOF for errors too, so ferror must tell them apart; a line read in part before
  // an error is dropped.
  if (std::ferror(in_)) {
    throw TerminalClosed(std::string("error reading standard input: ") + std::strerror(errno));
  }
  // An empty line sets gotAny and keeps the default; a last line without a line end is still
  // taken.
  if (!gotAny) throw TerminalClosed("standard input ended before the dialogue was complete");
  // An answers file written on Windows ends its lines in CR LF; the CR is no part of the answer.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!line.empty()) value = line;
}
