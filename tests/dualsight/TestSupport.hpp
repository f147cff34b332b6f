// Helpers of the dualsight tests: report files kept in memory, file reading, and a
// whole-text comparison that names the first line that differs.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dualsight/Reports.hpp"

class MemoryReportFiles : public ReportFiles {
 public:
  std::string Save(const std::string& name, const std::string& bytes) override {
    if (failing.count(name) != 0) return "Disk full";
    files[name] = bytes;
    ++writes;
    return "";
  }
  std::map<std::string, std::string> files;
  std::set<std::string> failing;  // names whose writing fails
  int writes = 0;
};

// The lines of a text, a CR before each line end taken off (the reports end in CR LF).
inline std::vector<std::string> LinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Passes when both texts are equal; otherwise tells the first line that differs.
inline ::testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t line = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < actual.size() && i < expected.size() && actual[i] == expected[i]; ++i) {
    if (actual[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  auto lineAt = [start](const std::string& s) {
    const std::size_t end = s.find('\n', start);
    return start >= s.size() ? std::string("<end of text>")
                             : s.substr(start, end == std::string::npos ? std::string::npos : end - start);
  };
  return ::testing::AssertionFailure() << "first difference in line " << line << "\n  actual:   \""
                                       << lineAt(actual) << "\"\n  expected: \"" << lineAt(expected)
                                       << "\"";
}
