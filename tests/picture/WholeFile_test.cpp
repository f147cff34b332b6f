// Every format through the one way in (picture/PictureFile, picture/PictureValues), as a
// command without a window reads it: the whole file's grey values at full resolution
// against the values written, the JPEG against libjpeg's own decoding of the same file,
// the rectangle of a reduced JPEG against the full decoding, and the reasons of failures.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <jpeglib.h>

#include "PictureFiles.hpp"
#include "picture/Picture.hpp"
#include "picture/PictureFile.hpp"
#include "picture/PictureValues.hpp"

namespace fs = std::filesystem;
using namespace picturefiles;

namespace {

// Integer arithmetic ending in % 256 keeps the result a whole number from 0 to 255, so it fits a
// byte and survives float exactly. At (3, 2), channel 1: 111 + 182 + 53 + 6 = 352, giving 96.
double Pattern(int x, int y, int c) { return double((x * 37 + y * 91 + c * 53 + (x * y) % 13) % 256); }
// Whole numbers from 0 to 65535. Three of them add up to at most 196605, far below 2^24, so a
// float still holds the sum of the channels exactly.
double Pattern16(int x, int y, int c) { return double((x * 4099 + y * 7919 + c * 1237) % 65536); }
// A smooth picture that a JPEG keeps closely.
double Smooth(int x, int y, int c) { return 60.0 + 2.0 * x + 1.5 * y + 10.0 * c; }

// A 24-bit BMP stored from the bottom row, written byte by byte.
std::string Bmp24(int w, int h, const Sample& at) {
  // BMP rows are padded to a multiple of four bytes: 19 pixels take 57 bytes and are stored as 60.
  const int rowBytes = (w * 3 + 3) / 4 * 4;
  std::string s = "BM";
  // The pixels start after 54 bytes, the 14 of the file header and the 40 of the info header. A 19
  // x 13 picture gives 54 + 60 * 13 = 834 bytes.
  Little(s, std::uint64_t(54 + rowBytes * h), 4);
  Little(s, 0, 4);
  Little(s, 54, 4);
  Little(s, 40, 4);
  Little(s, std::uint64_t(w), 4);
  // A positive height declares the bottom row first, so the loop below must run y downwards.
  Little(s, std::uint64_t(h), 4);
  Little(s, 1, 2);
  Little(s, 24, 2);
  Little(s, 0, 4);
  Little(s, std::uint64_t(rowBytes * h), 4);
  Little(s, 2835, 4);
  Little(s, 2835, 4);
  Little(s, 0, 4);
  Little(s, 0, 4);
  for (int y = h - 1; y >= 0; --y) {
    std::string row;
    // Channels go out as 2, 1, 0 because BMP stores blue before green and red. The cast to char
    // keeps one byte, so the sample function must stay within 0 to 255.
    for (int x = 0; x < w; ++x)
      for (int c = 2; c >= 0; --c) row.push_back(char(int(at(x, y, c))));
    row.resize(std::size_t(rowBytes), '\0');
    s += row;
  }
  return s;
}

void WriteJpeg(const fs::path& p, int w, int h, const Sample& at) {
  std::FILE* f = std::fopen(p.c_str(), "wb");
  // A fatal assertion leaves only this function, which must therefore return void; the calling
  // test goes on.
  ASSERT_NE(f, nullptr);
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults are derived from the input colour space, so that is set first. They also set a
  // quality, so the call for 95 has to follow.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(std::size_t(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) row[std::size_t(x * 3 + k)] = JSAMPLE(at(x, y, k));
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  // Finishing writes out what libjpeg still buffers, so the file may be closed only afterwards.
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

// libjpeg's own full-size RGB decoding of the file, the reference for our loader.
std::vector<std::uint8_t> BareJpegRgb(const fs::path& p, int& w, int& h) {
  std::FILE* f = std::fopen(p.c_str(), "rb");
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, f);
  jpeg_read_header(&d, TRUE);
  // Reading the header chooses a default output colour space, so the request for RGB must come
  // after it and before decompression starts.
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  // The output size is valid only once decompression has started.
  w = int(d.output_width);
  h = int(d.output_height);
  std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3);
  // jpeg_read_scanlines advances output_scanline itself; the row pointer is worked out anew from
  // it each time.
  while (d.output_scanline < d.output_height) {
    JSAMPROW r = rgb.data() + std::size_t(d.output_scanline) * w * 3;
    jpeg_read_scanlines(&d, &r, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::fclose(f);
  return rgb;
}

// Each test gets a folder named after itself, so tests of this class running side by side don't
// overwrite each other's files.
class WholeFile : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("picture_whole_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted earlier run may have left behind.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
};

// One row of the table: Write turns Value into the bytes of a file, and the other fields are what
// the reader must report about it.
struct GreyCase {
  const char* Name;
  const char* File;
  PictureFormat Format;
  int Width, Height, Channels;
  bool EightBit;
  Sample Value;
  std::function<std::string(int, int, const Sample&)> Write;
};

// The grey value written: the value, or the mean of the three channels as a float.
float Written(const GreyCase& k, int x, int y) {
  // The channels are summed before the single division in float. The test compares without
  // tolerance, so another order, such as dividing each channel first, could differ in the last
  // bit.
  if (k.Channels == 1) return float(k.Value(x, y, 0));
  return float(k.Value(x, y, 0) + k.Value(x, y, 1) + k.Value(x, y, 2)) / 3.0f;
}

}  // namespace

TEST_F(WholeFile, EachLosslessFormatGivesTheGreyValuesWritten) {
  const GreyCase cases[] = {
      {"8-bit grey PNG", "g8.png", PictureFormat::Png, 33, 21, 1, true, Pattern,
       [](int w, int h, const Sample& s) { return Png(w, h, 0, 8, s); }},
      {"16-bit colour PNG", "c16.png", PictureFormat::Png, 17, 12, 3, false, Pattern16,
       [](int w, int h, const Sample& s) { return Png(w, h, 2, 16, s); }},
      {"16-bit grey TIFF", "g16.tif", PictureFormat::Tiff, 25, 9, 1, false, Pattern16,
       [](int w, int h, const Sample& s) { return TiffPicture(w, h, 1, 16, s); }},
      {"8-bit colour TIFF", "c8.tif", PictureFormat::Tiff, 14, 15, 3, true, Pattern,
       [](int w, int h, const Sample& s) { return TiffPicture(w, h, 3, 8, s); }},
      {"16-bit FITS", "g16.fits", PictureFormat::Fits, 31, 18, 1, false, Pattern,
       [](int w, int h, const Sample& s) { return Fits({w, h}, 16, s); }},
      {"24-bit BMP", "c24.bmp", PictureFormat::Bmp, 19, 13, 3, true, Pattern,
       [](int w, int h, const Sample& s) { return Bmp24(w, h, s); }},
  };
  for (const GreyCase& k : cases) {
    const fs::path file = dir / k.File;
    Put(file, k.Write(k.Width, k.Height, k.Value));
    const FullGreyPicture full = ReadFullGreyPicture(file.string());
    // A failure here ends the whole test, so the formats further down the table are not tried.
    ASSERT_TRUE(full.Ok) << k.Name << ": " << full.Problem;
    EXPECT_EQ(full.Problem, "") << k.Name;
    EXPECT_EQ(full.Format, k.Format) << k.Name;
    EXPECT_EQ(full.EightBit, k.EightBit) << k.Name;
    ASSERT_EQ(full.Width, k.Width) << k.Name;
    ASSERT_EQ(full.Height, k.Height) << k.Name;
    ASSERT_EQ(full.Grey.size(), std::size_t(k.Width) * k.Height) << k.Name;
    // Counts every wrong pixel but describes just the first three: ++wrong runs only after a
    // mismatch, and the message only while the count is at most 3.
    int wrong = 0;
    for (int y = 0; y < k.Height; ++y)
      for (int x = 0; x < k.Width; ++x)
        if (full.Grey[std::size_t(y) * k.Width + x] != Written(k, x, y) && ++wrong <= 3)
          ADD_FAILURE() << k.Name << " at " << x << ", " << y << ": " << full.Grey[std::size_t(y) * k.Width + x]
                        << " instead of " << Written(k, x, y);
    EXPECT_EQ(wrong, 0) << k.Name;
  }
}

TEST_F(WholeFile, AJpegGivesTheMeanOfTheLibrarysOwnSamples) {
  const fs::path file = dir / "smooth.jpg";
  // At 45 x 29 the largest sample is 60 + 88 + 42 + 20 = 210, so nothing leaves the range of a
  // byte.
  WriteJpeg(file, 45, 29, Smooth);
  int w = 0, h = 0;
  const std::vector<std::uint8_t> rgb = BareJpegRgb(file, w, h);
  const FullGreyPicture full = ReadFullGreyPicture(file.string());
  ASSERT_TRUE(full.Ok) << full.Problem;
  EXPECT_EQ(full.Format, PictureFormat::Jpeg);
  EXPECT_TRUE(full.EightBit);
  ASSERT_EQ(full.Width, 45);
  ASSERT_EQ(full.Height, 29);
  ASSERT_EQ(full.Grey.size(), rgb.size() / 3);
  double largest = 0;
  for (std::size_t i = 0; i < full.Grey.size(); ++i) {
    const float mean = float(int(rgb[3 * i]) + int(rgb[3 * i + 1]) + int(rgb[3 * i + 2])) / 3.0f;
    ASSERT_EQ(full.Grey[i], mean) << "pixel " << i;
    // Back from the index to the pixel: i = 100 is x = 10, y = 2, where the mean written is 60 +
    // 20 + 3 + 10 = 93.
    const int x = int(i % 45), y = int(i / 45);
    largest = std::max(largest, std::abs(double(mean) - (Smooth(x, y, 0) + Smooth(x, y, 1) + Smooth(x, y, 2)) / 3));
  }
  // Guards against loader and reference agreeing on a wrong picture. The limit leaves room for
  // JPEG losses, yet a shift by two columns would already change the grey by 4.
  EXPECT_LT(largest, 3.0) << "the smooth picture as written";
}

// A JPEG shown reduced holds no full-size samples: a rectangle is decoded again from the
// file, and gives what the full decoding has there; clipped at the picture's edges.
TEST_F(WholeFile, TheRectangleOfAReducedJpegIsThatOfTheFullDecoding) {
  const fs::path file = dir / "pattern.jpg";
  WriteJpeg(file, 70, 50, Pattern);
  int w = 0, h = 0;
  const std::vector<std::uint8_t> rgb = BareJpegRgb(file, w, h);
  struct Rect {
    const char* Name;
    int Left, Top, Width, Height;       // asked for
    // Worked out by hand, not by the code under test: a left edge of -5 with width 12 leaves
    // columns 0 to 6, so 7. Wholly to the right, the width becomes 0 while the height stays 5.
    int CLeft, CTop, CWidth, CHeight;   // clipped
  };
  const Rect rects[] = {
      {"inside, off the blocks", 13, 9, 21, 17, 13, 9, 21, 17},
      {"over the top left corner", -5, -3, 12, 10, 0, 0, 7, 7},
      {"over the bottom right corner", 60, 41, 30, 30, 60, 41, 10, 9},
      {"right of the picture", 80, 10, 5, 5, 80, 10, 0, 5},
  };
  for (const int scale : {2, 4, 8}) {
    Picture shown;
    ASSERT_EQ(LoadPicture(file.string(), PictureFormat::Jpeg, scale, shown), "");
    EXPECT_EQ(shown.Width, 70);
    EXPECT_EQ(shown.Height, 50);
    // The reduced size rounds up, so a partial block at the edge still gets a pixel: 70 at 1/8
    // gives 9, and 50 gives 7.
    EXPECT_EQ(shown.DisplayWidth, (70 + scale - 1) / scale);
    EXPECT_EQ(shown.DisplayHeight, (50 + scale - 1) / scale);
    EXPECT_TRUE(shown.Grey.empty());
    for (const Rect& r : rects) {
      const PictureValues v = ReadPictureValues(shown, file.string(), r.Left, r.Top, r.Width, r.Height);
      ASSERT_TRUE(v.Ok) << r.Name << ": " << v.Problem;
      EXPECT_EQ(v.FullWidth, 70);
      EXPECT_EQ(v.FullHeight, 50);
      EXPECT_EQ(v.Width, r.CWidth) << r.Name;
      EXPECT_EQ(v.Height, r.CHeight) << r.Name;
      // An empty rectangle counts as success, as asserted above, but has no position or samples to
      // compare.
      if (r.CWidth == 0) continue;
      EXPECT_EQ(v.Left, r.CLeft) << r.Name;
      EXPECT_EQ(v.Top, r.CTop) << r.Name;
      std::vector<std::uint8_t> expected;
      for (int y = r.CTop; y < r.CTop + r.CHeight; ++y)
        for (int x = r.CLeft; x < r.CLeft + r.CWidth; ++x)
          for (int c = 0; c < 3; ++c) expected.push_back(rgb[(std::size_t(y) * w + x) * 3 + c]);
      ASSERT_EQ(v.Rgb.size(), expected.size()) << r.Name;
      int most = 0, differ = 0;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        // Widened to int first, so that a difference in either direction comes out right.
        const int d = std::abs(int(v.Rgb[i]) - int(expected[i]));
        most = std::max(most, d);
        differ += d != 0;
      }
      // No tolerance: pixels at the rectangle's border must also match the full decoding, whatever
      // the block they fall in.
      EXPECT_EQ(most, 0) << r.Name << " at 1/" << scale << ": " << differ << " of " << expected.size();
    }
  }
}

TEST_F(WholeFile, AFileThatCannotBeReadSaysWhy) {
  // The name promises a JPEG but the content is text; the expected reason shows that the ending
  // alone does not make a file a known format.
  Put(dir / "text.jpg", "plain text, not a picture");
  // The whole file would have 54 + 120 * 30 = 3654 bytes. The first 800 keep the headers and six
  // full rows, so the header is readable and the pixels run out.
  Put(dir / "cut.bmp", Bmp24(40, 30, Pattern).substr(0, 800));
  // 60 bytes go past the signature and the header chunk, 33 bytes together, and stop long before
  // the picture is complete.
  Put(dir / "cut.png", Png(40, 30, 0, 8, Pattern).substr(0, 60));
  struct Case {
    const char* Name;
    fs::path File;
    std::string Problem;  // empty: only that there is one
  } cases[] = {
      {"missing", dir / "missing.png", std::strerror(ENOENT)},
      {"no known format", dir / "text.jpg", "not a picture file of a known format"},
      {"truncated BMP", dir / "cut.bmp", "the file is truncated"},
      {"truncated PNG", dir / "cut.png", ""},
  };
  for (const Case& c : cases) {
    const FullGreyPicture full = ReadFullGreyPicture(c.File.string());
    EXPECT_FALSE(full.Ok) << c.Name;
    // A failed reading must hand back no values at all, not the rows read before the break.
    EXPECT_TRUE(full.Grey.empty()) << c.Name;
    if (c.Problem.empty()) {
      EXPECT_NE(full.Problem, "") << c.Name;
    } else {
      EXPECT_EQ(full.Problem, c.Problem) << c.Name;
    }
  }
}
