#include "terminal/ConsoleTerminal.hpp"

#include <cerrno>
#include <cstring>

// ---- The terminal interface --------------------------------------------------------

const char* const AnswerTooLong =
    "An answer can be at most 4096 bytes long; this one was not taken. Please type it again.";

void Terminal::ReadChar(const std::string& prompt, char& ch) {
  std::string text(1, ch);
  ReadText(prompt, text);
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
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A byte of 0x80..0x9F that the code page leaves undefined.
bool Undefined(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 && HighControlRange[byte - 0x80] == 0;
}

}  // namespace

char32_t CodePageToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0 && !Undefined(byte)) return HighControlRange[byte - 0x80];
  return byte;
}

int UnicodeToCodePage(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
  for (int k = 0; k < 32; ++k) {
    const auto byte = static_cast<unsigned char>(0x80 + k);
    if (HighControlRange[k] == codePoint || (Undefined(byte) && codePoint == byte)) return byte;
  }
  return -1;
}

std::string WinToDos(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else if (Undefined(byte)) {
      out += '?';
    } else {
      AppendUtf8(out, CodePageToUnicode(byte));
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
    bool valid = length != 0 && i + length <= n;
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!valid) {
      out += '?';
      ++i;
      continue;
    }
    // The control code points 0x80..0x9F are typed characters of no code page text.
    const int byte = cp >= 0x80 && cp < 0xA0 ? -1 : UnicodeToCodePage(cp);
    out += byte < 0 ? '?' : static_cast<char>(byte);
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

std::string ConsoleTerminal::ReadLine() {
  std::string line;
  bool gotAny = false;
  for (;;) {
    const int c = std::fgetc(in_);
    if (c == EOF) break;
    gotAny = true;
    if (c == '\n') break;
    // One byte more than an answer can hold tells a line that is too long, CR or not.
    if (line.size() <= LongestAnswer + 1) line += static_cast<char>(c);
  }
  if (std::ferror(in_)) {
    throw TerminalClosed(std::string("error reading standard input: ") + std::strerror(errno));
  }
  if (!gotAny) throw TerminalClosed("standard input ended before the dialogue was complete");
  return line;
}

void ConsoleTerminal::ReadText(const std::string& prompt, std::string& value) {
  std::string shown = WinToDos(prompt);
  if (!value.empty()) shown += " (" + value + ") ";
  for (;;) {
    Put(shown);
    std::string line = ReadLine();
    // An answers file written on Windows ends its lines in CR LF; the CR is no part of the answer.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > LongestAnswer) {
      WriteLine(AnswerTooLong);
      continue;
    }
    if (!line.empty()) value = line;
    return;
  }
}
