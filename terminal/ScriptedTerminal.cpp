/*
 * Plays a prepared list of answers in place of a person and gathers all output in a transcript.
 * FromStream cuts raw input into such a list; ReadText then takes the answers in order, and throws
 * TerminalClosed once they run out.
 */
#include "terminal/ScriptedTerminal.hpp"

#include <utility>

ScriptedTerminal::ScriptedTerminal(std::vector<std::string> answers, bool echo)
    : answers_(std::move(answers)), echo_(echo) {}

ScriptedTerminal ScriptedTerminal::FromStream(const std::string& bytes, bool echo) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "a\n\nb" gives "a", an empty answer and "b"; a final line end adds no further answer.
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // as the console reads CR LF
  }
  return ScriptedTerminal(std::move(lines), echo);
}

void ScriptedTerminal::WriteText(const std::string& text) { transcript_ += text; }

void ScriptedTerminal::WriteLine(const std::string& text) { transcript_ += text + '\n'; }

void ScriptedTerminal::ReadText(const std::string& prompt, std::string& value) {
  std::string shown = WinToDos(prompt);
  if (!value.empty()) shown += " (" + value + ") ";
  for (;;) {
    transcript_ += shown;
    if (next_ >= answers_.size()) throw TerminalClosed("the scripted answers ended");
    // The position advances before the length test, so an overlong answer is used up and the
    // repeated prompt gets the next one.
    const std::string& line = answers_[next_++];
    if (echo_) transcript_ += line + '\n';
    if (line.size() > LongestAnswer) {
      WriteLine(AnswerTooLong);
      continue;
    }
    if (!line.empty()) value = line;
    return;
  }
}
