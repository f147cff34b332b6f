/*
 * Checks the results file from its text to its place on disk. One sample measurement with round
 * numbers feeds the text tests; each takes a fresh copy and alters the few fields it is about. The
 * complete output is compared byte for byte with a stored file, and further cases cover long
 * names, huge numbers and unusual dates. The last tests write real files in a scratch folder that
 * is the current folder for their duration. Text is in a single-byte code page, where the degree
 * sign is the byte B0, while file names go to disk as UTF-8.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platefit/ResultsFile.hpp"

namespace {

constexpr double Deg = RadiansPerDegree;

// A measurement with round numbers: observer, place, time, references, circles, results.
struct Sample {
  // M holds what was typed and chosen, E what was measured and calculated; the writer needs both.
  Measurement M;
  EvaluationState E;
};

Sample RoundNumbers() {
  Sample c;
  c.M.Lang = Language::English;
  c.M.ObserverName = "GroupA";
  c.M.LocationName = "Hamburg";
  c.M.ObserverPolar = PolarCoords{1.0, -9.75 * Deg, 53.5 * Deg};
  c.M.DayText = "7";
  c.M.MonthText = "3";
  // Day, month and time are left unpadded on purpose, so the writer has to complete them.
  c.M.YearText = "2009";
  c.M.TimeText = "9.5";
  c.M.Refs[0].Name = "Saturn";
  c.M.Refs[1].Name = "Regulus";
  c.M.Refs[0].Position = PolarCoords{1.0, 1.0, 0.1};
  c.M.Refs[1].Position = PolarCoords{1.0, 2.5, -0.5};
  c.M.Pic.Scale = 2;
  // Three x, y pairs in displayed pixels, the Moon's last. The file gives full-size pixels, so
  // with Scale 2 the first x of 123 is written as 246.
  c.E.SavedCircles = {123, 45, 400, 300, 250, 20};
  c.E.RefDistance = 5.25 * Deg;
  // 0.75 arcminutes, turned into radians.
  c.E.PlateScale = 0.75 / 60 * Deg;
  c.E.MoonDistance1 = 3.0 * Deg;
  c.E.MoonDistance2 = 2.5 * Deg;
  c.E.MoonRA = 2.0;
  c.E.MoonDec = -0.2;
  return c;
}

std::string ReadAll(const std::filesystem::path& path) {
  // Binary mode keeps CR LF as it stands. A file that cannot be opened yields an empty string, not
  // an error.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The expected file, written by hand from the line rules (Windows code page, CR LF).
std::string ExpectedFile() {
  return ReadAll(std::filesystem::path(TEST_SOURCE_DIR) / "data" / "round-numbers-results.txt");
}

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each line ends before its CR LF and the search resumes two bytes later. Text after the last CR
  // LF is dropped, so a missing final line end shows up only when whole byte strings are compared.
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;
}

TEST(ResultsFile, AMeasurementInTheWholeFileOut) {
  const Sample c = RoundNumbers();
  const std::string expected = ExpectedFile();
  // Without this a missing data file would read as empty and the line loop would compare nothing.
  ASSERT_EQ(expected.size(), 978u) << "the expected file was read";
  const std::string bytes = ResultsFileBytes(c.M, c.E);
  const std::vector<std::string> want = Lines(expected), got = Lines(bytes);
  ASSERT_EQ(got.size(), 29u);
  for (std::size_t i = 0; i < want.size() && i < got.size(); ++i) {
    // Stops at the first differing line, because one inserted line would make all later ones
    // differ as well.
    ASSERT_EQ(got[i], want[i]) << "first difference in line " << i + 1;
  }
  // Also catches what splitting into lines hides, such as an unfinished last line.
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(ResultsFileLines(c.M, c.E), want);
}

TEST(ResultsFile, DateAndTimeForms) {
  struct Case {
    const char* Day;
    const char* Month;
    const char* Time;
    const char* Line5;
  };
  // The English form puts the month first. Here "012" becomes "0012", whereas PadDayOrMonth leaves
  // that text alone.
  const Case cases[] = {
      {"05", "03", "20", "Time of Observation      : 03/05/2009, 20.00 UT"},
      {"12", "11", "9.30", "Time of Observation      : 11/12/2009, 09.30 UT"},
      {"7", "12", "20.30", "Time of Observation      : 12/07/2009, 20.30 UT"},
      {"012", "1", "20,30", "Time of Observation      : 01/0012/2009, 20,30.00 UT"},
  };
  for (const Case& c : cases) {
    Sample m = RoundNumbers();
    m.M.DayText = c.Day;
    m.M.MonthText = c.Month;
    m.M.TimeText = c.Time;
    EXPECT_EQ(ResultsFileLines(m.M, m.E)[4], c.Line5) << c.Time;
  }
}

TEST(ResultsFile, LongNamesPushTheRestOfTheLine) {
  Sample m = RoundNumbers();
  m.M.Lang = Language::German;  // the Moon is "Mond" in the file
  m.M.Refs[0].Name = "Aldebaran-long";
  m.M.Refs[1].Name = "Antares in the south of the sky";
  const auto lines = ResultsFileLines(m.M, m.E);
  // The angles are the sample's radians in degrees: 1.0 gives 57.2958 and 0.1 gives 5.7296.
  EXPECT_EQ(lines[7], " Aldebaran-long: alpha =  57.2958\xB0, delta =  5.7296\xB0");
  EXPECT_EQ(lines[21], "Angular distance Aldebaran-long/Antares in the south of the sky = 5.25\xB0");
  EXPECT_EQ(lines[24], "Angular distance Antares in the south of the sky/Mond = 2.50\xB0");
  EXPECT_EQ(lines[16], "Mond");
}

// A number longer than its field is written whole, however long: the text read back is
// the value itself.
TEST(ResultsFile, NumbersLongerThanTheirFieldAreWrittenWhole) {
  Sample m = RoundNumbers();
  // Seventy digits and more would overrun a number buffer of modest fixed size.
  m.M.ObserverPolar.Latitude = 1e70 * Deg;
  m.M.ObserverPolar.Longitude = -3e90 * Deg;
  const auto lines = ResultsFileLines(m.M, m.E);
  const struct {
    std::size_t Line;
    std::string Head;
    double Value;
  } cases[] = {
      {2, "Position of the location : geogr. latitude  = ", m.M.ObserverPolar.Latitude / Deg},
      {3, "                           geogr. longitude = ", m.M.ObserverPolar.Longitude / Deg},
  };
  for (const auto& c : cases) {
    const std::string& line = lines[c.Line];
    ASSERT_EQ(line.substr(0, c.Head.size()), c.Head) << line;
    ASSERT_EQ(line.back(), '\xB0') << line;
    // Cuts out what stands between the heading and the degree sign, which takes one byte.
    const std::string number = line.substr(c.Head.size(), line.size() - c.Head.size() - 1);
    EXPECT_EQ(number.substr(number.size() - 4), ".000") << number;
    // Holds exactly only if all digits are written out; rounding to a few digits and filling with
    // zeros would read back as another double.
    EXPECT_EQ(std::strtod(number.c_str(), nullptr), c.Value) << number;
  }
  // Minus sign, 101 digits of 1e100, point with one decimal, degree sign: 105 bytes.
  EXPECT_EQ(DegreesField(-1e100 * Deg, 7, 1).size(), 1u + 101u + 2u + 1u);
  // The width of 7 covers the number without the degree sign: four blanks and "2.5".
  EXPECT_EQ(DegreesField(2.5 * Deg, 7, 1), "    2.5\xB0");
}

// A picture placed far off the screen at size 8 lets a circle reach displayed x beyond
// 2^31 / 8: its full-size pixel number no longer fits 32 bits but is written as it is.
TEST(ResultsFile, FullSizePixelsBeyondThirtyTwoBits) {
  Sample m = RoundNumbers();
  m.M.Pic.Scale = 8;
  // 2^31 / 8 is 268435456. The first x lies 100 beyond it, and 268435556 * 8 = 2147484448 no
  // longer fits a signed 32-bit integer, so the product must be formed in a wider type.
  m.E.SavedCircles = {268435556, -268435500, 0, 7, -300000000, 2147483647};
  const auto lines = ResultsFileLines(m.M, m.E);
  EXPECT_EQ(lines[13], "x = 2147484448, y = -2147484000");
  // Small numbers are still set right-aligned in four places: 7 * 8 appears as "  56".
  EXPECT_EQ(lines[15], "x =    0, y =   56");
  EXPECT_EQ(lines[17], "x = -2400000000, y = 17179869176");
}

class ResultsFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // Seed and test name together keep the tests of this fixture out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("platefit-results-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    // Remembered before the change, as TearDown has to return there.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // Leaves the folder before deleting it, so the process is never left in a current folder that
    // is gone.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_, previous_;
};

TEST_F(ResultsFileOnDisk, WrittenInTheCurrentFolderWithCrLfAndReplaced) {
  Sample m = RoundNumbers();
  m.M.ResultFileName = "Hamburg(GroupA)070320090950UT";
  // The old text must vanish completely; appending to it or keeping its start would break the
  // comparison below.
  std::ofstream(dir_ / "Hamburg(GroupA)070320090950UT.txt") << "an older measurement, much longer "
                                                                 "than nothing at all\n";
  ASSERT_TRUE(WriteResultsFile(m.M, m.E).Ok);
  EXPECT_EQ(ReadAll(dir_ / "Hamburg(GroupA)070320090950UT.txt"), ExpectedFile());
}

TEST_F(ResultsFileOnDisk, NamesAreUtf8OnDisk) {
  // The name arrives in the single-byte code page: FC and F6 become C3 BC and C3 B6 on disk. The
  // contents are not converted, so B0 stays one byte.
  const WriteResult r = WriteLinesFile("M\xFCnchen(J\xF6rg)010120002000UT.txt", {"a", "\xB0"});
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(ReadAll(dir_ / "M\xC3\xBCnchen(J\xC3\xB6rg)010120002000UT.txt"), "a\r\n\xB0\r\n");
}

TEST_F(ResultsFileOnDisk, AFileThatCannotBeCreatedIsReportedWithNameAndReason) {
  // The writer does not create missing folders; it reports the name as given with the system's
  // reason.
  const WriteResult missingFolder = WriteLinesFile("no-such-folder/x.txt", {"a"});
  EXPECT_FALSE(missingFolder.Ok);
  EXPECT_EQ(missingFolder.Message,
            "Cannot create the results file \"no-such-folder/x.txt\": No such file or directory");
  // In a German session the system's reason stays English, quoted after the German text.
  EXPECT_EQ(WriteLinesFile("no-such-folder/x.txt", {"a"}, SystemFileCalls(), Language::German).Message,
            "Fehler beim Anlegen der Ergebnisdatei \"no-such-folder/x.txt\": \"No such file or directory\"");
  // A folder that already bears the file's name cannot be replaced by a file.
  std::filesystem::create_directory(dir_ / "taken.txt");
  const WriteResult folder = WriteLinesFile("taken.txt", {"a"});
  EXPECT_FALSE(folder.Ok);
  EXPECT_NE(folder.Message.find("\"taken.txt\": Is a directory"), std::string::npos) << folder.Message;
}

}  // namespace
