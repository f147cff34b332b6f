// Centre: the centre key's work on a measurement. The object inside the circle being
// fitted is found on the picture's own values (measure/Centring, measure/Limb) and the
// circle moved and sized onto it: the stored centre and radius rounded to displayed
// pixels, the sub-pixel centre in full-size pixels kept with the circle. A reference is
// centred alone; the Moon's limb is fitted on the sky of the plate through the two
// confirmed references, with its lit side from the Sun's and the Moon's places. A planet
// measured in the Moon's place (Measurement::ObjectName) is centred as a reference is.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "measure/Centring.hpp"
#include "measure/Limb.hpp"
#include "measure/TangentPlane.hpp"
#include "platefit/Measurement.hpp"

// The smallest radius (displayed pixels) a centred circle gets, so that it stays visible
// around a star that covers a pixel or two of a reduced picture.
constexpr std::int32_t CentredRadiusAtLeast = 5;

// The picture's values of a rectangle (full-size pixels) as a grey window.
using PictureWindowSource = std::function<GreyWindow(const PixelRect& rect)>;

struct CentreOutcome {
  bool Found = false;
  Circle Centred;      // when found: the circle on the object (rounded, displayed pixels;
                       // radius the object's, at least CentredRadiusAtLeast)
  SubPixelCentre Precise;  // and its centre in full-size pixels
  CentringReason Reason = CentringReason::Found;
  std::string Hint;    // when not found: the reason in the session's language (code page)
};

// The circle `current` of object t centred on its object in m's picture (m.Pic's scale
// and full size); the references of m are those confirmed before.
CentreOutcome CentreOnObject(const Measurement& m, Target t, const Circle& current,
                             const PictureWindowSource& source);

// The lit side of the Moon on a plate: from the Moon's and the Sun's places for the
// observer at the picture's instant (the series at its TT).
LitSide MoonLitSide(const Measurement& m, const PlateSolution& plate);

// The Moon's circle centred on its limb fitted in the given plane (pixels to a plane in
// which the disc is a circle) with the given lit side.
CentreOutcome CentreMoonInPlane(const Measurement& m, const Circle& current, const PictureWindowSource& source,
                                const PlaneMapping& plane, const LitSide& lit);
