// The identification and the plate fit on star lists of synthetic fields: the true sky
// through a camera with a real lens, measured against that truth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "solve/Identification.hpp"
#include "solve/PlateSolution.hpp"
#include "solve/TangentFit.hpp"
#include "tests/solve/SyntheticField.hpp"

namespace {

using namespace field;

// One synthetic frame and what the solver is told of it. The fields down to OpticalDy shape the
// camera, NearOffsetDegrees makes the centre hint wrong by a known amount, and the rest set the
// stars and the anchor.
struct FieldCase {
  const char* Name;
  int Width, Height;
  double Scale;          // arc seconds per pixel
  double TurnDegrees;
  bool Mirrored;
  // A fraction, positive for pincushion and negative for barrel: -0.02 is a barrel of 2 %.
  double Distortion;     // at the farthest corner
  double OpticalDx, OpticalDy;  // optical centre from the frame's centre, pixels
  double NearOffsetDegrees;     // the hint's distance from the true centre
  double Faintest;              // of the random catalogue
  double DetectedLimit;         // magnitude
  bool UseAnchor;
};

const FieldCase Fields[] = {
    {"24MP_4as_ideal", 6000, 4000, 4.0, 23.0, false, 0.0, 0, 0, 2.0, 9.0, 9.0, false},
    {"24MP_4as_pincushion", 6000, 4000, 4.0, 118.0, false, 0.005, 250, -180, 2.5, 9.0, 9.0, false},
    {"24MP_4as_pincushion_mirrored", 6000, 4000, 4.0, -40.0, true, 0.005, -300, 200, 1.0, 9.0, 9.0, false},
    {"6MP_20as_barrel", 3000, 2000, 20.0, 200.0, false, -0.02, 120, 90, 3.0, 9.0, 8.0, false},
    {"6MP_20as_pincushion", 3000, 2000, 20.0, 75.0, false, 0.005, 0, 0, 3.0, 9.0, 8.0, false},
    {"35deg_wide_barrel", 6000, 4000, 21.0, 10.0, false, -0.025, 200, 100, 3.0, 9.0, 6.5, false},
    {"1deg_narrow", 3000, 2000, 1.4, 300.0, false, 0.0, 0, 0, 0.5, 12.0, 12.0, false},
    {"few_stars_with_anchor", 6000, 4000, 1.2, 33.0, false, 0.0, 0, 0, 0.0, 9.0, 9.0, true},
};

class OnField : public ::testing::TestWithParam<FieldCase> {};

// The camera c is the truth: Detect draws the star list through it, Identify gets only that list,
// the reference stars and loose hints, and FitPlate turns the matches into a solution. The truth
// is used again only to judge the matches and the solution.
TEST_P(OnField, IdentifiesTheStarsAndFitsTheLens) {
  const FieldCase& f = GetParam();
  const double ra = 1.3, dec = 0.35;
  const double fieldDiagonal = std::hypot(f.Width, f.Height) * f.Scale * Arcsecond;
  // Three stars per square degree down to magnitude 9, and 10^0.5 times as many for each magnitude
  // fainter, over the cap's share of the sky's 41253 square degrees. At 4"/px the diagonal is 8
  // degrees, so the cap has a radius of 14 degrees and about 1840 stars.
  const int count = int(3.0 * std::pow(10.0, 0.5 * (f.Faintest - 9.0)) * 41253.0 *
                        (1.0 - std::cos(fieldDiagonal + 6 * Degree)) / 2.0);
  const solve::Catalogue catalogue = RandomCatalogue(17, ra, dec, fieldDiagonal + 6 * Degree, count, 0.5, f.Faintest);

  Camera c;
  c.Width = f.Width;
  c.Height = f.Height;
  c.Mirrored = f.Mirrored;
  c.Plate.CentreRa = ra;
  c.Plate.CentreDec = dec;
  c.Plate.CentreX = (f.Width - 1) / 2.0;
  c.Plate.CentreY = (f.Height - 1) / 2.0;
  c.Plate.PixelsPerRadian = 1.0 / (f.Scale * Arcsecond);
  c.Plate.Turn = f.TurnDegrees * Degree;
  c.OpticalX = c.Plate.CentreX + f.OpticalDx;
  c.OpticalY = c.Plate.CentreY + f.OpticalDy;
  // DistortionFor works from the camera as it stands, so the size, scale and optical centre are
  // set before this.
  c.K = DistortionFor(c, f.Distortion);
  DetectionPlan plan;
  plan.MagnitudeLimit = f.DetectedLimit;
  const Detections seen = Detect(catalogue, c, plan);

  solve::IdentificationRequest q;
  q.Width = f.Width;
  q.Height = f.Height;
  // The hint: the true centre moved north-east by the case's offset.
  q.NearRa = ra + f.NearOffsetDegrees * Degree / std::sqrt(2.0) / std::cos(dec);
  q.NearDec = dec + f.NearOffsetDegrees * Degree / std::sqrt(2.0);
  // One degree more than the hint's error, so the true centre lies inside the circle searched.
  q.NearRadius = (f.NearOffsetDegrees + 1.0) * Degree;
  q.ScaleLow = f.Scale * 0.8;
  q.ScaleHigh = f.Scale * 1.25;
  std::vector<solve::DetectedStar> stars = seen.Stars;
  std::vector<int> truth = seen.Truth;
  if (f.UseAnchor) {
    // Six stars only, and the Moon's anchor at a pixel away from the centre.
    stars.resize(std::min<std::size_t>(stars.size(), 6));
    // truth[i] belongs to stars[i], so both lists are cut to the same length.
    truth.resize(stars.size());
    solve::MoonAnchor a;
    a.X = 1500.0;
    a.Y = 2600.0;
    SkyAt(c, a.X, a.Y, a.Ra, a.Dec);
    q.Anchor = a;
    q.NearRa = a.Ra;
    q.NearDec = a.Dec;
    // The hint is now the anchor's place, not the frame's centre. The centre can be half a
    // diagonal away from a pixel of the frame, taken at the largest scale allowed: 3606 px at
    // 1.5"/px is 1.5 degrees.
    q.NearRadius = 0.5 * std::hypot(f.Width, f.Height) * q.ScaleHigh * Arcsecond;
  }
  ASSERT_GE(stars.size(), 6u);
  // Reaches the corners of a frame centred on the rim of the hint's circle at the largest scale.
  // For the first case that is 3 degrees plus 3606 px at 5"/px, 8 degrees in all.
  const double searchRadius = q.NearRadius + 0.5 * std::hypot(f.Width, f.Height) * q.ScaleHigh * Arcsecond;
  const std::vector<solve::ReferenceStar> refs =
      solve::ReferenceStarsNear(catalogue, q.NearRa, q.NearDec, searchRadius, 99.0, 2000.0);

  const solve::Identification id = solve::Identify(stars, refs, q);
  ASSERT_TRUE(id.Solved) << id.Reason;
  EXPECT_EQ(id.Mirrored, f.Mirrored);
  EXPECT_GE(id.LogOdds, solve::AcceptedLogOdds);
  int wrong = 0;
  for (const solve::StarMatch& m : id.Matches) {
    const int trueIndex = truth[m.Detected];
    // truth holds indices into the catalogue, while m.Reference counts in refs, a selection from
    // it. The two are therefore compared by the star's name, "S" and its catalogue index. A
    // negative truth is a detection without a star, so a match to it is wrong too.
    if (trueIndex < 0 || refs[m.Reference].Name != "S" + std::to_string(trueIndex)) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "false identifications among " << id.Matches.size();

  const solve::PlateFit fit =
      solve::FitPlate(stars, refs, id.Matches, f.Width, f.Height, id.CentreRa, id.CentreDec);
  ASSERT_TRUE(fit.Ok) << fit.Problem;
  const solve::PlateSolution& s = fit.Solution;
  // The solution against the true sky over the frame.
  double sum = 0.0, worst = 0.0;
  int points = 0;
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 6; ++j) {
      const double x = (f.Width - 1) * i / 8.0, y = (f.Height - 1) * j / 6.0;
      double tr = 0, td = 0, sr = 0, sd = 0;
      SkyAt(c, x, y, tr, td);
      solve::SolutionPixelToSky(s, x, y, sr, sd);
      const double miss = solve::SkyDistance(tr, td, sr, sd) / Arcsecond;
      sum += miss * miss;
      worst = std::max(worst, miss);
      ++points;
      double bx = 0, by = 0;
      // The way back starts from the solution's own sky place, not the true one, so this tests
      // that the two directions agree whatever the fit's error is.
      ASSERT_TRUE(solve::SolutionSkyToPixel(s, sr, sd, bx, by));
      EXPECT_LT(std::hypot(bx - x, by - y), 0.01) << "the way back at " << x << ", " << y;
    }
  const double rms = std::sqrt(sum / points);
  // Stars brighter than 7 on the frame: how many were identified.
  int bright = 0, brightFound = 0;
  for (std::size_t d = 0; d < stars.size(); ++d) {
    // The test for a negative index comes first, as it guards the look-up in the catalogue.
    if (truth[d] < 0 || catalogue.Stars[truth[d]].Magnitude >= 7.0) continue;
    ++bright;
    for (const solve::StarMatch& m : id.Matches) brightFound += m.Detected == int(d);
  }
  std::printf("%s: %zu of %zu detected matched, SIP order %d, rms %.3f\" over the stars, over the frame "
              "rms %.3f\" max %.3f\", log odds %.0f, %d candidates\n",
              f.Name, id.Matches.size(), stars.size(), s.SipOrder, s.RmsArcsec, rms, worst, id.LogOdds,
              id.Candidates);
  EXPECT_LT(rms, 1.0);
  if (!f.UseAnchor && bright > 0) {
    EXPECT_GE(brightFound, 0.8 * bright);
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, OnField, ::testing::ValuesIn(Fields),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
