// The plate solution's .wcs read back with WCSLIB itself (which applies SIP): every
// matched star where the program put it, for each SIP order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <wcslib/wcs.h>
#include <wcslib/wcshdr.h>

#include "solve/SolutionHeader.hpp"
#include "solve/TangentFit.hpp"
#include "tests/solve/SyntheticField.hpp"

namespace {

using namespace field;

// Walks the header as a run of 80-character cards and returns the 70 characters after the name and
// the two for "= ", so quotes, padding and any card comment are still in it.
std::string CardValue(const std::string& header, const std::string& key) {
  for (std::size_t i = 0; i + 80 <= header.size(); i += 80) {
    std::string name = header.substr(i, 8);
    name.erase(name.find_last_not_of(' ') + 1);
    if (name == key) return header.substr(i + 10, 70);
  }
  // Empty means the card is absent; std::stoi on it throws, which also fails the test.
  return std::string();
}

struct HeaderCase {
  const char* Name;
  // Signed share of the radius at the corner farthest from the optical centre, there about 1924
  // pixels: 0.01 moves a star some 19 pixels outwards, -0.02 some 38 inwards.
  double Distortion;
  // Passed to the fit as a limit, so the checks below read the order reached from the solution
  // instead of expecting this number.
  int MaximumOrder;
};

const HeaderCase Headers[] = {
    {"tan_only", 0.0, 1},
    {"sip_order_3", 0.01, 3},
    {"sip_order_5", -0.02, 5},
};

class SolutionWcs : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(SolutionWcs, WcslibFindsEveryMatchedStarWhereTheProgramPutIt) {
  const HeaderCase& h = GetParam();
  const int width = 3000, height = 2000;
  const double scale = 20.0, ra = 4.0, dec = 0.9;
  // Three stars per square degree: the whole sky has 41253, a cap of radius r the share (1 - cos
  // r) / 2, which gives 2108 stars here.
  const solve::Catalogue catalogue = RandomCatalogue(41, ra, dec, 15 * Degree, 3 * 41253 * (1 - std::cos(15 * Degree)) / 2);
  Camera c;
  c.Width = width;
  c.Height = height;
  c.Plate.CentreRa = ra;
  c.Plate.CentreDec = dec;
  c.Plate.CentreX = (width - 1) / 2.0;
  c.Plate.CentreY = (height - 1) / 2.0;
  c.Plate.PixelsPerRadian = 1.0 / (scale * Arcsecond);
  c.Plate.Turn = 0.4;
  c.OpticalX = c.Plate.CentreX + 100;
  c.OpticalY = c.Plate.CentreY + 70;
  // Must come after the frame size and the optical centre are set, because DistortionFor reads
  // them.
  c.K = DistortionFor(c, h.Distortion);
  const Detections seen = Detect(catalogue, c, DetectionPlan{});
  solve::IdentificationRequest q;
  q.Width = width;
  q.Height = height;
  q.NearRa = ra;
  q.NearDec = dec;
  q.NearRadius = 1 * Degree;
  q.ScaleLow = scale * 0.9;
  q.ScaleHigh = scale * 1.1;
  const std::vector<solve::ReferenceStar> refs = solve::ReferenceStarsNear(catalogue, ra, dec, 12 * Degree, 99, 2000);
  const solve::Identification id = solve::Identify(seen.Stars, refs, q);
  ASSERT_TRUE(id.Solved) << id.Reason;
  solve::PlateFitOptions options;
  options.MaximumOrder = h.MaximumOrder;
  const solve::PlateFit fit = solve::FitPlate(seen.Stars, refs, id.Matches, width, height, id.CentreRa, id.CentreDec, options);
  ASSERT_TRUE(fit.Ok) << fit.Problem;

  std::string problem;
  const std::string header =
      solve::SolutionWcsText(fit.Solution, solve::HeaderInstant{CalendarDate{29, 5, 2009}, 20.5}, problem);
  ASSERT_FALSE(header.empty()) << problem;
  // FITS headers are padded to whole blocks of 2880 bytes, 36 cards each.
  ASSERT_EQ(header.size() % 2880, 0u);
  const bool sip = fit.Solution.SipOrder >= 2;
  // The lengths count the quotes: 14 characters with the SIP suffix, 10 without.
  EXPECT_EQ(CardValue(header, "CTYPE1").substr(0, sip ? 14 : 10), sip ? "'RA---TAN-SIP'" : "'RA---TAN'");
  if (sip) {
    EXPECT_EQ(std::stoi(CardValue(header, "A_ORDER")), fit.Solution.SipOrder);
    EXPECT_EQ(std::stoi(CardValue(header, "B_ORDER")), fit.Solution.SipOrder);
    EXPECT_EQ(std::stoi(CardValue(header, "AP_ORDER")), fit.Solution.InverseOrder);
    EXPECT_FALSE(CardValue(header, "A_2_0").empty());
    EXPECT_FALSE(CardValue(header, "BP_1_0").empty());
  }
  EXPECT_EQ(std::stoi(CardValue(header, "IMAGEW")), width);
  EXPECT_EQ(std::stoi(CardValue(header, "IMAGEH")), height);

  int rejected = 0, count = 0;
  wcsprm* wcs = nullptr;
  // The END card is counted too: found at offset 2400 it is card 31.
  const int cards = int(header.find("END" + std::string(77, ' ')) / 80) + 1;
  ASSERT_EQ(wcspih(const_cast<char*>(header.data()), cards, WCSHDR_all, 0, &rejected, &count, &wcs), 0);
  ASSERT_EQ(rejected, 0);
  ASSERT_EQ(wcsset(wcs), 0);
  double worst = 0.0;
  for (const solve::FittedStar& s : fit.Solution.Stars) {
    if (s.Rejected) continue;
    // The solution counts pixels from 0 and FITS from 1, so the frame's centre (1499.5, 999.5) is
    // handed over as (1500.5, 1000.5).
    double pixel[2] = {s.X + 1.0, s.Y + 1.0}, image[2], phi, theta, world[2];
    int stat[1];
    ASSERT_EQ(wcsp2s(wcs, 1, 2, pixel, image, &phi, &theta, world, stat), 0);
    double ours[2];
    solve::SolutionPixelToSky(fit.Solution, s.X, s.Y, ours[0], ours[1]);
    // WCSLIB answers in degrees, the solution in radians. The limit of 0.001 arc seconds is
    // 1/20000 of a pixel at this scale.
    const double miss = solve::SkyDistance(world[0] * Degree, world[1] * Degree, ours[0], ours[1]) / Arcsecond;
    EXPECT_LT(miss, 0.001) << s.Name;
    worst = std::max(worst, miss);
  }
  // wcspih allocated the array, and wcsvfree needs its count to release every element.
  wcsvfree(&count, &wcs);
  std::printf("%s: SIP order %d, %d stars read back by WCSLIB, largest difference %.6f\"\n", h.Name,
              fit.Solution.SipOrder, fit.Solution.Used, worst);
}

INSTANTIATE_TEST_SUITE_P(Orders, SolutionWcs, ::testing::ValuesIn(Headers),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
