// Reference centring against synthetic photographs whose truth the tests know: Gaussian
// stars and saturated planets at sub-pixel places, noise, blur, JPEG; and the bad inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "measure/Centring.hpp"
#include "measure/Limb.hpp"
#include "tests/measure/SyntheticSky.hpp"

namespace {

constexpr double ArcsecondsPerPixel = 30.0;

// The rgb bytes hold the photo as it was last rendered. After any change to photo, RenderPhoto has
// to run again, because the helpers below take the size from photo but the pixels from rgb.
struct Shot {
  SyntheticPhoto photo;
  std::vector<std::uint8_t> rgb;
};

// A small picture about RA 10h, Dec +12 deg.
SyntheticPhoto SmallPhoto(int width, int height) {
  // Only size and plate are set here; noise, blur, seed and JPEG quality keep the defaults of
  // SyntheticPhoto until a test overrides them, which has to happen before rendering.
  SyntheticPhoto p;
  p.Width = width;
  p.Height = height;
  p.Plate = CentredPlate(width, height, 150.0 * RadiansPerDegree, 12.0 * RadiansPerDegree,
                         ArcsecondsPerPixel, 0.0);
  return p;
}

GreyWindow WindowOf(const Shot& s, const PixelRect& rect) {
  // Three channels in rows without padding, so a row is Width * 3 samples long.
  return CutGreyWindow(s.rgb.data(), s.photo.Width, s.photo.Height, 3,
                       std::size_t(s.photo.Width) * 3, rect);
}

CentringResult Centre(const Shot& s, const PixelCircle& c) {
  // The one circle serves twice: it chooses the window to cut and is the starting point of the
  // centring. The result is in coordinates of the whole picture, not of the window, so tests can
  // compare it directly with the projected truth.
  return CentreReference(WindowOf(s, ReferenceWindowFor(c, s.photo.Width, s.photo.Height)), c);
}

// Here x and y are the star's place in picture pixels, snr is the height of the blurred peak over
// the noise, and jpeg is the quality, with 0 for no JPEG step.
struct StarCase {
  const char* name;
  double fwhm, snr, x, y;
  int jpeg;
};

TEST(CentreReference, GaussianStarsWithinFiveHundredthsOfAPixel) {
  const StarCase cases[] = {
      {"fwhm 2, S/N 50", 2.0, 50, 80.00, 80.00, 0},   {"fwhm 2, S/N 50, off", 2.0, 50, 80.37, 79.71, 0},
      {"fwhm 2, S/N 200", 2.0, 200, 80.50, 80.25, 0}, {"fwhm 3, S/N 50", 3.0, 50, 79.83, 80.42, 0},
      {"fwhm 3, S/N 100", 3.0, 100, 80.12, 80.61, 0}, {"fwhm 4, S/N 50", 4.0, 50, 80.45, 79.55, 0},
      {"fwhm 4, S/N 500", 4.0, 500, 80.91, 80.08, 0}, {"fwhm 2, jpeg", 2.0, 60, 80.23, 80.77, 85},
      {"fwhm 3, jpeg", 3.0, 80, 79.66, 80.31, 85},    {"fwhm 4, jpeg", 4.0, 100, 80.05, 79.38, 85},
  };
  int count = 0;
  double largest = 0.0;
  for (const StarCase& k : cases) {
    // Each case is repeated with four noise patterns, so 10 cases give 40 fits.
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
      Shot s;
      s.photo = SmallPhoto(160, 160);
      s.photo.Seed = seed;
      s.photo.JpegQuality = k.jpeg;
      s.photo.Noise = 2.0;
      // Blurring adds the variances and keeps the light, so the peak drops by sigma² / (sigma² +
      // blur²); the peak set below is raised by the inverse. For example, FWHM 2 has sigma² of
      // about 0.72; with a blur of 0.8 the factor is (0.72 + 0.64) / 0.72, about 1.89. S/N 50 at
      // noise 2 then needs a drawn peak of about 189 to leave 100 after the blur.
      const double sigma = k.fwhm / FwhmPerSigma, blur = s.photo.Blur;
      SyntheticStar star;
      SkyAtPixel(s.photo.Plate, k.x, k.y, star.Ra, star.Dec);
      star.Fwhm = k.fwhm;
      // The blurred profile's peak is S/N times the noise.
      star.Peak = k.snr * s.photo.Noise * (sigma * sigma + blur * blur) / (sigma * sigma);
      s.photo.Stars.push_back(star);
      s.rgb = RenderPhoto(s.photo);
      // The truth is the stored sky place projected back through the same plate, so the comparison
      // is made in picture pixels.
      const PicturePoint truth = ProjectToPicture(s.photo.Plate, star.Ra, star.Dec);
      // A rough circle: a pixel or two off, somewhat too large.
      const PixelCircle start{std::round(truth.X + 1.4), std::round(truth.Y - 1.2), 1.5 * k.fwhm};
      // For a star at (80.37, 79.71) this gives round(81.77) = 82 and round(78.51) = 79, about 1.8
      // pixels away. Handing the start back unchanged would therefore miss the 0.05 limit by far.
      const CentringResult r = Centre(s, start);
      // A fatal check, since the numbers below mean nothing without a centre; it ends the whole
      // test, not just this case.
      ASSERT_TRUE(r.Found()) << k.name << ": " << CentringReasonText(r.Reason, 2);
      const double error = std::hypot(r.X - truth.X, r.Y - truth.Y);
      EXPECT_LT(error, 0.05) << k.name << " seed " << seed;
      EXPECT_GT(r.SigmaX, 0.0);
      EXPECT_LT(r.SigmaX, 0.05) << k.name;
      // The radius only has to be of the star's order: for FWHM 4 anything between 2 and 10 pixels
      // passes.
      EXPECT_GT(r.R, 0.5 * k.fwhm) << k.name;
      EXPECT_LT(r.R, 2.5 * k.fwhm) << k.name;
      largest = std::max(largest, error);
      ++count;
    }
  }
  std::printf("reference stars: %d cases, largest error %.4f px\n", count, largest);
}

TEST(CentreReference, SaturatedPlanetsAtTheCentreOfTheirPlateau) {
  // Samples of 8 bits end at 255, so a brightness well above that leaves a flat top with no peak
  // to fit. The last case, at 150, stays below it and covers the unsaturated planet.
  struct PlanetCase {
    const char* name;
    double radius, brightness, x, y;
    int jpeg;
  } cases[] = {
      {"r 2.5 saturated", 2.5, 600, 80.30, 80.60, 0},  {"r 4 saturated", 4.0, 900, 79.55, 80.15, 0},
      {"r 6 saturated", 6.0, 2000, 80.72, 79.81, 0},   {"r 4 jpeg", 4.0, 900, 80.18, 80.44, 85},
      {"r 8 jpeg", 8.0, 1500, 79.93, 80.57, 85},       {"r 3 not saturated", 3.0, 150, 80.41, 79.62, 0},
  };
  int count = 0;
  double largest = 0.0;
  for (const PlanetCase& k : cases) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
      Shot s;
      s.photo = SmallPhoto(160, 160);
      s.photo.Seed = seed;
      s.photo.JpegQuality = k.jpeg;
      SyntheticPlanet planet;
      SkyAtPixel(s.photo.Plate, k.x, k.y, planet.Ra, planet.Dec);
      planet.RadiusPixels = k.radius;
      planet.Brightness = k.brightness;
      s.photo.Planets.push_back(planet);
      s.rgb = RenderPhoto(s.photo);
      const PicturePoint truth = ProjectToPicture(s.photo.Plate, planet.Ra, planet.Dec);
      // For the smallest planet, radius 2.5 at (80.30, 80.60), the start is (78, 82) with radius
      // 5.5. Its centre is about 2.7 pixels off and so outside the disc, yet the circle still
      // encloses the whole planet.
      const PixelCircle start{std::round(truth.X - 2.0), std::round(truth.Y + 1.0), k.radius + 3.0};
      const CentringResult r = Centre(s, start);
      ASSERT_TRUE(r.Found()) << k.name << ": " << CentringReasonText(r.Reason, 2);
      const double error = std::hypot(r.X - truth.X, r.Y - truth.Y);
      EXPECT_LT(error, 0.05) << k.name << " seed " << seed;
      // The visible disc: the plateau and the blurred rim down to the noise.
      EXPECT_GT(r.R, k.radius - 0.5) << k.name;
      // The start radius is the true one plus 3, so a radius returned unchanged fails here. For
      // radius 4 the accepted range is 3.5 to 6.5.
      EXPECT_LT(r.R, k.radius + 2.5) << k.name;
      largest = std::max(largest, error);
      ++count;
    }
  }
  std::printf("reference planets: %d cases, largest error %.4f px\n", count, largest);
}

// A saturated disc anywhere within its pixel: its flat top sampled on the pixel grid moves
// the centroid by the disc's place in the pixel, so the places are swept (a blur of 0.8
// pixel sigma, as seeing and optics give a small planet; JPEG at one column of places).
TEST(CentreReference, SaturatedPlanetsAtAnyPlaceWithinTheirPixel) {
  // The last size, at 260, is barely above the 8-bit limit, while the others are clearly over it.
  const struct {
    double radius, brightness;
  } sizes[] = {{2.0, 300}, {2.5, 600}, {3.5, 900}, {5.0, 1500}, {4.0, 260}};
  int count = 0;
  double largest = 0.0;
  for (const auto& size : sizes) {
    // Steps of 0.15 in x reach +0.90 and steps of 0.25 in y reach +0.75, so the sweep stops short
    // of the next pixel, where the places would repeat. Five sizes at 28 places make 140 pictures.
    for (int i = 0; i < 7; ++i) {
      for (int j = 0; j < 4; ++j) {
        Shot s;
        s.photo = SmallPhoto(160, 160);
        s.photo.Blur = 0.8;
        // The count grows after each finished picture, so every picture gets its own noise seed,
        // and the seeds are the same on each run.
        s.photo.Seed = std::uint32_t(count + 1);
        s.photo.JpegQuality = i == 2 ? 85 : 0;
        SyntheticPlanet planet;
        SkyAtPixel(s.photo.Plate, 80.0 + 0.15 * i, 80.0 + 0.25 * j, planet.Ra, planet.Dec);
        planet.RadiusPixels = size.radius;
        planet.Brightness = size.brightness;
        s.photo.Planets.push_back(planet);
        s.rgb = RenderPhoto(s.photo);
        const PicturePoint truth = ProjectToPicture(s.photo.Plate, planet.Ra, planet.Dec);
        const PixelCircle start{std::round(truth.X + 1.0), std::round(truth.Y + 1.0), size.radius + 3.0};
        const CentringResult r = Centre(s, start);
        ASSERT_TRUE(r.Found()) << size.radius << " at " << i << ", " << j;
        const double error = std::hypot(r.X - truth.X, r.Y - truth.Y);
        EXPECT_LT(error, 0.05) << "radius " << size.radius << " at +" << 0.15 * i << ", +" << 0.25 * j;
        largest = std::max(largest, error);
        ++count;
      }
    }
  }
  std::printf("saturated planets across their pixel: %d cases, largest error %.4f px\n", count, largest);
}

// Any bit depth: the same photograph as 16-bit grey samples (times 257) gives the same
// centres and radii as its 8-bit RGB form, for a star, a saturated planet and the Moon.
TEST(Centring, SixteenBitSamplesGiveTheSameCentres) {
  Shot s;
  s.photo = SmallPhoto(400, 300);
  s.photo.JpegQuality = 85;
  SyntheticStar star;
  SkyAtPixel(s.photo.Plate, 60.3, 70.6, star.Ra, star.Dec);
  SyntheticPlanet planet;
  SkyAtPixel(s.photo.Plate, 340.2, 60.7, planet.Ra, planet.Dec);
  planet.Brightness = 900.0;
  double moonRa = 0.0, moonDec = 0.0;
  SkyAtPixel(s.photo.Plate, 200.4, 170.1, moonRa, moonDec);
  s.photo.Stars = {star};
  s.photo.Planets = {planet};
  s.photo.Moons = {MoonWithPhase(moonRa, moonDec, 15.6 / 60.0 * RadiansPerDegree, 0.6, 1.0)};
  s.rgb = RenderPhoto(s.photo);
  // One grey sample for each RGB triple.
  std::vector<std::uint16_t> grey(s.rgb.size() / 3);
  // The factor 257 maps 0 to 0 and 255 to 65535, the full 16-bit range. Only the red byte is
  // taken, so the comparison relies on the three channels being equal; the luma weights add up to
  // 1 and then give that same value.
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = std::uint16_t(257 * s.rgb[3 * i]);
  // The row length is Width although each sample has two bytes: it is counted in samples, not
  // bytes.
  const auto deep = [&](const PixelRect& rect) {
    return CutGreyWindow(grey.data(), s.photo.Width, s.photo.Height, 1, std::size_t(s.photo.Width), rect);
  };
  // The order matters: the loop sends the first two, star and planet, to the reference centring
  // and the third, the Moon, to the limb fit.
  const PixelCircle circles[3] = {{61, 72, 5}, {338, 61, 8}, {203, 168, 40}};
  for (int i = 0; i < 3; ++i) {
    const PixelCircle& c = circles[i];
    const int w = s.photo.Width, h = s.photo.Height;
    const CentringResult eight = i < 2 ? CentreReference(WindowOf(s, ReferenceWindowFor(c, w, h)), c)
                                       : FitMoonLimb(WindowOf(s, MoonWindowFor(c, w, h)), c);
    const CentringResult sixteen = i < 2 ? CentreReference(deep(ReferenceWindowFor(c, w, h)), c)
                                         : FitMoonLimb(deep(MoonWindowFor(c, w, h)), c);
    ASSERT_TRUE(eight.Found() && sixteen.Found()) << i;
    // This checks agreement between the two depths, not accuracy, so the tolerance is fifty times
    // tighter than the 0.05 pixel allowed against the truth.
    EXPECT_NEAR(sixteen.X, eight.X, 1e-3) << i;
    EXPECT_NEAR(sixteen.Y, eight.Y, 1e-3) << i;
    EXPECT_NEAR(sixteen.R, eight.R, 1e-3) << i;
  }
}

// Bad input: a reason and no centre, from both the reference and the Moon centring.
TEST(Centring, BadInputGivesItsReasonAndNoCentre) {
  Shot flat;
  flat.photo = SmallPhoto(120, 100);
  flat.photo.Noise = 0.0;
  flat.rgb = RenderPhoto(flat.photo);

  Shot noise;
  noise.photo = SmallPhoto(120, 100);
  noise.photo.Noise = 3.0;
  noise.photo.JpegQuality = 85;
  noise.rgb = RenderPhoto(noise.photo);

  // The copy brings along the noise settings and also the old pixels, so it must be rendered again
  // once the star is added.
  Shot edge = noise;  // a star cut by the left edge
  SyntheticStar star;
  SkyAtPixel(edge.photo.Plate, 0.6, 50.0, star.Ra, star.Dec);
  star.Peak = 150.0;
  edge.photo.Stars = {star};
  edge.rgb = RenderPhoto(edge.photo);

  // The planet's radius is 30 and the circle tried on it has radius 6 about the same centre, so
  // the rim is 24 pixels beyond the circle.
  Shot burnt = noise;  // a planet far larger than the circle, saturated all over it
  SyntheticPlanet planet;
  SkyAtPixel(burnt.photo.Plate, 60.0, 50.0, planet.Ra, planet.Dec);
  planet.RadiusPixels = 30.0;
  planet.Brightness = 1000.0;
  burnt.photo.Planets = {planet};
  burnt.rgb = RenderPhoto(burnt.photo);

  // Each case holds a pointer to one of the shots above, which must outlive the table. The two
  // expected reasons differ only for the star at the edge: its circle reaches from x = -1 to 7,
  // which the reference centring reports as cut, while the Moon fit finds no limb.
  struct BadCase {
    const char* name;
    const Shot* shot;
    PixelCircle circle;
    CentringReason reference, moon;
  } cases[] = {
      {"radius 0", &noise, {60, 50, 0}, CentringReason::RadiusNotPositive, CentringReason::RadiusNotPositive},
      {"radius -4", &noise, {60, 50, -4}, CentringReason::RadiusNotPositive, CentringReason::RadiusNotPositive},
      {"left of the picture", &noise, {-20, 50, 5}, CentringReason::OutsidePicture, CentringReason::OutsidePicture},
      {"below the picture", &noise, {60, 140, 5}, CentringReason::OutsidePicture, CentringReason::OutsidePicture},
      {"flat picture", &flat, {60, 50, 8}, CentringReason::FlatWindow, CentringReason::FlatWindow},
      {"pure noise", &noise, {60, 50, 8}, CentringReason::NothingAboveNoise, CentringReason::NothingAboveNoise},
      {"pure noise, big circle", &noise, {60, 50, 30}, CentringReason::NothingAboveNoise, CentringReason::NothingAboveNoise},
      {"saturated only", &burnt, {60, 50, 6}, CentringReason::SaturatedOnly, CentringReason::SaturatedOnly},
      {"star cut by the edge", &edge, {3, 50, 4}, CentringReason::CutByEdge, CentringReason::NoLimb},
  };
  for (const BadCase& k : cases) {
    const Shot& s = *k.shot;
    // The window is cut before the circle is judged, so the window functions must also cope with a
    // zero or negative radius and with circles wholly off the picture.
    const CentringResult r = Centre(s, k.circle);
    EXPECT_EQ(r.Reason, k.reference) << k.name << ": " << CentringReasonText(r.Reason, 2);
    EXPECT_FALSE(r.Found()) << k.name;
    // Exactly zero, so that a failed centring never hands back the start circle or a half-finished
    // centre.
    EXPECT_EQ(r.X, 0.0) << k.name;
    EXPECT_EQ(r.Y, 0.0) << k.name;
    const CentringResult m =
        FitMoonLimb(WindowOf(s, MoonWindowFor(k.circle, s.photo.Width, s.photo.Height)), k.circle);
    EXPECT_EQ(m.Reason, k.moon) << k.name << " (Moon): " << CentringReasonText(m.Reason, 2);
    EXPECT_FALSE(m.Found()) << k.name;
    EXPECT_EQ(m.X, 0.0) << k.name;
  }
}

TEST(Centring, ReasonsHaveTextsInBothLanguages) {
  // The loop relies on the reasons being numbered without gaps from Found to LibraryFailed. A
  // reason added between them is covered by itself; one added after LibraryFailed is not, unless
  // this bound moves too. Language 1 is German and 2 is English.
  for (int reason = int(CentringReason::Found); reason <= int(CentringReason::LibraryFailed); ++reason) {
    const std::string german = CentringReasonText(CentringReason(reason), 1);
    const std::string english = CentringReasonText(CentringReason(reason), 2);
    EXPECT_FALSE(german.empty());
    EXPECT_FALSE(english.empty());
    EXPECT_NE(german, english);
  }
}

// The window's grey values are the luma 0.299 R + 0.587 G + 0.114 B of each pixel (summed
// in that order in double, then rounded to float), for 3 and 4 channels of 8 bits, and the
// window is clipped to the picture.
TEST(Centring, WindowsHoldTheLumaOfEachPixel) {
  const int width = 64, height = 48;
  for (int channels : {3, 4}) {
    std::vector<std::uint8_t> picture(std::size_t(width) * height * channels);
    std::uint32_t seed = 12345u;
    for (std::uint8_t& v : picture) {
      // The unsigned product wraps at 32 bits by definition, and the fixed seed gives the same
      // picture on each run. The top byte is used because the low bits of such a generator repeat
      // quickly. A fourth channel is filled as well, so a luma that took it in would show up.
      seed = seed * 1664525u + 1013904223u;
      v = std::uint8_t(seed >> 24);
    }
    // Every red, green and blue value somewhere: the first 256 pixels step through them.
    for (int i = 0; i < 256; ++i) {
      picture[std::size_t(i) * channels + 0] = std::uint8_t(i);
      picture[std::size_t(i) * channels + 1] = std::uint8_t(255 - i);
      // As 7 is odd, i * 7 modulo 256 takes each value from 0 to 255 exactly once.
      picture[std::size_t(i) * channels + 2] = std::uint8_t((i * 7) & 255);
    }
    // Clipping moves the corner and shrinks the size together. From x = 50 only 64 - 50 = 14
    // columns remain; a window starting at -6 with width 10 ends at column 4, so it becomes 4 wide
    // from 0.
    const struct {
      const char* name;
      PixelRect rect, expected;
    } cases[] = {
        {"whole picture", {0, 0, width, height}, {0, 0, width, height}},
        {"inside", {5, 7, 20, 11}, {5, 7, 20, 11}},
        {"past the right and bottom", {50, 40, 30, 30}, {50, 40, 14, 8}},
        {"past the left and top", {-6, -3, 10, 9}, {0, 0, 4, 6}},
    };
    for (const auto& k : cases) {
      const GreyWindow w = CutGreyWindow(picture.data(), width, height, channels,
                                         std::size_t(width) * channels, k.rect);
      // Fatal, because the loop below uses the window's corner and size to address the picture,
      // and wrong ones could read outside it.
      ASSERT_EQ(w.Left, k.expected.Left) << k.name;
      ASSERT_EQ(w.Top, k.expected.Top) << k.name;
      ASSERT_EQ(w.Width, k.expected.Width) << k.name;
      ASSERT_EQ(w.Height, k.expected.Height) << k.name;
      // Differences are counted and reported once, rather than as one failure for each of up to
      // 3072 pixels.
      int differ = 0;
      for (int y = 0; y < w.Height; ++y) {
        for (int x = 0; x < w.Width; ++x) {
          // The window's own x and y are moved back to the picture: the first pixel of the window
          // at (50, 40) is number 40 * 64 + 50 = 2610, at byte 7830 for three channels.
          const std::uint8_t* p = picture.data() + (std::size_t(w.Top + y) * width + (w.Left + x)) * channels;
          const float luma = float(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
          // Compared without a tolerance, so a sum in float or in another order can fail here
          // through its last bit alone.
          if (w.Samples[std::size_t(y) * w.Width + x] != luma) ++differ;
        }
      }
      EXPECT_EQ(differ, 0) << k.name << ", " << channels << " channels";
    }
  }
}

}  // namespace
