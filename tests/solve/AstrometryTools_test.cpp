// The .wcs files read by the field's own tools where they are installed (Debian
// astrometry.net: wcsinfo, wcs-xy2rd, which apply SIP themselves; wcslib-tools: wcsware,
// WCSLIB's own checker and converter): the picture's size and the sky at given pixels as
// the program has them, within 0.01". Skipped with a message where the tools are missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "measure/TangentPlane.hpp"
#include "solve/SolutionHeader.hpp"
#include "solve/TangentFit.hpp"
#include "tests/solve/SyntheticField.hpp"

namespace {

using namespace field;

// The tests write a .wcs header into a temporary folder, run a command-line tool on it through a
// shell pipe, pick the numbers out of the printed text and compare them with the program's own
// answer for the same pixel. The program counts pixels from 0 and FITS from 1, so a pixel handed
// to a tool is one larger in x and y. The tools print degrees and the program works in radians, so
// their answers are multiplied by Degree before the comparison. Tools are looked for in two fixed
// folders, not along PATH, and a test whose tools are not there skips itself before it writes
// anything.
bool HaveTool(const char* name) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/"}) {
    if (access((std::string(dir) + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The tool's standard output (the file name is the test's own, in a folder of its own).
std::string ToolOutput(const std::string& command) {
  std::string text;
  // popen hands the command to a shell, so the quotes, redirections and pipes in it work. If it
  // cannot start, the empty text makes the callers' searches fail, just as a tool that prints
  // nothing does.
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  // This waits for the tool to end. Its exit status is dropped, so callers judge by the text
  // alone.
  pclose(pipe);
  return text;
}

// wcs-xy2rd at a FITS pixel: RA and Dec in degrees.
bool SkyByTool(const std::string& file, double x, double y, double& ra, double& dec) {
  char command[1024];
  // Rounding to six decimals moves the pixel by at most 0.0000005, which at 18" per pixel is about
  // 0.00001" and far below the 0.01" allowed.
  std::snprintf(command, sizeof command, "wcs-xy2rd -w '%s' -x %.6f -y %.6f 2>/dev/null", file.c_str(), x, y);
  const std::string text = ToolOutput(command);
  const std::size_t at = text.find("RA,Dec (");
  // The marker must be found before its position is used as an offset, and both numbers must be
  // read. On false, ra and dec may be unset or half set.
  return at != std::string::npos && std::sscanf(text.c_str() + at, "RA,Dec (%lf, %lf)", &ra, &dec) == 2;
}

// wcsware -x at a FITS pixel (it prints degrees to 6 decimals: 0.004").
bool SkyByWcsware(const std::string& file, double x, double y, double& ra, double& dec) {
  char command[1024];
  // The tool takes the pixel pair from its standard input, hence the echo. Rounding in its output
  // costs at most 0.0018" in each coordinate, which leaves room within the limit of 0.01".
  std::snprintf(command, sizeof command, "echo '%.6f %.6f' | wcsware -x '%s' 2>/dev/null", x, y, file.c_str());
  const std::string text = ToolOutput(command);
  const std::size_t at = text.find("World:");
  return at != std::string::npos && std::sscanf(text.c_str() + at, "World: %lf, %lf", &ra, &dec) == 2;
}

// The process id keeps runs at the same time apart. A second file of the same name replaces the
// first, so the tests in one process use different names. The unnamed stream is closed at the end
// of its statement, so the bytes are written out before a tool is started on the path.
std::string WriteTemporary(const std::string& name, const std::string& bytes) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("solve-tools-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(AstrometryTools, ReadTheSipSolutionAsTheProgramHasIt) {
  if (!HaveTool("wcs-xy2rd") || !HaveTool("wcsinfo")) GTEST_SKIP() << "astrometry.net's wcsinfo and wcs-xy2rd are not installed";
  const int width = 3000, height = 2000;
  // The cap of 15 degrees is the fraction (1 - cos 15°) / 2 = 0.0170 of the sky's 41253 square
  // degrees, so three stars per square degree make about 2108.
  const solve::Catalogue catalogue = RandomCatalogue(8, 1.0, -0.5, 15 * Degree, 3 * 41253 * (1 - std::cos(15 * Degree)) / 2);
  Camera c;
  c.Width = width;
  c.Height = height;
  c.Plate.CentreRa = 1.0;
  c.Plate.CentreDec = -0.5;
  c.Plate.CentreX = 1499.5;
  c.Plate.CentreY = 999.5;
  c.Plate.PixelsPerRadian = 1.0 / (18.0 * Arcsecond);
  c.Plate.Turn = 1.1;
  // The optical centre lies about 100 pixels from the plate's centre in x and y, so the distortion
  // is not symmetrical about the middle of the frame.
  c.OpticalX = 1400;
  c.OpticalY = 1100;
  c.K = DistortionFor(c, -0.015);
  const Detections seen = Detect(catalogue, c, DetectionPlan{});
  solve::IdentificationRequest q;
  q.Width = width;
  q.Height = height;
  q.NearRa = 1.0;
  q.NearDec = -0.5;
  q.NearRadius = Degree;
  q.ScaleLow = 15;
  q.ScaleHigh = 21;
  // At 18" per pixel the frame's corners are about 9 degrees from its centre, so 12 degrees of
  // reference stars cover it whole.
  const auto refs = solve::ReferenceStarsNear(catalogue, 1.0, -0.5, 12 * Degree, 99, 2000);
  const solve::Identification id = solve::Identify(seen.Stars, refs, q);
  ASSERT_TRUE(id.Solved) << id.Reason;
  const solve::PlateFit fit = solve::FitPlate(seen.Stars, refs, id.Matches, width, height, id.CentreRa, id.CentreDec);
  ASSERT_TRUE(fit.Ok);
  // Without distortion terms in the solution the comparison below could pass without the tool ever
  // applying SIP.
  ASSERT_GE(fit.Solution.SipOrder, 2);
  std::string problem;
  const std::string file = WriteTemporary("sip.wcs", solve::SolutionWcsText(fit.Solution, std::nullopt, problem));
  const std::string info = ToolOutput("wcsinfo '" + file + "' 2>&1");
  EXPECT_NE(info.find("imagew 3000"), std::string::npos) << info;
  EXPECT_NE(info.find("imageh 2000"), std::string::npos) << info;
  double worst = 0.0;
  int count = 0;
  for (const solve::FittedStar& s : fit.Solution.Stars) {
    // Each star compared starts a process, so twelve are enough. Rejected stars are passed over
    // and do not count towards the twelve.
    if (s.Rejected || count >= 12) continue;
    ++count;
    double ra = 0, dec = 0, ours[2];
    ASSERT_TRUE(SkyByTool(file, s.X + 1, s.Y + 1, ra, dec));
    solve::SolutionPixelToSky(fit.Solution, s.X, s.Y, ours[0], ours[1]);
    const double miss = solve::SkyDistance(ra * Degree, dec * Degree, ours[0], ours[1]) / Arcsecond;
    EXPECT_LT(miss, 0.01) << s.Name;
    worst = std::max(worst, miss);
  }
  std::printf("wcs-xy2rd on the SIP order %d .wcs: %d stars, largest difference %.5f\"\n", fit.Solution.SipOrder, count, worst);
}

TEST(AstrometryTools, ReadTheTangentPlaneHeaderWithTheMoonWhereTheSectionHasIt) {
  if (!HaveTool("wcs-xy2rd") || !HaveTool("wcsinfo")) GTEST_SKIP() << "astrometry.net's wcsinfo and wcs-xy2rd are not installed";
  // The centre (1199.5, 799.5) is the middle of a 2400 x 1600 frame counted from 0. The pixel
  // tested lies some hundred pixels from it in x and y, so scale and turn both enter the result.
  const PlateSolution plate = ApproximatePlate(2.8, 0.31, 1199.5, 799.5, 29.7, 12.5);
  WcsFrame frame{2400, 1600, true, 0.17, 0.93, 0.0};
  const std::string file = WriteTemporary("plane.wcs", WcsHeaderText(plate, CalendarDate{29, 5, 2009}, 20.0, frame));
  const std::string info = ToolOutput("wcsinfo '" + file + "' 2>&1");
  EXPECT_NE(info.find("imagew 2400"), std::string::npos) << info;
  const double moon[2] = {1503.25, 412.75};
  double ra = 0, dec = 0;
  ASSERT_TRUE(SkyByTool(file, moon[0] + 1, moon[1] + 1, ra, dec));
  const SkyResult ours = PixelToSky(plate, moon[0], moon[1]);
  ASSERT_TRUE(ours.Ok);
  EXPECT_LT(solve::SkyDistance(ra * Degree, dec * Degree, ours.Ra, ours.Dec) / Arcsecond, 0.01);
}

TEST(WcslibTools, WcswareFindsNoFaultAndMapsThePixelsAsTheProgramDoes) {
  if (!HaveTool("wcsware")) GTEST_SKIP() << "WCSLIB's wcsware is not installed (Debian package wcslib-tools)";
  // The tangent-plane header with the Moon's centre, and a SIP header.
  const PlateSolution plate = ApproximatePlate(2.8, 0.31, 1199.5, 799.5, 29.7, 12.5);
  const std::string plane =
      WriteTemporary("plane-ware.wcs", WcsHeaderText(plate, CalendarDate{29, 5, 2009}, 20.0, WcsFrame{2400, 1600, true, 0.17, 0.93, 0.0}));
  // The whole sentence must appear, so a tool that fails or prints nothing does not pass for one
  // that found no fault.
  EXPECT_NE(ToolOutput("wcsware -l '" + plane + "' 2>&1").find("No invalid WCS keyrecords were found."), std::string::npos);
  const double moon[2] = {1503.25, 412.75};
  double ra = 0, dec = 0;
  ASSERT_TRUE(SkyByWcsware(plane, moon[0] + 1, moon[1] + 1, ra, dec));
  const SkyResult ours = PixelToSky(plate, moon[0], moon[1]);
  ASSERT_TRUE(ours.Ok);
  EXPECT_LT(solve::SkyDistance(ra * Degree, dec * Degree, ours.Ra, ours.Dec) / Arcsecond, 0.01);

  // This solution is set by hand, so the check does not depend on a fit. Its matrix gives about
  // 18" per pixel.
  solve::PlateSolution sip;
  sip.Width = 3000;
  sip.Height = 2000;
  sip.CrVal1 = 120.0;
  sip.CrVal2 = -35.0;
  sip.CrPix1 = 1500.5;
  sip.CrPix2 = 1000.5;
  sip.Cd[0][0] = -0.005;
  sip.Cd[0][1] = 0.0004;
  sip.Cd[1][0] = 0.0004;
  sip.Cd[1][1] = 0.005;
  sip.SipOrder = 3;
  // Order 3 needs (3 + 1) x (3 + 1) = 16 places. The coefficient of u^p v^q stands at p * 4 + q,
  // and the places not set stay zero.
  sip.A.assign(16, 0.0);
  sip.B.assign(16, 0.0);
  sip.A[2 * 4 + 0] = 3e-6;   // u^2
  sip.A[3 * 4 + 0] = -2e-9;  // u^3
  sip.B[1 * 4 + 2] = -2e-9;  // u v^2
  sip.B[0 * 4 + 2] = 1e-6;   // v^2
  sip.InverseOrder = 0;      // the way back is not needed for pixel to sky
  std::string problem;
  const std::string sipFile = WriteTemporary("sip-ware.wcs", solve::SolutionWcsText(sip, std::nullopt, problem));
  EXPECT_NE(ToolOutput("wcsware -l '" + sipFile + "' 2>&1").find("No invalid WCS keyrecords were found."), std::string::npos);
  // Two points lie near opposite corners, where u and v are large. At (10, 20) u is -1489.5, so
  // the two A terms add 6.66 and 6.61 pixels, about 240" together; a tool that ignored them would
  // miss by far. At (1500, 100) u is 0.5 and the v^2 term leads.
  for (const auto& p : {std::pair{10.0, 20.0}, std::pair{2990.0, 1990.0}, std::pair{1500.0, 100.0}}) {
    ASSERT_TRUE(SkyByWcsware(sipFile, p.first + 1, p.second + 1, ra, dec));
    double r = 0, d = 0;
    solve::SolutionPixelToSky(sip, p.first, p.second, r, d);
    EXPECT_LT(solve::SkyDistance(ra * Degree, dec * Degree, r, d) / Arcsecond, 0.01) << p.first << ", " << p.second;
  }
}

}  // namespace
