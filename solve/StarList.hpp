// StarList: every star on a photograph, found by SEP (background map, extraction on the
// background-free full-resolution grey values, windowed centroids). Circles given by the
// caller (the Moon's disc and its glare, a bright planet) are masked before the
// background is estimated, so they neither drag the background up nor become stars.
// The frame is split into overlapping strips that are searched in parallel; a star
// belongs to the strip whose own rows hold its centre.
// Pixels: the centre of column i, row j (0-based, top row first) is (i, j).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace solve {

struct DetectedStar {
  double X = 0.0, Y = 0.0;  // windowed centroid, pixels
  double Flux = 0.0;        // sum above the background, the picture's units
  double Peak = 0.0;        // highest sample above the background
  double Error = 0.0;       // 1-sigma uncertainty of each coordinate, pixels
  double Size = 0.0;        // rms radius of the light, pixels
  int Pixels = 0;           // samples above the threshold
  bool Saturated = false;   // some of its samples reach the saturation level
};

struct MaskCircle {
  double X = 0.0, Y = 0.0, Radius = 0.0;  // pixels
};

struct DetectionOptions {
  double Threshold = 5.0;        // times the background rms
  int MinimumPixels = 3;         // above the threshold, unconvolved
  double SaturationLevel = 0.0;  // the picture's units; 0: the largest sample of the picture
  std::vector<MaskCircle> Masks;
  int Strips = 0;                // strips searched at once; 0: the machine's cores, at most 8
  std::size_t MaximumStars = 3000;  // the brightest kept
};

struct StarList {
  int Width = 0, Height = 0;
  std::vector<DetectedStar> Stars;  // brightest (largest flux) first
  double BackgroundLevel = 0.0;     // the picture's units, the median of the strips
  double BackgroundRms = 0.0;
  int HotPixels = 0;                // sharper than any star the optics can make: left out
  std::string Problem;              // SEP's message when it failed; then Stars is empty
  bool Ok() const { return Problem.empty(); }
};

// grey: width * height samples, row by row from the top; NaN samples count as masked.
StarList DetectStars(const float* grey, int width, int height, const DetectionOptions& options);

}  // namespace solve
