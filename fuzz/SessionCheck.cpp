// A whole dualsight session in memory: the answers come through the real console
// terminal from a memory stream, the console output goes to another, and the report
// files are kept in memory.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "dualsight/Dialogue.hpp"
#include "dualsight/Reports.hpp"
#include "fuzz/Checks.hpp"
#include "fuzz/CountingTerminal.hpp"
#include "terminal/ConsoleTerminal.hpp"

namespace {

// Report files in memory; a name with "!" fails as a full disk would. Each write notes
// how much console output there was at that moment.
class MemoryReportFiles : public ReportFiles {
 public:
  struct Written {
    std::string Name;
    std::string Bytes;
    std::size_t OutputBefore = 0;
    bool Failed = false;
  };
  explicit MemoryReportFiles(const std::size_t& outputSize) : outputSize_(outputSize) {}
  std::string Save(const std::string& name, const std::string& bytes) override {
    const bool fail = name.find('!') != std::string::npos;
    files_.push_back({name, bytes, outputSize_, fail});
    return fail ? "No space left on device" : "";
  }
  const std::vector<Written>& Files() const { return files_; }

 private:
  const std::size_t& outputSize_;
  std::vector<Written> files_;
};

const std::string AgainPrompt = "                           once more (y/n) ? ";
const std::string NoReport = "No report is written for this calculation.\n";
const std::string CheckTheAnswers =
    "The distance lies outside 55 to 65 earth radii, where the moon's orbit runs; the answers "
    "should be checked.\n";
const std::string DistanceLabel = "measured geocentric distance of the moon: rMoon =";
const std::string ReportEnd = std::string(57, '=') + "\r\n\r\n\r\n";

// What the Earth allows, figured here independently of the methods: two places on the
// Earth see the Moon at most about 2.1 degrees apart (twice its largest horizontal
// parallax), and a Moon nearer than 1.27 Earth radii (one Earth radius and the Moon's
// own, 1737 km) would touch the Earth.
constexpr double LargestParallaxArcMinutes = 2.1 * 60.0;
constexpr double SmallestDistance = 1.27;  // Earth radii, as the report prints it

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The number printed after label at the start of a line of the report, or NaN when
// there is none. (A typed name may hold the label's words too, never at a line's start.)
double NumberAfter(const std::string& report, const std::string& label) {
  const std::size_t found = report.rfind("\r\n" + label);
  const std::size_t at = found == std::string::npos ? found : found + 2;
  if (at == std::string::npos) return std::nan("");
  const char* start = report.c_str() + at + label.size();
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  return end == start ? std::nan("") : value;
}

// Empty when the report is whole and its results are physically possible.
std::string CheckReport(const std::string& bytes) {
  if (bytes.size() < ReportEnd.size() ||
      bytes.compare(bytes.size() - ReportEnd.size(), ReportEnd.size(), ReportEnd) != 0) {
    return "a report file is not complete";
  }
  const double parallax = NumberAfter(bytes, "parallactic displacement of the moon: ");
  const double distance = NumberAfter(bytes, DistanceLabel);
  if (!(parallax >= 0.0 && parallax <= LargestParallaxArcMinutes)) {
    return "a report gives a parallax that no two places on the earth can see";
  }
  if (!(distance >= SmallestDistance && std::isfinite(distance))) {
    return "a report puts the moon against the earth or at no finite distance";
  }
  return {};
}

}  // namespace

std::string CheckDualsightSession(const std::string& answers) {
  // fmemopen wants a buffer of at least one byte; an empty input is an empty file.
  std::string buffer = answers;
  std::FILE* in = answers.empty() ? std::fopen("/dev/null", "rb")
                                  : fmemopen(buffer.data(), buffer.size(), "rb");
  char* outBytes = nullptr;
  std::size_t outSize = 0;
  std::FILE* out = open_memstream(&outBytes, &outSize);
  if (in == nullptr || out == nullptr) {
    if (in != nullptr) std::fclose(in);
    if (out != nullptr) std::fclose(out);
    return "the memory streams could not be opened";
  }

  ConsoleTerminal console(in, out);
  CountingTerminal terminal(console);
  MemoryReportFiles files(outSize);
  std::ostringstream errors;
  const int status = RunSession(terminal, files, errors);
  const long consumed = std::ftell(in);
  std::fclose(in);
  std::fclose(out);
  const std::string output(outBytes, outSize);
  std::free(outBytes);

  std::size_t lines = 0;
  for (const char c : answers) lines += c == '\n';
  if (terminal.Questions() > lines + 2) return "the session asked more questions than it had answers";

  const std::string message = errors.str();
  bool anyFailed = false;
  for (const MemoryReportFiles::Written& file : files.Files()) anyFailed = anyFailed || file.Failed;
  if (anyFailed != (status == 3)) {
    return anyFailed ? "a lost report file is not told by exit status 3"
                     : "exit status 3 without a lost report file";
  }
  // Status 3 ends either way; the error line tells which.
  const bool inputEnded = status == 1 || (status == 3 && !message.empty());
  if (inputEnded) {
    if (consumed != static_cast<long>(answers.size())) {
      return "the session stopped before its input ended";
    }
    if (message.rfind("dualsight: ", 0) != 0 || message.find('\n') != message.size() - 1) {
      return "the end of input is not told in one line";
    }
  } else if (status == 0 || status == 3) {
    if (!message.empty()) return "a session that ended normally wrote an error";
    // The last answer read is the line before the read position and ends in "n".
    std::size_t end = static_cast<std::size_t>(consumed);
    if (end > 0 && answers[end - 1] == '\n') --end;
    if (end > 0 && answers[end - 1] == '\r') --end;
    if (end == 0 || answers[end - 1] != 'n') return "the session ended without the answer n";
    const std::size_t prompt = output.rfind(AgainPrompt);
    if (prompt == std::string::npos || output.find('\n', prompt) != std::string::npos) {
      return "the session did not end at the once-more question";
    }
  } else {
    return "the session ended with status " + std::to_string(status);
  }

  // Every pass that reached "once more" ended in a report or in a stated reason.
  // (Both texts start a line; a typed name shown in a report cannot.)
  if (Count(output, "\n" + AgainPrompt) != files.Files().size() + Count(output, "\n" + NoReport)) {
    return "a pass ended without a report and without a reason";
  }
  for (const MemoryReportFiles::Written& file : files.Files()) {
    if (file.Name.find('/') != std::string::npos || file.Name.find('\0') != std::string::npos) {
      return "a report file name leaves the current folder";
    }
    if (const std::string fault = CheckReport(file.Bytes); !fault.empty()) return fault;
    // The title line is the same in the file and on the console.
    const std::string title = file.Bytes.substr(0, file.Bytes.find("\r\n"));
    if (title.rfind("Two topocentric observations of moon, ", 0) != 0) {
      return "a report file does not start with its title";
    }
    const std::size_t shown = output.find(title + "\n", file.OutputBefore);
    if (shown == std::string::npos) {
      return file.Failed ? "the console copy is lost when the report file fails"
                         : "a report is missing from the console";
    }
    // After the console copy, the line about an unlikely distance comes exactly when due.
    const std::string consoleEnd = std::string(57, '=') + "\n\n\n";
    const std::size_t end = output.find(consoleEnd, shown);
    if (end == std::string::npos) return "a report on the console is not complete";
    const double distance = NumberAfter(file.Bytes, DistanceLabel);
    const bool unlikely = !(distance >= 55.0 && distance <= 65.0);
    // A printed 55.00 or 65.00 may stand for a distance on either side.
    const bool atEdge = std::fabs(distance - 55.0) < 0.006 || std::fabs(distance - 65.0) < 0.006;
    if (!atEdge && unlikely != (output.compare(end + consoleEnd.size(), CheckTheAnswers.size(),
                                               CheckTheAnswers) == 0)) {
      return unlikely ? "a distance outside 55 to 65 earth radii is not told to be checked"
                      : "a likely distance is told to be checked";
    }
  }
  return {};
}
