// platefit's pictures under faults: a picture that disappears between the question and
// the load, arithmetic-coded data that ends early, headers that claim pictures too large
// for memory (refused before anything of that size is taken), a picture that passes the
// limits when there is no memory left for it, and screen pictures that cannot be written
// (folder is a file, full disk).
#ifdef MOON_HAVE_WINDOW

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/Checks.hpp"
#include "window/MainWindow.hpp"
#include "window/Drawing.hpp"
#include "window/TextTerminal.hpp"

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
#define MOON_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOON_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

const fs::path Seeds = fs::path(PROJECT_SOURCE_DIR) / "fuzz" / "corpus";

// A small picture file of the seeds with the size fields of its header replaced.
std::string JpegClaiming(std::uint16_t width, std::uint16_t height) {
  std::string jpeg = Bytes(Seeds / "jpeg_load" / "baseline.jpg");
  const std::size_t frame = jpeg.find("\xFF\xC0");
  EXPECT_NE(frame, std::string::npos);
  jpeg[frame + 5] = char(height >> 8), jpeg[frame + 6] = char(height & 0xFF);
  jpeg[frame + 7] = char(width >> 8), jpeg[frame + 8] = char(width & 0xFF);
  return jpeg;
}

std::string BmpClaiming(std::int32_t width, std::int32_t height) {
  std::string bmp = Bytes(Seeds / "bmp_load" / "rgb24.bmp");
  for (int i = 0; i < 4; ++i) {
    bmp[18 + i] = char((std::uint32_t(width) >> (8 * i)) & 0xFF);
    bmp[22 + i] = char((std::uint32_t(height) >> (8 * i)) & 0xFF);
  }
  return bmp;
}

class PictureFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    PreparePictureChecks();
    Screen.DialogLanguage = Language::English;  // the messages below are the English ones
    dir = fs::temp_directory_path() / ("moon-picture-faults-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    SetErrorMessageHook([this](const std::string& text) { messages.push_back(text); });
  }
  void TearDown() override {
    SetErrorMessageHook(nullptr);
    fs::remove_all(dir);
  }
  fs::path dir;
  std::vector<std::string> messages;
};

TEST_F(PictureFaults, APictureThatDisappearsAfterTheQuestionFailsWithItsNameAndReason) {
  struct Case {
    const char* file;
    const char* seed;
    bool jpeg;
    const char* reason;
  };
  for (const Case& c : {Case{"gone.jpg", "jpeg_load/baseline.jpg", true, "No such file or directory"},
                        Case{"gone.bmp", "bmp_load/rgb24.bmp", false, "No such file or directory"}}) {
    SCOPED_TRACE(c.file);
    messages.clear();
    const std::string path = (dir / c.file).string();
    Put(path, Bytes(Seeds / c.seed));
    ASSERT_TRUE(ShowPicture(path, 0, 0, c.jpeg, 1));
    ASSERT_TRUE(FileExists(path));  // the question's test
    fs::remove(path);
    EXPECT_FALSE(ShowPicture(path, 0, 0, c.jpeg, 1));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot load the picture " + path + ": " + c.reason);
    EXPECT_EQ(KeptPictureSize(c.jpeg).Width, 0) << "the old picture is not drawn as the new one";
    // In a German session the message is German; the system's reason stays, in quotes.
    Screen.DialogLanguage = Language::German;
    EXPECT_FALSE(ShowPicture(path, 0, 0, c.jpeg, 1));
    Screen.DialogLanguage = Language::English;
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "Das Bild " + path + " kann nicht geladen werden: \"" + c.reason + "\"");
  }
}

// An arithmetic-coded scan that meets the end marker early: the decoder would make up
// the rest of the picture without a word, and on a large header for seconds.
TEST_F(PictureFaults, ArithmeticCodedDataThatEndsEarlyIsRefusedAtEveryScale) {
  const std::string path = (dir / "short.jpg").string();
  std::string jpeg = Bytes(Seeds / "jpeg_load" / "arithmetic.jpg");
  const std::size_t frame = jpeg.find("\xFF\xC9");
  ASSERT_NE(frame, std::string::npos);
  jpeg.replace(frame + 5, 4, "\x07\xD0\x07\xD0");  // 2000 x 2000 pixels
  Put(path, jpeg);
  for (const int scale : {1, 2, 4, 8}) {
    SCOPED_TRACE(scale);
    messages.clear();
    EXPECT_FALSE(ShowPicture(path, 0, 0, true, scale));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot load the picture " + path + ": the picture data ends early");
  }
}

struct OversizedCase {
  const char* name;
  bool jpeg;
  std::string bytes;
  int scale;
  const char* size;  // as the message gives it
};

// The OS/2 form of the header: 12 bytes, 16-bit width and height, 24 bits a pixel.
std::string Os2BmpClaiming(std::uint16_t width, std::uint16_t height) {
  std::string bmp = "BM" + std::string(12, '\0') + std::string(12, '\0') + std::string(16, '\x40');
  bmp[10] = 26;  // the pixels follow the headers
  bmp[14] = 12;
  bmp[18] = char(width & 0xFF), bmp[19] = char(width >> 8);
  bmp[20] = char(height & 0xFF), bmp[21] = char(height >> 8);
  bmp[22] = 1, bmp[24] = 24;
  return bmp;
}

std::vector<OversizedCase> OversizedCases() {
  return {
      {"JPEG 60000 x 60000 at 1/1", true, JpegClaiming(60000, 60000), 1, "60000 x 60000"},
      {"JPEG 60000 x 60000 at 1/2", true, JpegClaiming(60000, 60000), 2, "30000 x 30000"},
      {"JPEG wider than 30000", true, JpegClaiming(30001, 8), 1, "30001 x 8"},
      {"JPEG just over 1 GiB", true, JpegClaiming(16385, 16384), 1, "16385 x 16384"},
      {"BMP 100000 x 100000", false, BmpClaiming(100000, 100000), 1, "100000 x 100000"},
      {"BMP taller than 30000, top-down", false, BmpClaiming(4, -30001), 1, "4 x 30001"},
      {"BMP just over 1 GiB", false, BmpClaiming(16384, 16385), 1, "16384 x 16385"},
      {"BMP with the OS/2 header, 65535 x 65535", false, Os2BmpClaiming(65535, 65535), 1, "65535 x 65535"},
  };
}

TEST_F(PictureFaults, HeadersClaimingTooLargeAPictureAreRefusedWithItsSize) {
  for (const OversizedCase& c : OversizedCases()) {
    SCOPED_TRACE(c.name);
    messages.clear();
    const std::string path = (dir / (c.jpeg ? "big.jpg" : "big.bmp")).string();
    Put(path, c.bytes);
    EXPECT_FALSE(ShowPicture(path, 0, 0, c.jpeg, c.scale));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot load the picture " + path + ": the picture of " + c.size +
                               " pixels is too large");
  }
}

// A file that ends inside the 40-byte header, whatever sizes its first bytes claim, is
// refused before anything is decoded (the fuzzer found one that took over 4 GB).
TEST_F(PictureFaults, ABmpEndingInsideItsHeaderIsTruncated) {
  const std::string path = (dir / "cut.bmp").string();
  for (const std::size_t length : {26u, 35u, 53u}) {
    SCOPED_TRACE(length);
    messages.clear();
    Put(path, BmpClaiming(1180264352, 79672).substr(0, length));
    EXPECT_FALSE(ShowPicture(path, 0, 0, false, 1));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot load the picture " + path + ": the file is truncated");
  }
}

#ifndef MOON_ADDRESS_SANITIZER
// With the address space held to what the process uses now plus 256 MiB, a loader that
// took the claimed picture's memory first would fail for want of memory instead; and a
// picture within the limits that finds no memory fails with a message, not a crash.
// (The address sanitizer reserves far more address space than that, so not under it.)
TEST_F(PictureFaults, NothingOfTheClaimedSizeIsTakenAndMissingMemoryIsAMessage) {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  statm >> pages;
  ASSERT_GT(pages, 0);
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &previous), 0);
  rlimit tight = previous;
  tight.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);

  std::vector<std::string> seen;
  for (const OversizedCase& c : OversizedCases()) {
    messages.clear();
    const std::string path = (dir / (c.jpeg ? "big.jpg" : "big.bmp")).string();
    Put(path, c.bytes);
    ShowPicture(path, 0, 0, c.jpeg, c.scale);
    seen.push_back(messages.empty() ? std::string("no message") : messages[0]);
  }
  messages.clear();
  const std::string path = (dir / "large.jpg").string();
  Put(path, JpegClaiming(12000, 12000));  // 576 MB decoded: within the limits
  const bool loaded = ShowPicture(path, 0, 0, true, 1);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &previous), 0);

  const std::vector<OversizedCase> cases = OversizedCases();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string big = (dir / (cases[i].jpeg ? "big.jpg" : "big.bmp")).string();
    EXPECT_EQ(seen[i], "Cannot load the picture " + big + ": the picture of " + cases[i].size +
                           " pixels is too large")
        << cases[i].name;
  }
  EXPECT_FALSE(loaded);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "Cannot load the picture " + path + ": not enough memory for 12000 x 12000 pixels");
}
#endif

TEST_F(PictureFaults, AScreenPictureBelowARegularFileNamesTheFileAndTheReason) {
  Put(dir / "plain-file", "x");
  const std::string file = (dir / "plain-file" / "platefit01.bmp").string();
  EXPECT_FALSE(SaveScreenRegion(file, 0, 0, 99, 99));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Cannot write the screen picture " + file + ": Not a directory");
}

TEST_F(PictureFaults, AScreenPictureOnAFullDiskNamesTheFileAndTheReason) {
  // A name that leads to /dev/full is replaced by the whole bitmap, not written through.
  fs::create_symlink("/dev/full", dir / "platefit01.bmp");
  const std::string file = (dir / "platefit01.bmp").string();
  ASSERT_TRUE(SaveScreenRegion(file, 0, 0, 99, 99));
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(fs::file_size(file), 54u + 100u * 100u * 3u);
  fs::remove(file);
  FileSystemCalls full = SystemFileCalls();
  full.Write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; };
  EXPECT_FALSE(SaveScreenRegion(file, 0, 0, 99, 99, full));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Cannot write the screen picture " + file + ": No space left on device");
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace

#endif
