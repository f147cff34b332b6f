// The two reports: whole file and console copies, file names, and what happens when the
// file cannot be written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "dualsight/Dialogue.hpp"
#include "dualsight/Reports.hpp"
#include "terminal/ScriptedTerminal.hpp"
#include "TestSupport.hpp"

namespace fs = std::filesystem;

namespace {

// The moon's angles are held in radians, so the method 4 case multiplies its degree values by
// this.
const double Degree = RadiansPerDegree;

// Answers as a user could type them, shared by most tests here. The texts mix forms on purpose
// (50d56m, 6,96, 10h40m, 9.5) because the reports must repeat them unchanged. No time is set, yet
// the reports show 20.00 UT.
ParallaxInput Typed() {
  ParallaxInput input;
  input.MethodChar = '1';
  input.Method = 1;
  // Day, month, year: the report title prints this as 5/3/2009, month first, while file names run
  // it together day first, as 352009.
  input.Date = CalendarDate{3, 5, 2009};
  ObserverInput& a = input.Observers[0];
  a.ObserverName = "J\xC3\xBCrgen";       // typed in UTF-8
  a.LocationName = "K\xC3\xB6ln";
  a.LatitudeText = "50d56m";
  a.LongitudeText = "6,96";
  a.MoonAlphaText = "10h40m";
  a.MoonDeltaText = "9.5";
  // Reference object 1, reference object 2, then the moon. The hexadecimal $10 and the leading
  // blank in " 40" must reach the report as typed, not as converted numbers.
  a.PixelText = {PixelTexts{"12", "-3"}, {"1012", "$10"}, {" 40", "700"}};
  ObserverInput& b = input.Observers[1];
  b.ObserverName = "Ana";
  b.LocationName = "Z\xC3\xBCrich";
  b.LatitudeText = "47.37";
  b.LongitudeText = "8.54";
  b.MoonAlphaText = "160.1";
  b.MoonDeltaText = "9.6";
  b.PixelText = {PixelTexts{"0", "0"}, {"900", "0"}, {"30", "640"}};
  return input;
}

// A fixed result instead of a calculated one, so the reports are tested apart from the geometry.
// Its values do not follow from the answers in Typed().
ParallaxResult Result() {
  ParallaxResult r;
  r.Parallax = Pi / 180;  // one degree is sixty arc minutes
  r.MoonDistance = 60.125;
  // The sign must survive: methods 3 and 4 print this as -0.500 rE directly after the colon. The
  // pixel report and method 2 do not show it.
  r.LineGap = -0.5;
  return r;
}

// Puts the line end after every line, the last one included, so an empty string in the list
// becomes a blank line. Passing "\r\n" gives the bytes of a saved file, "\n" those of the console.
std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string s;
  for (const auto& l : lines) s += l + end;
  return s;
}

TEST(PixelReport, FileAndConsoleCopies) {
  // One text serves both copies: @ stands for u umlaut and # for o umlaut, which the two copies
  // encode differently. The uneven blanks around "latitude" in the two observations are part of
  // the expected bytes.
  const std::string expected =
      "Two topocentric observations of moon, 5/3/2009, 20.00 UT\n"
      "\n"
      "Observation 1:\n"
      "--------------\n"
      "Observer: J@rgen\n"
      "Location: K#ln\n"
      " geographic position: latitude  = 50d56m\n"
      "                      longitude = 6,96\n"
      "measured pixel positions\n"
      "      reference object 1: (12,-3)\n"
      "      reference object 2: (1012,$10)\n"
      "      moon          : ( 40,700)\n"
      "\n"
      "Observation 2:\n"
      "--------------\n"
      "Observer: Ana\n"
      "Location: Z@rich\n"
      " geographic position:  latitude = 47.37\n"
      "                      longitude = 8.54\n"
      "measured pixel positions\n"
      "      reference object 1: (0,0)\n"
      "      reference object 2: (900,0)\n"
      "      moon          : (30,640)\n"
      "\n"
      "\n"
      "parallactic displacement of the moon:  60.00'\n"
      "==============================================\n"
      "measured geocentric distance of the moon: rMoon = 60.12rE\n"
      "=========================================================\n"
      "\n"
      "\n";
  // Fills in the two letters in the encoding wanted. Each search resumes behind the inserted
  // bytes, so a replacement is never searched again.
  auto with = [&](const std::string& u, const std::string& o) {
    std::string s = expected;
    for (std::size_t p = 0; (p = s.find('@', p)) != std::string::npos; p += u.size()) s.replace(p, 1, u);
    for (std::size_t p = 0; (p = s.find('#', p)) != std::string::npos; p += o.size()) s.replace(p, 1, o);
    return s;
  };
  // The names are typed in UTF-8. The file copy must turn each umlaut into one byte (FC, F6),
  // while the console copy keeps the two-byte forms.
  const ParallaxInput input = Typed();
  // 60.125 is exact in binary; printf rounds the half to even: 60.12.
  EXPECT_TRUE(SameText(Joined(PixelReportLines(input, Result(), ReportCopy::File), "\n"),
                       with("\xFC", "\xF6")));
  EXPECT_TRUE(SameText(Joined(PixelReportLines(input, Result(), ReportCopy::Console), "\n"),
                       with("\xC3\xBC", "\xC3\xB6")));
}

TEST(PositionReport, MethodsTwoThreeAndFour) {
  // Names are already in the file copy's single-byte form. @1, #1, @2 and #2 mark right ascension
  // and declination of each observer, the only parts of this block that vary with the method.
  const std::string head =
      "Two topocentric observations of moon, 5/3/2009, 20.00 UT\n"
      "Observation 1:\n"
      "--------------\n"
      "Observer: J\xFCrgen\n"
      "Location: K\xF6ln\n"
      " geographic position: latitude  = 50d56m\n"
      "                      longitude = 6,96\n"
      "derived position of the moon: alpha = @1\n"
      "                              delta = #1\n"
      "\n"
      "Observation 2:\n"
      "--------------\n"
      "Observer: Ana\n"
      "Location: Z\xFCrich\n"
      " geographic position:  latitude = 47.37\n"
      "                      longitude = 8.54\n"
      "derived position of the moon: alpha = @2\n"
      "                              delta = #2\n"
      "\n";
  // The distance has a blank before rE here, unlike the pixel report, so the two endings cannot be
  // shared.
  const std::string tail =
      "\n"
      "parallactic displacement of the moon:  60.00'\n"
      "==============================================\n"
      "measured geocentric distance of the moon: rMoon = 60.12 rE\n"
      "=========================================================\n"
      "\n"
      "\n";
  // Takes the text by value, so head can be filled more than once. Each mark must be present: a
  // failed find would give npos, and replace would then throw.
  auto fill = [](std::string s, const std::string& a1, const std::string& d1,
                 const std::string& a2, const std::string& d2) {
    s.replace(s.find("@1"), 2, a1);
    s.replace(s.find("#1"), 2, d1);
    s.replace(s.find("@2"), 2, a2);
    s.replace(s.find("#2"), 2, d2);
    return s;
  };
  const std::string typed = fill(head, "10h40m", "9.5", "160.1", "9.6");
  // Methods 3 and 4 share this wording after their number; method 2 has its own heading and no
  // line for the minimal distance.
  const std::string intersection =
      ": Approximation of the intersection of the lines of view:\n"
      "minimal distance of the lines of view:-0.500 rE\n";

  ParallaxInput input = Typed();
  input.Method = 2;
  EXPECT_TRUE(SameText(Joined(PositionReportLines(input, Result(), ReportCopy::File), "\n"),
                       typed + "Results of method 2: Simplified use of the derived moon's positions:\n" + tail));
  input.Method = 3;
  EXPECT_TRUE(SameText(Joined(PositionReportLines(input, Result(), ReportCopy::File), "\n"),
                       typed + "Results of method 3" + intersection + tail));

  // Method 4 never asks for the Moon's position texts: it shows the positions it derived.
  input.Method = 4;
  // Hours times 15 give degrees: 10h40m36.497s is about 160.1521 degrees, then converted to
  // radians. The report has to turn this back into the same hours, minutes and seconds.
  input.Observers[0].MoonAlpha = (10 + 40.0 / 60 + 36.497 / 3600) * 15 * Degree;
  input.Observers[0].MoonDelta = (9 + 25.0 / 60 + 41.671 / 3600) * Degree;
  input.Observers[1].MoonAlpha = (10 + 40.0 / 60 + 5.541 / 3600) * 15 * Degree;
  // The minus stands before the whole sum, about -0.76396 degrees. With zero whole degrees the
  // sign cannot come from the degree number, so this checks that the report still prints "-  0".
  input.Observers[1].MoonDelta = -(0 + 45.0 / 60 + 50.258 / 3600) * Degree;
  // Seconds of time are padded to two digits (05.541), and the decimals of the arc seconds follow
  // the mark. The literals are split after \xB0 because the digits behind it would otherwise be
  // read as part of the hex escape.
  const std::string derivedFile = fill(head, " 10h40min36.497s", "  9\xB0" "25'41\".671",
                                       " 10h40min05.541s", "-  0\xB0" "45'50\".258");
  EXPECT_TRUE(SameText(Joined(PositionReportLines(input, Result(), ReportCopy::File), "\n"),
                       derivedFile + "Results of method 4" + intersection + tail));
  // The console copy shows the names as typed and the degree sign in UTF-8.
  std::string derivedConsole = derivedFile + "Results of method 4" + intersection + tail;
  for (const auto& [win, utf8] : {std::pair<std::string, std::string>{"\xFC", "\xC3\xBC"},
                                  {"\xF6", "\xC3\xB6"}, {"\xB0", "\xC2\xB0"}}) {
    // The step past the replacement is essential for the degree sign: B0 becomes C2 B0, which
    // contains B0 again, so resuming inside it would loop forever.
    for (std::size_t p = 0; (p = derivedConsole.find(win, p)) != std::string::npos; p += utf8.size()) {
      derivedConsole.replace(p, 1, utf8);
    }
  }
  EXPECT_TRUE(SameText(Joined(PositionReportLines(input, Result(), ReportCopy::Console), "\n"),
                       derivedConsole));
}

TEST(ReportFileNames, TableOfCases) {
  struct Case {
    const char* name;
    std::string location1, location2;
    char methodChar;
    std::string pixelName, positionName;
  };
  // Names are built as place+place(method), and the position report adds day, month, year and time
  // without separators. A slash becomes '_', and so does each bad byte: in E2 82 followed by x the
  // sequence is cut short, giving "__x" with the x kept.
  const Case cases[] = {
      {"the example", "Kiel", "Bonn", '4', "Kiel+Bonn(4).txt", "Kiel+Bonn(4)35200920.00UT.txt"},
      {"empty places", "", "", '1', "+(1).txt", "+(1)35200920.00UT.txt"},
      {"kept invalid method character", "A", "B", '7', "A+B(7).txt", "A+B(7)35200920.00UT.txt"},
      {"typed UTF-8 kept", "K\xC3\xB6ln", "Z\xC3\xBCrich", '2', "K\xC3\xB6ln+Z\xC3\xBCrich(2).txt",
       "K\xC3\xB6ln+Z\xC3\xBCrich(2)35200920.00UT.txt"},
      {"slashes cannot leave the folder", "../etc", "a/b", '3', ".._etc+a_b(3).txt",
       ".._etc+a_b(3)35200920.00UT.txt"},
      {"slash as method character", "A", "B", '/', "A+B(_).txt", "A+B(_)35200920.00UT.txt"},
      // Each byte that is not part of valid UTF-8 becomes one '_'.
      {"Latin-1 byte and a cut sequence", "K\xF6ln", "\xC3", '3', "K_ln+_(3).txt",
       "K_ln+_(3)35200920.00UT.txt"},
      {"overlong slash", "a\xC0\xAF" "b", "\xE0\x80\xAF", '3', "a__b+___(3).txt",
       "a__b+___(3)35200920.00UT.txt"},
      {"surrogate and beyond U+10FFFF", "\xED\xA0\x80", "\xF4\x90\x80\x80", '3',
       "___+____(3).txt", "___+____(3)35200920.00UT.txt"},
      {"stray continuation bytes and 0xFF", "\x80\xBF", "\xFF\xFE", '3', "__+__(3).txt",
       "__+__(3)35200920.00UT.txt"},
      {"four-byte and three-byte letters kept", "\xF0\x9F\x8C\x95", "\xE2\x82\xAC", '3',
       "\xF0\x9F\x8C\x95+\xE2\x82\xAC(3).txt", "\xF0\x9F\x8C\x95+\xE2\x82\xAC(3)35200920.00UT.txt"},
      {"a lead byte before an ASCII letter", "\xC3" "A", "\xE2\x82" "x", '3', "_A+__x(3).txt",
       "_A+__x(3)35200920.00UT.txt"},
  };
  for (const auto& c : cases) {
    // Only the places and the method character are set. The 35200920.00UT in each position name
    // therefore appears without a date or time being given, and the number in Method plays no part
    // in the names.
    ParallaxInput input;
    input.Observers[0].LocationName = c.location1;
    input.Observers[1].LocationName = c.location2;
    input.MethodChar = c.methodChar;
    EXPECT_EQ(PixelReportFileName(input), c.pixelName) << c.name;
    EXPECT_EQ(PositionReportFileName(input), c.positionName) << c.name;
  }
}

TEST(ReportFileNames, SlashStaysInTheReportText) {
  ParallaxInput input = Typed();
  input.Observers[0].LocationName = "Halle/Saale";
  const auto lines = PixelReportLines(input, Result(), ReportCopy::File);
  // Index 5 follows the title, a blank line, the observation heading, its underline and the
  // observer. Only the file name replaces the slash.
  EXPECT_EQ(lines[5], "Location: Halle/Saale");
}

TEST(WriteReport, FileIsWrittenWithCrLfThenTheConsoleCopy) {
  MemoryReportFiles files;
  ScriptedTerminal terminal({});
  const ParallaxInput input = Typed();
  const ReportOutcome outcome = WritePixelReport(input, Result(), files, terminal);
  EXPECT_TRUE(outcome.Written);
  // An ASSERT, because the next check dereferences begin(), which is not allowed on an empty map.
  // The name keeps its UTF-8 although the contents are written in single bytes.
  ASSERT_EQ(files.files.count("K\xC3\xB6ln+Z\xC3\xBCrich(1).txt"), 1u);
  EXPECT_EQ(files.files.begin()->second,
            Joined(PixelReportLines(input, Result(), ReportCopy::File), "\r\n"));
  // The transcript must equal the console copy exactly, so a successful save adds no message of
  // its own.
  EXPECT_EQ(terminal.Transcript(), Joined(PixelReportLines(input, Result(), ReportCopy::Console), "\n"));
}

TEST(WriteReport, AFileThatCannotBeWrittenIsNamedWithTheReasonAndTheCopyStillShown) {
  ParallaxInput input = Typed();
  input.Method = 3;
  const std::string copy = Joined(PositionReportLines(input, Result(), ReportCopy::Console), "\n");
  // The process id keeps test processes running at the same time out of each other's folders;
  // remove_all then clears anything left under the same name.
  const fs::path folder = fs::temp_directory_path() / ("dualsight_reports_test_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);

  struct Case {
    const char* name;
    std::string location;
    std::string folder;
    std::string reason;
  };
  // Both failures come from the real file system. The 300 letters exceed the usual limit of 255
  // bytes for a file name, and the second folder is never created, so saving must not create it
  // either.
  const Case cases[] = {
      {"name too long", std::string(300, 'x'), folder.string(), "File name too long"},
      {"folder missing", "Kiel", (folder / "missing").string(), "No such file or directory"},
  };
  for (const auto& c : cases) {
    input.Observers[0].LocationName = c.location;
    FolderReportFiles files(c.folder);
    ScriptedTerminal terminal({});
    const ReportOutcome outcome = WritePositionReport(input, Result(), files, terminal);
    EXPECT_FALSE(outcome.Written) << c.name;
    EXPECT_EQ(outcome.Reason, c.reason) << c.name;
    // Built anew for each case, since the changed place appears both in the file name and in the
    // report text. The message comes first and the full console copy follows.
    const std::string expected = "The report file \"" + PositionReportFileName(input) +
                                 "\" could not be written: " + c.reason + ".\n" +
                                 Joined(PositionReportLines(input, Result(), ReportCopy::Console), "\n");
    EXPECT_TRUE(SameText(terminal.Transcript(), expected)) << c.name;
  }
  // The checks in the loop are EXPECTs, so a failed one still lets the test reach this cleanup.
  fs::remove_all(folder);
}

TEST(WriteReport, AnExistingFileIsOverwritten) {
  const fs::path folder = fs::temp_directory_path() / ("dualsight_overwrite_test_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  FolderReportFiles files(folder.string());
  EXPECT_EQ(files.Save("a.txt", "first, longer text"), "");
  // Save returns an empty string on success. The second text is shorter on purpose: written over
  // the first without truncation it would leave "second longer text".
  EXPECT_EQ(files.Save("a.txt", "second"), "");
  EXPECT_EQ(ReadFile((folder / "a.txt").string()), "second");
  fs::remove_all(folder);
}

TEST(WriteReport, TheSessionGoesOnToOnceMoreAfterAFailedFile) {
  const std::string sessions = std::string(TEST_SOURCE_DIR) + "/sessions/";
  ScriptedTerminal terminal = ScriptedTerminal::FromStream(ReadFile(sessions + "method3_then_2.answers"), true);
  MemoryReportFiles files;
  // Makes only the first pass's report fail; the method 2 name differs, so the second pass can
  // still save. The literal is split because d and e would count as hex digits after \xBC.
  files.failing.insert("Kiel+L\xC3\xBC" "deritz(3)35200920.00UT.txt");
  std::ostringstream errors;
  // The dialogue goes on; the exit status tells that a report was lost.
  EXPECT_EQ(RunSession(terminal, files, errors), ExitReportNotWritten);
  // A lost report is told on the terminal and by the exit status, not on the error stream.
  EXPECT_EQ(errors.str(), "");
  // The whole transcript is the usual one with the message before the first report.
  const std::string usual = [&] {
    // A second run with the same answers and echo, but no failing name, supplies the reference
    // transcript, so the two may differ only by the message.
    ScriptedTerminal plain = ScriptedTerminal::FromStream(ReadFile(sessions + "method3_then_2.answers"), true);
    MemoryReportFiles any;
    std::ostringstream none;
    RunSession(plain, any, none);
    return plain.Transcript();
  }();
  std::string expected = usual;
  // find returns the first title, which belongs to the method 3 report, so the message is expected
  // once, directly before that copy.
  expected.insert(expected.find("Two topocentric observations"),
                  "The report file \"Kiel+L\xC3\xBC" "deritz(3)35200920.00UT.txt\" could not be "
                  "written: Disk full.\n");
  EXPECT_TRUE(SameText(terminal.Transcript(), expected));
  EXPECT_EQ(files.files.size(), 1u);  // the method 2 report of the second pass
  EXPECT_EQ(files.files.count("Kiel+L\xC3\xBC" "deritz(2)35200920.00UT.txt"), 1u);
}

}  // namespace
