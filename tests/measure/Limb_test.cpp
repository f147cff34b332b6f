// The Moon's limb fit against synthetic photographs of a lit sphere: from full Moon to a
// crescent 25 % lit, the bright limb in any direction, rough starting circles, noise,
// blur, JPEG, earthshine, a star at the limb, a soft terminator, and the Moon up to 5
// degrees from the tangent point (the limb fitted on the sky through SkyPlaneAbout).
// Between 97 % and 99.9 % lit the lit side comes from the ephemeris (LitSide): the picture
// alone cannot tell the terminator's sliver from the limb there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "measure/Limb.hpp"
#include "measure/TangentPlane.hpp"
#include "tests/measure/SyntheticSky.hpp"

namespace {

struct MoonCase {
  const char* name;
  double lit;            // fraction of the disc
  double limbAngle;      // degrees: position angle of the bright limb
  double offEast, offNorth;  // degrees: the Moon from the picture's tangent point
  double arcsecPerPixel;
  double startDx, startDy, startScale;  // the rough circle
  double earthshine;
  bool starAtLimb;
  double softness;
  int jpeg;
  double turn;           // degrees
  bool litSideKnown;     // the ephemeris's lit side handed in (BrightLimbInPicture)
  double brightness = 200.0;  // of the lit part above the sky; above 235 it saturates
};

constexpr double MoonAngularRadius = 15.6 / 60.0 * RadiansPerDegree;

// The picture is a 300 x 300 (or larger) crop about the Moon of a plate whose tangent point
// lies (offEast, offNorth) away, so that the gnomonic stretch is that of a wide field.
struct MoonShot {
  SyntheticPhoto photo;
  SyntheticMoon moon;
  std::vector<std::uint8_t> rgb;
  PicturePoint truth;
};

MoonShot Render(const MoonCase& k, std::uint32_t seed) {
  MoonShot s;
  const double radiusPixels = MoonAngularRadius / RadiansPerDegree * 3600.0 / k.arcsecPerPixel;
  const int size = int(2 * (1.9 * radiusPixels + 20));
  s.photo.Width = size;
  s.photo.Height = size;
  const double centreRa = 160.0 * RadiansPerDegree, centreDec = 15.0 * RadiansPerDegree;
  s.photo.Plate = CentredPlate(size, size, centreRa, centreDec, k.arcsecPerPixel, k.turn);
  // The Moon at the offset from the tangent point; then the crop moved onto it.
  double ra = 0.0, dec = 0.0;
  {
    // One pixel is one radian of standard coordinates here: east is -x, north is -y.
    const PlateModel standard = CentredPlate(size, size, centreRa, centreDec, 3600.0 / RadiansPerDegree, 0.0);
    SkyAtPixel(standard, standard.CentreX - std::tan(k.offEast * RadiansPerDegree),
               standard.CentreY - std::tan(k.offNorth * RadiansPerDegree), ra, dec);
  }
  s.moon = MoonWithPhase(ra, dec, MoonAngularRadius, k.lit, k.limbAngle * RadiansPerDegree);
  s.moon.Earthshine = k.earthshine;
  s.moon.TerminatorSoftness = k.softness;
  s.moon.Brightness = k.brightness;
  const PicturePoint at = ProjectToPicture(s.photo.Plate, ra, dec);
  s.photo.Plate.CentreX += size / 2.0 - 0.37 - at.X;
  s.photo.Plate.CentreY += size / 2.0 - 0.81 - at.Y;
  s.photo.Moons.push_back(s.moon);
  if (k.starAtLimb) {
    // A bright star just outside the lit limb.
    const PicturePoint c = ProjectToPicture(s.photo.Plate, ra, dec);
    const double pa = k.limbAngle * RadiansPerDegree, turn = k.turn * RadiansPerDegree;
    // Picture direction of the position angle pa: up is pa = 0 for an unturned picture.
    const double ex = -std::sin(pa), ey = -std::cos(pa);
    const double dx = ex * std::cos(turn) + ey * std::sin(turn), dy = -ex * std::sin(turn) + ey * std::cos(turn);
    SyntheticStar star;
    SkyAtPixel(s.photo.Plate, c.X + dx * (radiusPixels + 4.0) + dy * 5.0, c.Y + dy * (radiusPixels + 4.0) - dx * 5.0,
               star.Ra, star.Dec);
    star.Peak = 240.0;
    star.Fwhm = 2.5;
    s.photo.Stars.push_back(star);
  }
  s.photo.Noise = 2.0;
  s.photo.Blur = 0.7;
  s.photo.JpegQuality = k.jpeg;
  s.photo.Seed = seed;
  s.rgb = RenderPhoto(s.photo);
  s.truth = ProjectToPicture(s.photo.Plate, ra, dec);
  return s;
}

TEST(FitMoonLimb, CentreWithinSixHundredthsOfAPixelFromFullToCrescent) {
  const MoonCase cases[] = {
      // name                 lit   PA   east north "/px  dx    dy   scale  es   star  soft jpeg turn known
      {"full",                1.00,   0,  0.0, 0.0, 30, 5.0,  0.0, 1.00, 0.00, false, 0.0, 85, 0, false},
      {"full, 4.6 deg south", 1.00,   0,  0.0, -4.6, 30, 4.0, -3.0, 1.40, 0.02, false, 0.0, 85, 0, false},
      {"99.7 %, known side",  0.997,  0,  0.0, -4.6, 30, 4.0, -3.0, 1.40, 0.02, false, 0.0, 85, 0, true},
      {"99 %, known side",    0.99,  90,  0.0, 0.0, 30, -3.0, 4.0, 1.40, 0.02, false, 0.0, 85, 0, true},
      {"98 %, known side",    0.98, 300,  3.0, 2.0, 30, 4.0,  2.0, 1.20, 0.00, false, 0.0, 85, 20, true},
      {"95 %",                0.95, 200,  0.0, -4.6, 30, 4.0, -3.0, 1.40, 0.02, false, 0.0, 85, 0, false},
      {"gibbous 90 %",        0.90,  60,  0.0, 0.0, 30, 3.0, -4.0, 1.50, 0.00, false, 0.0, 85, 0, false},
      {"gibbous 75 %",        0.75, 250,  0.0, 0.0, 30, -3.5, 3.5, 1.20, 0.00, false, 0.0, 85, 0, false},
      {"half",                0.50, 120,  0.0, 0.0, 30, 0.0,  5.0, 1.50, 0.00, false, 0.0, 85, 0, false},
      {"crescent 35 %",       0.35, 300,  0.0, 0.0, 30, -5.0, 0.0, 1.00, 0.00, false, 0.0, 85, 0, false},
      {"crescent 25 %",       0.25,  20,  0.0, 0.0, 30, 3.0,  4.0, 1.50, 0.00, false, 0.0, 85, 0, false},
      {"crescent 25 %, known side", 0.25, 20, 0.0, 0.0, 30, 3.0, 4.0, 1.50, 0.00, false, 0.0, 85, 0, true},
      {"crescent 25 %, earthshine", 0.25, 200, 0.0, 0.0, 30, -4.0, -3.0, 1.30, 0.06, false, 0.0, 85, 0, false},
      {"gibbous, earthshine", 0.80,  90,  0.0, 0.0, 30, 2.0,  2.0, 1.40, 0.05, false, 0.0, 85, 0, false},
      {"half, star at limb",  0.55, 160,  0.0, 0.0, 30, 2.0, -3.0, 1.20, 0.00, true,  0.0, 85, 0, false},
      {"crescent, star",      0.30,  45,  0.0, 0.0, 30, -2.0, 2.0, 1.10, 0.03, true,  0.0, 85, 0, false},
      {"soft terminator",     0.65, 330,  0.0, 0.0, 30, 4.0,  3.0, 1.50, 0.00, false, 0.15, 85, 0, false},
      {"4.5 deg east, half",  0.50,  80,  4.5, 0.0, 30, 3.0,  3.0, 1.30, 0.00, false, 0.0, 85, 0, false},
      {"4 deg north, crescent", 0.28, 180, 0.0, 4.0, 30, -3.0, 4.0, 1.50, 0.00, false, 0.0, 85, 0, false},
      {"5 deg off, turned",   0.60, 135,  3.5, -3.5, 30, 4.0, -3.0, 1.40, 0.02, false, 0.0, 85, 37, false},
      {"size 2 start, gibbous", 0.85, 280, -2.5, 2.0, 30, 5.0, 0.0, 1.50, 0.00, false, 0.0, 85, 0, false},
      {"10\"/px, crescent",   0.25, 100,  2.0, 3.0, 10, 5.0, -5.0, 1.50, 0.03, true,  0.0, 85, 12, false},
      {"10\"/px, gibbous",    0.92, 210, -4.0, 1.0, 10, -4.0, 3.0, 1.20, 0.00, false, 0.0, 85, 0, false},
      {"10\"/px, 99.5 %, known", 0.995, 30, 1.0, -2.0, 10, 3.0, 3.0, 1.30, 0.02, false, 0.0, 85, 0, true},
      {"overexposed gibbous", 0.70, 40, 1.0, 1.0, 30, 3.0, -3.0, 1.30, 0.01, false, 0.0, 85, 0, false, 600.0},
      {"overexposed crescent", 0.30, 230, -3.0, 0.0, 30, -4.0, 2.0, 1.40, 0.01, false, 0.0, 85, 0, false, 900.0},
      {"no jpeg, half",       0.50,  10,  0.0, 0.0, 30, 1.0, 1.0, 1.00, 0.00, false, 0.0, 0, 0, false},
      {"circle too small, gibbous", 0.85, 300, 1.0, 0.0, 30, 2.0, -2.0, 0.88, 0.02, false, 0.0, 85, 0, false},
      {"circle too small, crescent", 0.30, 120, 0.0, 2.0, 10, -3.0, 2.0, 0.88, 0.03, false, 0.0, 85, 0, false},
      {"circle too small, full", 1.00, 0, -2.0, 0.0, 10, 2.0, 3.0, 0.88, 0.00, false, 0.0, 85, 0, false},
  };
  int count = 0;
  double largest = 0.0, largestOnPixels = 0.0;
  for (const MoonCase& k : cases) {
    for (std::uint32_t seed = 1; seed <= 2; ++seed) {
      const MoonShot s = Render(k, seed);
      const double radiusPixels = MoonAngularRadius / RadiansPerDegree * 3600.0 / k.arcsecPerPixel;
      const PixelCircle start{std::round(s.truth.X + k.startDx), std::round(s.truth.Y + k.startDy),
                              std::round(radiusPixels * k.startScale)};
      // The fitting plane from a rough plate: the sky at the tangent point, 0.2 % off in scale
      // and half a degree in rotation, as a first solution with rough circles gives it.
      const PlateModel& p = s.photo.Plate;
      const PlateSolution rough = ApproximatePlate(p.CentreRa, p.CentreDec, p.CentreX, p.CentreY,
                                                   k.arcsecPerPixel * 1.002, -k.turn + 0.5);
      const PlaneMapping plane = SkyPlaneAbout(rough, start.X, start.Y);
      const GreyWindow window = CutGreyWindow(s.rgb.data(), s.photo.Width, s.photo.Height, 3,
                                              std::size_t(s.photo.Width) * 3,
                                              MoonWindowFor(start, s.photo.Width, s.photo.Height));
      LitSide lit;
      if (k.litSideKnown) {
        // The Sun seen from the observer is the Sun seen from the Moon to a few arc minutes.
        const PolarCoords sun = VectorToPolar(s.moon.SunFromMoon);
        lit = BrightLimbInPicture(rough, s.moon.Ra, s.moon.Dec, sun.Longitude, sun.Latitude);
        ASSERT_TRUE(lit.Known);
        EXPECT_NEAR(lit.LitFraction, k.lit, 0.003) << k.name;
      }
      const CentringResult r = FitMoonLimb(window, start, plane, lit);
      ASSERT_TRUE(r.Found()) << k.name << ": " << CentringReasonText(r.Reason, 2);
      const double error = std::hypot(r.X - s.truth.X, r.Y - s.truth.Y);
      EXPECT_LT(error, 0.06) << k.name << " seed " << seed << " (lit " << LitFraction(s.moon) << ")";
      // Away from the tangent point the picture's disc is larger by up to sec^2 of the offset.
      // An overexposed limb's blur reaches the half level further out: the disc looks larger.
      const double bloom = k.brightness > 235.0 ? 1.5 : 0.0;
      EXPECT_GT(r.R, radiusPixels * 0.99) << k.name;
      EXPECT_LT(r.R, radiusPixels * 1.01 + bloom) << k.name;
      EXPECT_GT(r.SigmaX, 0.0) << k.name;
      EXPECT_LT(r.SigmaX, 0.06) << k.name;
      largest = std::max(largest, error);
      const CentringResult onPixels = FitMoonLimb(window, start, PlaneMapping(), lit);
      largestOnPixels = std::max(largestOnPixels, std::hypot(onPixels.X - s.truth.X, onPixels.Y - s.truth.Y));
      ++count;
    }
  }
  std::printf("Moon limb: %d cases, largest error %.4f px (fitted on the pixels instead: %.4f px)\n",
              count, largest, largestOnPixels);
}

// From a Moon of 15 px to one larger than the frame, and discs cut by the frame's edge: the
// Moon drawn at a chosen pixel of a plate of the scale that gives it that radius. The start
// circle is 3 px off and 1.3 times too large. Found: within 0.1 px of the truth and its
// radius within 1 %; otherwise the reason.
TEST(FitMoonLimb, FromFifteenPixelsToTheFrameAndCutByIt) {
  struct FramedMoon {
    const char* name;
    int width, height;
    double radius;    // pixels
    double x, y;      // the Moon's centre on the picture
    double lit;       // fraction
    double limbAngle; // degrees: position angle of the bright limb (270: towards +x)
    bool litSideKnown;
    bool found;       // else: not found, for want of limb
  } cases[] = {
      {"15 px",                               240, 200,   15.0, 121.3,  98.6, 0.80, 250, false, true},
      {"15 px, crescent, known side",         240, 200,   15.0, 118.7, 101.2, 0.35,  40, true,  true},
      {"20 px, half",                         240, 200,   20.0, 121.3,  98.6, 0.50, 120, false, true},
      {"250 px",                              900, 800,  250.0, 450.4, 401.7, 0.80, 250, false, true},
      {"450 px, the frame's width",          1000, 1000, 450.0, 499.6, 500.3, 0.80, 250, true,  true},
      {"880 px, a telescope's Moon",         2000, 1900, 880.0, 1000.3, 950.6, 0.80, 250, true,  true},
      {"450 px, beyond the top and bottom",  1200,  800, 450.0, 600.2, 399.7, 0.70, 270, true,  true},
      {"300 px, dark side beyond the left",   900,  700, 300.0, 120.4, 350.2, 0.75, 270, true,  true},
      {"300 px, a third of the lit limb beyond the bottom", 900, 700, 300.0, 430.6, 560.3, 0.80, 245, true, true},
      {"300 px, full, a third beyond the right", 900, 700, 300.0, 700.1, 350.8, 1.00,   0, false, true},
      {"300 px, lit limb beyond the left",    900,  700, 300.0,  60.3, 350.2, 0.60,  90, true,  false},
  };
  double largest = 0.0;
  int count = 0;
  for (const FramedMoon& k : cases) {
    SyntheticPhoto photo;
    photo.Width = k.width;
    photo.Height = k.height;
    const double arcsecPerPixel = MoonAngularRadius / RadiansPerDegree * 3600.0 / k.radius;
    photo.Plate = CentredPlate(k.width, k.height, 160.0 * RadiansPerDegree, 15.0 * RadiansPerDegree, arcsecPerPixel, 0.0);
    double ra = 0.0, dec = 0.0;
    SkyAtPixel(photo.Plate, k.x, k.y, ra, dec);
    const SyntheticMoon moon = MoonWithPhase(ra, dec, MoonAngularRadius, k.lit, k.limbAngle * RadiansPerDegree);
    photo.Moons = {moon};
    photo.Noise = 2.0;
    photo.Blur = 0.7;
    photo.JpegQuality = 85;
    photo.Seed = std::uint32_t(k.radius);
    const std::vector<std::uint8_t> rgb = RenderPhoto(photo);
    const PicturePoint truth = ProjectToPicture(photo.Plate, ra, dec);
    const PixelCircle start{std::round(truth.X + 3.0), std::round(truth.Y - 2.0), std::round(1.3 * k.radius)};
    const PlateModel& p = photo.Plate;
    const PlateSolution plate = ApproximatePlate(p.CentreRa, p.CentreDec, p.CentreX, p.CentreY, arcsecPerPixel, 0.0);
    const GreyWindow window = CutGreyWindow(rgb.data(), k.width, k.height, 3, std::size_t(k.width) * 3,
                                            MoonWindowFor(start, k.width, k.height));
    LitSide lit;
    if (k.litSideKnown) {
      const PolarCoords sun = VectorToPolar(moon.SunFromMoon);
      lit = BrightLimbInPicture(plate, ra, dec, sun.Longitude, sun.Latitude);
    }
    const CentringResult r = FitMoonLimb(window, start, SkyPlaneAbout(plate, start.X, start.Y), lit);
    if (!k.found) {
      EXPECT_FALSE(r.Found()) << k.name;
      EXPECT_TRUE(r.Reason == CentringReason::CutByEdge || r.Reason == CentringReason::NoLimb)
          << k.name << ": " << CentringReasonText(r.Reason, 2);
      continue;
    }
    EXPECT_TRUE(r.Found()) << k.name << ": " << CentringReasonText(r.Reason, 2);
    if (!r.Found()) continue;
    const double error = std::hypot(r.X - truth.X, r.Y - truth.Y);
    EXPECT_LT(error, 0.1) << k.name;
    EXPECT_NEAR(r.R, k.radius, 0.01 * k.radius) << k.name;
    largest = std::max(largest, error);
    ++count;
  }
  std::printf("Moon limb, 15 px to the frame and cut by it: %d found, largest error %.4f px\n", count, largest);
}

}  // namespace
