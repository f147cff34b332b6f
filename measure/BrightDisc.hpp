// BrightDisc: where the Moon is on a photograph, found without help: the largest bright
// extended object (a whole disc or a part of one, a crescent) on a reduced copy of the
// picture, as a circle a limb fit can start from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "measure/Centring.hpp"

// A reduced copy of a picture: each value the mean of a Factor x Factor block of full-size
// pixels (NaN pixels left out), Width x Height values row by row from the top.
struct ReducedPicture {
  int Width = 0, Height = 0;
  int Factor = 1;
  std::vector<float> Values;
};

// The reduction of a picture to at most maxSide values on its longer side: of grey values
// (NaN left out), or of 0xFFRRGGBB pixels turned into the luma CutGreyWindow takes.
int ReductionFactor(int width, int height, int maxSide);
ReducedPicture ReduceGrey(const float* values, int width, int height, int maxSide);
ReducedPicture ReduceRgbWords(const std::uint32_t* words, int width, int height, int maxSide);

struct BrightDiscResult {
  bool Found = false;
  std::string Problem;    // when not found
  PixelCircle Circle;     // full-size pixels: the estimated disc's centre and radius
  int ExtendedObjects = 0;  // bright objects of at least a quarter of the chosen one's area
};

// The objects are the 4-connected regions above the midpoint between the picture's median
// and its brightest value. Without a hint the largest region is taken; with one (full-size
// pixels) the region nearest to it. A region whose longer side is below minRadius * 2
// full-size pixels is not extended. The disc's radius is half the region's longer side; its
// centre lies on the region's bounding box, moved from the box's middle towards the dark
// side so that the lit limb is the box's edge (for a crescent or a gibbous Moon).
BrightDiscResult FindBrightDisc(const ReducedPicture& picture, std::optional<std::pair<double, double>> hint,
                                double minRadius = 6.0);
