// Small picture files written byte by byte from the published formats, independent of
// the readers under test: PNG (zlib for the compressed stream), TIFF, FITS and a DNG
// with a Bayer mosaic. Each writer takes the sample of pixel (x, y), channel c, with y
// counted from the top row of the picture as a viewer shows it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

namespace picturefiles {

using Sample = std::function<double(int x, int y, int c)>;

inline void Put(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}
inline std::string Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Big(std::string& out, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
}
inline void Little(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
}

// ---- PNG: colour type 0 (grey), 2 (RGB), 4 (grey + alpha) or 6 (RGBA); filter 0 ----

inline void PngChunk(std::string& out, const char* type, const std::string& data) {
  Big(out, data.size(), 4);
  std::string body = std::string(type, 4) + data;
  out += body;
  Big(out, crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())), 4);
}

inline std::string Png(int w, int h, int colourType, int bits, const Sample& at) {
  const int channels = colourType == 0 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw += '\0';
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < channels; ++c) Big(raw, std::uint64_t(at(x, y, c)), bits / 8);
    }
  }
  std::vector<Bytef> packed(compressBound(uLong(raw.size())));
  uLongf size = uLongf(packed.size());
  compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 6);
  std::string out = "\x89PNG\r\n\x1A\n", header;
  Big(header, std::uint64_t(w), 4);
  Big(header, std::uint64_t(h), 4);
  header += char(bits);
  header += char(colourType);
  header += std::string(3, '\0');
  PngChunk(out, "IHDR", header);
  PngChunk(out, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), size));
  PngChunk(out, "IEND", "");
  return out;
}

// ---- TIFF (little-endian, uncompressed, one strip) and DNG -----------------------------

struct TiffEntry {
  int Tag;
  int Type;  // 3 SHORT, 4 LONG, 1 BYTE, 2 ASCII, 5 RATIONAL, 10 SRATIONAL
  std::vector<std::uint32_t> Values;  // RATIONAL: numerator, denominator pairs
  std::string Text;                   // ASCII
};

// A TIFF whose first directory holds the entries (sorted by tag) and whose pixel data
// follow at the offset the StripOffsets entry (tag 273) gets.
inline std::string Tiff(std::vector<TiffEntry> entries, const std::string& pixels) {
  const int typeSize[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  std::string out = "II*";
  out += '\0';
  Little(out, 8, 4);
  const std::uint32_t ifdSize = std::uint32_t(2 + entries.size() * 12 + 4);
  std::string extra;  // values longer than four bytes, after the directory
  std::uint32_t dataStart = 8 + ifdSize;
  // The pixel data's place is known once the extra values are laid out.
  auto layout = [&](std::uint32_t pixelOffset) {
    std::string dir, values;
    Little(dir, entries.size(), 2);
    for (const TiffEntry& e : entries) {
      std::string v;
      if (e.Type == 2) {
        v = e.Text + '\0';
      } else {
        for (std::uint32_t n : e.Values) Little(v, e.Tag == 273 ? pixelOffset : n, typeSize[e.Type] > 4 ? 4 : typeSize[e.Type]);
      }
      const std::uint32_t count = e.Type == 2 ? std::uint32_t(v.size())
                                  : e.Type == 5 || e.Type == 10 ? std::uint32_t(e.Values.size() / 2)
                                                                : std::uint32_t(e.Values.size());
      Little(dir, std::uint64_t(e.Tag), 2);
      Little(dir, std::uint64_t(e.Type), 2);
      Little(dir, count, 4);
      if (v.size() <= 4) {
        dir += v + std::string(4 - v.size(), '\0');
      } else {
        Little(dir, dataStart + values.size(), 4);
        values += v;
        if (values.size() % 2) values += '\0';
      }
    }
    Little(dir, 0, 4);
    return dir + values;
  };
  std::string first = layout(0);
  const std::uint32_t pixelOffset = 8 + std::uint32_t(first.size());
  return out + layout(pixelOffset) + pixels;
}

// An uncompressed TIFF of 1 or 3 channels (plus alpha when alpha) of 8 or 16 bits.
inline std::string TiffPicture(int w, int h, int channels, int bits, const Sample& at,
                               bool alpha = false) {
  const int samples = channels + (alpha ? 1 : 0);
  std::string pixels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < samples; ++c) Little(pixels, std::uint64_t(at(x, y, c)), bits / 8);
  const std::vector<std::uint32_t> bps(static_cast<std::size_t>(samples),
                                       static_cast<std::uint32_t>(bits));
  std::vector<TiffEntry> e = {
      {256, 4, {std::uint32_t(w)}, ""},
      {257, 4, {std::uint32_t(h)}, ""},
      {258, 3, bps, ""},
      {259, 3, {1}, ""},
      {262, 3, {channels == 1 ? 1u : 2u}, ""},
      {273, 4, {0}, ""},
      {277, 3, {std::uint32_t(samples)}, ""},
      {278, 4, {std::uint32_t(h)}, ""},
      {279, 4, {std::uint32_t(pixels.size())}, ""},
      {284, 3, {1}, ""},
  };
  if (alpha) e.push_back({338, 3, {2}, ""});  // unassociated alpha
  return Tiff(e, pixels);
}

// A DNG of one 16-bit Bayer mosaic (RGGB: red at even x and even y), black level 0, white
// level 65535, as-shot neutral (numerators over 1000000).
inline std::string Dng(int w, int h, const std::function<int(int x, int y)>& mosaic,
                       const std::uint32_t neutral[3]) {
  std::string pixels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Little(pixels, std::uint64_t(mosaic(x, y)), 2);
  std::vector<TiffEntry> e = {
      {254, 4, {0}, ""},
      {256, 4, {std::uint32_t(w)}, ""},
      {257, 4, {std::uint32_t(h)}, ""},
      {258, 3, {16}, ""},
      {259, 3, {1}, ""},
      {262, 3, {32803}, ""},
      {271, 2, {}, "Moonlab"},
      {272, 2, {}, "Bayer16"},
      {273, 4, {0}, ""},
      {274, 3, {1}, ""},
      {277, 3, {1}, ""},
      {278, 4, {std::uint32_t(h)}, ""},
      {279, 4, {std::uint32_t(pixels.size())}, ""},
      {284, 3, {1}, ""},
      {33421, 3, {2, 2}, ""},
      {33422, 1, {0, 1, 1, 2}, ""},
      {50706, 1, {1, 4, 0, 0}, ""},
      {50707, 1, {1, 1, 0, 0}, ""},
      {50708, 2, {}, "Moonlab Bayer16"},
      {50714, 4, {0}, ""},
      {50717, 4, {65535}, ""},
      {50721, 10, {1000000, 1000000, 0, 1000000, 0, 1000000, 0, 1000000, 1000000, 1000000, 0, 1000000,
                   0, 1000000, 0, 1000000, 1000000, 1000000}, ""},
      {50728, 5, {neutral[0], 1000000, neutral[1], 1000000, neutral[2], 1000000}, ""},
      {50778, 3, {21}, ""},
  };
  return Tiff(e, pixels);
}

// ---- FITS: 2880-byte blocks of 80-character cards, big-endian data ---------------------

inline std::string Card(const std::string& key, const std::string& value) {
  std::string c = key;
  c.resize(8, ' ');
  if (!value.empty()) c += "= " + std::string(20 - std::min<std::size_t>(20, value.size()), ' ') + value;
  c.resize(80, ' ');
  return c;
}

inline void PadTo2880(std::string& s, char fill) {
  s.resize((s.size() + 2879) / 2880 * 2880, fill);
}

// A FITS image of the given axes and BITPIX (8, 16, 32, -32, -64); the stored value of
// FITS pixel (i, j, k) (from 1, j from the bottom) is stored(i - 1, NAXIS2 - j, k - 1),
// i.e. at(x, y, c) of the picture as shown. extraCards go into the header as they are.
inline std::string Fits(const std::vector<int>& axes, int bitpix, const Sample& stored,
                        const std::vector<std::string>& extraCards = {}, bool primaryEmpty = false) {
  std::string header;
  auto hdu = [&](bool primary, bool withData) {
    std::string h = primary ? Card("SIMPLE", "T") : Card("XTENSION", "'IMAGE   '");
    h += Card("BITPIX", std::to_string(bitpix));
    h += Card("NAXIS", std::to_string(withData ? axes.size() : 0));
    if (withData)
      for (std::size_t a = 0; a < axes.size(); ++a) h += Card("NAXIS" + std::to_string(a + 1), std::to_string(axes[a]));
    if (primary && primaryEmpty) h += Card("EXTEND", "T");
    if (!primary) h += Card("PCOUNT", "0") + Card("GCOUNT", "1");
    if (withData)
      for (const std::string& c : extraCards) h += c;
    h += Card("END", "");
    PadTo2880(h, ' ');
    return h;
  };
  std::string out = hdu(true, !primaryEmpty);
  if (primaryEmpty) out += hdu(false, true);
  const int w = axes[0], h = axes.size() > 1 ? axes[1] : 1;
  int planes = 1;
  for (std::size_t a = 2; a < axes.size(); ++a) planes *= axes[a];
  std::string data;
  for (int k = 0; k < planes; ++k) {
    for (int j = 1; j <= h; ++j) {
      for (int i = 1; i <= w; ++i) {
        const double v = stored(i - 1, h - j, k);
        if (bitpix == -32) {
          const float f = float(v);
          std::uint32_t bits;
          std::memcpy(&bits, &f, 4);
          Big(data, bits, 4);
        } else if (bitpix == -64) {
          std::uint64_t bits;
          std::memcpy(&bits, &v, 8);
          Big(data, bits, 8);
        } else {
          Big(data, std::uint64_t(std::int64_t(v)), bitpix / 8);
        }
      }
    }
  }
  PadTo2880(data, '\0');
  return out + data;
}

}  // namespace picturefiles
