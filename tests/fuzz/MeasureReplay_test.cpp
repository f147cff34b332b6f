// The seeds and kept inputs of the measurement's fuzz targets (picture_tags, measure_json),
// run through the same checks as the targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef MOON_HAVE_PLATEFIT_COMMAND
#include "fuzz/MeasureChecks.hpp"

namespace fs = std::filesystem;

namespace {

// Takes only regular files lying directly in the target's two folders; subfolders are not
// searched.
std::vector<fs::path> Inputs(const std::string& target) {
  std::vector<fs::path> files;
  for (const char* kind : {"corpus", "regressions"}) {
    const fs::path folder = fs::path(PROJECT_SOURCE_DIR) / "fuzz" / kind / target;
    // A target may lack one of the folders, and directory_iterator would throw on a missing one.
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes failures appear in the same order on each run.
  std::sort(files.begin(), files.end());
  return files;
}

template <typename Check>
void ReplayAll(const std::string& target, Check check) {
  const std::vector<fs::path> files = Inputs(target);
  // Without this, a mistyped target name would pass with nothing checked.
  ASSERT_FALSE(files.empty()) << "no seeds for " << target;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    // An empty result means the input passed; a failure still lets the next files run.
    EXPECT_EQ(check(std::string(std::istreambuf_iterator<char>(in), {})), "") << file.string();
  }
}

}  // namespace

TEST(MeasureReplay, PictureTags) { ReplayAll("picture_tags", CheckPictureTags); }
TEST(MeasureReplay, MeasureJson) { ReplayAll("measure_json", CheckMeasureJson); }
#endif
