// ConsoleTerminal: the line-oriented terminal both programs talk through, and its console form.
// The terminal is one small interface (write a text, write a line, read a line with a
// default, read a character with a default, and the two number conversions of
// astro/NumberText); the console implements it here, the window of platefit implements
// it too, and the prompted readers (Prompts) are written once against it.
// Texts are 8-bit strings; the programs' own texts are in the Windows Western code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "astro/NumberText.hpp"

// The error signal of the readers: BEL, written without a line end.
constexpr char Bell = '\a';

// ---- The terminal interface --------------------------------------------------------
// Thrown by a terminal whose input has ended or failed: the dialogue cannot go on.
class TerminalClosed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  virtual void WriteText(const std::string& text) = 0;
  virtual void WriteLine(const std::string& text) = 0;
  // Prompted line with a default: value is the default on entry and the answer on return.
  virtual void ReadText(const std::string& prompt, std::string& value) = 0;
  // ReadText on the one-character text of ch; ch becomes the answer's last character
  // (an empty answer leaves ch as it was).
  virtual void ReadChar(const std::string& prompt, char& ch);
  IntegerText TextToInteger(const std::string& text) const { return ::TextToInteger(text); }
  RealText TextToReal(const std::string& text) const { return ::TextToReal(text); }
};

// The longest answer a terminal takes, in bytes (its line end not counted). A longer line
// is not taken: the terminal says so with AnswerTooLong (a line of its own, no BEL) and
// asks the question again. The console keeps no more of such a line than this while it
// reads the rest, so that an endless line cannot fill the memory.
constexpr std::size_t LongestAnswer = 4096;
extern const char* const AnswerTooLong;

// ---- Code pages --------------------------------------------------------------------
// This console speaks UTF-8. WinToDos turns Windows-code-page text into UTF-8 for
// display; DosToWin turns typed UTF-8 into the Windows code page ('?' for a character
// it cannot hold).
std::string WinToDos(const std::string& text);
std::string DosToWin(const std::string& text);
// The code page's one table, for the window's texts too: the Unicode code point of a
// byte, where the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) stand for the control code points of their own value; and back, the byte of a
// code point (those five control code points included), or -1 when the code page has
// none.
char32_t CodePageToUnicode(unsigned char byte);
int UnicodeToCodePage(char32_t codePoint);

// ---- The console -------------------------------------------------------------------
// Standard input and output as line streams. Lines written end in LF. ReadText writes
// WinToDos(prompt) and, for a non-empty default, " (" + default + ") ", then reads one
// line; an empty line keeps the default; a line longer than LongestAnswer is refused and
// the question asked again. End of input or an I/O error throws TerminalClosed.
class ConsoleTerminal : public Terminal {
 public:
  ConsoleTerminal(std::FILE* in = stdin, std::FILE* out = stdout);
  void WriteText(const std::string& text) override;
  void WriteLine(const std::string& text) override;
  void ReadText(const std::string& prompt, std::string& value) override;

 private:
  void Put(const std::string& bytes);
  // One line without its line end, at most LongestAnswer + 1 bytes of it kept.
  std::string ReadLine();
  std::FILE* in_;
  std::FILE* out_;
};
