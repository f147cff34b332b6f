// The solver never guesses: star lists that have no true placing in the area searched
// give no solution (never a false one), and true fields with stars taken away and false
// ones added still solve right.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "solve/Identification.hpp"
#include "solve/PlateSolution.hpp"
#include "solve/TangentFit.hpp"
#include "tests/solve/SyntheticField.hpp"

namespace {

using namespace field;

constexpr int Width = 3000, Height = 2000;
constexpr double Scale = 12.0;  // arc seconds per pixel: a 10 x 6.7 degree field

// The one camera model of these tests; turn is in radians. The optical centre is 100 px from the
// frame's centre, so the distortion is not symmetric about the frame. K comes last because
// DistortionFor is given the camera filled in so far.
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

// Angles are in radians. The scale may be wrong by a fifth down or a quarter up: 12"/px is
// searched from 9.6 to 15. Callers may still move the hint or scale the range afterwards.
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

// Takes its reach from the request, so it must be called after the last change to q. With a radius
// of 2 degrees and 15"/px, half the diagonal adds 7.5 degrees and the reach is 9.5 degrees.
std::vector<solve::ReferenceStar> References(const solve::Catalogue& catalogue, const solve::IdentificationRequest& q) {
  const double reach = q.NearRadius + 0.5 * std::hypot(Width, Height) * q.ScaleHigh * Arcsecond;
  return solve::ReferenceStarsNear(catalogue, q.NearRa, q.NearDec, reach, 99.0, 2000.0);
}

// One sky for all fields: 40 degrees about (3 h, +20 deg), as dense as the real sky to V 9.
const solve::Catalogue& Sky() {
  static const solve::Catalogue sky = [] {
    const double radius = 40 * Degree;
    // The cap of 40 degrees is 11.7 % of the sky, about 4826 square degrees, which gives some
    // 14,500 stars.
    const int count = int(3.0 * 41253.0 * (1.0 - std::cos(radius)) / 2.0);
    return RandomCatalogue(99, 0.785, 0.35, radius, count, 0.5, 9.0);
  }();
  return sky;
}

// Runs trial(i) for i = 0 .. count - 1 on four threads (each trial is a pure function).
template <typename Trial>
void InParallel(int count, const Trial& trial) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads run. Thread 1 takes
    // trials 1, 5, 9 and so on, so no index is run twice. trial itself is shared, and must write
    // only to what belongs to its own index.
    threads.emplace_back([&, t] {
      for (int i = t; i < count; i += 4) trial(i);
    });
  }
  // Joining is required before the vector goes, since destroying a running thread ends the
  // program. It also makes the results complete for the caller to read.
  for (std::thread& t : threads) t.join();
}

// What a trial leaves for the checks, which run after the threads have been joined and so report
// in the order of the trials. Wrong and CentreMiss are measured only where the field has a true
// placing.
struct Outcome {
  bool Solved = false;
  double LogOdds = 0.0;
  std::size_t Matches = 0;
  bool HasReason = false;
  int Wrong = 0;
  double CentreMiss = 0.0;
  std::string Reason;
};

// Even trials use random lists, odd ones true fields with the hint moved away, 500 of each. A
// solution in either is a failure.
TEST(NoFalseSolution, RandomStarListsAndShiftedFieldsGiveNoSolution) {
  const int trials = 1000;
  // Builds the shared sky before the threads start, so that they only read it.
  Sky();
  // Sized in advance: each trial writes its own element, which needs no lock and never moves the
  // others.
  std::vector<Outcome> outcomes(trials);
  InParallel(trials, [&](int trial) {
    // A seed of its own for each trial makes the result independent of the threads' timing, and a
    // reported trial can be repeated by its number.
    std::mt19937 random(2027 + trial);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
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
        // Fluxes from 1 up to 100,000, a span of 12.5 magnitudes.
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
      // The circle searched has a radius of 2 degrees, so the true centre stays about 4 degrees or
      // more outside it. The references reach 9.5 degrees, so stars of the field can still be
      // among them: the solver must refuse the placing even where real stars would agree.
      const double away = (6.0 + 4.0 * unit(random)) * Degree, angle = unit(random) * 2 * Pi;
      q.NearRa = ra + away * std::cos(angle) / std::cos(dec);
      q.NearDec = dec + away * std::sin(angle);
    }
    const solve::Identification id = solve::Identify(stars, References(Sky(), q), q);
    outcomes[trial] = Outcome{id.Solved, id.LogOdds, id.Matches.size(), !id.Reason.empty(), 0, 0.0, id.Reason};
  });
  int solved = 0;
  for (int trial = 0; trial < trials; ++trial) {
    const Outcome& o = outcomes[trial];
    if (o.Solved) {
      ++solved;
      ADD_FAILURE() << "trial " << trial << " solved with log odds " << o.LogOdds << " and " << o.Matches
                    << " matches";
    }
    EXPECT_TRUE(o.HasReason) << "trial " << trial;
  }
  std::printf("no true placing: %d fields, %d solved\n", trials, solved);
  EXPECT_EQ(solved, 0);
}

// Here a placing exists inside the hint's circle. A trial counts as right only if Identify and
// FitPlate both succeed, no kept star is misnamed and the centre is close to the truth.
TEST(NoFalseSolution, TrueFieldsWithStarsLostAndFalseOnesAddedStillSolveRight) {
  const int trials = 200;
  Sky();
  std::vector<Outcome> outcomes(trials);
  InParallel(trials, [&](int trial) {
    std::mt19937 random(31 + trial);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double ra = 0.785 + (unit(random) - 0.5) * 0.6, dec = 0.35 + (unit(random) - 0.5) * 0.6;
    const Camera c = CameraAt(ra, dec, unit(random) * 2 * Pi, unit(random) < 0.5, (unit(random) - 0.5) * 0.04);
    DetectionPlan plan;
    plan.MagnitudeLimit = 8.5;
    plan.Removed = 0.3;
    plan.FalseShare = 0.3;
    plan.Seed = 1000 + trial;
    const Detections seen = Detect(Sky(), c, plan);
    // At most 2 degrees off against a search radius of 2.5, so the true centre remains within
    // reach.
    const double off = 2.0 * Degree * unit(random), angle = unit(random) * 2 * Pi;
    const solve::IdentificationRequest q =
        Request(ra + off * std::cos(angle) / std::cos(dec), dec + off * std::sin(angle), 2.5 * Degree);
    const std::vector<solve::ReferenceStar> refs = References(Sky(), q);
    const solve::Identification id = solve::Identify(seen.Stars, refs, q);
    Outcome o{id.Solved, id.LogOdds, id.Matches.size(), !id.Reason.empty(), 0, 0.0, id.Reason};
    // Identified: the stars the plate fit keeps (a chance coincidence with a lost star's
    // place is rejected there and named).
    const solve::PlateFit fit =
        solve::FitPlate(seen.Stars, refs, id.Matches, Width, Height, id.CentreRa, id.CentreDec);
    // FitPlate is called even when Identify found nothing, so both results are needed here.
    o.Solved = id.Solved && fit.Ok;
    for (const solve::FittedStar& f : fit.Solution.Stars) {
      const int t = seen.Truth[f.Detected];
      if (!f.Rejected && (t < 0 || f.Name != "S" + std::to_string(t))) ++o.Wrong;
    }
    o.CentreMiss = solve::SkyDistance(id.CentreRa, id.CentreDec, ra, dec) / Arcsecond;
    outcomes[trial] = o;
  });
  int right = 0, wrongMatches = 0;
  for (int trial = 0; trial < trials; ++trial) {
    const Outcome& o = outcomes[trial];
    if (!o.Solved) {
      std::printf("trial %d not solved: %s\n", trial, o.Reason.c_str());
      // An unsolved field is not a failure by itself. It only lowers the count of right ones,
      // which must reach 200 * 98 / 100 = 196, so four may be missed.
      continue;
    }
    wrongMatches += o.Wrong;
    EXPECT_EQ(o.Wrong, 0) << "trial " << trial;
    // One percent of the frame's width: 30 px, or 360".
    EXPECT_LT(o.CentreMiss, 0.01 * Width * Scale) << "trial " << trial;
    if (o.Wrong == 0 && o.CentreMiss < 0.01 * Width * Scale) ++right;
  }
  std::printf("true fields, 30 %% lost, 30 %% false: %d fields, %d solved right, %d false matches\n", trials,
              right, wrongMatches);
  // Every solution right; all but a few of the fields solved within the candidates allowed
  // (at least 98 %).
  EXPECT_GE(right, trials * 98 / 100);
}

struct FailureCase {
  const char* Name;
  int Stars;                  // detected (the brightest kept)
  double HintOffsetDegrees;   // the centre hint from the truth
  // Multiplies both ends of the scale range. A factor of 3 makes it 28.8 to 45"/px and a third
  // makes it 3.2 to 5, so the true 12 is outside in both cases.
  double ScaleFactor;         // the scale hint over the true one
  bool Anchor;
};

const FailureCase Failures[] = {
    {"four_stars_with_the_anchor", 4, 0.0, 1.0, true},
    {"four_stars", 4, 0.0, 1.0, false},
    {"wrong_time_field_elsewhere", 150, 15.0, 1.0, false},
    {"scale_three_times_too_large", 150, 0.0, 3.0, false},
    {"scale_three_times_too_small", 150, 0.0, 1.0 / 3.0, false},
};

class HonestFailure : public ::testing::TestWithParam<FailureCase> {};

// Each case takes away one thing a solution needs: enough stars, a hint near the field or a range
// holding the true scale. The answer must then be unsolved, with no matches left in it and a
// reason given.
TEST_P(HonestFailure, SaysWhatWasMissing) {
  const FailureCase& f = GetParam();
  const double ra = 0.8, dec = 0.4;
  const Camera c = CameraAt(ra, dec, 0.7, false, 0.005);
  DetectionPlan plan;
  plan.MagnitudeLimit = 9.0;
  Detections seen = Detect(Sky(), c, plan);
  // Strictly more stars than the case keeps, so that resize only cuts the list and never fills it
  // up with empty entries.
  ASSERT_GT(int(seen.Stars.size()), f.Stars);
  seen.Stars.resize(f.Stars);
  solve::IdentificationRequest q = Request(ra, dec + f.HintOffsetDegrees * Degree, 2.0 * Degree);
  q.ScaleLow *= f.ScaleFactor;
  q.ScaleHigh *= f.ScaleFactor;
  if (f.Anchor) {
    solve::MoonAnchor a;
    a.X = 700;
    a.Y = 1300;
    // The anchor's sky place comes from the same camera and is exact, so four stars are refused
    // even with a perfect anchor.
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
