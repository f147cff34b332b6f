// Every seed of the fuzz corpora and every input kept from a crash or a broken property
// (fuzz/regressions), run through the same checks as the fuzz targets, in the ordinary
// build and in the sanitizer build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/Checks.hpp"

namespace fs = std::filesystem;

namespace {

// The inputs of one target: its seeds and its regression files, sorted by path.
std::vector<fs::path> Inputs(const std::string& target) {
  std::vector<fs::path> files;
  for (const char* kind : {"corpus", "regressions"}) {
    const fs::path folder = fs::path(PROJECT_SOURCE_DIR) / "fuzz" / kind / target;
    // A target with no regressions yet has no such folder; skipping it avoids the exception
    // directory_iterator throws for a missing path.
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  // Full paths are compared, so with the same root the corpus files come before the regressions.
  std::sort(files.begin(), files.end());
  return files;
}

std::string Bytes(const fs::path& path) {
  // Binary mode and the unformatted iterator keep line ends, whitespace and zero bytes as they
  // are. A file that cannot be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Check is any callable that takes a file's bytes and returns text comparable with "", so plain
// functions and lambdas both fit.
template <typename Check>
void ReplayAll(const std::string& target, Check check) {
  const std::vector<fs::path> files = Inputs(target);
  // Stops this replay at once, since a loop over no files would count as a pass.
  ASSERT_FALSE(files.empty()) << "no seeds for " << target;
  for (const fs::path& file : files) {
    EXPECT_EQ(check(Bytes(file)), "") << file.string();
  }
}

}  // namespace

// In each test the first argument is the folder name below corpus and regressions, so renaming a
// folder means changing it here too.
TEST(Replay, ParseAngle) { ReplayAll("parse_angle", CheckParseAngle); }
TEST(Replay, TextToReal) { ReplayAll("text_to_real", CheckTextToReal); }
TEST(Replay, TextToInteger) { ReplayAll("text_to_integer", CheckTextToInteger); }
TEST(Replay, DualsightSession) { ReplayAll("dualsight_session", CheckDualsightSession); }
TEST(Replay, ResultsFile) { ReplayAll("results_file", CheckResultsFile); }
TEST(Replay, ResultsSet) { ReplayAll("results_set", CheckResultsSet); }
#ifdef MOON_HAVE_SOLVE
TEST(Replay, StarCatalogue) { ReplayAll("star_catalogue", CheckStarCatalogue); }
#endif
#ifdef MOON_HAVE_PLATEFIT
TEST(Replay, CommandLine) { ReplayAll("command_line", CheckCommandLines); }
#endif

#ifdef MOON_HAVE_WINDOW
TEST(Replay, JpegLoad) {
  // Done once, ahead of the first file, not for each input.
  PreparePictureChecks();
  // ReplayAll passes only the bytes, so the lambda fixes the second argument: true here, false for
  // BMP.
  ReplayAll("jpeg_load", [](const std::string& bytes) { return CheckPictureLoad(bytes, true); });
}
TEST(Replay, BmpLoad) {
  PreparePictureChecks();
  ReplayAll("bmp_load", [](const std::string& bytes) { return CheckPictureLoad(bytes, false); });
}
TEST(Replay, FitsLoad) {
  ReplayAll("fits_load", [](const std::string& b) { return CheckDecodedPicture(b, PictureFormat::Fits); });
}
// Same format as FitsLoad, but with its own inputs and the file variant of the check.
TEST(Replay, FitsFile) {
  ReplayAll("fits_file", [](const std::string& b) { return CheckDecodedPictureFile(b, PictureFormat::Fits); });
}
TEST(Replay, PngTiffLoad) {
  PreparePictureChecks();
  // Every input in this folder is checked with PictureFormat::Png, whatever its file extension.
  ReplayAll("png_tiff_load", [](const std::string& b) { return CheckDecodedPicture(b, PictureFormat::Png); });
}
TEST(Replay, RawLoad) {
  ReplayAll("raw_load", [](const std::string& b) { return CheckDecodedPicture(b, PictureFormat::CameraRaw); });
}
#endif
