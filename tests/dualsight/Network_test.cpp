// The least-squares distance of many results files against a true sky: the Moon's places
// as a photograph measures them against the stars, computed here from the library's
// ephemeris (at TT from ERFA's leap seconds), the light time by evaluating the Moon
// earlier, and ERFA's aberration of the stars; then the solution's accuracy, its stated
// uncertainty against the scatter of noisy trials, instants apart, a wrong clock found,
// one station's night, and the files that are refused.
#include <gtest/gtest.h>

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <functional>
#include <random>
#include <regex>
#include <sstream>

#include "astro/Spherical.hpp"
#include "dualsight/FileRun.hpp"
#include "dualsight/Methods.hpp"
#include "dualsight/NetworkRun.hpp"
#include "measure/ClockCheck.hpp"
#include "tests/dualsight/NetworkFiles.hpp"
#include "terminal/ScriptedTerminal.hpp"
#include "TestSupport.hpp"

namespace {

using namespace network_files;

constexpr double Start = 20.0;  // UT hours

inline double TrueDistance(double utHours = Start) { return TrueMoon(utHours).Length; }

NetworkOutcome RunOn(const std::vector<ResultsFile>& files, bool series, std::string* transcript = nullptr,
                   std::string* errorsOut = nullptr) {
  MemoryReportFiles reports;
  ScriptedTerminal terminal({});
  std::ostringstream errors;
  NetworkOutcome outcome = RunNetwork(files, series, reports, terminal, errors);
  if (transcript) *transcript = terminal.Transcript();
  if (errorsOut) *errorsOut = errors.str();
  return outcome;
}

// Exact places, held as numbers; and the same through the files' text, whose places are
// rounded to 0.001 s of right ascension and 0.001" of declination.
TEST(Network, ExactDirectionsGiveTheTrueDistance) {
  const std::vector<std::vector<Site>> cases = {
      {Kiel, Windhoek}, {Kiel, Windhoek, Tromso}, {Kiel, Windhoek, Tromso, Quito, Cairo, Dakar}};
  for (const bool text : {false, true}) {
    for (const auto& sites : cases) {
      std::vector<NetworkObservation> observations;
      for (const Site& s : sites) {
        NetworkObservation o;
        std::string problem;
        ResultsFile f = FileOf(s, Start, Photographed(s, Start));
        if (text) {
          const ResultsFileRead read = ParseResultsFile(f.Name, FileText(f));
          ASSERT_TRUE(read.Ok) << read.Message;
          f = read.File;
        }
        ASSERT_TRUE(ObservationOfFile(f, o, problem)) << problem;
        observations.push_back(o);
      }
      const NetworkFit fit = SolveNetwork(observations, false);
      ASSERT_TRUE(fit.Ok) << fit.Problem;
      const double error = std::fabs(fit.Distance / TrueDistance() - 1.0);
      std::printf("exact places%s, %zu stations: relative error %.1e\n", text ? " through the text" : "",
                  sites.size(), error);
      EXPECT_LT(error, 1e-6) << sites.size() << " stations: " << fit.Distance;
      EXPECT_GT(fit.Sigma, 0.0);
    }
  }
}

TEST(Network, TwoStationsOfOneInstantAgreeWithMethod3) {
  const Vector k = Photographed(Kiel, Start), w = Photographed(Windhoek, Start);
  const std::vector<ResultsFile> files = {FileOf(Kiel, Start, k, 0.25), FileOf(Windhoek, Start, w, 0.25)};
  const NetworkOutcome net = RunOn(files, false);
  ASSERT_TRUE(net.Fit.Ok) << net.Fit.Problem;
  ParallaxInput input;
  input.Method = 3;
  input.Date = Night;
  input.UTHours = Start;
  const Site sites[2] = {Kiel, Windhoek};
  const Vector places[2] = {k, w};
  for (int i = 0; i < 2; ++i) {
    const PolarCoords p = VectorToPolar(places[i]);
    input.Observers[i].Latitude = sites[i].LatDeg * Deg;
    input.Observers[i].Longitude = sites[i].LonDeg * Deg;
    input.Observers[i].MoonAlpha = p.Longitude;
    input.Observers[i].MoonDelta = p.Latitude;
  }
  ParallaxResult method3;
  ASSERT_TRUE(IntersectLinesOfView(input, method3).Ok);
  EXPECT_LT(std::fabs(net.Fit.Distance - method3.MoonDistance), 0.05 * net.Fit.Sigma)
      << net.Fit.Distance << " against " << method3.MoonDistance << " sigma " << net.Fit.Sigma;
}

// The stated sigma against the scatter of the distance over trials with Gaussian errors of
// the Moon's centre, as the files state them.
TEST(Network, StatedSigmaAgreesWithTheScatterOfNoisyTrials) {
  struct Case {
    std::vector<Site> Sites;
    double SigmaPixels;
  };
  const Case cases[] = {{{Kiel, Windhoek, Perth}, 0.1}, {{Kiel, Windhoek, Tromso, Quito, Cairo, Dakar}, 0.3}};
  for (const Case& c : cases) {
    std::mt19937 random(2027);
    std::normal_distribution<double> gauss(0.0, c.SigmaPixels * 45.0 * RadiansPerArcsecond);
    double sum = 0.0, sumSquares = 0.0, stated = 0.0;
    const int trials = 200;
    for (int t = 0; t < trials; ++t) {
      std::vector<ResultsFile> files;
      for (const Site& s : c.Sites) {
        const double e = gauss(random), n = gauss(random);
        files.push_back(FileOf(s, Start, Moved(Photographed(s, Start), e, n), c.SigmaPixels));
      }
      std::vector<NetworkObservation> observations;
      for (const ResultsFile& f : files) {
        NetworkObservation o;
        std::string problem;
        ASSERT_TRUE(ObservationOfFile(f, o, problem)) << problem;
        observations.push_back(o);
      }
      const NetworkFit fit = FitNetwork(observations, false);
      ASSERT_TRUE(fit.Ok) << fit.Problem;
      sum += fit.Distance;
      sumSquares += fit.Distance * fit.Distance;
      stated += fit.Sigma / trials;
    }
    const double mean = sum / trials;
    const double scatter = std::sqrt((sumSquares - trials * mean * mean) / (trials - 1));
    std::printf("%zu stations, %.1f pixel: stated sigma %.4f rE, scatter of %d trials %.4f rE\n", c.Sites.size(),
                c.SigmaPixels, stated, trials, scatter);
    EXPECT_NEAR(stated / scatter, 1.0, 0.15) << c.Sites.size() << " stations: stated " << stated << ", scatter "
                                              << scatter;
  }
}

TEST(Network, StationsThirtySecondsApartGiveTheSameDistance) {
  const Site sites[] = {Kiel, Windhoek, Perth, Cairo};
  std::vector<NetworkObservation> together, apart;
  for (int i = 0; i < 4; ++i) {
    for (const double hours : {Start, Start + i * 30.0 / 3600.0}) {
      NetworkObservation o;
      std::string problem;
      ASSERT_TRUE(ObservationOfFile(FileOf(sites[i], hours, Photographed(sites[i], hours)), o, problem));
      (hours == Start ? together : apart).push_back(o);
      if (i == 0) break;
    }
    if (i == 0) apart.push_back(together.back());
  }
  const NetworkFit a = FitNetwork(together, false), b = FitNetwork(apart, false);
  ASSERT_TRUE(a.Ok && b.Ok);
  std::printf("30 s apart against one instant: relative difference %.1e\n", std::fabs(b.Distance / a.Distance - 1.0));
  EXPECT_LT(std::fabs(b.Distance / a.Distance - 1.0), 1e-5) << a.Distance << " " << b.Distance;
  EXPECT_LT(std::fabs(b.Distance / TrueDistance() - 1.0), 1e-5);
}

TEST(Network, AClockOneMinuteOffIsFoundAndNamed) {
  const Site sites[] = {Kiel, Windhoek, Perth, Cairo};
  for (int wrong = 0; wrong < 4; ++wrong) {
    std::vector<ResultsFile> files;
    for (int i = 0; i < 4; ++i) {
      // The wrong camera's clock says 60 s later than the picture was taken.
      files.push_back(FileOf(sites[i], Start, Photographed(sites[i], Start), 0.1, true,
                             i == wrong ? Start + 60.0 / 3600.0 : Start));
    }
    std::string transcript;
    const NetworkOutcome out = RunOn(files, false, &transcript);
    ASSERT_TRUE(out.Fit.Ok) << out.Fit.Problem;
    EXPECT_EQ(out.Fit.Outlier, wrong) << transcript;
    NetworkObservation o;
    std::string problem;
    ASSERT_TRUE(ObservationOfFile(files[wrong], o, problem));
    const ClockReading clock = CheckClock(files[wrong].MoonAlpha.Value, files[wrong].MoonDelta.Value, 4.5, o.Date,
                                          o.UtHours, o.Latitude, o.EastLongitude);
    std::printf("clock 60 s late at station %d: read %.1f s, left out %.1f sigma\n", wrong + 1, clock.ErrorSeconds,
                out.Fit.Residuals[wrong].LeftOutSigmas);
    EXPECT_NEAR(clock.ErrorSeconds, 60.0, 10.0);
    EXPECT_NE(transcript.find("Outlier: observation " + std::to_string(wrong + 1) + " (" + sites[wrong].Name + ")"),
              std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("Warning: the clock of observation " + std::to_string(wrong + 1)), std::string::npos)
        << transcript;
  }
}

TEST(Network, ClockOfExactPlacesIsZeroAndShiftsAreRead) {
  for (const double seconds : {0.0, -45.0, 20.0, 120.0}) {
    for (const Site& s : {Kiel, Perth, Quito}) {
      const Vector seen = Photographed(s, Start);
      const PolarCoords p = VectorToPolar(seen);
      const ClockReading r = CheckClock(p.Longitude, p.Latitude, 0.0, Night, Start + seconds / 3600.0,
                                        s.LatDeg * Deg, s.LonDeg * Deg);
      EXPECT_NEAR(r.ErrorSeconds, seconds, 0.1 + 0.003 * std::fabs(seconds)) << s.Name;
      EXPECT_LT(std::fabs(r.AcrossArcsec), 0.05 + 0.0005 * std::fabs(seconds)) << s.Name;
    }
  }
}

TEST(Network, OneStationsNightGivesTheDistanceWithinItsSigma) {
  // Hour angles -3 h to +3 h around the Moon's transit at 48 degrees north.
  const Site station{"Munich", 48.0, 11.6};
  double transit = 0.0, smallest = 10.0;
  for (double h = 12.0; h < 36.0; h += 0.01) {
    const Vector m = TrueMoon(h), s = TrueStation(station, h);
    const double hourAngle = std::remainder(std::atan2(s.Y, s.X) - std::atan2(m.Y, m.X), TwoPi);
    if (std::fabs(hourAngle) < smallest) smallest = std::fabs(hourAngle), transit = h;
  }
  std::mt19937 random(48);
  std::normal_distribution<double> gauss(0.0, RadiansPerArcsecond);
  double sum = 0.0, sumSquares = 0.0, stated = 0.0, correlation = 0.0;
  const int trials = 120;
  for (int t = 0; t < trials; ++t) {
    std::vector<NetworkObservation> observations;
    for (int k = 0; k < 50; ++k) {
      const double hours = Representable(transit - 3.0 + 6.0 * k / 49.0);
      NetworkObservation o;
      std::string problem;
      ResultsFile f = FileOf(station, hours, Moved(Photographed(station, hours), gauss(random), gauss(random)));
      ASSERT_TRUE(ObservationOfFile(f, o, problem)) << problem;
      o.Covariance = {RadiansPerArcsecond * RadiansPerArcsecond, 0.0, RadiansPerArcsecond * RadiansPerArcsecond};
      observations.push_back(o);
    }
    const NetworkFit fit = FitNetwork(observations, true);
    ASSERT_TRUE(fit.Ok) << fit.Problem;
    const double error = fit.Distance - TrueDistance(Representable(transit - 3.0));
    if (t == 0) {
      EXPECT_LT(std::fabs(error), 2.0 * fit.Sigma) << fit.Distance << " +- " << fit.Sigma;
      std::printf("series: rMoon = %.4f +- %.4f rE (true %.4f), correlation with the motion %.3f\n", fit.Distance,
                  fit.Sigma, TrueDistance(transit - 3.0), fit.MotionCorrelation);
    }
    sum += error;
    sumSquares += error * error;
    stated += fit.Sigma / trials;
    correlation = fit.MotionCorrelation;
  }
  const double rms = std::sqrt(sumSquares / trials);
  std::printf("series of 50 over 6 hours, 1\" noise: stated sigma %.4f rE, rms error of %d trials %.4f rE, mean %.4f\n", stated,
              trials, rms, sum / trials);
  EXPECT_NEAR(rms / stated, 1.0, 0.15) << "rms " << rms << " stated " << stated;
  EXPECT_LT(std::fabs(sum / trials), 3.0 * stated / std::sqrt(trials));
  EXPECT_GT(std::fabs(correlation), 0.0);
  EXPECT_LT(stated / TrueDistance(), 0.01);
}

struct Refusal {
  const char* Name;
  std::function<std::vector<ResultsFile>()> Files;
  bool Series;
  std::string Message;
};

TEST(Network, FilesThatCannotBeSolvedAreRefused) {
  const auto at = [](const Site& s, double hours) { return FileOf(s, hours, Photographed(s, hours)); };
  const Refusal cases[] = {
      {"another object", [&] {
         ResultsFile far = FileOf(Windhoek, Start, Moved(Photographed(Windhoek, Start), 0.05, 0.0));
         return std::vector<ResultsFile>{at(Kiel, Start), far, at(Perth, Start)};
       },
       false,
       "Windhoek.txt: its Moon stands 2.86\xC2\xB0 from the Moon's place at its instant; it is not of the Moon, or its time is wrong"},
      {"days apart", [&] {
         ResultsFile later = at(Perth, Start);
         later.Day += 2;
         return std::vector<ResultsFile>{at(Kiel, Start), at(Windhoek, Start), later};
       },
       false, "the files span 48.0 hours; observations more than 24 hours apart are not carried to one instant"},
      {"one place only", [&] { return std::vector<ResultsFile>{at(Kiel, Start), at(Kiel, Start + 0.5)}; }, false,
       "all files are from one place (latitude 54.325000, longitude 10.133000); dualsight --series takes one "
       "station's night"},
      {"series too short", [&] { return std::vector<ResultsFile>{at(Kiel, Start), at(Kiel, Start + 0.5), at(Kiel, Start + 1.0)}; },
       true,
       "the series spans 1.00 hours; the Earth's turning in less than 2 hours moves the station too little to "
       "determine the distance"},
      {"series of uncertain places", [&] {
         std::vector<ResultsFile> f;
         for (const double h : {Start, Start + 1.0, Start + 2.05}) f.push_back(FileOf(Kiel, h, Photographed(Kiel, h), 3.0));
         return f;
       },
       true, "SERIES-SIGMA"},
      {"series of two places", [&] { return std::vector<ResultsFile>{at(Kiel, Start), at(Kiel, Start + 2.0), at(Windhoek, Start + 3.0)}; },
       true, "a series is of one station, but the files are from more than one place"},
      {"a planet's file among the Moon's", [&] {
         ResultsFile jupiter = at(Windhoek, Start);
         jupiter.MoonName = "Jupiter";
         jupiter.OfTheMoon = false;
         return std::vector<ResultsFile>{at(Kiel, Start), jupiter, at(Perth, Start)};
       },
       false, "Kiel.txt measures the Moon, Windhoek.txt Jupiter: the files must be of one object"},
      {"a series of a planet", [&] {
         std::vector<ResultsFile> f;
         for (const double h : {Start, Start + 1.0, Start + 2.5}) {
           f.push_back(at(Kiel, h));
           f.back().MoonName = "Saturn";
           f.back().OfTheMoon = false;
         }
         return f;
       },
       true, "the files measure Saturn: dualsight gives the Moon's distance only (its methods and reports are the Moon's)"},
      {"the same file twice", [&] { return std::vector<ResultsFile>{at(Kiel, Start), at(Kiel, Start)}; }, false,
       "the distance needs two results files or more of different measurements"},
  };
  for (const Refusal& c : cases) {
    std::string transcript, errors;
    const NetworkOutcome out = RunOn(c.Files(), c.Series, &transcript, &errors);
    EXPECT_EQ(out.Status, RunBadInput) << c.Name;
    if (c.Message == "SERIES-SIGMA") {
      // The uncertainty is the fit's; the rest of the sentence is fixed.
      EXPECT_TRUE(std::regex_match(errors, std::regex("dualsight: the series determines no distance: its uncertainty "
                                                      "\\([0-9.]+ rE\\) is more than half of it; the Earth's turning "
                                                      "between the pictures, with the Moon's motion fitted, is too "
                                                      "little for places this uncertain\\.\n")))
          << errors;
    } else {
      EXPECT_EQ(errors, "dualsight: " + c.Message + ".\n") << c.Name;
    }
    EXPECT_TRUE(out.ReportLines.empty()) << c.Name;
  }
}

TEST(Network, DuplicatesCountOnceAndFilesWithoutSectionAreSaid) {
  const auto at = [](const Site& s, double hours, bool section) {
    return FileOf(s, hours, Photographed(s, hours), 0.1, section);
  };
  std::string transcript, errors;
  const NetworkOutcome out =
      RunOn({at(Kiel, Start, true), at(Windhoek, Start, false), at(Kiel, Start, true), at(Perth, Start, true)}, false,
          &transcript, &errors);
  ASSERT_EQ(out.Status, 0) << errors;
  EXPECT_EQ(out.Fit.Residuals.size(), 3u);
  EXPECT_NE(transcript.find("Kiel.txt holds the same measurement as Kiel.txt; it is counted once."), std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("Windhoek.txt has no tangent-plane section: its Moon is used with whole-pixel centres "
                            "(0.5 pixel each), and its clock is not checked."),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("  clock: not checked (no tangent-plane section)"), std::string::npos);
  EXPECT_EQ(out.ReportLines.front(), "3 topocentric observations of the moon, common instant 05/03/2009, "
                                     "20.0000 UT");
}

}  // namespace

namespace {

std::string Attribute(const std::string& svg, const std::string& element, const std::string& id,
                      const std::string& name) {
  const std::regex form("<" + element + " id=\"" + id + "\"[^>]* " + name + "=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(svg, m, form) ? m[1].str() : std::string();
}

// The picture: each station where the Moon sees it on the Earth's disc (220 pixels to the
// Earth radius, north up), computed here from the true Moon's direction; the residuals as
// arrows, the largest 80 pixels long, the outlier's in its own colour.
TEST(Network, PictureShowsTheStationsAsTheMoonSeesThem) {
  const Site sites[] = {Kiel, Windhoek, Cairo, Dakar};
  std::vector<ResultsFile> files;
  for (int i = 0; i < 4; ++i) {
    files.push_back(FileOf(sites[i], Start, Photographed(sites[i], Start), 0.1, true,
                           i == 2 ? Start + 60.0 / 3600.0 : Start));
  }
  MemoryReportFiles reports;
  ScriptedTerminal terminal({});
  std::ostringstream errors;
  const NetworkOutcome out = RunNetwork(files, false, reports, terminal, errors);
  ASSERT_EQ(out.Status, 0) << errors.str();
  ASSERT_EQ(reports.files.count("network_2009-05-03.svg"), 1u);
  const std::string svg = reports.files.at("network_2009-05-03.svg");
  const Vector g = Unit(TrueMoon(Start));
  const Vector east = Unit(MakeVector(-g.Y, g.X, 0.0));
  const Vector north = CrossProduct(g, east);
  double longest = 0.0;
  for (int i = 0; i < 4; ++i) {
    const std::string id = std::to_string(i + 1);
    // Where the station stood at the instant its file states.
    const Vector p = TrueStation(sites[i], files[i].UTHours);
    EXPECT_NEAR(std::stod(Attribute(svg, "circle", "station" + id, "cx")), 300.0 + 220.0 * DotProduct(p, east), 0.2);
    EXPECT_NEAR(std::stod(Attribute(svg, "circle", "station" + id, "cy")), 300.0 - 220.0 * DotProduct(p, north), 0.2);
    const double dx = std::stod(Attribute(svg, "line", "residual" + id, "x2")) -
                      std::stod(Attribute(svg, "line", "residual" + id, "x1"));
    const double dy = std::stod(Attribute(svg, "line", "residual" + id, "y2")) -
                      std::stod(Attribute(svg, "line", "residual" + id, "y1"));
    const ObservationResidual& r = out.Fit.Residuals[i];
    // East to the left, north up: the arrow points against east and north on the page.
    EXPECT_LE(dx * r.EastArcsec, 0.0);
    EXPECT_LE(dy * r.NorthArcsec, 0.0);
    longest = std::max(longest, std::hypot(dx, dy));
    EXPECT_EQ(Attribute(svg, "line", "residual" + id, "stroke"), i == 2 ? "#e80" : "#262") << id;
  }
  EXPECT_NEAR(longest, 80.0, 0.2);
  EXPECT_NE(svg.find(">Outlier: 3 Cairo</text>"), std::string::npos);
}

}  // namespace
