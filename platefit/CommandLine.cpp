/*
 * Turns the program's arguments into options or one error line, and prints the help, the version
 * or that error. The Options table feeds the parser, the help text and the check of which option
 * belongs to which command. Qt's parser judges the syntax first; a second walk over the same
 * arguments then takes the values from the raw bytes of argv and stops at the first bad one. The
 * rules between options and pictures come last, because they need the complete set.
 */
#include "platefit/CommandLine.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include <QCommandLineParser>
#include <QStringList>

#include "astro/CivilTime.hpp"
#include "astro/NumberText.hpp"
#include "astro/Spherical.hpp"
#include "measure/Refraction.hpp"
#include "terminal/ConsoleTerminal.hpp"

namespace {

struct OptionRow {
  const char* Name;       // without its dashes
  const char* ValueName;  // the placeholder in the help, or nullptr for an option without value
  const char* Help;
  // Measuring rows are refused without --measure and Solving rows without --solve. Everywhere puts
  // no such condition, though the parse function tests a few of those rows by name.
  enum Use { Everywhere, Measuring, Solving } For = Everywhere;
};

// A new row is at once accepted by the parser and listed in the help, in this order. To have an
// effect, an option with a value also needs its branch in TakeValue, which returns no problem for
// a name it does not know, and a flag needs its line in the walk over the arguments.
const OptionRow Options[] = {
    {"help", nullptr, "show this help and end"},
    {"version", nullptr, "show the version and end"},
    {"pressure", "HPA", "air pressure at the observer for the refraction (1013.25; 0: none)"},
    {"temperature", "C", "air temperature at the observer in degrees Celsius (10)"},
    {"measure", nullptr, "measure the pictures named without the window", OptionRow::Everywhere},
    {"time", "TIME", "UT of the pictures, YYYY-MM-DDTHH:MM:SS[.sss][Z|+HH:MM]", OptionRow::Measuring},
    {"time-zone", "+HH:MM", "zone of a camera clock that wrote none", OptionRow::Measuring},
    {"clock-offset", "S", "seconds added to the pictures' own time", OptionRow::Measuring},
    {"site", "LAT,LON[,H]", "the observer's place: degrees north, east, metres", OptionRow::Measuring},
    {"observer", "NAME", "the observer's name (results file)", OptionRow::Measuring},
    {"place", "NAME", "the place's name (results file)", OptionRow::Measuring},
    {"ref", "REF@X,Y", "a reference (twice, or none): PLANET, STAR or STAR,RA_H,DEC_D at pixel X,Y",
     OptionRow::Measuring},
    {"moon", "X,Y", "the Moon's approximate pixel, where more than one disc is bright",
     OptionRow::Measuring},
    {"object", "NAME", "a planet measured in the Moon's place (the Moon)",
     OptionRow::Measuring},
    {"language", "de|en", "the results file's language (en)", OptionRow::Measuring},
    {"size", "N", "the size question's answer: 1, 2, 4 or 8 (1)", OptionRow::Measuring},
    {"jobs", "N", "pictures measured at once (all cores)", OptionRow::Measuring},
    {"solve", nullptr, "solve the plate of the picture named from its stars", OptionRow::Everywhere},
    {"near", "RA,DEC[,R]", "the picture's centre near RA hours, DEC degrees, within R", OptionRow::Solving},
    {"scale", "LOW..HIGH", "the plate scale between LOW and HIGH arc seconds per pixel",
     OptionRow::Everywhere},
    {"output", "DIR", "the folder the files are written to (the current one)", OptionRow::Everywhere},
    {"json", nullptr, "one JSON object per picture on standard output", OptionRow::Everywhere},
};

const OptionRow* FindOption(const QString& name) {
  for (const OptionRow& row : Options)
    if (name == QLatin1String(row.Name)) return &row;
  return nullptr;
}

std::string Std(const QString& text) { return text.toStdString(); }

// The text has to be a finite number as a whole: empty text, more than 64 bytes, an error position
// from TextToReal, infinity and NaN all give nullopt. Callers therefore test just their own
// ranges.
std::optional<double> Number(const std::string& text) {
  if (text.empty() || text.size() > 64) return std::nullopt;
  const RealText number = TextToReal(text);
  if (number.ErrorPos != 0 || !std::isfinite(number.Value)) return std::nullopt;
  return number.Value;
}

// Empty parts are kept: "1,,2" gives "1", "" and "2", and empty text gives one empty part. The
// result thus has at least one element, which the reference branch of TakeValue needs for
// parts[0].
std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t to = text.find(at, from);
    parts.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
    if (to == std::string::npos) return parts;
    from = to + 1;
  }
}

// "X,Y" as two numbers.
bool ReadPixel(const std::string& text, double& x, double& y) {
  const std::vector<std::string> parts = Split(text, ',');
  if (parts.size() != 2) return false;
  const std::optional<double> a = Number(parts[0]), b = Number(parts[1]);
  if (!a || !b || std::fabs(*a) > 1e6 || std::fabs(*b) > 1e6) return false;
  // Written after both numbers have passed, so a refused text such as "3," or "3,4,5" leaves the
  // caller's x and y alone.
  x = *a;
  y = *b;
  return true;
}

// The cast matters where char is signed: a byte of a UTF-8 letter, 0xC3 for instance, would
// otherwise be negative and count as below 0x20.
bool HasControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// Counted in bytes, so a name with umlauts in UTF-8 reaches the limit with fewer letters. The
// message for observer and place spells out 200 and has to change with it.
constexpr std::size_t MaxNameBytes = 200;

// Each option's value into the options; the line saying why not.
std::string TakeValue(const OptionRow& row, const std::string& value, PlatefitOptions& o) {
  const std::string name = std::string("option '--") + row.Name + "'";
  const std::string n = row.Name;
  MeasureRequest& m = o.Measuring;
  if (n == "pressure") {
    // Text that is no number goes on as NaN, so that PressureProblem judges it together with
    // numbers out of range. The temperature below is handled the same way.
    o.PressureHpa = Number(value).value_or(std::nan(""));
    return PressureProblem(o.PressureHpa);
  }
  if (n == "temperature") {
    o.TemperatureC = Number(value).value_or(std::nan(""));
    return TemperatureProblem(o.TemperatureC);
  }
  if (n == "time") {
    const TimeText t = ReadTimeText(value);
    // YYYY-MM-DDTHH:MM is 16 characters long, so a shorter text, such as a bare date of 10, is
    // refused even if ReadTimeText accepts it. The reader's own problem is added to the message
    // when it has one.
    if (!t.Ok || value.size() < 16)
      return name + ": not a time YYYY-MM-DDTHH:MM:SS[.sss][Z|+HH:MM]" + (t.Ok ? "" : " (" + t.Problem + ")");
    m.TimeUtc = t.Utc();
    return {};
  }
  if (n == "time-zone") {
    const std::optional<int> zone = ReadZoneOffset(value);
    if (!zone) return name + ": not a zone offset +HH:MM or -HH:MM";
    m.TimeZoneMinutes = *zone;
    return {};
  }
  if (n == "clock-offset") {
    const std::optional<double> s = Number(value);
    if (!s || std::fabs(*s) > 1e8) return name + ": not a number of seconds";
    m.ClockOffsetSeconds = *s;
    return {};
  }
  if (n == "site") {
    const std::vector<std::string> parts = Split(value, ',');
    std::optional<double> lat, lon, height;
    if (parts.size() == 2 || parts.size() == 3) {
      lat = Number(parts[0]);
      lon = Number(parts[1]);
      if (parts.size() == 3) height = Number(parts[2]);
    }
    // The number of parts tells a missing height from an unreadable one: "53.55,10" passes without
    // a height, while "53.55,10,x" is refused.
    if (!lat || !lon || (parts.size() == 3 && !height))
      return name + ": not a place LATITUDE,LONGITUDE[,HEIGHT] in degrees and metres";
    if (std::fabs(*lat) > 90.0) return name + ": the latitude must be -90 to 90 degrees";
    // Both ways of counting are taken, -180 to 180 and 0 to 360, and the value is kept as it was
    // given: 350 is not turned into -10.
    if (*lon < -180.0 || *lon > 360.0) return name + ": the longitude must be -180 to 360 degrees";
    if (height && std::fabs(*height) > 100000.0) return name + ": the height must be within 100 km";
    // The third field records whether a height was given, so that a height of 0 metres differs
    // from none, which is also stored as 0.0.
    m.Site = SiteRequest{*lat, *lon, height.has_value(), height.value_or(0.0)};
    return {};
  }
  if (n == "observer" || n == "place") {
    if (HasControlCharacter(value)) return name + ": the name holds a control character";
    if (value.size() > MaxNameBytes) return name + ": the name is longer than 200 bytes";
    (n == "observer" ? m.Observer : m.Place) = value;
    return {};
  }
  if (n == "ref") {
    // The last '@' separates name and pixel, so a name may itself hold one, though not a comma.
    // "Regulus,10.14,11.97@1375,202" gives the pixel 1375,202 and three parts: the name, the hours
    // and the degrees. With the name alone there is one part and HasPlace is not set.
    const std::size_t at = value.rfind('@');
    double x = 0.0, y = 0.0;
    if (at == std::string::npos || !ReadPixel(value.substr(at + 1), x, y))
      return name + ": not a reference NAME[,RA_HOURS,DEC_DEG]@X,Y";
    const std::vector<std::string> parts = Split(value.substr(0, at), ',');
    ReferenceRequest r;
    r.Name = parts[0];
    r.X = x;
    r.Y = y;
    if (r.Name.empty() || HasControlCharacter(r.Name) || r.Name.size() > MaxNameBytes)
      return name + ": the reference needs a name without control characters";
    if (parts.size() == 3) {
      const std::optional<double> ra = Number(parts[1]), dec = Number(parts[2]);
      if (!ra || *ra < 0.0 || *ra >= 24.0) return name + ": the right ascension must be 0 to 24 hours";
      if (!dec || std::fabs(*dec) > 90.0) return name + ": the declination must be -90 to 90 degrees";
      r.HasPlace = true;
      r.RaHours = *ra;
      r.DecDeg = *dec;
    } else if (parts.size() != 1) {
      return name + ": not a reference NAME[,RA_HOURS,DEC_DEG]@X,Y";
    }
    // References are added up, where most other options replace an earlier value. Their number is
    // checked after the walk, when it is final.
    m.Refs.push_back(r);
    return {};
  }
  if (n == "moon") {
    double x = 0.0, y = 0.0;
    if (!ReadPixel(value, x, y)) return name + ": not a pixel X,Y";
    m.MoonNear = std::make_pair(x, y);
    return {};
  }
  if (n == "object") {
    // The Moon by its English name (BodyByName) or its German one.
    const std::optional<Body> body =
        QString::fromStdString(value).compare(QLatin1String("Mond"), Qt::CaseInsensitive) == 0
            ? std::optional<Body>(Body::Moon)
            : BodyByName(DosToWin(value));
    if (!body || *body == Body::Sun)
      return name + ": not a planet's name (Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune, Pluto, "
                    "in English or German) nor the Moon";
    // The Moon is stored as an empty name, which the later checks read as no planet given.
    // "--object Moon" therefore also undoes an earlier "--object Saturn".
    m.Object = *body == Body::Moon ? std::string() : value;
    return {};
  }
  if (n == "language") {
    if (value == "de")
      m.Lang = Language::German;
    else if (value == "en")
      m.Lang = Language::English;
    else
      return name + ": the language is de or en";
    return {};
  }
  if (n == "size") {
    const IntegerText size = TextToInteger(value);
    if (size.ErrorPos != 0 || (size.Value != 1 && size.Value != 2 && size.Value != 4 && size.Value != 8))
      return name + ": the size is 1, 2, 4 or 8";
    m.Size = size.Value;
    return {};
  }
  if (n == "jobs") {
    const IntegerText jobs = TextToInteger(value);
    if (jobs.ErrorPos != 0 || jobs.Value < 1 || jobs.Value > 1024) return name + ": the jobs are 1 to 1024";
    m.Jobs = jobs.Value;
    return {};
  }
  if (n == "output") {
    if (value.empty()) return name + ": the folder has no name";
    // While the values are read it is not yet settled which command runs, since --solve may follow
    // later, so the folder goes to both. The scale range is stored twice for the same reason.
    m.OutputDir = value;
    o.Solving.outputDir = value;
    return {};
  }
  if (n == "near") {
    const std::vector<std::string> parts = Split(value, ',');
    std::optional<double> ra, dec, radius;
    if (parts.size() == 2 || parts.size() == 3) {
      ra = Number(parts[0]);
      dec = Number(parts[1]);
      if (parts.size() == 3) radius = Number(parts[2]);
    }
    if (!ra || !dec || (parts.size() == 3 && !radius)) return name + ": not a place RA_HOURS,DEC_DEG[,RADIUS_DEG]";
    // The upper end is left out: 23.99 passes, but 24 is refused, being 0 hours again.
    if (*ra < 0.0 || *ra >= 24.0) return name + ": the right ascension must be 0 to 24 hours";
    if (std::fabs(*dec) > 90.0) return name + ": the declination must be -90 to 90 degrees";
    if (radius && !(*radius > 0.0 && *radius <= 180.0)) return name + ": the radius must be above 0 to 180 degrees";
    o.Solving.nearRaHours = ra;
    o.Solving.nearDecDeg = dec;
    o.Solving.nearRadiusDeg = radius;
    return {};
  }
  if (n == "scale") {
    // Splits at the first "..", so "1.5..2.5" gives 1.5 and 2.5, the single dots staying with
    // their numbers. Equal ends are accepted as a range.
    const std::size_t dots = value.find("..");
    std::optional<double> low, high;
    if (dots != std::string::npos) {
      low = Number(value.substr(0, dots));
      high = Number(value.substr(dots + 2));
    }
    if (!low || !high || !(*low > 0.0) || !(*high >= *low))
      return name + ": not a range LOW..HIGH of arc seconds per pixel, 0 < LOW <= HIGH";
    o.Solving.scaleLow = low;
    o.Solving.scaleHigh = high;
    o.Measuring.Scale = std::make_pair(*low, *high);
    return {};
  }
  return {};
}

// The argument that named an unknown option, for the message: "--x" an unknown option,
// "-x" an unexpected argument.
std::string UnknownOptionMessage(const QString& unknown, const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == QLatin1String("--")) break;
    if (!a.startsWith('-') || a.size() < 2) continue;
    const bool longForm = a.startsWith(QLatin1String("--"));
    // Dashes and value are cut off for the comparison: both "--foo=3" and "-foo" give "foo". The
    // number of dashes then decides the wording of the message.
    const QString name = a.mid(longForm ? 2 : 1).section('=', 0, 0);
    if (name != unknown) continue;
    if (!longForm) return "unexpected argument '" + Std(a) + "'";
    return "unknown option '--" + Std(name) + "'";
  }
  return "unknown option '--" + Std(unknown) + "'";
}

}  // namespace

PlatefitCommandLine ParsePlatefitCommandLine(int argc, const char* const* argv) {
  PlatefitCommandLine line;
  PlatefitOptions& o = line.Options;
  QStringList arguments;
  // The list keeps the order and the indexes of argv. The walk below relies on this when it
  // recognises an option in arguments[i] and takes its bytes from argv[i].
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // Index 0 stands for the program's name, which the parser and the loops below skip; with argc 0
  // a name is put there.
  if (arguments.isEmpty()) arguments << QStringLiteral("platefit");

  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
  for (const OptionRow& row : Options) {
    QCommandLineOption option(QString::fromLatin1(row.Name));
    // To Qt, an option with a value name expects a value; rows with nullptr stay flags.
    if (row.ValueName) option.setValueName(QString::fromLatin1(row.ValueName));
    parser.addOption(option);
  }
  if (!parser.parse(arguments)) {
    if (!parser.unknownOptionNames().isEmpty()) {
      const QString unknown = parser.unknownOptionNames().first();
      line.Error = UnknownOptionMessage(unknown, arguments);
      // The flags before it were read, as they come.
      for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString name = arguments[i].mid(arguments[i].startsWith(QLatin1String("--")) ? 2 : 1).section('=', 0, 0);
        if (name == unknown || arguments[i] == QLatin1String("--")) break;
        if (arguments[i] == QLatin1String("--help")) o.ShowHelp = true;
        if (arguments[i] == QLatin1String("--version")) o.ShowVersion = true;
      }
      return line;
    }
    // Qt's own message names the option: a value missing or one given to a flag.
    const QString text = parser.errorText();
    for (const OptionRow& row : Options) {
      // The quotes are part of the text searched for, so a message about '--time-zone' is not
      // taken for one about '--time', which comes earlier in the table.
      const QString dashed = QStringLiteral("'--") + QString::fromLatin1(row.Name) + QStringLiteral("'");
      if (!text.contains(dashed)) continue;
      line.Error = row.ValueName ? "option '--" + std::string(row.Name) + "' needs a value (" + row.ValueName + ")"
                                 : "option '--" + std::string(row.Name) + "' takes no value";
      return line;
    }
    line.Error = Std(text);
    return line;
  }
  // The values in the order given: the first unusable one is told.
  bool endMarkLast = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    // This test has to precede the one for a leading "--", which the mark would pass as well. What
    // follows the mark is a picture even with a dash in front; a mark with nothing after it is
    // remembered, and refused below when no picture was named.
    if (a == QLatin1String("--")) {
      endMarkLast = i + 1 == arguments.size();
      break;
    }
    // The parser is set to read "-measure" as a long name and lets it through, so the single dash
    // is refused here. A lone "-" is not caught and counts as a picture. Negative values such as
    // the -30 in "--clock-offset -30" do not get here, because the step that takes a value moves
    // past it.
    if (a.size() > 1 && a.startsWith('-') && !a.startsWith(QLatin1String("--"))) {
      line.Error = "unexpected argument '" + std::string(argv[i]) + "'";
      return line;
    }
    if (!a.startsWith(QLatin1String("--"))) continue;
    const QString name = a.mid(2).section('=', 0, 0);
    const OptionRow* row = FindOption(name);
    if (row == nullptr) continue;
    if (name == QLatin1String("help")) o.ShowHelp = true;
    if (name == QLatin1String("version")) o.ShowVersion = true;
    if (name == QLatin1String("measure")) o.Measure = true;
    if (name == QLatin1String("solve")) o.Solve = true;
    if (name == QLatin1String("json")) {
      o.Measuring.Json = true;
      o.Solving.json = true;
    }
    // A flag must leave the loop step here, or the argument after it would be swallowed as its
    // value: in "--measure a.jpg" the picture would be lost.
    if (row->ValueName == nullptr) continue;
    std::string value;
    // The value is cut from the raw bytes, so a folder name that does not decode in the locale
    // stays intact. The first '=' ends the name: "--output=a=b" gives "a=b", and "--observer="
    // gives an empty value.
    if (const std::string raw = argv[i]; raw.find('=') != std::string::npos) {
      value = raw.substr(raw.find('=') + 1);
    } else if (i + 1 < arguments.size()) {
      value = std::string(argv[++i]);
    }
    // A value given twice is checked both times, so a bad first one is an error even if a good one
    // follows. The line returned keeps the options read up to then.
    if (std::string problem = TakeValue(*row, value, o); !problem.empty()) {
      line.Error = problem;
      return line;
    }
  }
  // Copied after the walk and without a condition, so the measurement also gets the pressure and
  // temperature the options hold when neither was given.
  o.Measuring.Air.PressureHpa = o.PressureHpa;
  o.Measuring.Air.TemperatureC = o.TemperatureC;

  // The pictures, as the system named them (their bytes, not Qt's reading of them).
  std::vector<std::string> pictures;
  {
    // Names with different bytes may decode to the same text. Marking the entries of argv already
    // taken gives each such picture its own bytes instead of the first one's twice. If no entry
    // matches, Qt's text is used.
    std::vector<bool> used(std::size_t(argc), false);
    for (const QString& positional : parser.positionalArguments()) {
      std::string bytes = Std(positional);
      for (int i = 1; i < argc; ++i) {
        if (!used[std::size_t(i)] && QString::fromLocal8Bit(argv[i]) == positional) {
          used[std::size_t(i)] = true;
          bytes = argv[i];
          break;
        }
      }
      pictures.push_back(bytes);
    }
  }
  if (endMarkLast && pictures.empty()) {
    line.Error = "unexpected argument '--'";
    return line;
  }
  for (const std::string& p : pictures) {
    // An empty argument arises easily in a shell, for example from a quoted variable that is not
    // set.
    if (p.empty()) {
      line.Error = "unexpected argument ''";
      return line;
    }
  }
  // Help and version come before the rules between options, so "--help --measure" without a
  // picture still shows the help. Errors in syntax or values have already returned above.
  if (o.ShowHelp || o.ShowVersion) return line;
  if (o.Measure && o.Solve) {
    line.Error = "options '--measure' and '--solve' cannot be given together";
    return line;
  }
  // Options of one command given for another.
  for (const OptionRow& row : Options) {
    // The loop follows the table, so of several misplaced options the one listed first is
    // reported, not the one typed first.
    const bool given = parser.isSet(QString::fromLatin1(row.Name));
    if (!given) continue;
    if ((row.For == OptionRow::Measuring && !o.Measure) || (row.For == OptionRow::Solving && !o.Solve)) {
      line.Error = std::string("option '--") + row.Name + "' belongs to --" +
                   (row.For == OptionRow::Measuring ? "measure" : "solve");
      return line;
    }
    // These three serve both commands, which a single Use cannot express, so they are tested by
    // name. Pressure and temperature are not among them and may be given for the window alone.
    if ((std::strcmp(row.Name, "output") == 0 || std::strcmp(row.Name, "json") == 0 ||
         std::strcmp(row.Name, "scale") == 0) && !o.Measure && !o.Solve) {
      line.Error = std::string("option '--") + row.Name + "' belongs to --measure or --solve";
      return line;
    }
  }
  if (o.Measure) {
    MeasureRequest& m = o.Measuring;
    m.Pictures = pictures;
    // The first rule broken gives the message. No reference is allowed and so are two; one alone
    // or three are refused, and a planet as object needs the two. The last rule compares bodies
    // rather than spellings, so the object Mercury also clashes with a reference given by its
    // German name.
    if (m.Pictures.empty()) line.Error = "option '--measure' needs at least one picture";
    else if (m.Refs.size() == 1 || m.Refs.size() > 2)
      line.Error = "option '--ref' must be given twice (the two reference objects) or not at all (the stars identified)";
    else if (!m.Object.empty() && m.Refs.empty()) line.Error = "option '--object' needs the two references, --ref twice";
    else if (m.Observer.empty()) line.Error = "option '--observer' is needed with --measure";
    else if (m.Place.empty()) line.Error = "option '--place' is needed with --measure";
    else if (!m.Object.empty())
      for (const ReferenceRequest& r : m.Refs)
        if (BodyByName(DosToWin(r.Name)) == BodyByName(DosToWin(m.Object)))
          line.Error = "option '--object': " + m.Object + " is one of the references";
    return line;
  }
  if (o.Solve) {
    if (pictures.size() != 1) line.Error = "option '--solve' needs one picture";
    else o.Solving.picture = pictures[0];
    return line;
  }
  // Without a command at most one picture is taken, and the second is the one named in the
  // message. None at all is no error and leaves Picture as it was.
  if (pictures.size() > 1) {
    line.Error = "unexpected argument '" + pictures[1] + "'";
    return line;
  }
  if (!pictures.empty()) o.Picture = pictures[0];
  return line;
}

std::string PlatefitHelpText() {
  std::string text =
      "Usage: platefit [OPTION]... [PICTURE]\n"
      "       platefit --measure PICTURE... --observer NAME --place NAME [--ref REF@X,Y --ref REF@X,Y]\n"
      "                [--time TIME] [--site LAT,LON[,H]] [OPTION]...\n"
      "Measures the Moon's position on a photograph against two reference objects, or\n"
      "against all the stars it identifies (the star catalogue of the package kstars-data).\n"
      "The questions and the fitting happen in the program's window; with --measure the\n"
      "pictures are measured without it, their time and place read from their tags where\n"
      "not given.\n"
      "\n";
  std::size_t width = 0;
  // The widest left column sets the padding and has to be measured exactly as the next loop builds
  // it, or the unsigned difference there could wrap round. "--time-zone +HH:MM" has 18 characters,
  // so "--size N" with 8 is followed by 18 - 8 + 2 = 12 spaces.
  for (const OptionRow& row : Options)
    width = std::max(width, std::strlen(row.Name) + 2 + (row.ValueName ? 1 + std::strlen(row.ValueName) : 0));
  for (const OptionRow& row : Options) {
    std::string left = std::string("--") + row.Name;
    if (row.ValueName) left += std::string(" ") + row.ValueName;
    text += "  " + left + std::string(width - left.size() + 2, ' ') + row.Help + "\n";
  }
  text +=
      "\n"
      "Example, in the folder of the shipped example photograph:\n"
      "  platefit --measure hamburg-2009-05-03.jpg --time 2009-05-03T20:00:00Z --site 53.55,10\n"
      "           --ref Saturn@196,524 --ref Regulus@1375,202 --observer Observatory --place Hamburg\n"
      "Exit status with --measure: 0 all measured and written, 1 a file not written,\n"
      "2 wrong options, 3 a picture not measured.\n";
  return text;
}

std::string PlatefitVersionText() { return std::string("platefit ") + MOON_VERSION + "\n"; }

// Returns the exit status once something has been answered, or -1 when there was nothing to print
// and the caller goes on. An error takes precedence over a request for help, and help over the
// version.
int AnswerPlatefitCommandLine(const PlatefitCommandLine& line, std::FILE* out, std::FILE* err) {
  if (!line.Error.empty()) {
    std::fprintf(err, "platefit: %s (platefit --help lists the options)\n", line.Error.c_str());
    return 2;
  }
  std::string text;
  if (line.Options.ShowHelp)
    text = PlatefitHelpText();
  else if (line.Options.ShowVersion)
    text = PlatefitVersionText();
  else
    return -1;
  // Output is usually buffered, so a full disk or closed pipe may show only at the flush; without
  // it the status could be 0 for a text that did not arrive.
  if (std::fputs(text.c_str(), out) >= 0 && std::fflush(out) == 0) return 0;
  std::fputs("platefit: standard output cannot be written\n", err);
  return 1;
}
