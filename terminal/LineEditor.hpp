// LineEditor: the console terminal for a person at a terminal. Answers are edited like a
// shell prompt (cursor keys, backspace inside the line, earlier answers with up and down),
// through libedit. Prompts, defaults and what an answer means are those of the plain
// console (ConsoleTerminal); only the typing differs.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "terminal/ConsoleTerminal.hpp"

struct editline;
struct history;

class LineEditorTerminal : public Terminal {
 public:
  // in must be a terminal; out and errors are where libedit draws and complains.
  LineEditorTerminal(std::FILE* in = stdin, std::FILE* out = stdout, std::FILE* errors = stderr);
  ~LineEditorTerminal() override;
  LineEditorTerminal(const LineEditorTerminal&) = delete;
  LineEditorTerminal& operator=(const LineEditorTerminal&) = delete;

  void WriteText(const std::string& text) override;
  void WriteLine(const std::string& text) override;
  // End of input (Ctrl+D on an empty line) or a read error throws TerminalClosed. A line
  // longer than LongestAnswer bytes is refused as on the plain console; once its keys
  // pass four times that, the rest of the line is read without being kept or shown.
  void ReadText(const std::string& prompt, std::string& value) override;

  // False when libedit could not set up the terminal; the plain console serves then.
  bool Ready() const { return editor_ != nullptr && history_ != nullptr; }

  // The prompt being shown (for libedit's prompt callback).
  const char* Prompt() const { return prompt_.c_str(); }
  // The next typed character for libedit: 1 with the character, 0 at the end of input,
  // -1 on a read error (libedit's character reading callback).
  int NextCharacter(wchar_t* character);

 private:
  void Put(const std::string& bytes);
  int inFd_;
  std::FILE* out_;
  std::size_t lineBytes_ = 0;  // bytes read for the line being typed
  bool tooLong_ = false;       // the line passed what is kept
  editline* editor_ = nullptr;
  history* history_ = nullptr;
  std::string prompt_;
};
