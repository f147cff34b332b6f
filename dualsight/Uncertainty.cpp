/*
 * Carries the errors of the measured centres over to the Moon's distance and to its place on the
 * sky by numerical differentiation. Each coordinate is moved by a tenth of its sigma both ways,
 * the computation is repeated, and the squared slopes times the variances are added up, which
 * treats the coordinates as independent. The computation takes whole-number pixels, so
 * ScaledPixels first enlarges the centres by a common factor that keeps the small steps visible.
 */
#include "dualsight/Uncertainty.hpp"

#include <algorithm>
#include <cmath>

#include "dualsight/Methods.hpp"

namespace {

// Pixel positions for the perturbed computation: thousandths of a pixel, or coarser where
// the coordinates are so large that thousandths would not fit 32 bits.
double EvaluationScale(const std::array<MeasuredCentre, 3>& centres) {
  // The margin of ten sigmas covers the offsets of a tenth of a sigma used below. For a coordinate
  // of 2000000 pixels, 1000 would give 2.0e9, above the limit, so the scale drops to 100. It
  // depends on the unmoved centres only, so moved and unmoved positions share one scale.
  double largest = 1.0;
  for (const MeasuredCentre& c : centres) {
    largest = std::max({largest, std::fabs(c.X) + 10.0 * c.Sigma, std::fabs(c.Y) + 10.0 * c.Sigma});
  }
  double scale = 1000.0;
  while (scale > 1.0 && largest * scale > 1.0e9) scale /= 10.0;
  return scale;
}

bool DerivedDirection(const std::array<MeasuredCentre, 3>& centres, double ref1Alpha, double ref1Delta,
                      double ref2Alpha, double ref2Delta, int observer, const double* offsets,
                      Vector& direction) {
  std::array<PixelPosition, 3> pixels;
  if (!ScaledPixels(centres, offsets, EvaluationScale(centres), pixels)) return false;
  const DerivedMoonPosition derived =
      DeriveMoonPosition(ref1Alpha, ref1Delta, ref2Alpha, ref2Delta, pixels, observer);
  if (!derived.Outcome.Ok) return false;
  direction = PolarToVector(PolarCoords{1.0, derived.Alpha, derived.Delta});
  return true;
}

bool DerivedDirection(const MeasuredPair& pair, int k, const double* offsets, Vector& direction) {
  const ParallaxInput& in = pair.Method4;
  return DerivedDirection(pair.Centres[k], in.Ref1Alpha, in.Ref1Delta, in.Ref2Alpha, in.Ref2Delta, k + 1,
                          offsets, direction);
}

}  // namespace

bool ScaledPixels(const std::array<MeasuredCentre, 3>& centres, const double* offsets,
                  double scale, std::array<PixelPosition, 3>& pixels) {
  for (int i = 0; i < 3; ++i) {
    const double x = std::nearbyint((centres[i].X + (offsets ? offsets[2 * i] : 0.0)) * scale);
    const double y = std::nearbyint((centres[i].Y + (offsets ? offsets[2 * i + 1] : 0.0)) * scale);
    if (!(std::fabs(x) <= 2147483647.0 && std::fabs(y) <= 2147483647.0)) return false;
    pixels[i] = PixelPosition{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
  }
  return true;
}

bool DistanceWithOffsets(const MeasuredPair& pair, int method, const CentreOffsets& offsets,
                         double& distance) {
  ParallaxResult result;
  if (method == 4) {
    ParallaxInput input = pair.Method4;
    for (int k = 0; k < 2; ++k) {
      if (!ScaledPixels(pair.Centres[k], &offsets[6 * k], EvaluationScale(pair.Centres[k]),
                        input.Observers[k].Pixel)) {
        return false;
      }
    }
    if (!RunMethod(input, result).Ok) return false;
  } else {
    // The file's Moon direction, moved as the derivation from the moved centres moves.
    ParallaxInput input = pair.Method3;
    for (int k = 0; k < 2; ++k) {
      Vector nominal, moved;
      if (!DerivedDirection(pair, k, nullptr, nominal) ||
          !DerivedDirection(pair, k, &offsets[6 * k], moved)) {
        return false;
      }
      // Only the change between the two derived directions is added, so zero offsets leave the
      // file's direction as it is. The sum need not have unit length, since just its two angles
      // are used.
      ObserverInput& o = input.Observers[k];
      const Vector file = PolarToVector(PolarCoords{1.0, o.MoonAlpha, o.MoonDelta});
      const PolarCoords shifted = VectorToPolar(VectorSum(file, VectorDifference(moved, nominal)));
      o.MoonAlpha = shifted.Longitude;
      o.MoonDelta = shifted.Latitude;
    }
    if (!IntersectLinesOfView(input, result).Ok) return false;
  }
  distance = result.MoonDistance;
  return std::isfinite(distance);
}

DistanceUncertainty PropagatedUncertainty(const MeasuredPair& pair, int method) {
  DistanceUncertainty u;
  double variance = 0.0;
  for (int index = 0; index < 12; ++index) {
    // Index 7 means picture 1, centre 0, y: 7 / 6 = 1, 7 % 6 / 2 = 0, and odd numbers are y. A
    // sigma of zero adds nothing and would make the step, a divisor below, zero.
    const double sigma = pair.Centres[index / 6][index % 6 / 2].Sigma;
    if (sigma == 0.0) continue;
    // A step of a tenth of the error: far inside the range where the computation is linear,
    // far above the thousandth of a pixel that the pixel positions resolve.
    const double step = 0.1 * sigma;
    CentreOffsets offsets{};
    double plus = 0.0, minus = 0.0;
    offsets[index] = step;
    if (!DistanceWithOffsets(pair, method, offsets, plus)) return u;
    offsets[index] = -step;
    if (!DistanceWithOffsets(pair, method, offsets, minus)) return u;
    // With sigma 0.5 the step is 0.05; distances that differ by 20 give a slope of 200 per pixel
    // and add 200 * 200 * 0.25 = 10000 to the variance.
    const double slope = (plus - minus) / (2.0 * step);
    variance += slope * slope * sigma * sigma;
  }
  u.Ok = true;
  u.Sigma = std::sqrt(variance);
  return u;
}

bool MoonPlaceCovariance(const ResultsFile& file, std::array<double, 3>& covariance) {
  const Vector place = PolarToVector(PolarCoords{1.0, file.MoonAlpha.Value, file.MoonDelta.Value});
  // East and north span the plane at right angles to the Moon's direction; the order of the cross
  // product makes north point to growing declination. The covariance holds east-east, east-north
  // and north-north, in radians squared.
  Vector east = MakeVector(-place.Y, place.X, 0.0);
  Normalize(east);
  const Vector north = CrossProduct(place, east);
  covariance = {0.0, 0.0, 0.0};
  for (int index = 0; index < 6; ++index) {
    const double sigma = file.Centres[index / 2].Sigma;
    if (sigma == 0.0) continue;
    const double step = 0.1 * sigma;
    double offsets[6] = {0, 0, 0, 0, 0, 0};
    Vector plus, minus;
    offsets[index] = step;
    // Captures offsets by reference, so each call sees the step set just before it.
    const auto derive = [&](Vector& d) {
      return DerivedDirection(file.Centres, file.RefAlpha[0].Value, file.RefDelta[0].Value,
                              file.RefAlpha[1].Value, file.RefDelta[1].Value, 1, offsets, d);
    };
    if (!derive(plus)) return false;
    offsets[index] = -step;
    if (!derive(minus)) return false;
    const Vector slope = VectorDifference(plus, minus);
    const double e = DotProduct(slope, east) / (2.0 * step), n = DotProduct(slope, north) / (2.0 * step);
    covariance[0] += e * e * sigma * sigma;
    covariance[1] += e * n * sigma * sigma;
    covariance[2] += n * n * sigma * sigma;
  }
  // Requires a positive determinant as well as positive variances: if all the errors moved the
  // place along one line, the matrix could not be inverted.
  return covariance[0] > 0.0 && covariance[2] > 0.0 &&
         covariance[0] * covariance[2] > covariance[1] * covariance[1];
}
