/*
 * Turns the dialogue's typed answers into a results file name, star and planet places, and yes or
 * no checks. The functions work on their arguments alone; the one thing kept between calls is the
 * star table, which is built on first use. Star names and picture names are compared in upper
 * case, so the case of the typing does not matter.
 */
#include "platefit/Program.hpp"

#include <cctype>

#include "astro/Spherical.hpp"

std::string PadDayOrMonth(const std::string& text) {
  return text.size() == 1 ? "0" + text : text;
}

std::string TimeTextWithPoint(const std::string& timeText) {
  std::string s = timeText;
  // The point is added before the zero, because the next test finds a one-digit hour by the
  // point's place: "7" becomes "7.00" and then "07.00", while "19.30" stays as it is.
  if (s.find('.') == std::string::npos) s += ".00";
  if (s.find('.') == 1) s = "0" + s;
  return s;
}

namespace {

// A name goes into a file name; a "/" would make it a folder.
std::string FileNamePart(std::string name) {
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

std::string UpperCase(std::string text) {
  // Without the cast to unsigned char, a code-page letter above 127 could reach toupper as a
  // negative number, which is undefined.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string BuildResultFileName(const std::string& location, const std::string& observer,
                                const std::string& day, const std::string& month,
                                const std::string& year, const std::string& timeText) {
  std::string s = TimeTextWithPoint(timeText);
  // TimeTextWithPoint has made sure of a point, so find succeeds; erase would throw on npos.
  // "7.30" ends as "0730".
  s.erase(s.find('.'), 1);
  return FileNamePart(location) + "(" + FileNamePart(observer) + ")" + day + month + year + s +
         "UT";
}

bool IsJpegName(const std::string& name) {
  const std::string upper = UpperCase(name.substr(0, 255));
  return upper.find(".JPG") != std::string::npos || upper.find(".JPEG") != std::string::npos;
}

namespace {

std::array<StarEntry, 5> StarTable() {
  struct Row {
    const char* Name;
    const char* Ra;
    const char* Dec;
  };
  static const Row rows[5] = {
      {"REGULUS",   "10h08m24.595s", "11g57'47.456\""},
      {"CASTOR",    "07h34m35.848s", "31g53'17.655\""},
      {"POLLUX",    "07h45m18.906s", "28g01'34.272\""},
      {"ALDEBARAN", "04h35m55.240s", "16.509250"},
      {"ANTARES",   "16h29m24.439s", "-26.432000"},
  };
  std::array<StarEntry, 5> table;
  for (int i = 0; i < 5; ++i) {
    table[i].Name = rows[i].Name;
    // The Ok flag of ParseAngle is not looked at here, so a new row must hold texts that it can
    // read.
    table[i].Position = PolarCoords{1.0, ParseAngle(rows[i].Ra).Value, ParseAngle(rows[i].Dec).Value};
  }
  return table;
}

}  // namespace

const std::array<StarEntry, 5>& BuiltInStars() {
  // Built once, at the first call, and kept until the program ends, so pointers that FindStar
  // returns into it stay valid.
  static const std::array<StarEntry, 5> table = StarTable();
  return table;
}

const StarEntry* FindStar(const std::array<StarEntry, 5>& table, const std::string& name) {
  const std::string upper = UpperCase(name);
  for (const StarEntry& star : table) {
    if (star.Name == upper) return &star;
  }
  return nullptr;
}

PolarCoords PlanetPosition(const std::string& name, const CalendarDate& date,
                           const PolarCoords& observer, double timeUT) {
  // German and English names; the dialogue refuses any other, which would be the Moon.
  return BodyPosition(date, observer, BodyByName(name).value_or(Body::Moon), timeUT, 0.0)
      .EquatorialPolar;
}

bool IsPictureScale(std::int32_t scale) {
  return scale == 1 || scale == 2 || scale == 4 || scale == 8;
}
