#include "platefit/ResultsFile.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "astro/Mathe.hpp"
#include "terminal/KernDos.hpp"

namespace {

std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string Integer(std::int64_t value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%*lld", width, static_cast<long long>(value));
  return buffer;
}

std::string Degrees(double angle, int width, int decimals) {
  return Fixed(angle / RadiansPerDegree, width, decimals) + DegreeSign;
}

}  // namespace

std::vector<std::string> ResultsFileLines(const ProgramState& p, const EvaluationState& e,
                                          const std::string& moonName) {
  const std::string dd = p.DayText.size() == 2 ? p.DayText : "0" + p.DayText;
  const std::string mm = p.MonthText.size() == 2 ? p.MonthText : "0" + p.MonthText;
  const std::string tt = TimeTextWithPoint(p.TimeText);
  const auto& c = e.SavedCircles;
  const std::int64_t s = p.PictureScale;  // full-size pixels may pass 32 bits
  const auto reference = [](const std::string& name, const PolarCoords& pos) {
    return " " + RightAligned(name, 10) + ": alpha =" + Degrees(pos.Longitude, 9, 4) +
           ", delta =" + Degrees(pos.Latitude, 8, 4);
  };
  const auto pixels = [&](int i) {
    return "x = " + Integer(c[2 * i] * s, 4) + ", y = " + Integer(c[2 * i + 1] * s, 4);
  };
  const auto distance = [](const std::string& a, const std::string& b, double angle) {
    return RightAligned("Angular distance " + a + "/" + b + " =", 40) + Degrees(angle, 5, 2);
  };
  const auto place = [](const std::string& name, double ra, double dec) {
    return RightAligned(name + " :", 40) + " alpha = " + HoursText(ra) +
           ", delta = " + DegreesText(dec);
  };
  return {
      "Observer                 : " + p.ObserverName,
      "Location                 : " + p.LocationName,
      "Position of the location : geogr. latitude  = " + Degrees(p.ObserverPolar.Latitude, 7, 3),
      "                           geogr. longitude = " + Degrees(p.ObserverPolar.Longitude, 8, 3),
      "Time of Observation      : " + mm + "/" + dd + "/" + p.YearText + ", " + tt + " UT",
      "",
      " Bezugsobjekte:",
      reference(p.RefName1, p.RefPos1),
      reference(p.RefName2, p.RefPos2),
      "",
      "Pixel positions:",
      "================",
      p.RefName1,
      pixels(0),
      p.RefName2,
      pixels(1),
      moonName,
      pixels(2),
      "",
      " Evaluation:",
      " ===========",
      distance(p.RefName1, p.RefName2, e.RefDistance),
      RightAligned("Scale of the picture =", 40) +
          Fixed(e.PlateScale / RadiansPerDegree * 60.0, 6, 2) + "'" + "/pixel",
      distance(p.RefName1, moonName, e.MoonDistance1),
      distance(p.RefName2, moonName, e.MoonDistance2),
      "",
      place(p.RefName1, p.RefPos1.Longitude, p.RefPos1.Latitude),
      place(p.RefName2, p.RefPos2.Longitude, p.RefPos2.Latitude),
      place(moonName, e.MoonRA, e.MoonDec),
  };
}

WriteResult WriteLinesFile(const std::string& fileName, const std::vector<std::string>& lines) {
  WriteResult result;
  const auto fail = [&](const char* what) {
    result.Ok = false;
    result.Message = what + (" \"" + fileName + "\": ") + std::strerror(errno);
    return result;
  };
  errno = 0;
  std::FILE* file = std::fopen(WinToDos(fileName).c_str(), "wb");
  if (file == nullptr) return fail("Cannot create the results file");
  for (const std::string& line : lines) {
    const std::string bytes = line + "\r\n";
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
      const int saved = errno;
      std::fclose(file);
      errno = saved;
      return fail("Cannot write the results file");
    }
  }
  if (std::fclose(file) != 0) return fail("Cannot write the results file");
  return result;
}

WriteResult WriteResultsFile(const std::string& moonName) {
  return WriteLinesFile(Program.ResultFileName + ".txt",
                        ResultsFileLines(Program, Evaluation, moonName));
}
