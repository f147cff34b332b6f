/*
 * Turns the lines of a fixed-column star file into stars in radians, finds and loads that file,
 * and answers where a star stands in a given year and which stars lie near a place. Loading runs
 * from FindCatalogueFile through LoadCatalogue and ReadCatalogue to ParseCatalogueLine, which
 * accepts or rejects a line as a whole. Failures come back as a Problem text or an empty optional.
 * Positions stay at epoch 2000.0 in the catalogue; PlaceAtEpoch computes the moved place on demand
 * and leaves the star unchanged.
 */
#include "solve/Catalogue.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <sys/stat.h>

namespace solve {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double MasToRadians = Pi / (180.0 * 3600.0 * 1000.0);

// A fixed field as a number; false when it holds anything else.
bool FieldNumber(const std::string& line, std::size_t from, std::size_t length, double& value) {
  // Checked before any indexing, so a line cut short inside the field is refused.
  if (line.size() < from + length) return false;
  std::size_t b = from, e = from + length;
  while (b < e && line[b] == ' ') ++b;
  while (e > b && line[e - 1] == ' ') --e;
  if (b == e) return false;
  const char* first = line.data() + b;
  // std::from_chars takes a leading minus but not a plus, so the plus is stepped over.
  if (*first == '+') ++first;
  const auto [end, error] = std::from_chars(first, line.data() + e, value);
  // The number must fill the field: in "12 3" the parse stops at the blank, end falls short and
  // the field is refused.
  return error == std::errc() && end == line.data() + e && std::isfinite(value);
}

// Does no bounds check of its own; the caller has to make sure that from + length lies within the
// line.
bool AllDigits(const std::string& line, std::size_t from, std::size_t length) {
  for (std::size_t i = from; i < from + length; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  return true;
}

std::string Trimmed(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

}  // namespace

std::optional<CatalogueStar> ParseCatalogueLine(const std::string& line) {
  // 51 characters reach to the end of the magnitude column (45-50), so the fixed positions read
  // below all exist.
  if (line.size() < 51 || line[0] == '#') return std::nullopt;
  // hhmmss.ss and +ddmmss.s
  if (!AllDigits(line, 0, 6) || line[6] != '.' || !AllDigits(line, 7, 2)) return std::nullopt;
  if ((line[10] != '+' && line[10] != '-') || !AllDigits(line, 11, 6) || line[17] != '.' ||
      !AllDigits(line, 18, 1)) {
    return std::nullopt;
  }
  auto two = [&](std::size_t at) { return (line[at] - '0') * 10 + (line[at + 1] - '0'); };
  const int hours = two(0), minutes = two(2), degrees = two(11), arcminutes = two(13);
  const double seconds = (line[4] - '0') * 10 + (line[5] - '0') + ((line[7] - '0') * 10 + (line[8] - '0')) / 100.0;
  const double arcseconds = two(15) + (line[18] - '0') / 10.0;
  if (hours > 23 || minutes > 59 || seconds >= 60.0 || degrees > 90 || arcminutes > 59 ||
      arcseconds >= 60.0) {
    return std::nullopt;
  }
  CatalogueStar star;
  star.Ra = (hours + minutes / 60.0 + seconds / 3600.0) * Pi / 12.0;
  const double dec = degrees + arcminutes / 60.0 + arcseconds / 3600.0;
  // 90 degrees passes the check above together with non-zero minutes, so the sum is tested again:
  // +903000.0 would be 90.5 degrees.
  if (dec > 90.0) return std::nullopt;
  // The sign is taken from its own column, not from the degrees, where -00 would lose it:
  // -003000.0 gives -0.5 degrees.
  star.Dec = (line[10] == '-' ? -dec : dec) * Pi / 180.0;
  if (!FieldNumber(line, 20, 9, star.PmRa) || !FieldNumber(line, 29, 9, star.PmDec) ||
      !FieldNumber(line, 45, 6, star.Magnitude)) {
    return std::nullopt;
  }
  const std::size_t comma = line.find(", ", 51);
  if (comma != std::string::npos) {
    const std::size_t second = line.find(", ", comma + 2);
    const std::string genetive = Trimmed(line.substr(comma + 2, second == std::string::npos
                                                                    ? std::string::npos
                                                                    : second - comma - 2));
    const std::string common =
        second == std::string::npos ? std::string() : Trimmed(line.substr(second + 2));
    star.Name = !genetive.empty() ? genetive : common;
  }
  // The digits are cut, not rounded: the last digit of the right ascension and the tenth of an arc
  // second are dropped.
  if (star.Name.empty()) star.Name = "J" + line.substr(0, 8) + line.substr(10, 7);
  return star;
}

CatalogueRead ReadCatalogue(std::istream& in, const std::string& source) {
  CatalogueRead read;
  read.Stars.Source = source;
  std::string line;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so lines ending in CR LF still carry the CR here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (auto star = ParseCatalogueLine(line)) {
      read.Stars.Stars.push_back(std::move(*star));
    } else {
      ++read.SkippedLines;
    }
  }
  return read;
}

std::string FindCatalogueFile() {
  auto isFile = [](const std::string& path) {
    struct stat s {};
    return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
  };
  if (const char* own = std::getenv("MOON_STAR_CATALOGUE"); own != nullptr && *own != '\0') {
    // A set variable decides alone: when it names no regular file the answer is empty and the
    // shared folders are not searched.
    return isFile(own) ? own : "";
  }
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string list = (dirs != nullptr && *dirs != '\0') ? dirs : "/usr/local/share:/usr/share";
  std::stringstream parts(list);
  std::string dir;
  while (std::getline(parts, dir, ':')) {
    // Empty and relative entries are passed over, so the result does not depend on the working
    // directory.
    if (dir.empty() || dir[0] != '/') continue;
    const std::string path = dir + "/kstars/stars.dat";
    if (isFile(path)) return path;
  }
  return "";
}

CatalogueLoad LoadCatalogue(const std::string& path) {
  CatalogueLoad load;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    load.Problem = "cannot read the star catalogue " + path;
    return load;
  }
  CatalogueRead read = ReadCatalogue(in, path);
  // A file that opens but has no line that parses counts as a failure too, so Ok() implies at
  // least one star.
  if (read.Stars.Stars.empty()) {
    load.Problem = "the star catalogue " + path + " holds no stars";
    return load;
  }
  load.Stars = std::move(read.Stars);
  return load;
}

CatalogueLoad LoadInstalledCatalogue() {
  const std::string path = FindCatalogueFile();
  if (path.empty()) {
    CatalogueLoad none;
    none.Problem = std::string("no star catalogue is installed (install the Debian package ") + CataloguePackage + ")";
    return none;
  }
  return LoadCatalogue(path);
}

void PlaceAtEpoch(const CatalogueStar& star, double julianYear, double& ra, double& dec) {
  const double years = julianYear - 2000.0;
  const double cd = std::cos(star.Dec), sd = std::sin(star.Dec);
  const double cr = std::cos(star.Ra), sr = std::sin(star.Ra);
  // The unit vector and its rate along the local east and north directions.
  const double east = star.PmRa * MasToRadians * years;
  const double north = star.PmDec * MasToRadians * years;
  const double x = cd * cr + east * -sr + north * -sd * cr;
  const double y = cd * sr + east * cr + north * -sd * sr;
  const double z = sd + north * cd;
  // Adding the shifts makes the vector slightly longer than 1. The declination needs the division
  // by r; atan2 uses only the ratio of y and x.
  const double r = std::sqrt(x * x + y * y + z * z);
  ra = std::atan2(y, x);
  if (ra < 0.0) ra += 2.0 * Pi;
  if (ra >= 2.0 * Pi) ra = 0.0;  // a tiny negative angle rounds up to 2 pi
  dec = std::asin(std::clamp(z / r, -1.0, 1.0));
}

// For example, 2455197.5 lies 3652.5 days after the reference date, which gives 2010.0.
double JulianYear(double julianDate) { return 2000.0 + (julianDate - 2451545.0) / 365.25; }

std::vector<int> StarsNear(const Catalogue& catalogue, double ra, double dec, double radius,
                           double magnitudeLimit) {
  std::vector<int> found;
  const double cosRadius = std::cos(radius);
  const double cd = std::cos(dec), sd = std::sin(dec);
  for (std::size_t i = 0; i < catalogue.Stars.size(); ++i) {
    const CatalogueStar& s = catalogue.Stars[i];
    // Two places are at least as far apart as their declinations differ, so this cheap test drops
    // most distant stars before any sine or cosine is taken.
    if (s.Magnitude > magnitudeLimit || std::abs(s.Dec - dec) > radius) continue;
    const double c = sd * std::sin(s.Dec) + cd * std::cos(s.Dec) * std::cos(s.Ra - ra);
    // The cosine falls as the angle grows from 0 to pi, so a larger cosine means a nearer star.
    if (c >= cosRadius) found.push_back(int(i));
  }
  // Stable, so stars of equal magnitude keep the catalogue's order and the result is repeatable.
  std::stable_sort(found.begin(), found.end(), [&](int a, int b) {
    return catalogue.Stars[a].Magnitude < catalogue.Stars[b].Magnitude;
  });
  return found;
}

}  // namespace solve
