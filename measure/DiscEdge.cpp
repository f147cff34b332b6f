#include "measure/DiscEdge.hpp"

#include <cmath>

#include "astro/Vectors.hpp"

namespace {

constexpr double OutlierSigmas = 4.0;
constexpr int Iterations = 14;
constexpr int RejectAt1 = 4, RejectAt2 = 8;  // the iterations after which outliers are dropped

double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

}  // namespace

DiscEdgeFit FitDiscEdge(std::vector<EdgeSample>& samples, const DiscEdge& start, double scale,
                        int minimumSamples) {
  DiscEdgeFit fit;
  double p[6] = {start.X, start.Y, start.R, start.Width > 0.0 ? start.Width : 0.8 * scale, start.Sky, start.Top};
  for (int iteration = 0; iteration < Iterations; ++iteration) {
    LeastSquares ls(6);
    int n = 0;
    for (const EdgeSample& e : samples) {
      if (!e.Kept) continue;
      const double dx = e.X - p[0], dy = e.Y - p[1], d = std::sqrt(dx * dx + dy * dy);
      if (d == 0.0) continue;
      const double z = (p[2] - d) / p[3];
      const double cdf = Phi(z);
      const double pdf = std::exp(-0.5 * z * z) / std::sqrt(TwoPi);
      const double step = (p[5] - p[4]) * pdf / p[3];
      const double row[6] = {step * dx / d, step * dy / d, step, -step * z, 1.0 - cdf, cdf};
      ls.AddRow(row, e.V - (p[4] + (p[5] - p[4]) * cdf));
      ++n;
    }
    if (n < minimumSamples) return fit;
    fit.Last = ls.Solve();
    if (!fit.Last.Ok) return fit;
    for (int k = 0; k < 6; ++k) p[k] += fit.Last.Step[k];
    if (!(p[3] > 0.05 * scale) || !(p[3] < 5.0 * scale) || !(p[5] > p[4]) || !(p[2] > 0.0)) return fit;
    fit.Variance = fit.Last.SumOfSquares / std::max(1, n - 6);
    if (iteration == RejectAt1 || iteration == RejectAt2) {
      const double band = OutlierSigmas * std::sqrt(fit.Variance);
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
