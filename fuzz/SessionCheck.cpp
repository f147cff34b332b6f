// A whole dualsight session in memory: the answers come through the real console
// terminal from a memory stream, the console output goes to another, and the report
// files are kept in memory.
#include <cstdio>
#include <sstream>
#include <vector>

#include "dualsight/Dialogue.hpp"
#include "dualsight/Reports.hpp"
#include "fuzz/Checks.hpp"
#include "fuzz/CountingTerminal.hpp"
#include "terminal/KernDos.hpp"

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
  std::string Write(const std::string& name, const std::string& bytes) override {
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
  if (status == 1) {
    if (consumed != static_cast<long>(answers.size())) {
      return "the session stopped before its input ended";
    }
    if (message.rfind("dualsight: ", 0) != 0 || message.find('\n') != message.size() - 1) {
      return "the end of input is not told in one line";
    }
  } else if (status == 0) {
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

  for (const MemoryReportFiles::Written& file : files.Files()) {
    if (file.Name.find('/') != std::string::npos || file.Name.find('\0') != std::string::npos) {
      return "a report file name leaves the current folder";
    }
    // The title line is the same in the file and on the console.
    const std::string title = file.Bytes.substr(0, file.Bytes.find("\r\n"));
    if (title.rfind("Two topocentric observations of moon, ", 0) != 0) {
      return "a report file does not start with its title";
    }
    if (output.find(title + "\n", file.OutputBefore) == std::string::npos) {
      return file.Failed ? "the console copy is lost when the report file fails"
                         : "a report is missing from the console";
    }
  }
  return {};
}
