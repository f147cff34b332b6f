// PictureForMeasuring: a picture's values as a measurement reads them: full-size grey
// windows for the centring, a reduced copy for finding the Moon.
#pragma once

#include <cstdint>
#include <functional>

#include "measure/BrightDisc.hpp"
#include "measure/Centring.hpp"

struct PictureForMeasuring {
  std::int32_t Width = 0, Height = 0;  // full-size pixels
  std::function<GreyWindow(const PixelRect& rect)> Source;  // full-size grey windows
  ReducedPicture Reduced;
};
