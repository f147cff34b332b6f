/*
 * Reads answers through libedit with line editing and a history, behind the same Terminal
 * interface as the plain console. ReadText stores the prompt in the object, el_gets fetches it
 * back through PromptOf, and the finished line becomes the answer and a history entry. The editor
 * keeps a pointer to this object, so the object must stay in place while the editor exists.
 */
#include "terminal/LineEditor.hpp"

#include <cerrno>
#include <cstring>

#include <histedit.h>

namespace {

char* PromptOf(EditLine* editor) {
  void* data = nullptr;
  el_get(editor, EL_CLIENTDATA, &data);
  // The cast only fits libedit's callback type. The pointer stays valid during el_gets because
  // prompt_ is not changed while a line is read.
  return const_cast<char*>(static_cast<LineEditorTerminal*>(data)->Prompt());
}

}  // namespace

LineEditorTerminal::LineEditorTerminal(std::FILE* in, std::FILE* out, std::FILE* errors)
    : out_(out) {
  editor_ = el_init("dualsight", in, out, errors);
  history_ = history_init();
  // Either handle may be null here; Ready then reports false and the destructor frees just what
  // exists.
  if (!Ready()) return;
  HistEvent event;
  history(history_, &event, H_SETSIZE, 200);
  history(history_, &event, H_SETUNIQUE, 1);
  el_set(editor_, EL_CLIENTDATA, this);
  el_set(editor_, EL_EDITOR, "emacs");
  el_set(editor_, EL_PROMPT, &PromptOf);
  el_set(editor_, EL_HIST, history, history_);
  // libedit handles signals while it reads, so the terminal mode is restored when one arrives.
  el_set(editor_, EL_SIGNAL, 1);
}

LineEditorTerminal::~LineEditorTerminal() {
  // The editor goes first because it still refers to the history.
  if (editor_ != nullptr) el_end(editor_);
  if (history_ != nullptr) history_end(history_);
}

void LineEditorTerminal::Put(const std::string& bytes) {
  if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) ||
      std::fflush(out_) != 0) {
    throw TerminalClosed(std::string("error writing standard output: ") + std::strerror(errno));
  }
}

void LineEditorTerminal::WriteText(const std::string& text) { Put(text); }

void LineEditorTerminal::WriteLine(const std::string& text) { Put(text + '\n'); }

void LineEditorTerminal::ReadText(const std::string& prompt, std::string& value) {
  prompt_ = WinToDos(prompt);
  if (!value.empty()) prompt_ += " (" + value + ") ";
  // A text written without a line end (BEL) must be out before libedit draws.
  Put("");
  int count = 0;
  const char* line = el_gets(editor_, &count);
  if (line == nullptr || count <= 0) {
    // libedit takes a failed read and the end of input alike.
    Put("\n");
    throw TerminalClosed("standard input ended before the dialogue was complete");
  }
  // Copied because the line lies in libedit's own buffer, which the next read reuses.
  std::string answer(line, static_cast<std::size_t>(count));
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  // An empty answer keeps the default in value and leaves no history entry.
  if (!answer.empty()) {
    HistEvent event;
    history(history_, &event, H_ENTER, answer.c_str());
    value = answer;
  }
}
