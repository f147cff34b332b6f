// MagnifierInset: the magnifier of the fitting screen ("m"): a square inset in the corner
// of the screen away from the circle being fitted that shows the full-resolution picture
// around the circle, enlarged so that the object fills it, with the circle drawn in it.
// The corners lie clear of the readout, the picture name, the right-margin list and the
// hint lines.
#pragma once

#include <cstdint>

#include "platefit/Measurement.hpp"

constexpr std::int32_t MagnifierSide = 200;  // client pixels

// Where an inset is drawn; Side 0: none.
struct InsetPlace {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Side = 0;
};

// The corner farthest from the circle's screen centre.
InsetPlace MagnifierPlace(const Measurement& m, const Circle& current);
// Client pixels per full-size pixel that make a circle of radius r full-size pixels span
// four fifths of an inset of the given side (within 1/16 .. 40; 40 for r <= 1).
double MagnifierFactor(double r, std::int32_t side);
// The inset at place: the picture around the circle's full-size centre (the readout's
// numbers: the centre key's sub-pixel centre when precise.Known, which the circle is then
// drawn around, at the inset's own scale), the circle in LightRed, a White frame, Black
// outside the picture.
void DrawMagnifierInset(const Measurement& m, const Circle& current, const InsetPlace& place,
                        const SubPixelCentre& precise = {});
// The inset's square filled Black (the picture and circles are drawn again after it).
void EraseMagnifierInset(const InsetPlace& place);
