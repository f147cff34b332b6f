// GeometrySvg: a picture of a method 3 calculation for the class room, as SVG (UTF-8).
// The view is from above the plane of the two lines of view: the Earth to scale, both
// observers and their baseline, the two lines of view and their points of closest
// approach, the Moon (to scale) at the computed distance. The long axis between the
// Earth and the Moon is broken, and its length written; the figures (parallax, baseline,
// distance with its uncertainty) stand below.
// Drawing units are Earth radii inside the two groups "near" (around the Earth) and
// "far" (around the Moon); coordinates there are (u, w) in that plane: u towards the
// Moon's point on observer 1's line, w across it, the origin at the Earth's centre.
#pragma once

#include <string>

#include "dualsight/Records.hpp"
#include "dualsight/Uncertainty.hpp"

struct GeometryFigures {
  ParallaxResult Method3;
  DistanceUncertainty Sigma3;
  bool Method4Ok = false;
  ParallaxResult Method4;
  DistanceUncertainty Sigma4;
};

// input: the method 3 records (observers, instant, Moon positions); names as typed.
std::string GeometrySvg(const ParallaxInput& input, const GeometryFigures& figures);

// Text for XML character data and attribute values; control characters (not allowed in
// XML) become '?'.
std::string SvgEscaped(const std::string& text);
