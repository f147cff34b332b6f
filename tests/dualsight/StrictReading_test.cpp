// Results files read strictly: the tangent-plane section once, its lines in their order,
// nothing after the Moon's place; names without control characters; lines, names and
// files within their limits; names that would make a report's file name too long; a
// loop of symbolic links said as the system says it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "dualsight/FileRun.hpp"
#include "dualsight/ResultsFiles.hpp"
#include "terminal/ScriptedTerminal.hpp"
#include "TestSupport.hpp"

namespace {

const std::string Examples = std::string(PROJECT_SOURCE_DIR) + "/examples/dualsight/";

// Pads on the left, counting bytes; Right("Moon :", 40) gives 34 spaces and the 6 characters. Text
// already as wide as the column is returned unchanged, and that test also keeps the unsigned
// subtraction from wrapping round.
std::string Right(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// Ends each line with CR LF, the last one included, so a line number in a message is the vector's
// index plus one.
std::string Joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The Windhoek example with a section as platefit writes it now.
std::vector<std::string> WithSection() {
  std::vector<std::string> l = LinesOf(ReadFile(Examples + "Windhoek(D. Nkosi)030520092000UT.txt"));
  // The degree sign is the single byte B0. Its literal is closed before "07'43" and before "C"
  // because a hex escape takes in every hex digit that follows it.
  l.insert(l.end(), {"", " Tangent-plane evaluation:", " " + std::string(25, '='),
                     Right("Saturn :", 40) + " x =    190.12, y =    555.63, sigma =  0.12",
                     Right("Regulus :", 40) + " x =   1369.70, y =    233.99",
                     Right("Moon :", 40) + " x =    837.52, y =    708.04, sigma =  0.30",
                     Right("Scale of the picture =", 40) + "   45.000\"/pixel",
                     Right("Rotation of the picture =", 40) + "    0.100\xB0",
                     Right("Difference to the evaluation above =", 40) + "      3.0\"",
                     Right("Air pressure =", 40) + "  1013.25 hPa",
                     Right("Air temperature =", 40) + "     10.0 \xB0" "C",
                     Right("Refraction Saturn =", 40) + "     20.1\"",
                     Right("Refraction Regulus =", 40) + "     25.3\"",
                     Right("Refraction Moon =", 40) + "     12.3\"",
                     Right("Moon :", 40) + " alpha =  10h35min24.301s, delta =   6\xB0" "07'43\".180"});
  return l;
}

using Edit = std::function<void(std::vector<std::string>&)>;

// Optional lines may stand before the Moon's place, and empty ones after it. Each variant must
// still give the same right ascension and scale; only the line of the Moon's place moves.
TEST(StrictReading, SectionsAsPlatefitWritesThemAreRead) {
  struct Case {
    const char* Name;
    Edit Change;
    int MoonLine;
  };
  // The expected lines follow from the edit: one line put in before the last moves the Moon from
  // 44 to 45, and taking out the five air and refraction lines (39 to 43) moves it to 39.
  const Case cases[] = {
      {"as written", [](auto&) {}, 44},
      {"with a warning", [](auto& l) { l.insert(l.end() - 1, Right("Warning Moon :", 40) + " below 15 degrees"); }, 45},
      {"with the clock", [](auto& l) {
         l.insert(l.end() - 1, Right("Clock of the picture :", 40) + " the picture's time seems 3.1 s late \xB1 2.9 s");
       }, 45},
      {"empty lines after it", [](auto& l) { l.insert(l.end(), {"", ""}); }, 44},
      {"without the air (older files)", [](auto& l) { l.erase(l.end() - 6, l.end() - 1); }, 39},
  };
  for (const Case& c : cases) {
    std::vector<std::string> l = WithSection();
    c.Change(l);
    const ResultsFileRead read = ParseResultsFile("w.txt", Joined(l));
    // A refused file ends the whole test here, since the fields checked next mean something only
    // after a successful read.
    ASSERT_TRUE(read.Ok) << c.Name << ": " << read.Message;
    EXPECT_EQ(read.File.MoonLine, c.MoonLine) << c.Name;
    EXPECT_EQ(read.File.MoonAlpha.Text, "10h35min24.301s") << c.Name;
    EXPECT_EQ(read.File.SectionScaleArcsec, 45.0) << c.Name;
  }
}

// Each edit breaks one rule, and the whole message is compared, so the line number and the list of
// what was expected are both fixed by the test.
TEST(StrictReading, GarbledFilesAreRefusedWithTheirLine) {
  struct Case {
    const char* Name;
    Edit Change;
    std::string Message;
  };
  const Case cases[] = {
      {"the section twice, the Moon changed in the copy",
       [](auto& l) {
         std::vector<std::string> copy(l.begin() + 29, l.end());
         copy.back() = Right("Moon :", 40) + " alpha =  10h39min24.301s, delta =   6\xB0" "07'43\".180";
         l.insert(l.end(), copy.begin(), copy.end());
       },
       "w.txt, line 46: expected the end of the file after the moon's place of the tangent-plane evaluation"},
      {"junk before the last line", [](auto& l) { l.insert(l.end() - 1, "junk"); },
       "w.txt, line 44: expected a warning, the clock of the picture, the picture's own time or place or the moon's place of the tangent-plane "
       "evaluation"},
      {"junk after the last line", [](auto& l) { l.push_back("junk"); },
       "w.txt, line 45: expected the end of the file after the moon's place of the tangent-plane evaluation"},
      {"refractions out of order", [](auto& l) { std::swap(l[40], l[41]); },
       "w.txt, line 41: expected the refraction of \"Saturn\" in arc seconds"},
      {"no temperature", [](auto& l) { l.erase(l.begin() + 39); },
       "w.txt, line 40: expected the air temperature in degrees Celsius"},
      {"junk instead of the air", [](auto& l) { l[38] = "junk"; },
       "w.txt, line 39: expected the air pressure in hPa or the moon's place of the tangent-plane evaluation"},
      {"escape in the place", [](auto& l) { l[1] = "Location                 : Ki\x1B[2Jel\x07"; },
       "w.txt, line 2: the place's name holds a control character (such as NUL, tab or escape)"},
      {"NUL in the observer", [](auto& l) { l[0] = std::string("Observer                 : D. N\0kosi", 36); },
       "w.txt, line 1: the observer's name holds a control character (such as NUL, tab or escape)"},
      {"a place of 300 characters", [](auto& l) { l[1] = "Location                 : " + std::string(300, 'W'); },
       "w.txt, line 2: the place's name is longer than 200 bytes"},
      {"a line of 5000 bytes", [](auto& l) { l[5] = std::string(5000, ' '); },
       "w.txt, line 6: the line is longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> l = WithSection();
    c.Change(l);
    const ResultsFileRead read = ParseResultsFile("w.txt", Joined(l));
    EXPECT_FALSE(read.Ok) << c.Name;
    EXPECT_EQ(read.Message, c.Message) << c.Name;
  }
}

// Failures met before any line is parsed: opening the file and its size.
TEST(StrictReading, FilesFromTheFileSystem) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("dualsight-strict-" + std::to_string(getpid()));
  // Clears what an earlier run with the same process number may have left; creating the link would
  // throw if it already existed.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string loop = (folder / "loop.txt").string();
  // The link points at itself, so following it can never end.
  std::filesystem::create_symlink(loop, loop);
  const std::string big = (folder / "big.txt").string();
  {
    // The inner block closes the stream, so all the bytes are on disk before the file is read. Its
    // one line is also over the line limit, yet the size is what must be reported.
    std::ofstream out(big, std::ios::binary);
    out << "Observer                 : " << std::string(MaxResultsFileBytes * 4, 'x') << "\r\n";
  }
  struct Case {
    std::string Path, Message;
  };
  const Case cases[] = {
      {loop, loop + ": cannot be read: Too many levels of symbolic links"},
      {big, big + ": the file is larger than 65536 bytes; a platefit results file is a few kilobytes"},
      {(folder / "none.txt").string(), (folder / "none.txt").string() + ": no such file"},
  };
  for (const Case& c : cases) {
    const ResultsFileRead read = ReadResultsFile(c.Path);
    // Checks that don't stop the test let it reach the removal of the folder at the end.
    EXPECT_FALSE(read.Ok);
    EXPECT_EQ(read.Message, c.Message);
  }
  std::filesystem::remove_all(folder);
}

TEST(StrictReading, PlacesTooLongForTheReportsNameAreRefusedFirst) {
  std::vector<std::string> k = LinesOf(ReadFile(Examples + "Kiel(C. Meier)030520092000UT.txt"));
  std::vector<std::string> w = LinesOf(ReadFile(Examples + "Windhoek(D. Nkosi)030520092000UT.txt"));
  // At 150 bytes each place is within the 200 a name may have, so both files parse; only together,
  // 300 bytes plus the rest of the name, do they pass 255.
  k[1] = "Location                 : " + std::string(150, 'K');
  w[1] = "Location                 : " + std::string(150, 'W');
  const ResultsFileRead a = ParseResultsFile("k.txt", Joined(k)), b = ParseResultsFile("w.txt", Joined(w));
  ASSERT_TRUE(a.Ok && b.Ok) << a.Message << b.Message;
  MemoryReportFiles files;
  ScriptedTerminal terminal({});
  std::ostringstream errors;
  EXPECT_EQ(RunOnFiles(a.File, b.File, files, terminal, errors), RunBadInput);
  EXPECT_EQ(errors.str(), "dualsight: the places' names make the report's file name 321 bytes long, more than "
                          "the 255 a file name may have.\n");
  // No write and an empty transcript show that the refusal comes before anything is asked, shown
  // or saved.
  EXPECT_EQ(files.writes, 0);
  EXPECT_EQ(terminal.Transcript(), "");
}

}  // namespace
