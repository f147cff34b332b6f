// The README's campaigns beyond two schools, run by the built program on the shipped
// files of examples/network: several schools of one night with one camera clock a
// minute late, and one school's night. The files are made here from the true sky (with
// seeded Gaussian errors of the stated size) and must be the shipped ones byte for byte;
// the program's report must be the shipped one, and its figures must hold against the
// truth. With NETWORK_EXAMPLE_DIR set the files and reports are written there instead
// (examples/network holds them).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

#include "tests/dualsight/NetworkFiles.hpp"
#include "TestSupport.hpp"

namespace fs = std::filesystem;
using namespace network_files;

namespace {

const fs::path Shipped = fs::path(PROJECT_SOURCE_DIR) / "examples" / "network";

struct Picture {
  Site Where;
  double Hours;        // the true instant, UT
  double StatedHours;  // what the camera's clock said
};

struct Campaign {
  std::string Folder;
  std::vector<Picture> Pictures;
  double SigmaPixels;  // the Moon centre's error, one standard deviation (45"/pixel)
  bool Series;
  int Outlier;         // the picture with the wrong clock, -1 for none
};

std::vector<Campaign> Campaigns() {
  const Site madrid{"Madrid", 40.417, -3.704}, nairobi{"Nairobi", -1.286, 36.817},
      reykjavik{"Reykjavik", 64.147, -21.943}, munich{"Munich", 48.137, 11.576};
  Campaign schools{"several-schools", {}, 0.1, false, 3};
  for (const Site& s : {Kiel, Windhoek, madrid, nairobi, reykjavik, Cairo}) {
    schools.Pictures.push_back({s, 20.0, s.Name == std::string("Nairobi") ? 20.0 + 60.0 / 3600.0 : 20.0});
  }
  // Munich, 2009 May 3: the Moon culminates about 20:50 UT; pictures every 30 minutes
  // from 3 hours before to 3 hours after.
  Campaign night{"one-school", {}, 0.03, true, -1};
  for (int k = 0; k <= 12; ++k) {
    const double h = Representable(17.8333 + 0.5 * k);
    night.Pictures.push_back({munich, h, h});
  }
  return {schools, night};
}

std::string FileName(const Picture& p) {
  char buffer[64];
  const double clock = std::round(Clock(p.StatedHours) * 100.0) / 100.0;
  std::snprintf(buffer, sizeof buffer, "%s-%05.2f.txt", p.Where.Name, clock);
  return buffer;
}

int RunProgram(const fs::path& folder, const std::string& args, std::string& out) {
  const fs::path stdoutFile = folder / "stdout";
  const std::string command = "cd '" + folder.string() + "' && '" DUALSIGHT_PROGRAM "' " + args + " </dev/null >'" +
                              stdoutFile.string() + "' 2>&1";
  const int raw = std::system(command.c_str());
  out = ReadFile(stdoutFile.string());
  fs::remove(stdoutFile);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(Campaigns, ShippedFilesAndReportsAreWhatTheTrueSkyGives) {
  const char* write = std::getenv("NETWORK_EXAMPLE_DIR");
  for (const Campaign& c : Campaigns()) {
    const fs::path scratch = fs::temp_directory_path() / ("dualsight-campaign-" + std::to_string(getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    std::mt19937 random(2009);
    std::normal_distribution<double> gauss(0.0, c.SigmaPixels * 45.0 * RadiansPerArcsecond);
    std::string args = c.Series ? "--series" : "";
    for (const Picture& p : c.Pictures) {
      const double e = gauss(random), n = gauss(random);
      const ResultsFile f = FileOf(p.Where, p.Hours, Moved(Photographed(p.Where, p.Hours), e, n), c.SigmaPixels,
                                   true, p.StatedHours);
      const std::string text = FileText(f, "School");
      const std::string name = FileName(p);
      std::ofstream(scratch / name, std::ios::binary) << text;
      if (write) {
        fs::create_directories(fs::path(write) / c.Folder);
        std::ofstream(fs::path(write) / c.Folder / name, std::ios::binary) << text;
      } else {
        EXPECT_EQ(text, ReadFile((Shipped / c.Folder / name).string())) << name;
      }
      args += " '" + name + "'";
    }
    std::string console;
    EXPECT_EQ(RunProgram(scratch, args, console), 0) << console;
    const std::string report = ReadFile((scratch / "network_2009-05-03.txt").string());
    if (write) {
      std::ofstream(fs::path(write) / c.Folder / "network_2009-05-03.txt", std::ios::binary) << report;
      std::ofstream(fs::path(write) / c.Folder / "network_2009-05-03.svg", std::ios::binary)
          << ReadFile((scratch / "network_2009-05-03.svg").string());
    } else {
      EXPECT_TRUE(SameText(report, ReadFile((Shipped / c.Folder / "network_2009-05-03.txt").string()))) << c.Folder;
    }
    // The figures against the truth: the distance at the first picture's instant within
    // twice its sigma (with a wrong clock, the distance without that picture), and the
    // wrong clock found.
    std::smatch m;
    const std::regex distance(std::string(c.Outlier >= 0 ? "without it: " : "") + "rMoon = ([0-9.]+) \xB1 ([0-9.]+) rE");
    ASSERT_TRUE(std::regex_search(report, m, distance)) << report;
    const double r = std::stod(m[1]), sigma = std::stod(m[2]);
    EXPECT_LT(std::fabs(r - TrueMoon(c.Pictures[0].StatedHours).Length), 2.0 * sigma) << c.Folder << ": " << r;
    if (c.Outlier >= 0) {
      const std::string name = c.Pictures[c.Outlier].Where.Name;
      EXPECT_NE(report.find("Outlier: observation " + std::to_string(c.Outlier + 1) + " (" + name + ")"),
                std::string::npos)
          << report;
      const std::regex clock("Warning: the clock of observation " + std::to_string(c.Outlier + 1) +
                             " \\(" + name + "\\) is off by more than 3 sigma: the picture's time seems ([0-9.]+) s late");
      ASSERT_TRUE(std::regex_search(report, m, clock)) << report;
      EXPECT_NEAR(std::stod(m[1]), 60.0, 10.0);
    } else {
      EXPECT_EQ(report.find("Outlier"), std::string::npos) << report;
      EXPECT_EQ(report.find("Warning"), std::string::npos) << report;
    }
    fs::remove_all(scratch);
  }
}

}  // namespace

namespace {

// Two files of different instants are no pair for methods 3 and 4: they go to the least
// squares, and only its report and picture are written.
TEST(Campaigns, TwoFilesOfDifferentInstantsGiveTheNetworkReport) {
  const fs::path scratch = fs::temp_directory_path() / ("dualsight-two-instants-" + std::to_string(getpid()));
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  const fs::path schools = Shipped / "several-schools";
  std::string console;
  EXPECT_EQ(RunProgram(scratch, "'" + (schools / "Kiel-20.00.txt").string() + "' '" +
                                    (schools / "Nairobi-20.01.txt").string() + "'",
                       console),
            0)
      << console;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(scratch)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"network_2009-05-03.svg", "network_2009-05-03.txt"}));
  const std::string report = ReadFile((scratch / "network_2009-05-03.txt").string());
  EXPECT_EQ(report.substr(0, report.find("\r\n")),
            "2 topocentric observations of the moon, common instant 05/03/2009, 20.0000 UT");
  EXPECT_NE(console.find("Observation 2: School, Nairobi, 05/03/2009, 20.0100 UT"), std::string::npos) << console;
  fs::remove_all(scratch);
}

}  // namespace
