// Network: the Moon's geocentric distance by least squares from any number of measured
// topocentric directions, from several stations or from one station carried round by
// the Earth's turning.
// Model: the Moon's geocentric direction at a common instant (the first observation's)
// and its distance there are the unknowns. Each observation sees that direction carried
// to its own instant by the ephemeris's angular motion and the distance changed by the
// ephemeris's ratio, from its station's geocentric position (the library's frame, Earth
// radii). So the distance rests on the measured directions alone; the ephemeris gives
// only their small changes in time. A series of one station may also solve for a
// constant correction of the motion (two more unknowns), which the diurnal parallax is
// then measured against.
// Residuals are weighted by each direction's covariance; the solution's covariance is
// that of the fit. Each observation is also left out in turn and predicted from the
// others, so that one bad observation is found instead of spreading its error.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "astro/Vectors.hpp"

struct NetworkObservation {
  CalendarDate Date;
  double UtHours = 0.0;        // decimal hours UT
  double Latitude = 0.0;       // geographic, radians
  double EastLongitude = 0.0;  // radians
  Vector Direction;            // geometric topocentric direction to the Moon (unit vector)
  // Covariance of the direction on the sky, radians squared: east-east, east-north, north-north.
  std::array<double, 3> Covariance{};
};

struct ObservationResidual {
  double EastArcsec = 0.0, NorthArcsec = 0.0;  // measured minus fitted, on the sky
  double ChiSquare = 0.0;                      // its share of the fit's chi-square
  bool LeftOutOk = false;
  double LeftOutSigmas = 0.0;  // off the prediction of the others, in its standard deviations
};

struct NetworkFit {
  bool Ok = false;
  std::string Problem;            // when not Ok: why (one clause)
  double Distance = 0.0;          // geocentric, Earth radii, at the common instant
  double Sigma = 0.0;             // one standard deviation, Earth radii
  Vector Direction;               // geocentric direction at the common instant (unit)
  double ChiSquare = 0.0;
  int Freedom = 0;                // degrees of freedom of the fit
  bool MotionFitted = false;
  double MotionCorrelation = 0.0; // the largest correlation of the distance with the motion fitted
  std::vector<ObservationResidual> Residuals;
  int Outlier = -1;               // the observation most off when more than 3 sigma, else -1
};

// The least-squares solution; fitMotion adds the correction of the Moon's motion.
NetworkFit SolveNetwork(const std::vector<NetworkObservation>& observations, bool fitMotion);
// The solution alone, without leaving observations out (the leave-one-out uses it).
NetworkFit FitNetwork(const std::vector<NetworkObservation>& observations, bool fitMotion);

// Seconds from the first instant to the second.
double SecondsBetween(const CalendarDate& a, double aHours, const CalendarDate& b, double bHours);
