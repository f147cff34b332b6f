/*
 * Builds the two text reports of the dialogue, one with typed pixel positions and one with
 * positions of the Moon, and puts them in a file and on the console. The lines are built twice,
 * once for each ReportCopy, because the two copies need different encodings. WriteReport then
 * saves the file copy and shows the console copy, whether or not the save worked. File names are
 * made from typed text and pass through SafeFileName before they are used.
 */
#include "dualsight/Reports.hpp"

#include <ostream>

#include <cstdio>
#include <utility>

#include "astro/NumberText.hpp"

namespace {

// Typed names are console bytes, so they are converted for the file and left alone for the
// console. Own does the reverse for the program's texts; exchanging the two would garble letters
// outside ASCII.
std::string Name(const std::string& typed, ReportCopy copy) {
  return copy == ReportCopy::File ? DosToWin(typed) : typed;
}

// A text of the program's own (Windows code page) in the form the copy needs.
std::string Own(const std::string& text, ReportCopy copy) {
  return copy == ReportCopy::File ? text : WinToDos(text);
}

// Length of the valid UTF-8 sequence at text[i], 0 when none starts there (overlong
// forms, surrogates and code points beyond U+10FFFF are not valid).
std::size_t Utf8SequenceAt(const std::string& text, std::size_t i) {
  // char may be signed, and bytes from 0x80 up would then compare as negative numbers; the cast
  // prevents this. The caller must pass an i inside the text.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so the range starts at 0xC2. They end
  // in the last branch, as do continuation bytes standing alone.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After some leads the second byte has a narrower range: below 0xA0 after 0xE0 the form is
    // overlong, above 0x9F after 0xED it is a surrogate. The four-byte leads 0xF0 and 0xF4 are
    // limited in the same way. E0 80 80 is therefore rejected at its second byte.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // This must stand before the reads below, which would otherwise run past the end when a name
  // stops in the middle of a sequence.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

// Replaces a slash, which would lead into another folder, a null, which would end the name early,
// and bytes that are not valid UTF-8. After a bad byte the scan resumes at the next one, so each
// gets its own underscore: "K", 0xF6, "ln" becomes "K_ln". Valid sequences are copied whole, and
// other ASCII characters stay as they are.
std::string SafeFileName(const std::string& name) {
  std::string safe;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = Utf8SequenceAt(name, i);
    if (length == 0 || name[i] == '/' || name[i] == '\0') {
      safe += '_';
      ++i;
    } else {
      safe.append(name, i, length);
      i += length;
    }
  }
  return safe;
}

// The date is written from the converted numbers, month first and without leading zeros, but the
// time as typed: 3 May 2009 at 20.00 gives "5/3/2009, 20.00 UT".
std::string TitleLine(const ParallaxInput& input) {
  return "Two topocentric observations of moon, " + std::to_string(input.Date.Month) + "/" +
         std::to_string(input.Date.Day) + "/" + std::to_string(input.Date.Year) + ", " +
         input.TimeText + " UT";
}

// Radians become degrees, then minutes of arc: 0.01 radian is 0.57296 degree, shown as 34.38.
std::string ArcMinutes(double radians) { return FixedField(radians * 180.0 / Pi * 60.0, 6, 2); }

// k is 0 or 1 and is printed as 1 or 2. The blanks in the latitude label differ between the two
// observers, so merging the labels would change the report's text.
void AddObserverHead(std::vector<std::string>& lines, const ParallaxInput& input, int k,
                     ReportCopy copy) {
  const ObserverInput& o = input.Observers[k];
  lines.push_back("Observation " + std::to_string(k + 1) + ":");
  lines.push_back("--------------");
  lines.push_back("Observer: " + Name(o.ObserverName, copy));
  lines.push_back("Location: " + Name(o.LocationName, copy));
  lines.push_back((k == 0 ? " geographic position: latitude  = "
                          : " geographic position:  latitude = ") +
                  o.LatitudeText);
  lines.push_back("                      longitude = " + o.LongitudeText);
}

std::string PixelLine(const std::string& head, const PixelTexts& p) {
  return head + "(" + p.X + "," + p.Y + ")";
}

// errors may be null: a failed save is then told on the terminal, before the report itself. The
// returned outcome carries the same reason, which is empty on success.
ReportOutcome WriteReport(const std::string& fileName, const std::vector<std::string>& fileLines,
                          const std::vector<std::string>& consoleLines, ReportFiles& files,
                          Terminal& terminal, std::ostream* errors) {
  std::string bytes;
  for (const std::string& line : fileLines) bytes += line + "\r\n";
  ReportOutcome outcome;
  outcome.FileName = fileName;
  outcome.Reason = files.Save(fileName, bytes);
  outcome.Written = outcome.Reason.empty();
  if (!outcome.Written) {
    const std::string line = "The report file \"" + fileName + "\" could not be written: " + outcome.Reason + ".";
    if (errors) {
      *errors << "dualsight: " << line << '\n';
    } else {
      terminal.WriteLine(line);
    }
  }
  for (const std::string& line : consoleLines) terminal.WriteLine(line);
  return outcome;
}

}  // namespace

FolderReportFiles::FolderReportFiles(std::string folder, FileSystemCalls calls)
    : folder_(std::move(folder)), calls_(std::move(calls)) {}

// For the folder "." the bare name is used, without "./" in front. The current folder must be
// given in that form, because an empty folder_ would make a path from the root. The return value
// is the reason of a failure.
std::string FolderReportFiles::Save(const std::string& name, const std::string& bytes) {
  const std::string path = folder_ == "." ? name : folder_ + "/" + name;
  return WriteFileSafely(path, bytes, calls_).Reason;
}

// Places A and B with method 1 give "A+B(1).txt". The date is not part of the name, so repeating
// the places and the method repeats the name.
std::string PixelReportFileName(const ParallaxInput& input) {
  return SafeFileName(input.Observers[0].LocationName + "+" + input.Observers[1].LocationName +
                      "(" + input.MethodChar + ").txt");
}

// The date and time are joined as typed, with no separators: places A and B, method 2, 3, 5, 2009
// and 20.00 give "A+B(2)35200920.00UT.txt".
std::string PositionReportFileName(const ParallaxInput& input) {
  return SafeFileName(input.Observers[0].LocationName + "+" + input.Observers[1].LocationName +
                      "(" + input.MethodChar + ")" + input.DayText + input.MonthText +
                      input.YearText + input.TimeText + "UT.txt");
}

// Only the observers' names depend on copy here; the pixel positions are the typed texts, not the
// converted numbers.
std::vector<std::string> PixelReportLines(const ParallaxInput& input, const ParallaxResult& result,
                                          ReportCopy copy) {
  std::vector<std::string> lines;
  lines.push_back(TitleLine(input));
  lines.push_back("");
  for (int k = 0; k < 2; ++k) {
    const ObserverInput& o = input.Observers[k];
    AddObserverHead(lines, input, k, copy);
    lines.push_back("measured pixel positions");
    lines.push_back(PixelLine("      reference object 1: ", o.PixelText[Reference1]));
    lines.push_back(PixelLine("      reference object 2: ", o.PixelText[Reference2]));
    lines.push_back(PixelLine("      moon          : ", o.PixelText[Moon]));
    lines.push_back("");
  }
  lines.push_back("");
  lines.push_back("parallactic displacement of the moon: " + ArcMinutes(result.Parallax) + "'");
  // The rules under the results have fixed lengths and do not follow the line above them, so a
  // change of wording needs a new count here.
  lines.push_back(std::string(46, '='));
  lines.push_back("measured geocentric distance of the moon: rMoon =" +
                  FixedField(result.MoonDistance, 6, 2) + "rE");
  lines.push_back(std::string(57, '='));
  lines.push_back("");
  lines.push_back("");
  return lines;
}

std::vector<std::string> PositionReportLines(const ParallaxInput& input,
                                             const ParallaxResult& result, ReportCopy copy) {
  std::vector<std::string> lines;
  lines.push_back(TitleLine(input));
  for (int k = 0; k < 2; ++k) {
    const ObserverInput& o = input.Observers[k];
    AddObserverHead(lines, input, k, copy);
    // Method 4 derives the positions as numbers; they are shown instead of typed texts
    // that this method never asks for.
    const std::string alpha = input.Method == 4 ? Own(HoursText(o.MoonAlpha), copy) : o.MoonAlphaText;
    // Numbers turned into text here are the program's own and go through Own; typed positions
    // enter both copies unchanged.
    const std::string delta = input.Method == 4 ? Own(DegreesText(o.MoonDelta), copy) : o.MoonDeltaText;
    lines.push_back("derived position of the moon: alpha = " + alpha);
    lines.push_back("                              delta = " + delta);
    lines.push_back("");
  }
  // LineGap belongs to methods 3 and 4, so method 2 prints no such line. Whatever is not 2 or 3 is
  // headed as method 4, which makes this builder fit for methods 2 to 4 only.
  if (input.Method == 2) {
    lines.push_back("Results of method 2: Simplified use of the derived moon's positions:");
  } else {
    lines.push_back("Results of method " + std::to_string(input.Method == 3 ? 3 : 4) +
                    ": Approximation of the intersection of the lines of view:");
    lines.push_back("minimal distance of the lines of view:" + FixedField(result.LineGap, 6, 3) + " rE");
  }
  lines.push_back("");
  lines.push_back("parallactic displacement of the moon: " + ArcMinutes(result.Parallax) + "'");
  lines.push_back(std::string(46, '='));
  lines.push_back("measured geocentric distance of the moon: rMoon =" +
                  FixedField(result.MoonDistance, 6, 2) + " rE");
  lines.push_back(std::string(57, '='));
  lines.push_back("");
  lines.push_back("");
  return lines;
}

// Passes no error stream, so a failed save is reported on the terminal.
ReportOutcome WritePixelReport(const ParallaxInput& input, const ParallaxResult& result,
                               ReportFiles& files, Terminal& terminal) {
  return WriteReport(PixelReportFileName(input), PixelReportLines(input, result, ReportCopy::File),
                     PixelReportLines(input, result, ReportCopy::Console), files, terminal, nullptr);
}

// The caller chooses where a failed save is told: on the given stream, or on the terminal when
// errors is null.
ReportOutcome WritePositionReport(const ParallaxInput& input, const ParallaxResult& result,
                                  ReportFiles& files, Terminal& terminal, std::ostream* errors) {
  return WriteReport(PositionReportFileName(input),
                     PositionReportLines(input, result, ReportCopy::File),
                     PositionReportLines(input, result, ReportCopy::Console), files, terminal, errors);
}
