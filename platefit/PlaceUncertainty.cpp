/*
 * Estimates the error of the Moon's place by shifting each centre coordinate both ways on a copy
 * of the measurement, evaluating the plate again and summing the squared effects.
 */
#include "platefit/PlaceUncertainty.hpp"

#include <cmath>
#include <cstddef>

#include "astro/Constants.hpp"

namespace {

// The step of the central differences, full-size pixels: small against a pixel, large
// against the evaluation's rounding.
constexpr double Step = 0.05;

}  // namespace

double MoonPlaceSigma::Total() const { return std::hypot(RaCosDec, Dec); }

MoonPlaceSigma MoonPlaceUncertainty(const Measurement& m, const EvaluationState& flat,
                                    const PlateEvaluation& p) {
  MoonPlaceSigma sigma;
  if (!p.MoonFound) return sigma;
  double varRa = 0.0, varDec = 0.0;
  for (std::size_t t = 0; t < TargetCount; ++t) {
    const PlateCentre c = CentreOnPlate(m, static_cast<Target>(t));
    const double error = c.HasSigma ? c.Sigma : WholePixelCentreSigma;
    for (int axis = 0; axis < 2; ++axis) {
      double ra[2] = {}, dec[2] = {};
      for (int side = 0; side < 2; ++side) {
        Measurement moved = m;
        const double d = side == 0 ? Step : -Step;
        // Known is set even for a whole-pixel centre: the shift of 0.05 would be lost in Circle's
        // integers, and CentreOnPlate reads this entry first.
        moved.Centres[t] = SubPixelCentre{true, c.X + (axis == 0 ? d : 0.0), c.Y + (axis == 1 ? d : 0.0), c.Sigma};
        const PlateEvaluation q = EvaluateOnPlate(moved, flat);
        if (!q.MoonFound) return sigma;
        ra[side] = q.MoonRa;
        dec[side] = q.MoonDec;
      }
      // remainder folds a step across 0 h: 0.001 minus 6.283 gives about 0.0012, not -6.282. The
      // cosine turns the difference into an angle on the sky.
      const double dRa = std::remainder(ra[0] - ra[1], 2 * Pi) * std::cos(p.MoonDec) / (2 * Step);
      const double dDec = (dec[0] - dec[1]) / (2 * Step);
      varRa += dRa * dRa * error * error;
      varDec += dDec * dDec * error * error;
    }
  }
  sigma.Known = true;
  sigma.RaCosDec = std::sqrt(varRa);
  sigma.Dec = std::sqrt(varDec);
  return sigma;
}
