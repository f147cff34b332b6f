// The solver never guesses: star lists that have no true placing in the area searched
// give no solution (never a false one), and true fields with stars taken away and false
// ones added still solve right.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "solve/Identification.hpp"
#include "solve/TangentFit.hpp"
#include "tests/solve/SyntheticField.hpp"

namespace {

using namespace field;

constexpr int Width = 3000, Height = 2000;
constexpr double Scale = 12.0;  // arc seconds per pixel: a 10 x 6.7 degree field

Camera CameraAt(double ra, double dec, double turn, bool mirrored, double distortion) {
  Camera c;
  c.Width = Width;
  c.Height = Height;
  c.Mirrored = mirrored;
  c.Plate.CentreRa = ra;
  c.Plate.CentreDec = dec;
  c.Plate.CentreX = (Width - 1) / 2.0;
  c.Plate.CentreY = (Height - 1) / 2.0;
  c.Plate.PixelsPerRadian = 1.0 / (Scale * Arcsecond);
  c.Plate.Turn = turn;
  c.OpticalX = c.Plate.CentreX + 80;
  c.OpticalY = c.Plate.CentreY - 60;
  c.K = DistortionFor(c, distortion);
  return c;
}

solve::IdentificationRequest Request(double ra, double dec, double radius) {
  solve::IdentificationRequest q;
  q.Width = Width;
  q.Height = Height;
  q.NearRa = ra;
  q.NearDec = dec;
  q.NearRadius = radius;
  q.ScaleLow = Scale * 0.8;
  q.ScaleHigh = Scale * 1.25;
  return q;
}

std::vector<solve::ReferenceStar> References(const solve::Catalogue& catalogue, const solve::IdentificationRequest& q) {
  const double reach = q.NearRadius + 0.5 * std::hypot(Width, Height) * q.ScaleHigh * Arcsecond;
  return solve::ReferenceStarsNear(catalogue, q.NearRa, q.NearDec, reach, 99.0, 2000.0);
}

// One sky for all fields: 40 degrees about (3 h, +20 deg), as dense as the real sky to V 9.
const solve::Catalogue& Sky() {
  static const solve::Catalogue sky = [] {
    const double radius = 40 * Degree;
    const int count = int(3.0 * 41253.0 * (1.0 - std::cos(radius)) / 2.0);
    return RandomCatalogue(99, 0.785, 0.35, radius, count, 0.5, 9.0);
  }();
  return sky;
}

TEST(NoFalseSolution, RandomStarListsAndShiftedFieldsGiveNoSolution) {
  std::mt19937 random(2027);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int solved = 0;
  int tried = 0;
  double mostOdds = -INFINITY;
  for (int trial = 0; trial < 1000; ++trial) {
    const double ra = 0.785 + (unit(random) - 0.5) * 0.6, dec = 0.35 + (unit(random) - 0.5) * 0.6;
    std::vector<solve::DetectedStar> stars;
    solve::IdentificationRequest q = Request(ra, dec, 2.0 * Degree);
    if (trial % 2 == 0) {
      // Random positions and brightnesses.
      const int n = 10 + int(unit(random) * 80);
      for (int i = 0; i < n; ++i) {
        solve::DetectedStar d;
        d.X = unit(random) * (Width - 1);
        d.Y = unit(random) * (Height - 1);
        d.Flux = std::pow(10.0, 5.0 * unit(random));
        d.Error = 0.1;
        stars.push_back(d);
      }
      std::stable_sort(stars.begin(), stars.end(), [](auto& a, auto& b) { return a.Flux > b.Flux; });
    } else {
      // A real field of the sky, searched for about a point 6 to 10 degrees away.
      const Camera c = CameraAt(ra, dec, unit(random) * 2 * Pi, unit(random) < 0.5, 0.005);
      DetectionPlan plan;
      plan.MagnitudeLimit = 8.5;
      plan.Seed = trial;
      stars = Detect(Sky(), c, plan).Stars;
      const double away = (6.0 + 4.0 * unit(random)) * Degree, angle = unit(random) * 2 * Pi;
      q.NearRa = ra + away * std::cos(angle) / std::cos(dec);
      q.NearDec = dec + away * std::sin(angle);
    }
    const solve::Identification id = solve::Identify(stars, References(Sky(), q), q);
    ++tried;
    if (id.Solved) {
      ++solved;
      mostOdds = std::max(mostOdds, id.LogOdds);
      ADD_FAILURE() << "trial " << trial << " solved with log odds " << id.LogOdds << " and "
                    << id.Matches.size() << " matches";
    } else {
      EXPECT_FALSE(id.Reason.empty());
    }
  }
  std::printf("no true placing: %d fields, %d solved\n", tried, solved);
  EXPECT_EQ(solved, 0);
}

TEST(NoFalseSolution, TrueFieldsWithStarsLostAndFalseOnesAddedStillSolveRight) {
  std::mt19937 random(31);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int right = 0, wrongMatches = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const double ra = 0.785 + (unit(random) - 0.5) * 0.6, dec = 0.35 + (unit(random) - 0.5) * 0.6;
    const Camera c = CameraAt(ra, dec, unit(random) * 2 * Pi, unit(random) < 0.5, (unit(random) - 0.5) * 0.04);
    DetectionPlan plan;
    plan.MagnitudeLimit = 8.5;
    plan.Removed = 0.3;
    plan.FalseShare = 0.3;
    plan.Seed = 1000 + trial;
    const Detections seen = Detect(Sky(), c, plan);
    const double off = 2.0 * Degree * unit(random), angle = unit(random) * 2 * Pi;
    const solve::IdentificationRequest q =
        Request(ra + off * std::cos(angle) / std::cos(dec), dec + off * std::sin(angle), 2.5 * Degree);
    const std::vector<solve::ReferenceStar> refs = References(Sky(), q);
    const solve::Identification id = solve::Identify(seen.Stars, refs, q);
    if (!id.Solved) {
      ADD_FAILURE() << "trial " << trial << ": " << id.Reason;
      continue;
    }
    int wrong = 0;
    for (const solve::StarMatch& m : id.Matches) {
      const int t = seen.Truth[m.Detected];
      if (t < 0 || refs[m.Reference].Name != "S" + std::to_string(t)) ++wrong;
    }
    wrongMatches += wrong;
    const double centreMiss = solve::SkyDistance(id.CentreRa, id.CentreDec, ra, dec) / Arcsecond;
    EXPECT_EQ(wrong, 0) << "trial " << trial;
    EXPECT_LT(centreMiss, 0.01 * Width * Scale) << "trial " << trial;
    if (wrong == 0) ++right;
  }
  std::printf("true fields, 30 %% lost, 30 %% false: 200 fields, %d solved right, %d false matches\n", right,
              wrongMatches);
  EXPECT_EQ(right, 200);
}

struct FailureCase {
  const char* Name;
  int Stars;                  // detected (the brightest kept)
  double HintOffsetDegrees;   // the centre hint from the truth
  double ScaleFactor;         // the scale hint over the true one
  bool Anchor;
};

const FailureCase Failures[] = {
    {"four_stars_with_the_anchor", 4, 0.0, 1.0, true},
    {"four_stars", 4, 0.0, 1.0, false},
    {"wrong_time_field_elsewhere", 200, 15.0, 1.0, false},
    {"scale_three_times_too_large", 200, 0.0, 3.0, false},
    {"scale_three_times_too_small", 200, 0.0, 1.0 / 3.0, false},
};

class HonestFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(HonestFailure, SaysWhatWasMissing) {
  const FailureCase& f = GetParam();
  const double ra = 0.8, dec = 0.4;
  const Camera c = CameraAt(ra, dec, 0.7, false, 0.005);
  DetectionPlan plan;
  plan.MagnitudeLimit = 9.0;
  Detections seen = Detect(Sky(), c, plan);
  ASSERT_GT(int(seen.Stars.size()), f.Stars);
  seen.Stars.resize(f.Stars);
  solve::IdentificationRequest q = Request(ra, dec + f.HintOffsetDegrees * Degree, 2.0 * Degree);
  q.ScaleLow *= f.ScaleFactor;
  q.ScaleHigh *= f.ScaleFactor;
  if (f.Anchor) {
    solve::MoonAnchor a;
    a.X = 700;
    a.Y = 1300;
    SkyAt(c, a.X, a.Y, a.Ra, a.Dec);
    q.Anchor = a;
  }
  const solve::Identification id = solve::Identify(seen.Stars, References(Sky(), q), q);
  EXPECT_FALSE(id.Solved);
  EXPECT_TRUE(id.Matches.empty());
  EXPECT_FALSE(id.Reason.empty());
  std::printf("%s: %s\n", f.Name, id.Reason.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, HonestFailure, ::testing::ValuesIn(Failures),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
