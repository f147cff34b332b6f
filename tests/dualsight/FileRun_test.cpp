// dualsight on two platefit results files: the reports against the dialogue fed the same
// numbers (byte for byte), the distance of an exact synthetic pair against its true
// distance, the propagated uncertainty against a Monte Carlo run, the geometry picture
// parsed back, and a table of bad files and mismatched pairs.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <sstream>

#include "astro/Spherical.hpp"
#include "astro/TimeScales.hpp"
#include "dualsight/CommandLine.hpp"
#include "dualsight/Dialogue.hpp"
#include "dualsight/FileRun.hpp"
#include "dualsight/Methods.hpp"
#include "examples/platefit/SkyProjection.hpp"
#include "terminal/ScriptedTerminal.hpp"
#include "TestSupport.hpp"

namespace fs = std::filesystem;

namespace {

constexpr double Deg = RadiansPerDegree;
const std::string Examples = std::string(PROJECT_SOURCE_DIR) + "/examples/dualsight/";
const std::string KielFile = "Kiel(C. Meier)030520092000UT.txt";
const std::string WindhoekFile = "Windhoek(D. Nkosi)030520092000UT.txt";

// Pads on the left so that the text ends at column width, as the labels of a results file end at
// column 40. Longer text comes back whole, so a label of more than 40 bytes would shift its value
// and spoil the substr(40) edits further down.
std::string Right(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// snprintf cuts a result after 63 characters; the short number formats used here stay well below
// that.
std::string Num(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// The last line gets its end too, so the text finishes with a line break. CR LF is the default,
// and the check of LF files passes "\n".
std::string Joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + end;
  return bytes;
}

// A failed parse is recorded and the function goes on, because ASSERT cannot be used in a function
// that returns a value; the caller then works with whatever File holds.
ResultsFile Parsed(const std::string& name, const std::string& bytes) {
  const ResultsFileRead read = ParseResultsFile(name, bytes);
  EXPECT_TRUE(read.Ok) << read.Message;
  return read.File;
}

struct FileRunOutput {
  // Stays -1 until the run has set its status.
  int Status = -1;
  std::string Transcript;
  std::string Errors;
  MemoryReportFiles Files;
};

// Does in memory what the program does with two paths: parses both texts, then calls RunOnFiles.
// The two names appear in messages, while the reports are named after the Location lines:
// north.txt and south.txt give North+South(3)35200920.00UT.svg.
FileRunOutput RunPair(const std::string& name1, const std::string& bytes1, const std::string& name2,
            const std::string& bytes2) {
  FileRunOutput run;
  ScriptedTerminal terminal({});
  std::ostringstream errors;
  const ResultsFileRead a = ParseResultsFile(name1, bytes1);
  const ResultsFileRead b = ParseResultsFile(name2, bytes2);
  // Both texts are parsed before either result is looked at, and with two bad files the message of
  // the first is reported. Returning here leaves Transcript and Files empty, as the table of bad
  // files expects.
  if (!a.Ok || !b.Ok) {
    run.Errors = "dualsight: " + (a.Ok ? b.Message : a.Message) + ".\n";
    run.Status = RunBadInput;
    return run;
  }
  run.Status = RunOnFiles(a.File, b.File, run.Files, terminal, errors);
  run.Transcript = terminal.Transcript();
  run.Errors = errors.str();
  return run;
}

// ---- The dialogue fed the same numbers -------------------------------------------------

struct Typed {
  // One observer's answers as text, in the form typed into the dialogue. The Moon's place serves
  // the method 3 pass, Pixels the method 4 pass.
  std::string Name, Location, Latitude, Longitude, MoonAlpha, MoonDelta;
  std::vector<std::string> Pixels;  // x, y of reference 1, reference 2, Moon
};

// A method 3 pass, then a method 4 pass on the same answers (empty: keep), then "n".
std::vector<std::string> DialogueAnswers(const std::vector<std::string>& refs, const Typed& o1,
                                         const Typed& o2) {
  // The order has to follow the dialogue's questions one by one: method, four reference
  // coordinates, day, month, year, time, then six answers for each observer. The finished list has
  // 9 + 12 + 10 + 20 + 1 = 52 entries.
  std::vector<std::string> a = {"3", refs[0], refs[1], refs[2], refs[3], "3", "5", "2009", "20.00"};
  for (const Typed* o : {&o1, &o2}) {
    a.insert(a.end(), {o->Name, o->Location, o->Latitude, o->Longitude, o->MoonAlpha, o->MoonDelta});
  }
  // After "y" for another pass and the new method number, eight empty answers keep the four
  // reference coordinates, the three parts of the date and the time.
  a.insert(a.end(), {"y", "4", "", "", "", "", "", "", "", ""});
  for (const Typed* o : {&o1, &o2}) {
    // Name, location, latitude and longitude are kept; the six pixel coordinates are new, since
    // the method 3 pass did not ask for them.
    a.insert(a.end(), {"", "", "", ""});
    a.insert(a.end(), o->Pixels.begin(), o->Pixels.end());
  }
  a.push_back("n");
  return a;
}

// Right ascension and declination of Saturn, then of Regulus, in the order refs[0] to refs[3] of
// DialogueAnswers.
const std::vector<std::string> SaturnRegulus = {"11h07min55.974s", "7d58'26.696\"",
                                                "10h08min24.595s", "11d57'47.456\""};
const Typed Kiel = {"C. Meier", "Kiel", "54.325", "10.133", "10h36min10.622s", "4d57'08.991\"",
                    {"196", "523", "1376", "202", "829", "772"}};
const Typed Windhoek = {"D. Nkosi", "Windhoek", "-22.570", "17.084", "10h35min24.426s",
                        "6d07'54.636\"", {"191", "555", "1370", "234", "839", "709"}};

// Runs the dialogue on the answers and holds its two reports and its console text against the file
// run. A failed ASSERT leaves only this helper, so the calling test carries on after it.
void ExpectSameAsDialogue(const FileRunOutput& run, const std::vector<std::string>& answers) {
  ScriptedTerminal terminal(answers);
  MemoryReportFiles dialogueFiles;
  std::ostringstream errors;
  ASSERT_EQ(RunSession(terminal, dialogueFiles, errors), 0) << errors.str();
  // Answers left over would mean that the dialogue ended early or skipped a question, and then a
  // later answer may have met the wrong question.
  ASSERT_EQ(terminal.AnswersUsed(), answers.size());
  // One report for each method. The loop goes over the dialogue's files and not over those of the
  // file run, which also has the SVG picture.
  ASSERT_EQ(dialogueFiles.files.size(), 2u);
  for (const auto& [name, bytes] : dialogueFiles.files) {
    const auto found = run.Files.files.find(name);
    ASSERT_NE(found, run.Files.files.end()) << "report not written by the file run: " << name;
    EXPECT_TRUE(SameText(found->second, bytes)) << name;
  }
  // Each console copy of the file run stands in the dialogue's transcript as it is.
  const std::size_t lines = run.Transcript.find("method 3: rMoon");
  // The summary that begins with this text follows the two reports and is left out of the
  // comparison.
  ASSERT_NE(lines, std::string::npos) << run.Transcript;
  const std::string copies = run.Transcript.substr(0, lines);
  // Searching from position 1 steps over the heading of the first report at position 0 and finds
  // that of the second. The two copies are looked up one at a time, because the dialogue asks its
  // next questions between them.
  const std::size_t second = copies.find("Two topocentric", 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(terminal.Transcript().find(copies.substr(0, second)), std::string::npos);
  EXPECT_NE(terminal.Transcript().find(copies.substr(second)), std::string::npos);
}

// The order of the files decides who is observer 1, and with it the order of the places in the
// file names. The dialogue therefore gets its observers swapped in the second half as well.
TEST(FileRun, ExamplesGiveTheReportsOfTheDialogueInEitherOrder) {
  const std::string kiel = ReadFile(Examples + KielFile);
  const std::string windhoek = ReadFile(Examples + WindhoekFile);
  const FileRunOutput forward = RunPair(KielFile, kiel, WindhoekFile, windhoek);
  ASSERT_EQ(forward.Status, 0) << forward.Errors;
  // A report for method 3, one for method 4, and the picture.
  EXPECT_EQ(forward.Files.files.size(), 3u);
  ExpectSameAsDialogue(forward, DialogueAnswers(SaturnRegulus, Kiel, Windhoek));

  const FileRunOutput backward = RunPair(WindhoekFile, windhoek, KielFile, kiel);
  ASSERT_EQ(backward.Status, 0) << backward.Errors;
  EXPECT_EQ(backward.Files.files.count("Windhoek+Kiel(3)35200920.00UT.svg"), 1u);
  ExpectSameAsDialogue(backward, DialogueAnswers(SaturnRegulus, Windhoek, Kiel));

  // LF line ends read the same.
  const FileRunOutput lf = RunPair(KielFile, Joined(LinesOf(kiel), "\n"), WindhoekFile, windhoek);
  // Only the Kiel text was changed to LF; the Windhoek text keeps its own line ends. Equal maps
  // mean equal names and equal bytes.
  EXPECT_EQ(lf.Files.files, forward.Files.files);
  EXPECT_EQ(lf.Transcript, forward.Transcript);
}

// A report or the picture that cannot be written is said, the rest is written, and the
// status is 3 as in the dialogue.
TEST(FileRun, AFileThatCannotBeWrittenGivesStatus3) {
  // Parsed once, outside the loop, so that the rounds differ in nothing but the name that fails.
  const ResultsFile kiel = Parsed(KielFile, ReadFile(Examples + KielFile));
  const ResultsFile windhoek = Parsed(WindhoekFile, ReadFile(Examples + WindhoekFile));
  for (const std::string failing : {"Kiel+Windhoek(3)35200920.00UT.txt",
                                    "Kiel+Windhoek(4)35200920.00UT.txt",
                                    "Kiel+Windhoek(3)35200920.00UT.svg"}) {
    SCOPED_TRACE(failing);
    MemoryReportFiles files;
    // A name in this set is refused by MemoryReportFiles with the reason "Disk full", which ends
    // the expected message.
    files.failing.insert(failing);
    ScriptedTerminal terminal({});
    std::ostringstream errors;
    EXPECT_EQ(RunOnFiles(kiel, windhoek, files, terminal, errors), RunFileNotWritten);
    // The failure goes to standard error, not into the console's copy of the reports.
    const std::string what = failing.substr(failing.size() - 3) == "svg" ? "The picture" : "The report file";
    EXPECT_EQ(errors.str(), "dualsight: " + what + " \"" + failing + "\" could not be written: Disk full.\n");
    EXPECT_EQ(terminal.Transcript().find("could not be written"), std::string::npos);
    // Three files less the failing one: a failure stops neither the other report nor the picture.
    EXPECT_EQ(files.files.size(), 2u);
    EXPECT_EQ(files.files.count(failing), 0u);
  }
}

// The examples were measured by platefit on pictures of the true sky; the distance of
// each method lies within two standard deviations of the Moon's true geocentric distance
// at that instant, from the lunar series that rendered them.
TEST(FileRun, ExamplesLandNearTheTrueDistance) {
  // The photographs show the Moon at the TT of their UTC instant.
  const BodyPositionResult moon =
      BodyPositionAtTT({3, 5, 2009}, PolarCoords{1.0, 10.1333 * Deg, 54.325 * Deg}, Body::Moon, 20.0, 0.0);
  // The radius comes in astronomical units and the reports use Earth radii.
  const double truth = moon.EquatorialPolar.Radius * EarthRadiiPerAU;
  const MeasuredPair pair = BuildPair(Parsed(KielFile, ReadFile(Examples + KielFile)),
                                      Parsed(WindhoekFile, ReadFile(Examples + WindhoekFile)));
  for (int method = 3; method <= 4; ++method) {
    // RunMethod works on this copy, so the pair stays as it was built for PropagatedUncertainty.
    ParallaxInput input = method == 3 ? pair.Method3 : pair.Method4;
    ParallaxResult result;
    ASSERT_TRUE(RunMethod(input, result).Ok);
    const DistanceUncertainty u = PropagatedUncertainty(pair, method);
    ASSERT_TRUE(u.Ok);
    // The margin follows the run's own uncertainty: with a Sigma of 0.5 Earth radii, an error
    // below 1.0 would pass.
    EXPECT_LT(std::fabs(result.MoonDistance - truth), 2.0 * u.Sigma) << "method " << method;
    std::printf("examples, method %d: %.3f +- %.3f rE against the true %.4f rE (%+.2f %%)\n", method,
                result.MoonDistance, u.Sigma, truth, 100.0 * (result.MoonDistance / truth - 1.0));
  }
}

// The tangent-plane section: centres in hundredths (typed into the dialogue as hundredths
// of a pixel) and the Moon of its last line, taken over line 29.
TEST(FileRun, TangentPlaneSectionIsTakenOverTheEvaluation) {
  std::vector<std::string> kiel = LinesOf(ReadFile(Examples + KielFile));
  std::vector<std::string> windhoek = LinesOf(ReadFile(Examples + WindhoekFile));
  const auto section = [](std::vector<std::string>& lines, const std::string& heading,
                          const std::string& rule, const std::string& moon,
                          const std::vector<std::string>& xy, const std::string& place) {
    // The literals are split right after \xB0, because a hex escape takes in every hex digit that
    // follows: the C of the temperature, or the first digit of the arcminutes, would become part
    // of it.
    lines.insert(lines.end(),
                 {"", heading, rule,
                  Right("Saturn :", 40) + " x = " + Right(xy[0], 9) + ", y = " + Right(xy[1], 9) + ", sigma =  0.12",
                  Right("Regulus :", 40) + " x = " + Right(xy[2], 9) + ", y = " + Right(xy[3], 9),
                  Right(moon + " :", 40) + " x = " + Right(xy[4], 9) + ", y = " + Right(xy[5], 9) + ", sigma =  0.30",
                  Right("Scale of the picture =", 40) + "   45.000\"/pixel",
                  Right("Rotation of the picture =", 40) + "  359.900\xB0",
                  Right("Difference to the evaluation above =", 40) + "     41.2\"",
                  Right("Air pressure =", 40) + "  1013.25 hPa",
                  Right("Air temperature =", 40) + "     10.0 \xB0" "C",
                  Right("Refraction Saturn =", 40) + "     20.1\"",
                  Right("Refraction Regulus =", 40) + "     25.3\"",
                  Right("Refraction " + moon + " =", 40) + "     12.3\"",
                  place});
  };
  // The Kiel section has the German heading and "Mond", the Windhoek section the English ones, so
  // both forms are read. Each rule is as long as its heading, 34 and 25 characters.
  section(kiel, " Auswertung in der Tangentialebene:", " " + std::string(34, '='), "Mond",
          {"195.84", "523.81", "1375.20", "202.23", "829.47", "771.79"},
          Right("Mond :", 40) + " alpha =  10h36min07.712s, delta =   4\xB0" "56'20\".004");
  section(windhoek, " Tangent-plane evaluation:", " " + std::string(25, '='), "Moon",
          {"190.12", "555.63", "1369.70", "233.99", "837.52", "708.04"},
          Right("Moon :", 40) + " alpha =  10h35min24.301s, delta =   6\xB0" "07'43\".180");
  const FileRunOutput run = RunPair(KielFile, Joined(kiel), WindhoekFile, Joined(windhoek));
  ASSERT_EQ(run.Status, 0) << run.Errors;
  Typed k = Kiel, w = Windhoek;
  k.MoonAlpha = "10h36min07.712s";
  k.MoonDelta = "4d56'20.004\"";
  // 195.84 pixels become 19584 and 523.81 become 52381. Every coordinate has the same factor of
  // 100, so the ratios between distances on the picture stay as they are.
  k.Pixels = {"19584", "52381", "137520", "20223", "82947", "77179"};
  w.MoonAlpha = "10h35min24.301s";
  w.MoonDelta = "6d07'43.180\"";
  w.Pixels = {"19012", "55563", "136970", "23399", "83752", "70804"};
  ExpectSameAsDialogue(run, DialogueAnswers(SaturnRegulus, k, w));

  // The sigmas of the section: 0.12 and 0.30 where given, 0.5 where not.
  const MeasuredPair pair = BuildPair(Parsed("k", Joined(kiel)), Parsed("w", Joined(windhoek)));
  // The first index is the observer, 0 for the first file, and the second the object.
  EXPECT_EQ(pair.Centres[0][Reference1].Sigma, 0.12);
  EXPECT_EQ(pair.Centres[0][Reference2].Sigma, 0.5);
  EXPECT_EQ(pair.Centres[0][Moon].Sigma, 0.30);
  // X stays in pixels as the file gives it; the hundredths exist only in the dialogue's answers.
  EXPECT_EQ(pair.Centres[1][Moon].X, 837.52);
}

// ---- An exact synthetic pair -----------------------------------------------------------

struct Reference {
  std::string Name;
  // In radians; SyntheticFile divides by Deg where it prints degrees.
  double Ra, Dec;
};

// A results file as platefit writes it, from exact values: the Moon's place in line 29
// (and in the section's last line when section), the centres from a gnomonic picture at
// 80 pixels per degree, north up and east left.
std::string SyntheticFile(const std::string& location, double latDeg, double lonDeg, double moonRa,
                          double moonDec, const Reference refs[2], bool section,
                          const std::string& line29Moon = "") {
  // The picture is centred on the mean direction of the two references and the Moon. The sum of
  // the three unit vectors points there, and its length does not matter, since only longitude and
  // latitude are taken from it.
  PlateModel plate;
  const Vector mean = VectorSum(VectorSum(PolarToVector({1, refs[0].Ra, refs[0].Dec}),
                                          PolarToVector({1, refs[1].Ra, refs[1].Dec})),
                                PolarToVector({1, moonRa, moonDec}));
  const PolarCoords centre = VectorToPolar(mean);
  plate.CentreRa = centre.Longitude;
  plate.CentreDec = centre.Latitude;
  plate.CentreX = 1200;
  plate.CentreY = 800;
  // 80 pixels per degree are 3600 / 80 = 45 arcseconds, or 0.75 arcminutes, per pixel. Both scale
  // lines below are written as constants with these values, so a change here has to be made there
  // too.
  plate.PixelsPerRadian = 80.0 / Deg;
  const PicturePoint p[3] = {ProjectToPicture(plate, refs[0].Ra, refs[0].Dec),
                             ProjectToPicture(plate, refs[1].Ra, refs[1].Dec),
                             ProjectToPicture(plate, moonRa, moonDec)};
  const std::string deg = "\xB0";
  const std::string names[3] = {refs[0].Name, refs[1].Name, "Moon"};
  const auto place = [&](const std::string& name, double ra, double dec) {
    return Right(name + " :", 40) + " alpha = " + HoursText(ra) + ", delta = " + DegreesText(dec);
  };
  // The parser goes by line number, so the part before the section has to come to 29 lines: 7
  // here, 2 references, 3 for the pixel heading, 6 names and centres, 3 for the evaluation's
  // heading, and 8 with its results and places.
  std::vector<std::string> lines = {
      "Observer                 : Test",
      "Location                 : " + location,
      "Position of the location : geogr. latitude  = " + Num("%7.3f", latDeg) + deg,
      "                           geogr. longitude = " + Num("%8.3f", lonDeg) + deg,
      "Time of Observation      : 05/03/2009, 20.00 UT",
      "",
      " Bezugsobjekte:"};
  for (int i = 0; i < 2; ++i) {
    lines.push_back(" " + Right(refs[i].Name, 10) + ": alpha =" + Num("%9.4f", refs[i].Ra / Deg) + deg +
                    ", delta =" + Num("%8.4f", refs[i].Dec / Deg) + deg);
  }
  lines.insert(lines.end(), {"", "Pixel positions:", "================"});
  for (int i = 0; i < 3; ++i) {
    lines.push_back(names[i]);
    // The parser wants whole pixels in these lines. Without the section, method 4 therefore works
    // from centres that are off by up to half a pixel in x and in y.
    lines.push_back("x = " + Num("%4.0f", std::round(p[i].X)) + ", y = " + Num("%4.0f", std::round(p[i].Y)));
  }
  lines.insert(lines.end(), {"", " Evaluation:", " ==========="});
  // The angular distances are fixed text, whatever refs and the Moon's place are; what varies from
  // file to file are the observer, the places and the centres.
  lines.push_back(Right("Angular distance " + names[0] + "/" + names[1] + " =", 40) + "15.18" + deg);
  lines.push_back(Right("Scale of the picture =", 40) + "  0.75'/pixel");
  lines.push_back(Right("Angular distance " + names[0] + "/Moon =", 40) + " 8.45" + deg);
  lines.push_back(Right("Angular distance " + names[1] + "/Moon =", 40) + " 9.80" + deg);
  lines.push_back("");
  lines.push_back(place(names[0], refs[0].Ra, refs[0].Dec));
  lines.push_back(place(names[1], refs[1].Ra, refs[1].Dec));
  lines.push_back(line29Moon.empty() ? place("Moon", moonRa, moonDec) : line29Moon);
  if (section) {
    lines.insert(lines.end(), {"", " Tangent-plane evaluation:", " " + std::string(25, '=')});
    for (int i = 0; i < 3; ++i) {
      // Two decimals leave a rounding of at most 0.005 pixel, about 0.2 arcseconds at 45
      // arcseconds per pixel.
      lines.push_back(Right(names[i] + " :", 40) + " x = " + Num("%9.2f", p[i].X) + ", y = " +
                      Num("%9.2f", p[i].Y) + ", sigma =  0.25");
    }
    lines.push_back(Right("Scale of the picture =", 40) + Num("%9.3f", 45.0) + "\"/pixel");
    lines.push_back(Right("Rotation of the picture =", 40) + Num("%9.3f", 0.0) + deg);
    lines.push_back(Right("Difference to the evaluation above =", 40) + Num("%9.1f", 0.0) + "\"");
    lines.push_back(place("Moon", moonRa, moonDec));
  }
  return Joined(lines);
}

struct SyntheticPair {
  std::string First, Second;
  // In Earth radii from the Earth's centre, not from an observer.
  double TrueDistance;
  Vector Moon;  // geocentric, Earth radii
};

// The Moon at a known geocentric place; each observer's topocentric direction to it from
// the observer's geocentric position on the ellipsoid.
SyntheticPair MakePair(double distance, double raDeg, double decDeg, const Reference refs[2],
                       bool section, double lat1 = 54.325, double lon1 = 10.133,
                       double lat2 = -22.57, double lon2 = 17.084) {
  const Vector moon = PolarToVector(PolarCoords{distance, raDeg * Deg, decDeg * Deg});
  // SyntheticFile prints latitude and longitude with three decimals. The defaults have no more
  // than that, so the file names exactly the place used here; a finer value would be rounded in
  // the file and the pair would no longer be exact.
  const double lat[2] = {lat1, lat2}, lon[2] = {lon1, lon2};
  std::string files[2];
  for (int k = 0; k < 2; ++k) {
    // Date and time have to match the Time of Observation line of SyntheticFile, 3 May 2009 at
    // 20.00 UT, because the Earth's rotation carries the observer along.
    const Vector p = PolarToVector(ObserverPosition({3, 5, 2009}, 20.0, lat[k] * Deg, lon[k] * Deg));
    // The Moon minus the observer is the line of sight. Its direction goes into the file and its
    // length is dropped, so the distance can come back only through the parallax between the two
    // files.
    const PolarCoords seen = VectorToPolar(VectorDifference(moon, p));
    files[k] = SyntheticFile(k == 0 ? "North" : "South", lat[k], lon[k], seen.Longitude,
                             seen.Latitude, refs, section);
  }
  return SyntheticPair{files[0], files[1], distance, moon};
}

const Reference Wide[2] = {{"Saturn", 166.9832 * Deg, 7.9741 * Deg},
                           {"Regulus", 152.1025 * Deg, 11.9632 * Deg}};
// About 24.6 degrees apart, against 15.2 for Wide. The last two cases of the next test use this
// pair.
const Reference Wider[2] = {{"Denebola", 177.2649 * Deg, 14.5721 * Deg},
                            {"Regulus", 152.1025 * Deg, 11.9632 * Deg}};

TEST(FileRun, ExactSyntheticPairGivesTheTrueDistanceByMethod3) {
  struct Case {
    double distance, ra, dec;
    bool section;
    const Reference* refs;
  };
  // The cases vary the distance, the Moon's place, the references and the section. Where section
  // is false, the file has its centres in whole pixels only.
  const Case cases[] = {{60.2, 159.03, 4.95, false, Wide}, {56.0, 159.5, 6.0, true, Wide},
                        {63.8, 158.6, 8.2, false, Wide},   {59.1678, 159.0, 5.5, true, Wide},
                        {57.3, 160.1, 3.9, true, Wide},    {60.2, 165.0, 9.0, true, Wider},
                        {58.0, 163.0, 17.0, true, Wider}};
  double largest = 0.0;
  double method4[2] = {0.0, 0.0};  // largest |method 4 / method 3 - 1| per pair of references
  for (const Case& c : cases) {
    const SyntheticPair pair = MakePair(c.distance, c.ra, c.dec, c.refs, c.section);
    const FileRunOutput run = RunPair("north.txt", pair.First, "south.txt", pair.Second);
    ASSERT_EQ(run.Status, 0) << run.Errors;
    const MeasuredPair measured = BuildPair(Parsed("n", pair.First), Parsed("s", pair.Second));
    ParallaxResult r3, r4;
    // Copies again, so that each method starts from the pair as measured.
    ParallaxInput in3 = measured.Method3, in4 = measured.Method4;
    ASSERT_TRUE(RunMethod(in3, r3).Ok);
    ASSERT_TRUE(RunMethod(in4, r4).Ok);
    const double error = std::fabs(r3.MoonDistance / c.distance - 1.0);
    // At 60.2 Earth radii this limit is 0.003 Earth radii, which leaves room for the rounding of
    // the places in the file's text.
    EXPECT_LT(error, 5e-5) << c.distance;
    largest = std::max(largest, error);
    // Keeps its sign, so that the printout shows whether method 4 comes out longer or shorter than
    // method 3. It is printed and has no limit to meet.
    const double apart = r4.MoonDistance / r3.MoonDistance - 1.0;
    // Compares the address of the array and not its contents; a third set of references would
    // share slot 1 with Wider.
    double& worst = method4[c.refs == Wide ? 0 : 1];
    // Cases without the section are left out, since their whole-pixel centres would mix rounding
    // into the difference between the methods.
    if (c.section && std::fabs(apart) > std::fabs(worst)) worst = apart;
  }
  std::printf("exact synthetic pairs: %zu cases, largest method 3 error %.5f %%; method 4 on exact "
              "centres against method 3: %+.2f %% (references 15.2 deg apart), %+.2f %% (%.1f deg)\n",
              std::size(cases), 100.0 * largest, 100.0 * method4[0], 100.0 * method4[1],
              AngularDistance(Wider[0].Ra, Wider[0].Dec, Wider[1].Ra, Wider[1].Dec) / Deg);
}

// The section's Moon is taken, not line 29's: a line 29 that is 20" off changes nothing.
TEST(FileRun, SectionMoonOverLine29) {
  const Vector moon = PolarToVector(PolarCoords{60.2, 159.03 * Deg, 4.95 * Deg});
  std::string files[2];
  for (int k = 0; k < 2; ++k) {
    const double lat = k == 0 ? 54.325 : -22.57, lon = k == 0 ? 10.133 : 17.084;
    const Vector p = PolarToVector(ObserverPosition({3, 5, 2009}, 20.0, lat * Deg, lon * Deg));
    const PolarCoords seen = VectorToPolar(VectorDifference(moon, p));
    // 20.0 / 3600 degree is 20 arcseconds, added to the declination alone. The section gets the
    // exact place from the call below.
    const std::string off = Right("Moon :", 40) + " alpha = " + HoursText(seen.Longitude) +
                            ", delta = " + DegreesText(seen.Latitude + 20.0 / 3600 * Deg);
    files[k] = SyntheticFile(k == 0 ? "North" : "South", lat, lon, seen.Longitude, seen.Latitude,
                             Wide, true, off);
  }
  const ResultsFile north = Parsed("n", files[0]);
  // MoonLine tells where the place was taken from: 39 is the last line of the section, 29 would be
  // the evaluation.
  EXPECT_EQ(north.MoonLine, 39);
  const MeasuredPair pair = BuildPair(north, Parsed("s", files[1]));
  ParallaxInput in = pair.Method3;
  ParallaxResult r;
  ASSERT_TRUE(RunMethod(in, r).Ok);
  EXPECT_LT(std::fabs(r.MoonDistance / 60.2 - 1.0), 5e-5);
}

// ---- Uncertainty against Monte Carlo ---------------------------------------------------

TEST(FileRun, PropagatedUncertaintyAgreesWithMonteCarlo) {
  const SyntheticPair synthetic = MakePair(60.2, 159.03, 4.95, Wide, true);
  // Two kinds of input: the examples, with whole-pixel centres and no section, and synthetic files
  // with centres to 0.01 pixel and a sigma of 0.25 written beside each.
  const MeasuredPair pairs[2] = {
      BuildPair(Parsed(KielFile, ReadFile(Examples + KielFile)),
                Parsed(WindhoekFile, ReadFile(Examples + WindhoekFile))),
      BuildPair(Parsed("n", synthetic.First), Parsed("s", synthetic.Second))};
  // The fixed seed repeats the same draws in each run, so the result does not change by chance
  // from one run to the next.
  std::mt19937_64 random(20090503);
  double worst = 0.0;
  int cases = 0;
  for (const MeasuredPair& pair : pairs) {
    for (int method = 3; method <= 4; ++method) {
      const DistanceUncertainty linear = PropagatedUncertainty(pair, method);
      ASSERT_TRUE(linear.Ok);
      double sum = 0.0, sumSquares = 0.0;
      const int draws = 1000;
      for (int i = 0; i < draws; ++i) {
        CentreOffsets offsets;
        // The 12 offsets are x and y of three objects for two observers: c / 6 is the observer, c
        // % 6 / 2 the object and c % 2 the coordinate. For c = 9 these are 1, 1 and 1, which is y
        // of reference 2 in the second file. Both coordinates of a centre are drawn separately
        // with the same sigma.
        for (int c = 0; c < 12; ++c) {
          std::normal_distribution<double> error(0.0, pair.Centres[c / 6][c % 6 / 2].Sigma);
          offsets[c] = error(random);
        }
        double d = 0.0;
        ASSERT_TRUE(DistanceWithOffsets(pair, method, offsets, d));
        sum += d;
        sumSquares += d * d;
      }
      const double mean = sum / draws;
      // The sample standard deviation, with draws - 1 in the divisor, from two running sums, so
      // that the single distances need not be kept.
      const double spread = std::sqrt((sumSquares - draws * mean * mean) / (draws - 1));
      const double ratio = linear.Sigma / spread;
      // A spread taken from 1000 draws is itself uncertain by about 1 / sqrt(2 * 1000), or 2.2 %.
      // The rest of the 20 % is room for the curvature that a linear estimate leaves out.
      EXPECT_NEAR(ratio, 1.0, 0.2) << "method " << method << ": linear " << linear.Sigma
                                   << ", Monte Carlo " << spread;
      worst = std::max(worst, std::fabs(ratio - 1.0));
      ++cases;
    }
  }
  std::printf("uncertainty: %d cases of 1000 draws, largest difference linear/Monte Carlo %.1f %%\n",
              cases, 100.0 * worst);
}

// ---- The geometry picture --------------------------------------------------------------

std::string Attribute(const std::string& svg, const std::string& id, const std::string& name) {
  // Finds the opening tag whose first attribute is this id. Both id and name go into the patterns
  // unescaped, so they have to be plain words.
  const std::regex element("<[a-z]+ id=\"" + id + "\"[^>]*");
  std::smatch m;
  // An element or attribute that is not there gives an empty string. std::stod throws on it, which
  // fails the test as well.
  if (!std::regex_search(svg, m, element)) return "";
  // Copied out, because the next search writes over m and needs a string that stays alive.
  const std::string tag = m.str();
  // The space in front keeps a short name such as r from matching the end of a longer attribute
  // name.
  const std::regex value(" " + name + "=\"([^\"]*)\"");
  return std::regex_search(tag, m, value) ? m[1].str() : "";
}

TEST(FileRun, GeometryPictureIsWellFormedAndPlacesObserversAndMoon) {
  const SyntheticPair pair = MakePair(60.2, 159.03, 4.95, Wide, true);
  const FileRunOutput run = RunPair("north.txt", pair.First, "south.txt", pair.Second);
  ASSERT_EQ(run.Status, 0);
  const std::string name = "North+South(3)35200920.00UT.svg";
  // Has to be an ASSERT, since at() would throw without the picture.
  ASSERT_EQ(run.Files.files.count(name), 1u) << run.Transcript;
  const std::string svg = run.Files.files.at(name);

  // The process id keeps test programs that run at the same time apart. The braces around the
  // stream close it, so the whole text is in the file before xmllint opens it.
  const fs::path file = fs::temp_directory_path() / ("dualsight-geometry-" + std::to_string(getpid()) + ".svg");
  { std::ofstream(file, std::ios::binary) << svg; }
  // xmllint has to be installed: if the shell cannot find it, the status is not 0 and the check
  // fails.
  EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0);
  fs::remove(file);

  // The test's own view: the plane of the two exact lines of view, u towards the Moon.
  Vector p[2], e[2];
  const double lat[2] = {54.325, -22.57}, lon[2] = {10.133, 17.084};
  for (int k = 0; k < 2; ++k) {
    p[k] = PolarToVector(ObserverPosition({3, 5, 2009}, 20.0, lat[k] * Deg, lon[k] * Deg));
    // From the observer to the Moon, then brought to length 1: the exact line of view.
    e[k] = VectorDifference(pair.Moon, p[k]);
    Normalize(e[k]);
  }
  // The cross product of the two lines of view, which is the normal of their plane.
  Vector n = MakeVector(e[0].Y * e[1].Z - e[0].Z * e[1].Y, e[0].Z * e[1].X - e[0].X * e[1].Z,
                        e[0].X * e[1].Y - e[0].Y * e[1].X);
  Normalize(n);
  Vector off = n;
  // Takes away the Moon's part along n; what is left, brought to length 1, is u. The plane of the
  // two lines of view need not pass through the Earth's centre, so this part is not zero in
  // general.
  ScaleVector(off, -DotProduct(pair.Moon, n));
  Vector u = VectorSum(pair.Moon, off);
  Normalize(u);
  // n cross u, the second axis in the plane. The Moon has no part along it, so its cy has to come
  // out as 0.
  const Vector w = MakeVector(n.Y * u.Z - n.Z * u.Y, n.Z * u.X - n.X * u.Z, n.X * u.Y - n.Y * u.X);
  // cx is the part along u and cy the part along w; the part along n is not in the picture.
  // Lengths are in Earth radii, so the limit of 2e-3 is about 13 km.
  const auto near = [&](const std::string& id, const Vector& v) {
    EXPECT_NEAR(std::stod(Attribute(svg, id, "cx")), DotProduct(v, u), 2e-3) << id;
    EXPECT_NEAR(std::stod(Attribute(svg, id, "cy")), DotProduct(v, w), 2e-3) << id;
  };
  near("observer1", p[0]);
  near("observer2", p[1]);
  near("moon", pair.Moon);
  // Exact lines of view meet at the Moon, so this point has to fall on the Moon's own place.
  near("approach2", pair.Moon);
  EXPECT_EQ(Attribute(svg, "earth", "r"), "1.0000");
  // The far group moves the Moon's point to the screen column that the near group's scale
  // puts the break after.
  EXPECT_NE(Attribute(svg, "far", "transform").find("translate(-" + Attribute(svg, "moon", "cx") + " 0)"),
            std::string::npos);
  // \xC2\xB1 is the plus-minus sign in UTF-8. The picture is UTF-8, while the results files have
  // their degree sign as the single byte \xB0.
  EXPECT_NE(svg.find("method 3: 60.200 \xC2\xB1 "), std::string::npos);
  EXPECT_NE(svg.find("baseline between the observers: "), std::string::npos);
}

// ---- Bad files and mismatched pairs ----------------------------------------------------

using Edit = std::function<void(std::vector<std::string>&)>;

// Each case starts from the two good examples, changes one or both and expects the exact message.
// Some files fail in the parser, and RunPair stops there. Others are good by themselves and are
// refused only as a pair, by RunOnFiles.
TEST(FileRun, BadFilesAndMismatchedPairsAreRefusedWithNothingWritten) {
  const std::vector<std::string> kiel = LinesOf(ReadFile(Examples + KielFile));
  const std::vector<std::string> windhoek = LinesOf(ReadFile(Examples + WindhoekFile));
  struct Case {
    const char* name;
    Edit first;   // on the Kiel file
    Edit second;  // on the Windhoek file
    // Without the "dualsight: " in front and the full stop at the end, which the loop adds.
    std::string message;
  };
  const Edit none = [](std::vector<std::string>&) {};
  // Another object in the Moon's lines, as platefit --measure --object writes them.
  const auto of = [](std::string object) -> Edit {
    // Holds object by value, because the edit runs after the call that made it has returned.
    return [object](std::vector<std::string>& l) {
      l[16] = object;
      l[23] = Right("Angular distance " + l[12] + "/" + object + " =", 40) + l[23].substr(40);
      l[24] = Right("Angular distance " + l[14] + "/" + object + " =", 40) + l[24].substr(40);
      l[28] = Right(object + " :", 40) + l[28].substr(40);
    };
  };
  const std::string k = "k.txt", w = "w.txt";
  const Case cases[] = {
      {"empty file", [](auto& l) { l.clear(); }, none,
       "k.txt, line 1: not a platefit results file (it begins with \"Observer                 : \")"},
      {"a report instead", [](auto& l) { l = {"Two topocentric observations of moon, 5/3/2009, 20.00 UT"}; }, none,
       "k.txt, line 1: not a platefit results file (it begins with \"Observer                 : \")"},
      {"cut after line 20", [](auto& l) { l.resize(20); }, none,
       "k.txt, line 21: the file ends early; a platefit results file has 29 lines (cut file?)"},
      {"time with a colon", [](auto& l) { l[4] = "Time of Observation      : 05/03/2009, 20:00 UT"; }, none,
       "k.txt, line 5: expected \"Time of Observation : mm/dd/yyyy, hh.mm UT\""},
      {"month 13", none, [](auto& l) { l[4] = "Time of Observation      : 13/03/2009, 20.00 UT"; },
       "w.txt, line 5: the date 13/03/2009 (month/day/year) is impossible"},
      {"February 30", none, [](auto& l) { l[4] = "Time of Observation      : 02/30/2009, 20.00 UT"; },
       "w.txt, line 5: the date 02/30/2009 (month/day/year) is impossible"},
      {"longitude beyond -180", [](auto& l) { l[3] = "                           geogr. longitude = -190.000\xB0"; }, none,
       "k.txt, line 4: expected the geographic longitude in degrees (-180 to 360)"},
      {"declination beyond 90", none, [](auto& l) { l[28] = l[28].substr(0, l[28].find("delta = ") + 8) + " 91\xB0" "00'00\".000"; },
       "w.txt, line 29: expected \"Moon : alpha = ..h..min..s, delta = ...\""},
      {"70 minutes", none, [](auto& l) { l[4] = "Time of Observation      : 05/03/2009, 20.70 UT"; },
       "w.txt, line 5: the time 20.70 (hh.mm UT) is impossible"},
      {"latitude garbled", [](auto& l) { l[2] = "Position of the location : geogr. latitude  =  54,325\xB0"; }, none,
       "k.txt, line 3: expected the geographic latitude in degrees (-90 to 90)"},
      {"pixel garbled", none, [](auto& l) { l[15] = "x = 1370, y = 2x4"; },
       "w.txt, line 16: expected \"x = ..., y = ...\" with whole pixels"},
      {"not Moon", none, [](auto& l) { l[16] = "Luna"; }, "w.txt, line 17: expected \"Mond\", \"Moon\" or a planet's name"},
      {"the Sun", none, of("Sun"), "w.txt, line 17: expected \"Mond\", \"Moon\" or a planet's name"},
      {"a planet and the Moon", none, of("Jupiter"), "k.txt measures the Moon, w.txt Jupiter: the files must be of one object"},
      {"two planets", of("Mars"), of("Jupiter"), "k.txt measures Mars, w.txt Jupiter: the files must be of one object"},
      {"both of a planet", of("Jupiter"), of("jupiter"),
       "the files measure Jupiter: dualsight gives the Moon's distance only (its methods and reports are the Moon's)"},
      {"line 8 against line 27", [](auto& l) { l[7] = "     Saturn: alpha = 166.9932\xB0, delta =  7.9741\xB0"; }, none,
       "k.txt, line 27: the position of \"Saturn\" differs from line 8"},
      {"Moon line garbled", [](auto& l) { l[28].replace(l[28].size() - 4, 1, ","); }, none,
       "k.txt, line 29: expected \"Mond : alpha = ..h..min..s, delta = ...\""},
      {"text after line 29", none, [](auto& l) { l.push_back("notes: cloudy"); },
       "w.txt, line 30: expected an empty line or the end of the file"},
      {"section heading wrong", none, [](auto& l) { l.insert(l.end(), {"", " Tangent plane:"}); },
       "w.txt, line 31: expected the heading of the tangent-plane evaluation"},
      {"section cut", none,
       [](auto& l) {
         l.insert(l.end(), {"", " Tangent-plane evaluation:", " " + std::string(25, '='),
                            Right("Saturn :", 40) + " x =    190.12, y =    555.63"});
       },
       "w.txt, line 34: the tangent-plane evaluation ends early (cut file?)"},
      {"section centre garbled", none,
       [&](auto& l) {
         // The Regulus line is the fifth one added, 29 + 5 = 34. The lines after it are complete,
         // so the refusal comes from that line and not from an early end.
         l.insert(l.end(), {"", " Tangent-plane evaluation:", " " + std::string(25, '='),
                            Right("Saturn :", 40) + " x =    190.12, y =    555.63",
                            Right("Regulus :", 40) + " x =   1369.7, y =    233.99, sigma = -0.20",
                            Right("Moon :", 40) + " x =    837.52, y =    708.04",
                            Right("Scale of the picture =", 40) + "   45.000\"/pixel",
                            Right("Rotation of the picture =", 40) + "    0.100\xB0",
                            Right("Difference to the evaluation above =", 40) + "      3.0\"",
                            windhoek[28]});
       },
       "w.txt, line 34: expected \"Regulus : x = ..., y = ...\" with the centre in pixels"},
      {"section without its Moon", none,
       [&](auto& l) {
         // Ten lines are added, so the file is long enough, but its last one, 29 + 10 = 39, is a
         // refraction line where the Moon's place has to stand.
         l.insert(l.end(), {"", " Tangent-plane evaluation:", " " + std::string(25, '='),
                            Right("Saturn :", 40) + " x =    190.12, y =    555.63",
                            Right("Regulus :", 40) + " x =   1369.70, y =    233.99",
                            Right("Moon :", 40) + " x =    837.52, y =    708.04",
                            Right("Scale of the picture =", 40) + "   45.000\"/pixel",
                            Right("Rotation of the picture =", 40) + "    0.100\xB0",
                            Right("Difference to the evaluation above =", 40) + "      3.0\"",
                            Right("Refraction of the moon =", 40) + "     12.3\""});
       },
       "w.txt, line 39: expected the moon's place of the tangent-plane evaluation as the last line"},
      {"same place twice", none, [&](auto& l) { l = kiel; },
       "k.txt and w.txt are from the same place (latitude 54.325, longitude 10.133); the distance "
       "needs observations from two places"},
      {"another instant", none, [](auto& l) { l[4] = "Time of Observation      : 05/03/2009, 20.10 UT"; },
       "k.txt and w.txt are not of one instant: 05/03/2009, 20.00 UT and 05/03/2009, 20.10 UT (month/day/year)"},
      {"another day", none, [](auto& l) { l[4] = "Time of Observation      : 05/04/2009, 20.00 UT"; },
       "k.txt and w.txt are not of one instant: 05/03/2009, 20.00 UT and 05/04/2009, 20.00 UT (month/day/year)"},
      {"another reference", none,
       [](auto& l) {
         // Jupiter takes Saturn's place in each of the five lines that name it, 8, 13, 22, 24 and
         // 27. The file then agrees with itself, and only the comparison with the Kiel file can
         // refuse it.
         l[7] = "    Jupiter: alpha = 166.9832\xB0, delta =  7.9741\xB0";
         l[12] = "Jupiter";
         l[21] = Right("Angular distance Jupiter/Regulus =", 40) + "15.18\xB0";
         l[23] = Right("Angular distance Jupiter/Moon =", 40) + " 8.26\xB0";
         l[26] = Right("Jupiter :", 40) + l[26].substr(40);
       },
       "k.txt and w.txt do not have the same reference objects: \"Saturn\" and \"Regulus\" against "
       "\"Jupiter\" and \"Regulus\""},
      {"reference 2\" away", none,
       [](auto& l) {
         l[8] = "    Regulus: alpha = 152.1025\xB0, delta = 11.9638\xB0";
         l[27] = Right("Regulus :", 40) + " alpha =  10h08min24.595s, delta =  11\xB0" "57'49\".456";
       },
       "k.txt and w.txt give two positions of \"Regulus\", 2.0\" apart (more than 1\")"},
  };
  for (const Case& c : cases) {
    // Fresh copies for each case, because the edits change the lines in place.
    std::vector<std::string> a = kiel, b = windhoek;
    c.first(a);
    c.second(b);
    const FileRunOutput run = RunPair(k, Joined(a), w, Joined(b));
    EXPECT_EQ(run.Status, RunBadInput) << c.name;
    EXPECT_EQ(run.Errors, "dualsight: " + c.message + ".\n") << c.name;
    // For a pair refused after parsing, this and the empty transcript show that RunOnFiles
    // compares the two files before it writes or prints a report.
    EXPECT_EQ(run.Files.writes, 0) << c.name;
    EXPECT_EQ(run.Transcript, "") << c.name;
  }
}

// The second file may name the references in the other order.
TEST(FileRun, ReferencesInTheOtherOrderAreTheSamePair) {
  std::vector<std::string> w = LinesOf(ReadFile(Examples + WindhoekFile));
  std::swap(w[7], w[8]);
  std::swap(w[12], w[14]);
  std::swap(w[13], w[15]);
  std::swap(w[26], w[27]);
  w[21] = Right("Angular distance Regulus/Saturn =", 40) + "15.18\xB0";
  std::swap(w[23], w[24]);
  w[23] = Right("Angular distance Regulus/Moon =", 40) + w[23].substr(40);
  w[24] = Right("Angular distance Saturn/Moon =", 40) + w[24].substr(40);
  const std::string kiel = ReadFile(Examples + KielFile);
  const FileRunOutput swapped = RunPair(KielFile, kiel, WindhoekFile, Joined(w));
  const FileRunOutput plain = RunPair(KielFile, kiel, WindhoekFile, ReadFile(Examples + WindhoekFile));
  ASSERT_EQ(swapped.Status, 0) << swapped.Errors;
  // The reports and the picture have to agree in every byte, so the order within the second file
  // must leave no trace in them.
  EXPECT_EQ(swapped.Files.files, plain.Files.files);
}

// ---- The command line and the built program --------------------------------------------

TEST(CommandLine, TableOfArguments) {
  struct Case {
    std::vector<const char*> args;
    CommandKind kind;
    std::string first, message;
  };
  const std::string usage = " (dualsight --help shows the usage)";
  // --version counts even after a path, and "--" ends the options, so -a.txt behind it is a file.
  // Three paths are accepted with or without --series, while --series with fewer than three is
  // refused, and so is a single path without it.
  const Case cases[] = {
      {{}, CommandKind::Dialogue, "", ""},
      {{"a.txt", "b.txt"}, CommandKind::Files, "a.txt", ""},
      {{"--help"}, CommandKind::Help, "", ""},
      {{"a.txt", "--version"}, CommandKind::Version, "", ""},
      {{"--", "-a.txt", "b.txt"}, CommandKind::Files, "-a.txt", ""},
      {{"-x"}, CommandKind::Wrong, "", "dualsight: unknown option -x" + usage},
      {{"a.txt"}, CommandKind::Wrong, "", "dualsight: give two results files, or none for the dialogue" + usage},
      {{"a", "b", "c"}, CommandKind::Files, "a", ""},
      {{"--series", "a", "b", "c"}, CommandKind::Files, "a", ""},
      {{"a", "--series", "b", "--", "--series", "c"}, CommandKind::Files, "a", ""},
      {{"--series"}, CommandKind::Wrong, "", "dualsight: --series takes three results files or more of one station" + usage},
      {{"--series", "a", "b"}, CommandKind::Wrong, "",
       "dualsight: --series takes three results files or more of one station" + usage},
      {{"-series", "a", "b", "c"}, CommandKind::Wrong, "", "dualsight: unknown option -series" + usage},
  };
  for (const Case& c : cases) {
    // The parser expects the program's name in argv[0]. Unlike the argv of main, this one has no
    // null pointer at its end, so the parser has to go by the count.
    std::vector<const char*> argv = {"dualsight"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const Command command = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(command.Kind, c.kind) << c.message;
    EXPECT_EQ(command.First, c.first);
    EXPECT_EQ(command.Message, c.message);
    // The files in their order, each as given; --series said once, wherever it stands.
    std::vector<std::string> files;
    // A second, plain reading of the arguments to hold against the parser's. In "a --series b --
    // --series c" the first --series sets the flag, "--" ends the options, and the second --series
    // is a file name: the files are a, b, --series and c.
    bool options = true, series = false;
    for (const char* a : c.args) {
      const std::string arg = a;
      if (options && arg == "--") {
        options = false;
      } else if (options && arg == "--series") {
        series = true;
      } else if (!options || arg.size() < 2 || arg[0] != '-') {
        // A lone "-" is shorter than two characters and counts as a file here.
        files.push_back(arg);
      }
    }
    // The other kinds do not run on files, so for them only Kind, First and Message are compared.
    if (c.kind == CommandKind::Files) {
      EXPECT_EQ(command.Paths, files) << c.message;
      EXPECT_EQ(command.Series, series) << c.message;
    }
  }
}

struct Program {
  int Status;
  std::string Out, Err;
};

// Runs the built program with folder as its working directory, where its reports land, and catches
// both output streams in files there. Standard input is /dev/null, so a dialogue started by
// mistake would meet the end of its input instead of waiting for answers.
Program RunProgram(const fs::path& folder, const std::string& args) {
  const fs::path out = folder / "stdout", err = folder / "stderr";
  // args goes into the command as it is, so the caller has to quote paths: the example names have
  // spaces and parentheses that the shell would take for its own.
  const std::string command = "cd '" + folder.string() + "' && '" DUALSIGHT_PROGRAM "' " + args +
                              " </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
  const int raw = std::system(command.c_str());
  // Both files are read before they are removed. -1 means that the shell did not exit normally.
  Program p{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out.string()), ReadFile(err.string())};
  fs::remove(out);
  fs::remove(err);
  return p;
}

TEST(Program, HelpVersionOptionsAndATwoFileRun) {
  const fs::path folder = fs::temp_directory_path() / ("dualsight-files-" + std::to_string(getpid()));
  // Clears what an earlier run with the same process id may have left, so that old reports cannot
  // pass for new ones.
  fs::remove_all(folder);
  fs::create_directories(folder);
  Program p = RunProgram(folder, "--help");
  EXPECT_EQ(p.Status, 0);
  EXPECT_EQ(p.Out, UsageText());
  p = RunProgram(folder, "--version");
  EXPECT_EQ(p.Status, 0);
  EXPECT_EQ(p.Out, "dualsight " MOON_VERSION "\n");
  p = RunProgram(folder, "--frobnicate");
  EXPECT_EQ(p.Status, 2);
  EXPECT_EQ(p.Err, "dualsight: unknown option --frobnicate (dualsight --help shows the usage)\n");
  p = RunProgram(folder, "nosuch.txt '" + Examples + KielFile + "'");
  EXPECT_EQ(p.Status, 2);
  EXPECT_EQ(p.Err, "dualsight: nosuch.txt: no such file.\n");

  p = RunProgram(folder, "'" + Examples + KielFile + "' '" + Examples + WindhoekFile + "'");
  EXPECT_EQ(p.Status, 0) << p.Err;
  EXPECT_EQ(p.Err, "");
  // The names are the full paths, as on the command line above, so that both runs get the same
  // input.
  const FileRunOutput memory = RunPair(Examples + KielFile, ReadFile(Examples + KielFile), Examples + WindhoekFile,
                             ReadFile(Examples + WindhoekFile));
  // Ties the program to the tests in memory: it has to print the same console text and, in the
  // loop below, write the same bytes under the same names into its working directory.
  EXPECT_EQ(p.Out, memory.Transcript);
  for (const auto& [name, bytes] : memory.Files.files) {
    EXPECT_EQ(ReadFile((folder / name).string()), bytes) << name;
  }
  fs::remove_all(folder);
}

}  // namespace
