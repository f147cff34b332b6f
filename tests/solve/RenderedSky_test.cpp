// Detection and the whole solution on rendered photographs: SyntheticSky draws the true
// sky (stars from a catalogue, a real lens's distortion about an off-centre optical
// point, blur, noise, 8 bits, optionally JPEG 85), and the solver's answer is measured
// against the truth that drew it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "solve/Identification.hpp"
#include "solve/PlateSolution.hpp"
#include "solve/StarList.hpp"
#include "solve/TangentFit.hpp"
#include "tests/measure/SyntheticSky.hpp"
#include "tests/solve/SyntheticField.hpp"

namespace {

using namespace field;

// RGB samples are interleaved, three to a pixel, so the grey of pixel i is sample 3 * i, its red
// one. Green and blue are not looked at.
std::vector<float> Grey(const std::vector<std::uint8_t>& rgb) {
  std::vector<float> grey(rgb.size() / 3);
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = rgb[3 * i];
  return grey;
}

// A star of magnitude m: peak above the sky in 8-bit units (saturating the brightest).
double PeakOf(double magnitude) { return 250.0 * std::pow(10.0, -0.4 * (magnitude - 5.5)); }

// Places 60 stars, a Moon, a planet and five hot pixels at known pixels, then checks the list both
// ways: each star bright enough has a detection, and each detection has a star. Masks cover the
// Moon and the planet; the hot pixels are left for DetectStars to reject by itself.
TEST(DetectStars, FindsTheStarsNotTheHotPixelsTheMoonOrThePlanet) {
  SyntheticPhoto photo;
  photo.Width = 1800;
  photo.Height = 1200;
  photo.Plate = CentredPlate(photo.Width, photo.Height, 1.0, 0.3, 10.0, 0.0);
  photo.Seed = 5;
  // A grid of stars of falling brightness, the first ones saturated.
  struct Placed {
    double X, Y, Peak;
  };
  std::vector<Placed> placed;
  // Ten columns 160.3 pixels apart and six rows 170.7 apart, with fractions that put the centres
  // at different places within a pixel. Star 23 is in row 2, column 3: x = 100.5 + 480.9 + 0.74 =
  // 582.14, y = 90.25 + 341.4 = 431.65.
  for (int i = 0; i < 60; ++i) {
    const double x = 100.5 + (i % 10) * 160.3 + 0.37 * (i / 10), y = 90.25 + (i / 10) * 170.7;
    double ra = 0, dec = 0;
    // The photo takes its stars by RA and Dec, so the wanted pixel is turned into a sky place
    // through the same plate that draws it.
    SkyAtPixel(photo.Plate, x, y, ra, dec);
    // Star 0 gets 400, star 28 still 20.9 and star 29 only 18.8, so the limit of 20 below demands
    // the first 29; the last star has 0.8.
    const double peak = 400.0 * std::pow(0.9, i);
    photo.Stars.push_back({ra, dec, peak, 3.0});
    placed.push_back({x, y, peak});
  }
  // The Moon, and a bright planet beside it, in the lower right.
  double mra = 0, mdec = 0, pra = 0, pdec = 0;
  // Stars 58 and 59, at about (1385, 944) and (1545, 944), fall under the Moon's mask. Their peaks
  // are below 1, so missing them fails nothing.
  SkyAtPixel(photo.Plate, 1450, 1000, mra, mdec);
  SkyAtPixel(photo.Plate, 1450 + 150, 1000 - 20, pra, pdec);
  // The radius is 100 pixels at 10 arc seconds each, 1000" in all, divided by the arc seconds in a
  // radian.
  photo.Moons.push_back(MoonWithPhase(mra, mdec, 100 * 10.0 / 206264.8, 0.7, 1.0));
  photo.Planets.push_back({pra, pdec, 3.0, 900.0});
  std::vector<std::uint8_t> rgb = RenderPhoto(photo);
  // Hot pixels: single samples at full scale.
  const int hot[][2] = {{333, 222}, {901, 77}, {1200, 640}, {40, 1100}, {1701, 303}};
  // Set after rendering, so the blur cannot spread them: each stays one full sample among sky,
  // which is what tells it from a star.
  for (const auto& h : hot) {
    for (int c = 0; c < 3; ++c) rgb[3 * (std::size_t(h[1]) * photo.Width + h[0]) + c] = 255;
  }
  const std::vector<float> grey = Grey(rgb);
  solve::DetectionOptions options;
  options.SaturationLevel = 255.0;
  // The radius is 170 pixels, the disc of 100 and a wide margin for its glare. The planet's
  // centre, 151 pixels away, is inside it too.
  options.Masks.push_back({1450, 1000, 100 * 1.5 + 20});
  options.Masks.push_back({1600, 980, 12});
  const solve::StarList list = solve::DetectStars(grey.data(), photo.Width, photo.Height, options);
  ASSERT_TRUE(list.Ok()) << list.Problem;
  EXPECT_NEAR(list.BackgroundLevel, photo.Sky, 1.0);

  int found = 0, saturatedFlagged = 0, saturatedTruly = 0;
  double worst = 0.0;
  for (const Placed& p : placed) {
    const solve::DetectedStar* best = nullptr;
    for (const solve::DetectedStar& d : list.Stars) {
      // Stars are at least 160 pixels apart, so a detection within 3 pixels of one cannot belong
      // to another.
      if (std::hypot(d.X - p.X, d.Y - p.Y) < 3.0) best = &d;
    }
    const bool bright = p.Peak > 20.0;  // 13 times the noise, before the blur
    // A faint star may be missed without failing; one with a peak above 20 may not.
    if (best == nullptr) {
      EXPECT_FALSE(bright) << "star at " << p.X << ", " << p.Y << " peak " << p.Peak << " not found";
      continue;
    }
    ++found;
    // Saturated: samples at 255 on the rendered star.
    int full = 0;
    // Counts the full samples in the 7 by 7 box about the star. The grid keeps well inside the
    // frame, so the box needs no bounds check; a star placed within 3 pixels of an edge would.
    for (int y = int(p.Y) - 3; y <= int(p.Y) + 3; ++y)
      for (int x = int(p.X) - 3; x <= int(p.X) + 3; ++x) full += grey[std::size_t(y) * photo.Width + x] >= 255.0f;
    // Two full samples make a star truly saturated, and its flag is then compared by count at the
    // end. With fewer, the flag must be off and the centre is measured, against five times the
    // error the detection itself states.
    if (full >= 2) {
      ++saturatedTruly;
      saturatedFlagged += best->Saturated;
    } else {
      EXPECT_FALSE(best->Saturated) << p.X << ", " << p.Y;
      worst = std::max(worst, std::hypot(best->X - p.X, best->Y - p.Y));
      EXPECT_LT(std::hypot(best->X - p.X, best->Y - p.Y), 5.0 * best->Error) << p.X << ", " << p.Y;
    }
  }
  // Nothing else: no hot pixel, nothing on the Moon, its glare or the planet.
  for (const solve::DetectedStar& d : list.Stars) {
    bool isStar = false;
    for (const Placed& p : placed) isStar = isStar || std::hypot(d.X - p.X, d.Y - p.Y) < 3.0;
    EXPECT_TRUE(isStar) << "a detection at " << d.X << ", " << d.Y << " that is no star";
  }
  EXPECT_GE(list.HotPixels, 5);
  EXPECT_EQ(saturatedFlagged, saturatedTruly);
  // Without this the equality above would also hold as 0 = 0, with no saturated star drawn.
  EXPECT_GT(saturatedTruly, 0);
  std::printf("detected %zu of 60 stars, %d saturated flagged, %d hot pixels left out, worst centre %.3f px\n",
              list.Stars.size(), saturatedFlagged, list.HotPixels, worst);
}

// One rendered sky for OnPicture. Name becomes a part of the test's name, so it has to be unique
// and free of spaces and punctuation.
struct PictureCase {
  const char* Name;
  int Width, Height;
  double Scale;        // arc seconds per pixel
  double Turn;         // degrees
  double Distortion;   // at the farthest corner
  int JpegQuality;
  double FrameRms;     // arc seconds: the bound over the frame
};

const PictureCase Pictures[] = {
    {"6MP_20as_barrel_2pc", 3000, 2000, 20.0, 35.0, -0.02, 0, 1.0},
    {"6MP_20as_pincushion_jpeg85", 3000, 2000, 20.0, 160.0, 0.005, 85, 1.0},
    {"24MP_4as_pincushion_jpeg85", 6000, 4000, 4.0, 290.0, 0.005, 85, 1.0},
    {"24MP_4as_ideal", 6000, 4000, 4.0, 20.0, 0.0, 0, 1.0},
};

class OnPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(OnPicture, SolvesTheRenderedSky) {
  const PictureCase& f = GetParam();
  const double ra = 2.1, dec = -0.3;
  // The frame's whole diagonal and 5 degrees more, so that the search circle, which is centred off
  // the field, stays within the catalogue. At 3000 x 2000 and 20" this is 20.0 + 5 = 25.0 degrees.
  const double reach = std::hypot(f.Width, f.Height) * f.Scale * Arcsecond + 5 * Degree;
  // Three stars to each of the sky's 41253 square degrees, times the share of the sphere that the
  // cap covers, (1 - cos reach) / 2. For 25 degrees that gives about 5800 stars.
  const solve::Catalogue catalogue =
      RandomCatalogue(23, ra, dec, reach, int(3.0 * 41253.0 * (1 - std::cos(reach)) / 2), 0.5, 9.0);
  Camera c;
  c.Width = f.Width;
  c.Height = f.Height;
  c.Plate = CentredPlate(f.Width, f.Height, ra, dec, f.Scale, f.Turn);
  // The optical point is set before K, because DistortionFor gets the camera and the distortion is
  // meant at the corner farthest from that point.
  c.OpticalX = c.Plate.CentreX + 0.05 * f.Width;
  c.OpticalY = c.Plate.CentreY - 0.04 * f.Height;
  c.K = DistortionFor(c, f.Distortion);

  SyntheticPhoto photo;
  photo.Width = f.Width;
  photo.Height = f.Height;
  photo.Plate = c.Plate;
  photo.JpegQuality = f.JpegQuality;
  // The lens holds c by reference, so c must outlive the rendering and must not change before it.
  photo.Lens = [&c](const PicturePoint& p) { return Lens(c, p); };
  for (const solve::CatalogueStar& s : catalogue.Stars) {
    // 0.6 of the reach still covers the frame with room to spare: 15 degrees against a half
    // diagonal of 10 in the 20" cases.
    if (solve::SkyDistance(s.Ra, s.Dec, ra, dec) > 0.6 * reach) continue;
    photo.Stars.push_back({s.Ra, s.Dec, PeakOf(s.Magnitude), 2.6});
  }
  const std::vector<float> grey = Grey(RenderPhoto(photo));
  solve::DetectionOptions options;
  options.SaturationLevel = 255.0;
  const solve::StarList list = solve::DetectStars(grey.data(), f.Width, f.Height, options);
  ASSERT_TRUE(list.Ok()) << list.Problem;

  solve::IdentificationRequest q;
  q.Width = f.Width;
  q.Height = f.Height;
  // The hint is wrong on purpose, by about 1.75 degrees on the sky, but within the 3 degrees that
  // NearRadius allows.
  q.NearRa = ra + 1.5 * Degree;
  q.NearDec = dec - 1.0 * Degree;
  q.NearRadius = 3.0 * Degree;
  q.ScaleLow = f.Scale * 0.8;
  q.ScaleHigh = f.Scale * 1.25;
  // The true centre may be NearRadius from the hint and a corner half a diagonal further, at the
  // largest scale allowed. For 3000 x 2000 at 20": 3 + 12.5 = 15.5 degrees.
  const double search = q.NearRadius + 0.5 * std::hypot(f.Width, f.Height) * q.ScaleHigh * Arcsecond;
  const std::vector<solve::ReferenceStar> refs =
      solve::ReferenceStarsNear(catalogue, q.NearRa, q.NearDec, search, 99.0, 2000.0);
  const solve::Identification id = solve::Identify(list.Stars, refs, q);
  ASSERT_TRUE(id.Solved) << id.Reason;
  // The matches index list.Stars and refs, so both must be the very lists that Identify was given,
  // in the same order.
  const solve::PlateFit fit = solve::FitPlate(list.Stars, refs, id.Matches, f.Width, f.Height, id.CentreRa, id.CentreDec);
  ASSERT_TRUE(fit.Ok) << fit.Problem;

  // No false identification: each kept star is where its catalogue star is drawn.
  int wrong = 0;
  for (const solve::FittedStar& s : fit.Solution.Stars) {
    const PicturePoint truth = Seen(c, s.Ra, s.Dec);
    if (!s.Rejected && std::hypot(truth.X - s.X, truth.Y - s.Y) > 1.5) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  // Stars brighter than 7 on the frame: identified.
  int bright = 0, identified = 0;
  // r is compared with FittedStar::Reference, so refs must not be reordered after the fit. Stars
  // within 5 pixels of the border are not demanded.
  for (std::size_t r = 0; r < refs.size(); ++r) {
    if (refs[r].Magnitude >= 7.0) continue;
    const PicturePoint p = Seen(c, refs[r].Ra, refs[r].Dec);
    if (p.X < 5 || p.Y < 5 || p.X > f.Width - 6 || p.Y > f.Height - 6) continue;
    ++bright;
    for (const solve::FittedStar& s : fit.Solution.Stars) identified += s.Reference == int(r) && !s.Rejected;
  }
  double sum = 0.0;
  int points = 0;
  // 63 points from corner to corner, most of them away from any star, so a distortion fitted well
  // only at the stars would show here.
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 6; ++j) {
      const double x = (f.Width - 1) * i / 8.0, y = (f.Height - 1) * j / 6.0;
      double tr = 0, td = 0, sr = 0, sd = 0;
      SkyAt(c, x, y, tr, td);
      solve::SolutionPixelToSky(fit.Solution, x, y, sr, sd);
      sum += std::pow(solve::SkyDistance(tr, td, sr, sd) / Arcsecond, 2);
      ++points;
    }
  const double rms = std::sqrt(sum / points);
  std::printf("%s: %zu detected, %zu matched, %d kept, %d of %d brighter than 7 identified, SIP %d, "
              "rms %.3f\" at the stars, %.3f\" over the frame\n",
              f.Name, list.Stars.size(), id.Matches.size(), fit.Solution.Used, identified, bright,
              fit.Solution.SipOrder, fit.Solution.RmsArcsec, rms);
  EXPECT_GE(identified, 0.8 * bright);
  EXPECT_LT(rms, f.FrameRms);
}

INSTANTIATE_TEST_SUITE_P(Pictures, OnPicture, ::testing::ValuesIn(Pictures),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

namespace {

// A narrow field with the Moon and a bright planet beside it: the few stars of the
// catalogue there, the Moon's disc and the planet masked, and the Moon's anchor (its
// place, its centre found a pixel off) fixing where the field is.
TEST(OnPictureWithTheMoon, AFewStarsAndTheAnchorSolve) {
  // The frame is 2.5 by 1.7 degrees. At three catalogue stars to the square degree that leaves
  // about a dozen, some of them behind the Moon.
  const int width = 6000, height = 4000;
  const double scale = 1.5, ra = 3.3, dec = 0.25;
  const double reach = 6 * Degree;
  const solve::Catalogue catalogue =
      RandomCatalogue(61, ra, dec, reach, int(3.0 * 41253.0 * (1 - std::cos(reach)) / 2), 0.5, 9.0);
  Camera c;
  c.Width = width;
  c.Height = height;
  c.Plate = CentredPlate(width, height, ra, dec, scale, 70.0);
  // No K and no Lens are set here, so the plate alone draws the picture and ProjectToPicture gives
  // the true pixels below.
  c.OpticalX = c.Plate.CentreX;
  c.OpticalY = c.Plate.CentreY;
  SyntheticPhoto photo;
  photo.Width = width;
  photo.Height = height;
  photo.Plate = c.Plate;
  for (const solve::CatalogueStar& s : catalogue.Stars) {
    if (solve::SkyDistance(s.Ra, s.Dec, ra, dec) > 3 * Degree) continue;
    photo.Stars.push_back({s.Ra, s.Dec, 250.0 * std::pow(10.0, -0.4 * (s.Magnitude - 7.0)), 3.0});
  }
  const double moonX = 1700, moonY = 2300, moonRadius = 620;
  double mra = 0, mdec = 0, pra = 0, pdec = 0;
  SkyAtPixel(c.Plate, moonX, moonY, mra, mdec);
  SkyAtPixel(c.Plate, moonX + moonRadius + 160, moonY - 60, pra, pdec);
  photo.Moons.push_back(MoonWithPhase(mra, mdec, moonRadius * scale * Arcsecond, 0.65, 1.2));
  photo.Planets.push_back({pra, pdec, 5.0, 1500.0});
  const std::vector<float> grey = Grey(RenderPhoto(photo));

  solve::DetectionOptions options;
  options.SaturationLevel = 255.0;
  // The Moon's mask ends 743 pixels from its centre and the planet is at 782, so the planet needs
  // a mask of its own.
  options.Masks.push_back({moonX, moonY, moonRadius * 1.15 + 30});
  options.Masks.push_back({moonX + moonRadius + 160, moonY - 60, 20});
  const solve::StarList list = solve::DetectStars(grey.data(), width, height, options);
  ASSERT_TRUE(list.Ok()) << list.Problem;
  for (const solve::DetectedStar& d : list.Stars) {
    EXPECT_GT(std::hypot(d.X - moonX, d.Y - moonY), moonRadius * 1.15) << "a star on the Moon";
  }

  solve::IdentificationRequest q;
  q.Width = width;
  q.Height = height;
  q.ScaleLow = scale * 0.8;
  q.ScaleHigh = scale * 1.25;
  solve::MoonAnchor anchor;
  anchor.X = moonX + 0.8;
  anchor.Y = moonY - 0.5;
  anchor.Ra = mra;
  anchor.Dec = mdec;
  q.Anchor = anchor;
  q.NearRa = mra;
  q.NearDec = mdec;
  // The Moon is on the frame, so the field's centre is at most half a diagonal from it: 1.9
  // degrees at the largest scale. Stars may be as far again beyond the centre, hence the doubled
  // search.
  q.NearRadius = 0.5 * std::hypot(width, height) * q.ScaleHigh * Arcsecond;
  const double search = 2.0 * q.NearRadius;
  const std::vector<solve::ReferenceStar> refs = solve::ReferenceStarsNear(catalogue, mra, mdec, search, 99.0, 2000.0);
  const solve::Identification id = solve::Identify(list.Stars, refs, q);
  ASSERT_TRUE(id.Solved) << id.Reason;
  const solve::PlateFit fit = solve::FitPlate(list.Stars, refs, id.Matches, width, height, id.CentreRa, id.CentreDec);
  ASSERT_TRUE(fit.Ok) << fit.Problem;
  int wrong = 0;
  for (const solve::FittedStar& s : fit.Solution.Stars) {
    const PicturePoint truth = ProjectToPicture(c.Plate, s.Ra, s.Dec);
    if (!s.Rejected && std::hypot(truth.X - s.X, truth.Y - s.Y) > 1.5) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  // The Moon's place through the solution, against the truth.
  double sr = 0, sd = 0;
  // Asked at the true pixel, not the anchor's. The anchor is 0.94 pixel off, or 1.4", so a
  // solution that simply pinned the Moon there would break the 1" bound.
  solve::SolutionPixelToSky(fit.Solution, moonX, moonY, sr, sd);
  const double moonMiss = solve::SkyDistance(sr, sd, mra, mdec) / Arcsecond;
  std::printf("narrow field with the Moon: %zu stars detected, %d kept, Moon's pixel mapped %.3f\" from its place\n",
              list.Stars.size(), fit.Solution.Used, moonMiss);
  EXPECT_LE(list.Stars.size(), 25u);
  EXPECT_LT(moonMiss, 1.0);
}

}  // namespace

namespace {

// The strips searched at once find what one search of the whole frame finds: each star
// once, at the same place, also those on the strips' borders.
TEST(DetectStars, StripsFindWhatOneSearchFinds) {
  SyntheticPhoto photo;
  photo.Width = 1500;
  photo.Height = 1600;
  photo.Plate = CentredPlate(photo.Width, photo.Height, 0.5, -0.2, 8.0, 10.0);
  for (int i = 0; i < 400; ++i) {
    // Rows near the borders of 4 strips (400, 800, 1200) and between them.
    const double x = 20.5 + (i * 37) % 1460 + 0.31, y = 10.0 + (i * 4.0) + 0.27 * (i % 3);
    double ra = 0, dec = 0;
    SkyAtPixel(photo.Plate, x, y, ra, dec);
    photo.Stars.push_back({ra, dec, 30.0 + (i % 7) * 20.0, 2.8});
  }
  const std::vector<float> grey = Grey(RenderPhoto(photo));
  solve::DetectionOptions one, four;
  one.Strips = 1;
  four.Strips = 4;
  const solve::StarList a = solve::DetectStars(grey.data(), photo.Width, photo.Height, one);
  const solve::StarList b = solve::DetectStars(grey.data(), photo.Width, photo.Height, four);
  ASSERT_TRUE(a.Ok() && b.Ok());
  ASSERT_GT(a.Stars.size(), 300u);
  // The equal count catches a border star found by two strips; the nearest distances below catch
  // one that is lost or moved.
  EXPECT_EQ(a.Stars.size(), b.Stars.size());
  int unmatched = 0;
  double worst = 0.0;
  for (const solve::DetectedStar& s : a.Stars) {
    double nearest = 1e9;
    for (const solve::DetectedStar& t : b.Stars) nearest = std::min(nearest, std::hypot(s.X - t.X, s.Y - t.Y));
    if (nearest > 0.05) ++unmatched;
    worst = std::max(worst, nearest);
  }
  EXPECT_EQ(unmatched, 0) << "largest distance " << worst;
}

}  // namespace
