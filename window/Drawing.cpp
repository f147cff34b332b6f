// Pictures and drawing: arcs, ellipse arcs, filled ellipses, saving a screen region,
// showing the pictures that picture/ decoded, and the magnifier.
#include "window/Drawing.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <QBuffer>
#include <QImageWriter>

#include "astro/Constants.hpp"
#include "picture/PictureFile.hpp"
#include "terminal/ConsoleTerminal.hpp"
#include "window/MainWindow.hpp"
#include "window/KeptPicture.hpp"
#include "window/Surface.hpp"

namespace {

// Beyond this radius arcs are left to the toolkit (the pixel walk grows with r).
constexpr int MaxWalkedRadius = 1 << 16;

// Coordinates outside the surface are dropped, so callers may walk shapes that cross its edge. The
// value is stored as a raw 32-bit pixel, so the caller supplies the alpha bits and also reports
// the changed area through Touch.
void Plot(Surface& s, int x, int y, QRgb colour) {
  if (x < 0 || y < 0 || x >= s.Image.width() || y >= s.Image.height()) return;
  reinterpret_cast<QRgb*>(s.Image.scanLine(y))[x] = colour;
}

// fmod keeps the sign of its first argument, so a negative remainder gets one full turn added:
// -pi/2 becomes 3pi/2.
double PositiveAngle(double a) {
  a = std::fmod(a, TwoPi);
  return a < 0 ? a + TwoPi : a;
}

std::string PictureError(const std::string& path, const std::string& problem) {
  if (Screen.DialogLanguage == Language::German)
    return "Das Bild " + path + " kann nicht geladen werden: " + problem;
  return PictureLoadMessage(path, problem);
}

// The display of the shown picture, without a copy; a null image when none is kept.
QImage ShownDisplay(bool pictureIsJpeg) {
  const Picture* picture = ShownKeptPicture(pictureIsJpeg);
  if (picture == nullptr || picture->Display.empty()) return QImage();
  // The image borrows the picture's memory, so it may only be used while that picture stays kept
  // and unchanged.
  return QImage(reinterpret_cast<const uchar*>(picture->Display.data()), picture->DisplayWidth,
                picture->DisplayHeight, qsizetype(picture->DisplayWidth) * 4,
                QImage::Format_RGB32);
}

}  // namespace

// The palette index is resolved here, so DrawArc later reads a finished colour from the surface.
void SetPenColor(std::int32_t colour) { TheSurface().PenColour = PaletteColour(colour); }

// Draws counter-clockwise from startDeg to endDeg, one pixel wide, in the pen colour. A negative
// radius counts as its absolute value, and radius 0 gives the centre pixel alone.
void DrawArc(std::int32_t x, std::int32_t y, std::int32_t r, double startDeg, double endDeg) {
  Surface& s = TheSurface();
  r = std::abs(r);
  // Both ends become points on a circle of radius 100, rounded to whole numbers, so that equal
  // directions compare exactly despite floating-point noise.
  long sx = std::lround(100.0 * std::cos(startDeg * RadiansPerDegree));
  long sy = std::lround(100.0 * std::sin(startDeg * RadiansPerDegree));
  long ex = std::lround(100.0 * std::cos(endDeg * RadiansPerDegree));
  long ey = std::lround(100.0 * std::sin(endDeg * RadiansPerDegree));
  // A zero cross product with a positive dot product means both ends point the same way. For 0 and
  // 360 degrees both points are (100, 0), giving 0 and 10000, hence a full circle; equal start and
  // end angles give one too.
  bool full = sx * ey - sy * ex == 0 && sx * ex + sy * ey > 0;
  double a0 = std::atan2(double(sy), double(sx));
  double span = PositiveAngle(std::atan2(double(ey), double(ex)) - a0);
  QRect box(x - r, y - r, 2 * r + 1, 2 * r + 1);
  if (!box.intersects(s.Image.rect())) return;
  s.Touch(box);
  if (r > MaxWalkedRadius) {
    SurfacePainter p(s);
    p.setPen(QPen(ToQColor(s.PenColour), 1));
    // The toolkit counts arc angles in sixteenths of a degree, counter-clockwise, so 90 degrees is
    // 1440.
    int a16 = int(std::lround(a0 / RadiansPerDegree * 16.0));
    int span16 = full ? 360 * 16 : int(std::lround(span / RadiansPerDegree * 16.0));
    p.drawArc(QRect(x - r, y - r, 2 * r, 2 * r), a16, span16);
    return;
  }
  const QRgb colour = 0xFF000000u | s.PenColour;
  auto plot = [&](int dx, int dy) {
    if (!full) {
      // Surface rows grow downwards, so dy is negated to get a counter-clockwise angle. It is
      // measured from the start of the arc, which lets an arc across 0 degrees be tested with a
      // single comparison against span.
      double rel = PositiveAngle(std::atan2(double(-dy), double(dx)) - a0);
      // The small tolerance keeps the pixel at the end of the arc when rounding puts its angle
      // just above span.
      if (rel > span + 1e-12) return;
    }
    Plot(s, x + dx, y + dy, colour);
  };
  // Midpoint walk over one octant; each step gives the eight mirrored pixels.
  int px = r, py = 0, err = 1 - r;
  // The sign of err tells whether the midpoint between the two candidate pixels lies inside the
  // circle; if so, px stays. For r = 3 the walk visits (3,0), (3,1) and (2,2), then stops because
  // px falls below py.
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

// Joins points on the ellipse with straight lines. The angles are the ellipse parameter, not the
// direction seen from the centre, and rotDeg turns the whole figure counter-clockwise. Equal start
// and end angles draw nothing.
void DrawEllipseArc(std::int32_t cx, std::int32_t cy, std::int32_t a, std::int32_t b,
                    double startDeg, double endDeg, double stepDeg, double rotDeg,
                    std::int32_t colour) {
  // The negated comparison also refuses a NaN step. A step of zero or less, or an infinite end
  // angle, would keep the loop below from reaching its end.
  if (!(stepDeg > 0) || !std::isfinite(startDeg) || !std::isfinite(endDeg)) return;
  double t = startDeg * RadiansPerDegree, t1 = endDeg * RadiansPerDegree;
  double dt = stepDeg * RadiansPerDegree;
  double rho = rotDeg * RadiansPerDegree;
  // Multiplying both sides by dir lets the same comparisons serve rising and falling angles.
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
    // The last step is shortened to end exactly on t1: from 0 to 100 degrees in steps of 30, the
    // points lie at 0, 30, 60, 90 and 100.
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
  // The one-pixel outline reaches one pixel past the box on the right and below. With x = 10 and
  // rx = 4 the box covers 6 to 13 and the outline ends at 14, which is why Touch gets a box
  // enlarged by one.
  QRect box(x - rx, y - ry, 2 * rx, 2 * ry);
  SurfacePainter p(s);
  p.setPen(QPen(ToQColor(PaletteColour(Screen.BorderColor)), 1));
  p.setBrush(ToQColor(s.BrushColour));
  p.drawEllipse(box);
  s.Touch(box.adjusted(0, 0, 1, 1));
}

// Both corners belong to the region, so x1 = 0 and x2 = 639 save 640 columns. Each failure is
// shown to the user and returns false.
bool SaveScreenRegion(const std::string& fileName, std::int32_t x1, std::int32_t y1,
                      std::int32_t x2, std::int32_t y2, const FileSystemCalls& calls) {
  auto fail = [&](const std::string& reason) {
    ShowErrorMessage(Screen.DialogLanguage == Language::German
                         ? "Das Bildschirmbild " + fileName + " kann nicht geschrieben werden: " + reason
                         : "Cannot write the screen picture " + fileName + ": " + reason);
    return false;
  };
  // Widening before the subtraction keeps extreme coordinates from overflowing. Swapped corners
  // normally give a size of zero or less and are refused as empty.
  long long w = (long long)x2 - x1 + 1, h = (long long)y2 - y1 + 1;
  if (w <= 0 || h <= 0) return fail("the region is empty");
  // The sides are tested first, so the byte count, at four bytes a pixel, is only computed from
  // sides within the limit.
  if (w > MaxPictureSide || h > MaxPictureSide || w * h * 4 > MaxPictureBytes)
    return fail("the region is too large");
  QImage region = TheSurface().Image.copy(QRect(x1, y1, int(w), int(h)));
  if (region.isNull()) return fail("not enough memory");
  // The whole bitmap is made in memory, then written whole or not at all.
  QBuffer bytes;
  bytes.open(QIODevice::WriteOnly);
  QImageWriter writer(&bytes, "bmp");
  if (!writer.write(region)) return fail(ToCodePage(writer.errorString()));
  // This refers to the buffer's own array, and the view passed on below points into it, so bytes
  // must stay unchanged until the write returns.
  const QByteArray& data = bytes.data();
  const SafeWriteResult written = WriteFileSafely(
      WinToDos(fileName), std::string_view(data.constData(), std::size_t(data.size())), calls);
  if (!written.Ok) return fail(written.Reason);
  return true;
}

// Uses the same path conversion and format lookup as ShowFormatPicture, so both judge a path
// alike.
bool IsFormatPictureFile(const std::string& path) {
  return IsPictureFormatDecodedHere(FindPictureFormat(WinToDos(path)));
}

// An empty problem text means the load succeeded. On failure the message is shown and nothing is
// drawn.
bool ShowFormatPicture(const std::string& path, std::int32_t x, std::int32_t y,
                       std::int32_t pictureScale) {
  const std::string problem =
      LoadKeptPicture(path, FindPictureFormat(WinToDos(path)), pictureScale);
  if (!problem.empty()) {
    ShowErrorMessage(PictureError(path, problem));
    return false;
  }
  DrawKeptPicture(x, y, false);
  return true;
}

// Unlike ShowFormatPicture, this takes the format from the flag and does not look it up from the
// path.
bool ShowPicture(const std::string& path, std::int32_t x, std::int32_t y, bool pictureIsJpeg,
                 std::int32_t pictureScale) {
  const std::string problem = LoadKeptPicture(
      path, pictureIsJpeg ? PictureFormat::Jpeg : PictureFormat::Bmp, pictureScale);
  if (!problem.empty()) {
    ShowErrorMessage(PictureError(path, problem));
    return false;
  }
  DrawKeptPicture(x, y, pictureIsJpeg);
  return true;
}

// Does nothing when no picture is kept, so callers need not check first.
void DrawKeptPicture(std::int32_t x, std::int32_t y, bool pictureIsJpeg) {
  const QImage image = ShownDisplay(pictureIsJpeg);
  if (image.isNull()) return;
  Surface& s = TheSurface();
  SurfacePainter p(s);
  // Source mode replaces the surface pixels instead of blending with them.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(QPoint(x, y), image);
  s.Touch(QRect(QPoint(x, y), image.size()));
}

PictureSize KeptPictureSize(bool pictureIsJpeg) {
  const Picture* picture = ShownKeptPicture(pictureIsJpeg);
  if (picture == nullptr) return {};
  return {picture->DisplayWidth, picture->DisplayHeight};
}
namespace {

// Largest whole number not above v, for coordinates far outside any picture as well.
std::int64_t FloorToInt(double v) {
  // Converting a double outside the integer's range is undefined, so far values become limits that
  // lie outside any picture. NaN fails this comparison too and gets the lower limit.
  if (!(v > -1e15)) return std::numeric_limits<std::int32_t>::min();
  if (!(v < 1e15)) return std::numeric_limits<std::int32_t>::max();
  return std::int64_t(std::floor(v));
}

// Division in C++ rounds towards zero, so -1 / 4 would give 0 and show column -1 as the picture's
// first column; this gives -1. The divisor must be positive.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return q * b > a ? q - 1 : q;
}

}  // namespace

// Fills a square inset with enlarged pixels, then lays the ring and the frame over them. Pixels
// come from full when it is usable, otherwise from the kept display; with neither, width and
// height are 0 and the inset takes the outside colour.
void DrawMagnifier(const MagnifierView& view, bool pictureIsJpeg, const FullPixels& full) {
  const int side = view.Side;
  if (side <= 0 || !(view.Factor > 0) || !std::isfinite(view.CentreX) ||
      !std::isfinite(view.CentreY))
    return;
  Surface& s = TheSurface();
  const QRect inset(view.Left, view.Top, side, side);
  const QRect drawn = inset.intersected(s.Image.rect());
  if (drawn.isEmpty()) return;
  const QImage shownImage = ShownDisplay(pictureIsJpeg);
  const QImage* shown = shownImage.isNull() ? nullptr : &shownImage;
  const bool fromFull = full.Pixel && full.Width > 0 && full.Height > 0;
  // At least 1, because it becomes the divisor in FloorDiv.
  const std::int64_t scale = std::max(1, view.PictureScale);
  const QRgb outside = 0xFF000000u | PaletteColour(view.OutsideColour);

  // The full-size pixel under each column and row of the inset, and the column of the
  // kept picture that holds it (-1: none).
  auto source = [&](double centre, int i) {
    // Whole coordinates are pixel centres, so adding 0.5 before the floor picks the nearest pixel.
    // With side 100, factor 4 and centre 50, inset columns 48 to 51 all show pixel 50, and column
    // 52 starts pixel 51.
    return FloorToInt(centre + (i + 0.5 - side / 2.0) / view.Factor + 0.5);
  };
  const std::int64_t width = fromFull ? full.Width : shown != nullptr ? shown->width() : 0;
  const std::int64_t height = fromFull ? full.Height : shown != nullptr ? shown->height() : 0;
  // Full pixels are addressed directly, while the kept display is reduced by scale: at scale 4,
  // full-size column 10 lies in kept column 2.
  const std::int64_t divisor = fromFull ? 1 : scale;
  std::vector<std::int64_t> columns(std::size_t(side), 0), keptColumns(std::size_t(side), -1);
  for (int i = 0; i < side; ++i) {
    columns[std::size_t(i)] = source(view.CentreX, i);
    const std::int64_t k = FloorDiv(columns[std::size_t(i)], divisor);
    if (k >= 0 && k < width) keptColumns[std::size_t(i)] = k;
  }

  // Each full-size pixel is looked up once per row; rows showing the same pixels repeat.
  std::vector<QRgb> row(static_cast<std::size_t>(side));
  // rowY starts at 0, which is also a real row, so a separate flag tells whether row holds
  // anything yet.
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
          // The left neighbour shows the same full-size pixel, so its colour is reused and
          // full.Pixel is not called again.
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
    // The inverse of source: the view centre falls at side / 2 - 0.5. With side 100 and factor 4,
    // a circle centre 5 pixels to the right of it lands at 49.5 + 20 = 69.5.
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
      // Rows beyond the outer edge hold no ring pixels and would give the square root below a
      // negative argument.
      if (dy2 > outer) continue;
      const double reach = std::sqrt(outer - dy2);
      const int i0 = inside(std::floor(ci - reach)), i1 = inside(std::ceil(ci + reach));
      for (int i = i0; i <= i1; ++i) {
        const double d2 = (i - ci) * (i - ci) + dy2;
        if (d2 >= inner && d2 <= outer) Plot(s, view.Left + i, view.Top + j, ring);
      }
    }
  }

  // The frame comes last because the enlarged pixels cover the inset's border as well.
  const QRgb frame = 0xFF000000u | PaletteColour(view.FrameColour);
  for (int k = 0; k < side; ++k) {
    Plot(s, view.Left + k, view.Top, frame);
    Plot(s, view.Left + k, view.Top + side - 1, frame);
    Plot(s, view.Left, view.Top + k, frame);
    Plot(s, view.Left + side - 1, view.Top + k, frame);
  }
  s.Touch(inset);
}

std::string PictureHeaderProblem(const std::string& path, bool pictureIsJpeg) {
  // The enum argument selects the overload that takes a PictureFormat; passing the bool on would
  // call this function again.
  return ::PictureHeaderProblem(WinToDos(path), pictureIsJpeg ? PictureFormat::Jpeg : PictureFormat::Bmp);
}

// The result points into the kept picture and is valid only as long as that picture is. Its row
// length is counted in pixels, not bytes. While KeptFormatPicture returns a picture, the result is
// empty.
KeptPixels KeptPicturePixels(bool pictureIsJpeg) {
  if (KeptFormatPicture() != nullptr) return {};
  const Picture* picture = ShownKeptPicture(pictureIsJpeg);
  if (picture == nullptr) return {};
  return {picture->Display.data(), picture->DisplayWidth, picture->DisplayHeight,
          std::size_t(picture->DisplayWidth), picture->Scale};
}

// Gives access to the pixels at full size, for DrawMagnifier. An empty result makes it fall back
// on the kept display. The returned function holds a bare pointer, so it must not be called after
// the picture is replaced.
FullPixels KeptFullPixels(bool pictureIsJpeg) {
  if (const Picture* picture = KeptFormatPicture()) {
    if (picture->Scale == 1) return {};
    const float black = picture->Black;
    // A white level not above black would make the division below zero or negative, so the span
    // becomes 1.
    const float span = picture->White > picture->Black ? picture->White - picture->Black : 1.0f;
    return FullPixels{picture->Width, picture->Height,
                      [picture, black, span](std::int32_t x, std::int32_t y) {
                        const float g = GreyAt(*picture, x, y);
                        // NaN would pass through the clamp, and converting it to an integer is
                        // undefined, so such pixels are black.
                        if (std::isnan(g)) return ColourValue{0};
                        // Adding 0.5 rounds to the nearest level. With black 100 and white 300, a
                        // grey of 200 gives 127.5 + 0.5 = 128, packed as 0x808080.
                        const float v = std::clamp((g - black) / span * 255.0f + 0.5f, 0.0f, 255.0f);
                        const ColourValue c = ColourValue(v);
                        return ColourValue(c << 16 | c << 8 | c);
                      }};
  }
  if (!pictureIsJpeg) return {};
  const Picture* full = KeptFullSizeJpeg();
  if (full == nullptr) return {};
  return FullPixels{full->Width, full->Height, [full](std::int32_t x, std::int32_t y) {
                      // The index is widened before multiplying so that large pictures do not
                      // overflow it, and the mask removes the alpha byte.
                      return ColourValue(full->Display[std::size_t(y) * full->DisplayWidth + x] & 0xFFFFFFu);
                    }};
}
