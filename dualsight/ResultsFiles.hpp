// ResultsFiles: reads the results file that platefit writes for one evaluated
// measurement (Windows code page, CR LF or LF, either language), with its optional
// tangent-plane section, into the values dualsight needs. Every value that the file
// gives in two forms is taken from the more precise one: the reference positions from
// the hours/degrees lines (27, 28) rather than lines 8 and 9, the Moon from the last line
// of the tangent-plane section rather than line 29.
// A file that is not such a file, is cut or garbled is refused with one line that names
// the file and the line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "astro/Vectors.hpp"

// An angle as the dialogue takes it: the text a user would type for the value the file
// shows (hours "10h40min44.303s", degrees "9d31'52.294\"", or a plain number of degrees)
// and the value that text gives, radians.
struct TypedAngle {
  std::string Text;
  double Value = 0.0;
};

// One object's centre in the full-size picture: x to the right, y downward, pixels.
struct MeasuredCentre {
  double X = 0.0;
  double Y = 0.0;
  double Sigma = 0.5;  // one standard deviation of each coordinate, pixels
};

struct ResultsFile {
  std::string Name;          // the file as named on the command line, for messages
  std::string ObserverName;  // Windows code page, as in the file
  std::string LocationName;
  TypedAngle Latitude;       // plain degrees, the file's three decimals ("54.325")
  TypedAngle Longitude;
  std::int32_t Day = 0, Month = 0, Year = 0;
  std::string TimeText;      // hh.mm as written in the file ("20.00")
  double UTHours = 0.0;      // decimal hours UT
  std::array<std::string, 2> RefName;
  std::array<TypedAngle, 2> RefAlpha;
  std::array<TypedAngle, 2> RefDelta;
  std::string MoonName;      // "Mond" (German session), "Moon", or a planet's name (platefit --object)
  bool OfTheMoon = true;     // false: the file measures the planet MoonName names
  std::array<std::int32_t, 6> WholePixels{};  // x, y of reference 1, reference 2, Moon (lines 14-18)
  // The centres used for the computation: the tangent-plane section's when the file has
  // one, else the whole pixels with 0.5 pixel per coordinate.
  std::array<MeasuredCentre, 3> Centres;
  bool HasSection = false;
  TypedAngle MoonAlpha;      // topocentric, from the section's last line or line 29
  TypedAngle MoonDelta;
  int MoonLine = 29;         // the line the Moon position was taken from
  double SectionScaleArcsec = 0.0;  // the section's scale, arc seconds per pixel (0: no section)
  bool FromStars = false;    // the section's plate is the one from all stars on the picture
  int StarLines = 0;         // its matched stars listed
};

// Limits of what a results file may hold (platefit writes a few kilobytes): the file,
// any one line, and each name (observer, place, reference objects).
constexpr std::size_t MaxResultsFileBytes = 65536;
constexpr std::size_t MaxResultsLineBytes = 4096;
constexpr std::size_t MaxNameBytes = 200;

struct ResultsFileRead {
  bool Ok = false;
  std::string Message;  // when not Ok: "<file>, line <n>: <what is wrong>"
  ResultsFile File;
};

// The file's bytes, as read; name is used in messages only.
// Why these files cannot be taken together, or empty: files of different objects (the
// Moon in either language is one), or files of a planet, whose distance the reports and
// methods (all of the Moon) do not give.
std::string ObjectsProblem(const std::vector<const ResultsFile*>& files);

ResultsFileRead ParseResultsFile(const std::string& name, const std::string& bytes);
// Reads the named file from the file system and parses it.
ResultsFileRead ReadResultsFile(const std::string& path);

// The angle texts dualsight's dialogue accepts for what platefit writes with HoursText
// and DegreesText; false when the text is not of that form.
bool HoursTextToTyped(const std::string& text, TypedAngle& angle);
bool DegreesTextToTyped(const std::string& text, TypedAngle& angle);
