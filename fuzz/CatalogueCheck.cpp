// The star catalogue's text as the plate solution reads it.
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "fuzz/Checks.hpp"
#include "solve/Catalogue.hpp"

namespace {

// Reads the bytes as a catalogue, then counts the candidate lines independently, so that a line
// the reader drops without counting it shows up as a wrong sum. Each star read must lie on the
// sphere, both as read and when moved to four epochs, and the first one must turn up in a search
// around its own place. The first property that breaks ends the check with its text. Right
// ascension is half open: 0 passes, 2 pi does not.
bool OnTheSphere(double ra, double dec) {
  return std::isfinite(ra) && std::isfinite(dec) && ra >= 0.0 && ra < 2.0 * std::numbers::pi &&
         std::abs(dec) <= std::numbers::pi / 2.0;
}

}  // namespace

std::string CheckStarCatalogue(const std::string& bytes) {
  std::istringstream in(bytes);
  const solve::CatalogueRead read = solve::ReadCatalogue(in, "fuzz input");
  // Every line is a comment or blank, a star, or counted as skipped.
  std::istringstream lines(bytes);
  std::size_t candidates = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only the first character decides: "# a", an empty line and a lone "\r" add nothing, while a
    // line of blanks counts.
    if (!line.empty() && line[0] != '#') ++candidates;
  }
  if (read.Stars.Stars.size() + std::size_t(read.SkippedLines) != candidates)
    return "stars and skipped lines do not add up to the lines that are not comments";
  for (const solve::CatalogueStar& star : read.Stars.Stars) {
    if (!OnTheSphere(star.Ra, star.Dec)) return "a star's place is off the sphere: " + star.Name;
    if (!std::isfinite(star.PmRa) || !std::isfinite(star.PmDec) || !std::isfinite(star.Magnitude))
      return "a star's proper motion or magnitude is not finite: " + star.Name;
    if (star.Name.empty()) return "a star without a name";
    for (const double year : {1900.0, 2000.0, 2026.5, 2100.0}) {
      double ra = 0.0, dec = 0.0;
      solve::PlaceAtEpoch(star, year, ra, dec);
      if (!OnTheSphere(ra, dec)) return "a star's place at another epoch is off the sphere: " + star.Name;
    }
  }
  if (!read.Stars.Stars.empty()) {
    const solve::CatalogueStar& first = read.Stars.Stars.front();
    const std::vector<int> near = solve::StarsNear(read.Stars, first.Ra, first.Dec, 1e-6, 99.0);
    bool found = false;
    for (const int i : near) {
      if (i < 0 || std::size_t(i) >= read.Stars.Stars.size()) return "StarsNear gives an index outside the catalogue";
      found = found || i == 0;
    }
    // 99.0 is also the magnitude given to the search, so a fainter first star may be absent.
    if (!found && first.Magnitude <= 99.0) return "StarsNear misses the star at its own place";
  }
  return "";
}
