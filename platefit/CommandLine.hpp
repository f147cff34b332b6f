// CommandLine: platefit's options, read with Qt's QCommandLineParser before any window
// exists, so that --help, --version, --measure and --solve run where no display can be
// reached. Without --measure or --solve the program opens its window (on the picture
// named, when one is); with --measure it measures the pictures named without a window
// (platefit/MeasureRun), with --solve it solves one picture's plate.
#pragma once

#include <cstdio>
#include <string>

#include "platefit/MeasureRequest.hpp"
#include "platefit/SolveCommand.hpp"

// What the options ask for.
struct PlatefitOptions {
  bool ShowHelp = false;
  bool ShowVersion = false;
  // The air at the observer for the tangent-plane evaluation's refraction (standard
  // conditions unless given; pressure 0 turns refraction off).
  double PressureHpa = 1013.25;
  double TemperatureC = 10.0;
  // The window: the picture the picture question offers (empty: none named).
  std::string Picture;
  bool Measure = false;
  MeasureRequest Measuring;
  bool Solve = false;
  SolveRequest Solving;
};

struct PlatefitCommandLine {
  PlatefitOptions Options;
  std::string Error;  // one line, no newline: why the arguments cannot be used; empty if fine
};

// Reads argv[1 .. argc-1]: "--name", "--name VALUE" and "--name=VALUE", and the pictures.
PlatefitCommandLine ParsePlatefitCommandLine(int argc, const char* const* argv);

// The text of --help and of --version, each ending with a newline.
std::string PlatefitHelpText();
std::string PlatefitVersionText();

// Answers what ends the program before its window: writes the help or the version to out,
// or the error and a pointer to --help to err. Returns the exit status (0; 1 when out cannot
// be written; 2 for unusable arguments), or -1 when the program is to start.
int AnswerPlatefitCommandLine(const PlatefitCommandLine& line, std::FILE* out, std::FILE* err);
