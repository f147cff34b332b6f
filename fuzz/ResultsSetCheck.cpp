/*
 * Turns one block of bytes into a set of results files plus run options, runs the set in memory
 * and checks that all traces of the run agree. The bytes are split first, then parsed file by
 * file; the first refusal ends the check once its message has been examined. After the run, the
 * exit status is held against the error stream, the save counters, the stored files and the
 * terminal transcript. The order matters: later checks rely on statuses that earlier ones have
 * already ruled out. An empty result means that no property was broken.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "dualsight/FileRun.hpp"
#include "fuzz/Checks.hpp"
#include "terminal/ScriptedTerminal.hpp"

namespace {

// Report files kept in memory; names ending in one of the failing extensions fail.
class SetFiles : public ReportFiles {
 public:
  explicit SetFiles(std::set<std::string> failingExtensions) : failing_(std::move(failingExtensions)) {}
  std::string Save(const std::string& name, const std::string& bytes) override {
    ++attempts;
    // The extension runs from the last dot and includes it, so failing_ has to hold entries such
    // as ".txt", as SplitInput supplies them.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && failing_.count(name.substr(dot)) != 0) {
      ++failures;
      return "Disk full";
    }
    // A failed save leaves no entry in the map, so a second try under the same name after a
    // failure does not count as rewriting.
    if (files.count(name) != 0) rewritten = true;
    files[name] = bytes;
    return "";
  }
  std::map<std::string, std::string> files;
  int attempts = 0;
  int failures = 0;
  bool rewritten = false;

 private:
  std::set<std::string> failing_;
};

// Splits at each end mark and drops the marks. Text after the last mark becomes a line of its own,
// but a mark at the very end adds no empty line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t at = text.find(end, start);
    if (at == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, at - start));
    start = at + end.size();
  }
  return lines;
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test comes first because the unsigned subtraction would wrap around for a text
  // shorter than its ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The number written right after the first "key" in line; false when there is none.
bool NumberAfter(const std::string& line, const std::string& key, double& value) {
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return false;
  const char* begin = line.c_str() + at + key.size();
  char* end = nullptr;
  // strtod also reads "inf" and "nan" as numbers, so true does not promise a finite value; callers
  // test that themselves.
  value = std::strtod(begin, &end);
  return end != begin;
}

std::size_t LineCount(const std::string& bytes) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || i + 1 == bytes.size()) ++lines;
  }
  return lines;
}

// The first byte: bit 0 --series, bit 1 the reports (.txt) fail, bit 2 the pictures
// (.svg) fail, the rest (modulo 5) the files beyond two. The other bytes, split at NUL,
// are the files; parts beyond the count stay in the last file, missing ones repeat the
// parts before them in turn.
struct SetInput {
  bool Series = false;
  std::set<std::string> Failing;
  std::vector<std::string> Files;
};

SetInput SplitInput(const std::string& bytes) {
  SetInput input;
  // No bytes give no files, which CheckResultsSet takes as nothing to test.
  if (bytes.empty()) return input;
  const unsigned char flags = static_cast<unsigned char>(bytes[0]);
  input.Series = (flags & 1) != 0;
  if ((flags & 2) != 0) input.Failing.insert(".txt");
  if ((flags & 4) != 0) input.Failing.insert(".svg");
  // A first byte of 29 (binary 11101) sets the series flag, makes .svg files fail and gives 2 + 3
  // % 5 = 5 files.
  const std::size_t count = 2 + (flags >> 3) % 5;
  std::vector<std::string> parts;
  std::size_t start = 1;
  // Stops one part short of the count, so that the rest of the bytes, NULs included, goes into the
  // last part.
  while (parts.size() + 1 < count) {
    const std::size_t at = bytes.find('\0', start);
    if (at == std::string::npos) break;
    parts.push_back(bytes.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(bytes.substr(start));
  // The list grows while i walks it, so copies are copied in turn: A and B with a count of 5
  // become A, B, A, B, A. At least one part exists by now, which keeps parts[i] in range.
  for (std::size_t i = 0; parts.size() < count; ++i) parts.push_back(parts[i]);
  input.Files = parts;
  return input;
}

}  // namespace

std::string CheckResultsSet(const std::string& bytes) {
  const SetInput input = SplitInput(bytes);
  if (input.Files.empty()) return "";
  std::vector<ResultsFile> read;
  for (std::size_t i = 0; i < input.Files.size(); ++i) {
    const std::string name = "file" + std::to_string(i + 1) + ".txt";
    const ResultsFileRead r = ParseResultsFile(name, input.Files[i]);
    if (!r.Ok) {
      // The command line stops at the first file refused, naming it and its line.
      const std::string head = name + ", line ";
      if (r.Message.compare(0, head.size(), head) != 0) return "a refusal that names no line of its file";
      // strtoul gives 0 when no digits follow the prefix, and the test for line < 1 then catches
      // that as well.
      const std::size_t line = std::strtoul(r.Message.c_str() + head.size(), nullptr, 10);
      if (line < 1 || line > LineCount(input.Files[i]) + 1) return "a refusal that names a line the file lacks";
      return "";
    }
    read.push_back(r.File);
  }

  SetFiles files(input.Failing);
  ScriptedTerminal terminal({});
  std::ostringstream errors;
  const int status = RunReadFiles(read, read.size(), input.Series, files, terminal, errors);
  const std::string transcript = terminal.Transcript();
  const std::vector<std::string> console = Lines(transcript, "\n");

  if (status != RunBothMethods && status != RunMethodFailed && status != RunBadInput &&
      status != RunFileNotWritten) {
    return "an exit status outside the documented ones: " + std::to_string(status);
  }
  if (files.rewritten) return "a file written twice";
  // Checked in both directions: a failed save must show in the status, and the status must not
  // appear without a failed save.
  if ((status == RunFileNotWritten) != (files.failures > 0)) {
    return "the status says 3 exactly when a file failed, not here: " + std::to_string(status);
  }
  if (status == RunBadInput) {
    if (files.attempts != 0) return "a refused set wrote something";
    if (errors.str().empty()) return "a refused set without a message";
  }
  // RunBadInput without a message has already returned, so this concerns RunMethodFailed. Its
  // reason may stand in the error stream or as the no-report line on the terminal.
  if (status != RunBothMethods && status != RunFileNotWritten && errors.str().empty() &&
      transcript.find("No report is written for this calculation.") == std::string::npos) {
    return "a failed calculation without its reason";
  }
  // A good run may still write to the error stream if the text contains "counted once"; other text
  // there breaks the property.
  if (status == RunBothMethods && !errors.str().empty() &&
      errors.str().find("counted once") == std::string::npos) {
    return "a good run with an error message: " + errors.str();
  }

  // Every file written whole: each report the lines of its console copy, each picture
  // a whole SVG document.
  for (const auto& [name, content] : files.files) {
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
      return "a file name that leaves the current folder";
    }
    if (EndsWith(name, ".svg")) {
      if (content.compare(0, 5, "<?xml") != 0 || !EndsWith(content, "</svg>\n")) return "a picture not whole: " + name;
      continue;
    }
    if (!EndsWith(name, ".txt")) return "a file of another kind: " + name;
    if (content.empty() || !EndsWith(content, "\r\n")) return "a report not whole: " + name;
    std::vector<std::string> copy = Lines(content, "\r\n");
    // The terminal's copy is compared in the form WinToDos gives, so the file's lines are
    // converted before the search.
    for (std::string& line : copy) line = WinToDos(line);
    bool found = false;
    // Slides a window of the report's length over the console lines; the whole report must match
    // as one unbroken block. With 40 report lines and 100 console lines, the starts 0 to 60 are
    // tried.
    for (std::size_t at = 0; !found && at + copy.size() <= console.size(); ++at) {
      found = std::equal(copy.begin(), copy.end(), console.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (!found) return "a report that differs from its console copy: " + name;
  }

  // The distances: finite and positive when the run gave them; the residuals finite.
  // Only the lines the runs begin so are read, so that a name cannot pose as one.
  int distances = 0;
  for (const std::string& line : console) {
    double value = 0.0;
    for (const char* head : {"method 3: rMoon = ", "method 4: rMoon = ",
                             "measured geocentric distance of the moon: rMoon = ", "  without it: rMoon = "}) {
      if (line.compare(0, std::char_traits<char>::length(head), head) != 0) continue;
      if (!NumberAfter(line, head, value)) return "a distance line without its number: " + line;
      ++distances;
      // A run that did not fully succeed may print a useless distance, but the line must still
      // carry a number.
      if (status == RunBothMethods && !(std::isfinite(value) && value > 0.0)) {
        return "a distance not finite and positive: " + line;
      }
    }
    if (line.compare(0, 17, "  residual: east ") == 0) {
      double east = 0.0, north = 0.0;
      if (!NumberAfter(line, "residual: east ", east) || !NumberAfter(line, ", north ", north)) {
        return "a residual without its numbers: " + line;
      }
      // Unlike the distances, residuals must be finite whatever the status is.
      if (!std::isfinite(east) || !std::isfinite(north)) return "a residual that is not a number: " + line;
    }
  }
  // The loops above pass when they find nothing to look at, so a good run with no distance or no
  // file has to be caught here.
  if (status == RunBothMethods && distances == 0) return "a good run without a distance";
  if (status == RunBothMethods && files.files.empty()) return "a good run that wrote nothing";
  return "";
}
