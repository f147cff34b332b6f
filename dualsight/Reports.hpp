// Reports: the report of a calculation, written to a file (Windows code page, CR LF)
// and then, unchanged but for the character set of the names, to the terminal.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "dualsight/Records.hpp"
#include "terminal/ConsoleTerminal.hpp"
#include "terminal/SafeFile.hpp"

// Where report files go. Save creates or overwrites the named file with the bytes and
// returns an empty text on success, else the system's reason.
class ReportFiles {
 public:
  virtual ~ReportFiles() = default;
  virtual std::string Save(const std::string& name, const std::string& bytes) = 0;
};

// Report files in a folder of the file system ("." is the current folder), each written
// whole or not at all (WriteFileSafely, through the given system calls).
class FolderReportFiles : public ReportFiles {
 public:
  explicit FolderReportFiles(std::string folder = ".", FileSystemCalls calls = SystemFileCalls());
  std::string Save(const std::string& name, const std::string& bytes) override;

 private:
  std::string folder_;
  FileSystemCalls calls_;
};

// The file copy holds the names in the Windows code page; the console copy shows them
// as typed and shows the program's own Windows-code-page texts converted for the console.
enum class ReportCopy { File, Console };

// File names from the typed location names (console bytes, as Linux names are), with
// every '/' (and NUL) replaced by '_' so that a name cannot point into another folder,
// and every byte that is not part of valid UTF-8 replaced by '_' too.
std::string PixelReportFileName(const ParallaxInput& input);
std::string PositionReportFileName(const ParallaxInput& input);

std::vector<std::string> PixelReportLines(const ParallaxInput& input, const ParallaxResult& result,
                                          ReportCopy copy);
std::vector<std::string> PositionReportLines(const ParallaxInput& input,
                                             const ParallaxResult& result, ReportCopy copy);

struct ReportOutcome {
  std::string FileName;
  bool Written = false;
  std::string Reason;  // the system's reason when not written
};

// Method 1 report, and the report of methods 2, 3 and 4: the file first, then, when the
// file could not be written, a line that says so (on the terminal, or on errors when
// given: the file runs), then the console copy.
ReportOutcome WritePixelReport(const ParallaxInput& input, const ParallaxResult& result,
                               ReportFiles& files, Terminal& terminal);
ReportOutcome WritePositionReport(const ParallaxInput& input, const ParallaxResult& result,
                                  ReportFiles& files, Terminal& terminal, std::ostream* errors = nullptr);
