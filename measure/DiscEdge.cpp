/*
 * Refines a rough disc into centre, radius, blur width and two brightness levels by repeated
 * linearised least squares. Each round builds a fresh system from the samples still marked Kept,
 * solves it and adds the step to the parameters. Two of the rounds also rewrite the Kept marks in
 * the caller's vector, so the following rounds fit a different set.
 */
#include "measure/DiscEdge.hpp"

#include <cmath>

#include "astro/Vectors.hpp"

namespace {

constexpr double OutlierSigmas = 4.0;
constexpr int Iterations = 14;
constexpr int RejectAt1 = 4, RejectAt2 = 8;  // the iterations after which outliers are dropped

double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// Phi(z) from g = exp(-z^2 / 2), which the fit needs for the density anyway: erfc by
// Abramowitz and Stegun 7.1.26 (absolute error below 1.5e-7, a millionth of the edge's
// step), so that one exponential per pixel serves both.
double PhiFromGaussian(double z, double g) {
  constexpr double P = 0.3275911, A1 = 0.254829592, A2 = -0.284496736, A3 = 1.421413741, A4 = -1.453152027,
                   A5 = 1.061405429;
  const double x = std::fabs(z) / std::sqrt(2.0);
  const double t = 1.0 / (1.0 + P * x);
  const double tail = 0.5 * t * (A1 + t * (A2 + t * (A3 + t * (A4 + t * A5)))) * g;  // Phi(-|z|)
  // The polynomial gives the tail for |z|; symmetry supplies the other side.
  return z >= 0.0 ? 1.0 - tail : tail;
}

}  // namespace

DiscEdgeFit FitDiscEdge(std::vector<EdgeSample>& samples, const DiscEdge& start, double scale,
                        int minimumSamples) {
  DiscEdgeFit fit;
  // This order is shared by the derivative row and the solved step, so the centre's covariance
  // sits in the first two rows and columns.
  double p[6] = {start.X, start.Y, start.R, start.Width > 0.0 ? start.Width : 0.8 * scale, start.Sky, start.Top};
  for (int iteration = 0; iteration < Iterations; ++iteration) {
    LeastSquares ls(6);
    int n = 0;
    for (const EdgeSample& e : samples) {
      if (!e.Kept) continue;
      const double dx = e.X - p[0], dy = e.Y - p[1], d = std::sqrt(dx * dx + dy * dy);
      if (d == 0.0) continue;
      // Positive inside the disc; at d = R, z = 0 and cdf = 0.5, so the model is midway between
      // Sky and Top.
      const double z = (p[2] - d) / p[3];
      const double g = std::exp(-0.5 * z * z);
      const double cdf = PhiFromGaussian(z, g);
      const double pdf = g / std::sqrt(TwoPi);
      const double step = (p[5] - p[4]) * pdf / p[3];
      const double row[6] = {step * dx / d, step * dy / d, step, -step * z, 1.0 - cdf, cdf};
      ls.AddRow(row, e.V - (p[4] + (p[5] - p[4]) * cdf));
      ++n;
    }
    if (n < minimumSamples) return fit;
    fit.Last = ls.Solve();
    if (!fit.Last.Ok) return fit;
    for (int k = 0; k < 6; ++k) p[k] += fit.Last.Step[k];
    // The negated comparisons also stop on NaN.
    if (!(p[3] > 0.05 * scale) || !(p[3] < 5.0 * scale) || !(p[5] > p[4]) || !(p[2] > 0.0)) return fit;
    fit.Variance = fit.Last.SumOfSquares / std::max(1, n - 6);
    if (iteration == RejectAt1 || iteration == RejectAt2) {
      const double band = OutlierSigmas * std::sqrt(fit.Variance);
      // Dropped samples are tested too, so one may return.
      for (EdgeSample& e : samples) {
        const double d = std::hypot(e.X - p[0], e.Y - p[1]);
        e.Kept = std::fabs(e.V - (p[4] + (p[5] - p[4]) * Phi((p[2] - d) / p[3]))) <= band;
      }
    } else if (iteration > RejectAt2 && std::hypot(fit.Last.Step[0], fit.Last.Step[1]) < 1e-6 * scale) {
      break;
    }
  }
  fit.Ok = true;
  fit.Edge = DiscEdge{p[0], p[1], p[2], p[3], p[4], p[5]};
  return fit;
}
