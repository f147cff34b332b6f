#include "astro/AstrRout.hpp"

#include <cmath>

// ---- Angular distance -----------------------------------------------------------------

double AngleBetween(const Vector& a, const Vector& b) {
  // Normalize divides by the stored Length, so Length must agree with the components. A zero
  // vector stays zero, which makes the dot product 0 and the result pi/2.
  Vector ua = a;
  Vector ub = b;
  Normalize(ua);
  Normalize(ub);
  // The 0.9 limit changes formula at about 25.8 and 154.2 degrees. The chord of two unit vectors
  // is 2 sin(angle / 2): at 10 degrees it is 0.1743, whose half has an arcsine of 5 degrees,
  // doubled to 10.
  const double c = DotProduct(ua, ub);
  // Near 0 and near pi the cosine loses the angle; the chord keeps it.
  if (std::fabs(c) > 0.9) return 2.0 * ArcSin(VectorDifference(ua, ub).Length / 2.0);
  return ArcCos(c);
}

double AngularDistance(double lon1, double lat1, double lon2, double lat2) {
  return AngleBetween(PolarToVector(PolarCoords{1.0, lon1, lat1}),
                      PolarToVector(PolarCoords{1.0, lon2, lat2}));
}

// ---- Clock value ------------------------------------------------------------------------

double HhMmToHours(double t) {
  // The fraction holds minutes as hundredths, so dividing by 0.6 makes it a fraction of an hour:
  // 20.30 gives 20 + 0.30 / 0.6 = 20.5. Truncation keeps both parts on the same side of zero,
  // which a floor would not do for negative values.
  const double whole = std::trunc(t);
  return whole + (t - whole) / 0.6;
}
