// Prompts: the prompted value readers, written once against the terminal interface.
// Each works on a pair held by the caller: the text (the default shown, and the answer
// kept exactly as typed) and the converted value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "terminal/ConsoleTerminal.hpp"

// ---- Plain readers ------------------------------------------------------------------
// Asks until the text is a real number (a comma counts as the decimal point); a wrong
// text is answered with BEL and becomes the default of the next attempt.
void ReadReal(Terminal& terminal, const std::string& prompt, std::string& text, double& value);
// Asks until the text is a 32-bit integer; BEL after a wrong text.
void ReadInteger(Terminal& terminal, const std::string& prompt, std::string& text,
                 std::int32_t& value);
// One attempt: ok tells whether the text was an angle (value in radians). No BEL.
void ReadAngle(Terminal& terminal, const std::string& prompt, std::string& text, double& value,
               bool& ok);

// ---- Checked readers ----------------------------------------------------------------
// A checked reader asks until an answer is taken. A refused answer is told in one line
// written with WriteLine, after BEL for reals and integers (angles and choices never
// beep); the caller gives every text in the session's language and in the terminal's
// code page, and an empty text refuses without a line. A refused text is never offered
// back: the next attempt shows the text that the field held on entry.

// Judges a converted value: an empty text takes it, any other is the line that refuses it.
using RealCheck = std::function<std::string(double value)>;
using IntegerCheck = std::function<std::string(std::int32_t value)>;

struct RealRule {
  std::string Unreadable;  // said when the text is no number
  RealCheck Check;         // none: every number is taken
};
struct IntegerRule {
  std::string Unreadable;  // said when the text is no 32-bit integer
  IntegerCheck Check;      // none: every integer is taken
};
// Judges a typed text: an empty text takes it, any other is the line that refuses it.
using TextCheck = std::function<std::string(const std::string& text)>;
struct TextRule {
  TextCheck Check;         // none: every text is taken
};
struct AngleRule {
  std::string Unreadable;  // said when the text is no angle: name the forms with examples
  RealCheck Check;         // judges the angle in radians; none: every angle is taken
};

// Checks that take low <= value <= high and refuse everything else (NaN too) with message.
RealCheck RealWithin(double low, double high, const std::string& message);
IntegerCheck IntegerWithin(std::int32_t low, std::int32_t high, const std::string& message);
// For angles: the bounds in degrees, the angle judged in radians.
RealCheck DegreesWithin(double lowDegrees, double highDegrees, const std::string& message);
// Refuses with message a text that holds a control character (bytes 0 to 31 and 127:
// NUL, tab, escape and the like), so that names stay printable in files and on screens.
TextCheck WithoutControlCharacters(const std::string& message);

// The longest name taken, in bytes as typed: two place names and the rest of a report's
// or results file's name (date, time, method, observer) stay within the 255 bytes a file
// name may have.
constexpr std::size_t LongestName = 100;
// Refuses with message a text longer than limit bytes.
TextCheck AtMostBytes(std::size_t limit, const std::string& message);

void ReadReal(Terminal& terminal, const std::string& prompt, std::string& text, double& value,
              const RealRule& rule);
void ReadInteger(Terminal& terminal, const std::string& prompt, std::string& text,
                 std::int32_t& value, const IntegerRule& rule);
// Asks until the rule takes the text (an empty answer keeps the default, which is judged
// too). No BEL.
void ReadText(Terminal& terminal, const std::string& prompt, std::string& text,
              const TextRule& rule);
// Asks until the text is an angle that the rule takes (value in radians). No BEL.
void ReadAngle(Terminal& terminal, const std::string& prompt, std::string& text, double& value,
               const AngleRule& rule);
// Asks for one character (ch is the default on entry and the answer on return) until the
// answer is one of allowed, typed alone or kept by an empty answer; anything else (several
// characters, another one) is refused with the line refusal. No BEL.
void ReadChoice(Terminal& terminal, const std::string& prompt, char& ch,
                const std::string& allowed, const std::string& refusal);
