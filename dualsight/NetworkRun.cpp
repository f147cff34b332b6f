/*
 * Turns results files that are already read into one distance of the Moon, a text report and a
 * picture. RunNetwork works in a fixed order: repeated measurements are dropped, the set is tested
 * for number, time span and place, the remaining files become observations, and SolveNetwork fits
 * them. From there files, observations and fit.Residuals share one index, so none of them may be
 * reordered or shortened alone. Unusable input and a failed fit return before anything is saved,
 * while a failed save only sets the status and lets the run go on to its end.
 */
#include "dualsight/NetworkRun.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "astro/NumberText.hpp"
#include "astro/Spherical.hpp"
#include "dualsight/RunStatus.hpp"
#include "dualsight/Uncertainty.hpp"
#include "measure/ClockCheck.hpp"

namespace {

std::string Fixed(double value, int decimals) { return FixedField(value, 0, decimals); }

// A negative number brings its own sign, so the plus is added from zero upward: 1.5 with two
// decimals gives +1.50.
std::string Signed(double value, int decimals) {
  return (value >= 0.0 ? "+" : "") + Fixed(value, decimals);
}

// The month comes first: 3 May 2009 with the time text 20.00 gives "05/03/2009, 20.00 UT". The
// time is shown as its text, not from UTHours, and snprintf cuts a text too long for the buffer.
std::string Instant(const ResultsFile& f) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%d, %s UT", f.Month, f.Day, f.Year, f.TimeText.c_str());
  return buffer;
}

double Hours(const ResultsFile& f) {
  return SecondsBetween(CalendarDate{1, 1, 2000}, 0.0, CalendarDate{f.Day, f.Month, f.Year}, f.UTHours) / 3600.0;
}

// The comparison is exact, without a tolerance: two positions that differ in the last digit count
// as two places.
bool SamePlace(const ResultsFile& a, const ResultsFile& b) {
  return a.Latitude.Value == b.Latitude.Value && a.Longitude.Value == b.Longitude.Value;
}

// The file's name is not compared, so a copy under another name is still recognised. The Moon's
// place is compared as text: 10.5 and 10.50 make two measurements.
bool SameMeasurement(const ResultsFile& a, const ResultsFile& b) {
  return a.ObserverName == b.ObserverName && a.LocationName == b.LocationName && SamePlace(a, b) &&
         a.Day == b.Day && a.Month == b.Month && a.Year == b.Year && a.UTHours == b.UTHours &&
         a.MoonAlpha.Text == b.MoonAlpha.Text && a.MoonDelta.Text == b.MoonDelta.Text;
}

std::string Label(int i, const ResultsFile& f) {
  return "observation " + std::to_string(i + 1) + " (" + f.LocationName + ")";
}

// The standard deviation of the place along the Moon's motion, arc seconds (the larger
// axis of the covariance, which is the safe side).
double PlaceSigmaArcsec(const NetworkObservation& o) {
  // The covariance is symmetric, with a and c on the diagonal and b beside it; its larger
  // eigenvalue is the variance along the longer axis. With a = 4, c = 1, b = 0 this is 2.5 + 1.5 =
  // 4, so the deviation is 2 before the change from radians to arc seconds.
  const double a = o.Covariance[0], b = o.Covariance[1], c = o.Covariance[2];
  const double largest = 0.5 * (a + c) + std::sqrt(0.25 * (a - c) * (a - c) + b * b);
  return std::sqrt(largest) * ArcsecondsPerRadian;
}

// Needs an observation that ObservationOfFile has filled completely, as the direction, covariance,
// instant and station all enter the check.
ClockReading ClockOf(const NetworkObservation& o) {
  return CheckClockOfDirection(o.Direction, PlaceSigmaArcsec(o), o.Date, o.UtHours, o.Latitude, o.EastLongitude);
}

// The kilometres are computed from the unrounded values, so they can differ slightly from the
// printed Earth radii multiplied by hand. The blank after \xB1 also ends the escape; a hexadecimal
// digit there would be read as part of it.
std::string DistanceLine(const std::string& head, double distance, double sigma) {
  return head + Fixed(distance, 3) + " \xB1 " + Fixed(sigma, 3) + " rE = " +
         Fixed(distance * EarthEquatorialRadiusKm, 0) + " \xB1 " + Fixed(sigma * EarthEquatorialRadiusKm, 0) +
         " km";
}

// Messages for standard error are UTF-8, as the console is.
void Refuse(std::ostream& errors, NetworkOutcome& outcome, const std::string& message) {
  // The prefix and the full stop are added here, so messages are passed without them. This does
  // not end the run: the caller must return outcome itself.
  errors << "dualsight: " << message << ".\n";
  outcome.Status = RunBadInput;
}

}  // namespace

// Date, time and station are set first because the direction is computed from them. On false, o is
// only partly filled and must not be used; on true, problem is left as it was.
bool ObservationOfFile(const ResultsFile& f, NetworkObservation& o, std::string& problem) {
  o.Date = CalendarDate{f.Day, f.Month, f.Year};
  o.UtHours = f.UTHours;
  o.Latitude = f.Latitude.Value;
  o.EastLongitude = f.Longitude.Value;
  // Latitudes are held in radians, hence the conversion, and fabs covers both poles. The limit
  // lies 0.01 degree short of the pole, so the test does not hang on how 90 degrees is rounded in
  // radians.
  if (std::fabs(o.Latitude) > 89.99 * RadiansPerDegree) {
    problem = f.Name + ": an observer at a pole has no direction east";
    return false;
  }
  o.Direction = GeometricMoonDirection(f.MoonAlpha.Value, f.MoonDelta.Value, o.Date, o.UtHours, o.Latitude,
                                       o.EastLongitude);
  if (!MoonPlaceCovariance(f, o.Covariance)) {
    problem = f.Name + ": the Moon's place cannot be derived near the measured centres (no uncertainty)";
    return false;
  }
  return true;
}

// With ".txt" a first file of 3 May 2009 gives network_2009-05-03.txt. Only the date enters, so
// two runs that start with files of one date share their names.
std::string NetworkReportName(const ResultsFile& first, const std::string& extension) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "network_%04d-%02d-%02d", first.Year, first.Month, first.Day);
  return buffer + extension;
}

NetworkOutcome RunNetwork(const std::vector<ResultsFile>& given, bool series, ReportFiles& reports,
                          Terminal& terminal, std::ostream& errors) {
  NetworkOutcome outcome;
  // These pointers refer into given, which outlives them. The objects are tested on the full list,
  // before repeated measurements are dropped.
  std::vector<const ResultsFile*> all;
  for (const ResultsFile& f : given) all.push_back(&f);
  if (const std::string objects = ObjectsProblem(all); !objects.empty()) {
    Refuse(errors, outcome, objects);
    return outcome;
  }
  std::vector<ResultsFile> files;
  std::vector<std::string> notes;
  for (const ResultsFile& f : given) {
    // The first of several equal measurements is kept. Counted twice, one measurement would get
    // double weight in the least squares and make the uncertainty look smaller than it is.
    const auto same = std::find_if(files.begin(), files.end(), [&](const ResultsFile& k) { return SameMeasurement(k, f); });
    if (same != files.end()) {
      notes.push_back(f.Name + " holds the same measurement as " + same->Name + "; it is counted once.");
      continue;
    }
    files.push_back(f);
  }
  // File names are shown as given on the command line (they are the console's bytes).
  for (const std::string& n : notes) terminal.WriteLine(n);
  // The number is tested after the repeats are gone: two copies of one measurement leave one file
  // and are refused.
  const std::size_t least = series ? 3 : 2;
  if (files.size() < least) {
    Refuse(errors, outcome,
           series ? "a series needs three results files or more of one station"
                  : "the distance needs two results files or more of different measurements");
    return outcome;
  }
  // The files may come in any order of time, so the span is taken from the earliest and the
  // latest, not from the ends of the list.
  double first = Hours(files[0]), last = first;
  for (const ResultsFile& f : files) first = std::min(first, Hours(f)), last = std::max(last, Hours(f));
  if (last - first > LongestIntervalHours) {
    Refuse(errors, outcome, "the files span " + Fixed(last - first, 1) + " hours; observations more than " +
                                Fixed(LongestIntervalHours, 0) + " hours apart are not carried to one instant");
    return outcome;
  }
  // Comparing with files[0] is enough, as equal places are equal to each other, and the test above
  // ensures that it exists. Without series one differing place suffices: three files, two of them
  // from one station, pass.
  const bool onePlace = std::all_of(files.begin(), files.end(), [&](const ResultsFile& f) { return SamePlace(f, files[0]); });
  if (series && !onePlace) {
    Refuse(errors, outcome, "a series is of one station, but the files are from more than one place");
    return outcome;
  }
  if (!series && onePlace) {
    Refuse(errors, outcome, "all files are from one place (latitude " + files[0].Latitude.Text + ", longitude " +
                                files[0].Longitude.Text + "); dualsight --series takes one station's night");
    return outcome;
  }
  if (series && last - first < ShortestSeriesHours) {
    Refuse(errors, outcome, "the series spans " + Fixed(last - first, 2) + " hours; the Earth's turning in less than " +
                                Fixed(ShortestSeriesHours, 0) +
                                " hours moves the station too little to determine the distance");
    return outcome;
  }
  std::vector<NetworkObservation> observations;
  // The first file that fails ends the whole run; it is not skipped, which would change the set
  // the user asked for.
  for (const ResultsFile& f : files) {
    NetworkObservation o;
    std::string problem;
    if (!ObservationOfFile(f, o, problem)) {
      Refuse(errors, outcome, problem);
      return outcome;
    }
    const MoonEphemeris moon = GeocentricMoon(o.Date, o.UtHours);
    Vector geocentric = moon.Direction;
    // The direction is stretched to the Moon's distance so that the station's position can be
    // subtracted. The result is the Moon as seen from the station. Parallax shifts the Moon by up
    // to about a degree, as much as the limit below, so the geocentric direction alone would not
    // serve.
    ScaleVector(geocentric, moon.DistanceEarthRadii);
    const Vector seen = VectorDifference(geocentric, StationPosition(o.Date, o.UtHours, o.Latitude, o.EastLongitude));
    const double apart = AngleBetween(o.Direction, seen) / RadiansPerDegree;
    // The Moon moves about half a degree an hour among the stars, so this also catches times that
    // are wrong by several hours. Smaller errors are left to the clock check.
    if (apart > FarthestFromMoonDegrees) {
      Refuse(errors, outcome, f.Name + ": its Moon stands " + Fixed(apart, 2) +
                                  "\xC2\xB0 from the Moon's place at its instant; it is not of the Moon, or its time is wrong");
      return outcome;
    }
    observations.push_back(o);
  }
  // These notices come after the checks of the input, so a run refused there does not show them.
  for (const ResultsFile& f : files) {
    if (!f.HasSection) {
      terminal.WriteLine(f.Name + " has no tangent-plane section: its Moon is used with whole-pixel centres "
                                  "(0.5 pixel each), and its clock is not checked.");
    }
  }

  // fit refers into outcome, so the caller also receives the fit when the run ends early below.
  outcome.Fit = SolveNetwork(observations, series);
  const NetworkFit& fit = outcome.Fit;
  if (!fit.Ok) {
    terminal.WriteLine("No result: " + fit.Problem + ".");
    terminal.WriteLine("No report is written for this calculation.");
    outcome.Status = RunMethodFailed;
    return outcome;
  }

  // The test needs the finished fit: a distance of 60 with an uncertainty of 31 is refused, since
  // 31 exceeds 0.5 * 60. ReportLines is still empty here.
  if (series && fit.Sigma > LargestSeriesSigma * fit.Distance) {
    Refuse(errors, outcome, "the series determines no distance: its uncertainty (" + Fixed(fit.Sigma, 1) +
                                " rE) is more than half of it; the Earth's turning between the pictures, with the "
                                "Moon's motion fitted, is too little for places this uncertain");
    return outcome;
  }
  std::vector<std::string>& lines = outcome.ReportLines;
  const std::string what = series ? "One station's series of " + std::to_string(files.size()) + " observations of the moon"
                                  : std::to_string(files.size()) + " topocentric observations of the moon";
  // files[0] is the first file kept, so the order given decides the instant in the title and,
  // further down, the names of both output files.
  lines.push_back(what + ", common instant " + Instant(files[0]));
  lines.push_back(std::string(lines.back().size(), '-'));
  std::vector<std::string> warnings;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const ResultsFile& f = files[i];
    const ObservationResidual& r = fit.Residuals[i];
    lines.push_back("Observation " + std::to_string(i + 1) + ": " + f.ObserverName + ", " + f.LocationName + ", " +
                    Instant(f));
    lines.push_back("  latitude = " + f.Latitude.Text + ", longitude = " + f.Longitude.Text +
                    ", sigma of the place = " + Fixed(PlaceSigmaArcsec(observations[i]), 2) + "\"");
    std::string residual = "  residual: east " + Signed(r.EastArcsec, 2) + "\", north " + Signed(r.NorthArcsec, 2) +
                           "\", share of chi-square " + Fixed(r.ChiSquare, 2);
    if (r.LeftOutOk) residual += ", left out: " + Fixed(r.LeftOutSigmas, 1) + " sigma off the others";
    lines.push_back(residual);
    if (!f.HasSection) {
      lines.push_back("  clock: not checked (no tangent-plane section)");
      continue;
    }
    const ClockReading clock = ClockOf(observations[i]);
    lines.push_back("  clock: " + ClockText(clock, 2));
    // The sign does not matter here: an error of 40 s with a sigma of 12 s gives a warning, as 40
    // exceeds 36.
    if (std::fabs(clock.ErrorSeconds) > 3.0 * clock.SigmaSeconds) {
      ResultsFile corrected = f;
      // The error is subtracted, so a clock 36 s ahead turns 20.00 h into 19.99 h. The change is
      // made on copies and for this one observation; the reported distance keeps the time as
      // given.
      corrected.UTHours -= clock.ErrorSeconds / 3600.0;
      std::vector<NetworkObservation> moved = observations;
      std::string unused;
      std::string effect;
      if (ObservationOfFile(corrected, moved[i], unused)) {
        // If the second fit fails, effect stays empty and the warning appears without the changed
        // distance.
        const NetworkFit other = FitNetwork(moved, series);
        if (other.Ok) {
          effect = "; with its time corrected the distance would be " + Fixed(other.Distance, 3) + " rE (" +
                   Signed(other.Distance - fit.Distance, 3) + " rE)";
        }
      }
      // Warnings are gathered here and added to the report after the solution, so they do not
      // break up the list of observations.
      warnings.push_back("Warning: the clock of " + Label(static_cast<int>(i), f) + " is off by more than 3 sigma: " +
                         ClockText(clock, 2) + effect + ".");
    }
  }
  lines.push_back("");
  lines.push_back("Least-squares solution:");
  lines.push_back("chi-square = " + Fixed(fit.ChiSquare, 2) + " for " + std::to_string(fit.Freedom) +
                  " degrees of freedom");
  if (series) {
    lines.push_back("correlation of the distance with the fitted motion of the moon = " +
                    Fixed(fit.MotionCorrelation, 3));
  }
  const std::string head = "measured geocentric distance of the moon: rMoon = ";
  lines.push_back(DistanceLine(head, fit.Distance, fit.Sigma));
  lines.push_back(std::string(lines.back().size(), '='));
  // A negative Outlier means there is none. The main distance still includes the outlier; the fit
  // without it is only shown beside it.
  if (fit.Outlier >= 0) {
    const int k = fit.Outlier;
    std::vector<NetworkObservation> others = observations;
    // From here the indices of others no longer match files, so only the distance and sigma of
    // this fit are used.
    others.erase(others.begin() + k);
    const NetworkFit without = FitNetwork(others, series);
    std::string line = Label(k, files[k]) + " is " + Fixed(fit.Residuals[k].LeftOutSigmas, 1) +
                       " sigma off the others";
    lines.push_back("Outlier: " + line);
    if (without.Ok) lines.push_back(DistanceLine("  without it: rMoon = ", without.Distance, without.Sigma));
  }
  lines.insert(lines.end(), warnings.begin(), warnings.end());

  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  const std::string name = NetworkReportName(files[0], ".txt");
  // An empty reason means success. After a failure the console copy and the picture still follow,
  // and the status keeps the failure.
  const std::string reason = reports.Save(name, bytes);
  if (!reason.empty()) {
    errors << "dualsight: The report file \"" << name << "\" could not be written: " << reason << ".\n";
    outcome.Status = RunFileNotWritten;
  }
  // The lines are held in the Windows code page, as the file needs them, and are converted only
  // for the console.
  for (const std::string& line : lines) terminal.WriteLine(WinToDos(line));
  const std::string picture = NetworkReportName(files[0], ".svg");
  const std::string pictureReason = reports.Save(picture, NetworkSvg(files, observations, fit));
  if (pictureReason.empty()) {
    terminal.WriteLine("The stations are drawn in \"" + picture + "\".");
  } else {
    errors << "dualsight: The picture \"" << picture << "\" could not be written: " << pictureReason << ".\n";
    outcome.Status = RunFileNotWritten;
  }
  return outcome;
}
