#include "dualsight/Network.hpp"

#include <Eigen/Dense>

#include <cmath>

#include "measure/ClockCheck.hpp"
#include "dualsight/Methods.hpp"

namespace {

using Eigen::Vector3d;

Vector3d ToEigen(const Vector& v) { return Vector3d(v.X, v.Y, v.Z); }
Vector FromEigen(const Vector3d& v) { return MakeVector(v.x(), v.y(), v.z()); }

// East and north on the sky at a unit direction.
void SkyAxes(const Vector3d& d, Vector3d& east, Vector3d& north) {
  east = Vector3d(-d.y(), d.x(), 0.0);
  if (east.norm() < 1e-12) east = Vector3d(0.0, 1.0, 0.0);
  east.normalize();
  north = d.cross(east);
}

// The rotation that takes unit vector a to unit vector b by the shortest way.
Eigen::Matrix3d RotationBetween(const Vector3d& a, const Vector3d& b) {
  return Eigen::Quaterniond::FromTwoVectors(a, b).toRotationMatrix();
}

// What the fit needs of one observation, computed once.
struct Prepared {
  Vector3d Station;         // Earth radii
  Eigen::Matrix3d Carry;    // the ephemeris's motion from the common instant to this one
  double DistanceRatio = 1; // the ephemeris's distance here over that at the common instant
  double Hours = 0.0;       // from the common instant
  Vector3d Measured, East, North;
  Eigen::Matrix2d Whitening;  // L^-1 of the covariance's Cholesky factor L
  Eigen::Matrix2d Covariance;
};

struct Model {
  Vector3d Direction0, East0, North0;  // the ephemeris's direction at the common instant
  double Distance0 = 0.0;              // the ephemeris's distance there (the first guess only)
  std::vector<Prepared> Observations;
  bool FitMotion = false;
  int Unknowns() const { return FitMotion ? 5 : 3; }
};

Model Prepare(const std::vector<NetworkObservation>& observations, bool fitMotion) {
  Model model;
  model.FitMotion = fitMotion;
  const NetworkObservation& first = observations.front();
  const MoonEphemeris moon0 = GeocentricMoon(first.Date, first.UtHours);
  model.Direction0 = ToEigen(moon0.Direction).normalized();
  model.Distance0 = moon0.DistanceEarthRadii;
  SkyAxes(model.Direction0, model.East0, model.North0);
  for (const NetworkObservation& o : observations) {
    Prepared p;
    p.Station = ToEigen(StationPosition(o.Date, o.UtHours, o.Latitude, o.EastLongitude));
    const MoonEphemeris moon = GeocentricMoon(o.Date, o.UtHours);
    p.Carry = RotationBetween(model.Direction0, ToEigen(moon.Direction).normalized());
    p.DistanceRatio = moon.DistanceEarthRadii / moon0.DistanceEarthRadii;
    p.Hours = SecondsBetween(first.Date, first.UtHours, o.Date, o.UtHours) / 3600.0;
    p.Measured = ToEigen(o.Direction).normalized();
    SkyAxes(p.Measured, p.East, p.North);
    p.Covariance << o.Covariance[0], o.Covariance[1], o.Covariance[1], o.Covariance[2];
    const Eigen::LLT<Eigen::Matrix2d> llt(p.Covariance);
    p.Whitening = llt.matrixL().solve(Eigen::Matrix2d::Identity());
    model.Observations.push_back(p);
  }
  return model;
}

// Unknowns: inverse distance (1 / Earth radii), the direction's offsets east and north of
// the ephemeris's at the common instant (radians), and with FitMotion their rates (per hour).
Vector3d Predicted(const Model& model, const Prepared& p, const Eigen::VectorXd& x) {
  double east = x[1], north = x[2];
  if (model.FitMotion) {
    east += x[3] * p.Hours;
    north += x[4] * p.Hours;
  }
  const Vector3d direction0 = (model.Direction0 + east * model.East0 + north * model.North0).normalized();
  const Vector3d moon = p.Carry * direction0 * (p.DistanceRatio / x[0]);
  return (moon - p.Station).normalized();
}

// Measured minus predicted on the sky (east, north), radians.
Eigen::Vector2d Offset(const Prepared& p, const Vector3d& predicted) {
  const Vector3d d = p.Measured - predicted;
  return Eigen::Vector2d(d.dot(p.East), d.dot(p.North));
}

Eigen::VectorXd Residuals(const Model& model, const Eigen::VectorXd& x) {
  Eigen::VectorXd r(2 * model.Observations.size());
  for (std::size_t i = 0; i < model.Observations.size(); ++i) {
    const Prepared& p = model.Observations[i];
    r.segment<2>(2 * i) = p.Whitening * Offset(p, Predicted(model, p, x));
  }
  return r;
}

// Steps of the numerical derivatives: small against the unknowns' uncertainties, large
// against the rounding of the directions.
Eigen::VectorXd Steps(const Eigen::VectorXd& x) {
  Eigen::VectorXd h(x.size());
  h[0] = 1e-6 * std::fabs(x[0]);
  for (int k = 1; k < x.size(); ++k) h[k] = 1e-7;
  return h;
}

Eigen::MatrixXd Jacobian(const Model& model, const Eigen::VectorXd& x) {
  const Eigen::VectorXd h = Steps(x);
  Eigen::MatrixXd j(2 * model.Observations.size(), x.size());
  for (int k = 0; k < x.size(); ++k) {
    Eigen::VectorXd plus = x, minus = x;
    plus[k] += h[k];
    minus[k] -= h[k];
    j.col(k) = (Residuals(model, plus) - Residuals(model, minus)) / (2.0 * h[k]);
  }
  return j;
}

// The predicted direction's Jacobian on the sky of one observation against the unknowns.
Eigen::MatrixXd SkyJacobian(const Model& model, const Prepared& p, const Eigen::VectorXd& x) {
  const Eigen::VectorXd h = Steps(x);
  Eigen::MatrixXd j(2, x.size());
  for (int k = 0; k < x.size(); ++k) {
    Eigen::VectorXd plus = x, minus = x;
    plus[k] += h[k];
    minus[k] -= h[k];
    j.col(k) = (Offset(p, Predicted(model, p, plus)) - Offset(p, Predicted(model, p, minus))) / (2.0 * h[k]);
  }
  return j;
}

struct Solution {
  bool Ok = false;
  std::string Problem;
  Eigen::VectorXd X;
  Eigen::MatrixXd Covariance;
  double ChiSquare = 0.0;
};

// Gauss-Newton from start (empty: the ephemeris's direction and distance).
Solution Solve(const Model& model, const Eigen::VectorXd& start = Eigen::VectorXd()) {
  Solution s;
  const int n = model.Unknowns();
  if (2 * static_cast<int>(model.Observations.size()) <= n) {
    s.Problem = "too few observations for the unknowns of the fit";
    return s;
  }
  Eigen::VectorXd x = start;
  if (x.size() != n) {
    x = Eigen::VectorXd::Zero(n);
    x[0] = 1.0 / model.Distance0;
  }
  for (int iteration = 0; iteration < 20; ++iteration) {
    const Eigen::MatrixXd j = Jacobian(model, x);
    const Eigen::VectorXd r = Residuals(model, x);
    // Gauss-Newton: the step makes r + J dx smallest.
    const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(j);
    if (qr.rank() < n) {
      s.Problem = "the observations do not determine the distance (the lines of view are parallel)";
      return s;
    }
    const Eigen::VectorXd step = -qr.solve(r);
    x += step;
    if (!(x[0] > 0.0) || !std::isfinite(x[0])) {
      s.Problem = "the lines of view do not meet in front of the stations";
      return s;
    }
    // Converged when a step moves the distance by less than 1e-11 of itself and the
    // direction by less than 2e-6 arc seconds (the rates by that per hour).
    if (std::fabs(step[0]) < 1e-11 * std::fabs(x[0]) && step.tail(n - 1).norm() < 1e-11) break;
  }
  const Eigen::MatrixXd j = Jacobian(model, x);
  const Eigen::MatrixXd normal = j.transpose() * j;
  const Eigen::FullPivLU<Eigen::MatrixXd> lu(normal);
  if (!lu.isInvertible()) {
    s.Problem = "the observations do not determine the distance";
    return s;
  }
  s.Covariance = lu.inverse();
  s.ChiSquare = Residuals(model, x).squaredNorm();
  s.X = x;
  s.Ok = std::isfinite(s.ChiSquare);
  if (!s.Ok) s.Problem = "the calculation gives no finite distance";
  return s;
}

}  // namespace

double SecondsBetween(const CalendarDate& a, double aHours, const CalendarDate& b, double bHours) {
  return (JulianDateUT(b, 0.0) - JulianDateUT(a, 0.0)) * 86400.0 + (bHours - aHours) * 3600.0;
}

namespace {

// The fit's figures from a model and its solution.
NetworkFit FitOf(const Model& model, const Solution& s) {
  NetworkFit fit;
  fit.MotionFitted = model.FitMotion;
  if (!s.Ok) {
    fit.Problem = s.Problem;
    return fit;
  }
  const double w = s.X[0];
  fit.Distance = 1.0 / w;
  fit.Sigma = std::sqrt(s.Covariance(0, 0)) / (w * w);
  const Vector3d direction0 = (model.Direction0 + s.X[1] * model.East0 + s.X[2] * model.North0).normalized();
  fit.Direction = FromEigen(direction0);
  fit.ChiSquare = s.ChiSquare;
  fit.Freedom = 2 * static_cast<int>(model.Observations.size()) - model.Unknowns();
  if (model.FitMotion) {
    for (int k = 3; k < 5; ++k) {
      const double c = s.Covariance(0, k) / std::sqrt(s.Covariance(0, 0) * s.Covariance(k, k));
      if (std::fabs(c) > std::fabs(fit.MotionCorrelation)) fit.MotionCorrelation = c;
    }
  }
  for (const Prepared& p : model.Observations) {
    ObservationResidual r;
    const Eigen::Vector2d offset = Offset(p, Predicted(model, p, s.X));
    r.EastArcsec = offset[0] * ArcsecondsPerRadian;
    r.NorthArcsec = offset[1] * ArcsecondsPerRadian;
    r.ChiSquare = (p.Whitening * offset).squaredNorm();
    fit.Residuals.push_back(r);
  }
  fit.Ok = std::isfinite(fit.Distance) && std::isfinite(fit.Sigma);
  if (!fit.Ok) fit.Problem = "the calculation gives no finite distance";
  return fit;
}

}  // namespace

NetworkFit FitNetwork(const std::vector<NetworkObservation>& observations, bool fitMotion) {
  if (observations.size() < 2) {
    NetworkFit fit;
    fit.Problem = "the distance needs two observations or more";
    return fit;
  }
  const Model model = Prepare(observations, fitMotion);
  return FitOf(model, Solve(model));
}

NetworkFit SolveNetwork(const std::vector<NetworkObservation>& observations, bool fitMotion) {
  if (observations.size() < 2) return FitNetwork(observations, fitMotion);
  const Model model = Prepare(observations, fitMotion);
  const Solution all = Solve(model);
  NetworkFit fit = FitOf(model, all);
  if (!fit.Ok) return fit;
  // Each observation against the solution of the others: its offset from their prediction
  // in the standard deviations of the offset (its own covariance and the prediction's).
  // The others keep the whole set's common instant; their fit starts from the whole set's.
  if (2 * (static_cast<int>(observations.size()) - 1) <= model.Unknowns()) return fit;
  double worst = 3.0;
  for (std::size_t i = 0; i < observations.size(); ++i) {
    Model without = model;
    without.Observations.erase(without.Observations.begin() + static_cast<std::ptrdiff_t>(i));
    const Solution s = Solve(without, all.X);
    if (!s.Ok) continue;
    const Prepared& p = model.Observations[i];
    const Eigen::Vector2d offset = Offset(p, Predicted(model, p, s.X));
    const Eigen::MatrixXd j = SkyJacobian(model, p, s.X);
    const Eigen::Matrix2d c = p.Covariance + j * s.Covariance * j.transpose();
    ObservationResidual& r = fit.Residuals[i];
    r.LeftOutOk = true;
    r.LeftOutSigmas = std::sqrt(offset.dot(c.ldlt().solve(offset)));
    if (r.LeftOutSigmas > worst) {
      worst = r.LeftOutSigmas;
      fit.Outlier = static_cast<int>(i);
    }
  }
  return fit;
}
