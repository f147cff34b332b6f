// Limb: the Moon's centre and radius from the bright limb, whatever its phase.
// 0. The sky's level and noise: SEP's clipped mode of a ring of pixels 5 pixels outside the
//    circle; the lit level: the median of the disc's brighter samples.
// 1. Edge points along rays from the circle's centre: the outermost drop of brightness
//    through half the lit level that has light over 3 pixels inside it and sky outside
//    (a star beyond the limb, earthshine and the dark limb do not count), located at the
//    centroid of its gradient over +-2 pixels.
// 2. A circle through them: RANSAC (points on a candidate count for it, points outside it
//    against it: the limb is the outermost circle), then least squares that drops points
//    inside the circle sooner than points outside (the terminator lies inside the limb).
// 3. Only the lit half is kept: the half towards the lit centroid, or the caller's LitSide.
// 4. The same again along rays from the first centre; then the lit half's band of pixels
//    (+-3 pixels about the limb) fitted as a blurred edge: centre, radius, edge width, sky
//    and lit level, every pixel at its own distance (no interpolation between pixels).
// All fits are made in a plane handed in by the caller in which the limb is a circle
// (standard coordinates about the Moon: SkyPlaneAbout in TangentPlane.hpp; later a mapping
// that also undoes refraction); without one on the picture's pixels. A circle fitted on
// the pixels 4 to 5 degrees from the picture's centre is a fifth of a pixel off.
// Pixel convention as in Centring.hpp.
#pragma once

#include "measure/Centring.hpp"
#include "measure/PlaneMapping.hpp"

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
// from its centre), Sigma from the edge fit's residuals. The circle may be some pixels off
// and up to about 1.5 times too large or a little too small, down to 0.88 times the
// Moon's radius (the window: MoonWindowFor). Reasons: those of
// CheckCircleAndWindow; SaturatedOnly when all inside the circle is saturated;
// NothingAboveNoise when nothing inside stands 10 rms above the sky; NoLimb when fewer
// than 12 edge points of a bright limb are found or no circle fits them; CutByEdge when
// the fitted disc reaches past the picture's edge and the limb kept inside the picture
// spans less than 60 degrees of it; LibraryFailed when SEP refuses.
// Cost: the sky comes from a ring just outside the circle, the disc's levels from a sample
// of its pixels, the rays are read from outside only as far as the limb, and the band's
// pixels go through a cubic expansion of the mapping: the time grows with the limb's
// length, not with the window's area (radius 15 px up to the frame's size).
CentringResult FitMoonLimb(const GreyWindow& window, const PixelCircle& circle,
                           const PlaneMapping& mapping = PlaneMapping(), const LitSide& lit = LitSide());
