#include "measure/Limb.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "astro/Vectors.hpp"
#include "measure/DiscEdge.hpp"
#include "measure/LeastSquares.hpp"
#include "measure/SepCalls.hpp"

namespace {

constexpr double CoarseStep = 1.0;        // pixels along a ray while looking for the drop
constexpr double FineStep = 0.25;         // pixels along a ray while locating it
constexpr double GradientReach = 2.0;     // the gradient's centroid over +-2 pixels
constexpr double LitBandPixels = 3.0;     // a limb has at least this much light inside it
constexpr double RansacTolerance = 0.3;   // pixels: edge points scatter by some hundredths
constexpr int RansacTrials = 400;
constexpr double RejectionFloor = 0.15;   // pixels: the smallest band kept about the circle
constexpr double LitArcCut = 0.17;        // sin 10 deg: the horns' ends left out
constexpr double HalfMoonMoment = 0.02;   // lit centroid offset / radius from which one half is taken
constexpr double FullMoonFraction = 0.9995;  // with a known lit side: all the limb from here
constexpr double InsideSigmas = 2.5;      // points this far inside the circle are dropped
constexpr double InsideFloor = 0.05;      // pixels: ... but never nearer than this
constexpr int MinimumEdgePoints = 12;
constexpr double EdgeBandPixels = 3.0;    // the blurred-edge fit takes pixels this near the limb
constexpr double SkyGapPixels = 5.0;      // the sky's ring starts at least this far outside the circle
constexpr double SkyRingPixels = 12.0;    // ... and is at least this wide
constexpr std::size_t SkySamples = 40000;     // about so many of its pixels are taken
constexpr std::size_t MinimumSkySamples = 50; // fewer: the sky from the whole window
constexpr std::size_t DiscSamples = 20000;    // pixels of the disc for its levels and lit centroid
constexpr double CoveredArcForCut = Pi / 3.0;  // a disc past the frame: the limb kept spans 60 degrees

struct Samples {
  const float* data;
  int w, h;
  // Bilinear value at (x, y) in window pixels; NaN outside the window.
  double At(double x, double y) const {
    if (!(x >= 0.0 && y >= 0.0 && x <= w - 1 && y <= h - 1)) return std::numeric_limits<double>::quiet_NaN();
    const int ix = std::min(int(x), w - 2 < 0 ? 0 : w - 2), iy = std::min(int(y), h - 2 < 0 ? 0 : h - 2);
    const double fx = x - ix, fy = y - iy;
    const float* p = data + std::size_t(iy) * w + ix;
    const double top = p[0] + fx * (p[1] - p[0]);
    const double bottom = p[w] + fx * (p[w + 1] - p[w]);
    return top + fy * (bottom - top);
  }
};

struct Levels {
  double Sky = 0.0, Rms = 0.0, Bright = 0.0, Edge = 0.0;
};

struct EdgePoint {
  double X = 0.0, Y = 0.0;  // full-size pixels
  PlanePoint P;             // in the fitting plane
  int Ray = 0;
  bool Eligible = true;  // on the part of the limb taken (the rejection only looks at these)
  bool Kept = true;
};


struct PlaneCircle {
  double U = 0.0, V = 0.0, R = 0.0;
};

CentringResult Failure(CentringReason reason, std::string detail = std::string()) {
  CentringResult r;
  r.Reason = reason;
  r.Detail = std::move(detail);
  return r;
}

// The outward drop of brightness on the ray from (cx, cy) (window pixels) at angle theta,
// between the radii r0 and r1: the outermost crossing of the edge level that has light
// over LitBandPixels inside it and sky outside it, located at its gradient's centroid.
// The ray is read from its outer end inwards, only as far as that crossing.
bool LimbOnRay(const Samples& s, const Levels& lv, double cx, double cy, double theta, double r0,
               double r1, std::vector<double>& profile, double& edgeRadius) {
  const double c = std::cos(theta), sn = std::sin(theta);
  const auto at = [&](double r) { return s.At(cx + r * c, cy + r * sn); };
  const int n = int((r1 - r0) / CoarseStep) + 1;
  if (n < 4) return false;
  profile.resize(std::size_t(n));
  // The ray's part in the window runs from its start to `last` (the window is convex).
  int last = n - 1;
  while (last >= 0 && std::isnan(profile[std::size_t(last)] = at(r0 + last * CoarseStep))) --last;
  int filled = last;  // profile[k] is read for k >= filled
  bool ended = false;
  const auto value = [&](int k) {
    while (filled > k && !ended) {
      --filled;
      profile[std::size_t(filled)] = at(r0 + filled * CoarseStep);
      if (std::isnan(profile[std::size_t(filled)])) ended = true;
    }
    return filled > k ? std::numeric_limits<double>::quiet_NaN() : profile[std::size_t(k)];
  };
  const double outerLimit = lv.Sky + 0.3 * (lv.Bright - lv.Sky);
  const int band = int(std::ceil(LitBandPixels / CoarseStep));
  for (int k = last - 1; k >= band; --k) {
    const double here = value(k);
    if (std::isnan(here)) return false;
    if (!(here >= lv.Edge && profile[std::size_t(k + 1)] < lv.Edge)) continue;
    bool lit = true;
    for (int j = 1; j <= band && lit; ++j) lit = value(k - j) >= lv.Edge;
    if (!lit) continue;
    // Sky beyond the drop (the window may end first).
    const double rOut = r0 + (k + 1) * CoarseStep + 2.0;
    const double outside = at(rOut);
    if (!std::isnan(outside) && outside > outerLimit) continue;
    double rc = r0 + (k + 0.5) * CoarseStep;
    for (int pass = 0; pass < 3; ++pass) {
      constexpr int half = int(GradientReach / FineStep) + 1;
      double sw = 0.0, swr = 0.0;
      double previous = at(rc - half * FineStep);
      for (int m = -half; m < half; ++m) {
        const double next = at(rc + (m + 1) * FineStep);
        const double mid = (m + 0.5) * FineStep;
        if (std::isnan(previous) || std::isnan(next)) return false;
        const double g = (previous - next) / FineStep;
        previous = next;
        if (g <= 0.0 || std::fabs(mid) > GradientReach) continue;
        sw += g;
        swr += g * mid;
      }
      if (!(sw > 0.0)) return false;
      const double shift = swr / sw;
      rc += shift;
      if (std::fabs(shift) < 1e-3) break;
    }
    edgeRadius = rc;
    return true;
  }
  return false;
}

// At most about `wanted` samples spread evenly over the pixels (x, y) of the window with
// inner < distance from (cx, cy) <= outer: every step-th pixel of every step-th row.
template <typename Take>
void SampleRing(int w, int h, double cx, double cy, double inner, double outer, std::size_t wanted,
                Take take) {
  const double area = Pi * (outer * outer - std::max(inner, 0.0) * std::max(inner, 0.0));
  const double clipped = std::min(area, double(w) * h);
  const int step = std::max(1, int(std::ceil(std::sqrt(clipped / double(std::max<std::size_t>(wanted, 1))) - 1e-9)));
  const double in2 = inner < 0.0 ? -1.0 : inner * inner, out2 = outer * outer;
  const int y0 = std::max(0, int(std::floor(cy - outer))), y1 = std::min(h - 1, int(std::ceil(cy + outer)));
  for (int y = y0; y <= y1; y += step) {
    const double dy = y - cy, rest = out2 - dy * dy;
    if (rest < 0.0) continue;
    const double reach = std::sqrt(rest);
    const int x0 = std::max(0, int(std::floor(cx - reach))), x1 = std::min(w - 1, int(std::ceil(cx + reach)));
    // The inner circle's chord of this row is skipped (a ring's rows are mostly that).
    const double hole = in2 - dy * dy > 0.0 ? std::sqrt(in2 - dy * dy) : -1.0;
    const int skipFrom = hole > 1.0 ? int(std::ceil(cx - hole + 1.0)) : x1 + 1;
    const int skipTo = hole > 1.0 ? int(std::floor(cx + hole - 1.0)) : x1;
    for (int x = x0 + (y / step) % step; x <= x1; x += step) {
      if (x >= skipFrom && x <= skipTo) x += (skipTo - x) / step * step;
      const double d2 = (x - cx) * (x - cx) + dy * dy;
      if (d2 > in2 && d2 <= out2) take(x, y);
    }
  }
}

// The circle through three points, false when they lie on a line.
bool CircleThrough(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c, PlaneCircle& out) {
  const double bx = b.X - a.X, by = b.Y - a.Y, cx = c.X - a.X, cy = c.Y - a.Y;
  const double d = 2.0 * (bx * cy - by * cx);
  if (std::fabs(d) < 1e-12) return false;
  const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  const double ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
  out = PlaneCircle{a.X + ux, a.Y + uy, std::hypot(ux, uy)};
  return true;
}

// Distances in the hot loops: sqrt of the sum of squares (hypot's care for overflow costs
// a third of the fit, and these numbers are pixels).
double Distance(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

double Residual(const PlaneCircle& c, const PlanePoint& p) { return Distance(p.X - c.U, p.Y - c.V) - c.R; }

// Least squares on the kept points (Gauss-Newton), then the points outside
// max(3 robust sigma, floor) dropped and the fit repeated until nothing changes.
// insideSigmas > 0: points inside the circle are dropped beyond max(insideSigmas robust
// sigma, InsideFloor pixels) already (floorBand / RejectionFloor is the pixel scale); the
// robust sigma from the points outside, which only noise (and a star) puts there.
bool FitCircle(std::vector<EdgePoint>& points, PlaneCircle& circle, double floorBand,
               LeastSquaresSolution& last, double& variance, double insideSigmas = 0.0) {
  for (int round = 0; round < 8; ++round) {
    int kept = 0;
    for (int iteration = 0; iteration < 10; ++iteration) {
      LeastSquares ls(3);
      kept = 0;
      for (const EdgePoint& e : points) {
        if (!e.Kept) continue;
        const double dx = e.P.X - circle.U, dy = e.P.Y - circle.V, d = Distance(dx, dy);
        if (d == 0.0) continue;
        const double row[3] = {-dx / d, -dy / d, -1.0};
        ls.AddRow(row, -(d - circle.R));
        ++kept;
      }
      if (kept < MinimumEdgePoints) return false;
      last = ls.Solve();
      if (!last.Ok) return false;
      circle.U += last.Step[0];
      circle.V += last.Step[1];
      circle.R += last.Step[2];
      if (std::hypot(last.Step[0], last.Step[1]) + std::fabs(last.Step[2]) < 1e-7 * (1.0 + circle.R)) break;
    }
    std::vector<double> absolute;
    for (const EdgePoint& e : points) {
      const double r = Residual(circle, e.P);
      if (e.Kept && (insideSigmas <= 0.0 || r >= 0.0)) absolute.push_back(std::fabs(r));
    }
    if (absolute.empty()) return false;
    std::nth_element(absolute.begin(), absolute.begin() + absolute.size() / 2, absolute.end());
    const double robustSigma = 1.4826 * absolute[absolute.size() / 2];
    const double band = std::max(3.0 * robustSigma, floorBand);
    const double inside = insideSigmas > 0.0
                              ? std::max(insideSigmas * robustSigma, InsideFloor / RejectionFloor * floorBand)
                              : band;
    bool changed = false;
    double sum = 0.0;
    int n = 0;
    for (EdgePoint& e : points) {
      const double r = Residual(circle, e.P);
      const bool keep = e.Eligible && r <= band && r >= -inside;
      if (keep != e.Kept) changed = true;
      e.Kept = keep;
      if (keep) {
        sum += r * r;
        ++n;
      }
    }
    if (n < MinimumEdgePoints) return false;
    variance = sum / std::max(1, n - 3);
    if (!changed) return true;
  }
  return true;
}

}  // namespace

CentringResult FitMoonLimb(const GreyWindow& window, const PixelCircle& circle,
                           const PlaneMapping& mapping, const LitSide& lit) {
  const CentringReason check = CheckCircleAndWindow(window, circle);
  if (check != CentringReason::Found) return Failure(check);
  const int w = window.Width, h = window.Height;
  const Samples s{window.Samples.data(), w, h};
  const auto value = [&](int x, int y) { return window.Samples[std::size_t(y) * w + x]; };

  // The sky: SEP's level of a ring of pixels outside the circle (5 pixels beyond it); when
  // the window holds too little of that ring, of the whole window, whose clipping then
  // drops the Moon.
  double cx = circle.X - window.Left, cy = circle.Y - window.Top, r0 = circle.R;
  std::vector<float> sky;
  sky.reserve(SkySamples + SkySamples / 4);
  // The ring lies beyond 1.15 radii and reaches as far as the rays, so that a circle
  // somewhat smaller than the Moon still has sky in it.
  const double ringInner = std::max(r0 + SkyGapPixels, 1.15 * r0);
  const double ringOuter = std::max(ringInner + SkyRingPixels, 1.3 * r0 + 6.0);
  SampleRing(w, h, cx, cy, ringInner, ringOuter, SkySamples, [&](int x, int y) { sky.push_back(value(x, y)); });
  if (sky.size() < MinimumSkySamples) {
    sky.clear();
    SampleRing(w, h, cx, cy, -1.0, std::hypot(double(w), double(h)) + r0, SkySamples,
               [&](int x, int y) { sky.push_back(value(x, y)); });
  }
  const SepBackgroundLevel background = SepBackground(sky.data(), nullptr, int(sky.size()), 1);
  if (!background.Outcome.Ok()) return Failure(CentringReason::LibraryFailed, background.Outcome.Text);

  // The disc's samples: all saturated fails; else the lit Moon's level, the median of the
  // samples above half of the brightest ones.
  std::vector<float> inside;
  inside.reserve(DiscSamples + DiscSamples / 4);
  std::size_t saturated = 0;
  const auto isSaturated = [&](float v) { return window.Saturation > 0.0 && v >= window.Saturation * (1.0 - 1e-4); };
  SampleRing(w, h, cx, cy, -1.0, r0, DiscSamples, [&](int x, int y) {
    const float v = value(x, y);
    inside.push_back(v);
    if (isSaturated(v)) ++saturated;
  });
  if (inside.empty()) return Failure(CentringReason::NothingAboveNoise);
  if (saturated == inside.size()) {
    bool all = true;  // the samples say so: every pixel must
    SampleRing(w, h, cx, cy, -1.0, r0, std::size_t(w) * h, [&](int x, int y) { all = all && isSaturated(value(x, y)); });
    if (all) return Failure(CentringReason::SaturatedOnly);
  }

  Levels lv;
  lv.Sky = background.Level;
  lv.Rms = background.Rms;
  const std::size_t top = inside.size() - 1 - inside.size() / 200;
  std::nth_element(inside.begin(), inside.begin() + top, inside.end());
  const double high = inside[top];
  std::vector<float> bright;
  for (float v : inside)
    if (v > lv.Sky + 0.5 * (high - lv.Sky)) bright.push_back(v);
  if (bright.empty()) return Failure(CentringReason::NothingAboveNoise);
  std::nth_element(bright.begin(), bright.begin() + bright.size() / 2, bright.end());
  lv.Bright = bright[bright.size() / 2];
  if (!(lv.Bright - lv.Sky > 10.0 * lv.Rms) || !(lv.Bright > lv.Sky)) {
    return Failure(CentringReason::NothingAboveNoise);
  }
  lv.Edge = lv.Sky + 0.5 * (lv.Bright - lv.Sky);

  // The mapping's scale near the circle: plane units per pixel.
  const bool identity = !mapping.ToPlane || !mapping.ToPixel;
  const auto exactPlane = [&](double x, double y) { return identity ? PlanePoint{x, y} : mapping.ToPlane(x, y); };
  const PlanePoint c0 = exactPlane(circle.X, circle.Y);
  const PlanePoint cxp = exactPlane(circle.X + 1.0, circle.Y), cyp = exactPlane(circle.X, circle.Y + 1.0);
  const double scale = 0.5 * (std::hypot(cxp.X - c0.X, cxp.Y - c0.Y) + std::hypot(cyp.X - c0.X, cyp.Y - c0.Y));
  if (!(scale > 0.0) || !std::isfinite(scale)) return Failure(CentringReason::NoLimb);
  const LimbPlane plane(mapping, circle.X, circle.Y, r0, scale);
  const auto toPlane = [&](double x, double y) { return plane.ToPlane(x, y); };
  const auto toPixel = [&](double u, double v) { return plane.ToPixel(u, v); };
  std::vector<double> profile;

  PlaneCircle fit;
  LeastSquaresSolution solution;
  double variance = 0.0;
  double radiusPixels = r0;
  std::vector<EdgePoint> points;
  int rays = 0;
  for (int pass = 0; pass < 2; ++pass) {
    // The first pass only finds the circle the second starts from: half the rays do.
    rays = pass == 0 ? std::clamp(int(Pi * radiusPixels), 90, 360) : std::clamp(int(TwoPi * radiusPixels), 90, 720);
    const double rFrom = pass == 0 ? 0.3 * r0 : 0.6 * radiusPixels;
    const double rTo = pass == 0 ? 1.3 * r0 + 6.0 : radiusPixels + 8.0;
    points.clear();
    points.reserve(rays);
    for (int k = 0; k < rays; ++k) {
      const double theta = TwoPi * k / rays;
      double re = 0.0;
      if (!LimbOnRay(s, lv, cx, cy, theta, rFrom, rTo, profile, re)) continue;
      EdgePoint e;
      e.X = window.Left + cx + re * std::cos(theta);
      e.Y = window.Top + cy + re * std::sin(theta);
      e.P = toPlane(e.X, e.Y);
      e.Ray = k;
      points.push_back(e);
    }
    if (int(points.size()) < MinimumEdgePoints) return Failure(CentringReason::NoLimb);

    if (pass == 0) {
      // RANSAC: the circle that most edge points lie on.
      std::uint32_t seed = 2463534242u;
      const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
      };
      const std::size_t n = points.size();
      int best = -1;
      PlaneCircle bestCircle;
      for (int trial = 0; trial < RansacTrials; ++trial) {
        const std::size_t a = next() % n, b = next() % n, c = next() % n;
        if (a == b || b == c || a == c) continue;
        PlaneCircle candidate;
        if (!CircleThrough(points[a].P, points[b].P, points[c].P, candidate)) continue;
        if (candidate.R < 0.4 * r0 * scale || candidate.R > 1.7 * r0 * scale + 6.0 * scale) continue;
        // Points on the circle count for it, points outside against it: the limb is the
        // outermost circle (the terminator lies inside it, a star is a point or two).
        // Compared as squared distances: no root per point and trial.
        const double tolerance = RansacTolerance * scale;
        const double near2 = candidate.R > tolerance ? (candidate.R - tolerance) * (candidate.R - tolerance) : 0.0;
        const double far2 = (candidate.R + tolerance) * (candidate.R + tolerance);
        int count = 0;
        for (const EdgePoint& e : points) {
          const double dx = e.P.X - candidate.U, dy = e.P.Y - candidate.V, d2 = dx * dx + dy * dy;
          if (d2 > far2) --count;
          else if (d2 >= near2) ++count;
        }
        if (count > best) {
          best = count;
          bestCircle = candidate;
        }
      }
      if (best < MinimumEdgePoints) return Failure(CentringReason::NoLimb);
      fit = bestCircle;
      for (EdgePoint& e : points) e.Kept = std::fabs(Residual(fit, e.P)) <= RansacTolerance * scale;
      if (!FitCircle(points, fit, RejectionFloor * scale, solution, variance, InsideSigmas)) {
        return Failure(CentringReason::NoLimb);
      }
    }

    // The lit half: the centroid of the bright pixels lies towards the Sun; the edge points
    // on the other half are the terminator's (or no limb at all) and are left out.
    const PlanePoint centre = toPixel(fit.U, fit.V);
    const double rp = fit.R / scale;
    const double lx = centre.X - window.Left, ly = centre.Y - window.Top;
    double mx = 0.0, my = 0.0;
    if (!lit.Known) {
      std::size_t litPixels = 0;
      SampleRing(w, h, lx, ly, -1.0, rp, DiscSamples, [&](int x, int y) {
        if (value(x, y) < lv.Edge) return;
        mx += x - lx;
        my += y - ly;
        ++litPixels;
      });
      if (litPixels > 0) {
        mx /= double(litPixels);
        my /= double(litPixels);
      }
    }
    double moment = std::hypot(mx, my);
    // Clearly less than full: the half of the disc towards the lit centroid. Near full that
    // centroid hardly moves and a slip of the centre could turn it round; then all edge points
    // are taken, and the fit drops those inside the circle more readily than those outside
    // it (always: the terminator lies inside the limb, never outside).
    bool half = moment > HalfMoonMoment * rp;
    if (lit.Known) {
      // The caller's ephemeris knows better, above all near full.
      half = lit.LitFraction < FullMoonFraction;
      mx = lit.TowardsX;
      my = lit.TowardsY;
      moment = std::hypot(mx, my);
      if (!(moment > 0.0)) half = false;
    }
    for (EdgePoint& e : points) {
      e.Eligible = !half || ((e.X - centre.X) * mx + (e.Y - centre.Y) * my) / moment >= LitArcCut * rp;
      // Start from the points on the circle so far: a start that took the terminator in too
      // would be pulled towards it before the rejection could tell the two apart.
      e.Kept = e.Eligible && std::fabs(Residual(fit, e.P)) <= std::max(3.0 * std::sqrt(variance), RansacTolerance * scale);
    }
    if (!FitCircle(points, fit, RejectionFloor * scale, solution, variance, InsideSigmas)) {
      return Failure(CentringReason::NoLimb);
    }
    const PlanePoint c = toPixel(fit.U, fit.V);
    cx = c.X - window.Left;
    cy = c.Y - window.Top;
    radiusPixels = fit.R / scale;
  }

  // The pixels of the lit limb's band, between rays whose edge points were kept.
  {
    std::vector<std::uint8_t> keptRay(std::size_t(rays), 0);
    for (const EdgePoint& e : points)
      if (e.Kept) keptRay[std::size_t(e.Ray)] = 1;
    std::vector<EdgeSample> samples;
    SampleRing(w, h, cx, cy, radiusPixels - EdgeBandPixels - 0.5 - 1e-9, radiusPixels + EdgeBandPixels + 0.5,
               std::size_t(w) * h, [&](int x, int y) {
      const double dx = x - cx, dy = y - cy;
      double turn = std::atan2(dy, dx) / TwoPi;
      if (turn < 0.0) turn += 1.0;
      const int ray = int(turn * rays) % rays;
      if (!keptRay[std::size_t(ray)] || !keptRay[std::size_t((ray + 1) % rays)]) return;
      const PlanePoint p = toPlane(window.Left + x, window.Top + y);
      if (std::fabs(Distance(p.X - fit.U, p.Y - fit.V) - fit.R) > EdgeBandPixels * scale) return;
      samples.push_back(EdgeSample{p.X, p.Y, value(x, y), true});
    });
    const DiscEdgeFit edge =
        FitDiscEdge(samples, DiscEdge{fit.U, fit.V, fit.R, 0.0, lv.Sky, lv.Bright}, scale, 6 * MinimumEdgePoints);
    if (!edge.Ok || std::hypot(edge.Edge.X - fit.U, edge.Edge.Y - fit.V) > 0.5 * scale ||
        std::fabs(edge.Edge.R - fit.R) > 1.0 * scale) {
      return Failure(CentringReason::NoLimb);
    }
    fit = PlaneCircle{edge.Edge.X, edge.Edge.Y, edge.Edge.R};
    solution = edge.Last;
    variance = edge.Variance;
  }

  CentringResult result;
  const PlanePoint centre = toPixel(fit.U, fit.V);
  double radius = 0.0;
  for (int k = 0; k < 8; ++k) {
    const double a = TwoPi * k / 8;
    const PlanePoint p = toPixel(fit.U + fit.R * std::cos(a), fit.V + fit.R * std::sin(a));
    radius += std::hypot(p.X - centre.X, p.Y - centre.Y) / 8.0;
  }
  if (centre.X - radius < -0.5 || centre.Y - radius < -0.5 ||
      centre.X + radius > window.PictureWidth - 0.5 || centre.Y + radius > window.PictureHeight - 0.5) {
    // A disc past the frame's edge counts when the limb kept in the picture spans enough
    // of the circle to hold its centre.
    std::vector<double> angles;
    for (const EdgePoint& e : points)
      if (e.Kept) angles.push_back(std::atan2(e.Y - centre.Y, e.X - centre.X));
    std::sort(angles.begin(), angles.end());
    double gap = angles.empty() ? TwoPi : TwoPi - (angles.back() - angles.front());
    for (std::size_t i = 1; i < angles.size(); ++i) gap = std::max(gap, angles[i] - angles[i - 1]);
    if (TwoPi - gap < CoveredArcForCut) return Failure(CentringReason::CutByEdge);
  }
  // The centre's covariance in the plane carried to pixels with the mapping's Jacobian.
  const double du = 1e-3 * fit.R;
  const PlanePoint pu = toPixel(fit.U + du, fit.V), pv = toPixel(fit.U, fit.V + du);
  const double j[2][2] = {{(pu.X - centre.X) / du, (pv.X - centre.X) / du},
                          {(pu.Y - centre.Y) / du, (pv.Y - centre.Y) / du}};
  const auto& cov = solution.Covariance;
  double px[2][2];
  for (int a = 0; a < 2; ++a) {
    for (int b = 0; b < 2; ++b) {
      double sum = 0.0;
      for (int k = 0; k < 2; ++k)
        for (int l = 0; l < 2; ++l) sum += j[a][k] * cov[k][l] * j[b][l];
      px[a][b] = sum * variance;
    }
  }
  result.Reason = CentringReason::Found;
  result.X = centre.X;
  result.Y = centre.Y;
  result.R = radius;
  result.SigmaX = std::sqrt(std::max(0.0, px[0][0]));
  result.SigmaY = std::sqrt(std::max(0.0, px[1][1]));
  return result;
}
