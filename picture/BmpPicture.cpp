// Windows bitmaps: the header check, then Qt's reader.
#include "picture/BmpPicture.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include "picture/QtText.hpp"

namespace {

// Loads a BMP file in two stages: its first 54 bytes are checked by hand, then Qt decodes the
// pixels. Both LoadBmpPicture overloads end in Load, which runs CheckHeader, asks the reader for
// the size, decodes, and copies the rows into a Picture that replaces the caller's only at the
// very end. BmpHeaderProblem takes the same first steps but decodes no pixels. An empty string
// means success throughout. Header numbers are assembled byte by byte, lowest byte first, so the
// host's byte order does not matter.
std::uint32_t Little(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

std::string TooLarge(long long w, long long h) {
  return "the picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large";
}

// The signature, the size limits, and for uncompressed pixel data that the file holds
// all rows. bytes: the file's contents when it is loaded from memory, else null.
std::string CheckHeader(const std::string& path, const QByteArray* bytes) {
  unsigned char h[54] = {};
  std::size_t got = 0;
  long long fileSize = 0;
  if (bytes != nullptr) {
    got = std::min<std::size_t>(sizeof h, std::size_t(bytes->size()));
    std::memcpy(h, bytes->constData(), got);
    fileSize = bytes->size();
  } else {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::strerror(errno);
    got = std::fread(h, 1, sizeof h, file);
    std::fseek(file, 0, SEEK_END);
    fileSize = std::ftell(file);
    std::fclose(file);
  }
  if (got < 26 || h[0] != 'B' || h[1] != 'M') return "not a BMP file";
  const std::uint32_t infoSize = Little(h + 14, 4);
  if (infoSize < 40 || got < 54) return "";  // old OS/2 headers: left to the reader
  const long long width = std::int32_t(Little(h + 18, 4));
  // The height's sign only marks the row order, so its magnitude is used; widening to 64 bits
  // first keeps even the smallest 32-bit value representable.
  const long long height = std::llabs(std::int32_t(Little(h + 22, 4)));
  const long long bits = Little(h + 28, 2);
  const std::uint32_t compression = Little(h + 30, 4);
  const long long offset = Little(h + 10, 4);
  if (width > MaxPictureSide || height > MaxPictureSide || width * height * 4 > MaxPictureBytes)
    return TooLarge(width, height);
  if ((compression == 0 || compression == 3) && width > 0 && bits > 0) {
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes.
    const long long rowBytes = (width * bits + 31) / 32 * 4;
    if (offset + rowBytes * height > fileSize) return "the file is truncated";
  }
  return "";
}

// The picture's size as the reader gives it; a top-down bitmap gives its height negative.
QSize BmpSize(QImageReader& reader) {
  QSize size = reader.size();
  // The smallest int has no positive counterpart; it stays negative, so callers see an invalid
  // size.
  if (size.height() < 0 && size.height() > std::numeric_limits<int>::min())
    size.setHeight(-size.height());
  return size;
}

std::string Load(const std::string& path, const QByteArray* bytes, Picture& picture) {
  Picture p;
  // The old pixel buffer is taken over so that resize can reuse its capacity, and the caller's
  // picture is emptied before the first possible return.
  p.Display = std::move(picture.Display);
  picture = Picture();
  std::string problem = CheckHeader(path, bytes);
  if (!problem.empty()) return problem;
  QBuffer memory;
  QImageReader reader;
  if (bytes != nullptr) {
    memory.setData(*bytes);
    reader.setDevice(&memory);
  } else {
    reader.setFileName(QString::fromUtf8(path.data(), qsizetype(path.size())));
  }
  reader.setFormat("bmp");
  reader.setAutoTransform(false);
  const QSize size = BmpSize(reader);
  if (!size.isValid()) return "not a readable BMP file";
  const long long w = size.width(), h = size.height();
  // Checked again because CheckHeader returns before its size limits for old headers.
  if (w > MaxPictureSide || h > MaxPictureSide || w * h * 4 > MaxPictureBytes) return TooLarge(w, h);
  // The reader's own default limit (128 MB) would refuse photographs the checks above let in.
  QImageReader::setAllocationLimit(int(MaxPictureBytes >> 20) + 1);
  QImage image;
  if (!reader.read(&image)) {
    return reader.error() == QImageReader::UnknownError ? std::string("not a readable BMP file")
                                                        : QtText(reader.errorString());
  }
  // The copy below reads each pixel as one 32-bit value, which this format guarantees.
  if (image.format() != QImage::Format_RGB32) image.convertTo(QImage::Format_RGB32);
  const std::size_t width = std::size_t(image.width()), height = std::size_t(image.height());
  try {
    p.Display.resize(width * height);
  } catch (const std::bad_alloc&) {
    return "not enough memory for " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
  }
  for (std::size_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(int(y)));
    std::copy(row, row + width, p.Display.data() + y * width);
  }
  p.Format = PictureFormat::Bmp;
  p.Width = p.DisplayWidth = image.width();
  p.Height = p.DisplayHeight = image.height();
  p.Channels = 3;
  picture = std::move(p);
  return "";
}

}  // namespace

std::string LoadBmpPicture(const std::string& path, Picture& picture) {
  return Load(path, nullptr, picture);
}

std::string LoadBmpPicture(const std::uint8_t* data, std::size_t size, Picture& picture) {
  // fromRawData does not copy: the caller's bytes must stay valid until Load returns.
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  return Load(std::string(), &bytes, picture);
}

std::string BmpHeaderProblem(const std::string& path) {
  std::string problem = CheckHeader(path, nullptr);
  if (!problem.empty()) return problem;
  QImageReader reader(QString::fromUtf8(path.data(), qsizetype(path.size())), "bmp");
  if (!BmpSize(reader).isValid()) return "not a readable BMP file";
  return "";
}
