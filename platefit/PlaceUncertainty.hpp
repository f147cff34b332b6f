// PlaceUncertainty: how sure the tangent-plane Moon place is. Each of the six centre
// coordinates (two references, the Moon) is taken to be off by an independent error of
// one sigma: the centre key's own sigma where it found the centre, else 0.5 full-size
// pixel for a whole-pixel circle centre. That error is carried linearly through
// EvaluateOnPlate by central differences of the Moon's place against each coordinate.
// A pure function of the measurement.
#pragma once

#include "platefit/Evaluation.hpp"
#include "platefit/Measurement.hpp"
#include "platefit/PlateEvaluation.hpp"

// One-sigma error of a whole-pixel circle centre, full-size pixels.
constexpr double WholePixelCentreSigma = 0.5;

struct MoonPlaceSigma {
  bool Known = false;    // the plate evaluation found the Moon
  double RaCosDec = 0.0;  // radians on the sky, along the right ascension
  double Dec = 0.0;       // radians
  // The place's standard error: the root of the two variances' sum, radians.
  double Total() const;
};

// For p = EvaluateOnPlate(m, flat).
MoonPlaceSigma MoonPlaceUncertainty(const Measurement& m, const EvaluationState& flat,
                                    const PlateEvaluation& p);
