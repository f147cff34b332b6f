// SolutionHeader: the plate solution as a .wcs file, TAN with SIP distortion
// (CTYPE 'RA---TAN-SIP', A_ORDER, A_p_q, B_ORDER, B_p_q, AP_ORDER, AP_p_q, BP_ORDER,
// BP_p_q; plain TAN for order 1), written through measure's WcsFileText (WCSLIB's wcshdo).
#pragma once

#include <optional>
#include <string>

#include "astro/Vectors.hpp"
#include "solve/PlateSolution.hpp"

namespace solve {

struct HeaderInstant {
  CalendarDate Date;
  double UtHours = 0.0;  // decimal hours, UT
};

struct HeaderSite {
  double EastLongitude = 0.0, Latitude = 0.0;  // radians
  double HeightMetres = 0.0;
};

// Empty with the reason in problem when WCSLIB refuses the values.
std::string SolutionWcsText(const PlateSolution& solution, const std::optional<HeaderInstant>& instant,
                            std::string& problem, const std::optional<HeaderSite>& site = std::nullopt);

}  // namespace solve
