#include "measure/Centring.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "astro/Vectors.hpp"
#include "measure/SepCalls.hpp"

namespace {

constexpr double LumaRed = 0.299, LumaGreen = 0.587, LumaBlue = 0.114;
constexpr double DetectionSigmas = 5.0;  // of the 3 x 3 mean, for "something is there"
constexpr double ExtentSigmas = 3.0;     // the visible extent of a reference object
constexpr double ExtentOfPeak = 0.01;    // ... or this fraction of its peak, if higher
constexpr int WindowedRepeats = 3;       // SEP stops after 16 steps; go on from there
constexpr int SepIterationLimit = 16;
constexpr int MinimumSaturatedPixels = 3;    // from here a reference is a saturated disc
constexpr double SaturatedWeightFactor = 3.2;  // its weight: 3.2 r_half / 2.35 (stars: 2)

// An all-zero rectangle means there is nothing to look at. Otherwise the square is clipped to the
// picture: X = 3 with half = 10.5 gives columns 0 to 14, a Width of 15.
PixelRect SquareAround(const PixelCircle& c, double half, int pictureWidth, int pictureHeight) {
  PixelRect r;
  if (!(c.R > 0.0) || pictureWidth <= 0 || pictureHeight <= 0) return r;
  // Pixel i reaches from i - 0.5 to i + 0.5, so the picture's area starts at -0.5 and ends at its
  // width - 0.5.
  if (c.X < -0.5 || c.Y < -0.5 || c.X > pictureWidth - 0.5 || c.Y > pictureHeight - 0.5) return r;
  const int left = std::max(0, int(std::floor(c.X - half)));
  const int top = std::max(0, int(std::floor(c.Y - half)));
  const int right = std::min(pictureWidth - 1, int(std::ceil(c.X + half)));
  const int bottom = std::min(pictureHeight - 1, int(std::ceil(c.Y + half)));
  r.Left = left;
  r.Top = top;
  r.Width = right - left + 1;
  r.Height = bottom - top + 1;
  return r;
}

// The luma of 8-bit samples from tables of the three products: the same sums in the same
// order as the formula, so the same grey values, at a third of the time.
struct LumaTables {
  double Red[256] = {}, Green[256] = {}, Blue[256] = {};
};

constexpr LumaTables MakeLumaTables() {
  LumaTables t;
  for (int v = 0; v < 256; ++v) {
    t.Red[v] = LumaRed * v;
    t.Green[v] = LumaGreen * v;
    t.Blue[v] = LumaBlue * v;
  }
  return t;
}

constexpr LumaTables Luma = MakeLumaTables();

void GreyRow(const std::uint8_t* row, int width, int channels, float* out) {
  for (int x = 0; x < width; ++x, row += channels) out[x] = float(Luma.Red[row[0]] + Luma.Green[row[1]] + Luma.Blue[row[2]]);
}

void GreyRow(const std::uint16_t* row, int width, int channels, float* out) {
  for (int x = 0; x < width; ++x, row += channels) out[x] = float(LumaRed * row[0] + LumaGreen * row[1] + LumaBlue * row[2]);
}

template <typename Sample>
GreyWindow Cut(const Sample* picture, int pictureWidth, int pictureHeight, int channels,
               std::size_t rowStride, const PixelRect& rect, double saturation) {
  GreyWindow w;
  w.PictureWidth = pictureWidth;
  w.PictureHeight = pictureHeight;
  w.Saturation = saturation;
  const int left = std::max(0, rect.Left), top = std::max(0, rect.Top);
  const int right = std::min(pictureWidth, rect.Left + rect.Width);
  const int bottom = std::min(pictureHeight, rect.Top + rect.Height);
  if (right <= left || bottom <= top) return w;
  w.Left = left;
  w.Top = top;
  w.Width = right - left;
  w.Height = bottom - top;
  w.Samples.resize(std::size_t(w.Width) * w.Height);
  float* out = w.Samples.data();
  for (int y = top; y < bottom; ++y, out += w.Width) {
    const Sample* row = picture + std::size_t(y) * rowStride + std::size_t(left) * channels;
    if (channels == 1) {
      for (int x = 0; x < w.Width; ++x) out[x] = float(row[x]);
    } else {
      GreyRow(row, w.Width, channels, out);
    }
  }
  return w;
}

}  // namespace

// The margin supplies the background around the object. R = 10 in mid-picture gives 67 x 67
// pixels, of which the masked disc of radius 11 covers under a tenth.
PixelRect ReferenceWindowFor(const PixelCircle& circle, int pictureWidth, int pictureHeight) {
  return SquareAround(circle, 2.5 * circle.R + 8.0, pictureWidth, pictureHeight);
}

// The limb fit reads its rays out to 1.3 radii and 6 pixels (and 4.5 pixels beyond while
// locating an edge there), and its sky in a ring from 5 pixels outside the circle, at least
// 12 pixels wide.
PixelRect MoonWindowFor(const PixelCircle& circle, int pictureWidth, int pictureHeight) {
  return SquareAround(circle, std::max(1.3 * circle.R + 11.0, circle.R + 18.0), pictureWidth, pictureHeight);
}

GreyWindow CutGreyWindow(const std::uint8_t* picture, int pictureWidth, int pictureHeight,
                         int channels, std::size_t rowStride, const PixelRect& rect) {
  return Cut(picture, pictureWidth, pictureHeight, channels, rowStride, rect, 255.0);
}

// The saturation has to match the data, as IsSaturated compares with it: samples that end at 16383
// would never count as saturated against 65535.
GreyWindow CutGreyWindow(const std::uint16_t* picture, int pictureWidth, int pictureHeight,
                         int channels, std::size_t rowStride, const PixelRect& rect,
                         double saturation) {
  return Cut(picture, pictureWidth, pictureHeight, channels, rowStride, rect, saturation);
}

// Any language other than 1 gives English. The empty string after the switch is for a value
// outside the enumeration.
std::string CentringReasonText(CentringReason reason, int language) {
  const bool german = language == 1;
  switch (reason) {
    case CentringReason::Found:
      return german ? "Objekt zentriert" : "object centred";
    case CentringReason::RadiusNotPositive:
      return german ? "Kreisradius nicht positiv" : "circle radius not positive";
    case CentringReason::OutsidePicture:
      return german ? "Kreis außerhalb des Bildes" : "circle outside the picture";
    case CentringReason::FlatWindow:
      return german ? "Bild hier einfarbig" : "picture of one flat colour here";
    case CentringReason::SaturatedOnly:
      return german ? "nur überbelichtete Pixel im Kreis" : "only saturated pixels in the circle";
    case CentringReason::CutByEdge:
      return german ? "Objekt vom Bildrand abgeschnitten" : "object cut by the picture's edge";
    case CentringReason::NothingAboveNoise:
      return german ? "kein Objekt über dem Rauschen" : "no object above the noise";
    case CentringReason::LargerThanWindow:
      return german ? "Objekt viel größer als der Kreis" : "object far larger than the circle";
    case CentringReason::NoLimb:
      return german ? "kein heller Mondrand gefunden" : "no bright limb of the Moon found";
    case CentringReason::LibraryFailed:
      return german ? "Bibliothek meldet einen Fehler" : "the library reports a failure";
  }
  return std::string();
}

CentringReason CheckCircleAndWindow(const GreyWindow& window, const PixelCircle& circle) {
  if (!(circle.R > 0.0) || !std::isfinite(circle.R)) return CentringReason::RadiusNotPositive;
  if (!std::isfinite(circle.X) || !std::isfinite(circle.Y) || circle.X < -0.5 ||
      circle.Y < -0.5 || circle.X > window.PictureWidth - 0.5 ||
      circle.Y > window.PictureHeight - 0.5) {
    return CentringReason::OutsidePicture;
  }
  if (window.Width <= 0 || window.Height <= 0 ||
      window.Samples.size() != std::size_t(window.Width) * window.Height ||
      circle.X < window.Left - 0.5 || circle.Y < window.Top - 0.5 ||
      circle.X > window.Left + window.Width - 0.5 || circle.Y > window.Top + window.Height - 0.5) {
    return CentringReason::OutsidePicture;
  }
  // Flat when no sample differs from the first: a picture with anything in it says so at
  // once, only a flat window is read whole.
  const float first = window.Samples.front();
  if (std::find_if(window.Samples.begin(), window.Samples.end(), [first](float v) { return v != first; }) ==
      window.Samples.end()) {
    const bool saturated = window.Saturation > 0.0 && first >= window.Saturation * (1.0 - 1e-4);
    return saturated ? CentringReason::SaturatedOnly : CentringReason::FlatWindow;
  }
  return CentringReason::Found;
}

namespace {

// Which sides of the window are the picture's own edges.
bool TouchesPictureEdge(const GreyWindow& w, int x, int y) {
  // A side of the window counts only where it coincides with the picture's border. With Left = 0,
  // Width = 40 and PictureWidth = 100, column 0 is a picture edge but column 39 is not.
  return (x == 0 && w.Left == 0) || (y == 0 && w.Top == 0) ||
         (x == w.Width - 1 && w.Left + w.Width == w.PictureWidth) ||
         (y == w.Height - 1 && w.Top + w.Height == w.PictureHeight);
}

// With an unknown saturation (0) no sample counts as saturated.
bool IsSaturated(const GreyWindow& w, float v) {
  return w.Saturation > 0.0 && v >= w.Saturation * (1.0 - 1e-4);
}

CentringResult Failure(CentringReason reason, std::string detail = std::string()) {
  CentringResult r;
  r.Reason = reason;
  r.Detail = std::move(detail);
  return r;
}

}  // namespace

// Each stage relies on the one before and may end the search with a reason: background, peak,
// connected extent, moments, windowed centroid, uncertainty.
CentringResult CentreReference(const GreyWindow& window, const PixelCircle& circle) {
  const CentringReason check = CheckCircleAndWindow(window, circle);
  if (check != CentringReason::Found) return Failure(check);
  const int w = window.Width, h = window.Height;
  const double cx = circle.X - window.Left, cy = circle.Y - window.Top, r = circle.R;

  // Background from everything outside the circle (and a pixel's margin); if the circle
  // covers most of the window, from all of it (SEP's clipping then drops the object).
  std::vector<std::uint8_t> mask(std::size_t(w) * h, 0);
  std::size_t masked = 0, inside = 0, saturatedInside = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d2 <= (r + 1.0) * (r + 1.0)) {
        mask[std::size_t(y) * w + x] = 1;
        ++masked;
      }
      if (d2 <= r * r) {
        ++inside;
        if (IsSaturated(window, window.Samples[std::size_t(y) * w + x])) ++saturatedInside;
      }
    }
  }
  // A tiny circle may contain no pixel centre at all; inside is then 0 and the peak search below
  // ends with no peak instead.
  if (inside > 0 && saturatedInside == inside) return Failure(CentringReason::SaturatedOnly);
  // The mask is used only while it covers less than 40 % of the window: in 67 x 67 pixels up to
  // 1795 masked ones.
  const bool useMask = masked * 10 < std::size_t(w) * h * 4;
  const SepBackgroundLevel background =
      SepBackground(window.Samples.data(), useMask ? mask.data() : nullptr, w, h);
  if (!background.Outcome.Ok()) return Failure(CentringReason::LibraryFailed, background.Outcome.Text);
  const double rms = background.Rms;

  std::vector<float> data(window.Samples.size());
  // From here on data holds values above the background. Saturation must still be tested on
  // window.Samples, whose values are those of the picture.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = float(window.Samples[i] - background.Level);
  const auto at = [&](int x, int y) { return data[std::size_t(y) * w + x]; };

  // The brightest 3 x 3 mean inside the circle against the scatter of such means outside
  // it (JPEG and blur make neighbouring noise alike, so the scatter is measured, not derived).
  std::vector<float> outsideMeans;
  double bestMean = -std::numeric_limits<double>::infinity();
  int peakX = -1, peakY = -1;
  for (int y = 1; y + 1 < h; ++y) {
    for (int x = 1; x + 1 < w; ++x) {
      double sum = 0.0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) sum += at(x + dx, y + dy);
      const double mean = sum / 9.0;
      // Means centred outside the circle but within the masked margin count neither as object nor
      // as noise.
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) {
        if (!mask[std::size_t(y) * w + x]) outsideMeans.push_back(float(mean));
        continue;
      }
      if (mean > bestMean) {
        bestMean = mean;
        peakX = x;
        peakY = y;
      }
    }
  }
  // The mean of nine independent samples scatters by a third of their rms. This is the lower
  // bound; the measured scatter can only raise it.
  double meanNoise = rms / 3.0;
  if (outsideMeans.size() >= 20) {
    const std::size_t half = outsideMeans.size() / 2;
    std::nth_element(outsideMeans.begin(), outsideMeans.begin() + half, outsideMeans.end());
    const float median = outsideMeans[half];
    for (float& v : outsideMeans) v = std::fabs(v - median);
    std::nth_element(outsideMeans.begin(), outsideMeans.begin() + half, outsideMeans.end());
    // The first nth_element finds the median, the second the median distance from it, and 1.4826
    // turns that into a standard deviation for Gaussian noise. A few stars outside the circle
    // hardly affect it. With rms = 6 and a median distance of 2 the noise is 2.97, and a peak
    // needs a mean above 14.8.
    meanNoise = std::max(meanNoise, 1.4826 * outsideMeans[half]);
  }
  // peakX stays -1 when no 3 x 3 block is centred inside the circle. The negated comparison also
  // refuses NaN.
  if (peakX < 0 || !(bestMean > DetectionSigmas * meanNoise)) {
    return Failure(CentringReason::NothingAboveNoise);
  }

  // The object's visible extent: the pixels above the level that hang together with the peak.
  double peak = 0.0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) peak = std::max(peak, double(at(peakX + dx, peakY + dy)));
  // For rms = 4 a peak of 500 gives max(12, 5) = 12, a peak of 30000 gives max(12, 300) = 300,
  // which keeps the faint halo of a bright object out of its extent.
  const double level = std::max(ExtentSigmas * rms, ExtentOfPeak * peak);
  std::vector<std::uint8_t> seen(data.size(), 0);
  // A flood fill over the four direct neighbours with its own stack instead of recursion. It
  // starts at the peak whatever that pixel's value and is not confined to the circle, so an object
  // larger than the circle is followed to its end.
  std::vector<int> stack{peakY * w + peakX}, region;
  seen[std::size_t(peakY) * w + peakX] = 1;
  bool atPictureEdge = false, atWindowEdge = false;
  int saturatedPixels = 0;
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    region.push_back(i);
    if (IsSaturated(window, window.Samples[std::size_t(i)])) ++saturatedPixels;
    const int x = i % w, y = i / w;
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
      if (TouchesPictureEdge(window, x, y)) atPictureEdge = true;
      else atWindowEdge = true;
    }
    const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
    for (int k = 0; k < 4; ++k) {
      if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
      const int j = ny[k] * w + nx[k];
      if (seen[j] || data[j] <= level) continue;
      // Marked when pushed, not when popped, so that no pixel enters the region twice and counts
      // double in the sums.
      seen[j] = 1;
      stack.push_back(j);
    }
  }
  // The picture's edge takes precedence: if the object touches both kinds of side, a larger circle
  // would not help.
  if (atPictureEdge) return Failure(CentringReason::CutByEdge);
  if (atWindowEdge) return Failure(CentringReason::LargerThanWindow);

  // First moments of the extent, then the radius that holds half its light: the weight of
  // the windowed centroid.
  double sum = 0.0, sx = 0.0, sy = 0.0;
  for (int i : region) {
    const double v = data[i];
    sum += v;
    sx += v * (i % w);
    sy += v * (i / w);
  }
  const double x0 = sx / sum, y0 = sy / sum;
  std::vector<std::pair<double, double>> byDistance;
  byDistance.reserve(region.size());
  for (int i : region) {
    byDistance.emplace_back(std::hypot(i % w - x0, i / w - y0), data[i]);
  }
  // Sorted by distance so that the light can be summed outwards. Values 4, 3 and 3 at distances
  // 0.3, 1.1 and 1.4 reach half of 10 at the second, giving a half radius of 1.1.
  std::sort(byDistance.begin(), byDistance.end());
  double enclosed = 0.0, halfRadius = 0.5;
  for (const auto& [d, v] : byDistance) {
    enclosed += v;
    if (enclosed >= 0.5 * sum) {
      halfRadius = std::max(0.5, d);
      break;
    }
  }
  // A saturated disc's flat top, sampled on the pixel grid, moves a centroid by the disc's
  // place within its pixels; a wider weight that takes in the whole rim halves that.
  const double widthFactor = saturatedPixels >= MinimumSaturatedPixels ? SaturatedWeightFactor : 2.0;
  // A half radius of 2.35 gives sigma 2.0, or 3.2 for a saturated disc. The floor of 0.5 keeps the
  // weight from shrinking below the pixel grid for a very small object.
  const double sigma = std::max(0.5, widthFactor * halfRadius / 2.35);

  double x = x0, y = y0;
  // Each call starts where the last one stopped. Fewer steps than SEP's limit mean that it
  // converged, so the loop ends early.
  for (int repeat = 0; repeat < WindowedRepeats; ++repeat) {
    const SepWindowedCentre c = SepWindowed(data.data(), w, h, x, y, sigma);
    if (!c.Outcome.Ok()) return Failure(CentringReason::LibraryFailed, c.Outcome.Text);
    if (c.Flags & SepApertureNonPositive) return Failure(CentringReason::NothingAboveNoise);
    if (c.Flags & SepApertureTruncated) {
      // SEP's aperture (4 sigma) reaches past the window. Where the weight is still
      // large, within 2 sigma, the object is cut by the picture's edge (or the window is
      // too small for it); further out only background is lost, which is zero here.
      const double near = 2.0 * sigma;
      const bool cut = c.X < near || c.Y < near || c.X > w - 1 - near || c.Y > h - 1 - near;
      if (cut) {
        const bool edge = (c.X < near && window.Left == 0) || (c.Y < near && window.Top == 0) ||
                          (c.X > w - 1 - near && window.Left + w == window.PictureWidth) ||
                          (c.Y > h - 1 - near && window.Top + h == window.PictureHeight);
        return Failure(edge ? CentringReason::CutByEdge : CentringReason::LargerThanWindow);
      }
    }
    x = c.X;
    y = c.Y;
    if (c.Iterations < SepIterationLimit) break;
  }
  // The refined centre must stay near the first moments, within 5 pixels for sigma = 2; farther
  // away it has drifted off the object.
  if (!std::isfinite(x) || !std::isfinite(y) || std::hypot(x - x0, y - y0) > 2.0 * sigma + 1.0) {
    return Failure(CentringReason::NothingAboveNoise);
  }

  // The windowed centroid's noise (SExtractor's ERRX2WIN without the photon term).
  double tv = 0.0, ex = 0.0, ey = 0.0;
  const double reach = 4.0 * sigma, invTwoSigma2 = 1.0 / (2.0 * sigma * sigma);
  // The bounds are only a clipped box around the aperture; the distance test inside makes it
  // round.
  for (int py = std::max(0, int(y - reach)); py <= std::min(h - 1, int(y + reach) + 1); ++py) {
    for (int px = std::max(0, int(x - reach)); px <= std::min(w - 1, int(x + reach) + 1); ++px) {
      const double dx = px - x, dy = py - y, d2 = dx * dx + dy * dy;
      if (d2 > reach * reach) continue;
      const double wt = std::exp(-d2 * invTwoSigma2);
      tv += wt * at(px, py);
      ex += wt * wt * dx * dx;
      ey += wt * wt * dy * dy;
    }
  }
  CentringResult result;
  result.Reason = CentringReason::Found;
  result.X = window.Left + x;
  result.Y = window.Top + y;
  // The radius of a circle with the same area as the extent, not the radius of the given circle:
  // 314 pixels give about 10.
  result.R = std::sqrt(double(region.size()) / Pi);
  // The windowed centroid moves by 2 * sum(wt * v * dx) / sum(wt * v), so independent noise of
  // size rms in each v gives 2 * rms * sqrt(sum(wt^2 * dx^2)) / tv. If tv is not positive both
  // sigmas become 0, which then means unknown, not exact.
  const double factor = tv > 0.0 ? 2.0 * rms / tv : 0.0;
  result.SigmaX = factor * std::sqrt(ex);
  result.SigmaY = factor * std::sqrt(ey);
  return result;
}
