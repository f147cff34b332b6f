/*
 * Parses arbitrary bytes as a results file and, if they are accepted, runs them together with a
 * fixed partner file in both orders. The check returns an empty string when its properties hold,
 * otherwise a sentence naming the first one broken. Refused bytes end the check early, after a
 * look at the refusal's wording and line number. Both runs get their own file store, terminal and
 * error stream, so output of the first cannot count in the second.
 */
#include <sstream>

#include "dualsight/FileRun.hpp"
#include "fuzz/Checks.hpp"
#include "terminal/ScriptedTerminal.hpp"

namespace {

// Notes the names handed to Save and reports success, so a run with this store meets no write
// failure. The contents are dropped because the checks below need just the number and form of the
// names.
class KeptFiles : public ReportFiles {
 public:
  std::string Save(const std::string& name, const std::string& bytes) override {
    names.push_back(name);
    (void)bytes;
    return "";
  }
  std::vector<std::string> names;
};

// A partner file that fits the examples: Windhoek at the same instant, Saturn and Regulus.
const char* const Partner =
    "Observer                 : D. Nkosi\r\n"
    "Location                 : Windhoek\r\n"
    "Position of the location : geogr. latitude  = -22.570\xB0\r\n"
    "                           geogr. longitude =   17.084\xB0\r\n"
    "Time of Observation      : 05/03/2009, 20.00 UT\r\n"
    "\r\n"
    " Bezugsobjekte:\r\n"
    "     Saturn: alpha = 166.9832\xB0, delta =  7.9741\xB0\r\n"
    "    Regulus: alpha = 152.1025\xB0, delta = 11.9632\xB0\r\n"
    "\r\n"
    "Pixel positions:\r\n"
    "================\r\n"
    "Saturn\r\n"
    "x =  190, y =  556\r\n"
    "Regulus\r\n"
    "x = 1370, y =  234\r\n"
    "Moon\r\n"
    "x =  838, y =  708\r\n"
    "\r\n"
    " Evaluation:\r\n"
    " ===========\r\n"
    "       Angular distance Saturn/Regulus =15.18\xB0\r\n"
    "                  Scale of the picture =  0.74'/pixel\r\n"
    "          Angular distance Saturn/Moon = 8.26\xB0\r\n"
    "         Angular distance Regulus/Moon = 8.85\xB0\r\n"
    "\r\n"
    "                                Saturn : alpha =  11h07min55.974s, delta =   7\xB0" "58'26\".696\r\n"
    "                               Regulus : alpha =  10h08min24.595s, delta =  11\xB0" "57'47\".456\r\n"
    "                                  Moon : alpha =  10h35min26.637s, delta =   6\xB0" "09'14\".591\r\n";

// Counts lines ended by \n plus a last one without it: "a\nb" gives 2, "a\n" gives 1, empty text
// gives 0.
std::size_t LineCount(const std::string& bytes) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || i + 1 == bytes.size()) ++lines;
  }
  return lines;
}

}  // namespace

std::string CheckResultsFile(const std::string& bytes) {
  const ResultsFileRead read = ParseResultsFile("fuzz.txt", bytes);
  if (!read.Ok) {
    const std::string head = "fuzz.txt, line ";
    if (read.Message.compare(0, head.size(), head) != 0) return "a refusal that names no line";
    const std::size_t line = std::stoul(read.Message.substr(head.size()));
    if (line < 1 || line > LineCount(bytes) + 1) return "a refusal that names a line the file lacks";
    return "";
  }
  const ResultsFileRead partner = ParseResultsFile("partner.txt", Partner);
  if (!partner.Ok) return "the partner file is refused: " + partner.Message;
  for (const bool first : {true, false}) {
    KeptFiles files;
    ScriptedTerminal terminal({});
    std::ostringstream errors;
    const int status = first ? RunOnFiles(read.File, partner.File, files, terminal, errors)
                             : RunOnFiles(partner.File, read.File, files, terminal, errors);
    if (status < 0 || status > 2) return "an exit status outside 0..2";
    // A refusal has to come before any output, so neither a saved name nor terminal text may exist
    // by then.
    if (status == RunBadInput && (!files.names.empty() || !terminal.Transcript().empty())) {
      return "a refused pair wrote something";
    }
    if (status == RunBadInput && errors.str().empty()) return "a refused pair without a message";
    if (status == RunBothMethods && files.names.size() != 3) return "a good run without its three files";
    for (const std::string& name : files.names) {
      // A slash would lead into another folder, and a NUL would cut the name short wherever it is
      // used as a C string.
      if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
        return "a file name that leaves the current folder";
      }
    }
  }
  return "";
}
