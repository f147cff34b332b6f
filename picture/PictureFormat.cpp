// Picture formats from the file content.
#include "picture/PictureFormat.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace {

// Reads up to size bytes at offset into buffer; the count read.
using ReadAt = std::function<std::size_t(std::uint64_t offset, std::uint8_t* buffer,
                                         std::size_t size)>;

// got counts the bytes really read. Without the length test, a three-byte file "IIU" would match
// "IIU\0" through the zeros that fill the rest of head. The length is passed in because several
// signatures contain a zero byte, where a string compare would stop.
bool StartsWith(const std::uint8_t* head, std::size_t got, std::size_t at, const char* magic,
                std::size_t length) {
  return got >= at + length && std::memcmp(head + at, magic, length) == 0;
}

// TIFF compressions that ordinary TIFF readers decode: none, CCITT 2..4, LZW, old and
// new JPEG, Deflate (both codes), PackBits, JBIG, LZMA, JPEG 2000.
bool PlainTiffCompression(std::uint32_t c) {
  static const std::uint32_t known[] = {1, 2, 3, 4, 5, 6, 7, 8, 32773, 32946, 34661, 34712,
                                        34925};
  return std::find(std::begin(known), std::end(known), c) != std::end(known);
}

// The TIFF rules for camera raw: the first directory's tags.
bool TiffIsCameraRaw(const ReadAt& read, const std::uint8_t* head, std::size_t got) {
  if (StartsWith(head, got, 8, "CR", 2)) return true;  // Canon CR2
  // The caller has already matched "II*\0" or "MM\0*", so the first letter alone settles the byte
  // order of every number read below.
  const bool little = head[0] == 'I';
  auto number = [little](const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
      // The bytes 01 02 give 0x0201 in a little-endian file and 0x0102 in a big-endian one,
      // whatever the byte order of the machine.
      v |= std::uint32_t(p[little ? i : bytes - 1 - i]) << (8 * i);
    }
    return v;
  };
  const std::uint32_t ifd = number(head + 4, 4);
  std::uint8_t count[2];
  // A directory offset beyond the end of the file gives a short read, and the file then counts as
  // plain TIFF.
  if (read(ifd, count, 2) != 2) return false;
  // The count comes from the file, so the cap holds the table to 12288 bytes; entries after the
  // first 1024 are not looked at.
  const std::uint32_t entries = std::min<std::uint32_t>(number(count, 2), 1024);
  std::unique_ptr<std::uint8_t[]> table(new std::uint8_t[entries * 12]);
  // The division drops a cut-off last entry: 30 bytes read give 2 whole entries to judge.
  const std::size_t have = read(std::uint64_t(ifd) + 2, table.get(), entries * 12) / 12;
  for (std::size_t i = 0; i < have; ++i) {
    const std::uint8_t* e = table.get() + i * 12;
    const std::uint32_t tag = number(e, 2), type = number(e + 2, 2);
    // Type 3 is a 16-bit value at the front of the four-byte field. Read as four bytes, a
    // big-endian 00 06 00 00 would give 393216 instead of 6.
    const std::uint32_t value = type == 3 ? number(e + 8, 2) : number(e + 8, 4);
    if (tag == 50706 || tag == 330) return true;  // DNGVersion, SubIFDs
    if (tag == 262 && (value == 32803 || value == 34892)) return true;  // CFA, LinearRaw
    if (tag == 259 && !PlainTiffCompression(value)) return true;
  }
  return false;
}

// Both public overloads come here with their own reader, so files and memory follow the same
// rules. The 32 bytes of head reach past the end of the longest signature.
PictureFormat Find(const ReadAt& read) {
  std::uint8_t head[32] = {};
  const std::size_t got = read(0, head, sizeof head);
  auto is = [&](std::size_t at, const char* magic, std::size_t length) {
    return StartsWith(head, got, at, magic, length);
  };
  if (is(0, "\xFF\xD8\xFF", 3)) return PictureFormat::Jpeg;
  if (is(0, "\x89PNG\r\n\x1A\n", 8)) return PictureFormat::Png;
  if (is(0, "SIMPLE  =", 9)) return PictureFormat::Fits;
  if (is(0, "FUJIFILMCCD-RAW", 15) || is(0, "IIRO", 4) || is(0, "IIRS", 4) ||
      is(0, "MMOR", 4) || is(0, "IIU\0", 4) || is(4, "ftypcrx ", 8) || is(6, "HEAPCCDR", 8) ||
      is(0, "\0MRM", 4) || is(0, "FOVb", 4)) {
    return PictureFormat::CameraRaw;
  }
  if (is(0, "II*\0", 4) || is(0, "MM\0*", 4)) {
    return TiffIsCameraRaw(read, head, got) ? PictureFormat::CameraRaw : PictureFormat::Tiff;
  }
  // With only two bytes to match, this test comes last, after the longer signatures, some of which
  // start at byte 4 or 6.
  if (is(0, "BM", 2)) return PictureFormat::Bmp;
  return PictureFormat::Unknown;
}

}  // namespace

const char* PictureFormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg: return "JPEG";
    case PictureFormat::Bmp: return "BMP";
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Tiff: return "TIFF";
    case PictureFormat::Fits: return "FITS";
    case PictureFormat::CameraRaw: return "camera raw";
    case PictureFormat::Unknown: break;
  }
  return "unknown";
}

PictureFormat FindPictureFormat(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return PictureFormat::Unknown;
  const PictureFormat format = Find([file](std::uint64_t offset, std::uint8_t* buffer,
                                           std::size_t size) -> std::size_t {
    // A TIFF directory offset can reach 4294967295, more than a 32-bit long holds. Returning 0
    // makes it look like a read past the end.
    if (offset > std::uint64_t(std::numeric_limits<long>::max())) return 0;
    if (std::fseek(file, long(offset), SEEK_SET) != 0) return 0;
    return std::fread(buffer, 1, size, file);
  });
  std::fclose(file);
  return format;
}

PictureFormat FindPictureFormat(const std::uint8_t* data, std::size_t size) {
  return Find([data, size](std::uint64_t offset, std::uint8_t* buffer,
                           std::size_t wanted) -> std::size_t {
    // This must come before the subtraction below, which is unsigned and would wrap round to a
    // huge count.
    if (offset >= size) return 0;
    // With size 100, offset 98 and 12 bytes wanted, 2 are copied.
    const std::size_t n = std::min<std::uint64_t>(wanted, size - offset);
    std::memcpy(buffer, data + offset, n);
    return n;
  });
}

bool IsPictureFormatDecodedHere(PictureFormat format) {
  return format == PictureFormat::Png || format == PictureFormat::Tiff ||
         format == PictureFormat::Fits || format == PictureFormat::CameraRaw;
}
