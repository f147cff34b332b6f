// Every format decoded from small files written here (TIFF also by libtiff, in its strips,
// tiles, compressions and byte orders), compared pixel by pixel with the values written: the full-resolution grey values, and the display at each size against
// block averages and percentiles computed here from those values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>

#include <png.h>
#include <tiffio.h>

#include "PictureFiles.hpp"
#include "picture/Picture.hpp"
#include "picture/PictureFormat.hpp"
#include "picture/PictureFile.hpp"

namespace fs = std::filesystem;
using namespace picturefiles;

namespace {

// Stands for a pixel without a value. It compares unequal even to itself, so the checks below use
// std::isnan, or compare bytes, where it can occur.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One entry of the table in Cases. Value is the single source of the expected results; Write turns
// the same picture into the bytes of a file, so the decoder is compared with a formula and not
// with another decoder's output.
struct Case {
  // Goes into the test's name and the names of temporary files, so it must be unique and made of
  // letters, digits and underscores.
  const char* Name;
  PictureFormat Format;
  int Width, Height, Channels;  // channels of the values
  bool Shown;                   // 8-bit values shown without a stretch
  // May return NaN for a pixel without a value.
  Sample Value;                 // the value of pixel (x, y), channel c, as the file means it
  // Takes the case itself, so that one lambda can read the size and Value from the entry it stands
  // in.
  std::function<std::string(const Case&)> Write;
};

// Values that cover a wide range in a pattern without symmetry.
double Ramp(int x, int y, int c, int modulus) {
  // For example Ramp(2, 1, 0, 256) is (8198 + 7919 + 0 + 2) % 256 = 247. The different factors for
  // x, y and c make swapped axes, channels or rows show up as wrong values.
  return double((x * 4099 + y * 7919 + c * 1237 + (x * y) % 17) % modulus);
}

// The grey value the picture should hold: the value, or the mean of the channels.
float Grey(const Case& k, int x, int y) {
  if (k.Channels == 1) return float(k.Value(x, y, 0));
  // Three 16-bit values add up to at most 196605, which a float holds exactly, so the division by
  // 3 is the only step that rounds. The comparison in the test is exact and relies on the same
  // arithmetic.
  const double s = k.Value(x, y, 0) + k.Value(x, y, 1) + k.Value(x, y, 2);
  return float(s) / 3.0f;
}

// Smallest grey value with at least the given share of the finite values not above it.
float Percentile(std::vector<float> values, double share) {
  // Sorts the function's own copy. The list must hold at least one value and no NaN, which would
  // break the ordering that std::sort needs.
  std::sort(values.begin(), values.end());
  // The rank counts from 1. Taking off 1e-9 keeps a product such as 0.998 * 1000 from being
  // rounded up to 999 by a tiny floating-point excess; the lower limit of 1 keeps the index from
  // going below the first value.
  const double rank = std::ceil(share * double(values.size()) - 1e-9);
  return values[std::size_t(std::max(1.0, rank)) - 1];
}

// Mean of channel c (grey: -1) over display block (dx, dy), NaN left out, as a float;
// NaN for a block without values.
float BlockMean(const Case& k, int scale, int dx, int dy, int c) {
  double sum = 0;
  int n = 0;
  // Blocks at the right and bottom edges are cut off at the picture: with width 13 and scale 8,
  // block 1 covers only columns 8 to 12, and the mean is taken over the pixels really there.
  for (int y = dy * scale; y < std::min(k.Height, (dy + 1) * scale); ++y) {
    for (int x = dx * scale; x < std::min(k.Width, (dx + 1) * scale); ++x) {
      // Values are rounded to float before they are summed in double, so the mean is that of float
      // pixels and not of the formula's doubles.
      const float v = c < 0 ? Grey(k, x, y) : float(k.Value(x, y, c));
      if (!std::isnan(v)) sum += v, ++n;
    }
  }
  return n == 0 ? float(NaN) : float(sum / n);
}

// The display: block means, stretched between the percentiles of the grey block means.
std::vector<std::uint32_t> ExpectedDisplay(const Case& k, int scale, float& black, float& white) {
  // Rounded up, so that a partial block still gets a display pixel: width 13 at scale 8 gives (13
  // + 7) / 8 = 2.
  const int dw = (k.Width + scale - 1) / scale, dh = (k.Height + scale - 1) / scale;
  std::vector<float> finite;
  for (int dy = 0; dy < dh; ++dy)
    for (int dx = 0; dx < dw; ++dx)
      if (std::isfinite(BlockMean(k, scale, dx, dy, -1))) finite.push_back(BlockMean(k, scale, dx, dy, -1));
  // In a small picture these are simply the extremes: with 91 blocks the ranks are ceil(0.455) = 1
  // and ceil(90.818) = 91. Colour pictures take both limits from the grey means too, so the three
  // channels share one stretch and keep their balance.
  black = k.Shown ? 0.0f : Percentile(finite, 0.005);
  white = k.Shown ? 255.0f : Percentile(finite, 0.998);
  std::vector<std::uint32_t> out;
  for (int dy = 0; dy < dh; ++dy) {
    for (int dx = 0; dx < dw; ++dx) {
      // A channel whose block has no value keeps this 0, so such a block comes out black.
      int v[3] = {0, 0, 0};
      for (int c = 0; c < k.Channels; ++c) {
        const float mean = BlockMean(k, scale, dx, dy, c);
        if (std::isnan(mean)) continue;
        // Equal percentiles (one block) show mid-grey.
        const double s = k.Shown        ? double(mean)
                         : white > black ? (double(mean) - black) * 255.0 / (double(white) - black)
                                         : 128.0;
        // Clamps what lies beyond the percentiles and rounds halves up. With black 1000 and white
        // 5000, a mean of 3000 gives 2000 * 255 / 4000 = 127.5, shown as 128.
        v[c] = s <= 0 ? 0 : s >= 255 ? 255 : int(s + 0.5);
      }
      if (k.Channels == 1) v[1] = v[2] = v[0];
      // Packed as alpha, red, green, blue from the top byte down, with alpha opaque: a grey of 128
      // becomes 0xFF808080.
      out.push_back(0xFF000000u | std::uint32_t(v[0]) << 16 | std::uint32_t(v[1]) << 8 | std::uint32_t(v[2]));
    }
  }
  return out;
}

std::string PngOf(const Case& k, int colourType, int bits) {
  // The colour types are PNG's own numbers: 0 is grey, 2 is RGB and 6 is RGB with alpha.
  return Png(k.Width, k.Height, colourType, bits, [&](int x, int y, int c) {
    // The alpha varies from pixel to pixel and is not part of the expected values, so a decoder
    // that blended with it or multiplied by it would fail the comparison.
    return c < k.Channels ? k.Value(x, y, c) : double((x * 91 + y * 37) % (1 << bits));  // alpha
  });
}

// FITS integers of 16 bits: value - 32768 stored, BZERO = 32768.
std::string Fits16(const Case& k, const std::vector<int>& axes) {
  // FITS integers of 16 bits are signed, so the offset moves 0..65535 to -32768..32767: 40000 is
  // stored as 7232 and BZERO brings it back. The axes must agree with the case's width and height,
  // followed by 3 for a colour picture.
  return Fits(axes, 16, [&](int x, int y, int c) { return k.Value(x, y, c) - 32768; },
              {Card("BZERO", "32768"), Card("BSCALE", "1")});
}

double FloatWithNaN(int x, int y, int) {
  // In the picture 11 wide and 7 high, the run from x = 8 on the last row fills two whole blocks
  // at scale 2, so blocks without any value are tested as well as blocks with some missing.
  if ((x == 3 && y == 2) || (x == 0 && y == 0) || (x >= 8 && y == 6)) return NaN;
  // Small, fractional and partly negative, so the values survive only if they are kept as floating
  // point.
  return -2.5e-3 + 1.7e-4 * x * x - 3.1e-4 * y + 1e-3 * std::sin(x * y);
}

// How libtiff is to write a picture.
struct TiffWriting {
  int Samples = 1;  // per pixel, alpha included
  int Bits = 16;
  int Photometric = PHOTOMETRIC_MINISBLACK;
  int Compression = COMPRESSION_NONE;
  int RowsPerStrip = 4;  // in strips of this many rows, or
  // Any value above 0 selects tiles and makes RowsPerStrip unused. TIFF wants tile sides that are
  // multiples of 16.
  int Tile = 0;          // in tiles of Tile x Tile pixels
  bool BigEndian = false;
  int ExtraSample = EXTRASAMPLE_UNASSALPHA;  // the kind of a fourth sample
};

// An alpha that differs from pixel to pixel.
double Alpha(int x, int y, int bits) { return double((x * 91 + y * 37) % (1 << bits)); }

// A palette of 256 colours of 8 bits, each written as 16 bits (times 257).
std::uint16_t PaletteEntry(int index, int c) { return std::uint16_t(((index * (37 + 6 * c) + 11 * c) % 256) * 257); }
// Stays within 0..255, so it fits one byte and has an entry in the palette.
int PaletteIndex(int x, int y) { return (x * 29 + y * 53 + x * y) % 256; }
// Dividing by 257 undoes the widening to 16 bits exactly. Pixel (2, 1) has index 58 + 53 + 2 =
// 113, whose red is 4181 % 256 = 85, written as 21845 and read back as 85.
double PaletteValue(int x, int y, int c) { return double(PaletteEntry(PaletteIndex(x, y), c) / 257); }

// The case's picture written by libtiff; a palette picture (Photometric PALETTE) holds
// PaletteIndex and PaletteEntry.
std::string LibtiffPicture(const Case& k, const TiffWriting& w) {
  // The picture passes through a temporary file that is read back and removed before returning.
  // The case's name keeps different cases from writing to the same path.
  const fs::path file = fs::temp_directory_path() / (std::string("moon-decode-write-") + k.Name + ".tif");
  // The second letter of the mode sets the byte order of the file, b for big-endian and l for
  // little-endian, whatever the machine's own order is.
  TIFF* tiff = TIFFOpen(file.c_str(), w.BigEndian ? "wb" : "wl");
  // An empty string stands for a failed write, here and at the end.
  if (tiff == nullptr) return "";
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(k.Width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(k.Height));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(w.Samples));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(w.Bits));
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, std::uint16_t(w.Photometric));
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, std::uint16_t(PLANARCONFIG_CONTIG));
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, std::uint16_t(w.Compression));
  // The predictor tag belongs to these two codecs, so it is set only for them and only after the
  // compression is chosen. It stores differences between neighbouring samples, which the decoder
  // has to add up again.
  if (w.Compression == COMPRESSION_LZW || w.Compression == COMPRESSION_ADOBE_DEFLATE)
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, std::uint16_t(PREDICTOR_HORIZONTAL));
  // RGB accounts for three samples and grey for one, so a sample beyond that has to be declared
  // together with its kind.
  if (w.Samples == 4 || w.Samples == 2) {
    const std::uint16_t extra = std::uint16_t(w.ExtraSample);
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  // libtiff reads 2 to the power of the bits per sample from each of the three arrays, so a
  // palette picture needs Bits = 8 to match the 256 entries, and the bit depth has to be set
  // before the map.
  std::vector<std::uint16_t> map[3];
  if (w.Photometric == PHOTOMETRIC_PALETTE) {
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 256; ++i) map[c].push_back(PaletteEntry(i, c));
    TIFFSetField(tiff, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
  }
  // Only 8 and 16 bits are catered for: put writes either one byte or two for each sample. A
  // 16-bit picture with four samples takes 8 bytes a pixel.
  const int bytes = w.Bits / 8, pixelBytes = w.Samples * bytes;
  // For a palette picture the file holds the index, while the case's Value is the colour behind
  // it; that is why such a case has three channels but one sample. Samples past the case's
  // channels get the alpha pattern.
  auto sample = [&](int x, int y, int c) -> std::uint16_t {
    if (w.Photometric == PHOTOMETRIC_PALETTE) return std::uint16_t(PaletteIndex(x, y));
    return std::uint16_t(c < k.Channels ? k.Value(x, y, c) : Alpha(x, y, w.Bits));
  };
  // Writes one pixel with its samples side by side, as the contiguous planar configuration set
  // above requires.
  auto put = [&](std::uint8_t* at, int x, int y) {
    for (int c = 0; c < w.Samples; ++c) {
      const std::uint16_t v = sample(x, y, c);
      if (bytes == 1) at[c] = std::uint8_t(v);
      else std::memcpy(at + 2 * c, &v, 2);  // the machine's order: libtiff writes the file's
    }
  };
  // Once a write fails the later ones are skipped, but the file is still closed and removed below.
  bool written = true;
  if (w.Tile > 0) {
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, std::uint32_t(w.Tile));
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, std::uint32_t(w.Tile));
    // Always the size of a full tile, since tiles at the edges are stored whole as well.
    std::vector<std::uint8_t> tile(std::size_t(w.Tile * w.Tile * pixelBytes));
    for (int ty = 0; ty < k.Height; ty += w.Tile) {
      for (int tx = 0; tx < k.Width; tx += w.Tile) {
        // At width 37 the third tile starts at column 32 and holds 5 columns of the picture and 11
        // of filler. The filler is not zero, so a decoder that took it for picture would be
        // noticed.
        std::fill(tile.begin(), tile.end(), 0x5A);  // beyond the picture: anything
        for (int y = ty; y < std::min(k.Height, ty + w.Tile); ++y)
          for (int x = tx; x < std::min(k.Width, tx + w.Tile); ++x)
            put(tile.data() + ((y - ty) * w.Tile + (x - tx)) * pixelBytes, x, y);
        written = written && TIFFWriteTile(tiff, tile.data(), std::uint32_t(tx), std::uint32_t(ty), 0, 0) >= 0;
      }
    }
  } else {
    // The last strip may be shorter: 21 rows in strips of 5 make five strips, the last with a
    // single row.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(w.RowsPerStrip));
    std::vector<std::uint8_t> row(std::size_t(k.Width * pixelBytes));
    // Rows go from top to bottom because libtiff can only compress scanlines in sequence.
    for (int y = 0; y < k.Height; ++y) {
      // The row is filled afresh each time, as libtiff may swap the bytes of the buffer it is
      // given when the file's order differs from the machine's.
      for (int x = 0; x < k.Width; ++x) put(row.data() + x * pixelBytes, x, y);
      written = written && TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0) == 1;
    }
  }
  // Closing writes out the remaining data and the directory, so it has to come before the file is
  // read.
  TIFFClose(tiff);
  std::ifstream in(file, std::ios::binary);
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(file);
  return written ? out : "";
}

// The case's picture as an 8-bit palette PNG written by libpng: each pixel the index
// PaletteIndex, each palette colour the top 8 bits of PaletteEntry.
std::string LibpngPalettePicture(const Case& k) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this setjmp, which then returns a value other than
  // 0. The same branch therefore handles failed creation and any later failure in writing.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return "";
  }
  // Sends the output to the string instead of a file. libpng keeps only the pointer to it, so the
  // string must live until the writing ends.
  png_set_write_fn(png, &out, [](png_structp p, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
  }, nullptr);
  png_set_IHDR(png, info, png_uint_32(k.Width), png_uint_32(k.Height), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i].red = png_byte(PaletteEntry(i, 0) / 257);
    palette[i].green = png_byte(PaletteEntry(i, 1) / 257);
    palette[i].blue = png_byte(PaletteEntry(i, 2) / 257);
  }
  // The palette has to be set before png_write_info, which writes the chunks that precede the
  // pixels.
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  std::vector<png_byte> row(std::size_t(k.Width));
  for (int y = 0; y < k.Height; ++y) {
    for (int x = 0; x < k.Width; ++x) row[std::size_t(x)] = png_byte(PaletteIndex(x, y));
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A 4-plane cube: the first plane is the picture.
double CubePlane(int x, int y, int c) { return Ramp(x, y, 0, 60000) + c * 100.0; }

// Bayer mosaic of linear ramps: bilinear interpolation gives every channel exactly
// inside the picture.
double BayerChannel(int x, int y, int c) { return 3000.0 + c * 7000.0 + 90.0 * x + 130.0 * y; }
// Each 2 x 2 cell has red at (0, 0), green at (1, 0) and (0, 1), and blue at (1, 1).
int BayerColour(int x, int y) { return (x % 2) + (y % 2); }  // RGGB: 0 red, 1 green, 2 blue

// Built once, on the first call, and shared by reference, so the test that looks up a case by name
// sees the same table as the parameterised test. Shown is true for the 8-bit PNG and TIFF cases;
// 8-bit FITS is expected to be stretched like the other FITS pictures.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"png_grey_8", PictureFormat::Png, 13, 7, 1, true, [](int x, int y, int c) { return Ramp(x, y, c, 256); },
       [](const Case& k) { return PngOf(k, 0, 8); }},
      {"png_grey_16", PictureFormat::Png, 13, 7, 1, false, [](int x, int y, int c) { return Ramp(x, y, c, 65536); },
       [](const Case& k) { return PngOf(k, 0, 16); }},
      {"png_rgb_8", PictureFormat::Png, 11, 9, 3, true, [](int x, int y, int c) { return Ramp(x, y, c, 256); },
       [](const Case& k) { return PngOf(k, 2, 8); }},
      {"png_rgb_16", PictureFormat::Png, 11, 9, 3, false, [](int x, int y, int c) { return Ramp(x, y, c, 65536); },
       [](const Case& k) { return PngOf(k, 2, 16); }},
      {"png_rgba_16_alpha_ignored", PictureFormat::Png, 10, 6, 3, false,
       [](int x, int y, int c) { return Ramp(x, y, c, 65536); }, [](const Case& k) { return PngOf(k, 6, 16); }},
      {"png_rgba_8_alpha_ignored", PictureFormat::Png, 10, 6, 3, true,
       [](int x, int y, int c) { return Ramp(x, y, c, 256); }, [](const Case& k) { return PngOf(k, 6, 8); }},
      {"tiff_grey_16", PictureFormat::Tiff, 12, 10, 1, false, [](int x, int y, int c) { return Ramp(x, y, c, 65536); },
       [](const Case& k) { return TiffPicture(k.Width, k.Height, 1, 16, k.Value); }},
      {"tiff_rgb_16", PictureFormat::Tiff, 9, 5, 3, false, [](int x, int y, int c) { return Ramp(x, y, c, 65536); },
       [](const Case& k) { return TiffPicture(k.Width, k.Height, 3, 16, k.Value); }},
      {"tiff_rgb_8", PictureFormat::Tiff, 9, 5, 3, true, [](int x, int y, int c) { return Ramp(x, y, c, 256); },
       [](const Case& k) { return TiffPicture(k.Width, k.Height, 3, 8, k.Value); }},
      {"tiff_grey_8", PictureFormat::Tiff, 9, 5, 1, true, [](int x, int y, int c) { return Ramp(x, y, c, 256); },
       [](const Case& k) { return TiffPicture(k.Width, k.Height, 1, 8, k.Value); }},
      {"tiff_grey_16_lzw_strips_big_endian", PictureFormat::Tiff, 37, 21, 1, false,
       [](int x, int y, int c) { return Ramp(x, y, c, 65536); },
       [](const Case& k) { return LibtiffPicture(k, {.Compression = COMPRESSION_LZW, .RowsPerStrip = 5, .BigEndian = true}); }},
      {"tiff_grey_16_tiles", PictureFormat::Tiff, 37, 21, 1, false, [](int x, int y, int c) { return Ramp(x, y, c, 65536); },
       [](const Case& k) { return LibtiffPicture(k, {.Tile = 16}); }},
      {"tiff_grey_8_packbits_one_strip", PictureFormat::Tiff, 35, 19, 1, true,
       [](int x, int y, int c) { return Ramp(x, y, c, 256); },
       [](const Case& k) { return LibtiffPicture(k, {.Bits = 8, .Compression = COMPRESSION_PACKBITS, .RowsPerStrip = 19}); }},
      {"tiff_grey_8_deflate_tiles", PictureFormat::Tiff, 35, 19, 1, true,
       [](int x, int y, int c) { return Ramp(x, y, c, 256); },
       [](const Case& k) { return LibtiffPicture(k, {.Bits = 8, .Compression = COMPRESSION_ADOBE_DEFLATE, .Tile = 16}); }},
      {"tiff_rgb_16_deflate_tiles_big_endian", PictureFormat::Tiff, 33, 18, 3, false,
       [](int x, int y, int c) { return Ramp(x, y, c, 65536); },
       [](const Case& k) {
         // At 33 x 18 the tiles on the right hold one column of the picture and those at the
         // bottom two rows, while the 16-bit samples also go through the predictor and the foreign
         // byte order.
         return LibtiffPicture(k, {.Samples = 3, .Photometric = PHOTOMETRIC_RGB, .Compression = COMPRESSION_ADOBE_DEFLATE,
                                   .Tile = 16, .BigEndian = true});
       }},
      {"tiff_rgb_8_lzw_strips", PictureFormat::Tiff, 33, 18, 3, true, [](int x, int y, int c) { return Ramp(x, y, c, 256); },
       [](const Case& k) {
         return LibtiffPicture(k, {.Samples = 3, .Bits = 8, .Photometric = PHOTOMETRIC_RGB, .Compression = COMPRESSION_LZW});
       }},
      {"tiff_rgb_8_tiles", PictureFormat::Tiff, 33, 18, 3, true, [](int x, int y, int c) { return Ramp(x, y, c, 256); },
       [](const Case& k) { return LibtiffPicture(k, {.Samples = 3, .Bits = 8, .Photometric = PHOTOMETRIC_RGB, .Tile = 16}); }},
      {"tiff_rgba_16_alpha_ignored", PictureFormat::Tiff, 30, 17, 3, false,
       [](int x, int y, int c) { return Ramp(x, y, c, 65536); },
       [](const Case& k) { return LibtiffPicture(k, {.Samples = 4, .Photometric = PHOTOMETRIC_RGB}); }},
      {"tiff_rgba_16_unspecified_alpha_tiles", PictureFormat::Tiff, 30, 17, 3, false,
       [](int x, int y, int c) { return Ramp(x, y, c, 65536); },
       [](const Case& k) {
         // The fourth sample is not declared as alpha here, yet the picture is still expected to
         // have three channels and to leave it out.
         return LibtiffPicture(k, {.Samples = 4, .Photometric = PHOTOMETRIC_RGB, .Tile = 16,
                                   .ExtraSample = EXTRASAMPLE_UNSPECIFIED});
       }},
      {"png_palette_8", PictureFormat::Png, 31, 15, 3, true, PaletteValue, LibpngPalettePicture},
      {"tiff_palette_8", PictureFormat::Tiff, 31, 15, 3, true, PaletteValue,
       [](const Case& k) { return LibtiffPicture(k, {.Bits = 8, .Photometric = PHOTOMETRIC_PALETTE}); }},
      // Tall enough to be made in several bands of display rows on threads of their own.
      {"tiff_grey_16_tall", PictureFormat::Tiff, 211, 517, 1, false, [](int x, int y, int c) { return Ramp(x, y, c, 65536); },
       [](const Case& k) { return LibtiffPicture(k, {.Compression = COMPRESSION_LZW, .RowsPerStrip = 16}); }},
      // Uncompressed strips in the machine's order, read straight from the file's bytes in
      // bands; in the other byte order through libtiff.
      {"tiff_grey_16_tall_uncompressed", PictureFormat::Tiff, 211, 517, 1, false,
       [](int x, int y, int c) { return Ramp(x, y, c, 65536); },
       [](const Case& k) { return LibtiffPicture(k, {.RowsPerStrip = 9}); }},
      {"tiff_rgba_16_tall_uncompressed", PictureFormat::Tiff, 197, 519, 3, false,
       [](int x, int y, int c) { return Ramp(x, y, c, 65536); },
       [](const Case& k) { return LibtiffPicture(k, {.Samples = 4, .Photometric = PHOTOMETRIC_RGB, .RowsPerStrip = 1}); }},
      {"tiff_rgb_16_tall_uncompressed", PictureFormat::Tiff, 197, 519, 3, false,
       [](int x, int y, int c) { return Ramp(x, y, c, 65536); },
       [](const Case& k) { return LibtiffPicture(k, {.Samples = 3, .Photometric = PHOTOMETRIC_RGB, .RowsPerStrip = 519}); }},
      {"tiff_rgb_16_uncompressed_big_endian", PictureFormat::Tiff, 33, 18, 3, false,
       [](int x, int y, int c) { return Ramp(x, y, c, 65536); },
       [](const Case& k) { return LibtiffPicture(k, {.Samples = 3, .Photometric = PHOTOMETRIC_RGB, .BigEndian = true}); }},
      {"png_grey_8_tall", PictureFormat::Png, 203, 521, 1, true, [](int x, int y, int c) { return Ramp(x, y, c, 256); },
       [](const Case& k) { return PngOf(k, 0, 8); }},
      {"png_rgb_16_tall", PictureFormat::Png, 199, 515, 3, false, [](int x, int y, int c) { return Ramp(x, y, c, 65536); },
       [](const Case& k) { return PngOf(k, 2, 16); }},
      {"png_rgb_8_tall", PictureFormat::Png, 199, 515, 3, true, [](int x, int y, int c) { return Ramp(x, y, c, 256); },
       [](const Case& k) { return PngOf(k, 2, 8); }},
      {"tiff_rgb_16_tall", PictureFormat::Tiff, 197, 519, 3, false, [](int x, int y, int c) { return Ramp(x, y, c, 65536); },
       [](const Case& k) { return LibtiffPicture(k, {.Samples = 3, .Photometric = PHOTOMETRIC_RGB, .Compression = COMPRESSION_LZW, .RowsPerStrip = 7}); }},
      {"fits_float_with_nan_tall", PictureFormat::Fits, 190, 530, 1, false,
       [](int x, int y, int c) { return (x * y) % 97 == 5 ? NaN : FloatWithNaN(x, y, c) + 1e-5 * Ramp(x, y, c, 5000); },
       [](const Case& k) { return Fits({190, 530}, -32, k.Value); }},
      {"fits_16_bzero_32768", PictureFormat::Fits, 13, 9, 1, false,
       [](int x, int y, int c) { return Ramp(x, y, c, 65536); }, [](const Case& k) { return Fits16(k, {13, 9}); }},
      {"fits_float_with_nan", PictureFormat::Fits, 11, 7, 1, false, FloatWithNaN,
       [](const Case& k) { return Fits({11, 7}, -32, k.Value); }},
      {"fits_double", PictureFormat::Fits, 11, 7, 1, false,
       [](int x, int y, int c) { return 1e5 + Ramp(x, y, c, 1000) / 7.0; },
       [](const Case& k) { return Fits({11, 7}, -64, k.Value); }},
      {"fits_32_bscale_bzero", PictureFormat::Fits, 10, 8, 1, false,
       [](int x, int y, int c) { return 100.0 + 0.5 * (Ramp(x, y, c, 200000) - 100000); },
       [](const Case&) {
         // Writes the stored integers and not Value, which already has the scaling applied: a ramp
         // of 150000 is stored as 50000 and read as 100 + 0.5 * 50000 = 25100. The stored numbers
         // go beyond 16 bits and below zero.
         return Fits({10, 8}, 32, [&](int x, int y, int c) { return Ramp(x, y, c, 200000) - 100000; },
                     {Card("BSCALE", "0.5"), Card("BZERO", "100")});
       }},
      {"fits_8_bit", PictureFormat::Fits, 9, 9, 1, false, [](int x, int y, int c) { return Ramp(x, y, c, 256); },
       [](const Case& k) { return Fits({9, 9}, 8, k.Value); }},
      {"fits_16_blank", PictureFormat::Fits, 9, 6, 1, false,
       [](int x, int y, int c) { return x == 4 && y == 1 ? NaN : Ramp(x, y, c, 30000); },
       [](const Case& k) {
         // The pixel that Value gives as NaN is stored as the BLANK number. The other values lie
         // in 0..29999, so none of them can be mistaken for it.
         return Fits({9, 6}, 16, [&](int x, int y, int c) { return x == 4 && y == 1 ? -32768 : k.Value(x, y, c); },
                     {Card("BLANK", "-32768")});
       }},
      {"fits_colour_three_planes", PictureFormat::Fits, 9, 7, 3, false,
       [](int x, int y, int c) { return Ramp(x, y, c, 65536); }, [](const Case& k) { return Fits16(k, {9, 7, 3}); }},
      {"fits_cube_first_plane", PictureFormat::Fits, 9, 7, 1, false, CubePlane,
       [](const Case&) { return Fits({9, 7, 4}, -32, CubePlane); }},
      {"fits_image_extension", PictureFormat::Fits, 8, 5, 1, false,
       [](int x, int y, int c) { return Ramp(x, y, c, 5000) - 2500; },
       [](const Case& k) { return Fits({8, 5}, 16, k.Value, {}, true); }},
  };
  return cases;
}

// Fixture of the parameterised test alone. The plain tests below share the suite name but take no
// Case; gtest lists the parameterised ones under Formats/Decode.
class Decode : public ::testing::TestWithParam<Case> {};

fs::path CaseFile(const Case& k, const char* extension) {
  return fs::temp_directory_path() / (std::string("moon-decode-") + k.Name + extension);
}

// Loads each case at four display sizes. The grey values must come out the same at full resolution
// every time; only the display shrinks with the scale.
TEST_P(Decode, GreyValuesAndDisplayAtEverySize) {
  const Case& k = GetParam();
  const std::string bytes = k.Write(k);
  // Named as a JPEG: the content decides.
  const fs::path file = CaseFile(k, ".jpg");
  Put(file, bytes);
  ASSERT_EQ(FindPictureFormat(file.string()), k.Format);
  for (const int scale : {1, 2, 4, 8}) {
    SCOPED_TRACE("size " + std::to_string(scale));
    // A new picture for each size, so nothing from the previous load can make a check pass.
    Picture p;
    // The returned text is an error message, empty on success.
    ASSERT_EQ(LoadPictureOfFormat(file.string(), k.Format, scale, p), "");
    EXPECT_EQ(p.Format, k.Format);
    ASSERT_EQ(p.Width, k.Width);
    ASSERT_EQ(p.Height, k.Height);
    EXPECT_EQ(p.Channels, k.Channels);
    EXPECT_EQ(p.Stretched, !k.Shown);
    // Counts wrong grey values and wrong display pixels together. It limits the messages to five
    // for grey and to ten in all by the end of the display; with 3 grey errors, at most 7 display
    // pixels are reported.
    int wrong = 0;
    for (int y = 0; y < k.Height; ++y) {
      for (int x = 0; x < k.Width; ++x) {
        const float want = Grey(k, x, y), got = GreyAt(p, x, y);
        // The comparison is exact, without tolerance. NaN needs its own branch because it is not
        // equal to itself.
        const bool same = std::isnan(want) ? std::isnan(got) : got == want;
        if (!same && wrong++ < 5) ADD_FAILURE() << "grey (" << x << ", " << y << "): " << got << " not " << want;
      }
    }
    float black = 0, white = 0;
    const std::vector<std::uint32_t> display = ExpectedDisplay(k, scale, black, white);
    EXPECT_EQ(p.Black, black);
    EXPECT_EQ(p.White, white);
    ASSERT_EQ(p.DisplayWidth, (k.Width + scale - 1) / scale);
    ASSERT_EQ(p.DisplayHeight, (k.Height + scale - 1) / scale);
    // The sizes are asserted before the loop, which indexes both lists with the same i.
    ASSERT_EQ(p.Display.size(), display.size());
    for (std::size_t i = 0; i < display.size(); ++i) {
      if (p.Display[i] != display[i] && wrong++ < 10)
        ADD_FAILURE() << "display pixel " << i % std::size_t(p.DisplayWidth) << ", "
                      << i / std::size_t(p.DisplayWidth) << ": " << std::hex << p.Display[i] << " not " << display[i];
    }
    // The same bytes from memory give the same picture.
    Picture fromMemory;
    ASSERT_EQ(LoadPictureOfFormat(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), k.Format,
                                  scale, fromMemory), "");
    EXPECT_EQ(fromMemory.Display, p.Display);
    // Compared as bytes, since comparing the floats would report a difference at every NaN even
    // when both pictures agree.
    EXPECT_EQ(std::memcmp(fromMemory.Grey.data(), p.Grey.data(), p.Grey.size() * sizeof(float)), 0);
  }
  fs::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Formats, Decode, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

// Uses the 11 x 7 case with NaN at (3, 2): first at full size, where that pixel is a display pixel
// of its own, then at half size, where it shares a block with three valid ones.
TEST(Decode, NaNShowsBlackAndLeavesItsBlock) {
  // The case must stay in the table under this name: the result of the search is dereferenced
  // without a check.
  const Case& k = *std::find_if(Cases().begin(), Cases().end(),
                                [](const Case& c) { return std::string(c.Name) == "fits_float_with_nan"; });
  Picture p;
  const std::string bytes = k.Write(k);
  ASSERT_EQ(LoadPictureOfFormat(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), k.Format, 1, p), "");
  // Row 2, column 3 of a picture 11 wide is index 25; the pixel is black but opaque.
  EXPECT_EQ(p.Display[std::size_t(2 * p.Width + 3)], 0xFF000000u);
  EXPECT_TRUE(std::isnan(GreyAt(p, 3, 2)));
  ASSERT_EQ(LoadPictureOfFormat(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), k.Format, 2, p), "");
  // Block (1, 1) holds pixel (3, 2), NaN: it shows the mean of the other three.
  const float mean = float((double(float(k.Value(2, 2, 0))) + float(k.Value(2, 3, 0)) + float(k.Value(3, 3, 0))) / 3.0);
  // The limits are taken from the loaded picture, so only the block's mean is worked out by hand
  // here.
  const double shown = (double(mean) - p.Black) * 255.0 / (double(p.White) - p.Black);
  const int v = shown <= 0 ? 0 : shown >= 255 ? 255 : int(shown + 0.5);
  // In a grey picture the three colour bytes are equal, so looking at the lowest one is enough.
  // The display is 6 wide, which makes block (1, 1) index 7.
  EXPECT_EQ(p.Display[std::size_t(1 * p.DisplayWidth + 1)] & 0xFF, std::uint32_t(v));
}

// FITS rows run from the bottom: the last FITS row is the top row of the picture.
TEST(Decode, FitsBottomRowIsShownLast) {
  // Here y counts from the top of the picture, so the top row holds 0, 1, 2 and the bottom row 30,
  // 31, 32.
  const std::string bytes = Fits({3, 4}, 16, [](int x, int y, int) { return 10 * y + x; });
  // The first stored row (FITS j = 1) holds the values 30, 31, 32: the bottom row shown.
  const std::string firstRow = bytes.substr(2880, 6);
  // Three big-endian 16-bit numbers. The length is given because the text contains zero bytes, at
  // which a plain C string would end.
  EXPECT_EQ(firstRow, std::string("\0\x1E\0\x1F\0\x20", 6));
  Picture p;
  ASSERT_EQ(LoadPictureOfFormat(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                PictureFormat::Fits, 1, p), "");
  EXPECT_EQ(GreyAt(p, 0, 3), 30.0f);
  EXPECT_EQ(GreyAt(p, 2, 0), 2.0f);
}

TEST(Decode, DngBayerMosaicDemosaicedLinearly) {
  // LibRaw takes no raw picture under 22 x 22 pixels.
  const int w = 26, h = 24;
  // Equal entries for the three colours, so no channel is weighted against another and the values
  // can be compared with the ramps directly.
  const std::uint32_t neutral[3] = {1000000, 1000000, 1000000};
  // Each pixel stores only the channel its place in the mosaic records. The largest possible value
  // is 3000 + 14000 + 90 * 25 + 130 * 23 = 22240, well within 16 bits.
  const std::string bytes = Dng(w, h, [](int x, int y) { return int(BayerChannel(x, y, BayerColour(x, y))); },
                                neutral);
  ASSERT_EQ(FindPictureFormat(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
            PictureFormat::CameraRaw);
  const fs::path file = fs::temp_directory_path() / "moon-decode-bayer.png";  // the content decides
  Put(file, bytes);
  ASSERT_EQ(FindPictureFormat(file.string()), PictureFormat::CameraRaw);
  Picture p;
  ASSERT_EQ(LoadPictureOfFormat(file.string(), PictureFormat::CameraRaw, 1, p), "");
  fs::remove(file);
  ASSERT_EQ(p.Width, w);
  ASSERT_EQ(p.Height, h);
  EXPECT_EQ(p.Channels, 3);
  EXPECT_TRUE(p.Stretched);
  // Inside the one-pixel border every channel is interpolated from its neighbours of a
  // linear ramp: exact. On the border the interpolation has neighbours on one side only.
  double largestBorder = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double sum = BayerChannel(x, y, 0) + BayerChannel(x, y, 1) + BayerChannel(x, y, 2);
      const float want = float(sum) / 3.0f;
      // For example the red at (1, 1), a blue pixel, is the mean of the reds at (0, 0), (2, 0),
      // (0, 2) and (2, 2): 3220, which is just what the ramp gives there.
      if (x > 0 && y > 0 && x < w - 1 && y < h - 1) {
        // Allows a few units in the last place, unlike the exact comparison for the other formats,
        // because the interpolation does arithmetic of its own.
        EXPECT_FLOAT_EQ(GreyAt(p, x, y), want) << x << ", " << y;
      } else {
        largestBorder = std::max(largestBorder, std::fabs(double(GreyAt(p, x, y)) - want));
      }
    }
  }
  std::printf("DNG demosaic: %d interior pixels exact, %d border pixels, largest border error %.1f\n",
              (w - 2) * (h - 2), 2 * (w + h) - 4, largestBorder);
  // 130 is the ramp's step from one row to the next, the larger of its two steps, so a border
  // pixel may be off by at most one row's worth.
  EXPECT_LE(largestBorder, 130.0);
}

// The display is balanced with the camera's as-shot neutral: a grey patch whose raw red
// is half and raw blue a quarter of its green shows grey.
TEST(Decode, DngDisplayBalancedByTheCamerasNeutral) {
  const int w = 24, h = 24;
  const std::uint32_t neutral[3] = {500000, 1000000, 250000};
  // Three upright bands, each 8 columns wide, of one grey level each. In the middle band green is
  // 20000, red 10000 and blue 5000, in the same proportion as the neutral.
  auto mosaic = [](int x, int y) {
    const int level = x < 8 ? 8000 : x < 16 ? 20000 : 40000;
    const int colour = BayerColour(x, y);
    return colour == 0 ? level / 2 : colour == 2 ? level / 4 : level;
  };
  const std::string bytes = Dng(w, h, mosaic, neutral);
  Picture p;
  ASSERT_EQ(LoadPictureOfFormat(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                PictureFormat::CameraRaw, 1, p), "");
  // The values keep the raw balance: red 1/2, blue 1/4 of green.
  EXPECT_FLOAT_EQ(GreyAt(p, 3, 3), (4000.0f + 8000.0f + 2000.0f) / 3.0f);
  // These columns lie inside the middle band, away from its edges at 8 and 16, so interpolation
  // mixes no other level in. The middle level is the telling one: at the darkest and brightest
  // ends a stretch may clamp, and clamped channels are equal whatever the balance.
  for (const int x : {10, 11, 12, 13}) {
    const std::uint32_t c = p.Display[std::size_t(5 * w + x)];
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    // One step of difference is allowed for rounding each channel to 8 bits.
    EXPECT_NEAR(r, g, 1) << x;
    EXPECT_NEAR(b, g, 1) << x;
  }
}

}  // namespace
