// Pictures and drawing: arcs, ellipse arcs, filled ellipses, saving a screen region,
// the kept JPEG and BMP pictures, and the magnifier.
#include "window/Drawing.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <jpeglib.h>
#include <jerror.h>

#include "astro/Constants.hpp"
#include "terminal/ConsoleTerminal.hpp"
#include "picture/PictureFormat.hpp"
#include "window/MainWindow.hpp"
#include "window/JpegErrors.hpp"
#include "window/KeptPicture.hpp"
#include "window/Surface.hpp"

namespace {

// Beyond this radius arcs are left to the toolkit (the pixel walk grows with r).
constexpr int MaxWalkedRadius = 1 << 16;

struct KeptPicture {
  QImage Image;       // Format_RGB32
  bool Valid = false;  // the last load succeeded
};

struct DrawingState {
  std::unique_ptr<KeptPicture> JpegPicture;  // created on first use
  std::unique_ptr<KeptPicture> BmpPicture;
  int JpegScale = 1;  // decoding scale denominator: 1, 2, 4 or 8
  int FormatScale = 1;  // the same for the pictures of KeptPicture
  // The kept JPEG decoded once more at full size for the magnifier, when first asked for.
  std::string JpegPath;  // the file of the kept JPEG
  QImage JpegFull;       // Format_RGB32; null until decoded
  bool JpegFullTried = false;
};
DrawingState Pictures;

void Plot(Surface& s, int x, int y, QRgb colour) {
  if (x < 0 || y < 0 || x >= s.Image.width() || y >= s.Image.height()) return;
  reinterpret_cast<QRgb*>(s.Image.scanLine(y))[x] = colour;
}

double PositiveAngle(double a) {
  a = std::fmod(a, TwoPi);
  return a < 0 ? a + TwoPi : a;
}

std::string PictureError(const std::string& path, const std::string& problem) {
  if (Screen.DialogLanguage == Language::German)
    return "Das Bild " + path + " kann nicht geladen werden: " +
           ReasonIn(Language::German, problem);
  return PictureLoadMessage(path, problem);
}

// The display of the kept PNG, TIFF, FITS or camera raw picture, without a copy; a null
// image when none is kept.
QImage FormatDisplay() {
  const Picture* picture = KeptFormatPicture();
  if (picture == nullptr || picture->Display.empty()) return QImage();
  return QImage(reinterpret_cast<const uchar*>(picture->Display.data()), picture->DisplayWidth,
                picture->DisplayHeight, qsizetype(picture->DisplayWidth) * 4,
                QImage::Format_RGB32);
}

bool IsScale(std::int32_t scale) { return scale == 1 || scale == 2 || scale == 4 || scale == 8; }

// ---- JPEG ----------------------------------------------------------------------------

// Warnings (level -1) report corrupt data: the load fails on them as on errors. An
// unknown JFIF revision or Adobe colour transform says nothing about the data.
void JpegMessage(j_common_ptr info, int level) {
  const int code = info->err->msg_code;
  if (level < 0 && code != JWRN_JFIF_MAJOR && code != JWRN_ADOBE_XFORM) JpegFail(info);
}

// Where the JPEG data comes from: an open file, or bytes in memory when file is null.
struct JpegInput {
  std::FILE* File = nullptr;
  const unsigned char* Bytes = nullptr;
  std::size_t Size = 0;
};

// Decodes the input at 1/scale into picture, reusing its memory when the size agrees.
bool DecodeJpegInput(const JpegInput& input, int scale, QImage& picture, std::string& problem) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  UseJpegErrors(info, errors, JpegMessage);
  if (setjmp(errors.Jump) != 0) {
    // libjpeg asks for a backing store when its buffers would pass the memory limit.
    problem = errors.Manager.msg_code == JERR_NO_BACKING_STORE
                  ? "the picture of " + std::to_string(info.image_width) + " x " +
                        std::to_string(info.image_height) + " pixels is too large to decode"
                  : std::string(errors.Message);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = long(MaxPictureBytes);
  if (input.File != nullptr) {
    jpeg_stdio_src(&info, input.File);
  } else {
    jpeg_mem_src(&info, input.Bytes, static_cast<unsigned long>(input.Size));
  }
  jpeg_read_header(&info, TRUE);
  info.scale_num = 1;
  info.scale_denom = unsigned(scale);
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_calc_output_dimensions(&info);
  long long w = info.output_width, h = info.output_height;
  if (w > MaxPictureSide || h > MaxPictureSide || w * h * 4 > MaxPictureBytes) {
    problem = "the picture of " + std::to_string(w) + " x " + std::to_string(h) +
              " pixels is too large";
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (picture.width() != w || picture.height() != h || picture.format() != QImage::Format_RGB32) {
    picture = QImage();
    picture = QImage(int(w), int(h), QImage::Format_RGB32);
    if (picture.isNull()) {
      problem = "not enough memory for " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels";
      jpeg_destroy_decompress(&info);
      return false;
    }
  }
  jpeg_start_decompress(&info);
  uchar* bits = picture.bits();
  const qsizetype stride = picture.bytesPerLine();
  // The arithmetic decoder takes a marker inside the picture data for its end and makes
  // up the rest without a warning (the Huffman decoder warns). Flat parts of a whole
  // picture need so little data that its end marker may come rows early, and the marker
  // is met while the last two rows of blocks are still to be put out; a marker other than
  // a restart met before both those rows and the second half means the data ends early.
  const JDIMENSION lastRows = JDIMENSION(2 * info.max_v_samp_factor * info.min_DCT_scaled_size);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[16];
    JDIMENSION n = std::min<JDIMENSION>(16, info.output_height - info.output_scanline);
    for (JDIMENSION i = 0; i < n; ++i) rows[i] = bits + stride * (info.output_scanline + i);
    jpeg_read_scanlines(&info, rows, n);
    const int marker = info.unread_marker;
    if (info.arith_code && marker != 0 && (marker < JPEG_RST0 || marker > JPEG_RST0 + 7) &&
        info.output_height - info.output_scanline > std::max(lastRows, info.output_height / 2)) {
      problem = "the picture data ends early";
      jpeg_destroy_decompress(&info);
      return false;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

bool DecodeJpeg(const std::string& path, int scale, QImage& picture, std::string& problem) {
  std::FILE* file = std::fopen(WinToDos(path).c_str(), "rb");
  if (file == nullptr) {
    problem = std::strerror(errno);
    return false;
  }
  const bool ok = DecodeJpegInput(JpegInput{file}, scale, picture, problem);
  std::fclose(file);
  return ok;
}

// ---- BMP -----------------------------------------------------------------------------

std::uint32_t Little(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// Checks the BMP headers before the reader sees the file: the signature, and for
// uncompressed pixel data that the file holds all rows (the reader would pad them).
// bytes: the file's contents when it is loaded from memory, else null.
bool CheckBmpHeader(const std::string& path, const QByteArray* bytes, std::string& problem) {
  unsigned char h[54] = {};
  std::size_t got = 0;
  long long fileSize = 0;
  if (bytes != nullptr) {
    got = std::min<std::size_t>(sizeof h, std::size_t(bytes->size()));
    std::memcpy(h, bytes->constData(), got);
    fileSize = bytes->size();
  } else {
    std::FILE* file = std::fopen(WinToDos(path).c_str(), "rb");
    if (file == nullptr) {
      problem = std::strerror(errno);
      return false;
    }
    got = std::fread(h, 1, sizeof h, file);
    std::fseek(file, 0, SEEK_END);
    fileSize = std::ftell(file);
    std::fclose(file);
  }
  if (got < 26 || h[0] != 'B' || h[1] != 'M') {
    problem = "not a BMP file";
    return false;
  }
  const std::uint32_t infoSize = Little(h + 14, 4);
  if (infoSize < 40 || got < 54) return true;  // old OS/2 headers: left to the reader
  const long long width = std::int32_t(Little(h + 18, 4));
  const long long height = std::llabs(std::int32_t(Little(h + 22, 4)));
  const long long bits = Little(h + 28, 2);
  const std::uint32_t compression = Little(h + 30, 4);
  const long long offset = Little(h + 10, 4);
  if (width > MaxPictureSide || height > MaxPictureSide || width * height * 4 > MaxPictureBytes) {
    problem = "the picture of " + std::to_string(width) + " x " + std::to_string(height) +
              " pixels is too large";
    return false;
  }
  if ((compression == 0 || compression == 3) && width > 0 && bits > 0) {
    const long long rowBytes = (width * bits + 31) / 32 * 4;
    if (offset + rowBytes * height > fileSize) {
      problem = "the file is truncated";
      return false;
    }
  }
  return true;
}

// The picture's size as the reader gives it; a top-down bitmap (rows stored from the top)
// gives its height negative, and the reader decodes it the right way up.
QSize BmpSize(QImageReader& reader) {
  QSize size = reader.size();
  if (size.height() < 0 && size.height() > std::numeric_limits<int>::min())
    size.setHeight(-size.height());
  return size;
}

bool LoadBmp(const std::string& path, const QByteArray* bytes, QImage& picture,
             std::string& problem) {
  if (!CheckBmpHeader(path, bytes, problem)) return false;
  QBuffer memory;
  QImageReader reader;
  if (bytes != nullptr) {
    memory.setData(*bytes);
    reader.setDevice(&memory);
  } else {
    reader.setFileName(FromCodePage(path));
  }
  reader.setFormat("bmp");
  reader.setAutoTransform(false);
  const QSize size = BmpSize(reader);
  if (!size.isValid()) {
    problem = "not a readable BMP file";
    return false;
  }
  long long w = size.width(), h = size.height();
  if (w > MaxPictureSide || h > MaxPictureSide || w * h * 4 > MaxPictureBytes) {
    problem = "the picture of " + std::to_string(w) + " x " + std::to_string(h) +
              " pixels is too large";
    return false;
  }
  // The reader's own default limit (128 MB) would refuse photographs the checks above let in.
  QImageReader::setAllocationLimit(int(MaxPictureBytes >> 20) + 1);
  if (!reader.read(&picture)) {
    problem = reader.error() == QImageReader::UnknownError
                  ? std::string("not a readable BMP file")
                  : ToCodePage(reader.errorString());
    return false;
  }
  if (picture.format() != QImage::Format_RGB32) picture.convertTo(QImage::Format_RGB32);
  return true;
}

KeptPicture& Kept(std::unique_ptr<KeptPicture>& picture) {
  if (!picture) picture = std::make_unique<KeptPicture>();
  return *picture;
}

}  // namespace

void SetPenColor(std::int32_t colour) { TheSurface().PenColour = PaletteColour(colour); }

void DrawArc(std::int32_t x, std::int32_t y, std::int32_t r, double startDeg, double endDeg) {
  Surface& s = TheSurface();
  r = std::abs(r);
  long sx = std::lround(100.0 * std::cos(startDeg * RadiansPerDegree));
  long sy = std::lround(100.0 * std::sin(startDeg * RadiansPerDegree));
  long ex = std::lround(100.0 * std::cos(endDeg * RadiansPerDegree));
  long ey = std::lround(100.0 * std::sin(endDeg * RadiansPerDegree));
  bool full = sx * ey - sy * ex == 0 && sx * ex + sy * ey > 0;
  double a0 = std::atan2(double(sy), double(sx));
  double span = PositiveAngle(std::atan2(double(ey), double(ex)) - a0);
  QRect box(x - r, y - r, 2 * r + 1, 2 * r + 1);
  if (!box.intersects(s.Image.rect())) return;
  s.Touch(box);
  if (r > MaxWalkedRadius) {
    SurfacePainter p(s);
    p.setPen(QPen(ToQColor(s.PenColour), 1));
    int a16 = int(std::lround(a0 / RadiansPerDegree * 16.0));
    int span16 = full ? 360 * 16 : int(std::lround(span / RadiansPerDegree * 16.0));
    p.drawArc(QRect(x - r, y - r, 2 * r, 2 * r), a16, span16);
    return;
  }
  const QRgb colour = 0xFF000000u | s.PenColour;
  auto plot = [&](int dx, int dy) {
    if (!full) {
      double rel = PositiveAngle(std::atan2(double(-dy), double(dx)) - a0);
      if (rel > span + 1e-12) return;
    }
    Plot(s, x + dx, y + dy, colour);
  };
  // Midpoint walk over one octant; each step gives the eight mirrored pixels.
  int px = r, py = 0, err = 1 - r;
  while (px >= py) {
    plot(px, py), plot(py, px), plot(-py, px), plot(-px, py);
    plot(-px, -py), plot(-py, -px), plot(py, -px), plot(px, -py);
    ++py;
    if (err < 0) {
      err += 2 * py + 1;
    } else {
      --px;
      err += 2 * (py - px) + 1;
    }
  }
}

void DrawEllipseArc(std::int32_t cx, std::int32_t cy, std::int32_t a, std::int32_t b,
                    double startDeg, double endDeg, double stepDeg, double rotDeg,
                    std::int32_t colour) {
  if (!(stepDeg > 0) || !std::isfinite(startDeg) || !std::isfinite(endDeg)) return;
  double t = startDeg * RadiansPerDegree, t1 = endDeg * RadiansPerDegree;
  double dt = stepDeg * RadiansPerDegree;
  double rho = rotDeg * RadiansPerDegree;
  double dir = t1 >= t ? 1.0 : -1.0;
  auto point = [&](double u) {
    double p = a * std::cos(u), q = b * std::sin(u);
    double du = p * std::cos(rho) - q * std::sin(rho);
    double dv = p * std::sin(rho) + q * std::cos(rho);
    return QPoint(int(std::lround(cx + du)), int(std::lround(cy - dv)));
  };
  QPoint prev = point(t);
  while (dir * t1 > dir * t) {
    t += dir * dt;
    if (dir * t1 < dir * t) t = t1;
    QPoint next = point(t);
    DrawLine(prev.x(), prev.y(), next.x(), next.y(), colour);
    prev = next;
  }
}

void FillEllipse(std::int32_t x, std::int32_t y, std::int32_t rx, std::int32_t ry) {
  Surface& s = TheSurface();
  rx = std::abs(rx);
  ry = std::abs(ry);
  QRect box(x - rx, y - ry, 2 * rx, 2 * ry);
  SurfacePainter p(s);
  p.setPen(QPen(ToQColor(PaletteColour(Screen.BorderColor)), 1));
  p.setBrush(ToQColor(s.BrushColour));
  p.drawEllipse(box);
  s.Touch(box.adjusted(0, 0, 1, 1));
}

bool SaveScreenRegion(const std::string& fileName, std::int32_t x1, std::int32_t y1,
                      std::int32_t x2, std::int32_t y2, const FileSystemCalls& calls) {
  auto fail = [&](const std::string& reason) {
    ShowErrorMessage(Screen.DialogLanguage == Language::German
                         ? "Das Bildschirmbild " + fileName + " kann nicht geschrieben werden: " +
                               ReasonIn(Language::German, reason)
                         : "Cannot write the screen picture " + fileName + ": " + reason);
    return false;
  };
  long long w = (long long)x2 - x1 + 1, h = (long long)y2 - y1 + 1;
  if (w <= 0 || h <= 0) return fail("the region is empty");
  if (w > MaxPictureSide || h > MaxPictureSide || w * h * 4 > MaxPictureBytes)
    return fail("the region is too large");
  QImage region = TheSurface().Image.copy(QRect(x1, y1, int(w), int(h)));
  if (region.isNull()) return fail("not enough memory");
  // The whole bitmap is made in memory, then written whole or not at all.
  QBuffer bytes;
  bytes.open(QIODevice::WriteOnly);
  QImageWriter writer(&bytes, "bmp");
  if (!writer.write(region)) return fail(ToCodePage(writer.errorString()));
  const QByteArray& data = bytes.data();
  const SafeWriteResult written = WriteFileSafely(
      WinToDos(fileName), std::string_view(data.constData(), std::size_t(data.size())), calls);
  if (!written.Ok) return fail(written.Reason);
  return true;
}

bool DecodePictureBytes(std::string_view bytes, bool pictureIsJpeg, std::int32_t pictureScale,
                        DecodedPicture& picture, std::string& problem) {
  QImage image;
  bool ok;
  if (pictureIsJpeg) {
    const int scale = pictureScale == 2 || pictureScale == 4 || pictureScale == 8 ? pictureScale : 1;
    ok = DecodeJpegInput(
        JpegInput{nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()},
        scale, image, problem);
  } else {
    const QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    ok = LoadBmp(std::string(), &data, image, problem);
  }
  picture = DecodedPicture{};
  if (!ok) return false;
  picture.Width = image.width();
  picture.Height = image.height();
  picture.Words.reserve(std::size_t(picture.Width) * std::size_t(picture.Height));
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    picture.Words.insert(picture.Words.end(), row, row + image.width());
  }
  return true;
}

bool IsFormatPictureFile(const std::string& path) {
  return IsPictureFormatDecodedHere(FindPictureFormat(WinToDos(path)));
}

bool ShowFormatPicture(const std::string& path, std::int32_t x, std::int32_t y,
                       std::int32_t pictureScale) {
  if (IsScale(pictureScale)) Pictures.FormatScale = pictureScale;
  Pictures.JpegFull = QImage();
  Pictures.JpegFullTried = false;
  const std::string problem =
      LoadKeptFormatPicture(path, FindPictureFormat(WinToDos(path)), Pictures.FormatScale);
  if (!problem.empty()) {
    ShowErrorMessage(PictureError(path, problem));
    return false;
  }
  DrawKeptPicture(x, y, false);
  return true;
}

bool ShowPicture(const std::string& path, std::int32_t x, std::int32_t y, bool pictureIsJpeg,
                 std::int32_t pictureScale) {
  ReleaseKeptFormatPicture();
  Pictures.JpegFull = QImage();
  Pictures.JpegFullTried = false;
  std::string problem;
  KeptPicture* picture;
  bool ok;
  if (pictureIsJpeg) {
    picture = &Kept(Pictures.JpegPicture);
    if (IsScale(pictureScale)) Pictures.JpegScale = pictureScale;
    ok = DecodeJpeg(path, Pictures.JpegScale, picture->Image, problem);
    Pictures.JpegPath = path;
  } else {
    picture = &Kept(Pictures.BmpPicture);
    ok = LoadBmp(path, nullptr, picture->Image, problem);
  }
  picture->Valid = ok;
  if (!ok) {
    ShowErrorMessage(PictureError(path, problem.empty() ? "unknown error" : problem));
    return false;
  }
  DrawKeptPicture(x, y, pictureIsJpeg);
  return true;
}

void DrawKeptPicture(std::int32_t x, std::int32_t y, bool pictureIsJpeg) {
  const std::unique_ptr<KeptPicture>& picture =
      pictureIsJpeg ? Pictures.JpegPicture : Pictures.BmpPicture;
  const QImage format = FormatDisplay();
  const QImage* image = !format.isNull()            ? &format
                        : picture && picture->Valid ? &picture->Image
                                                    : nullptr;
  if (image == nullptr) return;
  Surface& s = TheSurface();
  SurfacePainter p(s);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(QPoint(x, y), *image);
  s.Touch(QRect(QPoint(x, y), image->size()));
}

PictureSize KeptPictureSize(bool pictureIsJpeg) {
  if (const Picture* format = KeptFormatPicture())
    return {format->DisplayWidth, format->DisplayHeight};
  const std::unique_ptr<KeptPicture>& picture =
      pictureIsJpeg ? Pictures.JpegPicture : Pictures.BmpPicture;
  if (!picture || !picture->Valid) return {};
  return {picture->Image.width(), picture->Image.height()};
}

namespace {

// Largest whole number not above v, for coordinates far outside any picture as well.
std::int64_t FloorToInt(double v) {
  if (!(v > -1e15)) return std::numeric_limits<std::int32_t>::min();
  if (!(v < 1e15)) return std::numeric_limits<std::int32_t>::max();
  return std::int64_t(std::floor(v));
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return q * b > a ? q - 1 : q;
}

}  // namespace

void DrawMagnifier(const MagnifierView& view, bool pictureIsJpeg, const FullPixels& full) {
  const int side = view.Side;
  if (side <= 0 || !(view.Factor > 0) || !std::isfinite(view.CentreX) ||
      !std::isfinite(view.CentreY))
    return;
  Surface& s = TheSurface();
  const QRect inset(view.Left, view.Top, side, side);
  const QRect drawn = inset.intersected(s.Image.rect());
  if (drawn.isEmpty()) return;
  const std::unique_ptr<KeptPicture>& kept =
      pictureIsJpeg ? Pictures.JpegPicture : Pictures.BmpPicture;
  const QImage format = FormatDisplay();
  const QImage* shown = !format.isNull()      ? &format
                        : kept && kept->Valid ? &kept->Image
                                              : nullptr;
  const bool fromFull = full.Pixel && full.Width > 0 && full.Height > 0;
  const std::int64_t scale = std::max(1, view.PictureScale);
  const QRgb outside = 0xFF000000u | PaletteColour(view.OutsideColour);

  // The full-size pixel under each column and row of the inset, and the column of the
  // kept picture that holds it (-1: none).
  auto source = [&](double centre, int i) {
    return FloorToInt(centre + (i + 0.5 - side / 2.0) / view.Factor + 0.5);
  };
  const std::int64_t width = fromFull ? full.Width : shown != nullptr ? shown->width() : 0;
  const std::int64_t height = fromFull ? full.Height : shown != nullptr ? shown->height() : 0;
  const std::int64_t divisor = fromFull ? 1 : scale;
  std::vector<std::int64_t> columns(std::size_t(side), 0), keptColumns(std::size_t(side), -1);
  for (int i = 0; i < side; ++i) {
    columns[std::size_t(i)] = source(view.CentreX, i);
    const std::int64_t k = FloorDiv(columns[std::size_t(i)], divisor);
    if (k >= 0 && k < width) keptColumns[std::size_t(i)] = k;
  }

  // Each full-size pixel is looked up once per row; rows showing the same pixels repeat.
  std::vector<QRgb> row(static_cast<std::size_t>(side));
  bool haveRow = false;
  std::int64_t rowY = 0;
  for (int j = drawn.top() - view.Top; j <= drawn.bottom() - view.Top; ++j) {
    const std::int64_t fy = source(view.CentreY, j);
    if (!haveRow || fy != rowY) {
      const std::int64_t ky = FloorDiv(fy, divisor);
      const bool rowInside = ky >= 0 && ky < height;
      const QRgb* keptRow = !fromFull && rowInside
                                ? reinterpret_cast<const QRgb*>(shown->constScanLine(int(ky)))
                                : nullptr;
      for (int i = 0; i < side; ++i) {
        const std::int64_t k = keptColumns[std::size_t(i)];
        QRgb& c = row[std::size_t(i)];
        if (!rowInside || k < 0) {
          c = outside;
        } else if (i > 0 && columns[std::size_t(i)] == columns[std::size_t(i - 1)]) {
          c = row[std::size_t(i - 1)];
        } else {
          c = fromFull ? 0xFF000000u | full.Pixel(std::int32_t(k), std::int32_t(ky)) : keptRow[k];
        }
      }
      haveRow = true;
      rowY = fy;
    }
    QRgb* line = reinterpret_cast<QRgb*>(s.Image.scanLine(view.Top + j));
    for (int x = drawn.left(); x <= drawn.right(); ++x) line[x] = row[std::size_t(x - view.Left)];
  }

  if (view.CircleR > 0 && std::isfinite(view.CircleX) && std::isfinite(view.CircleY)) {
    const double ci = side / 2.0 - 0.5 + (view.CircleX - view.CentreX) * view.Factor;
    const double cj = side / 2.0 - 0.5 + (view.CircleY - view.CentreY) * view.Factor;
    const double r = view.CircleR * view.Factor;
    const QRgb ring = 0xFF000000u | PaletteColour(view.CircleColour);
    // Pixels whose centres lie between r - 0.5 and r + 0.5 from the centre, squared.
    const double inner = r > 0.5 ? (r - 0.5) * (r - 0.5) : 0.0, outer = (r + 0.5) * (r + 0.5);
    auto inside = [&](double v) { return int(std::clamp(v, 1.0, side - 2.0)); };
    const int j0 = inside(std::floor(cj - r - 1)), j1 = inside(std::ceil(cj + r + 1));
    for (int j = j0; j <= j1; ++j) {
      const double dy2 = (j - cj) * (j - cj);
      if (dy2 > outer) continue;
      const double reach = std::sqrt(outer - dy2);
      const int i0 = inside(std::floor(ci - reach)), i1 = inside(std::ceil(ci + reach));
      for (int i = i0; i <= i1; ++i) {
        const double d2 = (i - ci) * (i - ci) + dy2;
        if (d2 >= inner && d2 <= outer) Plot(s, view.Left + i, view.Top + j, ring);
      }
    }
  }

  const QRgb frame = 0xFF000000u | PaletteColour(view.FrameColour);
  for (int k = 0; k < side; ++k) {
    Plot(s, view.Left + k, view.Top, frame);
    Plot(s, view.Left + k, view.Top + side - 1, frame);
    Plot(s, view.Left, view.Top + k, frame);
    Plot(s, view.Left + side - 1, view.Top + k, frame);
  }
  s.Touch(inset);
}

// ---- Checking a picture before it is loaded ------------------------------------------

namespace {

bool CheckJpegHeader(const std::string& path, std::string& problem) {
  std::FILE* file = std::fopen(WinToDos(path).c_str(), "rb");
  if (file == nullptr) {
    problem = std::strerror(errno);
    return false;
  }
  jpeg_decompress_struct info;
  JpegErrors errors;
  UseJpegErrors(info, errors, JpegMessage);
  if (setjmp(errors.Jump) != 0) {
    problem = errors.Message;
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return true;
}

}  // namespace

std::string PictureHeaderProblem(const std::string& path, bool pictureIsJpeg) {
  std::string problem;
  if (pictureIsJpeg) {
    if (!CheckJpegHeader(path, problem)) return problem.empty() ? "unknown error" : problem;
    return {};
  }
  if (!CheckBmpHeader(path, nullptr, problem)) return problem;
  QImageReader reader(FromCodePage(path), "bmp");
  if (!BmpSize(reader).isValid()) return "not a readable BMP file";
  return {};
}

KeptPixels KeptPicturePixels(bool pictureIsJpeg) {
  const std::unique_ptr<KeptPicture>& picture =
      pictureIsJpeg ? Pictures.JpegPicture : Pictures.BmpPicture;
  if (!picture || !picture->Valid || KeptFormatPicture() != nullptr) return {};
  const QImage& image = picture->Image;
  return {reinterpret_cast<const std::uint32_t*>(image.constBits()), image.width(), image.height(),
          std::size_t(image.bytesPerLine()) / 4, pictureIsJpeg ? Pictures.JpegScale : 1};
}

FullPixels KeptFullPixels(bool pictureIsJpeg) {
  if (const Picture* picture = KeptFormatPicture()) {
    if (picture->Scale == 1) return {};
    const float black = picture->Black;
    const float span = picture->White > picture->Black ? picture->White - picture->Black : 1.0f;
    return FullPixels{picture->Width, picture->Height,
                      [picture, black, span](std::int32_t x, std::int32_t y) {
                        const float g = GreyAt(*picture, x, y);
                        if (std::isnan(g)) return ColourValue{0};
                        const float v = std::clamp((g - black) / span * 255.0f + 0.5f, 0.0f, 255.0f);
                        const ColourValue c = ColourValue(v);
                        return ColourValue(c << 16 | c << 8 | c);
                      }};
  }
  const std::unique_ptr<KeptPicture>& jpeg = Pictures.JpegPicture;
  if (!pictureIsJpeg || !jpeg || !jpeg->Valid || Pictures.JpegScale == 1) return {};
  if (!Pictures.JpegFullTried) {
    Pictures.JpegFullTried = true;
    std::string problem;
    // A file that no longer decodes, or to another size, leaves the shown pixels.
    const int s = Pictures.JpegScale;
    if (!DecodeJpeg(Pictures.JpegPath, 1, Pictures.JpegFull, problem) ||
        (Pictures.JpegFull.width() + s - 1) / s != jpeg->Image.width() ||
        (Pictures.JpegFull.height() + s - 1) / s != jpeg->Image.height())
      Pictures.JpegFull = QImage();
  }
  const QImage& full = Pictures.JpegFull;
  if (full.isNull()) return {};
  return FullPixels{full.width(), full.height(), [&full](std::int32_t x, std::int32_t y) {
                      return ColourValue(reinterpret_cast<const QRgb*>(full.constScanLine(y))[x] & 0xFFFFFFu);
                    }};
}
