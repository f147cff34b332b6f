#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "astro/Spherical.hpp"
#include "examples/platefit/SkyProjection.hpp"
#include "astro/SmallCircles.hpp"
#include "platefit/Evaluation.hpp"
#include "platefit/Texts.hpp"

namespace {

constexpr double Deg = RadiansPerDegree;

Vector Unit(double ra, double dec) { return PolarToVector(PolarCoords{1.0, ra, dec}); }
Vector Unit(const Vector& v) {
  const PolarCoords p = VectorToPolar(v);
  return Unit(p.Longitude, p.Latitude);
}

// platefit's intersection: angles on the sphere, eliminated along x.
SmallCircleMeeting Meet(double ra1, double dec1, double d1, double ra2, double dec2, double d2) {
  return IntersectSmallCircles(Unit(ra1, dec1), d1, Unit(ra2, dec2), d2,
                               SmallCircleForm::AnglesAlongX);
}

TEST(MoonIntersection, TwoMirrorSolutionsAboutTheReferencesGreatCircle) {
  const double ra1 = 150 * Deg, dec1 = 12 * Deg, ra2 = 157 * Deg, dec2 = 9 * Deg;
  const double raM = 152 * Deg, decM = 7 * Deg;
  const Vector v1 = Unit(ra1, dec1), v2 = Unit(ra2, dec2), m = Unit(raM, decM);
  const SmallCircleMeeting s = Meet(ra1, dec1, AngleBetween(v1, m), ra2, dec2,
                                    AngleBetween(v2, m));
  ASSERT_EQ(s.Count, 2);
  EXPECT_FALSE(s.NoRealRoot);
  // The mirror of M in the plane of V1 and V2.
  Vector n = MakeVector(v1.Y * v2.Z - v1.Z * v2.Y, v1.Z * v2.X - v1.X * v2.Z,
                        v1.X * v2.Y - v1.Y * v2.X);
  Normalize(n);
  const double k = 2.0 * DotProduct(m, n);
  const PolarCoords mirror = VectorToPolar(MakeVector(m.X - k * n.X, m.Y - k * n.Y, m.Z - k * n.Z));
  const Vector a = Unit(s.First), b = Unit(s.Second);
  const Vector mm = Unit(mirror.Longitude, mirror.Latitude);
  const double aToM = AngleBetween(a, m), bToM = AngleBetween(b, m);
  const double tolerance = 1e-9;
  if (aToM < bToM) {
    EXPECT_LT(aToM, tolerance);
    EXPECT_LT(AngleBetween(b, mm), tolerance);
  } else {
    EXPECT_LT(bToM, tolerance);
    EXPECT_LT(AngleBetween(a, mm), tolerance);
  }
  EXPECT_GT(AngleBetween(a, b), 1 * Deg);
}

TEST(MoonIntersection, DisjointCirclesAndDegenerateReferences) {
  // Radii 0.4 and 0.5 degrees around points 2 degrees apart: no common point.
  const SmallCircleMeeting apart = Meet(150 * Deg, 10 * Deg, 0.4 * Deg, 152 * Deg, 10 * Deg,
                                        0.5 * Deg);
  EXPECT_TRUE(apart.NoRealRoot);
  EXPECT_EQ(apart.Count, 0);
  // Both references on the celestial equator: the elimination has B = 0.
  const SmallCircleMeeting equator = Meet(150 * Deg, 0.0, 2 * Deg, 153 * Deg, 0.0, 2 * Deg);
  EXPECT_EQ(equator.Count, 0);
  EXPECT_FALSE(equator.NoRealRoot);
  EXPECT_EQ(equator.First.Length, 0.0);
}

// Picture positions of two references and the Moon under a plate model, and the
// evaluation of circles centred there (rounded to whole pixels like fitted circles).
struct SkyCase {
  const char* Name;
  double Ra1, Dec1, Ra2, Dec2, RaM, DecM;  // degrees
  double TurnDeg;
};

EvaluationState EvaluateSky(const SkyCase& c, double pixelsPerDegree, Circle circles[3]) {
  PlateModel plate;
  plate.CentreRa = (c.Ra1 + c.Ra2 + c.RaM) / 3 * Deg;
  plate.CentreDec = (c.Dec1 + c.Dec2 + c.DecM) / 3 * Deg;
  plate.CentreX = 800;
  plate.CentreY = 500;
  plate.PixelsPerRadian = pixelsPerDegree / Deg;
  plate.Turn = c.TurnDeg * Deg;
  const double sky[3][2] = {{c.Ra1, c.Dec1}, {c.Ra2, c.Dec2}, {c.RaM, c.DecM}};
  for (int i = 0; i < 3; ++i) {
    const PicturePoint p = ProjectToPicture(plate, sky[i][0] * Deg, sky[i][1] * Deg);
    circles[i] = Circle{static_cast<std::int32_t>(std::lround(p.X)),
                        static_cast<std::int32_t>(std::lround(p.Y)), 10};
  }
  const PolarCoords ref1{1.0, c.Ra1 * Deg, c.Dec1 * Deg}, ref2{1.0, c.Ra2 * Deg, c.Dec2 * Deg};
  return ComputeEvaluation(circles[0], circles[1], circles[2], 1, ref1, ref2,
                           AngularDistance(ref1.Longitude, ref1.Latitude, ref2.Longitude,
                                           ref2.Latitude));
}

// The old side test compared declinations with the references' mean declination; it is
// kept here to show which of these cases it got wrong.
bool OldRuleTakesA(const Circle c[3], double dec1, double dec2, double p, double decA) {
  const double phi = ArcTan2(c[0].y - c[1].y, c[1].x - c[0].x);
  const double rho = p - phi;
  double u[3];
  for (int i = 0; i < 3; ++i) u[i] = -c[i].x * std::sin(rho) + c[i].y * std::cos(rho);
  const double meanU = (u[0] + u[1]) / 2, meanDec = (dec1 + dec2) / 2;
  return meanU > u[2] ? meanDec < decA : meanDec > decA;
}

TEST(ChooseMoonSolution, TheMoonsSideOnPicturesNorthUpAndTurned) {
  struct Case {
    SkyCase Sky;
    bool OldRuleWrong;  // the declination test took the mirror point
  };
  const Case cases[] = {
      {{"north up, Moon south", 150, 12, 157, 11, 153, 8, 0}, false},
      {{"north up, Moon north", 150, 12, 157, 11, 153, 15, 0}, false},
      {{"turned 30 degrees", 150, 12, 157, 11, 153, 8, 30}, false},
      {{"turned 90 degrees", 150, 12, 157, 11, 153, 15, 90}, false},
      {{"upside down", 150, 12, 157, 11, 153, 8, 180}, false},
      {{"turned -60 degrees", 150, 12, 157, 11, 154, 14, -60}, false},
      {{"references north-south, Moon east", 150, 8, 150.5, 15, 153, 11, 0}, false},
      {{"references north-south, Moon west, turned", 150, 8, 150.5, 15, 147, 11, 20}, true},
      {{"southern sky", 240, -30, 246, -24, 245, -29, 0}, false},
      {{"tilted line, Moon south of it, east of the middle", 150, 10, 155, 15, 154, 13, 0}, false},
      {{"tilted line, Moon north of it, west of the middle", 150, 10, 155, 15, 151, 12, 0}, true},
      {{"tilted line, Moon close below it, turned", 150, 10, 155, 15, 152.8, 12.4, 45}, false},
  };
  double largest = 0;
  for (const Case& k : cases) {
    const SkyCase& c = k.Sky;
    Circle circles[3];
    const EvaluationState e = EvaluateSky(c, 100.0, circles);
    ASSERT_EQ(e.Outcome, EvaluationOutcome::Solved) << c.Name;
    const double error = AngularDistance(e.MoonRA, e.MoonDec, c.RaM * Deg, c.DecM * Deg);
    // Whole-pixel centres at 100 pixels per degree, and the flat plate over a few degrees.
    EXPECT_LT(error / Deg, 0.03) << c.Name;
    largest = std::max(largest, error / Deg);

    const SmallCircleMeeting meeting = Meet(c.Ra1 * Deg, c.Dec1 * Deg, e.MoonDistance1,
                                            c.Ra2 * Deg, c.Dec2 * Deg, e.MoonDistance2);
    const PolarCoords pa = VectorToPolar(meeting.First), pb = VectorToPolar(meeting.Second);
    const struct {
      double RaA, DecA, RaB, DecB;
    } s{pa.Longitude, pa.Latitude, pb.Longitude, pb.Latitude};
    const double p = ArcTan2((c.Dec2 - c.Dec1) * Deg, std::cos(c.Dec1 * Deg) * (c.Ra1 - c.Ra2) * Deg);
    const bool oldA = OldRuleTakesA(circles, c.Dec1 * Deg, c.Dec2 * Deg, p, s.DecA);
    const double oldRa = oldA ? s.RaA : s.RaB, oldDec = oldA ? s.DecA : s.DecB;
    const double oldError = AngularDistance(oldRa, oldDec, c.RaM * Deg, c.DecM * Deg);
    EXPECT_EQ(oldError > 0.1 * Deg, k.OldRuleWrong) << c.Name;
    if (!k.OldRuleWrong) {
      EXPECT_NEAR(oldRa, e.MoonRA, 1e-12) << c.Name << ": the same result where the old rule was right";
    } else {
      std::printf("  the old rule was %.2f deg off: %s\n", oldError / Deg, c.Name);
    }
  }
  std::printf("side test: %zu pictures, largest Moon error %.4f deg\n", std::size(cases), largest);
}

TEST(ChooseMoonSolution, OneSolutionIsTakenEitherWay) {
  const Vector r1 = Unit(150 * Deg, 10 * Deg), r2 = Unit(152 * Deg, 10 * Deg);
  SmallCircleMeeting only;
  only.Count = 1;
  only.First = only.Second = Unit(151 * Deg, 9 * Deg);
  for (double y3 : {90.0, 100.0, 110.0}) {
    const PolarCoords chosen = ChooseSmallCircleSide(
        only, r1, r2, PictureTurn(100, 100, 200, 100, 150, y3), SmallCircleForm::AnglesAlongX);
    EXPECT_NEAR(chosen.Longitude, 151 * Deg, 1e-15);
    EXPECT_NEAR(chosen.Latitude, 9 * Deg, 1e-15);
  }
}

TEST(Evaluate, HundredPixelsPerDegreeGivesPointSixArcMinutesPerPixel) {
  // Reference 2 straight to the right of reference 1 at 100 pixels, 1 degree apart.
  const Circle c1{100, 100, 10}, c2{200, 100, 10}, c3{150, 150, 20};
  const PolarCoords r1{1, 153 * Deg, 10 * Deg}, r2{1, 152 * Deg, 10 * Deg};
  const EvaluationState e = ComputeEvaluation(c1, c2, c3, 1, r1, r2, 1 * Deg);
  EXPECT_DOUBLE_EQ(e.S12, 100.0);
  EXPECT_DOUBLE_EQ(e.PlateScale, 0.01 * Deg);
  EXPECT_NEAR(e.AngleAtRef1, 45 * Deg, 1e-12);
  EXPECT_NEAR(e.AngleAtRef2, 45 * Deg, 1e-12);
  EXPECT_EQ(e.SavedCircles, (std::array<std::int32_t, 6>{100, 100, 200, 100, 150, 150}));
  const std::string deg(1, '\xB0');
  const auto lines = ResultLines(e, "Saturn", "Regulus", Language::German, "Hamburg(GroupA)050320092000UT");
  ASSERT_EQ(lines.size(), 15u);
  const char* expected[9] = {
      "      d(Saturn,Regulus) =  100.0 Pixel",
      "                        =  1.0000",
      "            ==> Ma\xDF" "stab =   0.60'/Pixel",
      "         d(Saturn,Mond) =   70.7 Pixel",
      "                        =   0.71",
      " w(Mond,Saturn,Regulus) =  45.0",
      "        d(Regulus,Mond) =   70.7 Pixel",
      "                        =    0.7",
      " w(Mond,Regulus,Saturn) =  45.0",
  };
  const int rows[15] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 18};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(lines[i].Row, rows[i]) << i;
  for (int i = 0; i < 9; ++i) {
    const bool withDegree = i == 1 || i == 4 || i == 5 || i == 7 || i == 8;
    EXPECT_EQ(lines[i].Text, std::string(expected[i]) + (withDegree ? deg : "")) << i;
    EXPECT_EQ(lines[i].Colour, LineColour::White);
  }
  EXPECT_EQ(lines[9].Text, " aus den Positionen von Saturn und Regulus abgeleitete Mondposition:");
  EXPECT_EQ(lines[10].Text, " aMond =" + DegreesField(e.MoonRA, 7, 3));
  EXPECT_EQ(lines[11].Text, "       = " + HoursText(e.MoonRA));
  EXPECT_EQ(lines[12].Text, " dMond =" + DegreesField(e.MoonDec, 7, 3));
  EXPECT_EQ(lines[13].Text, "       = " + DegreesText(e.MoonDec));
  for (int i = 9; i < 14; ++i) EXPECT_EQ(lines[i].Colour, LineColour::LightRed);
  EXPECT_EQ(lines[14].Text,
            "Die Ergebnisse wurden in der Datei \"Hamburg(GroupA)050320092000UT.txt\" abgespeichert.");
  EXPECT_EQ(lines[14].Colour, LineColour::Yellow);

  const auto english = ResultLines(e, "Saturn", "Regulus", Language::English, "x");
  // An English screen speaks English throughout (the German labels were shown before).
  EXPECT_EQ(english[2].Text, "              ==> scale =   0.60'/pixel");
  EXPECT_EQ(english[3].Text, "         d(Saturn,moon) =   70.7 pixel");
  EXPECT_EQ(english[9].Text, " position of the moon, derived from the positions of Saturn and Regulus:");
  EXPECT_EQ(english[10].Text.substr(0, 8), " aMoon =");
  EXPECT_EQ(english[14].Text, "The results have been saved in \"x.txt\".");
}

TEST(Evaluate, AngleArcThroughZeroDegreesTakesTheShorterSide) {
  // From reference 1 the Moon lies slightly above the direction to reference 2 and
  // reference 2 slightly below the horizontal: directions 5.7 and 354.3 degrees.
  const Circle c1{100, 100, 5}, c2{200, 110, 5}, c3{200, 90, 5};
  const PolarCoords r1{1, 150 * Deg, 10 * Deg}, r2{1, 149 * Deg, 10 * Deg};
  const EvaluationState e = ComputeEvaluation(c1, c2, c3, 1, r1, r2, 1 * Deg);
  const double half = std::atan(0.1) / Deg;
  EXPECT_NEAR(e.Arc1.Start, 360 - half, 1e-9);
  EXPECT_NEAR(e.Arc1.End, 360 + half, 1e-9);
  EXPECT_NEAR(e.AngleAtRef1 / Deg, 2 * half, 1e-9);
  EXPECT_LE(e.AngleAtRef2, Pi);
  // At reference 2 the directions are 174.3 (to 1) and 90 (to the Moon): no wrap.
  EXPECT_NEAR(e.Arc2.Start, 90, 1e-9);
  EXPECT_NEAR(e.Arc2.End, 180 - half, 1e-9);
}

TEST(Evaluate, MeasurementsWithoutAMoonPositionSayWhy) {
  const PolarCoords r1{1, 150 * Deg, 10 * Deg}, r2{1, 152 * Deg, 10 * Deg};
  const double d = AngularDistance(r1.Longitude, r1.Latitude, r2.Longitude, r2.Latitude);
  struct Case {
    const char* Name;
    Circle C1, C2, C3;
    double RefDistance;
    EvaluationOutcome Outcome;
  };
  const Case cases[] = {
      {"same centres", {100, 100, 5}, {100, 100, 9}, {150, 150, 20}, d,
       EvaluationOutcome::SameCentres},
      // A scale too small for the references' true distance: the circles cannot meet.
      {"circles miss", {100, 100, 5}, {300, 100, 5}, {200, 120, 20}, d / 3,
       EvaluationOutcome::CirclesMiss},
  };
  for (const Case& c : cases) {
    const EvaluationState e = ComputeEvaluation(c.C1, c.C2, c.C3, 1, r1, r2, c.RefDistance);
    EXPECT_EQ(e.Outcome, c.Outcome) << c.Name;
    for (Language language : {Language::German, Language::English}) {
      const auto lines = ResultLines(e, "Mars", "Regulus", language, "file");
      ASSERT_GE(lines.size(), 3u);
      EXPECT_EQ(lines.back().Row, 13) << c.Name;
      EXPECT_EQ(lines.back().Colour, LineColour::LightRed);
      EXPECT_NE(lines.back().Text.find("Esc"), std::string::npos);
      for (const ResultLine& line : lines) {
        EXPECT_EQ(line.Text.find("file.txt"), std::string::npos) << "no saved-file line";
      }
    }
  }
  const Case sameCentres = cases[0];
  const auto lines = ResultLines(ComputeEvaluation(sameCentres.C1, sameCentres.C2, sameCentres.C3,
                                                   1, r1, r2, d),
                                 "Mars", "Regulus", Language::English, "file");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Text, "        d(Mars,Regulus) =    0.0 pixel");
  EXPECT_EQ(lines[1].Text, " The circles of the two reference objects have the same centre: the "
                           "scale is undefined.");
}

TEST(Evaluate, MoonOnTheLineBetweenTheReferencesNeverEndsTheProgram) {
  const PolarCoords r1{1, 150 * Deg, 10 * Deg}, r2{1, 152 * Deg, 10 * Deg};
  const double d = AngularDistance(r1.Longitude, r1.Latitude, r2.Longitude, r2.Latitude);
  for (int x3 = 110; x3 <= 290; x3 += 20) {
    const EvaluationState e = ComputeEvaluation({100, 100, 5}, {300, 100, 5}, {x3, 100, 20}, 1,
                                                r1, r2, d);
    if (e.Outcome == EvaluationOutcome::Solved) {
      // The touching point lies on the references' great circle, about where the picture puts it.
      const double along = AngularDistance(e.MoonRA, e.MoonDec, r1.Longitude, r1.Latitude);
      EXPECT_NEAR(along / d, (x3 - 100) / 200.0, 0.01) << x3;
    } else {
      EXPECT_EQ(e.Outcome, EvaluationOutcome::CirclesMiss) << x3;
    }
  }
}

TEST(Evaluate, PixelDistancesCountFullResolutionPixels) {
  const PolarCoords r1{1, 150 * Deg, 10 * Deg}, r2{1, 152 * Deg, 12 * Deg};
  const double d = AngularDistance(r1.Longitude, r1.Latitude, r2.Longitude, r2.Latitude);
  const EvaluationState one = ComputeEvaluation({10, 10, 1}, {40, 50, 1}, {30, 10, 1}, 1, r1, r2, d);
  const EvaluationState four = ComputeEvaluation({10, 10, 1}, {40, 50, 1}, {30, 10, 1}, 4, r1, r2, d);
  EXPECT_DOUBLE_EQ(one.S12, 50.0);
  EXPECT_DOUBLE_EQ(four.S12, 200.0);
  EXPECT_DOUBLE_EQ(four.S13, 80.0);
  EXPECT_DOUBLE_EQ(four.PlateScale * 4, one.PlateScale);
  EXPECT_DOUBLE_EQ(four.MoonRA, one.MoonRA);
}

// Centres kept from passes with pictures placed at opposite ends of the 32-bit range:
// their differences pass 32 bits.
TEST(Evaluate, CentresFurtherApartThanThirtyTwoBits) {
  const PolarCoords r1{1, 150 * Deg, 10 * Deg}, r2{1, 152 * Deg, 10 * Deg};
  const double d = AngularDistance(r1.Longitude, r1.Latitude, r2.Longitude, r2.Latitude);
  const Circle c1{-2147483000, 0, 5}, c2{2147483000, 0, 5}, c3{0, -2147483000, 5};
  const EvaluationState e = ComputeEvaluation(c1, c2, c3, 1, r1, r2, d);
  EXPECT_DOUBLE_EQ(e.S12, 4294966000.0);
  EXPECT_DOUBLE_EQ(e.S13, std::hypot(2147483000.0, 2147483000.0));
  // Reference 2 lies to the right of reference 1, the Moon above their middle.
  EXPECT_NEAR(e.Arc1.Start, 0, 1e-9);
  EXPECT_NEAR(e.Arc1.End, 45, 1e-9);
  EXPECT_NEAR(e.Arc2.Start, 135, 1e-9);
  EXPECT_NEAR(e.Arc2.End, 180, 1e-9);
}

// References whose unit vectors have proportional Y and Z components make the
// elimination degenerate (B = 0): both on the celestial equator, where the elimination
// would have to pivot on another component, or both on the 0h or the 12h meridian. The
// evaluation says there is no intersection instead of dividing by B.
TEST(Evaluate, DegenerateReferencesGiveNoIntersection) {
  struct Case {
    const char* Name;
    PolarCoords Ref1, Ref2;
  };
  const Case cases[] = {
      {"both on the celestial equator", {1, 150 * Deg, 0.0}, {1, 152 * Deg, 0.0}},
      {"both on the 0h meridian", {1, 0.0, 10 * Deg}, {1, 0.0, 12 * Deg}},
      // sin(pi) is not 0: the divisor is a rounding remainder, once taken for a Moon
      // at 270 degrees, declination 0.
      {"both on the 12h meridian", {1, Pi, 10 * Deg}, {1, Pi, 12 * Deg}},
      {"both on the 12h meridian, as 180 x Deg", {1, 180 * Deg, -31 * Deg},
       {1, 180 * Deg, -29 * Deg}},
  };
  for (const Case& c : cases) {
    Measurement m;
    m.Refs[0].Position = c.Ref1;
    m.Refs[1].Position = c.Ref2;
    m.Refs[0].Name = "A";
    m.Refs[1].Name = "B";
    m.At(Target::Ref1) = Circle{100, 100, 5};
    m.At(Target::Ref2) = Circle{300, 100, 5};
    m.At(Target::Moon) = Circle{200, 160, 20};
    const EvaluationState e = Evaluate(m);
    EXPECT_EQ(e.Outcome, EvaluationOutcome::NoIntersection) << c.Name;
    EXPECT_EQ(e.MoonRA, 0.0) << c.Name;
    EXPECT_EQ(e.MoonDec, 0.0) << c.Name;
    // The scale and the distances are there; the Moon's position is not.
    EXPECT_NEAR(e.PlateScale * 200 / Deg, 2.0, 1e-9) << c.Name;
    const auto lines = ResultLines(e, "A", "B", Language::English, "file");
    ASSERT_EQ(lines.size(), 11u) << c.Name;
    EXPECT_EQ(lines[9].Row, 12);
    EXPECT_EQ(lines[9].Text, " The intersection cannot be computed for this placement of the "
                             "reference objects.");
    EXPECT_EQ(lines[10].Text, " There is no position of the moon and no results file; \"Esc\": new input.");
  }
}

// Evaluate reads the three circles by their names, the picture scale and the two
// references of the measurement: the same numbers as the evaluation of those parts.
TEST(Evaluate, TheMeasurementsCirclesScaleAndReferences) {
  Measurement m;
  m.Pic.Scale = 4;
  m.Refs[0].Position = PolarCoords{1, 150 * Deg, 10 * Deg};
  m.Refs[1].Position = PolarCoords{1, 150 * Deg, 11 * Deg};
  // North up, east left: reference 2 (one degree north) 100 displayed pixels above
  // reference 1, the Moon 60 pixels east of reference 1.
  m.At(Target::Ref1) = Circle{200, 300, 5};
  m.At(Target::Ref2) = Circle{200, 200, 5};
  m.At(Target::Moon) = Circle{140, 300, 30};
  const EvaluationState e = Evaluate(m);
  ASSERT_EQ(e.Outcome, EvaluationOutcome::Solved);
  EXPECT_DOUBLE_EQ(e.S12, 400.0);
  EXPECT_NEAR(e.PlateScale / Deg * 60, 0.15, 1e-12);  // arc minutes per full-size pixel
  EXPECT_NEAR(e.MoonDistance1 / Deg, 0.6, 1e-12);
  EXPECT_NEAR(e.MoonDistance2 / Deg, std::hypot(0.6, 1.0), 1e-12);
  EXPECT_EQ(e.SavedCircles, (std::array<std::int32_t, 6>{200, 300, 200, 200, 140, 300}));
  // On the sky: east of the references, with the distances of the picture.
  EXPECT_GT(e.MoonRA, 150 * Deg);
  EXPECT_NEAR(AngularDistance(e.MoonRA, e.MoonDec, 150 * Deg, 10 * Deg), e.MoonDistance1, 1e-9);
  EXPECT_NEAR(AngularDistance(e.MoonRA, e.MoonDec, 150 * Deg, 11 * Deg), e.MoonDistance2, 1e-9);
  EXPECT_NEAR(e.AngleAtRef1 / Deg, 90, 1e-9);
}

}  // namespace
