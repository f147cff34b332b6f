// PlaneMapping: picture pixels to a fitting plane and back (the Moon's limb is fitted in a
// plane where it is a circle: standard coordinates about the Moon, SkyPlaneAbout in
// TangentPlane.hpp, or with the air's flattening undone), and the limb's cheap form of it.
#pragma once

#include <functional>

struct PlanePoint {
  double X = 0.0;
  double Y = 0.0;
};

// Picture pixels (full size) to the fitting plane and back. The plane's unit is free
// (the fit measures its tolerances in pixels through the mapping's local scale); both
// functions empty means the identity.
struct PlaneMapping {
  std::function<PlanePoint(double x, double y)> ToPlane;
  std::function<PlanePoint(double u, double v)> ToPixel;  // the inverse: returns (x, y)
};

// The mapping near a circle (centre x0, y0 and radius in pixels) as a cubic in the pixel
// offsets from its centre, fitted by least squares to the mapping itself on 7 rings out to
// LimbPlaneReach radii (24 angles each) and checked on as many points between them: the
// thousands of pixels of a limb then cost some multiplications each instead of a
// projection through std::function. Where the cubic misses the mapping by more than
// LimbPlaneTolerance pixels at a checked point (or the mapping gives NaN there), ToPlane is
// the mapping itself. scale: plane units per pixel near the circle. The mapping must
// outlive the LimbPlane.
constexpr double LimbPlaneReach = 1.8;
constexpr double LimbPlaneTolerance = 1e-3;  // pixels

class LimbPlane {
 public:
  LimbPlane(const PlaneMapping& mapping, double x0, double y0, double radius, double scale);
  PlanePoint ToPlane(double x, double y) const {
    if (identity_) return PlanePoint{x, y};
    return expanded_ ? Cubic(x, y) : mapping_.ToPlane(x, y);
  }
  PlanePoint ToPixel(double u, double v) const { return identity_ ? PlanePoint{u, v} : mapping_.ToPixel(u, v); }
  bool Expanded() const { return expanded_; }      // false: the mapping itself (or the identity)
  double LargestMiss() const { return largestMiss_; }  // pixels, at the checked points

 private:
  static constexpr int Terms = 10;
  PlanePoint Cubic(double x, double y) const {
    const double dx = (x - x0_) / unit_, dy = (y - y0_) / unit_;
    const double t[Terms] = {1.0, dx, dy, dx * dx, dx * dy, dy * dy, dx * dx * dx, dx * dx * dy, dx * dy * dy, dy * dy * dy};
    double u = 0.0, v = 0.0;
    for (int k = 0; k < Terms; ++k) {
      u += a_[k] * t[k];
      v += b_[k] * t[k];
    }
    return PlanePoint{u, v};
  }

  const PlaneMapping& mapping_;
  bool identity_;
  bool expanded_ = false;
  double largestMiss_ = 0.0;
  double x0_, y0_, unit_;
  double a_[Terms] = {}, b_[Terms] = {};
};
