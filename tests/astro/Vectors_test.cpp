// The numerical ground floor: inverse functions, vectors, rotation and the quadratic.
#include <gtest/gtest.h>

#include <cmath>

#include "astro/Vectors.hpp"

namespace {

// Checks the functions on which the coordinate code rests, with small cases whose results can be
// worked out by hand. The inverse functions are tested at the edges of their domains, and the
// vector operations for the Length field they maintain beside X, Y and Z. Rotation and quadratic
// solving follow, with attention to in-place changes, root order and the flags for special cases.
TEST(InverseFunctions, ExactValuesAndGuards) {
  EXPECT_EQ(ArcSin(1.0), Pi / 2);
  EXPECT_EQ(ArcSin(-1.0), -Pi / 2);
  // The true arc sine is larger by x^3/6, about 2e-23, a few last-place units. Exact equality
  // therefore requires small arguments to be returned unchanged.
  EXPECT_EQ(ArcSin(5e-8), 5e-8);
  EXPECT_NEAR(ArcSin(0.5), Pi / 6, 1e-15);
  EXPECT_EQ(ArcCos(0.0), Pi / 2);
  EXPECT_NEAR(ArcCos(-1.0), Pi, 1e-15);
  EXPECT_NEAR(ArcCos(0.5), Pi / 3, 1e-15);
  // Negative arguments belong in the second quadrant: 2 Pi/3, not -Pi/3.
  EXPECT_NEAR(ArcCos(-0.5), 2 * Pi / 3, 1e-15);
}

TEST(ArcTan2, TableOfCases) {
  struct Case {
    const char* name;
    double y, x, expected;
  };
  const Case cases[] = {
      {"origin", 0, 0, 0},
      {"negative x axis gives +pi", 0, -1, Pi},
      {"negative y axis", -1, 0, -Pi / 2},
      {"positive y axis", 2, 0, Pi / 2},
      {"first quadrant", 1, 1, Pi / 4},
      {"second quadrant", 1, -1, 3 * Pi / 4},
      {"third quadrant", -1, -1, -3 * Pi / 4},
      {"fourth quadrant", -1, 1, -Pi / 4},
      {"steep", 3, 0.001, std::atan2(3, 0.001)},
      {"flat", -0.001, -3, std::atan2(-0.001, -3)},
  };
  for (const auto& c : cases) EXPECT_NEAR(ArcTan2(c.y, c.x), c.expected, 1e-15) << c.name;
}

TEST(Vectors, LengthIsCarriedAsTheOperationsSetIt) {
  Vector zero = MakeVector(0, 0, 0);
  // Normalizing a zero vector sets Length to 1 but leaves the components zero, so Length alone
  // does not prove a direction exists.
  Normalize(zero);
  EXPECT_EQ(zero.Length, 1.0);
  EXPECT_EQ(zero.X, 0.0);

  Vector v = MakeVector(3, 4, 12);
  EXPECT_EQ(v.Length, 13.0);
  ScaleVector(v, -2.0);
  // Length takes the factor's absolute value, 13 times 2, while the components change sign.
  EXPECT_EQ(v.Length, 26.0);
  EXPECT_EQ(v.X, -6.0);
  EXPECT_EQ(v.Z, -24.0);

  // PolarToVector copies the radius, sign and all.
  const Vector negative = PolarToVector(PolarCoords{-2.0, 0.0, 0.0});
  EXPECT_EQ(negative.Length, -2.0);
  EXPECT_EQ(negative.X, -2.0);

  const Vector d = VectorDifference(MakeVector(1, 2, 3), MakeVector(1, 0, 3));
  EXPECT_EQ(d.Length, 2.0);
  EXPECT_EQ(DotProduct(MakeVector(1, 2, 3), MakeVector(4, -5, 6)), 12.0);
}

TEST(Vectors, PolarRoundTripAndLongitudeRange) {
  const PolarCoords p = VectorToPolar(MakeVector(1.0, -1.0, std::sqrt(2.0)));
  // The raw angle is -Pi/4; a full turn is added, giving 7 Pi/4.
  EXPECT_NEAR(p.Longitude, 7 * Pi / 4, 1e-15);
  EXPECT_NEAR(p.Latitude, Pi / 4, 1e-15);
  EXPECT_NEAR(p.Radius, 2.0, 1e-15);
  const Vector back = PolarToVector(p);
  EXPECT_NEAR(back.X, 1.0, 1e-15);
  EXPECT_NEAR(back.Y, -1.0, 1e-15);
  EXPECT_NEAR(back.Z, std::sqrt(2.0), 1e-15);
}

TEST(Rotation, QuarterTurnAboutZ) {
  Vector v = MakeVector(1, 0, 5);
  MatrixTimesVector(RotationAboutZ(Pi / 2), v);
  EXPECT_NEAR(v.X, 0.0, 1e-15);
  EXPECT_NEAR(v.Y, 1.0, 1e-15);
  EXPECT_EQ(v.Z, 5.0);
  EXPECT_NEAR(v.Length, std::sqrt(26.0), 1e-15);
}

TEST(SolveQuadratic, TableOfCases) {
  struct Case {
    const char* name;
    double a, b, c;
    int count;
    double x1, x2;
    bool noRealRoot;
  };
  // Count 0 has two meanings, told apart by NoRealRoot. With one root, X1 and X2 both hold it. For
  // a = -2 the roots must still come out ascending, although dividing by a negative number
  // reverses their order.
  const Case cases[] = {
      {"no equation", 0, 0, 5, 0, 0, 0, false},
      {"linear", 0, 2, -4, 1, 2, 2, false},
      {"two roots, smaller first", 1, -3, 2, 2, 1, 2, false},
      {"two roots, a negative", -2, 6, -4, 2, 1, 2, false},
      {"double root", 1, 2, 1, 1, -1, -1, false},
      {"negative discriminant", 1, 0, 1, 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    const QuadraticRoots r = SolveQuadratic(c.a, c.b, c.c);
    EXPECT_EQ(r.Count, c.count) << c.name;
    EXPECT_EQ(r.NoRealRoot, c.noRealRoot) << c.name;
    if (r.Count > 0) {
      EXPECT_NEAR(r.X1, c.x1, 1e-15) << c.name;
      EXPECT_NEAR(r.X2, c.x2, 1e-15) << c.name;
    }
  }
}

}  // namespace
