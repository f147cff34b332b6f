/*
 * Asks for texts, numbers, angles and single characters, and repeats the question until an answer
 * is taken. AskUntilTaken holds the one loop; each reader hands it a judge, and the checked number
 * and angle readers build theirs from a conversion and the Judge template, which applies the
 * rule's check. Refusals travel back as a string that the loop prints. The plain ReadAngle stands
 * outside this scheme: it asks once and reports success through a flag.
 */
#include "terminal/Prompts.hpp"

#include "astro/Vectors.hpp"

namespace {

// How a reader treats a refused text: the plain readers offer it back as the next
// default, the checked ones restore the text that the field held on entry.
enum class RefusedText { OfferedBack, Forgotten };

// The loop of every reader: judge returns true when the answer is taken, else sets the
// refusal line (empty: no line).
template <typename Judge>
void AskUntilTaken(Terminal& terminal, const std::string& prompt, std::string& text, bool bell,
                   RefusedText refused, Judge judge) {
  // Copied before the first question because ReadText overwrites text. If the field held "5" and
  // "abc" is refused, Forgotten shows "5" again and OfferedBack shows "abc".
  const std::string onEntry = text;
  for (;;) {
    terminal.ReadText(prompt, text);
    // Made anew on each pass: Judge and ReadText take an empty refusal as consent, so a message
    // left from the previous attempt would refuse a good answer.
    std::string refusal;
    if (judge(text, refusal)) return;
    if (bell) terminal.WriteText(std::string(1, Bell));
    if (!refusal.empty()) terminal.WriteLine(refusal);
    if (refused == RefusedText::Forgotten) text = onEntry;
  }
}

bool ConvertReal(const Terminal& terminal, const std::string& text, double& value) {
  // Only the copy gets the decimal point: "3,5" is converted as "3.5", and the caller's text keeps
  // its comma.
  std::string copy = text;
  for (char& c : copy) {
    if (c == ',') c = '.';
  }
  const RealText converted = terminal.TextToReal(copy);
  // Returning before the assignment leaves value untouched, which the plain ReadReal relies on
  // since it passes the caller's variable straight in.
  if (converted.ErrorPos != 0) return false;
  value = converted.Value;
  return true;
}

bool ConvertInteger(const Terminal& terminal, const std::string& text, std::int32_t& value) {
  const IntegerText converted = terminal.TextToInteger(text);
  if (converted.ErrorPos != 0) return false;
  value = converted.Value;
  return true;
}

// The value goes to the caller only when it is taken.
template <typename Value, typename Convert, typename Check>
bool Judge(const std::string& text, std::string& refusal, Value& value, Convert convert,
           const std::string& unreadable, const Check& check) {
  // Conversion goes into a local, so a number that is readable but out of range never reaches the
  // caller's value.
  Value converted{};
  if (!convert(text, converted)) {
    refusal = unreadable;
    return false;
  }
  // A std::function without a target throws when called, so a rule that has no check must be
  // tested for first.
  if (check) refusal = check(converted);
  if (!refusal.empty()) return false;
  value = converted;
  return true;
}

}  // namespace

// ---- Plain readers ------------------------------------------------------------------

void ReadReal(Terminal& terminal, const std::string& prompt, std::string& text, double& value) {
  AskUntilTaken(terminal, prompt, text, true, RefusedText::OfferedBack,
                [&](const std::string& answer, std::string&) {
                  return ConvertReal(terminal, answer, value);
                });
}

void ReadInteger(Terminal& terminal, const std::string& prompt, std::string& text,
                 std::int32_t& value) {
  AskUntilTaken(terminal, prompt, text, true, RefusedText::OfferedBack,
                [&](const std::string& answer, std::string&) {
                  return ConvertInteger(terminal, answer, value);
                });
}

void ReadAngle(Terminal& terminal, const std::string& prompt, std::string& text, double& value,
               bool& ok) {
  terminal.ReadText(prompt, text);
  const ParsedAngle parsed = ParseAngle(text);
  // Written whether or not the text was an angle; the caller's earlier value is lost even when ok
  // is false.
  value = parsed.Value;
  ok = parsed.Ok;
}

// ---- Checked readers ----------------------------------------------------------------

RealCheck RealWithin(double low, double high, const std::string& message) {
  // Both bounds are included. The lambda holds copies of the bounds and the message, so the check
  // may outlive the arguments it was made from.
  return [=](double value) { return low <= value && value <= high ? std::string() : message; };
}

IntegerCheck IntegerWithin(std::int32_t low, std::int32_t high, const std::string& message) {
  return [=](std::int32_t value) {
    return low <= value && value <= high ? std::string() : message;
  };
}

RealCheck DegreesWithin(double lowDegrees, double highDegrees, const std::string& message) {
  // The bounds are formed as ParseAngle forms an angle, so "-90" meets -90 exactly.
  return RealWithin(lowDegrees * RadiansPerDegree, highDegrees * RadiansPerDegree, message);
}

TextCheck WithoutControlCharacters(const std::string& message) {
  return [=](const std::string& text) {
    for (const char c : text) {
      // Where char is signed, a byte such as 0xE4 is negative and would pass for one below 0x20;
      // the cast keeps it at 228, so accented letters are accepted.
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F) return message;
    }
    return std::string();
  };
}

TextCheck AtMostBytes(std::size_t limit, const std::string& message) {
  // Counts bytes, not characters: an umlaut in UTF-8 uses two of the limit.
  return [=](const std::string& text) { return text.size() <= limit ? std::string() : message; };
}

void ReadText(Terminal& terminal, const std::string& prompt, std::string& text,
              const TextRule& rule) {
  AskUntilTaken(terminal, prompt, text, false, RefusedText::Forgotten,
                [&](const std::string& answer, std::string& refusal) {
                  // With no check the refusal stays empty and the text is taken.
                  if (rule.Check) refusal = rule.Check(answer);
                  return refusal.empty();
                });
}

void ReadReal(Terminal& terminal, const std::string& prompt, std::string& text, double& value,
              const RealRule& rule) {
  const auto convert = [&](const std::string& answer, double& v) {
    return ConvertReal(terminal, answer, v);
  };
  AskUntilTaken(terminal, prompt, text, true, RefusedText::Forgotten,
                [&](const std::string& answer, std::string& refusal) {
                  return Judge(answer, refusal, value, convert, rule.Unreadable, rule.Check);
                });
}

void ReadInteger(Terminal& terminal, const std::string& prompt, std::string& text,
                 std::int32_t& value, const IntegerRule& rule) {
  const auto convert = [&](const std::string& answer, std::int32_t& v) {
    return ConvertInteger(terminal, answer, v);
  };
  AskUntilTaken(terminal, prompt, text, true, RefusedText::Forgotten,
                [&](const std::string& answer, std::string& refusal) {
                  return Judge(answer, refusal, value, convert, rule.Unreadable, rule.Check);
                });
}

void ReadAngle(Terminal& terminal, const std::string& prompt, std::string& text, double& value,
               const AngleRule& rule) {
  const auto convert = [](const std::string& answer, double& v) {
    const ParsedAngle parsed = ParseAngle(answer);
    // v is Judge's local here, so storing the parsed value before Ok is known does not disturb the
    // caller's angle.
    v = parsed.Value;
    return parsed.Ok;
  };
  AskUntilTaken(terminal, prompt, text, false, RefusedText::Forgotten,
                [&](const std::string& answer, std::string& refusal) {
                  return Judge(answer, refusal, value, convert, rule.Unreadable, rule.Check);
                });
}

void ReadChoice(Terminal& terminal, const std::string& prompt, char& ch,
                const std::string& allowed, const std::string& refusal) {
  // The default character becomes a one-character text, so an empty answer that keeps it goes
  // through the same test as a typed one.
  std::string text(1, ch);
  AskUntilTaken(terminal, prompt, text, false, RefusedText::Forgotten,
                [&](const std::string& answer, std::string& said) {
                  // The comparison is exact, so upper and lower case count as different unless
                  // allowed lists both.
                  if (answer.size() == 1 && allowed.find(answer[0]) != std::string::npos) {
                    return true;
                  }
                  said = refusal;
                  return false;
                });
  // Reached only after an answer was taken, so text holds exactly one character; if ReadText
  // throws, ch keeps its default.
  ch = text[0];
}
