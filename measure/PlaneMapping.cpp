#include "measure/PlaneMapping.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "astro/Constants.hpp"
#include "measure/LeastSquares.hpp"

LimbPlane::LimbPlane(const PlaneMapping& mapping, double x0, double y0, double radius, double scale)
    : mapping_(mapping), identity_(!mapping.ToPlane || !mapping.ToPixel), x0_(x0), y0_(y0),
      unit_(std::max(radius, 1.0)) {
  if (identity_) return;
  // Holds for every early return below: expanded_ stays false, so ToPlane calls the mapping
  // itself.
  largestMiss_ = std::numeric_limits<double>::infinity();
  if (!(scale > 0.0) || !std::isfinite(scale)) return;
  constexpr int Rings = 7, Angles = 24;
  struct Anchor {
    double X, Y;
    PlanePoint P;
    bool Fitted;
  };
  std::vector<Anchor> anchors;
  for (int ring = 0; ring < Rings; ++ring) {
    const double rho = LimbPlaneReach * ring / (Rings - 1);
    // The centre ring has one point; the others have 48, 7.5 degrees apart, on radii of 0.3, 0.6
    // up to 1.8 units.
    for (int k = 0; k < (ring == 0 ? 1 : 2 * Angles); ++k) {
      const double a = Pi * k / Angles;  // even k fitted, odd k between them checked
      const double x = x0 + rho * unit_ * std::cos(a), y = y0 + rho * unit_ * std::sin(a);
      const PlanePoint p = mapping.ToPlane(x, y);
      if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return;
      anchors.push_back(Anchor{x, y, p, k % 2 == 0});
    }
  }
  LeastSquares lsU(Terms), lsV(Terms);
  for (const Anchor& anchor : anchors) {
    if (!anchor.Fitted) continue;
    // Offsets in units of the radius stay within 1.8, so cubic terms stay below 6 and the
    // equations well scaled.
    const double dx = (anchor.X - x0_) / unit_, dy = (anchor.Y - y0_) / unit_;
    const double t[Terms] = {1.0, dx, dy, dx * dx, dx * dy, dy * dy, dx * dx * dx, dx * dx * dy, dx * dy * dy, dy * dy * dy};
    lsU.AddRow(t, anchor.P.X);
    lsV.AddRow(t, anchor.P.Y);
  }
  const LeastSquaresSolution u = lsU.Solve(), v = lsV.Solve();
  if (!u.Ok || !v.Ok) return;
  for (int k = 0; k < Terms; ++k) {
    a_[k] = u.Step[std::size_t(k)];
    b_[k] = v.Step[std::size_t(k)];
  }
  double worst = 0.0;
  for (const Anchor& anchor : anchors) {
    const PlanePoint p = Cubic(anchor.X, anchor.Y);
    worst = std::max(worst, std::hypot(p.X - anchor.P.X, p.Y - anchor.P.Y));
  }
  // Plane units become pixels here, the unit of the tolerance.
  largestMiss_ = worst / scale;
  expanded_ = largestMiss_ <= LimbPlaneTolerance;
}
