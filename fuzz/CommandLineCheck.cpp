// Command lines of both programs, checked against a reading of their documented forms:
// platefit takes "--help", "--version" (no values) and "--pressure"/"--temperature" with a
// number in their ranges, as "--name VALUE" or "--name=VALUE", nothing else; dualsight takes
// "--help" or "-h", "--version", two file names (after "--" any text is a name), or none.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "astro/NumberText.hpp"
#include "dualsight/CommandLine.hpp"
#include "fuzz/Checks.hpp"
#include "platefit/CommandLine.hpp"

namespace {

struct PlatefitExpected {
  bool Wrong = false, Help = false, Version = false;
  double PressureHpa = 1013.25, TemperatureC = 10.0;
};

// The value of an option that takes a number from low to high (bounds allowed); NaN if none.
double NumberWithin(const std::string& text, double low, double high) {
  const RealText number = TextToReal(text);
  if (number.ErrorPos != 0 || !(number.Value >= low && number.Value <= high)) {
    return std::nan("");
  }
  return number.Value;
}

PlatefitExpected ReadPlatefit(const std::vector<std::string>& args) {
  PlatefitExpected e;
  const PlatefitExpected wrong{true};
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::size_t equals = a.find('=');
    const std::string name = a.substr(0, equals);
    if (a == "--help") {
      e.Help = true;
    } else if (a == "--version") {
      e.Version = true;
    } else if (name == "--pressure" || name == "--temperature") {
      std::string value;
      if (equals != std::string::npos) {
        value = a.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return wrong;
      }
      const bool pressure = name == "--pressure";
      const double v = pressure ? NumberWithin(value, 0.0, 1200.0) : NumberWithin(value, -60.0, 60.0);
      if (std::isnan(v)) return wrong;
      (pressure ? e.PressureHpa : e.TemperatureC) = v;
    } else {
      return wrong;
    }
  }
  return e;
}

Command ReadDualsight(const std::vector<std::string>& args) {
  Command c;
  std::vector<std::string> files;
  bool options = true;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "--help" || a == "-h")) {
      c.Kind = CommandKind::Help;
      return c;
    } else if (options && a == "--version") {
      c.Kind = CommandKind::Version;
      return c;
    } else if (options && a == "--series") {
      c.Series = true;
    } else if (options && a.size() > 1 && a[0] == '-') {
      c.Kind = CommandKind::Wrong;
      return c;
    } else {
      files.push_back(a);
    }
  }
  // Two files or more (three or more for a series), or none for the dialogue.
  if (files.size() >= (c.Series ? 3u : 2u)) {
    c.Kind = CommandKind::Files;
    c.First = files[0];
    c.Second = files[1];
    c.Paths = files;
  } else if (!files.empty() || c.Series) {
    c.Kind = CommandKind::Wrong;
  }
  return c;
}

// What the program writes to a stream, read back.
std::string Written(std::FILE* f) {
  std::string text;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) text += char(c);
  return text;
}

}  // namespace

std::string CheckCommandLines(const std::string& bytes) {
  // The arguments are the bytes split at NUL; argv[0] is the program.
  std::vector<std::string> args{"program"};
  std::string current;
  for (const char c : bytes) {
    if (c == '\0') {
      args.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) args.push_back(current);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const int argc = int(args.size());

  const PlatefitCommandLine line = ParsePlatefitCommandLine(argc, argv.data());
  const PlatefitExpected expected = ReadPlatefit(args);
  if (line.Error.empty() == expected.Wrong) {
    return expected.Wrong ? "platefit took arguments it does not know"
                          : "platefit refused its own options";
  }
  if (!expected.Wrong && (line.Options.ShowHelp != expected.Help ||
                          line.Options.ShowVersion != expected.Version ||
                          line.Options.PressureHpa != expected.PressureHpa ||
                          line.Options.TemperatureC != expected.TemperatureC)) {
    return "platefit read other options than it was given";
  }
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (out == nullptr || err == nullptr) return "no temporary stream";
  const int status = AnswerPlatefitCommandLine(line, out, err);
  const std::string said = Written(out), complained = Written(err);
  std::fclose(out);
  std::fclose(err);
  if (expected.Wrong) {
    if (status != 2 || !said.empty() || complained.find(line.Error) == std::string::npos) {
      return "platefit's refused arguments do not give status 2 with the reason";
    }
  } else if (expected.Help || expected.Version) {
    const std::string text = expected.Help ? PlatefitHelpText() : PlatefitVersionText();
    if (status != 0 || said != text || !complained.empty()) {
      return "platefit's --help or --version does not answer with its text";
    }
  } else if (status != -1 || !said.empty() || !complained.empty()) {
    return "platefit without arguments does not start";
  }

  const Command command = ParseCommandLine(argc, argv.data());
  const Command model = ReadDualsight(args);
  if (command.Kind != model.Kind) return "dualsight took its arguments for another command";
  if (command.Kind == CommandKind::Files &&
      (command.First != model.First || command.Second != model.Second || command.Paths != model.Paths ||
       command.Series != model.Series)) {
    return "dualsight read other file names than it was given";
  }
  if ((command.Kind == CommandKind::Wrong) == command.Message.empty()) {
    return "dualsight's refusal and its message do not go together";
  }
  if (UsageText().empty() || UsageText().back() != '\n' || VersionText().back() != '\n') {
    return "dualsight's --help or --version text does not end a line";
  }
  return "";
}
