// ResidualsPicture: the plate solution drawn as an SVG picture, for seeing whether the
// lens model holds: the frame, each kept star's residual (measured minus the solution's
// place) as an arrow magnified, a scale bar in arc seconds for the arrows, the rejected
// stars marked with a cross, and the distortion field (the SIP terms, magnified) as a
// grid bent from the straight one. A pure function of the solution; the caller writes it.
#pragma once

#include <string>

#include "solve/PlateSolution.hpp"

namespace solve {

std::string ResidualsSvg(const PlateSolution& solution);

}  // namespace solve
