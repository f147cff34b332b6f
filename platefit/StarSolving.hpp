// StarSolving: a measurement's plate from all the stars on its picture. The stars are
// detected with the Moon's disc and glare masked, identified against the installed star
// catalogue with the Moon as the anchor (its topocentric place at the picture's instant
// and its centre on the picture fix where the field is; it never enters the fit), and a
// TAN + SIP plate fitted through them twice: to the places the camera sees (the
// catalogue's places at the date lifted by the air) for the Moon's place, and to the
// catalogue's places for the .wcs header. The Moon's limb is then fitted in the plane of
// that plate, the air's flattening undone, so that neither the lens nor the air bend the
// disc into a false centre. Pure functions: the picture comes in as values.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "measure/Centring.hpp"
#include "measure/Limb.hpp"
#include "measure/TangentPlane.hpp"
#include "platefit/Centre.hpp"
#include "platefit/Measurement.hpp"
#include "platefit/PictureForMeasuring.hpp"
#include "platefit/StarSolution.hpp"
#include "solve/Catalogue.hpp"
#include "solve/PlateSolution.hpp"

// What is known of the picture's scale beforehand.
struct ScaleHint {
  double Low = 0.0, High = 0.0;  // arc seconds per pixel; 0: not given
  double FocalLength35mm = 0.0;  // the lens's 35 mm equivalent from the tags; 0: not written
};

// The scale range searched: the hint's, else +-25 % about the one the 35 mm equivalent
// focal length gives for the picture's diagonal, else 1" to 200" per pixel.
void SearchedScales(const ScaleHint& hint, int width, int height, double& low, double& high);

// Solves the picture of m (its instant, site and air) with the Moon's disc at moon (full-size
// pixels; its radius the disc's). grey: the whole picture's values at full size.
StarSolution SolveStarsOfPicture(const Measurement& m, const GreyWindow& grey, const PixelCircle& moon,
                                 const solve::Catalogue& catalogue, const ScaleHint& hint);

// The Moon's circle centred on its limb in the plane of the solution (the air's
// flattening undone), as CentreOnObject centres it on the references' plate.
CentreOutcome CentreMoonOnStars(const Measurement& m, const StarSolution& stars, const Circle& current,
                                const PictureWindowSource& source);

// The measurement with references 1 and 2 set to the solution's chosen stars: their
// catalogue names and places at the date (as a star typed with its place), their circles
// and sub-pixel centres at the stars' measured pixels.
Measurement WithChosenReferences(Measurement m, const StarSolution& stars);
