/*
 * Sums weighted observations into normal equations and solves them by Cholesky factorisation.
 * AddRow keeps running sums, not the rows, so Solve, which changes none of them, can be called
 * again after more rows. The inverse is formed outright because it is also the covariance handed
 * back.
 */
#include "measure/LeastSquares.hpp"

#include <cmath>

// Counts out of range are clamped: 0 becomes 1, 9 becomes 6.
LeastSquares::LeastSquares(int unknowns)
    : unknowns_(unknowns < 1 ? 1 : (unknowns > MaxUnknowns ? MaxUnknowns : unknowns)) {}

void LeastSquares::AddRow(const double* derivatives, double residual, double weight) {
  for (int i = 0; i < unknowns_; ++i) {
    // Only the lower triangle is summed; Solve reads nothing above the diagonal.
    for (int j = 0; j <= i; ++j) normal_[i][j] += weight * derivatives[i] * derivatives[j];
    right_[i] += weight * derivatives[i] * residual;
  }
  sumOfSquares_ += weight * residual * residual;
  ++rows_;
}

LeastSquaresSolution LeastSquares::Solve() const {
  LeastSquaresSolution s;
  s.SumOfSquares = sumOfSquares_;
  s.Rows = rows_;
  const int n = unknowns_;
  // Cholesky factor L of the normal matrix (lower triangle), N = L L^T.
  double l[MaxUnknowns][MaxUnknowns] = {};
  double largest = 0.0;
  for (int i = 0; i < n; ++i) largest = std::fmax(largest, std::fabs(normal_[i][i]));
  // No rows, or only zero derivatives, end here with Ok false.
  if (!(largest > 0.0)) return s;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) {
      double sum = normal_[i][j];
      for (int k = 0; k < j; ++k) sum -= l[i][k] * l[j][k];
      if (i == j) {
        // A pivot lost to rounding against the largest diagonal term: singular.
        if (!(sum > largest * 1e-14)) return s;
        // With N = (4 2; 2 5), L = (2 0; 1 2): the second pivot is 5 - 1 = 4.
        l[i][i] = std::sqrt(sum);
      } else {
        l[i][j] = sum / l[j][j];
      }
    }
  }
  // Inverse of L, then N^-1 = L^-T L^-1.
  double inv[MaxUnknowns][MaxUnknowns] = {};
  for (int i = 0; i < n; ++i) {
    inv[i][i] = 1.0 / l[i][i];
    for (int j = 0; j < i; ++j) {
      double sum = 0.0;
      for (int k = j; k < i; ++k) sum -= l[i][k] * inv[k][j];
      inv[i][j] = sum / l[i][i];
    }
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double sum = 0.0;
      // inv is zero above its diagonal, so the sum starts at the larger index.
      for (int k = (i > j ? i : j); k < n; ++k) sum += inv[k][i] * inv[k][j];
      s.Covariance[i][j] = sum;
    }
  }
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int j = 0; j < n; ++j) sum += s.Covariance[i][j] * right_[j];
    s.Step[i] = sum;
  }
  s.Ok = true;
  return s;
}
