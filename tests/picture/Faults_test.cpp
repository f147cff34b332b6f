// Formats named from the content, malformed files of every format, the size limits
// checked before decoding, and the windows of grey values the centring reads.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "PictureFiles.hpp"
#include "picture/FitsPicture.hpp"
#include "picture/Picture.hpp"
#include "picture/PictureFormat.hpp"
#include "picture/RawPicture.hpp"
#include "picture/PictureFile.hpp"

namespace fs = std::filesystem;
using namespace picturefiles;

namespace {

const std::uint8_t* Data(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

double Flat(int x, int y, int c) { return double((x * 7 + y * 3 + c) % 200); }

std::string GoodPng() { return Png(30, 20, 0, 16, Flat); }
std::string GoodTiff() { return TiffPicture(30, 20, 1, 16, Flat); }
std::string GoodFits() { return Fits({30, 20}, 16, Flat); }
std::string GoodDng() {
  const std::uint32_t neutral[3] = {1000000, 1000000, 1000000};
  return Dng(30, 24, [](int x, int y) { return 1000 + x + y; }, neutral);
}

// Replaces the text at the first place it occurs.
std::string With(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}
// Sets a 32-bit little-endian number at a byte offset.
std::string WithLittle32(std::string s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = char(v >> (8 * i));
  return s;
}
// PNG with another width in IHDR (and a mended checksum).
std::string PngOfWidth(std::uint32_t width) {
  std::string s = GoodPng();
  for (int i = 0; i < 4; ++i) s[16 + std::size_t(i)] = char(width >> (8 * (3 - i)));
  const std::uint32_t crc = crc32(0, Data(s) + 12, 17);
  for (int i = 0; i < 4; ++i) s[29 + std::size_t(i)] = char(crc >> (8 * (3 - i)));
  return s;
}

TEST(Formats, FoundFromTheContentNotTheName) {
  struct Row { const char* Name; std::string Bytes; PictureFormat Want; };
  const std::vector<Row> rows = {
      {"jpeg", "\xFF\xD8\xFF\xE0rest", PictureFormat::Jpeg},
      {"bmp", "BM\x36\0\0\0", PictureFormat::Bmp},
      {"png", GoodPng(), PictureFormat::Png},
      {"tiff", GoodTiff(), PictureFormat::Tiff},
      {"big-endian tiff", std::string("MM\0*\0\0\0\x08\0\0", 10), PictureFormat::Tiff},
      {"fits", GoodFits(), PictureFormat::Fits},
      {"dng", GoodDng(), PictureFormat::CameraRaw},
      {"cr2", std::string("II*\0\x10\0\0\0CR\x02\0", 12), PictureFormat::CameraRaw},
      {"tiff with sub-directories (NEF, ARW)",
       Tiff({{256, 4, {1}, ""}, {273, 4, {0}, ""}, {330, 4, {0}, ""}}, "x"), PictureFormat::CameraRaw},
      {"tiff with a camera's compression (PEF)",
       Tiff({{256, 4, {1}, ""}, {259, 3, {65535}, ""}, {273, 4, {0}, ""}}, "x"), PictureFormat::CameraRaw},
      {"cr3", std::string("\0\0\0\x18" "ftypcrx \0\0\0\x01", 16), PictureFormat::CameraRaw},
      {"raf", "FUJIFILMCCD-RAW 0201", PictureFormat::CameraRaw},
      {"orf", "IIRO\x08\0\0\0", PictureFormat::CameraRaw},
      {"text", "hello", PictureFormat::Unknown},
      {"empty", "", PictureFormat::Unknown},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(FindPictureFormat(Data(r.Bytes), r.Bytes.size()), r.Want) << r.Name;
  }
  // A PNG named .jpg is a PNG, and loads as one.
  const fs::path file = fs::temp_directory_path() / "moon-faults-named.jpg";
  Put(file, GoodPng());
  EXPECT_EQ(FindPictureFormat(file.string()), PictureFormat::Png);
  EXPECT_STREQ(PictureFormatName(FindPictureFormat(file.string())), "PNG");
  Picture p;
  EXPECT_EQ(LoadPictureOfFormat(file.string(), FindPictureFormat(file.string()), 2, p), "");
  EXPECT_EQ(p.Width, 30);
  fs::remove(file);
  EXPECT_EQ(FindPictureFormat((fs::temp_directory_path() / "moon-faults-missing.png").string()),
            PictureFormat::Unknown);
}

struct Fault {
  const char* Name;
  PictureFormat Format;
  std::string Bytes;
  std::string Problem;  // the exact problem, or empty for any
};

std::vector<Fault> Faults() {
  const std::string png = GoodPng(), tiff = GoodTiff(), fits = GoodFits(), dng = GoodDng();
  return {
      {"png cut in its data", PictureFormat::Png, png.substr(0, png.size() / 2), ""},
      {"png signature only", PictureFormat::Png, png.substr(0, 8), ""},
      {"png with a broken header checksum", PictureFormat::Png, With(png, "IHDR", "IHDr"), ""},
      {"png of 40000 pixels width", PictureFormat::Png, PngOfWidth(40000),
       "the picture of 40000 x 20 pixels is too large"},
      {"tiff cut in its pixels", PictureFormat::Tiff, tiff.substr(0, tiff.size() - 300), ""},
      {"tiff whose directory lies beyond the end", PictureFormat::Tiff, WithLittle32(tiff, 4, 1u << 30), ""},
      {"tiff of 40000 pixels width", PictureFormat::Tiff, WithLittle32(tiff, 10 + 8, 40000),
       "the picture of 40000 x 20 pixels is too large"},
      {"fits without END", PictureFormat::Fits, With(fits, "END     ", "ENX     "), ""},
      {"fits cut in its data", PictureFormat::Fits, fits.substr(0, 2880 + 600), ""},
      {"fits header only", PictureFormat::Fits, fits.substr(0, 2000), ""},
      {"fits of 40000 pixels width", PictureFormat::Fits,
       With(fits, "NAXIS1  =                   30", "NAXIS1  =                40000"),
       "the picture of 40000 x 20 pixels is too large"},
      {"fits of 30000 x 30000 pixels (over 1 GiB)", PictureFormat::Fits,
       With(With(fits, "NAXIS1  =                   30", "NAXIS1  =                30000"),
            "NAXIS2  =                   20", "NAXIS2  =                30000"),
       "the picture of 30000 x 30000 pixels is too large"},
      {"fits of one axis", PictureFormat::Fits, Fits({30}, 16, Flat), "the FITS image has fewer than two axes"},
      {"fits of BITPIX 12", PictureFormat::Fits, With(fits, "BITPIX  =                   16", "BITPIX  =                   12"), ""},
      {"fits without data or extension", PictureFormat::Fits,
       With(fits, "NAXIS   =                    2", "NAXIS   =                    0"), "the FITS file holds no picture"},
      {"dng cut in its mosaic", PictureFormat::CameraRaw, dng.substr(0, dng.size() / 2), ""},
      {"dng header only", PictureFormat::CameraRaw, dng.substr(0, 40), ""},
      {"dng of 40000 pixels width", PictureFormat::CameraRaw, WithLittle32(dng, 10 + 12 + 8, 40000), ""},
      {"raw of no known camera", PictureFormat::CameraRaw, "FUJIFILMCCD-RAW 0201 nothing", ""},
      {"jpeg to the picture decoders", PictureFormat::Jpeg, "\xFF\xD8\xFF", "not a PNG, TIFF, FITS or camera raw file"},
  };
}

TEST(Faults, EveryMalformedFileGivesItsProblemAndNoPicture) {
  for (const Fault& f : Faults()) {
    for (const bool fromFile : {false, true}) {
      SCOPED_TRACE(std::string(f.Name) + (fromFile ? " (file)" : " (memory)"));
      const fs::path file = fs::temp_directory_path() / "moon-faults-picture";
      Put(file, f.Bytes);
      Picture p;
      p.Width = 5;  // a picture from before must not survive
      p.Grey.assign(25, 1.0f);
      const auto start = std::chrono::steady_clock::now();
      const std::string problem = fromFile ? LoadPictureOfFormat(file.string(), f.Format, 1, p)
                                           : LoadPictureOfFormat(Data(f.Bytes), f.Bytes.size(), f.Format, 1, p);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      fs::remove(file);
      EXPECT_FALSE(problem.empty());
      if (!f.Problem.empty()) {
        EXPECT_EQ(problem, f.Problem);
      }
      EXPECT_EQ(problem.find('\n'), std::string::npos);
      EXPECT_EQ(p.Width, 0);
      EXPECT_EQ(p.Height, 0);
      EXPECT_TRUE(p.Grey.empty());
      EXPECT_TRUE(p.Display.empty());
      // A size refused before decoding takes no time to refuse.
      if (f.Problem.find("too large") != std::string::npos) {
        EXPECT_LT(seconds, 0.5);
      }
      EXPECT_EQ(PictureLoadMessage("Mond 1.fits", problem), "Cannot load the picture Mond 1.fits: " + problem);
    }
  }
}

TEST(Faults, MissingFileNamesTheReason) {
  const std::string missing = (fs::temp_directory_path() / "moon-faults-none.fits").string();
  for (const PictureFormat f : {PictureFormat::Png, PictureFormat::Fits, PictureFormat::CameraRaw}) {
    Picture p;
    EXPECT_NE(LoadPictureOfFormat(missing, f, 1, p), "") << PictureFormatName(f);
    EXPECT_EQ(p.Width, 0);
  }
}

TEST(Faults, SizeLimits) {
  struct Row { std::int64_t W, H; int Bytes; std::string Want; };
  const std::vector<Row> rows = {
      {30000, 8000, 4, ""},
      {30001, 10, 4, "the picture of 30001 x 10 pixels is too large"},
      {10, 30001, 4, "the picture of 10 x 30001 pixels is too large"},
      {16384, 16384, 4, ""},                 // exactly 1 GiB of grey values
      {16384, 16385, 4, "the picture of 16384 x 16385 pixels is too large"},
      {16384, 8192, 8, ""},                  // 16-bit colour buffer of 1 GiB
      {16384, 8193, 8, "the picture of 16384 x 8193 pixels is too large"},
      {0, 10, 4, "the picture has no pixels"},
  };
  for (const Row& r : rows) EXPECT_EQ(CheckPictureSize(r.W, r.H, r.Bytes), r.Want) << r.W << " x " << r.H;
}

TEST(GreyWindow, ReadsFullPixelsAndNaNOutside) {
  const std::string bytes = Fits({7, 5}, 16, [](int x, int y, int) { return 100 * y + x; });
  Picture p;
  ASSERT_EQ(LoadFitsPicture(Data(bytes), bytes.size(), 4, p), "");
  float window[4 * 3];
  CopyGreyWindow(p, 5, -1, 4, 3, window);
  const float n = std::nanf("");
  const float want[4 * 3] = {n, n, n, n, 5, 6, n, n, 105, 106, n, n};
  for (int i = 0; i < 12; ++i) {
    if (std::isnan(want[i])) {
      EXPECT_TRUE(std::isnan(window[i])) << i;
    } else {
      EXPECT_EQ(window[i], want[i]) << i;
    }
  }
  EXPECT_EQ(GreyAt(p, 6, 4), 406.0f);
  EXPECT_TRUE(std::isnan(GreyAt(p, 7, 0)));
  EXPECT_TRUE(std::isnan(GreyAt(p, 0, -1)));
}

}  // namespace
