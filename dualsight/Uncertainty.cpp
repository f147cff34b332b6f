/*
 * Estimates the error of a computed distance by repeating the whole calculation with one picture
 * coordinate moved at a time. PropagatedUncertainty picks the coordinate and the step,
 * DistanceWithOffsets recomputes the distance, and ScaledPixels turns the moved centres into
 * scaled integers that can carry fractions of a pixel. The measured pair is only read: its inputs
 * are copied before they are changed, so no run affects the next.
 */
#include "dualsight/Uncertainty.hpp"

#include <algorithm>
#include <cmath>

#include "dualsight/Methods.hpp"

namespace {

// Pixel positions for the perturbed computation: thousandths of a pixel, or coarser where
// the coordinates are so large that thousandths would not fit 32 bits.
double EvaluationScale(const std::array<MeasuredCentre, 3>& centres) {
  double largest = 1.0;
  for (const MeasuredCentre& c : centres) {
    largest = std::max({largest, std::fabs(c.X) + 10.0 * c.Sigma, std::fabs(c.Y) + 10.0 * c.Sigma});
  }
  // The ten sigma in largest leave room for the offsets added later. A coordinate of 2000000 would
  // give 2e9 at scale 1000, so the scale drops to 100; the limit of 1e9 stays below the 32-bit
  // maximum.
  double scale = 1000.0;
  while (scale > 1.0 && largest * scale > 1.0e9) scale /= 10.0;
  return scale;
}

bool DerivedDirection(const MeasuredPair& pair, int k, const double* offsets, Vector& direction) {
  const ParallaxInput& in = pair.Method4;
  std::array<PixelPosition, 3> pixels;
  // The scale comes from the unmoved centres, so the nominal and the moved call round on the same
  // grid.
  if (!ScaledPixels(pair.Centres[k], offsets, EvaluationScale(pair.Centres[k]), pixels)) return false;
  const DerivedMoonPosition derived =
      DeriveMoonPosition(in.Ref1Alpha, in.Ref1Delta, in.Ref2Alpha, in.Ref2Delta, pixels, k + 1);
  if (!derived.Outcome.Ok) return false;
  direction = PolarToVector(PolarCoords{1.0, derived.Alpha, derived.Delta});
  return true;
}

}  // namespace

bool ScaledPixels(const std::array<MeasuredCentre, 3>& centres, const double* offsets,
                  double scale, std::array<PixelPosition, 3>& pixels) {
  for (int i = 0; i < 3; ++i) {
    const double x = std::nearbyint((centres[i].X + (offsets ? offsets[2 * i] : 0.0)) * scale);
    const double y = std::nearbyint((centres[i].Y + (offsets ? offsets[2 * i + 1] : 0.0)) * scale);
    // The negated test also refuses NaN, before the cast to 32 bits.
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
      ObserverInput& o = input.Observers[k];
      const Vector file = PolarToVector(PolarCoords{1.0, o.MoonAlpha, o.MoonDelta});
      // Only the change of the derived direction is added, so zero offsets keep the file's own
      // position. The sum needs no unit length because just its two angles are used.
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
    // Index 9, for example, is y of object 1 for observer 1: 9 / 6 = 1 and 9 % 6 / 2 = 1.
    const double sigma = pair.Centres[index / 6][index % 6 / 2].Sigma;
    // An exact coordinate adds no variance, and its zero step would make the slope 0 / 0.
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
    const double slope = (plus - minus) / (2.0 * step);
    // With sigma 0.5 the step is 0.05; distances 60.02 and 59.98 then give a slope of 0.4 and add
    // 0.04.
    variance += slope * slope * sigma * sigma;
  }
  u.Ok = true;
  u.Sigma = std::sqrt(variance);
  return u;
}
