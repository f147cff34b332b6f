/*
 * Takes measurements from results files instead of questions and carries them through to reports,
 * distance lines and a picture. Paths become ResultsFile records; two files of one instant go
 * through the pair run, while other sets go to RunNetwork. In the pair run CheckPair must come
 * before BuildPair, because it may reorder the second file's references and BuildPair takes the
 * reference coordinates from the first file alone. Methods 3 and 4 then run independently, and
 * their results feed the uncertainties and the drawing. Problems are reported on the error stream
 * and through the returned status.
 */
#include "dualsight/FileRun.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "astro/Spherical.hpp"
#include "astro/NumberText.hpp"
#include "dualsight/GeometrySvg.hpp"
#include "dualsight/Methods.hpp"
#include "dualsight/NetworkRun.hpp"

namespace {


std::string Shown(const std::string& windowsText) { return "\"" + WinToDos(windowsText) + "\""; }

// Gives the instant month first, for example "03/07/2015, 20:15 UT" for 7 March; snprintf cuts an
// overlong TimeText to the buffer instead of writing past it.
std::string Instant(const ResultsFile& f) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%d, %s UT", f.Month, f.Day, f.Year,
                f.TimeText.c_str());
  return buffer;
}

// Compares the names byte for byte, so a difference in case or spacing counts as another object.
// With swapped set, a's first name is held against b's second and the other way round.
bool SameNames(const ResultsFile& a, const ResultsFile& b, bool swapped) {
  return a.RefName[0] == b.RefName[swapped ? 1 : 0] && a.RefName[1] == b.RefName[swapped ? 0 : 1];
}

// Everything stored per reference has to move together, or a name would end up with the other
// object's position or pixels. WholePixels has two entries per reference (0 and 1, then 2 and 3),
// hence the exchange across a distance of two. Centres[2] belongs to neither reference and stays.
void SwapReferences(ResultsFile& f) {
  std::swap(f.RefName[0], f.RefName[1]);
  std::swap(f.RefAlpha[0], f.RefAlpha[1]);
  std::swap(f.RefDelta[0], f.RefDelta[1]);
  std::swap(f.Centres[0], f.Centres[1]);
  std::swap(f.WholePixels[0], f.WholePixels[2]);
  std::swap(f.WholePixels[1], f.WholePixels[3]);
}

// Fills all but the pixel fields, which BuildPair adds for method 4. Reference positions, date and
// time come from first alone; that is sound only after CheckPair has found the two files in
// agreement. The method is a digit character, so '3' gives the number 3.
ParallaxInput BaseInput(const ResultsFile& first, const ResultsFile& second, char method) {
  ParallaxInput input;
  input.MethodChar = method;
  input.Method = method - '0';
  input.Ref1AlphaText = first.RefAlpha[0].Text;
  input.Ref1Alpha = first.RefAlpha[0].Value;
  input.Ref1DeltaText = first.RefDelta[0].Text;
  input.Ref1Delta = first.RefDelta[0].Value;
  input.Ref2AlphaText = first.RefAlpha[1].Text;
  input.Ref2Alpha = first.RefAlpha[1].Value;
  input.Ref2DeltaText = first.RefDelta[1].Text;
  input.Ref2Delta = first.RefDelta[1].Value;
  input.DayText = std::to_string(first.Day);
  input.MonthText = std::to_string(first.Month);
  input.YearText = std::to_string(first.Year);
  input.Date = CalendarDate{first.Day, first.Month, first.Year};
  input.TimeText = first.TimeText;
  input.UTHours = first.UTHours;
  const ResultsFile* files[2] = {&first, &second};
  for (int k = 0; k < 2; ++k) {
    const ResultsFile& f = *files[k];
    ObserverInput& o = input.Observers[k];
    // Typed on the console, names arrive in the console's character set.
    o.ObserverName = WinToDos(f.ObserverName);
    o.LocationName = WinToDos(f.LocationName);
    o.LatitudeText = f.Latitude.Text;
    o.Latitude = f.Latitude.Value;
    o.LongitudeText = f.Longitude.Text;
    o.Longitude = f.Longitude.Value;
    o.MoonAlphaText = f.MoonAlpha.Text;
    o.MoonAlpha = f.MoonAlpha.Value;
    o.MoonDeltaText = f.MoonDelta.Text;
    o.MoonDelta = f.MoonDelta.Value;
  }
  return input;
}

std::string Fixed(double value, int decimals) { return FixedField(value, 0, decimals); }

// "method 3: rMoon = 59.168 ± 0.012 rE" and the same in kilometres (Windows code page).
void WriteDistanceLines(Terminal& terminal, int method, double distance,
                        const DistanceUncertainty& u) {
  // Kilometres are the Earth-radius figures times one constant, applied to distance and sigma
  // alike: 59.168 ± 0.012 rE becomes roughly 377382 ± 77 km.
  const std::string head = "method " + std::to_string(method) + ": rMoon = ";
  if (!u.Ok) {
    terminal.WriteLine(head + Fixed(distance, 3) + " rE (no uncertainty: the calculation fails "
                       "near the measured centres)");
    terminal.WriteLine(head + Fixed(distance * EarthEquatorialRadiusKm, 0) + " km");
    return;
  }
  // The byte B1 is the plus-minus sign in the Windows code page, so these lines need converting
  // for the console; the lines without an uncertainty are plain ASCII and go out directly.
  terminal.WriteLine(WinToDos(head + Fixed(distance, 3) + " \xB1 " + Fixed(u.Sigma, 3) + " rE"));
  terminal.WriteLine(WinToDos(head + Fixed(distance * EarthEquatorialRadiusKm, 0) + " \xB1 " +
                              Fixed(u.Sigma * EarthEquatorialRadiusKm, 0) + " km"));
}

// The terminal of a file run: the first failure of the console is kept and every later
// line dropped, so that the run goes on and writes its files.
class KeptGoingTerminal : public Terminal {
 public:
  // Keeps a reference, so the inner terminal must outlive this object.
  explicit KeptGoingTerminal(Terminal& inner) : inner_(inner) {}
  void WriteText(const std::string& text) override { Pass([&] { inner_.WriteText(text); }); }
  void WriteLine(const std::string& text) override { Pass([&] { inner_.WriteLine(text); }); }
  // Reading is not shielded: a closed terminal still throws to the caller here, since there is no
  // answer to go on with.
  void ReadText(const std::string& prompt, std::string& value) override { inner_.ReadText(prompt, value); }
  bool Failed() const { return !failure_.empty(); }
  const std::string& Failure() const { return failure_; }

 private:
  // Runs one write unless an earlier one failed. Only TerminalClosed is absorbed; other exceptions
  // pass through. The stored message doubles as the failure flag that Failed tests.
  template <typename Write>
  void Pass(const Write& write) {
    if (Failed()) return;
    try {
      write();
    } catch (const TerminalClosed& closed) {
      failure_ = closed.what();
    }
  }
  Terminal& inner_;
  std::string failure_;
};

}  // namespace

// The checks run from cheap to dependent: the position comparison at the end needs the references
// already in matching order. second is altered only when its names match crosswise; on the earlier
// refusals it is left as it was.
std::string CheckPair(const ResultsFile& first, ResultsFile& second) {
  if (std::string objects = ObjectsProblem({&first, &second}); !objects.empty()) return objects;
  const std::string both = first.Name + " and " + second.Name;
  // Both coordinates must be equal to count as one place, so two places sharing a latitude or a
  // longitude pass.
  if (first.Latitude.Value == second.Latitude.Value && first.Longitude.Value == second.Longitude.Value) {
    return both + " are from the same place (latitude " + first.Latitude.Text + ", longitude " +
           first.Longitude.Text + "); the distance needs observations from two places";
  }
  // The time is compared by UTHours and not by its text, so two spellings of the same time agree.
  if (first.Day != second.Day || first.Month != second.Month || first.Year != second.Year ||
      first.UTHours != second.UTHours) {
    return both + " are not of one instant: " + Instant(first) + " and " + Instant(second) +
           " (month/day/year)";
  }
  if (!SameNames(first, second, false)) {
    if (!SameNames(first, second, true)) {
      return both + " do not have the same reference objects: " + Shown(first.RefName[0]) +
             " and " + Shown(first.RefName[1]) + " against " + Shown(second.RefName[0]) + " and " +
             Shown(second.RefName[1]);
    }
    SwapReferences(second);
  }
  // Index i now means the same object in both files. The separation is in radians; at 2 arc
  // seconds the pair is refused with "2.0" in the message, while exactly 1 still passes. This
  // limit is what lets BaseInput use the first file's positions for both observers.
  for (int i = 0; i < 2; ++i) {
    const double apart = AngularDistance(first.RefAlpha[i].Value, first.RefDelta[i].Value,
                                         second.RefAlpha[i].Value, second.RefDelta[i].Value);
    if (apart > RadiansPerArcsecond) {
      return both + " give two positions of " + Shown(first.RefName[i]) + ", " +
             Fixed(apart / RadiansPerArcsecond, 1) + "\" apart (more than 1\")";
    }
  }
  return "";
}

// Expects a pair that CheckPair has accepted. The two records differ in the method and in the
// pixels, which only the method 4 record receives.
MeasuredPair BuildPair(const ResultsFile& first, const ResultsFile& second) {
  MeasuredPair pair;
  pair.Method3 = BaseInput(first, second, '3');
  pair.Method4 = BaseInput(first, second, '4');
  const ResultsFile* files[2] = {&first, &second};
  for (int k = 0; k < 2; ++k) {
    // The measured centres stay in the pair beside the scaled pixels, because
    // PropagatedUncertainty is handed the whole pair.
    pair.Centres[k] = files[k]->Centres;
    // Whole pixels go in as they are; centres in hundredths as hundredths of a pixel.
    ObserverInput& o = pair.Method4.Observers[k];
    ScaledPixels(pair.Centres[k], nullptr, files[k]->HasSection ? 100.0 : 1.0, o.Pixel);
    // The texts are made from the scaled integers, so text and number agree: a centre at 512.37 in
    // a file with a section reads "51237".
    for (int i = 0; i < 3; ++i) {
      o.PixelText[i] = PixelTexts{std::to_string(o.Pixel[i].X), std::to_string(o.Pixel[i].Y)};
    }
  }
  return pair;
}

std::string GeometryFileName(const ParallaxInput& method3) {
  std::string name = PositionReportFileName(method3);
  // The length test comes first because size() - 4 would wrap round for a shorter name. A name
  // without the ending keeps its full length and just gains ".svg".
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".txt") == 0) name.resize(name.size() - 4);
  return name + ".svg";
}

// Both files are taken by value, so reordering the second one's references does not reach the
// caller's records.
int RunOnFiles(ResultsFile first, ResultsFile second, ReportFiles& files, Terminal& terminal,
               std::ostream& errors) {
  const std::string mismatch = CheckPair(first, second);
  if (!mismatch.empty()) {
    errors << "dualsight: " << mismatch << ".\n";
    return RunBadInput;
  }
  // This has to precede BuildPair, which turns the centres into integers. With a section the
  // factor 100 lowers the limit to 21474836.47 pixels; without one it is 2147483647.
  for (const ResultsFile* f : {&first, &second}) {
    for (const MeasuredCentre& c : f->Centres) {
      // Hundredths of a pixel must fit the dialogue's 32-bit pixel positions.
      if (std::fabs(c.X) * (f->HasSection ? 100.0 : 1.0) > 2147483647.0 ||
          std::fabs(c.Y) * (f->HasSection ? 100.0 : 1.0) > 2147483647.0) {
        errors << "dualsight: " << f->Name << ": a pixel position is too large.\n";
        return RunBadInput;
      }
    }
  }
  MeasuredPair pair = BuildPair(first, second);
  // A name the file system cannot hold would let both methods compute and no report be written.
  for (const std::string& name : {PositionReportFileName(pair.Method3), GeometryFileName(pair.Method3)}) {
    if (name.size() > LongestReportName) {
      errors << "dualsight: the places' names make the report's file name " << name.size()
             << " bytes long, more than the " << LongestReportName << " a file name may have.\n";
      return RunBadInput;
    }
  }
  // The status only moves towards the more serious outcome: a failed method replaces
  // RunBothMethods, and an unwritten file replaces either.
  int status = RunBothMethods;
  try {
    GeometryFigures figures;
    ParallaxResult results[2];
    bool ok[2] = {false, false};
    ParallaxInput* inputs[2] = {&pair.Method3, &pair.Method4};
    for (int m = 0; m < 2; ++m) {
      // Each method works on a copy, so the pair stays as built for the uncertainties and the
      // picture.
      ParallaxInput input = *inputs[m];
      const MethodOutcome outcome = RunMethod(input, results[m]);
      if (!outcome.Ok) {
        terminal.WriteLine(outcome.Message);
        terminal.WriteLine("No report is written for this calculation.");
        terminal.WriteLine("");
        // An earlier RunFileNotWritten must survive a later method failure, hence the test. The
        // loop goes on, so one failing method does not cost the other its report.
        if (status == RunBothMethods) status = RunMethodFailed;
        continue;
      }
      ok[m] = true;
      if (!WritePositionReport(input, results[m], files, terminal, &errors).Written) status = RunFileNotWritten;
    }
    // Distance lines wait until both reports are out. A failed method keeps a default entry in u;
    // index m stands for method m + 3.
    DistanceUncertainty u[2];
    for (int m = 0; m < 2; ++m) {
      if (!ok[m]) continue;
      u[m] = PropagatedUncertainty(pair, m + 3);
      WriteDistanceLines(terminal, m + 3, results[m].MoonDistance, u[m]);
    }
    // The drawing is built on method 3's distance, so without it there is no picture. Method 4 is
    // optional, and Method4Ok tells GeometrySvg whether to use its figures.
    if (ok[0]) {
      figures.Method3 = results[0];
      figures.Sigma3 = u[0];
      figures.Method4Ok = ok[1];
      figures.Method4 = results[1];
      figures.Sigma4 = u[1];
      const std::string name = GeometryFileName(pair.Method3);
      // Save answers with the reason for a failure, and an empty string means the file was
      // written.
      const std::string reason = files.Save(name, GeometrySvg(pair.Method3, figures));
      if (reason.empty()) {
        terminal.WriteLine("The geometry is drawn in \"" + name + "\".");
      } else {
        errors << "dualsight: The picture \"" << name << "\" could not be written: " << reason << ".\n";
        status = RunFileNotWritten;
      }
    }
  } catch (const TerminalClosed& closed) {
    // Reached when the terminal was passed in directly, as RunFiles does; under KeptGoingTerminal
    // failed writes do not throw. The remaining steps are dropped, and the status gathered so far
    // with them.
    errors << "dualsight: " << closed.what() << '\n';
    return RunMethodFailed;
  }
  return status;
}

int RunFiles(const std::string& path1, const std::string& path2, ReportFiles& files,
             Terminal& terminal, std::ostream& errors) {
  // Both files are read before either result is looked at; the first unreadable one supplies the
  // message.
  ResultsFileRead read[2] = {ReadResultsFile(path1), ReadResultsFile(path2)};
  for (const ResultsFileRead& r : read) {
    if (!r.Ok) {
      errors << "dualsight: " << r.Message << ".\n";
      return RunBadInput;
    }
  }
  return RunOnFiles(read[0].File, read[1].File, files, terminal, errors);
}

int RunFileList(const std::vector<std::string>& paths, bool series, ReportFiles& files, Terminal& terminal,
                std::ostream& errors) {
  std::vector<ResultsFile> read;
  std::vector<std::string> names;
  for (const std::string& path : paths) {
    // Paths are compared as text. Exactly two equal paths without series are let through and read
    // twice, so the pair run refuses them as one place instead of leaving a single file.
    if (std::find(names.begin(), names.end(), path) != names.end() && (series || paths.size() > 2)) {
      errors << "dualsight: " << path << " is given twice; it is counted once.\n";
      continue;
    }
    names.push_back(path);
    const ResultsFileRead r = ReadResultsFile(path);
    if (!r.Ok) {
      errors << "dualsight: " << r.Message << ".\n";
      return RunBadInput;
    }
    read.push_back(r.File);
  }
  // The count of paths as given goes along, because read may be shorter after repeats were
  // dropped.
  return RunReadFiles(read, paths.size(), series, files, terminal, errors);
}

int RunReadFiles(const std::vector<ResultsFile>& read, std::size_t given, bool series, ReportFiles& files,
                 Terminal& terminal, std::ostream& errors) {
  // The size test comes first and keeps read[0] and read[1] from being touched in a shorter list.
  const bool oneInstant = read.size() == 2 && read[0].Day == read[1].Day && read[0].Month == read[1].Month &&
                          read[0].Year == read[1].Year && read[0].UTHours == read[1].UTHours;
  KeptGoingTerminal console(terminal);
  // given matters as well as the number read: three names with one repeated leave two records, yet
  // they go to the network solution.
  const int status = !series && given == 2 && oneInstant
                         ? RunOnFiles(read[0], read[1], files, console, errors)
                         : RunNetwork(read, series, files, console, errors).Status;
  if (!console.Failed()) return status;
  errors << "dualsight: " << console.Failure() << '\n';
  // An unwritten file or bad input outranks the console failure; any other status, success
  // included, gives way to it.
  return status == RunFileNotWritten || status == RunBadInput ? status : RunConsoleFailed;
}
