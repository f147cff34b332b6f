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
struct Measurement {
  ProgramState Program;
  EvaluationState Evaluation;
  Measurement() {
    Program.ObserverName = "GroupA";
    Program.LocationName = "Hamburg";
    Program.ObserverPolar = PolarCoords{1.0, -9.75 * Deg, 53.5 * Deg};
    Program.DayText = "7";
    Program.MonthText = "3";
    Program.YearText = "2009";
    Program.TimeText = "9.5";
    Program.RefName1 = "Saturn";
    Program.RefName2 = "Regulus";
    Program.RefPos1 = PolarCoords{1.0, 1.0, 0.1};
    Program.RefPos2 = PolarCoords{1.0, 2.5, -0.5};
    Program.PictureScale = 2;
    Evaluation.SavedCircles = {123, 45, 400, 300, 250, 20};
    Evaluation.RefDistance = 5.25 * Deg;
    Evaluation.PlateScale = 0.75 / 60 * Deg;
    Evaluation.MoonDistance1 = 3.0 * Deg;
    Evaluation.MoonDistance2 = 2.5 * Deg;
    Evaluation.MoonRA = 2.0;
    Evaluation.MoonDec = -0.2;
  }
};

const char* const ExpectedLines[29] = {
    "Observer                 : GroupA",
    "Location                 : Hamburg",
    "Position of the location : geogr. latitude  =  53.500\xB0",
    "                           geogr. longitude =   -9.750\xB0",
    "Time of Observation      : 03/07/2009, 09.5 UT",
    "",
    " Bezugsobjekte:",
    "     Saturn: alpha =  57.2958\xB0, delta =  5.7296\xB0",
    "    Regulus: alpha = 143.2394\xB0, delta =-28.6479\xB0",
    "",
    "Pixel positions:",
    "================",
    "Saturn",
    "x =  246, y =   90",
    "Regulus",
    "x =  800, y =  600",
    "Moon",
    "x =  500, y =   40",
    "",
    " Evaluation:",
    " ===========",
    "       Angular distance Saturn/Regulus = 5.25\xB0",
    "                  Scale of the picture =  0.75'/pixel",
    "          Angular distance Saturn/Moon = 3.00\xB0",
    "         Angular distance Regulus/Moon = 2.50\xB0",
    "",
    "                                Saturn : alpha =   3h49min10.987s, delta =   5\xB0" "43'46\".481",
    "                               Regulus : alpha =   9h32min57.468s, delta = - 28\xB0" "38'52\".403",
    "                                  Moon : alpha =   7h38min21.974s, delta = - 11\xB0" "27'32\".961",
};

TEST(ResultsFile, TheTwentyNineLinesOfAMeasurement) {
  const Measurement m;
  const std::vector<std::string> lines = ResultsFileLines(m.Program, m.Evaluation, "Moon");
  ASSERT_EQ(lines.size(), 29u);
  for (int i = 0; i < 29; ++i) EXPECT_EQ(lines[i], ExpectedLines[i]) << "line " << i + 1;
}

TEST(ResultsFile, DateAndTimeForms) {
  struct Case {
    const char* Day;
    const char* Month;
    const char* Time;
    const char* Line5;
  };
  const Case cases[] = {
      {"05", "03", "20", "Time of Observation      : 03/05/2009, 20.00 UT"},
      {"12", "11", "9.30", "Time of Observation      : 11/12/2009, 09.30 UT"},
      {"7", "12", "20.30", "Time of Observation      : 12/07/2009, 20.30 UT"},
      {"012", "1", "20,30", "Time of Observation      : 01/0012/2009, 20,30.00 UT"},
  };
  for (const Case& c : cases) {
    Measurement m;
    m.Program.DayText = c.Day;
    m.Program.MonthText = c.Month;
    m.Program.TimeText = c.Time;
    EXPECT_EQ(ResultsFileLines(m.Program, m.Evaluation, "Moon")[4], c.Line5) << c.Time;
  }
}

TEST(ResultsFile, LongNamesPushTheRestOfTheLine) {
  Measurement m;
  m.Program.RefName1 = "Aldebaran-long";
  m.Program.RefName2 = "Antares in the south of the sky";
  const auto lines = ResultsFileLines(m.Program, m.Evaluation, "Mond");
  EXPECT_EQ(lines[7], " Aldebaran-long: alpha =  57.2958\xB0, delta =  5.7296\xB0");
  EXPECT_EQ(lines[21], "Angular distance Aldebaran-long/Antares in the south of the sky = 5.25\xB0");
  EXPECT_EQ(lines[24], "Angular distance Antares in the south of the sky/Mond = 2.50\xB0");
  EXPECT_EQ(lines[16], "Mond");
}

// A number longer than its field is written whole, however long: the text read back is
// the value itself.
TEST(ResultsFile, NumbersLongerThanTheirFieldAreWrittenWhole) {
  Measurement m;
  m.Program.ObserverPolar.Latitude = 1e70 * Deg;
  m.Program.ObserverPolar.Longitude = -3e90 * Deg;
  const auto lines = ResultsFileLines(m.Program, m.Evaluation, "Moon");
  const struct {
    std::size_t Line;
    std::string Head;
    double Value;
  } cases[] = {
      {2, "Position of the location : geogr. latitude  = ", m.Program.ObserverPolar.Latitude / Deg},
      {3, "                           geogr. longitude = ", m.Program.ObserverPolar.Longitude / Deg},
  };
  for (const auto& c : cases) {
    const std::string& line = lines[c.Line];
    ASSERT_EQ(line.substr(0, c.Head.size()), c.Head) << line;
    ASSERT_EQ(line.back(), '\xB0') << line;
    const std::string number = line.substr(c.Head.size(), line.size() - c.Head.size() - 1);
    EXPECT_EQ(number.substr(number.size() - 4), ".000") << number;
    EXPECT_EQ(std::strtod(number.c_str(), nullptr), c.Value) << number;
  }
  EXPECT_EQ(Fixed(-1e100, 7, 1).size(), 1u + 101u + 2u);
  EXPECT_EQ(Fixed(2.5, 7, 1), "    2.5");
}

// A picture placed far off the screen at size 8 lets a circle reach displayed x beyond
// 2^31 / 8: its full-size pixel number no longer fits 32 bits but is written as it is.
TEST(ResultsFile, FullSizePixelsBeyondThirtyTwoBits) {
  Measurement m;
  m.Program.PictureScale = 8;
  m.Evaluation.SavedCircles = {268435556, -268435500, 0, 7, -300000000, 2147483647};
  const auto lines = ResultsFileLines(m.Program, m.Evaluation, "Moon");
  EXPECT_EQ(lines[13], "x = 2147484448, y = -2147484000");
  EXPECT_EQ(lines[15], "x =    0, y =   56");
  EXPECT_EQ(lines[17], "x = -2400000000, y = 17179869176");
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ResultsFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("platefit-results-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_, previous_;
};

TEST_F(ResultsFileOnDisk, WrittenInTheCurrentFolderWithCrLfAndReplaced) {
  Measurement m;
  m.Program.ResultFileName = "Hamburg(GroupA)070320090950UT";
  Program = m.Program;
  Evaluation = m.Evaluation;
  std::ofstream(dir_ / "Hamburg(GroupA)070320090950UT.txt") << "an older measurement, much longer "
                                                                 "than nothing at all\n";
  ASSERT_TRUE(WriteResultsFile("Moon").Ok);
  std::string expected;
  for (const char* line : ExpectedLines) expected += std::string(line) + "\r\n";
  EXPECT_EQ(ReadAll(dir_ / "Hamburg(GroupA)070320090950UT.txt"), expected);
}

TEST_F(ResultsFileOnDisk, NamesAreUtf8OnDisk) {
  const WriteResult r = WriteLinesFile("M\xFCnchen(J\xF6rg)010120002000UT.txt", {"a", "\xB0"});
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(ReadAll(dir_ / "M\xC3\xBCnchen(J\xC3\xB6rg)010120002000UT.txt"), "a\r\n\xB0\r\n");
}

TEST_F(ResultsFileOnDisk, AFileThatCannotBeCreatedIsReportedWithNameAndReason) {
  const WriteResult missingFolder = WriteLinesFile("no-such-folder/x.txt", {"a"});
  EXPECT_FALSE(missingFolder.Ok);
  EXPECT_EQ(missingFolder.Message,
            "Cannot create the results file \"no-such-folder/x.txt\": No such file or directory");
  std::filesystem::create_directory(dir_ / "taken.txt");
  const WriteResult folder = WriteLinesFile("taken.txt", {"a"});
  EXPECT_FALSE(folder.Ok);
  EXPECT_NE(folder.Message.find("\"taken.txt\": Is a directory"), std::string::npos) << folder.Message;
}

}  // namespace
