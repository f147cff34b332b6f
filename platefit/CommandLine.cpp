/*
 * Turns the argument list into settings and prints the help, the version or the error before the
 * program starts. One table holds each option's name, help and the function that stores and checks
 * its value, and both the parser and the help text walk its rows. Parsing stops at the first
 * problem and leaves its text in Error, which the answering step looks at before the options.
 */
#include "platefit/CommandLine.hpp"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <iterator>

#include "astro/NumberText.hpp"
#include "measure/Refraction.hpp"

namespace {

struct OptionRow {
  const char* Name;       // with its two dashes
  const char* ValueName;  // the placeholder in the help, or nullptr for an option without value
  const char* Help;
  // Takes the option (and its value) into the options; else the line saying why not.
  std::string (*Apply)(PlatefitOptions& options, const std::string& value);
};

// The number of an option's value; NaN when it is none.
double OptionNumber(const std::string& value) {
  // ErrorPos 0 marks text read without error. A NaN goes through the same check as a readable
  // number, in the option's row.
  const RealText number = TextToReal(value);
  return number.ErrorPos == 0 ? number.Value : std::nan("");
}

const OptionRow Options[] = {
    {"--help", nullptr, "show this help and end",
     [](PlatefitOptions& o, const std::string&) {
       o.ShowHelp = true;
       return std::string();
     }},
    {"--version", nullptr, "show the version and end",
     [](PlatefitOptions& o, const std::string&) {
       o.ShowVersion = true;
       return std::string();
     }},
    {"--pressure", "HPA", "air pressure at the observer for the refraction (1013.25; 0: none)",
     [](PlatefitOptions& o, const std::string& value) {
       // Stored before it is checked, so after a refusal the field holds the refused value: look
       // at Error before using Options.
       o.PressureHpa = OptionNumber(value);
       return PressureProblem(o.PressureHpa);
     }},
    {"--temperature", "C", "air temperature at the observer in degrees Celsius (10)",
     [](PlatefitOptions& o, const std::string& value) {
       o.TemperatureC = OptionNumber(value);
       return TemperatureProblem(o.TemperatureC);
     }},
};

const OptionRow* FindOption(const std::string& name) {
  for (const OptionRow& row : Options)
    if (name == row.Name) return &row;
  return nullptr;
}

}  // namespace

PlatefitCommandLine ParsePlatefitCommandLine(int argc, const char* const* argv) {
  PlatefitCommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // rfind from position 0 can match only at the start, which makes it a prefix test. A bare "--"
    // is refused as well.
    if (argument.rfind("--", 0) != 0 || argument == "--") {
      line.Error = "unexpected argument '" + argument + "'";
      return line;
    }
    // Without '=' the position is npos and substr takes the whole argument; "--pressure=990" gives
    // the name "--pressure".
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const OptionRow* row = FindOption(name);
    if (row == nullptr) {
      line.Error = "unknown option '" + name + "'";
      return line;
    }
    std::string value;
    if (row->ValueName == nullptr) {
      if (equals != std::string::npos) {
        line.Error = "option '" + name + "' takes no value";
        return line;
      }
    } else if (equals != std::string::npos) {
      // "--pressure=" gives an empty value for the row to judge; the next argument is not taken in
      // its place.
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      // Taken as it stands, even with a leading dash, so "--temperature -5" works. The increment
      // keeps the loop from reading it again as an option.
      value = argv[++i];
    } else {
      line.Error = "option '" + name + "' needs a value (" + row->ValueName + ")";
      return line;
    }
    if (std::string problem = row->Apply(line.Options, value); !problem.empty()) {
      line.Error = problem;
      return line;
    }
  }
  return line;
}

std::string PlatefitHelpText() {
  std::string text =
      "Usage: platefit [OPTION]...\n"
      "Measures the Moon's position on a photograph against two reference objects.\n"
      "The questions and the fitting happen in the program's window.\n"
      "\n";
  // Measured exactly as the left column is built below, or the unsigned width - left.size() could
  // wrap. "--temperature C" is the widest with 15 characters and gets 2 blanks, "--pressure HPA"
  // with 14 gets 3.
  std::size_t width = 0;
  for (const OptionRow& row : Options)
    width = std::max(width, std::strlen(row.Name) +
                                (row.ValueName ? 1 + std::strlen(row.ValueName) : 0));
  for (const OptionRow& row : Options) {
    std::string left = row.Name;
    if (row.ValueName) left += std::string(" ") + row.ValueName;
    text += "  " + left + std::string(width - left.size() + 2, ' ') + row.Help + "\n";
  }
  return text;
}

std::string PlatefitVersionText() { return std::string("platefit ") + MOON_VERSION + "\n"; }

int AnswerPlatefitCommandLine(const PlatefitCommandLine& line, std::FILE* out, std::FILE* err) {
  // An error outranks the help, so "--help" followed by an unknown option ends with 2.
  if (!line.Error.empty()) {
    std::fprintf(err, "platefit: %s (platefit --help lists the options)\n", line.Error.c_str());
    return 2;
  }
  std::string text;
  if (line.Options.ShowHelp)
    text = PlatefitHelpText();
  else if (line.Options.ShowVersion)
    text = PlatefitVersionText();
  else
    return -1;
  // fputs may only fill the buffer; a full disk can show up first at the flush.
  if (std::fputs(text.c_str(), out) >= 0 && std::fflush(out) == 0) return 0;
  std::fputs("platefit: standard output cannot be written\n", err);
  return 1;
}
