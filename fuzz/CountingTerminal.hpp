// A terminal that passes everything on to another and counts the questions asked of it.
#pragma once

#include <cstddef>
#include <string>

#include "terminal/ConsoleTerminal.hpp"

class CountingTerminal : public Terminal {
 public:
  explicit CountingTerminal(Terminal& inner) : inner_(inner) {}
  void WriteText(const std::string& text) override { inner_.WriteText(text); }
  void WriteLine(const std::string& text) override { inner_.WriteLine(text); }
  void ReadText(const std::string& prompt, std::string& value) override {
    ++questions_;
    inner_.ReadText(prompt, value);
  }
  std::size_t Questions() const { return questions_; }

 private:
  Terminal& inner_;
  std::size_t questions_ = 0;
};
