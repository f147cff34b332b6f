// The residuals' picture: each kept star's arrow starts at the star and points along its
// residual, all arrows magnified alike; rejected stars are crossed; the distortion grid
// and the scale bar are there, and the bar's length stands for what its label says.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "solve/ResidualsPicture.hpp"

namespace {

solve::PlateSolution Solution(int order) {
  solve::PlateSolution s;
  s.Width = 2000;
  s.Height = 1000;
  s.CrPix1 = 1000.5;
  s.CrPix2 = 500.5;
  s.Scale = 10.0;
  s.SipOrder = order;
  s.A.assign((order + 1) * (order + 1), 0.0);
  s.B.assign((order + 1) * (order + 1), 0.0);
  if (order >= 2) {
    s.A[2 * (order + 1) + 0] = 2e-6;  // u^2
    s.B[0 * (order + 1) + 2] = -1e-6; // v^2
  }
  const struct {
    const char* name;
    double x, y, rx, ry;
    bool rejected;
  } stars[] = {{"alp Tst", 300, 200, 0.2, -0.1, false}, {"bet Tst", 1500, 800, -0.05, 0.3, false},
               {"gam <Tst>", 1000, 500, 2.0, 2.0, true}};
  for (const auto& t : stars) {
    solve::FittedStar f;
    f.Name = t.name;
    f.X = t.x;
    f.Y = t.y;
    f.ResidualX = t.rx;
    f.ResidualY = t.ry;
    f.ResidualArcsec = std::hypot(t.rx, t.ry) * s.Scale;
    f.Rejected = t.rejected;
    s.Stars.push_back(f);
  }
  s.Used = 2;
  s.RmsPixels = std::sqrt((0.2 * 0.2 + 0.1 * 0.1 + 0.05 * 0.05 + 0.3 * 0.3) / 2);
  s.RmsArcsec = s.RmsPixels * s.Scale;
  return s;
}

TEST(ResidualsSvg, ArrowsFollowTheResidualsMagnifiedAlike) {
  const solve::PlateSolution s = Solution(2);
  const std::string svg = solve::ResidualsSvg(s);
  const std::regex line("<line x1=\"([-0-9.]+)\" y1=\"([-0-9.]+)\" x2=\"([-0-9.]+)\" y2=\"([-0-9.]+)\" stroke=\"blue\" stroke-width=\"1.2\">");
  std::vector<std::array<double, 4>> arrows;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), line); it != std::sregex_iterator(); ++it) {
    arrows.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  }
  ASSERT_EQ(arrows.size(), 2u);
  const double k = 1000.0 / 2000.0;  // the frame drawn 1000 units wide
  double magnification[2];
  for (int i = 0; i < 2; ++i) {
    const solve::FittedStar& f = s.Stars[i];
    EXPECT_NEAR(arrows[i][0], f.X * k, 0.01);
    EXPECT_NEAR(arrows[i][1], f.Y * k, 0.01);
    const double dx = arrows[i][2] - arrows[i][0], dy = arrows[i][3] - arrows[i][1];
    EXPECT_NEAR(std::atan2(dy, dx), std::atan2(f.ResidualY, f.ResidualX), 1e-3);
    magnification[i] = std::hypot(dx, dy) / std::hypot(f.ResidualX, f.ResidualY);
    EXPECT_GT(magnification[i], 50.0);  // a tenth of a pixel must show
  }
  EXPECT_NEAR(magnification[0], magnification[1], 0.01 * magnification[0]);
  // The scale bar: its length in arrow units over the magnification is its label in pixels.
  const std::regex bar("<line x1=\"0\" y1=\"[-0-9.]+\" x2=\"([-0-9.]+)\" y2=\"[-0-9.]+\" stroke=\"blue\" stroke-width=\"2\"/>\n<text[^>]*>([0-9.]+)\"");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(svg, m, bar));
  EXPECT_NEAR(std::stod(m[1]) / magnification[0] * s.Scale, std::stod(m[2]), 0.02);
  // The rejected star: a red cross, its name escaped.
  EXPECT_NE(svg.find("stroke=\"red\""), std::string::npos);
  EXPECT_NE(svg.find("gam &lt;Tst&gt; rejected"), std::string::npos);
  // The grid: 9 lines along and 13 across.
  std::size_t polylines = 0;
  for (std::size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1)) ++polylines;
  EXPECT_EQ(polylines, 22u);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

TEST(ResidualsSvg, NoGridWithoutDistortion) {
  const std::string svg = solve::ResidualsSvg(Solution(1));
  EXPECT_EQ(svg.find("<polyline"), std::string::npos);
  EXPECT_NE(svg.find("<svg "), std::string::npos);
}

}  // namespace
