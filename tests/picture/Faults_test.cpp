// Formats named from the content, malformed files of every format, the size limits
// checked before decoding, and the windows of grey values the centring reads.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>

#include <omp.h>

#include "PictureFiles.hpp"
#include "picture/FitsPicture.hpp"
#include "picture/FitsPictureDecoding.hpp"
#include "picture/IsolatedDecoding.hpp"
#include "picture/Picture.hpp"
#include "picture/PictureFormat.hpp"
#include "picture/RawPicture.hpp"
#include "picture/PictureFile.hpp"

namespace fs = std::filesystem;
using namespace picturefiles;

namespace {

// The pointer looks into the string's own bytes, so the string must outlive every use of it.
const std::uint8_t* Data(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// Values stay between 0 and 199, so they fit a sample of 8 or 16 bits without wrapping; pixel (29,
// 19) gives 260 % 200 = 60.
double Flat(int x, int y, int c) { return double((x * 7 + y * 3 + c) % 200); }

// The 30 x 20 size is shared by the PNG, TIFF and FITS files, and Faults() depends on it: it
// searches for the FITS cards holding 30 and 20 and expects "40000 x 20" in the problems.
std::string GoodPng() { return Png(30, 20, 0, 16, Flat); }
std::string GoodTiff() { return TiffPicture(30, 20, 1, 16, Flat); }
std::string GoodFits() { return Fits({30, 20}, 16, Flat); }
// 24 rows instead of 20, because LibRaw refuses a raw picture under 22 x 22 pixels, and the
// undamaged file has to be acceptable.
std::string GoodDng() {
  const std::uint32_t neutral[3] = {1000000, 1000000, 1000000};
  return Dng(30, 24, [](int x, int y) { return 1000 + x + y; }, neutral);
}

// Replaces the text at the first place it occurs.
std::string With(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  // Text that is not found leaves the file intact; the fault test would then fail, because a good
  // file gives no problem. In a FITS header both texts need the same length, or the later cards
  // lose their 80-character places.
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}
// Sets a 32-bit little-endian number at a byte offset.
std::string WithLittle32(std::string s, std::size_t at, std::uint32_t v) {
  // Lowest byte first. The four bytes must already exist, as the index is not checked.
  for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = char(v >> (8 * i));
  return s;
}
// PNG with another width in IHDR (and a mended checksum).
std::string PngOfWidth(std::uint32_t width) {
  std::string s = GoodPng();
  // The width lies at byte 16, after the 8-byte signature, the chunk length and the chunk type,
  // highest byte first: 40000 is written as 00 00 9C 40.
  for (int i = 0; i < 4; ++i) s[16 + std::size_t(i)] = char(width >> (8 * (3 - i)));
  // The checksum covers the type and the 13 header bytes, 17 in all from byte 12, so it ends at
  // byte 29, where the sum is stored. It must be computed after the width is changed; with the old
  // sum the file would be faulty for its checksum as well as its size.
  const std::uint32_t crc = crc32(0, Data(s) + 12, 17);
  for (int i = 0; i < 4; ++i) s[29 + std::size_t(i)] = char(crc >> (8 * (3 - i)));
  return s;
}

TEST(Formats, FoundFromTheContentNotTheName) {
  struct Row { const char* Name; std::string Bytes; PictureFormat Want; };
  // A string made from a bare literal ends at the first zero byte, so rows that need the bytes
  // behind one give a length. The cr3 literal is split because the f of ftyp would otherwise be
  // read as part of \x18. The tiff, dng, cr2, NEF and PEF rows all start with II*, so those bytes
  // alone cannot decide between TIFF and camera raw.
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
  // At size 2 the display is 15 pixels wide, but Width remains that of the full picture.
  EXPECT_EQ(LoadPictureOfFormat(file.string(), FindPictureFormat(file.string()), 2, p), "");
  EXPECT_EQ(p.Width, 30);
  fs::remove(file);
  // A file that cannot be opened gives Unknown, the same answer as unrecognised content.
  EXPECT_EQ(FindPictureFormat((fs::temp_directory_path() / "moon-faults-missing.png").string()),
            PictureFormat::Unknown);
}

// Format goes straight to the loader without FindPictureFormat, so damaged bytes still reach the
// decoder they are meant for.
struct Fault {
  const char* Name;
  PictureFormat Format;
  std::string Bytes;
  std::string Problem;  // the exact problem, or empty for any
};

std::vector<Fault> Faults() {
  // In the TIFF files byte 4 holds the directory's offset, 8. After a 2-byte count the 12-byte
  // entries start at 10, each with its value 8 bytes in. The width is the first entry of the TIFF
  // (10 + 8) and the second of the DNG (10 + 12 + 8); adding a tag before it in the writers moves
  // these offsets.
  const std::string png = GoodPng(), tiff = GoodTiff(), fits = GoodFits(), dng = GoodDng();
  // The FITS header fills one block of 2880 bytes and the pixels take 30 * 20 * 2 = 1200, so the
  // cut at 2880 + 600 keeps half of them. The 30000 x 30000 picture passes the limit for one side
  // and fails on the total, 3.6 GB at 4 bytes a pixel.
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
      // A size refused before decoding is refused at once: decoding the claimed pictures
      // (up to 900 M pixels) would take far longer than this bound, which leaves room for
      // starting the decoder helper on a machine busy with other work.
      if (f.Problem.find("too large") != std::string::npos) {
        EXPECT_LT(seconds, 5.0);
      }
      EXPECT_EQ(PictureLoadMessage("Mond 1.fits", problem), "Cannot load the picture Mond 1.fits: " + problem);
    }
  }
}

TEST(Faults, MissingFileNamesTheReason) {
  const std::string missing = (fs::temp_directory_path() / "moon-faults-none.fits").string();
  // The format is given, not found, since a missing file would be found as Unknown.
  for (const PictureFormat f : {PictureFormat::Png, PictureFormat::Fits, PictureFormat::CameraRaw}) {
    Picture p;
    EXPECT_NE(LoadPictureOfFormat(missing, f, 1, p), "") << PictureFormatName(f);
    EXPECT_EQ(p.Width, 0);
  }
}

TEST(Faults, SizeLimits) {
  struct Row { std::int64_t W, H; int Bytes; std::string Want; };
  // Bytes is the size of one pixel in the buffer. A side of 30000 is still allowed, and so is a
  // total of exactly 1 GiB: 16384 * 16384 * 4 and 16384 * 8192 * 8 are both 2^30, and one more row
  // is refused.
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
  // Each value spells its own place, 100 * y + x, so a shifted or swapped read shows at once.
  const std::string bytes = Fits({7, 5}, 16, [](int x, int y, int) { return 100 * y + x; });
  Picture p;
  // Size 4 shrinks the display; the window below must still come from the full-resolution values.
  ASSERT_EQ(LoadFitsPicture(Data(bytes), bytes.size(), 4, p), "");
  float window[4 * 3];
  // The window starts at column 5, row -1 and is 4 wide and 3 high. Its first row lies above the
  // picture, and its last two columns, 7 and 8, lie to the right of it.
  CopyGreyWindow(p, 5, -1, 4, 3, window);
  const float n = std::nanf("");
  const float want[4 * 3] = {n, n, n, n, 5, 6, n, n, 105, 106, n, n};
  for (int i = 0; i < 12; ++i) {
    // NaN is unequal even to itself, so it needs its own test.
    if (std::isnan(want[i])) {
      EXPECT_TRUE(std::isnan(window[i])) << i;
    } else {
      EXPECT_EQ(window[i], want[i]) << i;
    }
  }
  EXPECT_EQ(GreyAt(p, 6, 4), 406.0f);
  // With rows stored one after another, an unchecked read at (7, 0) would return 100, the value of
  // pixel (0, 1), instead of NaN.
  EXPECT_TRUE(std::isnan(GreyAt(p, 7, 0)));
  EXPECT_TRUE(std::isnan(GreyAt(p, 0, -1)));
}

// The FITS file of a hostile BLANK card: SIMPLE, BITPIX 16, NAXIS 2 (4 x 3), "BLANK   = "
// and quotes, END, then 2880 zero bytes of data.
std::string FitsWithBlankOfQuotes(int quotes) {
  std::string header = Card("SIMPLE", "T") + Card("BITPIX", "16") + Card("NAXIS", "2") +
                       Card("NAXIS1", "4") + Card("NAXIS2", "3");
  std::string blank = "BLANK   = " + std::string(std::size_t(quotes), '\'');
  blank.resize(80, ' ');
  header += blank + Card("END", "");
  PadTo2880(header, ' ');
  return header + std::string(2880, '\0');
}

const fs::path FitsSeeds = fs::path(PROJECT_SOURCE_DIR) / "fuzz" / "corpus" / "fits_load";
const fs::path FitsRegressions = fs::path(PROJECT_SOURCE_DIR) / "fuzz" / "regressions" / "fits_load";

// No child of this process is left running or unreaped.
bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

// Files that made CFITSIO overflow a buffer or read a compressed tile past its end, when it
// ran in the program's own process: now a picture or one line of problem, and the program
// goes on.
TEST(Hostile, FitsFilesThatCrashedTheLibraryGiveAProblemOrAPicture) {
  struct Row {
    const char* Name;
    std::string Bytes;
    std::string Problem;  // empty: the picture loads, 4 x 3 zeros; "any": one line of problem
  };
  const std::vector<Row> rows = {
      {"BLANK of 30 quotes", FitsWithBlankOfQuotes(30), ""},
      {"BLANK of 40 quotes", FitsWithBlankOfQuotes(40), ""},
      {"BLANK of quotes to the card's end", FitsWithBlankOfQuotes(70), ""},
      // Read past its end, the tile crashes the decoder or not, as the memory beyond lies.
      {"Rice tile with one byte changed", Bytes(FitsRegressions / "rice-tile-one-byte-changed"), "any"},
      // CFITSIO divides by the tile's width: the decoder ends by SIGFPE.
      {"Rice tiles of width 0", Bytes(FitsRegressions / "rice-tile-width-zero"),
       "the FITS decoder failed on this file"},
  };
  for (const Row& r : rows) {
    ASSERT_FALSE(r.Bytes.empty()) << r.Name;
    for (const bool fromFile : {false, true}) {
      SCOPED_TRACE(std::string(r.Name) + (fromFile ? " (file)" : " (memory)"));
      const fs::path file = fs::temp_directory_path() / ("moon-hostile-" + std::to_string(getpid()) + ".fits");
      Put(file, r.Bytes);
      Picture p;
      const std::string problem = fromFile ? LoadFitsPicture(file.string(), 1, p)
                                           : LoadFitsPicture(Data(r.Bytes), r.Bytes.size(), 1, p);
      fs::remove(file);
      if (r.Problem == "any") {
        EXPECT_FALSE(problem.empty());
        EXPECT_EQ(problem.find('\n'), std::string::npos);
      } else {
        EXPECT_EQ(problem, r.Problem);
      }
      if (r.Problem.empty()) {
        EXPECT_EQ(p.Width, 4);
        EXPECT_EQ(p.Height, 3);
        EXPECT_EQ(p.Grey, std::vector<float>(12, 0.0f));
      } else {
        EXPECT_EQ(p.Width, 0);
        EXPECT_TRUE(p.Grey.empty());
      }
      EXPECT_TRUE(NoChildLeft());
    }
  }
}

// The tile-compressed seeds (written by fpack from int16-moon.fits) give the same values.
TEST(Hostile, TileCompressedFitsGivesTheValuesOfTheUncompressedFile) {
  Picture plain;
  ASSERT_EQ(LoadFitsPicture((FitsSeeds / "int16-moon.fits").string(), 1, plain), "");
  ASSERT_EQ(plain.Width, 48);
  ASSERT_EQ(plain.Height, 32);
  for (const char* name : {"rice-int16.fits", "gzip-int16.fits", "hcompress-int16.fits"}) {
    Picture p;
    EXPECT_EQ(LoadFitsPicture((FitsSeeds / name).string(), 2, p), "") << name;
    EXPECT_EQ(p.Grey, plain.Grey) << name;
    EXPECT_EQ(p.Format, PictureFormat::Fits) << name;
  }
}

TEST(Hostile, HeaderNumbersReadFromTheCardsText) {
  struct Row {
    std::string Card;
    std::optional<double> Want;
  };
  const std::vector<Row> rows = {
      {"BZERO   =                32768", 32768.0},
      {"BZERO   =                32768 / the unsigned offset", 32768.0},
      {"BSCALE  =               1.5E-3", 1.5e-3},
      {"BSCALE  =               1.5D-3", 1.5e-3},
      {"BSCALE  =               2.5d+2", 250.0},
      {"BZERO   =                   .5", 0.5},
      {"BZERO   =                  -7     ", -7.0},
      {"BLANK   =                -32768/no blank before the comment", -32768.0},
      {"BLANK   = " + std::string(70, '\''), std::nullopt},
      {"BLANK   = '12'", std::nullopt},
      {"BLANK   =", std::nullopt},
      {"BLANK   =                      ", std::nullopt},
      {"BLANK   =                      / only a comment", std::nullopt},
      {"BZERO   =                12 34", std::nullopt},
      {"BZERO   =              1.0E999", std::nullopt},
      {"BZERO   =                  nan", std::nullopt},
      {"BZERO     32768", std::nullopt},
      {"BZERO   =                    T", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& r : rows) {
    const std::optional<double> got = FitsCardNumber(r.Card);
    EXPECT_EQ(got.has_value(), r.Want.has_value()) << r.Card;
    if (got && r.Want) {
      EXPECT_DOUBLE_EQ(*got, *r.Want) << r.Card;
    }
  }
}

// The helper is looked for next to the running program, then in the installed folder
// seen from it; PATH plays no part.
TEST(Isolation, TheHelperIsLookedForNextToTheProgramThenInItsInstalledFolder) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::vector<std::string> want = {
      (self.parent_path() / "moon-parallax-decoder").string(),
      (self.parent_path() / ".." / "libexec" / "moon-parallax" / "moon-parallax-decoder").string()};
  EXPECT_EQ(DecoderHelperCandidates(), want);
  const char* path = getenv("PATH");
  const std::string kept = path != nullptr ? path : "";
  setenv("PATH", "/nonexistent", 1);
  EXPECT_EQ(DecoderHelperCandidates(), want);
  Picture p;
  EXPECT_EQ(LoadFitsPicture((FitsSeeds / "int16-moon.fits").string(), 1, p), "");
  setenv("PATH", kept.c_str(), 1);
}

// What the helper wrote is checked before the picture is made from it: a layout that does
// not fit its samples gives a problem, never a read beyond them; one that fits gives its
// values in the order it names.
TEST(Isolation, TheHelpersLayoutIsCheckedAgainstItsSamples) {
  const std::vector<std::uint16_t> values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const auto* samples = reinterpret_cast<const std::uint8_t*>(values.data());
  auto layoutOf = [](std::int32_t w, std::int32_t h, std::int32_t channels, std::int32_t type) {
    DecodedLayout l;
    l.Width = w;
    l.Height = h;
    l.Channels = channels;
    l.Type = type;
    l.SampleBytes = std::uint64_t(std::int64_t(w) * h * channels) * SampleTypeBytes(type);
    return l;
  };
  const std::int32_t u16 = std::int32_t(SampleType::Unsigned16);
  struct Row {
    const char* Name;
    DecodedLayout Layout;
    std::size_t Available;
    std::string Problem;
    std::vector<float> Grey;  // when it loads
  };
  DecodedLayout wrongBytes = layoutOf(4, 3, 1, u16);
  wrongBytes.SampleBytes = 12;
  DecodedLayout bottomUp = layoutOf(4, 3, 1, u16);
  bottomUp.BottomUp = 1;
  DecodedLayout planar = layoutOf(2, 2, 3, u16);
  planar.Planar = 1;
  const std::string notFit = "the decoder's samples do not fit the picture";
  const std::vector<Row> rows = {
      {"grey, top row first", layoutOf(4, 3, 1, u16), 24, "", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"grey, bottom row first", bottomUp, 24, "", {9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}},
      {"colour, pixel by pixel", layoutOf(2, 2, 3, u16), 24, "", {2, 5, 8, 11}},
      {"colour, plane after plane", planar, 24, "", {5, 6, 7, 8}},
      {"more samples than there are", layoutOf(4, 4, 1, u16), 24, notFit, {}},
      {"samples beyond the memory file", layoutOf(4, 3, 1, u16), 23, notFit, {}},
      {"bytes that disagree with the size", wrongBytes, 24, notFit, {}},
      {"two channels", layoutOf(2, 3, 2, u16), 24, notFit, {}},
      {"a type of no size", layoutOf(4, 3, 1, 9), 24, notFit, {}},
      {"too wide", layoutOf(40000, 3, 1, u16), 24, "the picture of 40000 x 3 pixels is too large", {}},
      {"no pixels", layoutOf(0, 3, 1, u16), 24, "the picture has no pixels", {}},
  };
  for (const Row& r : rows) {
    Picture p;
    EXPECT_EQ(MakePictureFromSamples(r.Layout, samples, r.Available, 1, PictureFormat::Fits, p), r.Problem) << r.Name;
    if (r.Problem.empty()) {
      EXPECT_EQ(p.Grey, r.Grey) << r.Name;
    }
  }
}

// This test program copied into an installed layout (PREFIX/bin) finds the helper in
// PREFIX/libexec/moon-parallax/ and decodes; without it there, the load names the helper.
TEST(Isolation, AnInstalledProgramFindsTheHelperInItsPrefix) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const fs::path prefix = fs::temp_directory_path() / ("moon-prefix-" + std::to_string(getpid()));
  fs::remove_all(prefix);
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "libexec" / "moon-parallax");
  const fs::path program = prefix / "bin" / self.filename();
  fs::copy_file(self, program);
  const fs::path helper = prefix / "libexec" / "moon-parallax" / "moon-parallax-decoder";
  fs::copy_file(fs::canonical(self.parent_path() / "moon-parallax-decoder"), helper);
  const fs::path output = prefix / "output.txt";
  auto run = [&] {
    const std::string command = "'" + program.string() +
                                "' --gtest_filter=Hostile.TileCompressedFitsGivesTheValuesOfTheUncompressedFile >'" +
                                output.string() + "' 2>&1";
    return std::system(command.c_str());
  };
  EXPECT_EQ(run(), 0);
  fs::remove(helper);
  EXPECT_NE(run(), 0);
  EXPECT_NE(Bytes(output).find("the picture decoder moon-parallax-decoder is not installed"), std::string::npos);
  fs::remove_all(prefix);
}

// An OpenMP runtime's registration in /dev/shm (__KMP_REGISTERED_LIB_<pid>[_<uid>]) whose
// process no longer runs; any other name counts as left behind too.
bool LeftByEndedProcess(const std::string& name) {
  const std::string prefix = "__KMP_REGISTERED_LIB_";
  if (name.rfind(prefix, 0) != 0) return true;
  const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
  return pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
}

// A forked copy of a process whose OpenMP threads have started hangs in LibRaw's first
// parallel region; the helper is a program of its own and decodes.
TEST(Isolation, RawDecodesAfterOpenMpRanInTheCaller) {
  std::set<std::string> shmBefore;
  for (const auto& e : fs::directory_iterator("/dev/shm")) shmBefore.insert(e.path().filename().string());
  int threads = 0;
  std::vector<double> squares(64);
#pragma omp parallel num_threads(4)
  {
#pragma omp for
    for (int i = 0; i < 64; ++i) squares[std::size_t(i)] = double(i) * i;
#pragma omp single
    threads = omp_get_num_threads();
  }
  ASSERT_GE(threads, 2);
  EXPECT_EQ(squares[63], 3969.0);

  const int w = 26, h = 24;
  auto channel = [](int x, int y, int c) { return 3000.0 + c * 7000.0 + 90.0 * x + 130.0 * y; };
  auto colour = [](int x, int y) { return (x % 2) + (y % 2); };  // RGGB
  const std::uint32_t neutral[3] = {1000000, 1000000, 1000000};
  const std::string bytes = Dng(w, h, [&](int x, int y) { return int(channel(x, y, colour(x, y))); }, neutral);
  const fs::path file = fs::temp_directory_path() / ("moon-openmp-" + std::to_string(getpid()) + ".dng");
  Put(file, bytes);
  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "file" : "memory");
    Picture p;
    ASSERT_EQ(fromFile ? LoadRawPicture(file.string(), 1, p) : LoadRawPicture(Data(bytes), bytes.size(), 1, p), "");
    ASSERT_EQ(p.Width, w);
    ASSERT_EQ(p.Height, h);
    for (int y = 1; y < h - 1; ++y) {
      for (int x = 1; x < w - 1; ++x) {
        const float want = float(channel(x, y, 0) + channel(x, y, 1) + channel(x, y, 2)) / 3.0f;
        EXPECT_FLOAT_EQ(GreyAt(p, x, y), want) << x << ", " << y;
      }
    }
  }
  fs::remove(file);
  EXPECT_TRUE(NoChildLeft());
  std::set<std::string> shmAfter;
  for (const auto& e : fs::directory_iterator("/dev/shm")) shmAfter.insert(e.path().filename().string());
  std::vector<std::string> added;
  std::set_difference(shmAfter.begin(), shmAfter.end(), shmBefore.begin(), shmBefore.end(),
                      std::back_inserter(added));
  // Other programs on the machine may register their OpenMP runtime meanwhile; what must
  // not be there is the registration of a process that has ended, as a helper would leave.
  std::erase_if(added, [](const std::string& name) { return !LeftByEndedProcess(name); });
  EXPECT_EQ(added, std::vector<std::string>());
}

// The processes this one started that have not been reaped.
std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream in(task.path() / "children");
    for (pid_t pid; in >> pid;) children.push_back(pid);
  }
  return children;
}

std::string CommandName(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// With a helper kept ready, each picture is decoded by the one started ahead: the same
// pictures as without, one helper waiting between loads, a crash still one problem, and a
// helper that ended while it waited is replaced; without, none is left.
TEST(Isolation, AHelperKeptReadyDecodesTheNextPictureAsAHelperOfItsOwn) {
  const std::string fits = GoodFits(), dng = GoodDng();
  const std::string crashing = Bytes(FitsRegressions / "rice-tile-width-zero");
  const fs::path file = fs::temp_directory_path() / ("moon-ready-" + std::to_string(getpid()) + ".fits");
  Put(file, fits);
  Picture fitsAlone, rawAlone;
  ASSERT_EQ(LoadFitsPicture(file.string(), 2, fitsAlone), "");
  ASSERT_EQ(LoadRawPicture(Data(dng), dng.size(), 1, rawAlone), "");
  ASSERT_TRUE(NoChildLeft());

  KeepDecoderHelperReady();
  auto expectOneWaiting = [] {
    const std::vector<pid_t> children = Children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(CommandName(children[0]), std::string(DecoderHelperName).substr(0, 15));
  };
  expectOneWaiting();
  auto expectSame = [](const Picture& p, const Picture& want) {
    EXPECT_EQ(p.Width, want.Width);
    EXPECT_EQ(p.Height, want.Height);
    EXPECT_EQ(p.Grey.size(), want.Grey.size());
    EXPECT_EQ(std::memcmp(p.Grey.data(), want.Grey.data(), want.Grey.size() * sizeof(float)), 0);
    EXPECT_EQ(p.Display, want.Display);
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Picture p;
    ASSERT_EQ(LoadFitsPicture(file.string(), 2, p), "");
    expectSame(p, fitsAlone);
    ASSERT_EQ(LoadRawPicture(Data(dng), dng.size(), 1, p), "");
    expectSame(p, rawAlone);
    EXPECT_EQ(LoadFitsPicture(Data(crashing), crashing.size(), 1, p), "the FITS decoder failed on this file");
    EXPECT_TRUE(p.Grey.empty());
    expectOneWaiting();
  }
  // The waiting helper ends (killed, not reaped): the next picture is decoded all the same.
  const std::vector<pid_t> waiting = Children();
  ASSERT_EQ(waiting.size(), 1u);
  kill(waiting[0], SIGKILL);
  Picture p;
  ASSERT_EQ(LoadFitsPicture(Data(fits), fits.size(), 2, p), "");
  expectSame(p, fitsAlone);
  expectOneWaiting();

  KeepDecoderHelperReady(false);
  EXPECT_TRUE(NoChildLeft());
  ASSERT_EQ(LoadFitsPicture(file.string(), 2, p), "");
  expectSame(p, fitsAlone);
  EXPECT_TRUE(NoChildLeft());
  fs::remove(file);
}

}  // namespace

namespace {

// Each camera raw picture gets its own samples while the helpers' result file is kept from
// one picture to the next: pictures of two sizes in turn and a cut one between them, with
// a helper kept ready and without. The mosaics are linear in x and y, so that inside the
// one-pixel border every demosaiced channel, and the grey value, is the mosaic's value.
TEST(Isolation, AKeptResultFileGivesEachPictureItsOwnSamples) {
  const std::uint32_t neutral[3] = {1000000, 1000000, 1000000};
  struct Raw {
    int Width, Height;
    int (*Value)(int x, int y);
  };
  const Raw large{64, 48, [](int x, int y) { return 1000 + 3 * x + 5 * y; }};
  const Raw small{30, 24, [](int x, int y) { return 20000 - 7 * x - 2 * y; }};
  const std::string largeBytes = Dng(large.Width, large.Height, large.Value, neutral);
  const std::string smallBytes = Dng(small.Width, small.Height, small.Value, neutral);
  const std::string cut = smallBytes.substr(0, smallBytes.size() / 2);
  auto expectTrue = [](const Picture& p, const Raw& r) {
    ASSERT_EQ(p.Width, r.Width);
    ASSERT_EQ(p.Height, r.Height);
    for (int y = 1; y < r.Height - 1; ++y)
      for (int x = 1; x < r.Width - 1; ++x) EXPECT_FLOAT_EQ(GreyAt(p, x, y), float(r.Value(x, y))) << x << ", " << y;
  };
  Picture largeFirst, smallFirst;
  ASSERT_EQ(LoadRawPicture(Data(largeBytes), largeBytes.size(), 1, largeFirst), "");
  expectTrue(largeFirst, large);
  ASSERT_EQ(LoadRawPicture(Data(smallBytes), smallBytes.size(), 1, smallFirst), "");
  expectTrue(smallFirst, small);
  for (const bool keep : {true, false}) {
    KeepDecoderHelperReady(keep);
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(std::string(keep ? "kept ready" : "one helper a picture") + ", round " + std::to_string(round));
      Picture p;
      ASSERT_EQ(LoadRawPicture(Data(largeBytes), largeBytes.size(), 1, p), "");
      EXPECT_EQ(std::memcmp(p.Grey.data(), largeFirst.Grey.data(), largeFirst.Grey.size() * sizeof(float)), 0);
      EXPECT_EQ(p.Display, largeFirst.Display);
      EXPECT_FALSE(LoadRawPicture(Data(cut), cut.size(), 1, p).empty());
      EXPECT_TRUE(p.Grey.empty());
      EXPECT_TRUE(p.Display.empty());
      ASSERT_EQ(LoadRawPicture(Data(smallBytes), smallBytes.size(), 2, p), "");
      expectTrue(p, small);
      ASSERT_EQ(LoadRawPicture(Data(smallBytes), smallBytes.size(), 1, p), "");
      EXPECT_EQ(std::memcmp(p.Grey.data(), smallFirst.Grey.data(), smallFirst.Grey.size() * sizeof(float)), 0);
      EXPECT_EQ(p.Display, smallFirst.Display);
    }
  }
  EXPECT_TRUE(NoChildLeft());
}

}  // namespace
