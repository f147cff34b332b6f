// Every seed of the fuzz corpora and every input kept from a crash, run through the
// same checks as the fuzz targets, in the ordinary build and in the sanitizer build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/Checks.hpp"

namespace fs = std::filesystem;

namespace {

// The inputs of one target from the given folders of fuzz/, sorted by path.
std::vector<fs::path> Inputs(const std::string& target,
                             std::initializer_list<const char*> kinds = {"corpus", "regressions"}) {
  std::vector<fs::path> files;
  for (const char* kind : kinds) {
    const fs::path folder = fs::path(PROJECT_SOURCE_DIR) / "fuzz" / kind / target;
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

template <typename Check>
void ReplayAll(const std::string& target, Check check,
               std::initializer_list<const char*> kinds = {"corpus", "regressions"}) {
  const std::vector<fs::path> files = Inputs(target, kinds);
  ASSERT_FALSE(files.empty()) << "no seeds for " << target;
  for (const fs::path& file : files) {
    EXPECT_EQ(check(Bytes(file)), "") << file.string();
  }
}

}  // namespace

TEST(Replay, ParseAngle) { ReplayAll("parse_angle", CheckParseAngle); }
TEST(Replay, TextToReal) { ReplayAll("text_to_real", CheckTextToReal); }
TEST(Replay, TextToInteger) { ReplayAll("text_to_integer", CheckTextToInteger); }
TEST(Replay, DualsightSession) { ReplayAll("dualsight_session", CheckDualsightSession); }

#ifdef MOON_HAVE_WINDOW
TEST(Replay, JpegLoad) {
  PreparePictureChecks();
  ReplayAll("jpeg_load", [](const std::string& bytes) { return CheckPictureLoad(bytes, true); });
}
TEST(Replay, BmpLoad) {
  PreparePictureChecks();
  ReplayAll("bmp_load", [](const std::string& bytes) { return CheckPictureLoad(bytes, false); });
}
#endif

// Faults found in code whose owner has not finished yet; the inputs stay in fuzz/open
// until the fault is mended, then move to fuzz/regressions and this test is enabled.
// TextToReal: a long mantissa with a negative exponent that still overflows ("1" and
// 400 zeros, "e-1") is taken as 0, and a fraction below the double range without an
// exponent ("0." and 400 zeros, "1") is rejected, though "1e-401" is taken as 0.
TEST(OpenFaults, DISABLED_TextToRealOutOfRangeDecidedByTheExponentSign) {
  ReplayAll("text_to_real", CheckTextToReal, {"open"});
}
