/*
 * Formats a measurement and its evaluation as fixed-width text lines, and writes lines to disk as
 * one file. ResultsFileLines does the layout, and WriteLinesFile joins whatever lines it is given,
 * hands them to WriteFileSafely and turns a failed step into a message. Nothing here looks at the
 * evaluation's outcome, so the caller decides whether there is a result worth writing.
 */
#include "platefit/ResultsFile.hpp"

#include "astro/Vectors.hpp"
#include "astro/NumberText.hpp"
#include "platefit/Program.hpp"
#include "platefit/Texts.hpp"
#include "terminal/ConsoleTerminal.hpp"

namespace {

std::string RightAligned(const std::string& text, std::size_t width) {
  // The size is compared first because the subtraction is unsigned and would wrap for a longer
  // text. Such a text is returned whole, not cut, and pushes the rest of its line to the right.
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

}  // namespace

std::string ThirdObjectName(const Measurement& m) {
  // An empty ObjectName stands for the Moon.
  return m.ObjectName.empty() ? TxtIn(TxtMoonName, m.Lang) : m.ObjectName;
}

std::vector<std::string> ResultsFileLines(const Measurement& p, const EvaluationState& e) {
  const std::string moonName = ThirdObjectName(p);
  const Reference& ref1 = p.Refs[0];
  const Reference& ref2 = p.Refs[1];
  const std::string dd = p.DayText.size() == 2 ? p.DayText : "0" + p.DayText;
  const std::string mm = p.MonthText.size() == 2 ? p.MonthText : "0" + p.MonthText;
  const std::string tt = TimeTextWithPoint(p.TimeText);
  const auto& c = e.SavedCircles;
  const std::int64_t s = p.Pic.Scale;  // full-size pixels may pass 32 bits
  const auto reference = [](const std::string& name, const PolarCoords& pos) {
    return " " + RightAligned(name, 10) + ": alpha =" + DegreesField(pos.Longitude, 9, 4) +
           ", delta =" + DegreesField(pos.Latitude, 8, 4);
  };
  // SavedCircles holds x and y in turn, so object i has them at 2i and 2i + 1: 0 and 1 are the
  // references, 2 is the third object. They are pixels of the reduced picture; at scale 4 a saved
  // x of 300 is written as 1200.
  const auto pixels = [&](int i) {
    return "x = " + IntegerField(c[2 * i] * s, 4) + ", y = " + IntegerField(c[2 * i + 1] * s, 4);
  };
  const auto distance = [](const std::string& a, const std::string& b, double angle) {
    return RightAligned("Angular distance " + a + "/" + b + " =", 40) + DegreesField(angle, 5, 2);
  };
  // The right ascension is written in hours here, but in degrees in the reference lines above.
  const auto place = [](const std::string& name, double ra, double dec) {
    return RightAligned(name + " :", 40) + " alpha = " + HoursText(ra) +
           ", delta = " + DegreesText(dec);
  };
  // The order and number of these lines are the file's layout, and the session appends the plate's
  // section after the last one. PlateScale is in radians per pixel and is written in arcminutes:
  // 0.00029 divided by RadiansPerDegree and multiplied by 60 gives 1.00.
  return {
      "Observer                 : " + p.ObserverName,
      "Location                 : " + p.LocationName,
      "Position of the location : geogr. latitude  = " + DegreesField(p.ObserverPolar.Latitude, 7, 3),
      "                           geogr. longitude = " + DegreesField(p.ObserverPolar.Longitude, 8, 3),
      "Time of Observation      : " + mm + "/" + dd + "/" + p.YearText + ", " + tt + " UT",
      "",
      " Bezugsobjekte:",
      reference(ref1.Name, ref1.Position),
      reference(ref2.Name, ref2.Position),
      "",
      "Pixel positions:",
      "================",
      ref1.Name,
      pixels(0),
      ref2.Name,
      pixels(1),
      moonName,
      pixels(2),
      "",
      " Evaluation:",
      " ===========",
      distance(ref1.Name, ref2.Name, e.RefDistance),
      RightAligned("Scale of the picture =", 40) +
          FixedField(e.PlateScale / RadiansPerDegree * 60.0, 6, 2) + "'" + "/pixel",
      distance(ref1.Name, moonName, e.MoonDistance1),
      distance(ref2.Name, moonName, e.MoonDistance2),
      "",
      place(ref1.Name, ref1.Position.Longitude, ref1.Position.Latitude),
      place(ref2.Name, ref2.Position.Longitude, ref2.Position.Latitude),
      place(moonName, e.MoonRA, e.MoonDec),
  };
}

std::string ResultsFileBytes(const Measurement& m, const EvaluationState& evaluation) {
  std::string bytes;
  for (const std::string& line : ResultsFileLines(m, evaluation)) bytes += line + "\r\n";
  return bytes;
}

WriteResult WriteLinesFile(const std::string& fileName, const std::vector<std::string>& lines,
                           const FileSystemCalls& calls, Language language) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  // Only the name is converted, because the file system takes UTF-8; the contents stay in the code
  // page of the lines.
  const SafeWriteResult written = WriteFileSafely(WinToDos(fileName), bytes, calls);
  WriteResult result;
  // A fresh WriteResult already says Ok with an empty message.
  if (written.Ok) return result;
  // The file is created under its name by the temporary file's creation and its rename;
  // the other steps write it.
  const TextName what =
      written.FailedStep == WriteStep::Create || written.FailedStep == WriteStep::Rename
          ? TxtCannotCreateResults
          : TxtCannotWriteResults;
  result.Ok = false;
  result.Message =
      TxtIn(what, language) + " \"" + fileName + "\": " + ReasonIn(language, written.Reason);
  return result;
}

WriteResult WriteResultsFile(const Measurement& m, const EvaluationState& evaluation,
                             const FileSystemCalls& calls) {
  // Writes the measurement's own lines without the plate's section; the session joins the two
  // lists itself and calls WriteLinesFile directly.
  return WriteLinesFile(m.ResultFileName + ".txt", ResultsFileLines(m, evaluation), calls, m.Lang);
}
