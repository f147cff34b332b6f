// The small-circle intersection and its side choice, in both forms, against points
// built on the sphere: the Moon and two reference objects are placed first, their true
// distances and the picture they would make (north up, east left, y down) follow from
// the placement alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "astro/SmallCircles.hpp"

namespace {

const double Degree = RadiansPerDegree;

struct Unit {
  double x, y, z;
};

Unit Place(double raDeg, double decDeg) {
  const double ra = raDeg * Degree, dec = decDeg * Degree;
  return {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
}

double Dot(const Unit& a, const Unit& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Unit Cross(const Unit& a, const Unit& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Norm(const Unit& a) { return std::sqrt(Dot(a, a)); }

// The angle between two unit vectors, in the form that is exact at every size.
double Angle(const Unit& a, const Unit& b) { return std::atan2(Norm(Cross(a, b)), Dot(a, b)); }

// Picture position of p on the tangent plane at centre: x grows to the west, y to the south.
void Picture(const Unit& p, const Unit& centre, double& x, double& y) {
  const Unit pole{0.0, 0.0, 1.0};
  Unit east = Cross(pole, centre);
  const double n = Norm(east);
  east = {east.x / n, east.y / n, east.z / n};
  const Unit north = Cross(centre, east);
  const double w = Dot(p, centre);
  x = -1000.0 * Dot(p, east) / w;
  y = -1000.0 * Dot(p, north) / w;
}

struct MeetingCase {
  const char* name;
  double ref1Ra, ref1Dec, ref2Ra, ref2Dec, moonRa, moonDec;  // degrees
};

const MeetingCase MeetingCases[] = {
    {"general, north", 150.0, 20.0, 165.0, 5.0, 157.5, 15.0},
    {"moon on the other side", 150.0, 20.0, 165.0, 5.0, 160.0, 4.0},
    {"right ascension through 0", 359.0, 10.0, 5.0, 12.0, 2.0, 20.0},
    {"near the south pole", 200.0, -70.0, 250.0, -60.0, 230.0, -75.0},
    {"references on the celestial equator", 0.0, 0.0, 40.0, 0.0, 20.0, 10.0},
    {"references on the equator, moon south", 100.0, 0.0, 130.0, 0.0, 110.0, -8.0},
    {"references on one meridian", 80.0, -10.0, 80.0, 25.0, 83.0, 5.0},
    {"moon close to reference 1", 30.0, 40.0, 45.0, 30.0, 30.2, 40.1},
};

void CheckMeetings(SmallCircleForm form, bool equatorGivesNoPoint) {
  int cases = 0;
  double largest = 0.0;
  for (const MeetingCase& c : MeetingCases) {
    const Unit a = Place(c.ref1Ra, c.ref1Dec), b = Place(c.ref2Ra, c.ref2Dec);
    const Unit m = Place(c.moonRa, c.moonDec);
    const double d1 = Angle(a, m), d2 = Angle(b, m);
    const double r1 = form == SmallCircleForm::ChordsPivoted ? 2.0 * std::sin(d1 / 2.0) : d1;
    const double r2 = form == SmallCircleForm::ChordsPivoted ? 2.0 * std::sin(d2 / 2.0) : d2;
    const Vector va = PolarToVector(PolarCoords{1.0, c.ref1Ra * Degree, c.ref1Dec * Degree});
    const Vector vb = PolarToVector(PolarCoords{1.0, c.ref2Ra * Degree, c.ref2Dec * Degree});
    const SmallCircleMeeting meeting = IntersectSmallCircles(va, r1, vb, r2, form);
    if (equatorGivesNoPoint && c.ref1Dec == 0.0 && c.ref2Dec == 0.0) {
      EXPECT_EQ(meeting.Count, 0) << c.name << ": the elimination along x has no divisor";
      EXPECT_FALSE(meeting.NoRealRoot) << c.name;
      continue;
    }
    ASSERT_EQ(meeting.Count, 2) << c.name;
    EXPECT_FALSE(meeting.NoRealRoot) << c.name;

    // Both points lie on both circles.
    for (const Vector& p : {meeting.First, meeting.Second}) {
      const Unit u{p.X / p.Length, p.Y / p.Length, p.Z / p.Length};
      EXPECT_NEAR(p.Length, 1.0, 1e-9) << c.name;
      EXPECT_NEAR(Angle(a, u), d1, 1e-9) << c.name;
      EXPECT_NEAR(Angle(b, u), d2, 1e-9) << c.name;
    }

    // The picture's turn picks the Moon, the mirrored picture the other point.
    const Unit centre{(a.x + b.x + m.x) / 3, (a.y + b.y + m.y) / 3, (a.z + b.z + m.z) / 3};
    double x1, y1, x2, y2, x3, y3;
    Picture(a, centre, x1, y1);
    Picture(b, centre, x2, y2);
    Picture(m, centre, x3, y3);
    const double turn = PictureTurn(x1, y1, x2, y2, x3, y3);
    const PolarCoords chosen = ChooseSmallCircleSide(meeting, va, vb, turn, form);
    const double error = Angle(Place(chosen.Longitude / Degree, chosen.Latitude / Degree), m);
    EXPECT_LT(error, 1e-9) << c.name;
    largest = std::fmax(largest, error);
    const PolarCoords mirrored = ChooseSmallCircleSide(meeting, va, vb, -turn, form);
    EXPECT_GT(Angle(Place(mirrored.Longitude / Degree, mirrored.Latitude / Degree), m), 1e-6)
        << c.name << ": the mirrored picture gives the other point";
    ++cases;
  }
  std::printf("%s: %d cases, largest error %.1e arcsec\n",
              form == SmallCircleForm::ChordsPivoted ? "chords, pivoted" : "angles, along x", cases,
              largest / Degree * 3600.0);
}

TEST(SmallCircles, ChordsPivotedFindTheMoonEverywhere) {
  CheckMeetings(SmallCircleForm::ChordsPivoted, false);
}

TEST(SmallCircles, AnglesAlongXFindTheMoonExceptOnTheEquator) {
  CheckMeetings(SmallCircleForm::AnglesAlongX, true);
}

TEST(SmallCircles, CirclesThatMissMeetNowhere) {
  struct MissCase {
    const char* name;
    double d1, d2;  // degrees; the references stand 15 degrees apart
  };
  const MissCase cases[] = {
      {"both too small", 5.0, 6.0},
      {"one inside the other", 30.0, 10.0},
      {"just short of touching", 7.49, 7.5},
  };
  const Unit a = Place(150.0, 20.0), b = Place(150.0, 5.0);
  ASSERT_NEAR(Angle(a, b), 15.0 * Degree, 1e-12);
  const Vector va = PolarToVector(PolarCoords{1.0, 150.0 * Degree, 20.0 * Degree});
  const Vector vb = PolarToVector(PolarCoords{1.0, 150.0 * Degree, 5.0 * Degree});
  for (const MissCase& c : cases) {
    const double d1 = c.d1 * Degree, d2 = c.d2 * Degree;
    const SmallCircleMeeting chords = IntersectSmallCircles(
        va, 2.0 * std::sin(d1 / 2.0), vb, 2.0 * std::sin(d2 / 2.0), SmallCircleForm::ChordsPivoted);
    EXPECT_EQ(chords.Count, 0) << c.name;
    EXPECT_TRUE(chords.NoRealRoot) << c.name;
    const SmallCircleMeeting angles =
        IntersectSmallCircles(va, d1, vb, d2, SmallCircleForm::AnglesAlongX);
    EXPECT_EQ(angles.Count, 0) << c.name;
    EXPECT_TRUE(angles.NoRealRoot) << c.name;
  }
}

// Centres whose great circle passes through the x axis leave the elimination along x
// without a divisor. On the 12h meridian the centres' y components are sin(pi) times
// cos(dec), not 0, and the divisor is a rounding remainder: no point, as on the equator,
// where the pivoted form still finds the true Moon.
TEST(SmallCircles, AnglesAlongXGiveNoPointForCentresThroughTheXAxis) {
  struct Case {
    const char* name;
    double ref1Ra, ref1Dec, ref2Ra, ref2Dec, moonRa, moonDec;  // degrees
  };
  const Case cases[] = {
      {"both on the 12h meridian", 180.0, 10.0, 180.0, 12.0, 181.0, 11.0},
      {"both on the 12h meridian, south", 180.0, -40.0, 180.0, -25.0, 177.0, -30.0},
      {"on the 0h and the 12h meridian", 0.0, 80.0, 180.0, 70.0, 90.0, 85.0},
      {"both on the 0h meridian", 0.0, 10.0, 0.0, 12.0, 1.0, 11.0},
  };
  for (const Case& c : cases) {
    const Unit a = Place(c.ref1Ra, c.ref1Dec), b = Place(c.ref2Ra, c.ref2Dec);
    const Unit m = Place(c.moonRa, c.moonDec);
    const double d1 = Angle(a, m), d2 = Angle(b, m);
    const Vector va = PolarToVector(PolarCoords{1.0, c.ref1Ra * Degree, c.ref1Dec * Degree});
    const Vector vb = PolarToVector(PolarCoords{1.0, c.ref2Ra * Degree, c.ref2Dec * Degree});
    const SmallCircleMeeting along = IntersectSmallCircles(va, d1, vb, d2, SmallCircleForm::AnglesAlongX);
    EXPECT_EQ(along.Count, 0) << c.name;
    EXPECT_FALSE(along.NoRealRoot) << c.name;
    const SmallCircleMeeting pivoted = IntersectSmallCircles(
        va, 2.0 * std::sin(d1 / 2.0), vb, 2.0 * std::sin(d2 / 2.0), SmallCircleForm::ChordsPivoted);
    ASSERT_EQ(pivoted.Count, 2) << c.name;
    double nearest = 10.0;
    for (const Vector& p : {pivoted.First, pivoted.Second}) {
      nearest = std::fmin(nearest, Angle({p.X / p.Length, p.Y / p.Length, p.Z / p.Length}, m));
    }
    EXPECT_LT(nearest, 1e-9) << c.name;
  }
  // Just off the x axis's plane the divisor is sound again: the Moon is found.
  const Unit a = Place(180.5, 10.0), b = Place(180.0, 12.0), m = Place(181.0, 11.0);
  const SmallCircleMeeting near = IntersectSmallCircles(
      PolarToVector(PolarCoords{1.0, 180.5 * Degree, 10.0 * Degree}), Angle(a, m),
      PolarToVector(PolarCoords{1.0, 180.0 * Degree, 12.0 * Degree}), Angle(b, m),
      SmallCircleForm::AnglesAlongX);
  ASSERT_EQ(near.Count, 2);
  double nearest = 10.0;
  for (const Vector& p : {near.First, near.Second}) {
    nearest = std::fmin(nearest, Angle({p.X / p.Length, p.Y / p.Length, p.Z / p.Length}, m));
  }
  EXPECT_LT(nearest, 1e-9);
}

// The two forms part where the picture gives no side: the plain sign test then takes the
// point on the negative side, the fallback the first point.
TEST(SmallCircles, NoTurnInThePicture) {
  const Vector va = PolarToVector(PolarCoords{1.0, 150.0 * Degree, 20.0 * Degree});
  const Vector vb = PolarToVector(PolarCoords{1.0, 165.0 * Degree, 5.0 * Degree});
  for (const SmallCircleForm form : {SmallCircleForm::ChordsPivoted, SmallCircleForm::AnglesAlongX}) {
    const double d = form == SmallCircleForm::ChordsPivoted ? 2.0 * std::sin(6.0 * Degree) : 12.0 * Degree;
    const SmallCircleMeeting meeting = IntersectSmallCircles(va, d, vb, d, form);
    ASSERT_EQ(meeting.Count, 2);
    const Vector normal = CrossProduct(va, vb);
    const PolarCoords chosen = ChooseSmallCircleSide(meeting, va, vb, 0.0, form);
    const Vector v = PolarToVector(PolarCoords{1.0, chosen.Longitude, chosen.Latitude});
    if (form == SmallCircleForm::ChordsPivoted) {
      EXPECT_LT(DotProduct(normal, v), 0.0);
    } else {
      EXPECT_EQ(chosen.Longitude, VectorToPolar(meeting.First).Longitude);
      EXPECT_EQ(chosen.Latitude, VectorToPolar(meeting.First).Latitude);
    }
  }
}

}  // namespace
