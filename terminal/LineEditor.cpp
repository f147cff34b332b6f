#include "terminal/LineEditor.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwchar>

#include <histedit.h>

namespace {

char* PromptOf(EditLine* editor) {
  void* data = nullptr;
  el_get(editor, EL_CLIENTDATA, &data);
  // The cast only fits libedit's callback type. The pointer stays valid during el_gets because
  // prompt_ is not changed while a line is read.
  return const_cast<char*>(static_cast<LineEditorTerminal*>(data)->Prompt());
}

int CharacterOf(EditLine* editor, wchar_t* character) {
  void* data = nullptr;
  el_get(editor, EL_CLIENTDATA, &data);
  return static_cast<LineEditorTerminal*>(data)->NextCharacter(character);
}

// The bytes of keys read for one line before the rest of it is no longer kept: room for
// a line of LongestAnswer bytes and its editing keys.
constexpr std::size_t KeptKeyBytes = 4 * LongestAnswer;

bool EndsLine(wchar_t c) { return c == L'\n' || c == L'\r'; }

}  // namespace

LineEditorTerminal::LineEditorTerminal(std::FILE* in, std::FILE* out, std::FILE* errors)
    : inFd_(fileno(in)), out_(out) {
  editor_ = el_init("dualsight", in, out, errors);
  history_ = history_init();
  if (!Ready()) return;
  HistEvent event;
  history(history_, &event, H_SETSIZE, 200);
  history(history_, &event, H_SETUNIQUE, 1);
  el_set(editor_, EL_CLIENTDATA, this);
  el_set(editor_, EL_EDITOR, "emacs");
  el_set(editor_, EL_PROMPT, &PromptOf);
  el_set(editor_, EL_GETCFN, &CharacterOf);
  el_set(editor_, EL_HIST, history, history_);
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

int LineEditorTerminal::NextCharacter(wchar_t* character) {
  std::mbstate_t state{};
  for (;;) {
    char byte = 0;
    const ssize_t n = ::read(inFd_, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) return 0;
    ++lineBytes_;
    wchar_t c = 0;
    const std::size_t used = std::mbrtowc(&c, &byte, 1, &state);
    if (used == static_cast<std::size_t>(-2)) continue;  // a character of several bytes
    if (used == static_cast<std::size_t>(-1)) {
      // A byte the terminal's character set lacks goes to the line as it is.
      state = std::mbstate_t{};
      c = static_cast<wchar_t>(static_cast<unsigned char>(byte));
    }
    if (lineBytes_ > KeptKeyBytes && !EndsLine(c)) {
      tooLong_ = true;
      continue;
    }
    *character = c;
    return 1;
  }
}

void LineEditorTerminal::ReadText(const std::string& prompt, std::string& value) {
  prompt_ = WinToDos(prompt);
  if (!value.empty()) prompt_ += " (" + value + ") ";
  for (;;) {
    // A text written without a line end (BEL) must be out before libedit draws.
    Put("");
    lineBytes_ = 0;
    tooLong_ = false;
    int count = 0;
    const char* line = el_gets(editor_, &count);
    if (line == nullptr || count <= 0) {
      // libedit takes a failed read and the end of input alike.
      Put("\n");
      throw TerminalClosed("standard input ended before the dialogue was complete");
    }
    std::string answer(line, static_cast<std::size_t>(count));
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
    if (tooLong_ || answer.size() > LongestAnswer) {
      WriteLine(AnswerTooLong);
      continue;
    }
    if (!answer.empty()) {
      HistEvent event;
      history(history_, &event, H_ENTER, answer.c_str());
      value = answer;
    }
    return;
  }
}
