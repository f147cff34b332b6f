#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platefit/CommandLine.hpp"

namespace {

PlatefitCommandLine Parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "platefit");
  return ParsePlatefitCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// Everything written to a stream by one call.
struct Written {
  int Status;
  std::string Out, Err;
};

std::string ReadBack(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

Written Answer(std::vector<const char*> arguments) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = AnswerPlatefitCommandLine(Parse(std::move(arguments)), out, err);
  return {status, ReadBack(out), ReadBack(err)};
}

struct ParseCase {
  const char* Name;
  std::vector<const char*> Arguments;
  bool Help, Version;
  const char* Error;
};

const ParseCase ParseCases[] = {
    {"nothing starts the program", {}, false, false, ""},
    {"help", {"--help"}, true, false, ""},
    {"version", {"--version"}, false, true, ""},
    {"both", {"--version", "--help"}, true, true, ""},
    {"unknown option", {"--pressure"}, false, false, "unknown option '--pressure'"},
    {"unknown after a good one", {"--help", "--x=1"}, true, false, "unknown option '--x'"},
    {"short form is no option", {"-h"}, false, false, "unexpected argument '-h'"},
    {"a file name", {"moon.jpg"}, false, false, "unexpected argument 'moon.jpg'"},
    {"bare double dash", {"--"}, false, false, "unexpected argument '--'"},
    {"flag given a value", {"--version=2"}, false, false, "option '--version' takes no value"},
    {"empty argument", {""}, false, false, "unexpected argument ''"},
};

TEST(CommandLine, ParsesEachCase) {
  for (const ParseCase& c : ParseCases) {
    const PlatefitCommandLine line = Parse(c.Arguments);
    EXPECT_EQ(line.Options.ShowHelp, c.Help) << c.Name;
    EXPECT_EQ(line.Options.ShowVersion, c.Version) << c.Name;
    EXPECT_EQ(line.Error, c.Error) << c.Name;
  }
}

TEST(CommandLine, VersionIsTheProjectVersion) {
  const Written w = Answer({"--version"});
  EXPECT_EQ(w.Status, 0);
  EXPECT_EQ(w.Out, "platefit " MOON_VERSION "\n");
  EXPECT_EQ(w.Err, "");
  EXPECT_TRUE(std::string(MOON_VERSION).find_first_not_of("0123456789.") == std::string::npos &&
              std::string(MOON_VERSION).find('.') != std::string::npos)
      << "a plain dotted version: " << MOON_VERSION;
}

TEST(CommandLine, HelpListsTheOptionsAndWinsOverVersion) {
  const std::string expected =
      "Usage: platefit [OPTION]...\n"
      "Measures the Moon's position on a photograph against two reference objects.\n"
      "The questions and the fitting happen in the program's window.\n"
      "\n"
      "  --help     show this help and end\n"
      "  --version  show the version and end\n";
  for (const auto& arguments : {std::vector<const char*>{"--help"},
                                std::vector<const char*>{"--version", "--help"}}) {
    const Written w = Answer(arguments);
    EXPECT_EQ(w.Status, 0);
    EXPECT_EQ(w.Out, expected);
    EXPECT_EQ(w.Err, "");
  }
}

TEST(CommandLine, UnusableArgumentsGiveOneLineAndStatusTwo) {
  const Written w = Answer({"--help", "--colour"});
  EXPECT_EQ(w.Status, 2);
  EXPECT_EQ(w.Out, "") << "nothing on standard output, not even the help asked before";
  EXPECT_EQ(w.Err, "platefit: unknown option '--colour' (platefit --help lists the options)\n");
}

TEST(CommandLine, NoOptionsLetTheProgramStart) {
  const Written w = Answer({});
  EXPECT_EQ(w.Status, -1);
  EXPECT_EQ(w.Out, "");
  EXPECT_EQ(w.Err, "");
}

TEST(CommandLine, UnwritableOutputIsStatusOne) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(AnswerPlatefitCommandLine(Parse({"--version"}), full, err), 1);
  std::fclose(full);
  EXPECT_EQ(ReadBack(err), "platefit: standard output cannot be written\n");
}

}  // namespace
