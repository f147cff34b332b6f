// ScriptedTerminal: a terminal that answers from a prepared list of lines and keeps
// everything written as one transcript, byte for byte as the console would show it
// with its input redirected (prompts through WinToDos, defaults in parentheses), or,
// with echo, as a person at an interactive console sees it (each answer and its line
// end after the prompt). Used by tests and by fuzz targets to run whole dialogues in
// memory.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "terminal/ConsoleTerminal.hpp"

class ScriptedTerminal : public Terminal {
 public:
  explicit ScriptedTerminal(std::vector<std::string> answers, bool echo = false);
  // Answers from a byte stream, one per line (LF ends a line; a last line without LF counts).
  static ScriptedTerminal FromStream(const std::string& bytes, bool echo = false);

  void WriteText(const std::string& text) override;
  void WriteLine(const std::string& text) override;
  // Throws TerminalClosed when the answers are used up. An answer longer than
  // LongestAnswer is refused as the console refuses it.
  void ReadText(const std::string& prompt, std::string& value) override;

  const std::string& Transcript() const { return transcript_; }
  std::size_t AnswersUsed() const { return next_; }

 private:
  std::vector<std::string> answers_;
  bool echo_;
  std::size_t next_ = 0;
  std::string transcript_;
};
