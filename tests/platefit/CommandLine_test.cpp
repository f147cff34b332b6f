/*
 * Checks the command line of platefit in two stages: the arguments are parsed into options and an
 * error text, and the answering function then turns that result into a status and text on two
 * streams. Parse supplies the program name and runs the first stage alone. Answer runs both stages
 * on temporary files and hands back what was written. Texts are compared to the last character, so
 * a changed wording or line break in the program has to be changed here too. The tests share no
 * state beyond the constant case table.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platefit/CommandLine.hpp"

namespace {

// The vector is taken by value, so putting the program name in front leaves the caller's case
// table unchanged. Parsing {"--help"} passes a count of 2 with "platefit" at index 0. No null
// pointer follows the last argument, so the count alone marks the end.
PlatefitCommandLine Parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "platefit");
  return ParsePlatefitCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// Everything written to a stream by one call.
struct Written {
  // The statuses expected below are -1 to let the program start, 0 for an answered request, 1 for
  // output that could not be written and 2 for unusable arguments.
  int Status;
  std::string Out, Err;
};

// Takes over the file: it is closed here, which also deletes a std::tmpfile, so each file can be
// read back only once.
std::string ReadBack(std::FILE* file) {
  // After writing, the position is at the end of the file. C also requires a repositioning or a
  // flush between writing and reading the same stream.
  std::rewind(file);
  std::string text;
  // c is an int so that a byte 0xFF is not mistaken for EOF.
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

Written Answer(std::vector<const char*> arguments) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  // The status is taken first, because the files may be read back and closed only after the call
  // has written to them.
  const int status = AnswerPlatefitCommandLine(Parse(std::move(arguments)), out, err);
  return {status, ReadBack(out), ReadBack(err)};
}

struct ParseCase {
  const char* Name;
  std::vector<const char*> Arguments;
  // Both flags are compared for refused arguments too: options read before the bad one keep their
  // effect, as {"--help", "--x=1"} gives Help true together with an error.
  bool Help, Version;
  const char* Error;
};

// An unknown option is reported without its value, so "--x=1" is named '--x'. One file name is
// accepted and the second is the unexpected one, which is why the message names sun.jpg and not
// moon.jpg.
const ParseCase ParseCases[] = {
    {"nothing starts the program", {}, false, false, ""},
    {"help", {"--help"}, true, false, ""},
    {"version", {"--version"}, false, true, ""},
    {"both", {"--version", "--help"}, true, true, ""},
    {"unknown option", {"--colour"}, false, false, "unknown option '--colour'"},
    {"unknown after a good one", {"--help", "--x=1"}, true, false, "unknown option '--x'"},
    {"short form is no option", {"-h"}, false, false, "unexpected argument '-h'"},
    {"two file names", {"moon.jpg", "sun.jpg"}, false, false, "unexpected argument 'sun.jpg'"},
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
  // MOON_VERSION must be a string literal, since it is joined to its neighbours at compile time.
  EXPECT_EQ(w.Out, "platefit " MOON_VERSION "\n");
  EXPECT_EQ(w.Err, "");
  // Only digits and dots may occur, with at least one dot: "1.2" passes, "12" and "1.2-rc" fail.
  EXPECT_TRUE(std::string(MOON_VERSION).find_first_not_of("0123456789.") == std::string::npos &&
              std::string(MOON_VERSION).find('.') != std::string::npos)
      << "a plain dotted version: " << MOON_VERSION;
}

TEST(CommandLine, HelpListsTheOptionsAndWinsOverVersion) {
  // The options of the window, --measure and --solve, and an example that runs on the
  // shipped photograph.
  const std::string expected =
      "Usage: platefit [OPTION]... [PICTURE]\n"
      "       platefit --measure PICTURE... --observer NAME --place NAME [--ref REF@X,Y --ref REF@X,Y]\n"
      "                [--time TIME] [--site LAT,LON[,H]] [OPTION]...\n"
      "Measures the Moon's position on a photograph against two reference objects, or\n"
      "against all the stars it identifies (the star catalogue of the package kstars-data).\n"
      "The questions and the fitting happen in the program's window; with --measure the\n"
      "pictures are measured without it, their time and place read from their tags where\n"
      "not given.\n"
      "\n"
      "  --help              show this help and end\n"
      "  --version           show the version and end\n"
      "  --pressure HPA      air pressure at the observer for the refraction (1013.25; 0: none)\n"
      "  --temperature C     air temperature at the observer in degrees Celsius (10)\n"
      "  --measure           measure the pictures named without the window\n"
      "  --time TIME         UT of the pictures, YYYY-MM-DDTHH:MM:SS[.sss][Z|+HH:MM]\n"
      "  --time-zone +HH:MM  zone of a camera clock that wrote none\n"
      "  --clock-offset S    seconds added to the pictures' own time\n"
      "  --site LAT,LON[,H]  the observer's place: degrees north, east, metres\n"
      "  --observer NAME     the observer's name (results file)\n"
      "  --place NAME        the place's name (results file)\n"
      "  --ref REF@X,Y       a reference (twice, or none): PLANET, STAR or STAR,RA_H,DEC_D at pixel X,Y\n"
      "  --moon X,Y          the Moon's approximate pixel, where more than one disc is bright\n"
      "  --object NAME       a planet measured in the Moon's place (the Moon)\n"
      "  --language de|en    the results file's language (en)\n"
      "  --size N            the size question's answer: 1, 2, 4 or 8 (1)\n"
      "  --jobs N            pictures measured at once (all cores)\n"
      "  --solve             solve the plate of the picture named from its stars\n"
      "  --near RA,DEC[,R]   the picture's centre near RA hours, DEC degrees, within R\n"
      "  --scale LOW..HIGH   the plate scale between LOW and HIGH arc seconds per pixel\n"
      "  --output DIR        the folder the files are written to (the current one)\n"
      "  --json              one JSON object per picture on standard output\n"
      "\n"
      "Example, in the folder of the shipped example photograph:\n"
      "  platefit --measure hamburg-2009-05-03.jpg --time 2009-05-03T20:00:00Z --site 53.55,10\n"
      "           --ref Saturn@196,524 --ref Regulus@1375,202 --observer Observatory --place Hamburg\n"
      "Exit status with --measure: 0 all measured and written, 1 a file not written,\n"
      "2 wrong options, 3 a picture not measured.\n";
  // The second list names --version first, so an answer that simply followed the order of the
  // arguments would print the version and fail here.
  for (const auto& arguments : {std::vector<const char*>{"--help"},
                                std::vector<const char*>{"--version", "--help"}}) {
    const Written w = Answer(arguments);
    EXPECT_EQ(w.Status, 0);
    EXPECT_EQ(w.Out, expected);
    EXPECT_EQ(w.Err, "");
  }
}

// Parsing sets both ShowHelp and the error for these arguments, so the error has to be looked at
// before the help is printed.
TEST(CommandLine, UnusableArgumentsGiveOneLineAndStatusTwo) {
  const Written w = Answer({"--help", "--colour"});
  EXPECT_EQ(w.Status, 2);
  EXPECT_EQ(w.Out, "") << "nothing on standard output, not even the help asked before";
  EXPECT_EQ(w.Err, "platefit: unknown option '--colour' (platefit --help lists the options)\n");
}

// The air's conditions: both forms of a value, the bounds, and what is refused with the
// refraction's own one-line reason (status 2, nothing on standard output).
TEST(CommandLine, PressureAndTemperatureWithinTheirRanges) {
  struct Case {
    const char* Name;
    std::vector<const char*> Arguments;
    // Compared only where Error is empty; the zeros in the refused rows are placeholders. An
    // option left out keeps its default, 1013.25 or 10.
    double Pressure, Temperature;
    const char* Error;
  } cases[] = {
      {"standard air", {}, 1013.25, 10.0, ""},
      {"both given", {"--pressure", "950.5", "--temperature=-12"}, 950.5, -12.0, ""},
      {"refraction off", {"--pressure=0"}, 0.0, 10.0, ""},
      {"the bounds", {"--pressure", "1200", "--temperature", "60"}, 1200.0, 60.0, ""},
      {"the lower bound", {"--temperature", "-60"}, 1013.25, -60.0, ""},
      {"pressure below 0", {"--pressure", "-1"}, 0, 0,
       "option '--pressure': the air pressure must be 0 to 1200 hPa (0 turns refraction off)"},
      {"pressure above 1200", {"--pressure=1200.01"}, 0, 0,
       "option '--pressure': the air pressure must be 0 to 1200 hPa (0 turns refraction off)"},
      {"pressure not a number", {"--pressure", "high"}, 0, 0,
       "option '--pressure': the air pressure must be 0 to 1200 hPa (0 turns refraction off)"},
      {"temperature too cold", {"--temperature", "-61"}, 0, 0,
       "option '--temperature': the air temperature must be -60 to +60 degrees Celsius"},
      {"temperature too warm", {"--temperature=60.5"}, 0, 0,
       "option '--temperature': the air temperature must be -60 to +60 degrees Celsius"},
      {"temperature without value", {"--temperature"}, 0, 0, "option '--temperature' needs a value (C)"},
  };
  for (const Case& c : cases) {
    const PlatefitCommandLine line = Parse(c.Arguments);
    EXPECT_EQ(line.Error, c.Error) << c.Name;
    if (line.Error.empty()) {
      // Exact comparison works because the accepted values, such as 950.5 and 1013.25, have an
      // exact binary form. Both bounds belong to the range: 1200 is taken, 1200.01 refused.
      EXPECT_EQ(line.Options.PressureHpa, c.Pressure) << c.Name;
      EXPECT_EQ(line.Options.TemperatureC, c.Temperature) << c.Name;
      // An accepted row has no error line to compare, so the answering stage is run for refused
      // rows only.
      continue;
    }
    const Written w = Answer(c.Arguments);
    EXPECT_EQ(w.Status, 2) << c.Name;
    EXPECT_EQ(w.Out, "") << c.Name;
    EXPECT_EQ(w.Err, "platefit: " + std::string(c.Error) + " (platefit --help lists the options)\n") << c.Name;
  }
}

// The status -1 cannot be confused with the exit statuses 0, 1 and 2, so a caller can tell "go on
// and start" from "answered, now end".
TEST(CommandLine, NoOptionsLetTheProgramStart) {
  const Written w = Answer({});
  EXPECT_EQ(w.Status, -1);
  EXPECT_EQ(w.Out, "");
  EXPECT_EQ(w.Err, "");
}

TEST(CommandLine, UnwritableOutputIsStatusOne) {
  // On Linux /dev/full opens normally but fails each write with "no space left".
  std::FILE* full = std::fopen("/dev/full", "w");
  // An ASSERT ends the test here, since a null stream must not reach the calls below.
  ASSERT_NE(full, nullptr);
  std::FILE* err = std::tmpfile();
  // The short version text fits into the stream's buffer, so the failure shows only once the
  // buffer is flushed. Status 1 therefore depends on a flush, and a check of it, before the
  // function returns.
  EXPECT_EQ(AnswerPlatefitCommandLine(Parse({"--version"}), full, err), 1);
  // Closed by hand, because ReadBack closes only the file given to it.
  std::fclose(full);
  EXPECT_EQ(ReadBack(err), "platefit: standard output cannot be written\n");
}

}  // namespace
