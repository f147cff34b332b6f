// Limb: the Moon's centre and radius from the bright limb, whatever its phase.
// Edge points are found along rays from the circle's centre (the outward drop of
// brightness, located at the centroid of its gradient over +-2 pixels), taken only where
// the drop is the limb (bright inside, sky outside, on the lit half of the disc: the
// terminator is no circle), and fitted with a circle: RANSAC, then least squares with
// outlier rejection, twice (the second time along rays from the first centre).
// The fit is made in a plane handed in by the caller in which the limb is a circle
// (standard coordinates about the Moon: SkyPlaneAbout in TangentPlane.hpp; a mapping that
// also undoes refraction); without one it is made on the picture's pixels.
// Pixel convention as in Centring.hpp.
#pragma once

#include <functional>

#include "measure/Centring.hpp"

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

// Which side of the disc is lit, when the caller knows it from the ephemeris
// (BrightLimbInPicture in TangentPlane.hpp). Without it the lit side is taken from the
// picture: the centroid of the bright pixels; near full (above about 97 % lit) that is too
// weak a signal and the terminator's sliver can pull the centre by a tenth of a pixel or more.
struct LitSide {
  bool Known = false;
  double TowardsX = 0.0, TowardsY = 0.0;  // picture direction from the centre to the bright limb
  double LitFraction = 0.0;               // of the disc, 0..1 (above 0.9995 the whole limb is used)
};

// The Moon inside (or about) the circle: the result's X, Y, R are the whole disc's centre
// and radius in full-size pixels (R: the mean pixel distance of the fitted plane circle
// from its centre), Sigma from the scatter of the edge points about the circle. The circle
// may be some pixels off and up to about 1.5 times too large. Reasons as in Centring.hpp;
// NoLimb when fewer than 12 edge points of a bright limb are found or no circle fits them.
CentringResult FitMoonLimb(const GreyWindow& window, const PixelCircle& circle,
                           const PlaneMapping& mapping = PlaneMapping(), const LitSide& lit = LitSide());
