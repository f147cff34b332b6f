// PNG and TIFF through QImageReader.
#include "picture/QtPictureReader.hpp"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>
#include <new>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include "picture/QtText.hpp"
#include "picture/SampleRows.hpp"

namespace {

std::string Unreadable(PictureFormat format, const QImageReader& reader) {
  std::string problem = std::string("not a readable ") + PictureFormatName(format) + " file";
  if (reader.error() != QImageReader::UnknownError) problem += " (" + QtText(reader.errorString()) + ")";
  return problem;
}

// The image formats read row by row below; every other one is converted to one of them.
QImage::Format ReadableFormat(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
      return image.format();
    case QImage::Format_ARGB32_Premultiplied:
      return QImage::Format_ARGB32;
    default:
      break;
  }
  const int depth = image.pixelFormat().bitsPerPixel() / std::max(1, int(image.pixelFormat().channelCount()));
  if (depth > 8) return image.pixelFormat().colorModel() == QPixelFormat::Grayscale
                            ? QImage::Format_Grayscale16 : QImage::Format_RGBA64;
  return image.allGray() ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
}

// A row of 32-bit pixels (0xAARRGGBB) as red, green and blue floats; the row of floats
// lies apart from the pixels.
void ColourRow(const uchar* pixels, std::int64_t width, float* row) {
  std::int64_t x = 0;
#ifdef __SSE2__
  // Four pixels at a time; each pixel's four floats (red, green, blue, alpha) are stored
  // at its place, the next pixel's red over the alpha. The last pixel is left below.
  const __m128i zero = _mm_setzero_si128();
  for (; x + 5 <= width; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4 * x));
    const __m128i low = _mm_unpacklo_epi8(v, zero), high = _mm_unpackhi_epi8(v, zero);
    const __m128i words[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                              _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
    for (int k = 0; k < 4; ++k) {
      const __m128 bgra = _mm_cvtepi32_ps(words[k]);  // blue, green, red, alpha in memory order
      _mm_storeu_ps(row + 3 * (x + k), _mm_shuffle_ps(bgra, bgra, _MM_SHUFFLE(3, 0, 1, 2)));
    }
  }
#endif
  const auto* from = reinterpret_cast<const QRgb*>(pixels);
  for (; x < width; ++x) {
    QRgb c;
    std::memcpy(&c, from + x, sizeof c);
    row[3 * x] = float(qRed(c));
    row[3 * x + 1] = float(qGreen(c));
    row[3 * x + 2] = float(qBlue(c));
  }
}

std::string Read(QIODevice& device, PictureFormat format, std::int32_t scale, Picture& picture) {
  QImageReader reader(&device);
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  if (!size.isValid()) return Unreadable(format, reader);
  // The reader's own buffer: its format's bytes per pixel (8 for 16-bit colour).
  const QImage::Format native = reader.imageFormat();
  const int bytes = native == QImage::Format_Invalid
                        ? 8 : std::max(4, QImage::toPixelFormat(native).bitsPerPixel() / 8);
  std::string problem = CheckPictureSize(size.width(), size.height(), bytes);
  if (!problem.empty()) return problem;
  // The reader's default limit (128 MB) would refuse pictures the check above lets in.
  QImageReader::setAllocationLimit(int(MaxPictureBytes >> 20) + 1);
  // Pictures of 1, 2 or 4 bytes a pixel are decoded straight into the memory of the grey
  // values (4 bytes a pixel), at its end, and turned into grey values row by row from the
  // top, each row read before it is written over. The reader fills an image of the size
  // and format it makes; where it makes another one, that one is read.
  const std::int64_t pixels = std::int64_t(size.width()) * size.height();
  const int bytesPerPixel = native == QImage::Format_Grayscale8     ? 1
                            : native == QImage::Format_Grayscale16  ? 2
                            : native == QImage::Format_RGB32 || native == QImage::Format_ARGB32 ? 4
                                                                     : 0;
  QImage image;
  uchar* decoded = nullptr;
  if (bytesPerPixel > 0) {
    try {
      if (picture.Grey.size() != std::size_t(pixels)) {
        picture.Grey = {};
        picture.Grey.resize(std::size_t(pixels));
      }
    } catch (const std::bad_alloc&) {
      return "not enough memory for " + std::to_string(size.width()) + " x " +
             std::to_string(size.height()) + " pixels";
    }
    auto* memory = reinterpret_cast<uchar*>(picture.Grey.data());
    decoded = memory + pixels * (4 - bytesPerPixel);
    image = QImage(decoded, size.width(), size.height(), qsizetype(size.width()) * bytesPerPixel, native);
  }
  if (!reader.read(&image) || image.isNull()) return Unreadable(format, reader);
  // Made anew by the reader: nothing lies in the grey values' memory.
  if (image.constBits() != decoded) decoded = nullptr;
  problem = CheckPictureSize(image.width(), image.height(), image.depth() / 8);
  if (!problem.empty()) return problem;
  const QImage::Format wanted = ReadableFormat(image);
  if (image.format() != wanted) {
    image.convertTo(wanted);
    if (image.isNull()) return "not enough memory for the picture";
  }

  const std::int64_t width = image.width();
  PictureRows rows;
  rows.Width = image.width();
  rows.Height = image.height();
  // Rows of 1 or 2 bytes a pixel decoded into the grey values' memory lie under the grey
  // values of rows above them, so they are read in order; a row of 4 bytes lies under its
  // own grey values alone.
  rows.AnyOrder = decoded == nullptr || bytesPerPixel == 4;
  switch (wanted) {
    case QImage::Format_Grayscale8:
      rows.DisplayReady = true;
      rows.ReadRow = [&](std::int32_t y, float* row) { SamplesToFloats<1>(image.constScanLine(y), width, row); };
      break;
    case QImage::Format_Grayscale16:
      rows.IntegerValues = true;
      rows.ReadRow = [&](std::int32_t y, float* row) { SamplesToFloats<2>(image.constScanLine(y), width, row); };
      break;
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
      rows.Channels = 3;
      rows.IntegerValues = true;
      rows.ReadRow = [&](std::int32_t y, float* row) {
        const auto* from = reinterpret_cast<const QRgba64*>(image.constScanLine(y));
        for (std::int64_t x = 0; x < width; ++x) {
          row[3 * x] = float(from[x].red());
          row[3 * x + 1] = float(from[x].green());
          row[3 * x + 2] = float(from[x].blue());
        }
      };
      break;
    default:  // Format_RGB32, Format_ARGB32
      rows.Channels = 3;
      rows.DisplayReady = true;
      rows.ReadRow = [&](std::int32_t y, float* row) { ColourRow(image.constScanLine(y), width, row); };
      break;
  }
  return MakePicture(rows, scale, format, picture);
}

}  // namespace

std::string LoadQtPicture(const std::string& path, PictureFormat format, std::int32_t scale,
                          Picture& picture) {
  return LoadInto(picture, [&](Picture& recycled) {
    QFile file(QString::fromUtf8(path.data(), qsizetype(path.size())));
    if (!file.open(QIODevice::ReadOnly)) return QtText(file.errorString());
    return Read(file, format, scale, recycled);
  });
}

std::string LoadQtPicture(const std::uint8_t* data, std::size_t size, PictureFormat format,
                          std::int32_t scale, Picture& picture) {
  return LoadInto(picture, [&](Picture& recycled) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return Read(buffer, format, scale, recycled);
  });
}
