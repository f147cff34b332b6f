// DiscEdge: the edge of a bright disc fitted as a blurred step, on the pixels themselves.
// Model of a pixel at distance d from the centre: v = Sky + (Top - Sky) Phi((R - d) / Width),
// Phi the normal distribution function: a sharp disc seen through a Gaussian blur (and the
// pixel's own extent, which the width takes up). Every pixel enters at its own distance, so
// sampling on the pixel grid biases neither the centre nor the radius, as a centroid of a
// flat-topped disc would be. Shared by the Moon's limb and saturated planets; coordinates in
// any plane (pixels, or the Moon's fitting plane), scale = plane units per pixel.
#pragma once

#include <vector>

#include "measure/LeastSquares.hpp"

struct EdgeSample {
  double X = 0.0, Y = 0.0;  // a pixel's centre in the plane
  double V = 0.0;           // its value
  bool Kept = true;         // set by the fit: false for a pixel the edge does not explain
};

struct DiscEdge {
  double X = 0.0, Y = 0.0, R = 0.0;  // centre and radius, plane units
  double Width = 0.0;                // the blur's sigma, plane units
  double Sky = 0.0, Top = 0.0;       // the levels outside and inside the disc
};

struct DiscEdgeFit {
  bool Ok = false;           // false: too few samples, singular, or the model ran away
  DiscEdge Edge;
  LeastSquaresSolution Last; // of the last step: Covariance[0..1][0..1] is the centre's
  double Variance = 0.0;     // of one sample about the model
};

// From start (Width 0 takes 0.8 pixel), Gauss-Newton in six unknowns; samples more than 4
// sigma off the model are dropped twice along the way (a star in the band). At least
// minimumSamples must take part.
DiscEdgeFit FitDiscEdge(std::vector<EdgeSample>& samples, const DiscEdge& start, double scale,
                        int minimumSamples);
