// The observer geometry and the four methods of dualsight, on exact geometry, and the
// faults that the methods report instead of computing nonsense.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "astro/Spherical.hpp"
#include "dualsight/Methods.hpp"

namespace {

// Multiplying by this turns degrees into radians, and dividing turns radians back, as the sidereal
// time and message checks do. The test data are written in degrees, while the functions under test
// take and return radians.
const double Degree = RadiansPerDegree;
// The fields run day, month, year, so this is 3 May 2009.
const CalendarDate May3{3, 5, 2009};

// Direction on the unit sphere for a right ascension and declination in radians. Callers holding
// degrees must multiply by Degree first.
Vector Unit(double ra, double dec) { return PolarToVector(PolarCoords{1.0, ra, dec}); }
// Takes the vector by value because ScaleVector changes its argument in place, so the caller's
// vector stays as it was. Length is read from scaled vectors later, for instance in UnitOf(mid),
// so the tests depend on ScaleVector keeping Length in step with the components.
Vector Scaled(Vector v, double s) {
  ScaleVector(v, s);
  return v;
}
// Right-handed product: x cross y gives z. The sign matters, because ExactPicture uses it to
// choose the Moon's side of the reference line and Photograph uses it to get north rather than
// south.
Vector Cross(const Vector& a, const Vector& b) {
  return MakeVector(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X);
}
// The vector must not have zero length, since the division would give infinities and NaN. The
// tests pass differences of separated points or directions that are not parallel.
Vector UnitOf(const Vector& v) { return Scaled(v, 1.0 / v.Length); }
// Position in Earth radii of an observer at 20h UT on May3. The date and hour must equal those
// that Observers() puts into the input; otherwise the expected geometry would be built on an Earth
// turned to another sidereal time than the one the methods compute.
Vector ObserverAt(double latDeg, double lonDeg) {
  return PolarToVector(ObserverPosition(May3, 20.0, latDeg * Degree, lonDeg * Degree));
}

// ---- Julian date, sidereal time, observer position --------------------------------------

TEST(JulianDateUT, TableOfCases) {
  // The date is written day, month, year, and the hours may carry the fraction of a day: October
  // 4.81 becomes 0.81 * 24 hours on the 4th.
  struct Case {
    const char* name;
    CalendarDate date;
    double hours;
    double expected;
  };
  const Case cases[] = {
      {"J2000.0", {1, 1, 2000}, 12.0, 2451545.0},
      {"1987 April 10", {10, 4, 1987}, 0.0, 2446895.5},
      {"1957 October 4.81", {4, 10, 1957}, 0.81 * 24, 2436116.31},
      {"333 January 27, noon (Julian calendar)", {27, 1, 333}, 12.0, 1842713.0},
      {"the sidereal epoch", {1, 1, 1984}, 0.0, 2445700.5},
      {"first observation default", {3, 5, 2009}, 20.0, 2454955.0 + 20.0 / 24 - 0.5},
  };
  for (const auto& c : cases) {
    // Doubles near 2.4 million are about 5e-10 apart, so 1e-8 days (roughly 0.9 ms) leaves room
    // for rounding but for no real error.
    EXPECT_NEAR(JulianDateUT(c.date, c.hours), c.expected, 1e-8) << c.name;
  }
}

TEST(JulianDateUT, CalendarSwitchAndMonthEnds) {
  // The Julian calendar's October 4 is followed by the Gregorian October 15.
  EXPECT_EQ(JulianDateUT({15, 10, 1582}, 0.0) - JulianDateUT({4, 10, 1582}, 0.0), 1.0);
  // Month ends in a common year, in a leap year, and at the turn of the year. Exact comparison is
  // possible because midnight always falls on a half-integer Julian date, which a double holds
  // without rounding.
  EXPECT_EQ(JulianDateUT({1, 3, 2009}, 0.0) - JulianDateUT({28, 2, 2009}, 0.0), 1.0);
  EXPECT_EQ(JulianDateUT({1, 3, 2008}, 0.0) - JulianDateUT({29, 2, 2008}, 0.0), 1.0);
  EXPECT_EQ(JulianDateUT({1, 1, 2010}, 0.0) - JulianDateUT({31, 12, 2009}, 0.0), 1.0);
}

// Sidereal time is an angle in radians with 24 h equal to 2 Pi, so hours / 12 * Pi converts:
// 6.656306 h is about 1.7426 rad. East longitude is positive and adds 1 h for each 15 degrees.
TEST(SiderealTimeUT, EpochValueAndFolding) {
  const CalendarDate epoch{1, 1, 1984};
  EXPECT_NEAR(SiderealTimeUT(epoch, 0.0, 0.0), 6.656306 / 12 * Pi, 1e-12);
  // 6.656306 h + 20 h of longitude gives 26.656306 h, folded to 2.656306 h.
  EXPECT_NEAR(SiderealTimeUT(epoch, 0.0, 20.0 * 15 * Degree), 2.656306 / 12 * Pi, 1e-12);
  // 6.656306 h - 10 h gives -3.343694 h, folded to 20.656306 h.
  EXPECT_NEAR(SiderealTimeUT(epoch, 0.0, -10.0 * 15 * Degree), 20.656306 / 12 * Pi, 1e-12);
  // A late hour and a far eastern longitude push the sum up, so the result has to be folded back
  // into one turn. The upper bound is inclusive, so a value that lands on TwoPi itself passes.
  const double theta = SiderealTimeUT(May3, 23.9, 170 * Degree);
  EXPECT_GE(theta, 0.0);
  EXPECT_LE(theta, TwoPi);
}

TEST(SiderealTimeUT, ASumOfExactlyMinus24HoursFoldsToZero) {
  // At the epoch and longitude 0 the sum is 6.656306 + 1.0027379093 x hours; find the
  // hours for which it is exactly -24. Adding 24 once gives 0, not 24 hours.
  double hours = -30.656306 / 1.0027379093;
  // Solving the equation in floating point need not give a sum of exactly -24, so the loop walks
  // from the estimate, about -30.57 h, one representable double at a time. A sum below -24 moves
  // hours up towards 0, and one above it moves hours down towards -100. The step limit ends the
  // walk if rounding skips -24.
  bool found = false;
  for (int step = 0; step < 100000 && !found; ++step) {
    // The constants and the order of operations matter here: the hours found serve the test only
    // if SiderealTimeUT rounds its own sum in the same way.
    found = 6.656306 + 1.0027379093 * hours == -24.0;
    if (!found) hours = std::nextafter(hours, 6.656306 + 1.0027379093 * hours < -24.0 ? 0.0 : -100.0);
  }
  ASSERT_TRUE(found);
  // The negative hour count is deliberate, reaching back more than a day before the epoch date.
  // Equality is exact, so a result of a full turn instead of 0 fails.
  EXPECT_EQ(SiderealTimeUT({1, 1, 1984}, hours, 0.0), 0.0);
}

TEST(SiderealTimeUT, AgreesWithTheIau1982MeanSiderealTime) {
  // Greenwich mean sidereal time from its polynomial in the Julian date (degrees).
  auto gmst = [](double jd) {
    // Julian centuries of 36525 days since J2000.0, negative for the 1987 date. fmod keeps the
    // sign of its argument, so the polynomial's result can be negative too; the comparison below
    // allows for that.
    const double t = (jd - 2451545.0) / 36525;
    return std::fmod(280.46061837 + 360.98564736629 * (jd - 2451545.0) + 0.000387933 * t * t -
                         t * t * t / 38710000,
                     360.0);
  };
  struct Case {
    CalendarDate date;
    double hours;
  };
  const Case cases[] = {{{3, 5, 2009}, 20.0}, {{1, 1, 2000}, 12.0}, {{10, 4, 1987}, 19.35},
                        {{15, 8, 2030}, 3.5}};
  double largest = 0.0;
  for (const auto& c : cases) {
    const double ours = SiderealTimeUT(c.date, c.hours, 0.0) / Degree;
    // remainder folds the difference into -180 to 180 degrees. Without it, 359.999 and 0.001
    // degrees would count as almost a full turn apart instead of 0.002 degrees.
    const double difference = std::remainder(ours - gmst(JulianDateUT(c.date, c.hours)), 360.0);
    // A turn of 360 degrees is 86400 s, so one degree is 240 s. The limit of 0.05 s is therefore
    // about 0.0002 degrees.
    const double error = std::fabs(difference) * 240.0;  // seconds of time
    largest = std::max(largest, error);
    EXPECT_LT(error, 0.05) << c.date.Year;
  }
  std::printf("sidereal time: 4 dates 1987-2030, largest difference %.4f s of time\n", largest);
}

TEST(ObserverPosition, AgreesWithTheReducedLatitudeForm) {
  // With the reduced latitude u, tan u = (b/a) tan phi: rho cos phi' = cos u and
  // rho sin phi' = (b/a) sin u, for the same eccentricity.
  const double ba = std::sqrt(1.0 - 0.08181922 * 0.08181922);
  const double latitudes[] = {0.0, 45.0, -30.0, 54.325, -89.0, 89.999};
  for (const double lat : latitudes) {
    const PolarCoords p = ObserverPosition(May3, 20.0, lat * Degree, 10.0 * Degree);
    const double u = std::atan(ba * std::tan(lat * Degree));
    EXPECT_NEAR(p.Radius * std::cos(p.Latitude), std::cos(u), 1e-14) << lat;
    EXPECT_NEAR(p.Radius * std::sin(p.Latitude), ba * std::sin(u), 1e-14) << lat;
    // A tolerance of zero asks for identical doubles: the observer's right ascension must be the
    // sidereal time itself, not a value recomputed in another way.
    EXPECT_NEAR(p.Longitude, SiderealTimeUT(May3, 20.0, 10.0 * Degree), 0.0) << lat;
  }
  const PolarCoords equator = ObserverPosition(May3, 20.0, 0.0, 0.0);
  EXPECT_EQ(equator.Radius, 1.0);
  EXPECT_EQ(equator.Latitude, 0.0);
  // Flattening draws a mid-latitude observer towards the centre and the geocentric latitude
  // towards the equator. At 45 degrees tan phi' = 0.9933056, so phi' is about 44.808 degrees,
  // between the two bounds below.
  const PolarCoords mid = ObserverPosition(May3, 20.0, 45 * Degree, 0.0);
  EXPECT_LT(mid.Radius, 1.0);
  EXPECT_LT(mid.Latitude, 45 * Degree);
  EXPECT_GT(mid.Latitude, 44.8 * Degree);
}

// ---- Method 3 on exact geometry --------------------------------------------------------------

ParallaxInput Observers(double lat1, double lon1, double lat2, double lon2) {
  ParallaxInput input;
  input.Date = May3;
  input.UTHours = 20.0;
  input.Observers[0].Latitude = lat1 * Degree;
  input.Observers[0].Longitude = lon1 * Degree;
  input.Observers[1].Latitude = lat2 * Degree;
  input.Observers[1].Longitude = lon2 * Degree;
  return input;
}

// Stores a direction as right ascension and declination; its length plays no part. The direction
// must be the one seen from the observer's own place, not from the Earth's centre, because the
// difference between the two observers is the parallax.
void Aim(ObserverInput& o, const Vector& direction) {
  const PolarCoords p = VectorToPolar(direction);
  o.MoonAlpha = p.Longitude;
  o.MoonDelta = p.Latitude;
}

// One Moon position and two observers. Distances are in Earth radii, measured from the Earth's
// centre.
struct LineCase {
  const char* name;
  double lat1, lon1, lat2, lon2;  // degrees
  double moonRa, moonDec, moonDistance;
};

const LineCase LineCases[] = {
    {"Kiel and Windhoek", 54.325, 10.1333, -22.57, 17.0836, 160.3, 10.2, 60.2},
    {"east-west baseline", 40.0, -3.7, 40.0, 30.0, 200.0, -20.0, 57.0},
    {"far apart, near moon", 60.0, 0.0, -40.0, 150.0, 10.0, 5.0, 55.5},
    {"moon near the pole", 50.0, 7.0, -30.0, 20.0, 40.0, 80.0, 63.8},
};

TEST(IntersectLinesOfView, LinesThroughOnePointGiveItsDistanceAndNoGap) {
  for (const auto& c : LineCases) {
    ParallaxInput input = Observers(c.lat1, c.lon1, c.lat2, c.lon2);
    // The geometry is built backwards: first fix the Moon's place x, then derive from it what each
    // observer sees. Both lines pass through x by construction, so the method must return its
    // distance and a gap of zero, apart from rounding.
    const Vector x = Scaled(Unit(c.moonRa * Degree, c.moonDec * Degree), c.moonDistance);
    const Vector e1 = UnitOf(VectorDifference(x, ObserverAt(c.lat1, c.lon1)));
    const Vector e2 = UnitOf(VectorDifference(x, ObserverAt(c.lat2, c.lon2)));
    Aim(input.Observers[0], e1);
    Aim(input.Observers[1], e2);
    ParallaxResult result;
    ASSERT_TRUE(IntersectLinesOfView(input, result).Ok) << c.name;
    EXPECT_NEAR(result.MoonDistance, c.moonDistance, 1e-9) << c.name;
    EXPECT_NEAR(result.LineGap, 0.0, 1e-9) << c.name;
    EXPECT_NEAR(result.Parallax, AngleBetween(e1, e2), 1e-14) << c.name;
  }
}

// Closest approach of two lines from the normal equations of |P1 + t1 e1 - P2 - t2 e2|^2.
struct Approach {
  // Signed distances from each observer along the line of view, in Earth radii as long as the
  // directions are unit vectors. A negative value means that the closest point lies behind that
  // observer.
  double t1, t2;
  Vector q1, q2;
};
// The connecting segment must be perpendicular to both lines, which gives t1 - c*t2 = d.e1 and
// c*t1 - t2 = d.e2. Example: p1 at the origin looking along x and p2 = (5, -3, 1) looking along y
// give c = 0, t1 = 5, t2 = 3, the points (5, 0, 0) and (5, 0, 1), and a gap of 1.
Approach ClosestApproach(const Vector& p1, const Vector& e1, const Vector& p2, const Vector& e2) {
  const Vector d = VectorDifference(p2, p1);
  const double c = DotProduct(e1, e2);
  // This is the squared sine of the angle between unit directions. It is zero for parallel lines,
  // so callers must pass directions that differ.
  const double det = 1.0 - c * c;
  Approach a;
  a.t1 = (DotProduct(d, e1) - c * DotProduct(d, e2)) / det;
  a.t2 = (c * DotProduct(d, e1) - DotProduct(d, e2)) / det;
  a.q1 = VectorSum(p1, Scaled(e1, a.t1));
  a.q2 = VectorSum(p2, Scaled(e2, a.t2));
  return a;
}

// These must stay below May3 and Degree, which their initialisers read: objects at namespace scope
// in one file are initialised in the order they are defined. Some tests further down declare local
// p1 and p2 that hide them.
const Vector p1 = ObserverAt(54.325, 10.1333);
const Vector p2 = ObserverAt(-22.57, 17.0836);

// Lines of view that diverge: both look towards the Moon's region, 1 degree apart, but
// they pass closest 60 Earth radii behind observer 1 (observer 2's line passes 0.01 rE
// from that point).
const Vector BehindDirection = Unit(160.5 * Degree, 9.7 * Degree);
Vector Behind1() { return BehindDirection; }
// Builds observer 2's line through a chosen point instead of choosing a direction: 60 radii back
// along observer 1's line, then 0.01 sideways, at right angles to that line. Looking from there
// through p2 gives a direction that still points forward, so observer 2 also sees the Moon's
// region while the closest approach lies behind.
Vector Behind2() {
  const Vector behind = VectorSum(p1, Scaled(BehindDirection, -60.0));
  const Vector aside = Scaled(UnitOf(Cross(BehindDirection, MakeVector(0, 0, 1))), 0.01);
  return UnitOf(VectorDifference(p2, VectorSum(behind, aside)));
}

TEST(IntersectLinesOfView, SkewLinesGiveTheClosestPointOnObserver1sLineAndASignedGap) {
  struct Case {
    const char* name;
    Vector e1, e2;
  };
  const Case cases[] = {
      {"skew, in front", Unit(160 * Degree, 10 * Degree), Unit(160.8 * Degree, 9.4 * Degree)},
      {"skew, other way", Unit(160.8 * Degree, 9.4 * Degree), Unit(160 * Degree, 10 * Degree)},
      {"closest point behind observer 1", Behind1(), Behind2()},
  };
  const ParallaxInput base = Observers(54.325, 10.1333, -22.57, 17.0836);
  for (const auto& c : cases) {
    ParallaxInput input = base;
    Aim(input.Observers[0], c.e1);
    Aim(input.Observers[1], c.e2);
    ParallaxResult result;
    ASSERT_TRUE(IntersectLinesOfView(input, result).Ok) << c.name;
    // The expected values come from the normal equations and the same unit vectors that Aim
    // stored, so they are an independent answer to the same problem.
    const Approach a = ClosestApproach(p1, c.e1, p2, c.e2);
    const double gap = VectorDifference(a.q1, a.q2).Length;
    // The distance runs from the Earth's centre to the closest point on observer 1's line, not to
    // the middle of the gap.
    EXPECT_NEAR(result.MoonDistance, a.q1.Length, 1e-9) << c.name;
    // The gap carries the sign of t1: negative when the closest point is behind observer 1. This
    // lets a caller tell a meeting point in front from one at the observer's back.
    EXPECT_NEAR(result.LineGap, a.t1 < 0 ? -gap : gap, 1e-9) << c.name;
    // Confirms that the lines really miss each other. With a gap near zero the sign check above
    // would pass either way.
    EXPECT_GT(gap, 1e-3) << c.name;
  }
  // The behind case really is behind, so its gap is negative.
  ParallaxInput behind = base;
  Aim(behind.Observers[0], cases[2].e1);
  Aim(behind.Observers[1], cases[2].e2);
  ParallaxResult result;
  ASSERT_TRUE(IntersectLinesOfView(behind, result).Ok);
  EXPECT_LT(result.LineGap, 0.0);
}

TEST(IntersectLinesOfView, DistanceBelongsToObserver1sLine) {
  ParallaxInput input = Observers(54.325, 10.1333, -22.57, 17.0836);
  Aim(input.Observers[0], Unit(160 * Degree, 10 * Degree));
  Aim(input.Observers[1], Unit(160.8 * Degree, 9.4 * Degree));
  ParallaxResult forward;
  ASSERT_TRUE(IntersectLinesOfView(input, forward).Ok);
  // Swapping whole observers keeps the same two lines in space and changes which of them counts as
  // the first.
  std::swap(input.Observers[0], input.Observers[1]);
  ParallaxResult swapped;
  ASSERT_TRUE(IntersectLinesOfView(input, swapped).Ok);
  // The distance moves because it is now read from the other line's closest point. The size of the
  // gap does not, as the segment between the lines is the same from either end.
  EXPECT_GT(std::fabs(forward.MoonDistance - swapped.MoonDistance), 1e-3);
  EXPECT_NEAR(std::fabs(forward.LineGap), std::fabs(swapped.LineGap), 1e-12);
}

// ---- Methods 1 and 2 --------------------------------------------------------------------------

TEST(ParallaxFromPositions, ObserversAtOnePlaceGiveNoResult) {
  // The formula would give one Earth radius: no baseline, no distance.
  ParallaxInput input = Observers(50, 7, 50, 7);
  // The two views are 1 degree apart in right ascension, so the displacement is not zero and the
  // missing baseline is the reason that must be reported.
  input.Observers[0].MoonAlpha = 160 * Degree;
  input.Observers[0].MoonDelta = 10 * Degree;
  input.Observers[1].MoonAlpha = 161 * Degree;
  input.Observers[1].MoonDelta = 10 * Degree;
  ParallaxResult result;
  const MethodOutcome outcome = ParallaxFromPositions(input, result);
  EXPECT_FALSE(outcome.Ok);
  EXPECT_EQ(outcome.Message, "No result: the two observers stand 0.000 km apart; at least 1 km "
                             "is needed to see the moon's parallax.");
  // A fresh result has distance 0, so this shows that the refused calculation wrote nothing.
  EXPECT_EQ(result.MoonDistance, 0.0);
}

TEST(ParallaxFromPositions, ExactGeometryWithTheMoonAcrossTheBaseline) {
  // Observers on the equator 90 degrees of longitude apart; the Moon straight above the
  // baseline's midpoint direction. Method 2's approximation is exact when the line of sight
  // is perpendicular to the baseline and both lines of view meet at the Moon.
  ParallaxInput input = Observers(0, 0, 0, 90);
  // These hide the namespace-scope p1 and p2, which belong to other observers.
  const Vector p1 = ObserverAt(0, 0);
  const Vector p2 = ObserverAt(0, 90);
  const Vector mid = Scaled(VectorSum(p1, p2), 0.5);
  const Vector x = Scaled(UnitOf(mid), 60.0);
  const Vector e1 = UnitOf(VectorDifference(x, p1));
  const Vector e2 = UnitOf(VectorDifference(x, p2));
  Aim(input.Observers[0], e1);
  Aim(input.Observers[1], e2);
  ParallaxResult result;
  ASSERT_TRUE(ParallaxFromPositions(input, result).Ok);
  // b_perp = |b| sin t with t the angle between the baseline and observer 1's line; the
  // distance from the observers is then measured to the chord's midpoint.
  const Vector b = VectorDifference(p1, p2);
  const double t = std::acos(DotProduct(UnitOf(b), e1));
  // Half the perpendicular baseline over the sine of half the parallax gives the distance from the
  // chord's midpoint; the square root adds the midpoint's own distance from the Earth's centre.
  // Here the baseline is sqrt(2), so the root is 0.7071, the first term comes to 59.2929, and the
  // sum is 60.
  const double expected = 0.5 * b.Length * std::sin(t) / std::sin(0.5 * AngleBetween(e1, e2)) +
                          std::sqrt(1.0 - 0.25 * b.Length * b.Length);
  EXPECT_NEAR(result.MoonDistance, expected, 1e-9);
  EXPECT_NEAR(result.MoonDistance, 60.0, 0.05);
}

TEST(ParallaxFromPositions, ADistanceWhereTheMoonWouldTouchTheEarthGivesNoResult) {
  // Observers on the equator 90 degrees of longitude apart, looking nearly along their
  // baseline, 2 degrees apart: the formula puts the Moon inside the Earth.
  ParallaxInput input = Observers(0, 0, 0, 90);
  const Vector p1 = ObserverAt(0, 0);
  const Vector p2 = ObserverAt(0, 90);
  const Vector b = VectorDifference(p1, p2);
  const Vector up = MakeVector(0, 0, 1);
  // Tilting by 0.005 leaves almost none of the baseline across the line of sight, but not nothing,
  // so that the formula still yields a distance.
  const Vector e1 = UnitOf(VectorSum(UnitOf(b), Scaled(up, 0.005)));
  // The 2 degrees between the views stay just under the largest parallax of 2.051 degrees named in
  // the fault messages. A wider angle would be refused for that reason instead of for the
  // distance.
  const Vector e2 = UnitOf(VectorSum(UnitOf(b), Scaled(up, 0.005 + 2.0 * Degree)));
  Aim(input.Observers[0], e1);
  Aim(input.Observers[1], e2);
  const double t = std::acos(DotProduct(UnitOf(b), e1));
  const double distance = 0.5 * b.Length * std::sin(t) / std::sin(0.5 * AngleBetween(e1, e2)) +
                          std::sqrt(1.0 - 0.25 * b.Length * b.Length);
  // Guards the setup: 0.7071 * 0.005 / 0.01745 + 0.7071 is about 0.91, inside the Earth. If the
  // geometry were changed, this would stop the test before it compared a message that no longer
  // applies.
  ASSERT_LT(distance, 0.95);
  // The message quotes the distance with two decimals, so the expected text is formatted the same
  // way from the independently computed value.
  char figure[16];
  std::snprintf(figure, sizeof figure, "%.2f", distance);
  ParallaxResult result;
  const MethodOutcome outcome = ParallaxFromPositions(input, result);
  EXPECT_FALSE(outcome.Ok);
  EXPECT_EQ(outcome.Message, std::string("No result: the inputs put the moon ") + figure +
                                 " rE from the earth's centre, where it would touch the earth; "
                                 "please check them.");
}

TEST(ParallaxFromPositions, ABaselineAlongTheLineOfSightGivesNoResult) {
  // Observer 1's line of view points along the baseline: nothing of it lies across.
  ParallaxInput input = Observers(0, 0, 0, 90);
  // The observers are sqrt(2) Earth radii apart, so the plain check on their separation does not
  // apply. Observer 2's view is tilted by 0.01 to keep the displacement from being zero, which
  // would be another fault.
  const Vector b = VectorDifference(ObserverAt(0, 0), ObserverAt(0, 90));
  Aim(input.Observers[0], UnitOf(b));
  Aim(input.Observers[1], UnitOf(VectorSum(UnitOf(b), Scaled(MakeVector(0, 0, 1), 0.01))));
  ParallaxResult result;
  const MethodOutcome outcome = ParallaxFromPositions(input, result);
  EXPECT_FALSE(outcome.Ok);
  EXPECT_EQ(outcome.Message, "No result: across the line of sight the two observers stand only "
                             "0.000 km apart (the line between them points along it); at least "
                             "1 km is needed to see the moon's parallax.");
}

// Pictures and reference data for method 1. Its scale comes from RefDistance, so the second
// reference's sky position is not set here; WorkingInput adds it for method 4.
ParallaxInput PixelInput() {
  ParallaxInput input = Observers(54.325, 10.1333, -22.57, 17.0836);
  input.Ref1Alpha = 166.9832 * Degree;
  input.Ref1Delta = 7.9741 * Degree;
  input.RefDistance = 15.18 * Degree;
  // The order is reference 1, reference 2, Moon, the order that the indices Reference1, Reference2
  // and Moon address.
  input.Observers[0].Pixel = {PixelPosition{-6948, 3851}, {10735, -974}, {1190, 2062}};
  input.Observers[1].Pixel = {PixelPosition{-8709, -1426}, {12562, 4170}, {1887, 251}};
  return input;
}

TEST(ParallaxFromPixels, TurningOrScalingOnePictureKeepsTheParallax) {
  ParallaxInput input = PixelInput();
  ParallaxResult original;
  ASSERT_TRUE(ParallaxFromPixels(input, original).Ok);
  // A quarter turn (x, y) -> (-y, x) and a factor 3, both exact on integers.
  for (auto& p : input.Observers[1].Pixel) p = PixelPosition{-3 * p.Y + 17, 3 * p.X - 5};
  ParallaxResult turned;
  ASSERT_TRUE(ParallaxFromPixels(input, turned).Ok);
  // Turning, enlarging and shifting a picture change neither the angles between its objects nor
  // the ratios of their distances. The factor 3 cancels because the scale comes from the
  // references in the same picture, and the shift by (17, -5) drops out of the differences.
  EXPECT_NEAR(turned.Parallax, original.Parallax, 1e-15);
  EXPECT_NEAR(turned.MoonDistance, original.MoonDistance, 1e-12);
}

TEST(ParallaxFromPixels, LargeCoordinatesDoNotOverflow) {
  ParallaxInput input = PixelInput();
  // Each coordinate fits in 32 bits, but the difference of 4000000000 between the references does
  // not. The subtraction must therefore be done in a wider type, or the scale and the parallax
  // would come out wrong.
  input.Observers[0].Pixel = {PixelPosition{-2000000000, 0}, {2000000000, 0}, {0, 100000000}};
  input.Observers[1].Pixel = {PixelPosition{-2000000000, 0}, {2000000000, 0}, {0, 101000000}};
  ParallaxResult result;
  ASSERT_TRUE(ParallaxFromPixels(input, result).Ok);
  // The Moon moved by 1e6 px on a 4e9 px baseline of 15.18 degrees.
  EXPECT_NEAR(result.Parallax, 15.18 * Degree * 1e6 / 4e9, 1e-15);
}

// ---- Method 4 ---------------------------------------------------------------------------------

// A picture in which the pixel distances are exactly proportional to the chords that the
// method takes them for: reference 1 at the origin of a turned frame, reference 2 at L
// pixels along it, the Moon on the side that matches the sky.
std::array<PixelPosition, 3> ExactPicture(const Vector& a, const Vector& b, const Vector& x,
                                          double turn) {
  // So many pixels make the rounding to whole ones negligible: half a pixel is 5e-9 of the
  // reference distance. Coordinates of this size still fit in 32 bits.
  const double length = 1e8;
  // Pixels per radian. The line between the references stands for their angle, while the Moon's
  // distances d1 and d2 are chords between unit vectors; mixing the two would shift the Moon that
  // the test expects back.
  const double k = length / AngleBetween(a, b);
  const double d1 = VectorDifference(x, a).Length * k;
  const double d2 = VectorDifference(x, b).Length * k;
  // Foot of the perpendicular from the Moon to the reference line, from the two circle equations.
  // With d1 = 3, d2 = 4 and length 5, along = (9 - 16 + 25) / 10 = 1.8 and across = sqrt(9 - 3.24)
  // = 2.4.
  const double along = (d1 * d1 - d2 * d2 + length * length) / (2 * length);
  // The max keeps a Moon lying almost on the line from giving the root of a tiny negative number,
  // and so NaN.
  double across = std::sqrt(std::max(0.0, d1 * d1 - along * along));
  // Two points satisfy the distances, mirrored in the reference line. The sign of (a x b).x tells
  // which side of the great circle through the references the Moon is on, and the picture has to
  // agree.
  if (DotProduct(Cross(a, b), x) < 0) across = -across;
  // Turns the frame, then shifts it by (500, -700), so that the method can rely neither on
  // reference 1 being at the origin nor on the line being horizontal.
  auto place = [turn](double u, double v) {
    return PixelPosition{static_cast<std::int32_t>(std::lround(u * std::cos(turn) - v * std::sin(turn)) + 500),
                         static_cast<std::int32_t>(std::lround(u * std::sin(turn) + v * std::cos(turn)) - 700)};
  };
  return {place(0, 0), place(length, 0), place(along, across)};
}

TEST(DeriveMoonPosition, RecoversTheMoonFromExactPictures) {
  struct Case {
    const char* name;
    double ra1, dec1, ra2, dec2, moonRa, moonDec;  // degrees
  };
  const Case cases[] = {
      {"default references, moon above the line", 166.9832, 7.9741, 152.1025, 11.9632, 160, 15},
      {"default references, moon below the line", 166.9832, 7.9741, 152.1025, 11.9632, 160, 5},
      {"tilted line, moon close to it", 166.9832, 7.9741, 152.1025, 11.9632, 165, 9.5},
      {"references on the 0h meridian", 0, 10, 0, 30, 5, 20},
      {"references on the 12h meridian", 180, -10, 180, 15, 177, 0},
      {"references across 0h", 355, 2, 8, -3, 1, 4},
      {"near the celestial pole", 10, 80, 200, 85, 100, 75},
  };
  double largest = 0.0;
  for (const auto& c : cases) {
    const Vector a = Unit(c.ra1 * Degree, c.dec1 * Degree);
    const Vector b = Unit(c.ra2 * Degree, c.dec2 * Degree);
    const Vector x = Unit(c.moonRa * Degree, c.moonDec * Degree);
    // Turns are in radians. The picture's orientation carries no information, so the same sky
    // position must come back for each of them.
    for (const double turn : {0.0, 2.0, -2.7}) {
      const DerivedMoonPosition d = DeriveMoonPosition(c.ra1 * Degree, c.dec1 * Degree,
                                                       c.ra2 * Degree, c.dec2 * Degree,
                                                       ExactPicture(a, b, x, turn), 1);
      ASSERT_TRUE(d.Outcome.Ok) << c.name << ": " << d.Outcome.Message;
      // The error is measured as an angle between directions. Comparing right ascensions would
      // fail across 0h and exaggerate errors near the pole.
      const double error = AngleBetween(Unit(d.Alpha, d.Delta), x);
      largest = std::max(largest, error);
      EXPECT_LT(error, 1e-7) << c.name << ", turned by " << turn;
    }
  }
  std::printf("method 4 on exact pictures: 21 cases, largest error %.2e rad\n", largest);
}

// Gnomonic picture with north up and east left, 2 arc seconds per pixel.
std::array<PixelPosition, 3> Photograph(const Vector objects[3], double centreRa, double centreDec) {
  // c, east and north form a right-handed set of unit vectors at the picture's centre. For c = (1,
  // 0, 0), east is (0, 1, 0) and their product is (0, 0, 1), north.
  const Vector c = Unit(centreRa, centreDec);
  const Vector east = MakeVector(-std::sin(centreRa), std::cos(centreRa), 0.0);
  const Vector north = Cross(c, east);
  // Two arc seconds per pixel come to about 103132 pixels per radian.
  const double pixelsPerRadian = 1.0 / (2.0 / 3600 * Degree);
  std::array<PixelPosition, 3> picture;
  for (int i = 0; i < 3; ++i) {
    // Cosine of the angle from the centre. Dividing by it carries the object onto the tangent
    // plane, which works only within 90 degrees of the centre. In the pixel formulas the minus
    // signs put east on the left and north at the top, with y growing downwards.
    const double s = DotProduct(objects[i], c);
    picture[i] = PixelPosition{
        static_cast<std::int32_t>(std::lround(2000 - DotProduct(objects[i], east) / s * pixelsPerRadian)),
        static_cast<std::int32_t>(std::lround(1500 - DotProduct(objects[i], north) / s * pixelsPerRadian))};
  }
  return picture;
}

TEST(DeriveMoonPosition, TakesTheMoonsSideWhenTheReferenceLineIsTilted) {
  // The references' line is tilted and the Moon lies close to it: comparing declinations
  // with the references' mean would take the mirror image, 1.9 degrees away.
  const Vector objects[3] = {Unit(166.9832 * Degree, 7.9741 * Degree),
                             Unit(152.1025 * Degree, 11.9632 * Degree),
                             Unit(165 * Degree, 9.5 * Degree)};
  const DerivedMoonPosition d =
      DeriveMoonPosition(166.9832 * Degree, 7.9741 * Degree, 152.1025 * Degree, 11.9632 * Degree,
                         Photograph(objects, 159.5 * Degree, 10 * Degree), 1);
  ASSERT_TRUE(d.Outcome.Ok);
  // The photograph's projection bends the distances a little; the mirror point is far off.
  EXPECT_LT(AngleBetween(Unit(d.Alpha, d.Delta), objects[2]), 0.1 * Degree);
  // The point tested against is the mirror image in the reference line, so choosing the wrong side
  // fails here by name.
  EXPECT_GT(AngleBetween(Unit(d.Alpha, d.Delta), Unit(164.5 * Degree, 7.7 * Degree)), 1.5 * Degree);
}

TEST(DeriveMoonPosition, PhotographsOfKnownPositionsGiveThemBack) {
  const Vector ref1 = Unit(166.9832 * Degree, 7.9741 * Degree);
  const Vector ref2 = Unit(152.1025 * Degree, 11.9632 * Degree);
  // The declinations run from below the reference line to above it, so both sides of the line are
  // exercised, with the Moon near it as well as far from it.
  for (const double moonDec : {6.0, 8.0, 9.5, 11.0, 14.0}) {
    for (const double moonRa : {155.0, 160.0, 165.0}) {
      const Vector objects[3] = {ref1, ref2, Unit(moonRa * Degree, moonDec * Degree)};
      const DerivedMoonPosition d = DeriveMoonPosition(
          166.9832 * Degree, 7.9741 * Degree, 152.1025 * Degree, 11.9632 * Degree,
          Photograph(objects, 159.5 * Degree, 10 * Degree), 2);
      ASSERT_TRUE(d.Outcome.Ok);
      // The gnomonic projection stretches distances away from the centre by up to 2 %.
      EXPECT_LT(AngleBetween(Unit(d.Alpha, d.Delta), objects[2]), 0.2 * Degree)
          << moonRa << " " << moonDec;
    }
  }
}

// ---- Faults --------------------------------------------------------------------------------

struct FaultCase {
  const char* name;
  int method;
  // A plain function pointer, so the lambdas in the table cannot capture anything; each change
  // works on the input alone.
  void (*change)(ParallaxInput&);
  std::string message;
};

// An input that each of the four methods accepts, so that one change isolates one fault. For
// methods 2 and 3 the given Moon positions are about 1.03 degrees apart, within the 2.051 degrees
// allowed.
ParallaxInput WorkingInput(int method) {
  ParallaxInput input = PixelInput();
  input.Method = method;
  input.Ref2Alpha = 152.1025 * Degree;
  input.Ref2Delta = 11.9632 * Degree;
  input.Observers[0].MoonAlpha = 160 * Degree;
  input.Observers[0].MoonDelta = 10 * Degree;
  input.Observers[1].MoonAlpha = 160.5 * Degree;
  input.Observers[1].MoonDelta = 10.9 * Degree;
  return input;
}

// The shared messages have to be defined above FaultCases, whose initialiser copies them.
const std::string SamePixel2 =
    "No result: in observer 2's picture both reference objects are at the same pixel position.";
const std::string Pole2 =
    "No result: observer 2 stands at a pole or beyond (latitude 90 degrees north or south); the "
    "position of such an observer cannot be computed.";
const std::string Parallel =
    "No result: the two lines of view are parallel (the same or the opposite position of the "
    "moon for both observers), so they do not intersect.";

const std::string SamePlace =
    "No result: the two observers stand 0.000 km apart; at least 1 km is needed to see the "
    "moon's parallax.";
void ObserverTwoAtOne(ParallaxInput& in) {
  in.Observers[1].Latitude = in.Observers[0].Latitude;
  in.Observers[1].Longitude = in.Observers[0].Longitude;
}

const FaultCase FaultCases[] = {
    {"method 1, observers at one place", 1, ObserverTwoAtOne, SamePlace},
    {"method 2, observers at one place", 2, ObserverTwoAtOne, SamePlace},
    {"method 3, observers at one place", 3, ObserverTwoAtOne, SamePlace},
    {"method 4, observers at one place", 4, ObserverTwoAtOne, SamePlace},
    {"method 3, observers 0.9 km apart on the equator", 3,
     [](ParallaxInput& in) {
       // On the equator the observers stand one Earth radius (6378.14 km) from the axis.
       in.Observers[0].Latitude = in.Observers[1].Latitude = 0.0;
       // Two points on a circle of radius R, an angle D apart, have a chord of 2 R sin(D / 2).
       // Solving for a chord of 0.9 km gives this longitude step, just short of the 1 km required.
       in.Observers[1].Longitude = in.Observers[0].Longitude + 2.0 * std::asin(0.45 / 6378.14);
     },
     "No result: the two observers stand 0.900 km apart; at least 1 km is needed to see the "
     "moon's parallax."},
    {"method 2, opposite moon positions", 2,
     [](ParallaxInput& in) { in.Observers[1].MoonAlpha = in.Observers[0].MoonAlpha + Pi;
                             in.Observers[1].MoonDelta = -in.Observers[0].MoonDelta; },
     "No result: the two views of the moon differ by 180.000 degrees; seen from the earth they "
     "cannot differ by more than 2.051 degrees (check the moon's positions)."},
    {"method 3, moon positions 3.5 degrees apart", 3,
     [](ParallaxInput& in) { in.Observers[1].MoonAlpha = in.Observers[0].MoonAlpha;
                             in.Observers[1].MoonDelta = in.Observers[0].MoonDelta + 3.5 * Degree; },
     "No result: the two views of the moon differ by 3.500 degrees; seen from the earth they "
     "cannot differ by more than 2.051 degrees (check the moon's positions)."},
    {"method 3, observer 1 looking away from the moon", 3,
     [](ParallaxInput& in) { in.Observers[0].MoonAlpha = in.Observers[1].MoonAlpha + Pi;
                             // The half degree matters: exactly opposite views are parallel lines,
                             // and method 3 reports those with a different message, as a later row
                             // shows.
                             in.Observers[0].MoonDelta = -in.Observers[1].MoonDelta + 0.5 * Degree; },
     "No result: the two views of the moon differ by 179.500 degrees; seen from the earth they "
     "cannot differ by more than 2.051 degrees (check the moon's positions)."},
    {"method 1, one picture's references at one pixel", 1,
     [](ParallaxInput& in) { in.Observers[1].Pixel[Reference2] = in.Observers[1].Pixel[Reference1]; },
     SamePixel2},
    {"method 1, identical pictures", 1,
     [](ParallaxInput& in) { in.Observers[1].Pixel = in.Observers[0].Pixel; },
     "No result: the parallactic displacement of the moon is zero (the moon stands at the same "
     "place relative to the reference objects in both pictures)."},
    {"method 1, no angular distance between the references", 1,
     [](ParallaxInput& in) { in.RefDistance = 0.0; },
     "No result: the angular distance between the reference objects is zero, so the pictures "
     "have no scale."},
    {"method 1, reference distance far beyond 180 degrees", 1,
     [](ParallaxInput& in) { in.RefDistance = 1e300; },
     "No result: the parallactic displacement of the moon comes out larger than 180 degrees "
     "(check the angular distance between the reference objects and the pixel positions)."},
    {"method 1, observer at the north pole", 1,
     [](ParallaxInput& in) { in.Observers[1].Latitude = 90 * Degree; }, Pole2},
    {"method 2, same moon position", 2,
     [](ParallaxInput& in) { in.Observers[1].MoonAlpha = in.Observers[0].MoonAlpha;
                             in.Observers[1].MoonDelta = in.Observers[0].MoonDelta; },
     "No result: the parallactic displacement of the moon is zero (both observers give the same "
     "position of the moon)."},
    {"method 2, observer at the south pole", 2,
     [](ParallaxInput& in) { in.Observers[1].Latitude = -90 * Degree; }, Pole2},
    {"method 3, same moon position", 3,
     [](ParallaxInput& in) { in.Observers[1].MoonAlpha = in.Observers[0].MoonAlpha;
                             // The same input change as for method 2, but another reason: method 2
                             // speaks of a zero displacement, while method 3 speaks of parallel
                             // lines.
                             in.Observers[1].MoonDelta = in.Observers[0].MoonDelta; },
     Parallel},
    {"method 3, opposite moon positions", 3,
     [](ParallaxInput& in) { in.Observers[1].MoonAlpha = in.Observers[0].MoonAlpha + Pi;
                             // Method 2 answers opposite positions with the 180.000 degree
                             // message; method 3 must recognise the parallel lines before it
                             // compares the angle with the limit.
                             in.Observers[1].MoonDelta = -in.Observers[0].MoonDelta; },
     Parallel},
    {"method 3, latitude beyond the pole", 3,
     [](ParallaxInput& in) { in.Observers[1].Latitude = 100 * Degree; }, Pole2},
    {"method 4, references at one pixel", 4,
     [](ParallaxInput& in) { in.Observers[1].Pixel[Reference1] = in.Observers[1].Pixel[Reference2]; },
     SamePixel2},
    {"method 4, circles that do not meet", 4,
     [](ParallaxInput& in) { in.Observers[0].Pixel[Moon] = PixelPosition{300000, 2062}; },
     "No result: in observer 1's picture the two circles around the reference objects do not "
     "meet (check the pixel positions)."},
    {"method 4, references at one place on the sky", 4,
     [](ParallaxInput& in) { in.Ref2Alpha = in.Ref1Alpha; in.Ref2Delta = in.Ref1Delta; },
     "No result: the two reference objects stand at the same or at opposite places on the sky, "
     "so they cannot fix the moon's position."},
    {"method 4, both observers derive one position", 4,
     [](ParallaxInput& in) { in.Observers[1].Pixel = in.Observers[0].Pixel; }, Parallel},
};

TEST(MethodFaults, EachIsReportedAndLeavesTheResultAlone) {
  for (const auto& c : FaultCases) {
    ParallaxInput input = WorkingInput(c.method);
    ParallaxResult before;
    {
      // RunMethod may write to its input: method 4 stores the Moon positions it derives there. The
      // trial run gets a copy so that the change is applied to the untouched input.
      ParallaxInput working = input;
      ASSERT_TRUE(RunMethod(working, before).Ok) << c.name << " works before the change";
    }
    c.change(input);
    // Starting from a filled result exposes a method that writes values before it finds the fault;
    // with an empty one, a stray zero would go unnoticed.
    ParallaxResult result = before;
    const MethodOutcome outcome = RunMethod(input, result);
    EXPECT_FALSE(outcome.Ok) << c.name;
    EXPECT_EQ(outcome.Message, c.message) << c.name;
    EXPECT_EQ(result.MoonDistance, before.MoonDistance) << c.name;
    EXPECT_EQ(result.Parallax, before.Parallax) << c.name;
  }
}

TEST(MethodFaults, ADisplacementThatIsZeroButForRoundingCountsAsZero) {
  // One Moon position typed in hours by one observer and in degrees by the other: the
  // two texts give doubles one rounding step apart.
  ParallaxInput positions = WorkingInput(2);
  // 31 minutes of right ascension are 31 / 60 * 15 = 7.75 degrees, so both texts name one angle.
  const ParsedAngle inHours = ParseAngle("0h31m");
  const ParsedAngle inDegrees = ParseAngle("7.75");
  ASSERT_TRUE(inHours.Ok && inDegrees.Ok);
  // The test depends on the two doubles differing. If they were equal, it would exercise only an
  // exact zero.
  ASSERT_NE(inHours.Value, inDegrees.Value);
  positions.Observers[0].MoonAlpha = inHours.Value;
  positions.Observers[1].MoonAlpha = inDegrees.Value;
  positions.Observers[1].MoonDelta = positions.Observers[0].MoonDelta;

  // Observer 2's picture is observer 1's turned by a quarter turn: the Moon stands at
  // the same place relative to the reference objects.
  ParallaxInput pixels = WorkingInput(1);
  pixels.Observers[0].Pixel = {PixelPosition{100, 200}, {1100, 250}, {250, 450}};
  for (int i = 0; i < 3; ++i) {
    // The turn maps (100, 200) to (-200, 100). The Moon's offset from reference 1 changes from
    // (150, 250) to (-250, 150) and the reference line from (1000, 50) to (-50, 1000), yet their
    // product stays 162500, so the shape is the same.
    const PixelPosition p = pixels.Observers[0].Pixel[i];
    pixels.Observers[1].Pixel[i] = PixelPosition{-p.Y, p.X};
  }

  struct Case {
    const char* name;
    ParallaxInput input;
    std::string message;
  };
  const Case cases[] = {
      {"method 2, one position in two notations", positions,
       "No result: the parallactic displacement of the moon is zero (both observers give the "
       "same position of the moon)."},
      {"method 1, one picture turned by a quarter turn", pixels,
       "No result: the parallactic displacement of the moon is zero (the moon stands at the same "
       "place relative to the reference objects in both pictures)."},
  };
  for (const auto& c : cases) {
    // The table entry is const and RunMethod needs an input it can change, hence the copy.
    ParallaxInput input = c.input;
    ParallaxResult result;
    const MethodOutcome outcome = RunMethod(input, result);
    // The distance is printed because a rounding error taken for a real displacement would show up
    // as an enormous one.
    EXPECT_FALSE(outcome.Ok) << c.name << ": distance " << result.MoonDistance;
    EXPECT_EQ(outcome.Message, c.message) << c.name;
  }
}

// Method 4 with observer 2's Moon 4000 pixels (about 3.4 degrees) away: the derived views
// differ by more than the Earth allows, and the reason points at the pictures.
TEST(MethodFaults, Method4ViewsBeyondTheLargestParallaxPointAtThePictures) {
  ParallaxInput input = WorkingInput(4);
  input.Observers[1].Pixel[Moon].X += 4000;
  ParallaxResult result;
  const MethodOutcome outcome = RunMethod(input, result);
  EXPECT_FALSE(outcome.Ok);
  const std::string head = "No result: the two views of the moon differ by ";
  const std::string tail = " degrees; seen from the earth they cannot differ by more than 2.051 "
                           "degrees (check the pixel positions and the reference objects' "
                           "positions).";
  // Keeps the arithmetic below valid: the sizes are unsigned, so a message shorter than the tail
  // would wrap the start position round to a huge number.
  ASSERT_GT(outcome.Message.size(), head.size() + tail.size());
  EXPECT_EQ(outcome.Message.substr(0, head.size()), head);
  EXPECT_EQ(outcome.Message.substr(outcome.Message.size() - tail.size()), tail);
  // stod stops at the first character that is not part of the number, so the words after the
  // figure do no harm.
  const double degrees = std::stod(outcome.Message.substr(head.size()));
  // These positions are read after the run, when they hold what method 4 derived from the pixels,
  // not the values WorkingInput had set.
  const double expected =
      AngularDistance(input.Observers[0].MoonAlpha, input.Observers[0].MoonDelta,
                      input.Observers[1].MoonAlpha, input.Observers[1].MoonDelta) / Degree;
  // The message gives three decimals, so rounding accounts for at most 0.0005 degrees.
  EXPECT_NEAR(degrees, expected, 0.0005);
  EXPECT_GT(degrees, 2.5);
  EXPECT_EQ(result.MoonDistance, 0.0);
}

TEST(MethodFaults, NearlyPolarObserversStillWork) {
  ParallaxInput input = WorkingInput(3);
  // A ten-thousandth of a degree from each pole the computation must still go through; at 90
  // degrees or beyond the observer is refused, as the fault table shows.
  input.Observers[0].Latitude = 89.9999 * Degree;
  input.Observers[1].Latitude = -89.9999 * Degree;
  ParallaxResult result;
  const MethodOutcome outcome = RunMethod(input, result);
  EXPECT_TRUE(outcome.Ok) << outcome.Message;
  // A successful outcome alone would not rule out NaN or infinity in the distance.
  EXPECT_TRUE(std::isfinite(result.MoonDistance));
}

}  // namespace
