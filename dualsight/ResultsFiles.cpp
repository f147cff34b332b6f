/*
 * Turns the bytes of a results file into checked values, finding each field by its line number.
 * ReadResultsFile loads a plain file and hands its bytes to ParseResultsFile, which reads the 29
 * fixed lines and passes whatever follows to ReadSection. Both take lines from one LineReader, and
 * the first fault ends the reading. Angles are rebuilt as the text a user would type and parsed
 * from that, so text and value agree. Object names must be read before the lines whose labels
 * contain them, and a section's centres and Moon's place overwrite those of the fixed lines.
 */
#include "dualsight/ResultsFiles.hpp"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

#include "astro/Spherical.hpp"
#include "terminal/ConsoleTerminal.hpp"
#include "terminal/Prompts.hpp"

namespace {

constexpr int FileLines = 29;
// The degree sign as the single byte it has in the Windows code page. In UTF-8 it takes two bytes,
// so a literal typed into this source could fail to match the file.
const std::string Degree = "\xB0";

// Pads on the left and leaves a longer text whole. Labels are expected right-aligned to 40
// columns, so one made longer by an object's name is matched unpadded.
std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Lines of the file: LF ends a line, a CR before it is dropped; a last line without LF counts.
std::vector<std::string> SplitLines(const std::string& bytes) {
  // Empty lines are kept, because the callers find every field by its line number. The bytes
  // "a\r\n\r\nb" give "a", "" and "b"; empty input gives no lines.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// A number as platefit writes it with w:d: blanks, an optional '-', digits, optionally
// '.' and digits.
bool PlainNumber(const std::string& field, double& value) {
  // The pattern comes before the conversion so that a plus sign, an exponent, a bare point or
  // trailing blanks are refused whatever TextToReal accepts. When the pattern matches but the
  // conversion fails, value has already been changed.
  static const std::regex number(R"(^ *-?[0-9]+(\.[0-9]+)?$)");
  if (!std::regex_match(field, number)) return false;
  const RealText converted = TextToReal(field);
  value = converted.Value;
  return converted.ErrorPos == 0 && std::isfinite(value);
}

bool PlainInteger(const std::string& field, std::int32_t& value) {
  static const std::regex integer(R"(^ *-?[0-9]+$)");
  if (!std::regex_match(field, integer)) return false;
  const IntegerText converted = TextToInteger(field);
  value = converted.Value;
  return converted.ErrorPos == 0;
}

// Puts the sign in front as text, because the four numbers are magnitudes: for minus 0 degrees 30
// minutes a signed first number would lose the minus. The format must take one string and then
// four long long values.
std::string TypedText(const char* format, long long a, long long b, long long c, long long d,
                      bool negative) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, negative ? "-" : "", a, b, c, d);
  return buffer;
}

bool Typed(const std::string& text, TypedAngle& angle) {
  const ParsedAngle parsed = ParseAngle(text);
  if (!parsed.Ok) return false;
  angle.Text = text;
  angle.Value = parsed.Value;
  return true;
}

// Reads the lines of one file in order and says where the first fault is.
class LineReader {
 public:
  LineReader(std::string name, std::vector<std::string> lines)
      : name_(std::move(name)), lines_(std::move(lines)) {}

  std::size_t Count() const { return lines_.size(); }
  // Numbers count from 1, as in the messages. The caller must keep them within 1 to Count().
  const std::string& At(int number) const { return lines_[number - 1]; }

  // The message for a fault in the given line.
  std::string Fault(int number, const std::string& what) const {
    return name_ + ", line " + std::to_string(number) + ": " + what;
  }

  // The line must start with head; rest is what follows it.
  bool Head(int number, const std::string& head, std::string& rest) const {
    const std::string& line = At(number);
    if (line.compare(0, head.size(), head) != 0) return false;
    rest = line.substr(head.size());
    return true;
  }

 private:
  std::string name_;
  std::vector<std::string> lines_;
};

// "<head><number><unit>" with the number in degrees.
bool DegreesAfter(const LineReader& in, int number, const std::string& head, const std::string& unit,
                  double& value) {
  // The size test comes before the subtraction, which would wrap round for a rest shorter than the
  // unit. What stands between head and unit must be a plain number.
  std::string rest;
  if (!in.Head(number, head, rest) || rest.size() < unit.size() ||
      rest.compare(rest.size() - unit.size(), unit.size(), unit) != 0) {
    return false;
  }
  return PlainNumber(rest.substr(0, rest.size() - unit.size()), value);
}

// "x = <int>, y = <int>" (line 14, 16 or 18).
bool WholePixelLine(const std::string& line, std::int32_t& x, std::int32_t& y) {
  static const std::regex form(R"(^x = ( *-?[0-9]+), y = ( *-?[0-9]+)$)");
  std::smatch m;
  return std::regex_match(line, m, form) && PlainInteger(m[1], x) && PlainInteger(m[2], y);
}

// L(name + " :") + " alpha = " + HoursText + ", delta = " + DegreesText.
bool PlaceLine(const LineReader& in, int number, const std::string& name, TypedAngle& alpha,
               TypedAngle& delta) {
  // The label is rebuilt from the name read earlier, so a line that belongs to another object
  // fails here. Right ascension must lie from 0 to below a full circle, declination within a
  // quarter circle either way. The 10 below is the length of ", delta = ".
  std::string rest;
  if (!in.Head(number, RightAligned(name + " :", 40) + " alpha = ", rest)) return false;
  const std::size_t comma = rest.find(", delta = ");
  if (comma == std::string::npos) return false;
  return HoursTextToTyped(rest.substr(0, comma), alpha) &&
         DegreesTextToTyped(rest.substr(comma + 10), delta) && alpha.Value >= 0.0 &&
         alpha.Value < TwoPi && std::fabs(delta.Value) <= Pi / 2;
}

// L(name + " :") + " x = " + x + ", y = " + y [+ ", sigma = " + s] (section lines 33-35).
bool CentreLine(const LineReader& in, int number, const std::string& name, MeasuredCentre& centre) {
  // The pattern gives sigma no sign, so it cannot be negative, though 0.000 passes. A line without
  // a sigma keeps the 0.5 pixel set below.
  static const std::regex form(
      R"(^ x = ( *-?[0-9]+\.[0-9]+), y = ( *-?[0-9]+\.[0-9]+)(, sigma = ( *[0-9]+\.[0-9]+))?$)");
  std::string rest;
  std::smatch m;
  if (!in.Head(number, RightAligned(name + " :", 40), rest) || !std::regex_match(rest, m, form)) {
    return false;
  }
  centre.Sigma = 0.5;
  return PlainNumber(m[1], centre.X) && PlainNumber(m[2], centre.Y) &&
         (!m[3].matched || PlainNumber(m[4], centre.Sigma));
}

// The smaller difference of two angles in degrees, right ascensions taken round the circle.
double DegreesApart(double a, double b, bool circular) {
  // For 359.9999 and 0.0001 the plain difference is 359.9998 and the circular one 0.0002. Without
  // the second step, right ascensions on either side of 0h would look almost a whole circle apart.
  double d = std::fabs(a - b);
  if (circular) d = std::fmod(d, 360.0), d = std::min(d, 360.0 - d);
  return d;
}

std::string Quoted(const std::string& text) { return "\"" + WinToDos(text) + "\""; }

// Lines 30 to the end: nothing but empty lines, or one tangent-plane section, its lines
// in their order: the centres, scale, rotation and difference; then (as platefit writes
// it since the air is taken into account) the air's pressure and temperature, the three
// refractions and a warning for each object too low, in the objects' order; then
// optionally the camera clock's line; then optionally the plate from all stars (its
// summary lines and a line per matched star); then optionally where the picture's own time and
// place differ from those used; then the Moon's place, after which only empty lines may
// follow.
std::string ReadSection(const LineReader& in, ResultsFile& f) {
  // Empty lines at the end do not count, so afterwards last is either 29 or the number of a line
  // that holds text.
  std::size_t last = in.Count();
  while (last > FileLines && in.At(static_cast<int>(last)).empty()) --last;
  if (last == FileLines) return "";
  if (!in.At(30).empty()) return in.Fault(30, "expected an empty line or the end of the file");
  if (last < 31) return "";
  const std::string& heading = in.At(31);
  std::string rule;
  if (heading == " Tangent-plane evaluation:") {
    rule = " " + std::string(25, '=');
  } else if (heading == " Auswertung in der Tangentialebene:") {
    rule = " " + std::string(34, '=');
  } else {
    return in.Fault(31, "expected the heading of the tangent-plane evaluation");
  }
  if (last < 39) {
    return in.Fault(static_cast<int>(last) + 1,
                    "the tangent-plane evaluation ends early (cut file?)");
  }
  if (in.At(32) != rule) return in.Fault(32, "expected the rule under the heading");
  const std::string names[3] = {f.RefName[0], f.RefName[1], f.MoonName};
  for (int i = 0; i < 3; ++i) {
    if (!CentreLine(in, 33 + i, names[i], f.Centres[i])) {
      return in.Fault(33 + i, "expected \"" + WinToDos(names[i]) +
                                  " : x = ..., y = ...\" with the centre in pixels");
    }
  }
  double value = 0.0;
  if (!DegreesAfter(in, 36, RightAligned("Scale of the picture =", 40), "\"/pixel", value) || value <= 0) {
    return in.Fault(36, "expected the scale of the picture in arc seconds per pixel");
  }
  f.SectionScaleArcsec = value;
  if (!DegreesAfter(in, 37, RightAligned("Rotation of the picture =", 40), Degree, value)) {
    return in.Fault(37, "expected the rotation of the picture in degrees");
  }
  if (!DegreesAfter(in, 38, RightAligned("Difference to the evaluation above =", 40), "\"", value)) {
    return in.Fault(38, "expected the difference to the evaluation above in arc seconds");
  }
  // From here n is the next unread line. Optional lines are taken only while n is below end, which
  // reserves the last line with text for the Moon's place.
  const int end = static_cast<int>(last);
  int n = 39;
  TypedAngle alpha, delta;
  // Where the Moon's place may stand instead of the next line: what that line should be.
  const auto faultAt = [&](int line, const std::string& expected) {
    if (line == end) return in.Fault(line, "expected the moon's place of the tangent-plane evaluation as the last line");
    return in.Fault(line, "expected " + expected + " or the moon's place of the tangent-plane evaluation");
  };
  if (n < end && DegreesAfter(in, n, RightAligned("Air pressure =", 40), " hPa", value)) {
    ++n;
    if (n >= end || !DegreesAfter(in, n, RightAligned("Air temperature =", 40), " " + Degree + "C", value)) {
      return in.Fault(n, "expected the air temperature in degrees Celsius");
    }
    ++n;
    for (int i = 0; i < 3; ++i, ++n) {
      if (n >= end || !DegreesAfter(in, n, RightAligned("Refraction " + names[i] + " =", 40), "\"", value)) {
        return in.Fault(n, "expected the refraction of \"" + WinToDos(names[i]) + "\" in arc seconds");
      }
    }
    for (int i = 0; i < 3 && n < end; ++i) {
      std::string rest;
      if (in.Head(n, RightAligned("Warning " + names[i] + " :", 40) + " ", rest) && !rest.empty()) ++n;
    }
  } else if (n < end && !PlaceLine(in, n, f.MoonName, alpha, delta)) {
    return faultAt(n, "the air pressure in hPa");
  }
  std::string rest;
  if (n < end && in.Head(n, RightAligned("Clock of the picture :", 40) + " ", rest) && !rest.empty()) ++n;
  // The plate from all stars: what was matched, the fit, the odds, then a line per star.
  if (n < end && in.Head(n, RightAligned("Plate from all stars =", 40) + " ", rest) && !rest.empty()) {
    f.FromStars = true;
    ++n;
    for (const char* label : {"SIP order =", "Residual of the stars (rms) =", "Odds against chance ="}) {
      if (n >= end || !in.Head(n, RightAligned(label, 40), rest) || rest.empty()) {
        return in.Fault(n, std::string("expected the plate from all stars' \"") + label + " ...\"");
      }
      ++n;
    }
    // A line that does not look like a star is no fault here: it ends the list and is left to the
    // steps below. Rejected stars count in StarLines too.
    while (n < end) {
      const std::string& line = in.At(n);
      const std::size_t start = line.find_first_not_of(' ');
      if (start == std::string::npos || line.find(" : x = ", start) == std::string::npos ||
          !(line.compare(start, 5, "Star ") == 0 || line.compare(start, 14, "Rejected star ") == 0)) {
        break;
      }
      ++f.StarLines;
      ++n;
    }
  }
  for (const char* own : {"Picture's own time differs by =", "Picture's own place lies off by ="}) {
    if (n < end && in.Head(n, RightAligned(own, 40) + " ", rest) && !rest.empty()) ++n;
  }
  if (!PlaceLine(in, n, f.MoonName, alpha, delta)) {
    return faultAt(n, n == end ? "" : "a warning, the clock of the picture, the picture's own time or place");
  }
  if (n != end) {
    // Line end holds text, so when the Moon's place stands before it this loop always returns a
    // fault. It serves to name the first line that is not empty.
    for (int k = n + 1; k <= end; ++k) {
      if (!in.At(k).empty()) {
        return in.Fault(k, "expected the end of the file after the moon's place of the tangent-plane evaluation");
      }
    }
  }
  f.HasSection = true;
  f.MoonAlpha = alpha;
  f.MoonDelta = delta;
  f.MoonLine = n;
  return "";
}

}  // namespace

// Works in whole milliseconds: 10h59min60.000s gives 39600000 ms, which is written as
// 11h00min00.000s. The limit of six digits for the hours keeps the product far inside long long.
// The sign is taken from the text, so it survives when the hours are zero.
bool HoursTextToTyped(const std::string& text, TypedAngle& angle) {
  static const std::regex form(R"(^(-?) *([0-9]{1,6})h([0-9]{2})min([0-9]{2})\.([0-9]{3})s$)");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return false;
  // In milliseconds of time, so that a rounding to 60.000 s carries into the minutes.
  const long long ms = ((std::stoll(m[2]) * 60 + std::stoll(m[3])) * 60 + std::stoll(m[4])) * 1000 +
                       std::stoll(m[5]);
  return Typed(TypedText("%s%lldh%02lldmin%02lld.%03llds", ms / 3600000, ms / 60000 % 60,
                         ms / 1000 % 60, ms % 1000, m[1].length() == 1),
               angle);
}

// The form read here has the seconds sign before the decimals: 52".294 stands for 52.294 seconds.
// With 59".1000 the sum is 59000 + 1000 = 60000 thousandths, so the seconds become 00 and the
// minutes gain one. In the raw string \xB0 is left for the regular expression to decode as the
// degree byte.
bool DegreesTextToTyped(const std::string& text, TypedAngle& angle) {
  static const std::regex form(
      R"re(^(-?) *([0-9]{1,6})\xB0([0-9]{2})'([0-9]{2})"\.([0-9]{3,4})$)re");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return false;
  // DegreesText rounds the thousandths without carrying into the seconds ("59\".1000").
  const long long thousandths =
      ((std::stoll(m[2]) * 60 + std::stoll(m[3])) * 60 + std::stoll(m[4])) * 1000 + std::stoll(m[5]);
  return Typed(TypedText("%s%lldd%02lld'%02lld.%03lld\"", thousandths / 3600000,
                         thousandths / 60000 % 60, thousandths / 1000 % 60, thousandths % 1000,
                         m[1].length() == 1),
               angle);
}

// Bodies are compared instead of names, so "Mond" and "Moon" agree. An empty list gives an empty
// text, since the loop does not run and the later test checks for it. A mix of objects is reported
// first, so the second message is reached only when all files are of one planet.
std::string ObjectsProblem(const std::vector<const ResultsFile*>& files) {
  // The object's name as the file writes it (the Moon's in English), and the body it names.
  const auto object = [](const ResultsFile& f) { return f.OfTheMoon ? std::string("the Moon") : f.MoonName; };
  const auto body = [](const ResultsFile& f) { return f.OfTheMoon ? Body::Moon : BodyByName(f.MoonName).value_or(Body::Moon); };
  for (const ResultsFile* f : files)
    if (body(*f) != body(*files.front()))
      return files.front()->Name + " measures " + object(*files.front()) + ", " + f->Name + " " + object(*f) +
             ": the files must be of one object";
  if (!files.empty() && !files.front()->OfTheMoon)
    return "the files measure " + files.front()->MoonName +
           ": dualsight gives the Moon's distance only (its methods and reports are the Moon's)";
  return "";
}

ResultsFileRead ParseResultsFile(const std::string& name, const std::string& bytes) {
  // Ok is set only at the very end, so every earlier return is a refusal, and File may then be
  // partly filled.
  ResultsFileRead read;
  ResultsFile& f = read.File;
  f.Name = name;
  if (bytes.size() > MaxResultsFileBytes) {
    read.Message = name + ": the file is larger than " + std::to_string(MaxResultsFileBytes) +
                   " bytes; a platefit results file is a few kilobytes";
    return read;
  }
  const LineReader in(name, SplitLines(bytes));
  // Every line is measured before a regular expression runs on it, since std::regex can need stack
  // in proportion to the text.
  for (std::size_t i = 0; i < in.Count(); ++i) {
    if (in.At(static_cast<int>(i + 1)).size() > MaxResultsLineBytes) {
      read.Message = in.Fault(static_cast<int>(i + 1), "the line is longer than " +
                                                           std::to_string(MaxResultsLineBytes) + " bytes");
      return read;
    }
  }
  const auto fail = [&](int line, const std::string& what) {
    read.Message = in.Fault(line, what);
    return read;
  };
  const std::string observerHead = "Observer                 : ";
  if (in.Count() == 0 || in.At(1).compare(0, observerHead.size(), observerHead) != 0) {
    read.Message = name + ", line 1: not a platefit results file (it begins with \"" + observerHead +
                   "\")";
    return read;
  }
  if (in.Count() < FileLines) {
    return fail(static_cast<int>(in.Count()) + 1,
                "the file ends early; a platefit results file has 29 lines (cut file?)");
  }
  std::string rest;
  f.ObserverName = in.At(1).substr(observerHead.size());
  if (!in.Head(2, "Location                 : ", rest)) return fail(2, "expected \"Location : ...\"");
  f.LocationName = rest;

  double latitude = 0.0, longitude = 0.0;
  if (!DegreesAfter(in, 3, "Position of the location : geogr. latitude  = ", Degree, latitude) ||
      std::fabs(latitude) > 90.0) {
    return fail(3, "expected the geographic latitude in degrees (-90 to 90)");
  }
  if (!DegreesAfter(in, 4, "                           geogr. longitude = ", Degree, longitude) ||
      longitude < -180.0 || longitude > 360.0) {
    return fail(4, "expected the geographic longitude in degrees (-180 to 360)");
  }
  // The numbers above served the range checks. Now the same text, less its blanks and the one-byte
  // degree sign at its end, becomes the typed angle, so the decimals stay as the file has them.
  std::string latitudeText, longitudeText;
  in.Head(3, "Position of the location : geogr. latitude  = ", latitudeText);
  in.Head(4, "                           geogr. longitude = ", longitudeText);
  Typed(Trimmed(latitudeText.substr(0, latitudeText.size() - 1)), f.Latitude);
  Typed(Trimmed(longitudeText.substr(0, longitudeText.size() - 1)), f.Longitude);

  static const std::regex when(R"(^Time of Observation      : ([0-9]+)/([0-9]+)/(-?[0-9]+), ([0-9]+\.[0-9]+) UT$)");
  std::smatch m;
  double clock = 0.0;
  if (!std::regex_match(in.At(5), m, when) || !PlainInteger(m[1], f.Month) ||
      !PlainInteger(m[2], f.Day) || !PlainInteger(m[3], f.Year) || !PlainNumber(m[4], clock)) {
    return fail(5, "expected \"Time of Observation : mm/dd/yyyy, hh.mm UT\"");
  }
  // What the dialogue would refuse to be typed is refused here too.
  if (!DateExists(CalendarDate{f.Day, f.Month, f.Year})) {
    return fail(5, "the date " + m[1].str() + "/" + m[2].str() + "/" + m[3].str() +
                       " (month/day/year) is impossible");
  }
  if (!IsClockValue(clock)) {
    return fail(5, "the time " + m[4].str() + " (hh.mm UT) is impossible");
  }
  f.TimeText = m[4];
  f.UTHours = HhMmToHours(clock);

  if (!in.At(6).empty()) return fail(6, "expected an empty line");
  if (in.At(7) != " Bezugsobjekte:") return fail(7, "expected \" Bezugsobjekte:\"");
  if (!in.At(10).empty()) return fail(10, "expected an empty line");
  if (in.At(11) != "Pixel positions:") return fail(11, "expected \"Pixel positions:\"");
  if (in.At(12) != "================") return fail(12, "expected the rule under \"Pixel positions:\"");
  f.RefName[0] = in.At(13);
  f.RefName[1] = in.At(15);
  // Names as the dialogue takes them: printable, and short enough for the reports' names.
  const struct {
    int Line;
    const std::string* Name;
    const char* What;
  } names[] = {{1, &f.ObserverName, "observer's name"}, {2, &f.LocationName, "place's name"},
               {13, &f.RefName[0], "name of reference object 1"}, {15, &f.RefName[1], "name of reference object 2"}};
  for (const auto& n : names) {
    if (!WithoutControlCharacters("c")(*n.Name).empty()) {
      return fail(n.Line, std::string("the ") + n.What + " holds a control character (such as NUL, tab or escape)");
    }
    if (n.Name->size() > MaxNameBytes) {
      return fail(n.Line, std::string("the ") + n.What + " is longer than " + std::to_string(MaxNameBytes) +
                              " bytes");
    }
  }
  f.MoonName = in.At(17);
  if (f.MoonName != "Mond" && f.MoonName != "Moon") {
    // Only the two spellings above mean the Moon. Any other name that BodyByName takes for the
    // Moon is refused, as is the Sun, so OfTheMoon becomes false only for the remaining bodies it
    // knows.
    const std::optional<Body> planet = BodyByName(f.MoonName);
    if (!planet || *planet == Body::Moon || *planet == Body::Sun)
      return fail(17, "expected \"Mond\", \"Moon\" or a planet's name");
    f.OfTheMoon = false;
  }
  for (int i = 0; i < 3; ++i) {
    if (!WholePixelLine(in.At(14 + 2 * i), f.WholePixels[2 * i], f.WholePixels[2 * i + 1])) {
      return fail(14 + 2 * i, "expected \"x = ..., y = ...\" with whole pixels");
    }
    f.Centres[i] = MeasuredCentre{static_cast<double>(f.WholePixels[2 * i]),
                                  static_cast<double>(f.WholePixels[2 * i + 1]), 0.5};
  }

  // Lines 8 and 9 in degrees with four decimals, lines 27 and 28 in hours and degrees.
  for (int k = 0; k < 2; ++k) {
    static const std::regex degrees(R"(^ (.*): alpha =( *[0-9]+\.[0-9]{4})\xB0, delta =( *-?[0-9]+\.[0-9]{4})\xB0$)");
    double alpha = 0.0, delta = 0.0;
    if (!std::regex_match(in.At(8 + k), m, degrees) || Trimmed(m[1]) != Trimmed(f.RefName[k]) ||
        !PlainNumber(m[2], alpha) || !PlainNumber(m[3], delta)) {
      return fail(8 + k, "expected \"" + WinToDos(f.RefName[k]) +
                             ": alpha = ...\xC2\xB0, delta = ...\xC2\xB0\" for reference object " +
                             std::to_string(k + 1));
    }
    if (!PlaceLine(in, 27 + k, f.RefName[k], f.RefAlpha[k], f.RefDelta[k])) {
      return fail(27 + k, "expected \"" + WinToDos(f.RefName[k]) +
                              " : alpha = ..h..min..s, delta = ...\" for reference object " +
                              std::to_string(k + 1));
    }
    // Both forms of one position agree to the rounding of the coarser (0.00005 degrees).
    if (DegreesApart(alpha, f.RefAlpha[k].Value / RadiansPerDegree, true) > 0.0001 ||
        DegreesApart(delta, f.RefDelta[k].Value / RadiansPerDegree, false) > 0.0001) {
      return fail(27 + k, "the position of " + Quoted(f.RefName[k]) + " differs from line " +
                              std::to_string(8 + k));
    }
  }

  if (!in.At(19).empty()) return fail(19, "expected an empty line");
  if (in.At(20) != " Evaluation:") return fail(20, "expected \" Evaluation:\"");
  if (in.At(21) != " ===========") return fail(21, "expected the rule under \" Evaluation:\"");
  double value = 0.0;
  const auto distanceHead = [](const std::string& a, const std::string& b) {
    return RightAligned("Angular distance " + a + "/" + b + " =", 40);
  };
  if (!DegreesAfter(in, 22, distanceHead(f.RefName[0], f.RefName[1]), Degree, value)) {
    return fail(22, "expected the angular distance of the reference objects");
  }
  if (!DegreesAfter(in, 23, RightAligned("Scale of the picture =", 40), "'/pixel", value)) {
    return fail(23, "expected the scale of the picture");
  }
  if (!DegreesAfter(in, 24, distanceHead(f.RefName[0], f.MoonName), Degree, value)) {
    return fail(24, "expected the angular distance of reference object 1 and the moon");
  }
  if (!DegreesAfter(in, 25, distanceHead(f.RefName[1], f.MoonName), Degree, value)) {
    return fail(25, "expected the angular distance of reference object 2 and the moon");
  }
  if (!in.At(26).empty()) return fail(26, "expected an empty line");
  if (!PlaceLine(in, 29, f.MoonName, f.MoonAlpha, f.MoonDelta)) {
    return fail(29, "expected \"" + f.MoonName + " : alpha = ..h..min..s, delta = ...\"");
  }
  if (in.Count() > FileLines) {
    read.Message = ReadSection(in, f);
    if (!read.Message.empty()) return read;
  }
  read.Ok = true;
  return read;
}

ResultsFileRead ReadResultsFile(const std::string& path) {
  // Only a plain file: a named pipe or a device would block or never end.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    ResultsFileRead read;
    // symlink_status looks at the name itself without following it, so exists is true even for a
    // link that leads nowhere. Such a link ends as "no such file", a loop of links gets the
    // system's own text, and a folder "is not a plain file".
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(path, error));
    std::error_code followed;
    (void)std::filesystem::status(path, followed);
    if (exists && followed && followed != std::errc::no_such_file_or_directory) {
      // A loop of symbolic links and the like: what the system says.
      read.Message = path + ": cannot be read: " + followed.message();
    } else {
      read.Message = path + (std::filesystem::exists(path, error) ? ": is not a plain file" : ": no such file");
    }
    return read;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ResultsFileRead read;
    read.Message = path + ": cannot be read: " + std::strerror(errno);
    return read;
  }
  // At most one byte beyond the limit is read: a larger file is refused without holding it.
  std::string bytes(MaxResultsFileBytes + 1, '\0');
  // A read that stops at the end of the file sets failbit but not badbit, so only bad() counts as
  // an error and gcount tells how much arrived. A file over the limit yields 65537 bytes, which
  // ParseResultsFile refuses by size.
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) {
    ResultsFileRead read;
    read.Message = path + ": cannot be read: " + std::strerror(errno);
    return read;
  }
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return ParseResultsFile(path, bytes);
}
