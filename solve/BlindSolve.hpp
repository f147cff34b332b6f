// BlindSolve: where a picture's stars lie on the sky without any hint of the place, by
// the field's standard blind solver, astrometry.net's solve-field, run as a program of
// its own (its library is never linked: parts of it are GPL-3+). The detected stars go
// to it as an xy-list (a FITS binary table X, Y in FITS pixels, FLUX, brightest first)
// in a private temporary folder that nothing else writes to and that is removed
// afterwards; the program is started with a fixed argument vector (no shell, the
// picture's name never on its command line), a CPU limit, and a wall-clock limit after
// which it is killed. Its .wcs gives the centre and the scale, its .corr which detected
// star matched which star of its index.
// Pixels: the centre of column i, row j (0-based, top row first) is (i, j).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "solve/StarList.hpp"

namespace solve {

// The program, and the Debian packages that bring it and its index files.
inline constexpr const char* BlindSolverProgram = "solve-field";
inline constexpr const char* BlindSolverPackages = "astrometry.net astrometry-data-tycho2-10-19";
// The solver's configuration, whose add_path lines name the folders of its index files.
inline constexpr const char* BlindSolverConfig = "/etc/astrometry.cfg";

struct BlindSolver {
  std::string Program;                  // solve-field's path, found on PATH
  std::vector<std::string> IndexFiles;  // index-*.fits in the configured folders
  std::string Problem;                  // what is missing; empty when it can be used
  bool Ok() const { return Problem.empty(); }
};

// solve-field on the search path (PATH's value: folders separated by ':') and the index
// files in the folders the configuration names.
BlindSolver FindBlindSolver(const std::string& searchPath, const std::string& configFile = BlindSolverConfig);

struct BlindRequest {
  int Width = 0, Height = 0;                 // the frame, pixels
  double ScaleLow = 1.0, ScaleHigh = 200.0;  // arc seconds per pixel
  // solve-field gives up after this much CPU time (without a limit it takes up to 100 s).
  // Its limit is loose (on 300 stars of no real field: 2 s of it took 13 s, 10 s 33 s,
  // 30 s over 90 s), so it is killed, with all it started, when it has run this much
  // longer (wall clock) than its CPU limit.
  int CpuLimitSeconds = 10;
  int WallClockMarginSeconds = 50;
  std::size_t MaximumStars = 300;            // the brightest handed over
};

struct BlindMatch {
  double X = 0.0, Y = 0.0;      // the detected star, pixels
  double Ra = 0.0, Dec = 0.0;   // the index star it matched, radians
};

struct BlindSolution {
  bool Solved = false;
  std::string Problem;                     // why not, in words, when not solved
  double CentreRa = 0.0, CentreDec = 0.0;  // radians: the sky at the frame's centre
  double Scale = 0.0;                      // arc seconds per pixel
  std::vector<BlindMatch> Matches;         // from the .corr
  int StarsGiven = 0;                      // stars written to the xy-list
};

// Writes the brightest maximum stars (as given: brightest first) to a new FITS file at
// path. Returns the problem, empty when written.
std::string WriteXyList(const std::string& path, const std::vector<DetectedStar>& stars, std::size_t maximum);

// The solution read from solve-field's .wcs (WCSLIB: the sky at the frame's centre, the
// scale from the CD matrix) and .corr (CFITSIO: field_x, field_y, index_ra, index_dec).
BlindSolution ReadBlindSolution(const std::string& wcsPath, const std::string& corrPath, int width, int height);

BlindSolution SolveBlind(const BlindSolver& solver, const std::vector<DetectedStar>& stars,
                         const BlindRequest& request);

}  // namespace solve
