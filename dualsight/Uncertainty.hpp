// Uncertainty: how far the distances of methods 3 and 4 can move when the measured
// centres in the two pictures move by their measuring error.
// Model: each of the twelve centre coordinates (three objects in each of two pictures,
// full-size pixels) has an independent error of one standard deviation Sigma (0.5 pixel
// for a whole-pixel circle centre, the centroid's own estimate where the file gives one);
// the distance is propagated linearly through the whole computation with a numerical
// Jacobian (central differences). Method 4 runs on the centres directly. Method 3 runs on
// the Moon positions the files give; they move with the centres as the derivation from
// the two references moves them (the same derivation method 4 makes), so both methods
// answer to the same measuring error.
#pragma once

#include <array>

#include "dualsight/Records.hpp"
#include "dualsight/ResultsFiles.hpp"

// The two observations as dualsight computes with them.
struct MeasuredPair {
  ParallaxInput Method3;  // method 3, with the files' Moon positions
  ParallaxInput Method4;  // method 4, with the pixels
  std::array<std::array<MeasuredCentre, 3>, 2> Centres;  // observer, object (PictureObject)
};

// Offsets of the twelve coordinates, pixels: index 6 k + 2 object + (0 for x, 1 for y).
using CentreOffsets = std::array<double, 12>;

// The geocentric distance (Earth radii) by method 3 or 4 with the centres moved by the
// offsets; false when the calculation fails there.
bool DistanceWithOffsets(const MeasuredPair& pair, int method, const CentreOffsets& offsets,
                         double& distance);

struct DistanceUncertainty {
  bool Ok = false;
  double Sigma = 0.0;  // one standard deviation, Earth radii
};
DistanceUncertainty PropagatedUncertainty(const MeasuredPair& pair, int method);

// The covariance of a file's Moon place on the sky (radians squared: east-east,
// east-north, north-north) from its six centre coordinates' errors, as the derivation from
// the two references moves the place; false when the derivation fails near the centres.
bool MoonPlaceCovariance(const ResultsFile& file, std::array<double, 3>& covariance);

// The pixel positions that dualsight's integer pixels take for centres given to
// hundredths: the centres times scale, rounded. Method 4 depends on the pixel positions
// only through their ratios and turns, so any common scale gives the same Moon position.
// False when a coordinate does not fit 32 bits.
bool ScaledPixels(const std::array<MeasuredCentre, 3>& centres, const double* offsets,
                  double scale, std::array<PixelPosition, 3>& pixels);
