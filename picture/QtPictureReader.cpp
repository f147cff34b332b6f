// PNG and TIFF through QImageReader.
#include "picture/QtPictureReader.hpp"

#include <algorithm>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include "picture/QtText.hpp"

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
  QImage image;
  if (!reader.read(&image) || image.isNull()) return Unreadable(format, reader);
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
  switch (wanted) {
    case QImage::Format_Grayscale8:
      rows.DisplayReady = true;
      rows.ReadRow = [&](std::int32_t y, float* row) {
        const uchar* from = image.constScanLine(y);
        for (std::int64_t x = 0; x < width; ++x) row[x] = float(from[x]);
      };
      break;
    case QImage::Format_Grayscale16:
      rows.IntegerValues = true;
      rows.ReadRow = [&](std::int32_t y, float* row) {
        const auto* from = reinterpret_cast<const quint16*>(image.constScanLine(y));
        for (std::int64_t x = 0; x < width; ++x) row[x] = float(from[x]);
      };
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
      rows.ReadRow = [&](std::int32_t y, float* row) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (std::int64_t x = 0; x < width; ++x) {
          row[3 * x] = float(qRed(from[x]));
          row[3 * x + 1] = float(qGreen(from[x]));
          row[3 * x + 2] = float(qBlue(from[x]));
        }
      };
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
