// Catalogue: the reference stars of the plate solution.
// The star file of the Debian package kstars-data (Hipparcos and Tycho stars to V 9,
// GPL-2+) is read at run time where the package installed it; nothing of it is kept in
// this program. Its lines are fixed columns of text:
//   0-8    right ascension hhmmss.ss          10-18  declination +ddmmss.s
//   20-28  proper motion in RA times cos(dec), mas/yr (+nnnnnn.n)
//   29-37  proper motion in declination, mas/yr   38-44  parallax, mas
//   45-50  V magnitude                        51-55  B-V
//   after the first ", ": the Bayer/Flamsteed name, after the second the common name.
// Lines starting with '#' are comments. Positions are ICRS (J2000) at epoch 2000.0.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace solve {

struct CatalogueStar {
  double Ra = 0.0, Dec = 0.0;        // radians, ICRS, epoch 2000.0
  double PmRa = 0.0, PmDec = 0.0;    // mas/yr; PmRa is the rate in RA times cos(dec)
  double Magnitude = 0.0;            // V
  std::string Name;                  // "alp CMa", else the position "J064508.9-164258"
};

struct Catalogue {
  std::vector<CatalogueStar> Stars;  // in the file's order
  std::string Source;                // the file read, or a description
};

// One line of the star file; nothing for a comment, a blank or a malformed line.
std::optional<CatalogueStar> ParseCatalogueLine(const std::string& line);

// All stars of a star file's text; lines that do not parse are skipped and counted.
struct CatalogueRead {
  Catalogue Stars;
  int SkippedLines = 0;
};
CatalogueRead ReadCatalogue(std::istream& in, const std::string& source);

// The installed star file: $MOON_STAR_CATALOGUE if set, else kstars/stars.dat under
// each of $XDG_DATA_DIRS (default /usr/local/share:/usr/share). Empty when none exists.
std::string FindCatalogueFile();
// The package that holds it, for the message when it is missing.
constexpr const char* CataloguePackage = "kstars-data";

// Reads the file; an empty catalogue and the problem when it cannot.
struct CatalogueLoad {
  Catalogue Stars;
  std::string Problem;
  bool Ok() const { return Problem.empty(); }
};
CatalogueLoad LoadCatalogue(const std::string& path);
// The installed star file (FindCatalogueFile) read; when there is none the problem names
// the package to install.
CatalogueLoad LoadInstalledCatalogue();

// The star's direction at julianYear (e.g. 2009.34) from its proper motion: the motion
// along the sphere, linear in time (radial velocity and parallax left out: below 0.01"
// over a century for all but a few nearby stars). Radians.
void PlaceAtEpoch(const CatalogueStar& star, double julianYear, double& ra, double& dec);

// Julian year (epoch) of a Julian date: 2000.0 + (jd - 2451545) / 365.25.
double JulianYear(double julianDate);

// Indices of the stars within radius (radians) of (ra, dec) and not fainter than
// magnitudeLimit, brightest first.
std::vector<int> StarsNear(const Catalogue& catalogue, double ra, double dec, double radius,
                           double magnitudeLimit);

}  // namespace solve
