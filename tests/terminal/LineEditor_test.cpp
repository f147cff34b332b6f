// The line-editing console on a pseudo-terminal: keys are typed into the terminal's far
// end once the editor has put it into raw mode, and the answers that come back are those
// a person editing the line would get.
#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "terminal/LineEditor.hpp"
#include "terminal/Prompts.hpp"

namespace {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    ::setenv("TERM", "xterm", 1);
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    in_ = fdopen(dup(slave_), "r");
    out_ = fdopen(dup(slave_), "w");
  }
  ~PseudoTerminal() {
    std::fclose(in_);
    std::fclose(out_);
    close(slave_);
    close(master_);
  }
  std::FILE* In() const { return in_; }
  std::FILE* Out() const { return out_; }

  // Types each chunk of keys as soon as the editor reads without line processing (the
  // next chunk after it has gone back to cooked mode and into raw mode again), while read
  // runs. True when read ended with TerminalClosed.
  // What the editor draws meanwhile is read away at once, so that a long line's echo
  // never fills the terminal.
  bool TypeWhileReading(const std::vector<std::string>& chunks, const std::function<void()>& read) {
    std::atomic<bool> typed{false};
    std::thread typist([this, chunks, &typed] {
      for (const std::string& keys : chunks) {
        WaitForRawMode(true);
        for (std::size_t done = 0; done < keys.size();) {
          const ssize_t n = write(master_, keys.data() + done, keys.size() - done);
          if (n <= 0) break;
          done += static_cast<std::size_t>(n);
        }
        WaitForRawMode(false);
      }
      typed = true;
    });
    std::thread reader([this, &typed] {
      while (!typed) Drain();
    });
    bool closed = false;
    try {
      read();
    } catch (const TerminalClosed&) {
      closed = true;
    }
    typist.join();
    reader.join();
    Drain();
    return closed;
  }

  // What the editor drew, read away so that the terminal's buffer never fills.
  std::string Drain() {
    std::string shown;
    char buffer[4096];
    for (;;) {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(master_, &ready);
      timeval wait{0, 20000};
      if (select(master_ + 1, &ready, nullptr, nullptr, &wait) <= 0) break;
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      shown.append(buffer, static_cast<std::size_t>(n));
    }
    drawn_ += shown;
    return shown;
  }
  const std::string& Drawn() const { return drawn_; }

 private:
  int master_ = -1, slave_ = -1;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  std::string drawn_;

  void WaitForRawMode(bool raw) {
    for (int i = 0; i < 1000; ++i) {
      termios mode{};
      if (tcgetattr(slave_, &mode) == 0 && ((mode.c_lflag & ICANON) == 0) == raw) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

TEST(LineEditor, CursorKeysBackspaceHistoryAndDefaults) {
  PseudoTerminal pty;
  LineEditorTerminal editor(pty.In(), pty.Out(), pty.Out());
  struct Case {
    const char* name;
    std::string keys;
    std::string before, after;  // the default offered, the value afterwards
  };
  const std::string left = "\x1b[D", up = "\x1b[A", backspace = "\x7f";
  const Case cases[] = {
      {"typed as it is", "Kiel\r", "", "Kiel"},
      {"backspace inside the line", "2009" + left + left + backspace + "1\r", "", "2109"},
      {"Return keeps the default", "\r", "20.00", "20.00"},
      {"an earlier answer with the up key", up + up + "\r", "", "Kiel"},
      {"an earlier answer edited", up + up + "0" + left + left + "3\r", "", "210390"},
  };
  for (const Case& c : cases) {
    std::string value = c.before;
    EXPECT_FALSE(pty.TypeWhileReading({c.keys}, [&] { editor.ReadText("Name of location = ", value); }));
    EXPECT_EQ(value, c.after) << c.name;
  }
  EXPECT_NE(pty.Drawn().find("Name of location = "), std::string::npos);
  EXPECT_NE(pty.Drawn().find("Name of location =  (20.00) "), std::string::npos);
}

TEST(LineEditor, ReadersRepeatAndEndOfInputClosesTheTerminal) {
  PseudoTerminal pty;
  LineEditorTerminal editor(pty.In(), pty.Out(), pty.Out());
  std::string text;
  std::int32_t day = 0;
  // A wrong number is asked again, with the bell, as on the plain console.
  EXPECT_FALSE(pty.TypeWhileReading({"3x\r", "12\r"}, [&] { ReadInteger(editor, "   Day: ", text, day); }));
  EXPECT_EQ(day, 12);
  EXPECT_EQ(text, "12");
  EXPECT_NE(pty.Drawn().find("\a"), std::string::npos);
  EXPECT_NE(pty.Drawn().find("   Day:  (3x) "), std::string::npos);
  // Ctrl+D on an empty line ends the input.
  std::string value = "y";
  EXPECT_TRUE(pty.TypeWhileReading({"\x04"}, [&] { editor.ReadText("once more (y/n) ? ", value); }));
  EXPECT_EQ(value, "y");
}

// A line longer than an answer can be is refused with the plain console's line and the
// question comes again; the longest line is taken; an endless line is not kept.
TEST(LineEditor, ALineOverTheLimitIsRefusedAndAskedAgain) {
  PseudoTerminal pty;
  LineEditorTerminal editor(pty.In(), pty.Out(), pty.Out());
  struct Case {
    const char* name;
    std::vector<std::string> chunks;  // the lines typed, one a chunk
    std::string value;                // the answer taken
    bool refused;
  };
  const std::string longest(LongestAnswer, 'M');
  const Case cases[] = {
      {"the longest line", {longest + "\r"}, longest, false},
      {"one byte too long", {longest + "M\r", "Kiel\r"}, "Kiel", true},
      {"a line of 100 kilobytes", {std::string(100 * 1024, 'M') + "\r", "Kiel\r"}, "Kiel", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = pty.Drawn().size();
    std::string value = "Hamburg";
    EXPECT_FALSE(pty.TypeWhileReading(c.chunks, [&] { editor.ReadText("Name of location = ", value); }));
    EXPECT_EQ(value, c.value);
    const std::string drawn = pty.Drawn().substr(before);
    EXPECT_EQ(drawn.find(AnswerTooLong) != std::string::npos, c.refused);
  }
}

}  // namespace
