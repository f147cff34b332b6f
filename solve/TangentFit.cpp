/*
 * Projects sky positions onto a plane touching the sphere at a chosen point and back, and fits
 * pairs of two-variable polynomials to weighted points. TermPowers fixes which powers each
 * coefficient belongs to; the evaluation, Coefficient and the fit must all keep that order. A fit
 * that fails returns with Ok false and may have empty coefficient lists, so Ok must be checked
 * before a polynomial is evaluated.
 */
#include "solve/TangentFit.hpp"

#include <cmath>
#include <numbers>

#include <Eigen/Dense>

namespace solve {

bool ToStandard(double ra0, double dec0, double ra, double dec, double& xi, double& eta) {
  const double d = ra - ra0;
  const double cosC = std::sin(dec0) * std::sin(dec) + std::cos(dec0) * std::cos(dec) * std::cos(d);
  // cosC is the cosine of the distance from the tangent point; near 90 degrees the divisions would
  // blow up. NaN fails the test too, and xi and eta are then left unchanged.
  if (!(cosC > 1e-6)) return false;
  xi = std::cos(dec) * std::sin(d) / cosC;
  eta = (std::cos(dec0) * std::sin(dec) - std::sin(dec0) * std::cos(dec) * std::cos(d)) / cosC;
  return true;
}

void FromStandard(double ra0, double dec0, double xi, double eta, double& ra, double& dec) {
  const double c0 = std::cos(dec0), s0 = std::sin(dec0);
  const double x = c0 - eta * s0;  // the direction (1, xi, eta) turned back to the equator
  // Beyond a pole x turns negative: dec0 of 80 degrees with xi 0 and eta 0.3 gives x = -0.12, so
  // atan2 puts ra on the opposite side.
  ra = ra0 + std::atan2(xi, x);
  dec = std::atan2(s0 + eta * c0, std::hypot(xi, x));
  ra = std::fmod(ra, 2.0 * std::numbers::pi);
  if (ra < 0.0) ra += 2.0 * std::numbers::pi;
}

double SkyDistance(double ra1, double dec1, double ra2, double dec2) {
  const double sd = std::sin(0.5 * (dec2 - dec1)), sr = std::sin(0.5 * (ra2 - ra1));
  const double h = sd * sd + std::cos(dec1) * std::cos(dec2) * sr * sr;
  // Rounding can lift the root just above 1, where asin would give NaN.
  return 2.0 * std::asin(std::min(1.0, std::sqrt(h)));
}

int PolynomialTerms(int order) { return (order + 1) * (order + 2) / 2; }

void TermPowers(int term, int& p, int& q) {
  // Term 7 as an example: six terms lie below degree 3 and ten up to it, so degree is 3, within is
  // 1 and the term is u^2 v.
  int degree = 0;
  while (PolynomialTerms(degree) <= term) ++degree;
  const int within = term - PolynomialTerms(degree - 1);
  p = degree - within;
  q = within;
}

double Polynomial::operator()(double u, double v) const {
  const double su = u / Scale, sv = v / Scale;
  double sum = 0.0;
  int t = 0;
  for (int d = 0; d <= Order; ++d) {
    for (int q = 0; q <= d; ++q, ++t) {
      const double c = Coefficients[t];
      if (c != 0.0) sum += c * std::pow(su, d - q) * std::pow(sv, q);
    }
  }
  return sum;
}

double Polynomial::Coefficient(int p, int q) const {
  const int d = p + q;
  if (d > Order) return 0.0;
  const int t = PolynomialTerms(d - 1) + q;
  // A coefficient of 6 at degree 2 with Scale 100 becomes 0.0006 for the unscaled variables.
  return Coefficients[t] / std::pow(Scale, d);
}

PolynomialPair FitPolynomials(const std::vector<double>& u, const std::vector<double>& v,
                              const std::vector<double>& x, const std::vector<double>& y,
                              const std::vector<double>& weights, int order, double scale,
                              int minimumDegree) {
  PolynomialPair fit;
  const int terms = PolynomialTerms(order);
  const int first = minimumDegree > 0 ? PolynomialTerms(minimumDegree - 1) : 0;
  const int unknowns = terms - first;
  const int n = int(u.size());
  if (n < unknowns || unknowns <= 0) return fit;
  Eigen::MatrixXd design(n, unknowns);
  Eigen::MatrixXd values(n, 2);
  for (int i = 0; i < n; ++i) {
    // The fit minimises squared residuals, so a weight of 4 enters as a factor 2 on the row.
    const double w = weights.empty() ? 1.0 : std::sqrt(weights[i]);
    const double su = u[i] / scale, sv = v[i] / scale;
    for (int t = first; t < terms; ++t) {
      int p = 0, q = 0;
      TermPowers(t, p, q);
      design(i, t - first) = w * std::pow(su, p) * std::pow(sv, q);
    }
    values(i, 0) = w * x[i];
    values(i, 1) = w * y[i];
  }
  const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(design);
  if (qr.rank() < unknowns) return fit;
  const Eigen::MatrixXd solution = qr.solve(values);
  fit.X.Order = fit.Y.Order = order;
  fit.X.Scale = fit.Y.Scale = scale;
  fit.X.Coefficients.assign(terms, 0.0);
  fit.Y.Coefficients.assign(terms, 0.0);
  for (int t = first; t < terms; ++t) {
    fit.X.Coefficients[t] = solution(t - first, 0);
    fit.Y.Coefficients[t] = solution(t - first, 1);
  }
  fit.Ok = solution.allFinite();
  return fit;
}

}  // namespace solve
