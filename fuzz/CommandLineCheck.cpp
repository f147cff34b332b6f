// Command lines of both programs, checked against a reading of their documented forms:
// platefit takes its flags (no values), its options with a value as "--name VALUE" or
// "--name=VALUE" ("--pressure"/"--temperature" a number in their ranges), and pictures:
// one for the window, any number for --measure, one for --solve; dualsight takes
// "--help" or "-h", "--version", two file names (after "--" any text is a name), or none.
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "astro/NumberText.hpp"
#include "dualsight/CommandLine.hpp"
#include "fuzz/Checks.hpp"
#include "platefit/CommandLine.hpp"

namespace {

struct PlatefitExpected {
  bool Wrong = false, Help = false, Version = false;
  bool BadValue = false;  // a value outside its form: the program may refuse it, naming the option
  bool Measure = false, Solve = false;
  double PressureHpa = 1013.25, TemperatureC = 10.0;
  std::vector<std::string> Pictures;
};

// The value of an option that takes a number from low to high (bounds allowed); NaN if none.
double NumberWithin(const std::string& text, double low, double high) {
  const RealText number = TextToReal(text);
  // ErrorPos 0 means the text was accepted. The range test is negated as a whole so that a NaN
  // value fails it as well; 1200 passes for a high of 1200.
  if (number.ErrorPos != 0 || !(number.Value >= low && number.Value <= high)) {
    return std::nan("");
  }
  return number.Value;
}

bool Among(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

// platefit's documented forms: flags, options with a value ("--name VALUE" or
// "--name=VALUE"), pictures; after "--" everything is a picture.
PlatefitExpected ReadPlatefit(const std::vector<std::string>& args) {
  PlatefitExpected e;
  const PlatefitExpected wrong{true};
  bool pictures = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (pictures || a.empty() || a[0] != '-' || a == "-") {
      if (a.empty()) return wrong;
      e.Pictures.push_back(a);
      continue;
    }
    if (a == "--") {
      if (i + 1 == args.size() && e.Pictures.empty()) return wrong;
      pictures = true;
      continue;
    }
    if (a.rfind("--", 0) != 0) return wrong;
    const std::size_t equals = a.find('=');
    const std::string name = a.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    if (Among(name, {"help", "version", "measure", "solve", "json"})) {
      if (equals != std::string::npos) return wrong;
      if (name == "help") e.Help = true;
      if (name == "version") e.Version = true;
      if (name == "measure") e.Measure = true;
      if (name == "solve") e.Solve = true;
      continue;
    }
    if (!Among(name, {"pressure", "temperature", "time", "time-zone", "clock-offset", "site", "observer", "place",
                      "ref", "moon", "object", "language", "size", "jobs", "near", "scale", "output"}))
      return wrong;
    std::string value;
    if (equals != std::string::npos) {
      value = a.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return wrong;
    }
    if (name == "pressure" || name == "temperature") {
      const bool pressure = name == "pressure";
      const double v = pressure ? NumberWithin(value, 0.0, 1200.0) : NumberWithin(value, -60.0, 60.0);
      if (std::isnan(v)) return wrong;
      (pressure ? e.PressureHpa : e.TemperatureC) = v;
    } else {
      e.BadValue = true;  // the other values' forms are the program's to judge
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
  // The stream was just written to, so it must be repositioned before it may be read. c is an int
  // to keep a byte 0xFF apart from EOF.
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
  if (expected.Wrong && line.Error.empty()) return "platefit took arguments it does not know";
  if (!expected.Wrong && !line.Error.empty()) {
    // Beyond the forms: a value, or what a command needs, each refusal naming an option;
    // a second picture for the window names the picture.
    const bool window = !expected.Measure && !expected.Solve;
    const bool secondPicture = window && expected.Pictures.size() > 1 &&
                               line.Error == "unexpected argument '" + expected.Pictures[1] + "'";
    if (line.Error.find("'--") == std::string::npos && !secondPicture) return "platefit refused its own options";
  }
  if (line.Error.empty() &&
      (line.Options.ShowHelp != expected.Help || line.Options.ShowVersion != expected.Version ||
       line.Options.PressureHpa != expected.PressureHpa || line.Options.TemperatureC != expected.TemperatureC)) {
    return "platefit read other options than it was given";
  }
  if (line.Error.empty() && !expected.Help && !expected.Version) {
    if (line.Options.Measure != expected.Measure || line.Options.Solve != expected.Solve)
      return "platefit took another command than it was given";
    if (expected.Measure && line.Options.Measuring.Pictures != expected.Pictures)
      return "platefit --measure read other pictures than it was given";
    if (expected.Solve && (expected.Pictures.size() != 1 || line.Options.Solving.picture != expected.Pictures[0]))
      return "platefit --solve read another picture than it was given";
    if (!expected.Measure && !expected.Solve &&
        line.Options.Picture != (expected.Pictures.empty() ? std::string() : expected.Pictures[0]))
      return "platefit's window was given another picture";
  }
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (out == nullptr || err == nullptr) return "no temporary stream";
  const int status = AnswerPlatefitCommandLine(line, out, err);
  const std::string said = Written(out), complained = Written(err);
  std::fclose(out);
  std::fclose(err);
  if (!line.Error.empty()) {
    if (status != 2 || !said.empty() || complained.find(line.Error) == std::string::npos) {
      return "platefit's refused arguments do not give status 2 with the reason";
    }
  } else if (expected.Help || expected.Version) {
    const std::string text = expected.Help ? PlatefitHelpText() : PlatefitVersionText();
    if (status != 0 || said != text || !complained.empty()) {
      return "platefit's --help or --version does not answer with its text";
    }
  } else if (status != -1 || !said.empty() || !complained.empty()) {
    return "platefit with its options does not start";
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
