// The Moon through the lens: a disc drawn through a lens with 2 % barrel distortion
// about an off-centre optical point, its limb fitted on the picture as it is and in the
// plane of the plate solution from the stars around it. The truth: the pixel where the
// lens shows the Moon's centre direction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "measure/Centring.hpp"
#include "measure/Limb.hpp"
#include "solve/Identification.hpp"
#include "solve/PlateSolution.hpp"
#include "solve/StarList.hpp"
#include "solve/TangentFit.hpp"
#include "tests/measure/SyntheticSky.hpp"
#include "tests/solve/SyntheticField.hpp"

namespace {

using namespace field;

TEST(MoonThroughTheLens, TheLimbFittedInTheSolutionsPlaneFindsTheTrueCentre) {
  const int width = 3000, height = 2000;
  const double scale = 20.0, ra = 1.7, dec = 0.2;
  const double reach = 16 * Degree;
  const solve::Catalogue catalogue = RandomCatalogue(91, ra, dec, reach, int(3.0 * 41253 * (1 - std::cos(reach)) / 2));
  Camera c;
  c.Width = width;
  c.Height = height;
  c.Plate = CentredPlate(width, height, ra, dec, scale, 15.0);
  c.OpticalX = c.Plate.CentreX - 150;
  c.OpticalY = c.Plate.CentreY + 100;
  c.K = DistortionFor(c, -0.02);
  SyntheticPhoto photo;
  photo.Width = width;
  photo.Height = height;
  photo.Plate = c.Plate;
  photo.Lens = [c](const PicturePoint& p) { return Lens(c, p); };
  photo.LensBack = [c](const PicturePoint& p) {
    PicturePoint ideal = p;
    for (int i = 0; i < 8; ++i) {  // each step leaves 3 K r^2 < 0.1 of the error
      const PicturePoint seen = Lens(c, ideal);
      ideal.X += p.X - seen.X;
      ideal.Y += p.Y - seen.Y;
    }
    return ideal;
  };
  photo.LensReachPixels = 40.0;
  for (const solve::CatalogueStar& s : catalogue.Stars) {
    if (solve::SkyDistance(s.Ra, s.Dec, ra, dec) < 12 * Degree) {
      photo.Stars.push_back({s.Ra, s.Dec, 250.0 * std::pow(10.0, -0.4 * (s.Magnitude - 5.5)), 2.6});
    }
  }
  // A large Moon (a telescope's) near a corner, where the lens bends it most.
  const double idealX = 2450, idealY = 1500, radius = 260;
  double mra = 0, mdec = 0;
  SkyAtPixel(c.Plate, idealX, idealY, mra, mdec);
  photo.Moons.push_back(MoonWithPhase(mra, mdec, radius * scale * Arcsecond, 0.85, 0.4));
  std::vector<std::uint8_t> rgb = RenderPhoto(photo);
  std::vector<float> grey(rgb.size() / 3);
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = rgb[3 * i];
  const PicturePoint truth = Lens(c, PicturePoint{idealX, idealY});

  solve::DetectionOptions options;
  options.SaturationLevel = 255.0;
  options.Masks.push_back({truth.X, truth.Y, radius * 1.2 + 30});
  const solve::StarList list = solve::DetectStars(grey.data(), width, height, options);
  solve::IdentificationRequest q;
  q.Width = width;
  q.Height = height;
  q.NearRa = ra;
  q.NearDec = dec;
  q.NearRadius = 2 * Degree;
  q.ScaleLow = 16;
  q.ScaleHigh = 25;
  const auto refs = solve::ReferenceStarsNear(catalogue, ra, dec, 12 * Degree, 99, 2000);
  const solve::Identification id = solve::Identify(list.Stars, refs, q);
  ASSERT_TRUE(id.Solved) << id.Reason;
  const solve::PlateFit fit = solve::FitPlate(list.Stars, refs, id.Matches, width, height, id.CentreRa, id.CentreDec);
  ASSERT_TRUE(fit.Ok);

  const PixelCircle guess{truth.X + 3.0, truth.Y - 2.0, radius * 1.02};
  const PixelRect rect = MoonWindowFor(guess, width, height);
  GreyWindow window;
  window.Left = rect.Left;
  window.Top = rect.Top;
  window.Width = rect.Width;
  window.Height = rect.Height;
  window.PictureWidth = width;
  window.PictureHeight = height;
  window.Saturation = 255.0;
  for (int y = rect.Top; y < rect.Top + rect.Height; ++y)
    for (int x = rect.Left; x < rect.Left + rect.Width; ++x) window.Samples.push_back(grey[std::size_t(y) * width + x]);

  const CentringResult flat = FitMoonLimb(window, guess);
  const CentringResult throughLens = FitMoonLimb(window, guess, solve::SolutionPlaneAbout(fit.Solution, guess.X, guess.Y));
  ASSERT_TRUE(flat.Found());
  ASSERT_TRUE(throughLens.Found());
  const double flatMiss = std::hypot(flat.X - truth.X, flat.Y - truth.Y);
  const double lensMiss = std::hypot(throughLens.X - truth.X, throughLens.Y - truth.Y);
  // On the sky: the solution's place of the fitted centre against the Moon's.
  double sr = 0, sd = 0;
  solve::SolutionPixelToSky(fit.Solution, throughLens.X, throughLens.Y, sr, sd);
  const double skyMiss = solve::SkyDistance(sr, sd, mra, mdec) / Arcsecond;
  std::printf("Moon of radius %.0f px through 2 %% barrel: the limb fitted on the picture %.3f px off, in the "
              "solution's plane %.3f px off (%.2f\" on the sky)\n",
              radius, flatMiss, lensMiss, skyMiss);
  // The bend of the disc is gone but for a tenth of what it was; what is left (0.1 px,
  // 2" here) is the solution's own error in a corner where the Moon hides the stars.
  EXPECT_LT(lensMiss, 0.2);
  EXPECT_LT(lensMiss, 0.1 * flatMiss);
  EXPECT_LT(skyMiss, 3.0);
}

}  // namespace
