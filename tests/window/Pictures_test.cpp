// Pictures: JPEG at each decoding scale, BMP through a saved screen region, and
// malformed files that must fail with a message and leave the screen alone.
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include <cerrno>

#include <jpeglib.h>

#include "WindowTest.hpp"
#include "window/Drawing.hpp"

namespace fs = std::filesystem;

namespace {

// Writes a JPEG (quality 95, baseline or progressive) whose pixel (x, y) has the colour
// 0xRRGGBB.
void WriteJpeg(const fs::path& path, int w, int h, const std::function<ColourValue(int, int)>& at,
               bool progressive = false,
               const std::function<void(jpeg_compress_struct&)>& tune = {}) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // A fatal assertion leaves only this helper; the calling test goes on and meets the absent file
  // itself.
  ASSERT_NE(f, nullptr);
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error manager must be in place before jpeg_create_compress, which already reports through
  // it. The standard one ends the process on an error.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first. They also reset the coding
  // settings, so quality, progression and tune have to follow, with tune last to have the final
  // word before compression starts.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  if (tune) tune(c);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(std::size_t(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      ColourValue v = at(x, y);
      // The casts keep the low eight bits: 0xC81E1E shifted by 16 gives 0xC8, shifted by 8 gives
      // 0xC81E and so 0x1E.
      row[std::size_t(x) * 3] = JSAMPLE(v >> 16);
      row[std::size_t(x) * 3 + 1] = JSAMPLE(v >> 8);
      row[std::size_t(x) * 3 + 2] = JSAMPLE(v);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  // Writes out the remaining data and the end marker, so it must come before the file is closed.
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

constexpr ColourValue Q1 = 0xC81E1E, Q2 = 0x1EC81E, Q3 = 0x1E1EC8, Q4 = 0x808080;

// Four flat quadrants: decoded colours stay within a few steps at every scale.
ColourValue Quadrants(int x, int y, int w, int h) {
  // The right and lower halves begin at w / 2 and h / 2: in 3000 x 2000, pixel (1500, 1000) is the
  // first of Q4.
  return y < h / 2 ? (x < w / 2 ? Q1 : Q2) : (x < w / 2 ? Q3 : Q4);
}

// Compares red, green and blue separately, because JPEG is lossy. A difference equal to the
// tolerance still passes.
bool Near(ColourValue a, ColourValue b, int tolerance = 4) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

// A file that cannot be opened gives an empty string, not an error.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const fs::path& p, const std::string& bytes) {
  // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
  // when the caller goes on. Earlier contents are replaced.
  std::ofstream(p, std::ios::binary) << bytes;
}

// The folder and big.jpg are made once and shared by the tests, which only read big.jpg and write
// other files under names of their own. The message list is new for each test: the hook collects
// what would otherwise be shown to the user, so a test can count and read the messages.
class PicturesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process number keeps test programs running at the same time out of each other's folders.
    dir = fs::temp_directory_path() / ("window_pictures_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    WriteJpeg(dir / "big.jpg", 3000, 2000, [](int x, int y) { return Quadrants(x, y, 3000, 2000); });
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }
  void SetUp() override {
    EnsureWindows();
    Screen.DialogLanguage = Language::English;  // the messages below are the English ones
    messages.clear();
    SetErrorMessageHook([this](const std::string& m) { messages.push_back(m); });
    PaintAll(DarkGray);
  }
  // The hook refers to this fixture's messages and must not outlive it.
  void TearDown() override { SetErrorMessageHook({}); }

  static fs::path dir;
  std::vector<std::string> messages;
};
fs::path PicturesTest::dir;

TEST_F(PicturesTest, JpegIsDecodedAtEachScaleAndDrawnOneToOne) {
  const ColourValue ground = Screen.Palette[8];
  // The sizes are 3000 x 2000 divided by the scale. The last case asks for 3, which is not one of
  // the scales 1, 2, 4 and 8, and gets the 1/8 size, 375 x 250.
  struct Case { int Scale, Width, Height; } cases[] = {
      {1, 3000, 2000}, {2, 1500, 1000}, {4, 750, 500}, {8, 375, 250}, {3, 375, 250}};
  for (const Case& c : cases) {
    PaintAll(DarkGray);
    ASSERT_TRUE(ShowPicture((dir / "big.jpg").string(), 10, 20, true, c.Scale)) << c.Scale;
    EXPECT_TRUE(messages.empty());
    PictureSize size = KeptPictureSize(true);
    EXPECT_EQ(size.Width, c.Width) << c.Scale;
    EXPECT_EQ(size.Height, c.Height) << c.Scale;
    // Inside each quadrant (where it lies on the screen) the picture's colour.
    const int w = c.Width, h = c.Height;
    // The middle of each quadrant, then the first and last pixel of the picture. At scale 4 the
    // first probe is (187, 125), which lies on the screen at (197, 145).
    struct Probe { int X, Y; ColourValue Want; } probes[] = {
        {w / 4, h / 4, Q1}, {3 * w / 4, h / 4, Q2}, {w / 4, 3 * h / 4, Q3}, {3 * w / 4, 3 * h / 4, Q4},
        {0, 0, Q1}, {w - 1, h - 1, Q4}};
    for (const Probe& p : probes) {
      int sx = 10 + p.X, sy = 20 + p.Y;
      // At the larger sizes part of the picture runs past the screen, and those probes have no
      // pixel to look at.
      if (sx > MaxX() || sy > MaxY()) continue;
      EXPECT_TRUE(Near(SurfacePixel(sx, sy), p.Want))
          << "scale " << c.Scale << " at " << p.X << "," << p.Y << ": " << std::hex << SurfacePixel(sx, sy);
    }
    // Around the picture nothing is touched.
    EXPECT_EQ(SurfacePixel(9, 20), ground);
    EXPECT_EQ(SurfacePixel(10, 19), ground);
    // The ground to the right and below can be checked only where the picture ends within the
    // screen.
    if (10 + w <= MaxX()) {
      EXPECT_EQ(SurfacePixel(10 + w, 20), ground);
    }
    if (20 + h <= MaxY()) {
      EXPECT_EQ(SurfacePixel(10, 20 + h), ground);
    }
  }
}

TEST_F(PicturesTest, ScaledSizesAreRoundedUp) {
  WriteJpeg(dir / "odd.jpg", 1001, 999, [](int, int) { return ColourValue(0x336699); });
  ASSERT_TRUE(ShowPicture((dir / "odd.jpg").string(), 0, 0, true, 8));
  // 1001 / 8 is 125.125 and gives 126; 999 / 8 is 124.875 and gives 125. The last pixel is then
  // (125, 124), and column 126 still shows the ground.
  EXPECT_EQ(KeptPictureSize(true).Width, 126);
  EXPECT_EQ(KeptPictureSize(true).Height, 125);
  EXPECT_TRUE(Near(SurfacePixel(125, 124), 0x336699));
  EXPECT_EQ(SurfacePixel(126, 124), Screen.Palette[8]);
}

TEST_F(PicturesTest, TheKeptPictureIsDrawnAgainAndReplacedByTheNextLoad) {
  ASSERT_TRUE(ShowPicture((dir / "big.jpg").string(), 0, 0, true, 4));
  PaintAll(Black);
  // At 1/4 the picture is 750 x 500 and its fourth quadrant begins at (375, 250), so screen (0, 0)
  // shows picture pixel (400, 300), inside it. The last pixel, (749, 499), lands on (349, 199),
  // which leaves (350, 200) black.
  DrawKeptPicture(-400, -300, true);  // the fourth quadrant now starts at the origin
  EXPECT_TRUE(Near(SurfacePixel(0, 0), Q4));
  EXPECT_TRUE(Near(SurfacePixel(340, 190), Q4));
  EXPECT_EQ(SurfacePixel(350, 200), Screen.Palette[0]);
  // The same size as big.jpg, so only the colour can tell whether the new picture took the old
  // one's place.
  WriteJpeg(dir / "yellow.jpg", 3000, 2000, [](int, int) { return ColourValue(0xE0E020); });
  ASSERT_TRUE(ShowPicture((dir / "yellow.jpg").string(), 0, 0, true, 4));
  PaintAll(Black);
  DrawKeptPicture(5, 5, true);
  EXPECT_TRUE(Near(SurfacePixel(5, 5), 0xE0E020));
  EXPECT_TRUE(Near(SurfacePixel(754, 504), 0xE0E020) || 754 > MaxX());
  EXPECT_EQ(SurfacePixel(4, 4), Screen.Palette[0]);
}

// A photograph kept as a bitmap may be larger than the image reader takes by default
// (6000 x 5600 pixels need 134 MB); up to the picture limits it loads.
TEST_F(PicturesTest, LargeBitmapsLoadUpToThePictureLimits) {
  // 6000 * 5600 pixels of 4 bytes are 134,400,000 bytes.
  QImage photo(6000, 5600, QImage::Format_RGB32);
  photo.fill(0xFF336699u);
  // The last row gets its own colour, to show that the picture was read to its end and not only in
  // its upper part.
  for (int x = 0; x < 6000; ++x) photo.setPixel(x, 5599, 0xFFC81E1Eu);
  const fs::path bmp = dir / "large.bmp";
  ASSERT_TRUE(photo.save(QString::fromStdString(bmp.string()), "BMP"));
  // Releases the pixels before the same picture is loaded again, so that the two are not in memory
  // together.
  photo = QImage();
  PaintAll(Black);
  // The offset puts picture pixel (100, 5000) at the screen's origin. Row 5599, the red one, falls
  // on screen row 599, and row 600 is already outside the picture.
  EXPECT_TRUE(ShowPicture(bmp.string(), -100, -5000, false, 1))
      << (messages.empty() ? "" : messages[0]);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(KeptPictureSize(false).Width, 6000);
  EXPECT_EQ(KeptPictureSize(false).Height, 5600);
  EXPECT_EQ(SurfacePixel(0, 0), 0x336699u);
  EXPECT_EQ(SurfacePixel(0, 599), 0xC81E1Eu);
  EXPECT_EQ(SurfacePixel(0, 600), Screen.Palette[0]);
  fs::remove(bmp);
}

TEST_F(PicturesTest, ScreenRegionRoundTripsThroughABitmap) {
  SetFill(255, LightCyan, Red);
  FillBar(20, 30, 200, 100);
  SetPenColor(Yellow);
  DrawArc(320, 240, 100, 0, 360);
  SetTextAlign(0, 2);
  SetTextBackground(-1);
  DrawTextAt(10, 400, "platefit \xfc", White);
  // A copy of its own, since the surface is painted over before the second comparison.
  const QImage region = SurfaceImage().copy(0, 0, 640, 480);
  const fs::path bmp = dir / "platefit01.bmp";
  // Saving has to replace a file that already exists.
  Put(bmp, "old contents");
  // Both corners belong to the region: 0 to 639 is 640 columns, 0 to 479 is 480 rows.
  ASSERT_TRUE(SaveScreenRegion(bmp.string(), 0, 0, 639, 479));
  QImage saved(QString::fromStdString(bmp.string()), "BMP");
  ASSERT_EQ(saved.size(), QSize(640, 480));
  // The reader may deliver another pixel format, so the image is converted before it is compared.
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), region);

  PaintAll(Black);
  // The scale applies to JPEG only. With 4 asked for, the bitmap keeps its 640 columns and covers
  // 100 to 739, so 740 is ground again.
  ASSERT_TRUE(ShowPicture(bmp.string(), 100, 50, false, 4));
  EXPECT_EQ(KeptPictureSize(false).Width, 640);
  EXPECT_EQ(SurfaceImage().copy(100, 50, 640, 480), region);
  EXPECT_EQ(SurfacePixel(99, 50), Screen.Palette[0]);
  EXPECT_EQ(SurfacePixel(740, 50), Screen.Palette[0]);
  EXPECT_TRUE(messages.empty());
}

TEST_F(PicturesTest, AScreenPictureThatCannotBeWrittenIsReported) {
  const std::string nowhere = (dir / "no" / "such" / "folder" / "s.bmp").string();
  EXPECT_FALSE(SaveScreenRegion(nowhere, 0, 0, 63, 63));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(nowhere), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("No such file"), std::string::npos) << messages[0];
  // A full disk (the bitmap is written whole or not at all, so a link to /dev/full would
  // be replaced): the writer's write fails.
  FileSystemCalls fullDisk = SystemFileCalls();
  // The comma expression sets errno and then yields -1, as a failing write does. The errno text
  // ends up in the message.
  fullDisk.Write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; };
  const std::string full = (dir / "full.bmp").string();
  EXPECT_FALSE(SaveScreenRegion(full, 0, 0, 99, 99, fullDisk));
  // After a failed write no partial file may remain under the name asked for.
  EXPECT_FALSE(fs::exists(full));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], "Cannot write the screen picture " + full + ": No space left on device");
  Screen.DialogLanguage = Language::German;
  EXPECT_FALSE(SaveScreenRegion(full, 0, 0, 99, 99, fullDisk));
  Screen.DialogLanguage = Language::English;
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[2],
            "Das Bildschirmbild " + full + " kann nicht geschrieben werden: \"No space left on device\"");
  // Makes room for the count below: three messages become two, and the refused region must bring
  // them back to three.
  messages.pop_back();
  // The right edge, 9, lies left of the left edge, 10, so the region has no columns. It is refused
  // with a message and no file is made.
  EXPECT_FALSE(SaveScreenRegion((dir / "empty.bmp").string(), 10, 10, 9, 20));
  EXPECT_EQ(messages.size(), 3u);
  EXPECT_FALSE(fs::exists(dir / "empty.bmp"));
}

TEST_F(PicturesTest, MalformedFilesFailWithAMessageAndDrawNothing) {
  WriteJpeg(dir / "small.jpg", 64, 48, [](int x, int y) { return ColourValue(x * 4 << 16 | y * 5); });
  const std::string jpeg = Bytes(dir / "small.jpg");
  WriteJpeg(dir / "progressive.jpg", 64, 48, [](int x, int) { return ColourValue(x * 4); }, true);
  const std::string progressive = Bytes(dir / "progressive.jpg");
  // The start-of-frame marker of a progressive file; a baseline file has FF C0 in its place.
  const std::size_t sof2 = progressive.find("\xff\xc2");
  ASSERT_NE(sof2, std::string::npos);
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(0xFF102030u);
  picture.save(QString::fromStdString((dir / "good.bmp").string()), "BMP");
  // PNG data under a .bmp name: the contents decide, not the name.
  picture.save(QString::fromStdString((dir / "png.bmp").string()), "PNG");
  const std::string bmp = Bytes(dir / "good.bmp");

  // Overwrites bytes in place, so the length and all later offsets stay the same. Replacements
  // that contain zero bytes need a string built with an explicit length, or they would end at the
  // first zero.
  auto patched = [](std::string s, std::size_t at, const std::string& with) {
    return s.replace(at, with.size(), with);
  };
  // The SOF0 marker's height and width fields follow it after three bytes.
  const std::size_t sof = jpeg.find("\xff\xc0");
  ASSERT_NE(sof, std::string::npos);
  // A stray marker inside the entropy-coded data of the scan.
  const std::size_t sos = jpeg.find("\xff\xda");
  // The scan header of a three-component picture takes 14 bytes with its marker, so offset 40 is
  // well inside the coded data, provided the file is long enough.
  ASSERT_LT(sos + 60, jpeg.size());
  const std::string corrupt = patched(jpeg, sos + 40, "\xff\xd5");

  // In the JPEG cases height and width start at offset 5 from the frame marker: two marker bytes,
  // two of length, one of precision. In huge.jpg both become 0xFDE8, 65000. In wide.jpg only the
  // width does, with a height of 1, so a long side alone is enough for a refusal. In a bitmap the
  // two sizes are four-byte fields from offset 18.
  struct Case {
    const char* Name;
    std::string Contents;
    bool Jpeg;
    const char* Problem;  // part of the message
    int Scale = 1;
  } cases[] = {
      {"empty.jpg", "", true, ""},
      {"half.jpg", jpeg.substr(0, jpeg.size() / 2), true, ""},
      {"header.jpg", jpeg.substr(0, sof + 2), true, ""},
      {"noise.jpg", std::string(5000, '\x5a'), true, ""},
      {"corrupt.jpg", corrupt, true, ""},
      {"huge.jpg", patched(jpeg, sof + 5, "\xfd\xe8\xfd\xe8"), true, "too large"},
      {"wide.jpg", patched(jpeg, sof + 5, std::string("\x00\x01\xfd\xe8", 4)), true, "too large"},
      // 30000 x 30000 decodes to 3750 x 3750 at 1/8, but its progressive scan buffers
      // would take gigabytes.
      {"buffers.jpg", patched(progressive, sof2 + 5, "\x75\x30\x75\x30"), true, "too large", 8},
      {"png.bmp", Bytes(dir / "png.bmp"), false, ""},
      {"half.bmp", bmp.substr(0, 60), false, ""},
      {"huge.bmp", patched(bmp, 18, std::string("\xa0\x86\x01\x00\xa0\x86\x01\x00", 8)), false,
       "too large"},
      {"text.bmp", "BM this is no bitmap", false, ""},
  };
  // Nothing below may change the surface, so one copy taken before the loop serves every case.
  const QImage before = SurfaceImage().copy();
  for (const Case& c : cases) {
    const fs::path p = dir / c.Name;
    Put(p, c.Contents);
    messages.clear();
    EXPECT_FALSE(ShowPicture(p.string(), 0, 0, c.Jpeg, c.Scale)) << c.Name;
    ASSERT_EQ(messages.size(), 1u) << c.Name;
    EXPECT_NE(messages[0].find(p.string()), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(c.Problem), std::string::npos) << messages[0];
    // A failed load also drops the picture kept before: its width is 0, and drawing it must leave
    // the surface as it was.
    EXPECT_EQ(KeptPictureSize(c.Jpeg).Width, 0) << c.Name;
    DrawKeptPicture(0, 0, c.Jpeg);
    EXPECT_TRUE(SurfaceImage() == before) << c.Name << " drew something";
    std::printf("%-12s %s\n", c.Name, messages[0].c_str());
  }
  messages.clear();
  for (const fs::path& p : {dir / "missing.jpg", dir}) {
    EXPECT_FALSE(ShowPicture(p.string(), 0, 0, true, 1));
    EXPECT_FALSE(ShowPicture(p.string(), 0, 0, false, 1));
  }
  // Two paths, a missing file and a folder, each tried as JPEG and as bitmap: four failures with
  // one message each.
  EXPECT_EQ(messages.size(), 4u);
  // A good picture loads again after the failures.
  EXPECT_TRUE(ShowPicture((dir / "good.bmp").string(), 0, 0, false, 1));
  // The last pixel of the 40 x 30 picture. Bitmaps are lossless, so the colour must match exactly.
  EXPECT_EQ(SurfacePixel(39, 29), 0x102030u);
}

// Warnings that are not about the picture data (an unknown JFIF revision, an unknown
// Adobe colour transform, after which the usual colours are taken) do not refuse it.
TEST_F(PicturesTest, WarningsAboutHeadersOnlyStillLoad) {
  WriteJpeg(dir / "plain.jpg", 64, 48, [](int, int) { return ColourValue(0x2060C0); });
  const std::string jpeg = Bytes(dir / "plain.jpg");
  // The offsets below hold only if the JFIF segment comes straight after the start marker, so this
  // is checked first.
  ASSERT_EQ(jpeg.substr(0, 4), "\xff\xd8\xff\xe0");
  ASSERT_EQ(jpeg.substr(6, 5), std::string("JFIF\0", 5));
  std::string jfif2 = jpeg;
  // The marker takes bytes 2 and 3, the length 4 and 5, and the name with its zero 6 to 10, so
  // byte 11 is the major version.
  jfif2[11] = '\x02';  // JFIF 2.01
  // The offset just past the JFIF segment. The length counts its own two bytes, which begin at
  // offset 4: a length of 16 gives 20.
  const std::size_t app0 = 4 + ((unsigned char)jpeg[4] << 8 | (unsigned char)jpeg[5]);
  const std::string adobe("\xff\xee\x00\x0e" "Adobe" "\x00\x64\x00\x00\x00\x00\x07", 16);
  // The Adobe segment takes the place of the JFIF one. With a JFIF segment present the decoder
  // settles the colours from that and would not look at the transform.
  const std::string unknownTransform = jpeg.substr(0, 2) + adobe + jpeg.substr(app0);
  for (const auto& [name, contents] : {std::pair<std::string, std::string>{"jfif2.jpg", jfif2},
                                       {"adobe7.jpg", unknownTransform}}) {
    Put(dir / name, contents);
    PaintAll(Black);
    messages.clear();
    EXPECT_TRUE(ShowPicture((dir / name).string(), 0, 0, true, 1))
        << name << ": " << (messages.empty() ? "" : messages[0]);
    EXPECT_EQ(KeptPictureSize(true).Width, 64) << name;
    EXPECT_TRUE(Near(SurfacePixel(30, 20), 0x2060C0)) << name << std::hex << " " << SurfacePixel(30, 20);
  }
}

// The decoder may meet the end marker rows before the last row is put out: flat parts
// of a picture take almost no coded data, and the last two rows of blocks are decoded
// ahead of their output. Such pictures are whole: a night sky photograph with a dark
// lower quarter, arithmetic-coded; a narrow flat picture; a picture one block high.
TEST_F(PicturesTest, WholePicturesWhoseEndMarkerComesEarlyLoad) {
  // Above row 600 the colours change from pixel to pixel and need much coded data; the black rows
  // 600 to 799 need almost none.
  auto sky = [](int x, int y) {
    return y >= 600 ? ColourValue(0) : ColourValue(((x * 37 + y * 11) ^ (x * y)) & 0xFFFFFF);
  };
  auto arithmetic = [](jpeg_compress_struct& c) { c.arith_code = TRUE; };
  // The default samples brightness twice as densely as colour in both directions, in units of 16 x
  // 16 pixels. With factors of 1 the unit is a single 8 x 8 block.
  auto fullChroma = [](jpeg_compress_struct& c) {
    c.comp_info[0].h_samp_factor = 1;
    c.comp_info[0].v_samp_factor = 1;
  };
  struct Case {
    const char* Name;
    int Width, Height;
    std::function<ColourValue(int, int)> At;
    std::function<void(jpeg_compress_struct&)> Tune;
    ColourValue Bottom;
  } cases[] = {
      {"dark-bottom-arithmetic.jpg", 640, 800, sky, arithmetic, 0x000000},
      {"narrow-flat.jpg", 8, 64, [](int, int) { return ColourValue(0x808080); }, fullChroma,
       0x808080},
      {"one-block-high.jpg", 64, 8, [](int x, int) { return ColourValue(x < 32 ? 0x2060C0 : 0xC06020); },
       arithmetic, 0x2060C0},
  };
  for (const Case& c : cases) {
    WriteJpeg(dir / c.Name, c.Width, c.Height, c.At, false, c.Tune);
    for (int scale : {1, 8}) {
      // None of the three bottom colours is near light green, so a last row that was not drawn
      // shows up below.
      PaintAll(LightGreen);
      messages.clear();
      EXPECT_TRUE(ShowPicture((dir / c.Name).string(), 0, 0, true, scale))
          << c.Name << " 1/" << scale << ": " << (messages.empty() ? "" : messages[0]);
      const PictureSize size = KeptPictureSize(true);
      // Rounded up as the decoder does: at 1/8, 800 rows become 100, 64 become 8, and 8 become (8
      // + 7) / 8 = 1.
      EXPECT_EQ(size.Height, (c.Height + scale - 1) / scale) << c.Name;
      if (size.Height > 0 && size.Height - 1 <= MaxY()) {
        EXPECT_TRUE(Near(SurfacePixel(0, size.Height - 1), c.Bottom)) << c.Name << " 1/" << scale;
      }
    }
  }
}

}  // namespace

// The program's names are Windows-code-page text; on disk the same names are UTF-8.
TEST_F(PicturesTest, NamesWithUmlautsReachTheFilesOfTheirUtf8Names) {
  // Joining with an empty name leaves a separator at the end, so file names can be appended as
  // plain bytes.
  const std::string folder = (dir / "").string();
  WriteJpeg(dir / "M\xC3\xBCnchen.jpg", 64, 48, [](int, int) { return ColourValue(0x20A040); });
  const std::string jpegName = folder + "M\xFCnchen.jpg";  // cp1252 u-umlaut
  EXPECT_TRUE(FileExists(jpegName));
  ASSERT_TRUE(ShowPicture(jpegName, 0, 0, true, 1)) << (messages.empty() ? "" : messages[0]);
  EXPECT_TRUE(Near(SurfacePixel(10, 10), 0x20A040));

  // The literal is split before the e because e is a hexadecimal digit and would be read as part
  // of the escape.
  const std::string bmpName = folder + "Gr\xF6\xDF" "e.bmp";  // cp1252 o-umlaut, sharp s
  // Saves 32 x 16 pixels of the picture just drawn at the origin. Shown again at (100, 100), its
  // pixel (10, 10) is the one probed at (110, 110).
  ASSERT_TRUE(SaveScreenRegion(bmpName, 0, 0, 31, 15));
  EXPECT_TRUE(fs::exists(dir / "Gr\xC3\xB6\xC3\x9F" "e.bmp"));
  EXPECT_TRUE(FileExists(bmpName));
  ASSERT_TRUE(ShowPicture(bmpName, 100, 100, false, 1)) << (messages.empty() ? "" : messages[0]);
  EXPECT_TRUE(Near(SurfacePixel(110, 110), 0x20A040));
  EXPECT_TRUE(messages.empty());
}

namespace {

// A 24-bit BMP of w x h pixels written byte by byte; topDown stores the rows from the
// top with a negative height, else from the bottom as usual.
std::string Bmp24(int w, int h, bool topDown, const std::function<ColourValue(int, int)>& at) {
  // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) / 4 * 4 is
  // 16.
  const int rowBytes = (w * 3 + 3) / 4 * 4;
  auto le = [](std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(char(v >> (8 * i) & 0xFF));
  };
  std::string s = "BM";
  // 54 bytes of headers, 14 for the file and 40 for the picture, come before the pixels. A 5 x 3
  // picture makes 54 + 3 * 16 = 102 bytes.
  le(s, std::uint32_t(54 + rowBytes * h), 4);
  le(s, 0, 4);
  le(s, 54, 4);
  le(s, 40, 4);
  le(s, std::uint32_t(w), 4);
  // The conversion to unsigned turns -h into its two's complement, which a reader of the signed
  // field sees as a negative height.
  le(s, std::uint32_t(topDown ? -h : h), 4);
  le(s, 1, 2);
  le(s, 24, 2);
  le(s, 0, 4);  // uncompressed
  le(s, std::uint32_t(rowBytes * h), 4);
  le(s, 2835, 4);
  le(s, 2835, 4);
  le(s, 0, 4);
  le(s, 0, 4);
  for (int row = 0; row < h; ++row) {
    // Stored from the bottom with h = 3, row 0 holds y = 2 and row 2 holds y = 0.
    const int y = topDown ? row : h - 1 - row;
    for (int x = 0; x < w; ++x) le(s, at(x, y), 3);  // blue, green, red
    s.append(std::size_t(rowBytes - w * 3), '\0');
  }
  return s;
}

}  // namespace

TEST_F(PicturesTest, TopDownBitmapsLoadTheRightWayUp) {
  const int w = 5, h = 3;  // rows of 15 bytes, padded to 16
  // All 15 pixels differ, so a flipped, mirrored or shifted picture cannot pass: (0, 0) is
  // 0x101000 and (4, 2) is 0x50301E.
  auto at = [](int x, int y) { return ColourValue(0x100000 * (x + 1) | 0x1000 * (y + 1) | (7 * x + y)); };
  Put(dir / "bottom-up.bmp", Bmp24(w, h, false, at));
  Put(dir / "top-down.bmp", Bmp24(w, h, true, at));
  for (const char* name : {"bottom-up.bmp", "top-down.bmp"}) {
    PaintAll(Black);
    ASSERT_TRUE(ShowPicture((dir / name).string(), 10, 20, false, 1))
        << name << ": " << (messages.empty() ? "" : messages[0]);
    EXPECT_EQ(KeptPictureSize(false).Width, w) << name;
    EXPECT_EQ(KeptPictureSize(false).Height, h) << name;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        EXPECT_EQ(SurfacePixel(10 + x, 20 + y), at(x, y)) << name << " at " << x << "," << y;
    EXPECT_EQ(SurfacePixel(10 + w, 20), Screen.Palette[0]) << name;
    EXPECT_EQ(SurfacePixel(10, 20 + h), Screen.Palette[0]) << name;
  }
  EXPECT_TRUE(messages.empty());

  // The project's fuzz seed, and a top-down file that lacks its last row.
  const std::string seed = std::string(PROJECT_SOURCE_DIR) + "/fuzz/corpus/bmp_load/rgb24-top-down.bmp";
  EXPECT_TRUE(ShowPicture(seed, 0, 0, false, 1)) << (messages.empty() ? "" : messages[0]);
  EXPECT_EQ(KeptPictureSize(false).Width, 24);
  EXPECT_EQ(KeptPictureSize(false).Height, 16);
  const std::string whole = Bmp24(w, h, true, at);
  // Sixteen bytes are one padded row. In a top-down file that is the bottom row of the picture.
  Put(dir / "cut.bmp", whole.substr(0, whole.size() - 16));
  messages.clear();
  EXPECT_FALSE(ShowPicture((dir / "cut.bmp").string(), 0, 0, false, 1));
  ASSERT_EQ(messages.size(), 1u);
  // The load must be refused with the cause named, not finished with a row left blank.
  EXPECT_NE(messages[0].find("truncated"), std::string::npos) << messages[0];
}
