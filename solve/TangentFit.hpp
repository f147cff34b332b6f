// TangentFit: the arithmetic the identification and the plate fit share: standard
// (gnomonic) coordinates about a tangent point, and weighted least-squares fits of
// two-variable polynomials through Eigen's column-pivoting QR decomposition (the normal
// equations would lose half the digits at order 4 or 5).
#pragma once

#include <vector>

namespace solve {

// Standard coordinates (radians on the tangent plane; xi towards east, eta towards north)
// of (ra, dec) about the tangent point (ra0, dec0); false for a point 90 degrees or more
// away, which the plane cannot show.
bool ToStandard(double ra0, double dec0, double ra, double dec, double& xi, double& eta);
// The inverse; ra in [0, 2 pi).
void FromStandard(double ra0, double dec0, double xi, double eta, double& ra, double& dec);
// Great-circle distance, radians.
double SkyDistance(double ra1, double dec1, double ra2, double dec2);

// Terms of total degree 0 .. order: (order + 1)(order + 2) / 2, in the order
// 1, u, v, u^2, u v, v^2, u^3, ... (degree by degree, falling powers of u).
int PolynomialTerms(int order);
// Powers of term t: u^p v^q.
void TermPowers(int term, int& p, int& q);

// A polynomial in (u, v) of the given order; its variables are divided by Scale before
// the powers are taken (keeps the fit well conditioned).
struct Polynomial {
  int Order = 0;
  double Scale = 1.0;
  std::vector<double> Coefficients;  // PolynomialTerms(Order), for the scaled variables
  double operator()(double u, double v) const;
  // The coefficient of u^p v^q for the unscaled variables.
  double Coefficient(int p, int q) const;
};

struct PolynomialPair {
  bool Ok = false;  // false: too few points or a rank-deficient design
  Polynomial X, Y;
};

// Weighted least squares: X(u_i, v_i) ~ x_i and Y(u_i, v_i) ~ y_i with weights w_i (the
// inverse variances; empty for equal weights). Terms below minimumDegree are left out
// (their coefficients are 0).
PolynomialPair FitPolynomials(const std::vector<double>& u, const std::vector<double>& v,
                              const std::vector<double>& x, const std::vector<double>& y,
                              const std::vector<double>& weights, int order, double scale,
                              int minimumDegree = 0);

}  // namespace solve
