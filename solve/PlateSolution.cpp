#include "solve/PlateSolution.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <limits>
#include <numbers>

#include <Eigen/Dense>

#include "measure/TangentPlane.hpp"
#include "solve/TangentFit.hpp"

namespace solve {

namespace {

constexpr double Degree = std::numbers::pi / 180.0;
constexpr double CentroidFloor = 0.02;  // pixels added to each star's error: what the model leaves
constexpr int InverseGrid = 28;         // points per side where AP/BP are fitted

struct Sample {
  double U = 0.0, V = 0.0;    // pixel offsets from CRPIX
  double Ra = 0.0, Dec = 0.0;
  double Weight = 1.0;
};

struct Model {
  double Ra0 = 0.0, Dec0 = 0.0;  // radians
  PolynomialPair Fit;           // (u, v) -> (xi, eta), degrees
  double Inverse[2][2] = {{0, 0}, {0, 0}};  // CD^-1
};

// The polynomials through the samples kept, moving the tangent point until the constant
// terms vanish.
bool FitModel(const std::vector<Sample>& samples, const std::vector<char>& keep, int order, double scale,
              double ra0, double dec0, Model& model) {
  model.Ra0 = ra0;
  model.Dec0 = dec0;
  for (int pass = 0; pass < 6; ++pass) {
    std::vector<double> u, v, x, y, w;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      if (!keep[i]) continue;
      double xi = 0, eta = 0;
      if (!ToStandard(model.Ra0, model.Dec0, samples[i].Ra, samples[i].Dec, xi, eta)) return false;
      u.push_back(samples[i].U);
      v.push_back(samples[i].V);
      x.push_back(xi / Degree);
      y.push_back(eta / Degree);
      w.push_back(samples[i].Weight);
    }
    model.Fit = FitPolynomials(u, v, x, y, w, order, scale);
    if (!model.Fit.Ok) return false;
    const double c1 = model.Fit.X.Coefficients[0], c2 = model.Fit.Y.Coefficients[0];
    if (std::hypot(c1, c2) < 1e-12) break;
    double ra = 0, dec = 0;
    FromStandard(model.Ra0, model.Dec0, c1 * Degree, c2 * Degree, ra, dec);
    model.Ra0 = ra;
    model.Dec0 = dec;
  }
  const double a = model.Fit.X.Coefficient(1, 0), b = model.Fit.X.Coefficient(0, 1);
  const double c = model.Fit.Y.Coefficient(1, 0), d = model.Fit.Y.Coefficient(0, 1);
  const double det = a * d - b * c;
  if (!(std::abs(det) > 0.0)) return false;
  model.Inverse[0][0] = d / det;
  model.Inverse[0][1] = -b / det;
  model.Inverse[1][0] = -c / det;
  model.Inverse[1][1] = a / det;
  return true;
}

// Measured minus modelled, in pixels: the model's intermediate coordinates at the
// measured pixel against the catalogue's, turned back by CD^-1.
void Residual(const Model& m, const Sample& s, double& du, double& dv) {
  double xi = 0, eta = 0;
  if (!ToStandard(m.Ra0, m.Dec0, s.Ra, s.Dec, xi, eta)) {
    du = dv = INFINITY;
    return;
  }
  const double ex = m.Fit.X(s.U, s.V) - xi / Degree, ey = m.Fit.Y(s.U, s.V) - eta / Degree;
  du = -(m.Inverse[0][0] * ex + m.Inverse[0][1] * ey);
  dv = -(m.Inverse[1][0] * ex + m.Inverse[1][1] * ey);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// Keeps the stars whose residual (pixels) lies within RejectSigmas times the spread
// expected of them: each star's own error scaled by the robust spread of all residuals
// in units of their errors, so that a faint star is not rejected for the noise its
// light carries. Never rejects below RejectFloor. True when a star changed sides.
bool KeepWithinTheSpread(const std::vector<Sample>& samples, const std::vector<double>& radial,
                         const PlateFitOptions& o, std::vector<char>& keep) {
  std::vector<double> normalised;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (keep[i]) normalised.push_back(radial[i] * std::sqrt(samples[i].Weight));
  }
  // The median of a 2-D Gaussian's radius is 1.1774 sigma.
  const double spread = Median(normalised) / 1.1774;
  bool changed = false;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double limit = std::max(o.RejectFloor, o.RejectSigmas * spread / std::sqrt(samples[i].Weight));
    const char now = radial[i] <= limit ? 1 : 0;
    changed = changed || now != keep[i];
    keep[i] = now;
  }
  return changed;
}

// Robust rounds: fit, reject what lies beyond the spread, until nothing changes.
bool RobustFit(const std::vector<Sample>& samples, std::vector<char>& keep, int order, double scale,
               double ra0, double dec0, const PlateFitOptions& o, Model& model) {
  for (int round = 0; round < 8; ++round) {
    if (!FitModel(samples, keep, order, scale, ra0, dec0, model)) return false;
    std::vector<double> radial(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      double du = 0, dv = 0;
      Residual(model, samples[i], du, dv);
      radial[i] = std::hypot(du, dv);
    }
    const bool changed = KeepWithinTheSpread(samples, radial, o, keep);
    const int count = int(std::count(keep.begin(), keep.end(), 1));
    if (count < PolynomialTerms(order)) return false;
    if (!changed) return true;
  }
  return FitModel(samples, keep, order, scale, ra0, dec0, model);
}

// The weighted rms residual of the kept stars, each predicted by a fit through the others:
// the kept stars dealt into folds, each fold predicted by fit(train), which gives the
// residual function of its model (false where it cannot fit).
template <typename FitThrough>
double HeldOutFolds(const std::vector<Sample>& samples, const std::vector<char>& keep, int folds, FitThrough fit) {
  double sum = 0.0;
  int count = 0, index = 0;
  std::vector<int> fold(samples.size(), -1);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (keep[i]) fold[i] = index++ % folds;
  }
  for (int f = 0; f < folds; ++f) {
    std::vector<char> train(samples.size(), 0);
    for (std::size_t i = 0; i < samples.size(); ++i) train[i] = keep[i] && fold[i] != f;
    const auto residual = fit(train);
    if (!residual) return INFINITY;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      if (fold[i] != f) continue;
      double du = 0, dv = 0;
      if (!(*residual)(samples[i], du, dv)) return INFINITY;
      sum += (du * du + dv * dv) * samples[i].Weight;
      ++count;
    }
  }
  return count > 0 ? std::sqrt(sum / count) : INFINITY;
}

using ResidualOf = std::function<bool(const Sample&, double&, double&)>;

double HeldOut(const std::vector<Sample>& samples, const std::vector<char>& keep, int order, double scale,
               double ra0, double dec0, int folds) {
  return HeldOutFolds(samples, keep, folds, [&](const std::vector<char>& train) -> std::optional<ResidualOf> {
    Model m;
    if (!FitModel(samples, train, order, scale, ra0, dec0, m)) return std::nullopt;
    return ResidualOf([m](const Sample& s, double& du, double& dv) {
      Residual(m, s, du, dv);
      return std::isfinite(du);
    });
  });
}

// A radial lens about an optical centre of its own: the measured offsets (u, v) from
// CRPIX bent towards or away from the centre (cu, cv) by 1 + k1 r^2 + k2 r^4 + k3 r^6
// (r in units of the frame's half diagonal), then CD and a constant to the standard
// coordinates (degrees) about (Ra0, Dec0). Eleven unknowns however strong the
// distortion, where a polynomial of order 5 needs 42 and takes the noise of every star
// into each of them.
struct RadialLens {
  double Ra0 = 0.0, Dec0 = 0.0;
  double Scale = 1.0;  // pixels of r = 1
  // a, b, c, d (CD, degrees per pixel), xi0, eta0 (degrees), cu, cv (pixels), k1, k2, k3
  std::array<double, 11> P{};
};
constexpr int RadialUnknowns = 11;
constexpr int RadialLeastStars = 20;

void RadialStandard(const RadialLens& l, const std::array<double, 11>& p, double u, double v, double& xi, double& eta) {
  const double dx = u - p[6], dy = v - p[7];
  const double r2 = (dx * dx + dy * dy) / (l.Scale * l.Scale);
  const double f = 1.0 + r2 * (p[8] + r2 * (p[9] + r2 * p[10]));
  const double iu = p[6] + dx * f, iv = p[7] + dy * f;
  xi = p[0] * iu + p[1] * iv + p[4];
  eta = p[2] * iu + p[3] * iv + p[5];
}

// Measured minus modelled, pixels (through CD^-1).
bool RadialResidual(const RadialLens& l, const Sample& s, double& du, double& dv) {
  double xi = 0, eta = 0;
  if (!ToStandard(l.Ra0, l.Dec0, s.Ra, s.Dec, xi, eta)) return false;
  double mx = 0, my = 0;
  RadialStandard(l, l.P, s.U, s.V, mx, my);
  const double ex = mx - xi / Degree, ey = my - eta / Degree;
  const double det = l.P[0] * l.P[3] - l.P[1] * l.P[2];
  if (!(std::abs(det) > 0.0)) return false;
  du = -(l.P[3] * ex - l.P[1] * ey) / det;
  dv = -(-l.P[2] * ex + l.P[0] * ey) / det;
  return true;
}

// Levenberg-Marquardt from the linear plate of start: each step solved by QR on the
// weighted Jacobian with the damping rows below it.
bool FitRadialLens(const std::vector<Sample>& samples, const std::vector<char>& keep, const Model& start,
                   double scale, RadialLens& lens) {
  lens.Ra0 = start.Ra0;
  lens.Dec0 = start.Dec0;
  lens.Scale = scale;
  lens.P = {start.Fit.X.Coefficient(1, 0), start.Fit.X.Coefficient(0, 1), start.Fit.Y.Coefficient(1, 0),
            start.Fit.Y.Coefficient(0, 1), start.Fit.X.Coefficients[0], start.Fit.Y.Coefficients[0], 0, 0, 0, 0, 0};
  std::vector<double> xi, eta, u, v, w;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (!keep[i]) continue;
    double x = 0, y = 0;
    if (!ToStandard(lens.Ra0, lens.Dec0, samples[i].Ra, samples[i].Dec, x, y)) return false;
    xi.push_back(x / Degree);
    eta.push_back(y / Degree);
    u.push_back(samples[i].U);
    v.push_back(samples[i].V);
    w.push_back(std::sqrt(samples[i].Weight));
  }
  const int n = int(u.size());
  if (n < RadialLeastStars) return false;
  // Residuals in pixels of the starting scale, so that the weights are those of pixels.
  const double perPixel = std::sqrt(std::abs(lens.P[0] * lens.P[3] - lens.P[1] * lens.P[2]));
  if (!(perPixel > 0.0)) return false;
  const auto residuals = [&](const std::array<double, 11>& p, Eigen::VectorXd& r) {
    r.resize(2 * n);
    for (int i = 0; i < n; ++i) {
      double mx = 0, my = 0;
      RadialStandard(lens, p, u[i], v[i], mx, my);
      r[2 * i] = w[i] * (mx - xi[i]) / perPixel;
      r[2 * i + 1] = w[i] * (my - eta[i]) / perPixel;
    }
  };
  // The steps of the numerical derivatives: a hundredth of a pixel's worth of each unknown.
  const std::array<double, 11> step = {perPixel * 1e-4, perPixel * 1e-4, perPixel * 1e-4, perPixel * 1e-4,
                                       perPixel * 1e-2, perPixel * 1e-2, 1e-2, 1e-2, 1e-5, 1e-5, 1e-5};
  Eigen::VectorXd r;
  residuals(lens.P, r);
  double cost = r.squaredNorm();
  double lambda = 1e-3;
  for (int iteration = 0; iteration < 60; ++iteration) {
    Eigen::MatrixXd jacobian(2 * n, RadialUnknowns);
    for (int k = 0; k < RadialUnknowns; ++k) {
      std::array<double, 11> q = lens.P;
      q[k] += step[k];
      Eigen::VectorXd rk;
      residuals(q, rk);
      jacobian.col(k) = (rk - r) / step[k];
    }
    const Eigen::VectorXd scaleOf = jacobian.colwise().norm().transpose().cwiseMax(1e-30);
    bool improved = false;
    for (int tries = 0; tries < 12 && !improved; ++tries) {
      Eigen::MatrixXd augmented(2 * n + RadialUnknowns, RadialUnknowns);
      augmented.topRows(2 * n) = jacobian;
      augmented.bottomRows(RadialUnknowns) = (std::sqrt(lambda) * scaleOf).asDiagonal();
      Eigen::VectorXd rhs = Eigen::VectorXd::Zero(2 * n + RadialUnknowns);
      rhs.head(2 * n) = -r;
      const Eigen::VectorXd delta = augmented.colPivHouseholderQr().solve(rhs);
      std::array<double, 11> q = lens.P;
      for (int k = 0; k < RadialUnknowns; ++k) q[k] += delta[k];
      Eigen::VectorXd rq;
      residuals(q, rq);
      const double c = rq.squaredNorm();
      if (std::isfinite(c) && c < cost) {
        const double gain = cost - c;
        lens.P = q;
        r = rq;
        cost = c;
        lambda = std::max(lambda / 10.0, 1e-12);
        improved = true;
        if (gain < 1e-12 * cost) iteration = 1000;
      } else {
        lambda *= 10.0;
      }
    }
    if (!improved) break;
  }
  return std::isfinite(cost);
}

// Robust rounds of the radial lens, as RobustFit's.
bool RobustRadial(const std::vector<Sample>& samples, std::vector<char>& keep, const Model& start, double scale,
                  const PlateFitOptions& o, RadialLens& lens) {
  for (int round = 0; round < 8; ++round) {
    if (!FitRadialLens(samples, keep, start, scale, lens)) return false;
    std::vector<double> radial(samples.size(), INFINITY);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      double du = 0, dv = 0;
      if (RadialResidual(lens, samples[i], du, dv)) radial[i] = std::hypot(du, dv);
    }
    if (!KeepWithinTheSpread(samples, radial, o, keep)) return true;
  }
  return FitRadialLens(samples, keep, start, scale, lens);
}

double HeldOutRadial(const std::vector<Sample>& samples, const std::vector<char>& keep, const Model& start,
                     double scale, int folds) {
  return HeldOutFolds(samples, keep, folds, [&](const std::vector<char>& train) -> std::optional<ResidualOf> {
    RadialLens lens;
    if (!FitRadialLens(samples, train, start, scale, lens)) return std::nullopt;
    return ResidualOf([lens](const Sample& s, double& du, double& dv) { return RadialResidual(lens, s, du, dv); });
  });
}

// The radial lens written as TAN + SIP: the polynomial model of the lowest order (up to
// SipOrderMost) that follows the lens within a few thousandths of a pixel on a grid over
// the frame and a little beyond. The grid has no noise: the order costs nothing in
// precision, only in the header's length.
constexpr int SipOrderMost = 7;
constexpr int LensGrid = 36;
bool SipOfRadialLens(const RadialLens& lens, int width, int height, double crPix1, double crPix2, double scale,
                     Model& model, int& order) {
  std::vector<Sample> grid;
  for (int i = 0; i < LensGrid; ++i)
    for (int j = 0; j < LensGrid; ++j) {
      Sample g;
      g.U = (-0.02 + 1.04 * i / (LensGrid - 1)) * width - crPix1 + 0.5;
      g.V = (-0.02 + 1.04 * j / (LensGrid - 1)) * height - crPix2 + 0.5;
      double xi = 0, eta = 0;
      RadialStandard(lens, lens.P, g.U, g.V, xi, eta);
      FromStandard(lens.Ra0, lens.Dec0, xi * Degree, eta * Degree, g.Ra, g.Dec);
      grid.push_back(g);
    }
  const std::vector<char> all(grid.size(), 1);
  for (order = 1; order <= SipOrderMost; ++order) {
    if (!FitModel(grid, all, order, scale, lens.Ra0, lens.Dec0, model)) return false;
    double worst = 0.0;
    for (const Sample& g : grid) {
      double du = 0, dv = 0;
      Residual(model, g, du, dv);
      worst = std::max(worst, std::hypot(du, dv));
    }
    if (worst < 0.004) return true;
  }
  order = SipOrderMost;
  return true;
}

double SipValue(const std::vector<double>& c, int order, double u, double v) {
  double sum = 0.0;
  double up = 1.0;
  for (int p = 0; p <= order; ++p) {
    double vq = 1.0;
    for (int q = 0; q + p <= order; ++q) {
      sum += c[std::size_t(p) * (order + 1) + q] * up * vq;
      vq *= v;
    }
    up *= u;
  }
  return sum;
}

}  // namespace

PlateFit FitPlate(const std::vector<DetectedStar>& stars, const std::vector<ReferenceStar>& references,
                  const std::vector<StarMatch>& matches, int width, int height, double centreRa,
                  double centreDec, const PlateFitOptions& options) {
  PlateFit result;
  PlateSolution& s = result.Solution;
  s.Width = width;
  s.Height = height;
  s.CrPix1 = (width + 1) * 0.5;
  s.CrPix2 = (height + 1) * 0.5;
  std::vector<Sample> samples;
  for (const StarMatch& m : matches) {
    const DetectedStar& d = stars[m.Detected];
    const ReferenceStar& r = references[m.Reference];
    Sample sample;
    sample.U = d.X + 1.0 - s.CrPix1;
    sample.V = d.Y + 1.0 - s.CrPix2;
    sample.Ra = r.Ra;
    sample.Dec = r.Dec;
    sample.Weight = 1.0 / (d.Error * d.Error + CentroidFloor * CentroidFloor);
    samples.push_back(sample);
  }
  if (samples.size() < 3) {
    result.Problem = "fewer than three matched stars";
    return result;
  }
  const double scale = 0.5 * std::hypot(width, height);
  auto allowed = [&](int order, int count) {
    const int terms = PolynomialTerms(order);
    return order == 1 ? count >= terms + 1 : count >= std::max(3 * terms, terms + 8);
  };
  std::vector<char> keep(samples.size(), 1);
  int start = 1;
  while (start < std::min(3, options.MaximumOrder) && allowed(start + 1, int(samples.size()))) ++start;
  Model model;
  if (!RobustFit(samples, keep, start, scale, centreRa, centreDec, options, model)) {
    result.Problem = "the matched stars do not fit a projection";
    return result;
  }
  // The order that predicts held-out stars best; a higher one must earn its terms.
  const int kept = int(std::count(keep.begin(), keep.end(), 1));
  int order = 1;
  double best = HeldOut(samples, keep, 1, scale, model.Ra0, model.Dec0, options.Folds);
  for (int o = 2; o <= options.MaximumOrder && allowed(o, kept); ++o) {
    const double r = HeldOut(samples, keep, o, scale, model.Ra0, model.Dec0, options.Folds);
    if (r < 0.97 * best) {
      best = r;
      order = o;
    }
  }
  // A radial lens, where it predicts the held-out stars at least as well, is written as
  // the SIP polynomials that follow it.
  std::vector<char> radialKeep = keep;
  RadialLens lens;
  const Model linear = model;
  if (options.RadialLens && kept >= RadialLeastStars && RobustRadial(samples, radialKeep, linear, scale, options, lens)) {
    const double heldOut = HeldOutRadial(samples, radialKeep, linear, scale, options.Folds);
    Model written;
    int writtenOrder = 1;
    if (heldOut <= best && SipOfRadialLens(lens, width, height, s.CrPix1, s.CrPix2, scale, written, writtenOrder)) {
      best = heldOut;
      order = writtenOrder;
      keep = radialKeep;
      model = written;
      s.RadialLens = true;
    }
  }
  if (!s.RadialLens && !RobustFit(samples, keep, order, scale, model.Ra0, model.Dec0, options, model)) {
    result.Problem = "the matched stars do not fit a projection";
    return result;
  }
  s.HeldOutRmsPixels = best;
  s.SipOrder = order;
  s.CrVal1 = model.Ra0 / Degree;
  s.CrVal2 = model.Dec0 / Degree;
  s.Cd[0][0] = model.Fit.X.Coefficient(1, 0);
  s.Cd[0][1] = model.Fit.X.Coefficient(0, 1);
  s.Cd[1][0] = model.Fit.Y.Coefficient(1, 0);
  s.Cd[1][1] = model.Fit.Y.Coefficient(0, 1);
  s.Scale = std::sqrt(std::abs(s.Cd[0][0] * s.Cd[1][1] - s.Cd[0][1] * s.Cd[1][0])) * 3600.0;
  const int n1 = order + 1;
  s.A.assign(std::size_t(n1) * n1, 0.0);
  s.B.assign(std::size_t(n1) * n1, 0.0);
  for (int p = 0; p <= order; ++p)
    for (int q = 0; p + q <= order; ++q) {
      if (p + q < 2) continue;
      const double px = model.Fit.X.Coefficient(p, q), py = model.Fit.Y.Coefficient(p, q);
      s.A[std::size_t(p) * n1 + q] = model.Inverse[0][0] * px + model.Inverse[0][1] * py;
      s.B[std::size_t(p) * n1 + q] = model.Inverse[1][0] * px + model.Inverse[1][1] * py;
    }
  if (order >= 2) {
    // The way back, fitted on a grid over the frame and a little beyond.
    std::vector<double> gu, gv, du, dv;
    for (int i = 0; i < InverseGrid; ++i)
      for (int j = 0; j < InverseGrid; ++j) {
        const double u = (-0.02 + 1.04 * i / (InverseGrid - 1)) * width - s.CrPix1 + 0.5;
        const double v = (-0.02 + 1.04 * j / (InverseGrid - 1)) * height - s.CrPix2 + 0.5;
        const double U = u + SipValue(s.A, order, u, v), V = v + SipValue(s.B, order, u, v);
        gu.push_back(U);
        gv.push_back(V);
        du.push_back(u - U);
        dv.push_back(v - V);
      }
    for (int io = order; io <= std::min(order + 3, 9); ++io) {
      const PolynomialPair back = FitPolynomials(gu, gv, du, dv, {}, io, scale, 1);
      if (!back.Ok) continue;
      s.InverseOrder = io;
      const int m1 = io + 1;
      s.Ap.assign(std::size_t(m1) * m1, 0.0);
      s.Bp.assign(std::size_t(m1) * m1, 0.0);
      for (int p = 0; p <= io; ++p)
        for (int q = 0; p + q <= io; ++q) {
          if (p + q < 1) continue;
          s.Ap[std::size_t(p) * m1 + q] = back.X.Coefficient(p, q);
          s.Bp[std::size_t(p) * m1 + q] = back.Y.Coefficient(p, q);
        }
      double worst = 0.0;
      for (std::size_t k = 0; k < gu.size(); ++k) {
        worst = std::max(worst, std::hypot(back.X(gu[k], gv[k]) - du[k], back.Y(gu[k], gv[k]) - dv[k]));
      }
      if (worst < 0.002) break;
    }
  }
  double sum = 0.0;
  s.Used = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const StarMatch& m = matches[i];
    FittedStar f;
    f.Detected = m.Detected;
    f.Reference = m.Reference;
    f.Name = references[m.Reference].Name;
    f.Magnitude = references[m.Reference].Magnitude;
    f.X = stars[m.Detected].X;
    f.Y = stars[m.Detected].Y;
    f.Saturated = stars[m.Detected].Saturated;
    f.Error = stars[m.Detected].Error;
    f.Ra = samples[i].Ra;
    f.Dec = samples[i].Dec;
    Residual(model, samples[i], f.ResidualX, f.ResidualY);
    f.ResidualArcsec = std::hypot(f.ResidualX, f.ResidualY) * s.Scale;
    f.Rejected = !keep[i];
    if (!f.Rejected) {
      sum += f.ResidualX * f.ResidualX + f.ResidualY * f.ResidualY;
      ++s.Used;
    }
    s.Stars.push_back(std::move(f));
  }
  s.RmsPixels = s.Used > 0 ? std::sqrt(sum / s.Used) : 0.0;
  s.RmsArcsec = s.RmsPixels * s.Scale;
  result.Ok = true;
  return result;
}

void SolutionPixelToSky(const PlateSolution& s, double x, double y, double& ra, double& dec) {
  const double u = x + 1.0 - s.CrPix1, v = y + 1.0 - s.CrPix2;
  double U = u, V = v;
  if (s.SipOrder >= 2) {
    U += SipValue(s.A, s.SipOrder, u, v);
    V += SipValue(s.B, s.SipOrder, u, v);
  }
  const double xi = s.Cd[0][0] * U + s.Cd[0][1] * V, eta = s.Cd[1][0] * U + s.Cd[1][1] * V;
  FromStandard(s.CrVal1 * Degree, s.CrVal2 * Degree, xi * Degree, eta * Degree, ra, dec);
}

bool SolutionSkyToPixel(const PlateSolution& s, double ra, double dec, double& x, double& y) {
  double xi = 0, eta = 0;
  if (!ToStandard(s.CrVal1 * Degree, s.CrVal2 * Degree, ra, dec, xi, eta)) return false;
  xi /= Degree;
  eta /= Degree;
  const double det = s.Cd[0][0] * s.Cd[1][1] - s.Cd[0][1] * s.Cd[1][0];
  const double U = (s.Cd[1][1] * xi - s.Cd[0][1] * eta) / det, V = (-s.Cd[1][0] * xi + s.Cd[0][0] * eta) / det;
  double u = U, v = V;
  if (s.InverseOrder >= 1) {
    u += SipValue(s.Ap, s.InverseOrder, U, V);
    v += SipValue(s.Bp, s.InverseOrder, U, V);
  }
  x = u + s.CrPix1 - 1.0;
  y = v + s.CrPix2 - 1.0;
  return true;
}

PlaneMapping SolutionPlaneAbout(const PlateSolution& s, double aboutX, double aboutY) {
  double ra0 = 0, dec0 = 0;
  SolutionPixelToSky(s, aboutX, aboutY, ra0, dec0);
  const double a = s.Cd[0][0] * Degree, b = s.Cd[0][1] * Degree, c = s.Cd[1][0] * Degree, d = s.Cd[1][1] * Degree;
  const double det = a * d - b * c;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  PlaneMapping m;
  m.ToPlane = [=](double x, double y) {
    double ra = 0, dec = 0, xi = 0, eta = 0;
    SolutionPixelToSky(s, x, y, ra, dec);
    if (!ToStandard(ra0, dec0, ra, dec, xi, eta) || det == 0.0) return PlanePoint{nan, nan};
    return PlanePoint{(d * xi - b * eta) / det, (-c * xi + a * eta) / det};
  };
  m.ToPixel = [=](double u, double v) {
    double ra = 0, dec = 0, x = nan, y = nan;
    FromStandard(ra0, dec0, a * u + b * v, c * u + d * v, ra, dec);
    if (!SolutionSkyToPixel(s, ra, dec, x, y)) return PlanePoint{nan, nan};
    return PlanePoint{x, y};
  };
  return m;
}

::PlateSolution TangentPlateOf(const PlateSolution& s) {
  return TanPlate(s.CrVal1, s.CrVal2, s.CrPix1, s.CrPix2, s.Cd);
}

}  // namespace solve
