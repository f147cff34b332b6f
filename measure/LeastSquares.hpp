// LeastSquares: the one small linear least-squares solver of the measuring code.
// Rows (the derivatives of a model with respect to up to MaxUnknowns parameters and the
// residual "observed minus computed") are added one by one into the normal equations;
// Solve gives the correction of the parameters and the covariance matrix of the unit
// weight. The circle fits (a Gauss-Newton step per call), the plate's similarity
// transform (linear, one call) and the limb's cubic expansion of the projection use it.
#pragma once

#include <array>

constexpr int MaxUnknowns = 10;  // a cubic in two variables: the limb's expansion of its projection

struct LeastSquaresSolution {
  bool Ok = false;                      // false: the normal equations are singular
  std::array<double, MaxUnknowns> Step{};  // parameter corrections
  // (J^T W J)^-1: times the variance of unit weight it is the parameters' covariance.
  std::array<std::array<double, MaxUnknowns>, MaxUnknowns> Covariance{};
  double SumOfSquares = 0.0;  // sum of weight x residual^2 of the rows added
  int Rows = 0;
};

class LeastSquares {
 public:
  explicit LeastSquares(int unknowns);  // 1..MaxUnknowns
  // One observation: d(model)/d(parameter k) for k < unknowns, observed minus computed.
  void AddRow(const double* derivatives, double residual, double weight = 1.0);
  LeastSquaresSolution Solve() const;  // Cholesky decomposition of the normal equations
  int Unknowns() const { return unknowns_; }

 private:
  int unknowns_;
  std::array<std::array<double, MaxUnknowns>, MaxUnknowns> normal_{};
  std::array<double, MaxUnknowns> right_{};
  double sumOfSquares_ = 0.0;
  int rows_ = 0;
};
