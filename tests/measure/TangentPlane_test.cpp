// The tangent-plane solution against the true sky: exact pixel positions from the tests'
// own projection, whole pipelines on rendered photographs (render, centre the three
// objects from rough circles, solve, the Moon back to the sky), the FITS header read
// back with WCSLIB, and the bad inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <wcslib/wcs.h>
#include <wcslib/wcshdr.h>

#include "astro/Spherical.hpp"
#include "measure/Centring.hpp"
#include "measure/Limb.hpp"
#include "measure/TangentPlane.hpp"
#include "tests/measure/SyntheticSky.hpp"

namespace {


// The sky point (east, north) degrees away from (ra, dec) in standard coordinates.
void Offset(double ra, double dec, double east, double north, double& outRa, double& outDec) {
  // At this scale one pixel is one radian on the tangent plane, and the centre of a 3 by 3 picture
  // is pixel (1, 1). Pixel offsets are thus standard coordinates, taken negative because east is
  // left and north is up. For 2 degrees east, x = 1 - tan(2 degrees) = 0.9651.
  const PlateModel standard = CentredPlate(3, 3, ra, dec, ArcsecondsPerRadian, 0.0);
  SkyAtPixel(standard, 1.0 - std::tan(east * RadiansPerDegree), 1.0 - std::tan(north * RadiansPerDegree), outRa,
             outDec);
}

// The solution's rotation runs against the plate's turn. Starting from 720 keeps the result in
// 0..360 for the turns used here: 30 gives 330, 200 gives 160, 0 gives 0.
double TrueRotation(double turnDegrees) { return std::fmod(720.0 - turnDegrees, 360.0); }

// Compares around the circle: 359.9999 and 0.0001 differ by 0.0002, not by almost 360.
double AngleDifference(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

// Nothing is rendered here. The pixel positions come straight from the projection, so what error
// remains belongs to the solution and its conversions, and the limits can be very tight.
TEST(SolvePlate, ExactCentresGiveTheSkyToAThousandthOfAnArcsecond) {
  struct Case {
    const char* name;
    // Angles are in degrees and arcsec is per pixel; the Moon's offsets are counted from the
    // plate's centre.
    double centreRa, centreDec, arcsec, turn, moonEast, moonNorth;
  } cases[] = {
      {"unturned", 150.0, 12.0, 30.0, 0.0, 2.0, 1.0},   {"turned 30", 40.0, -20.0, 30.0, 30.0, -4.5, 2.0},
      {"turned 200", 300.0, 55.0, 20.0, 200.0, 3.5, -3.5}, {"near the pole", 10.0, 84.0, 30.0, 75.0, 1.0, 4.0},
      {"across 0h", 359.5, 5.0, 45.0, 315.0, -5.0, 0.0},
  };
  int count = 0;
  double largest = 0.0;
  for (const Case& k : cases) {
    const int w = 1800, h = 1200;
    const PlateModel plate =
        CentredPlate(w, h, k.centreRa * RadiansPerDegree, k.centreDec * RadiansPerDegree, k.arcsec, k.turn);
    SkyPixel refs[2];
    // Degrees east and north for a plate of 30 arcseconds per pixel. Scaling by arcsec / 30 below
    // keeps the references at about the same distance in pixels: at 20 arcseconds, 6 degrees
    // become 4.
    const double offsets[2][2] = {{-6.0, 3.0}, {5.5, -3.5}};
    for (int i = 0; i < 2; ++i) {
      Offset(plate.CentreRa, plate.CentreDec, offsets[i][0] * k.arcsec / 30.0, offsets[i][1] * k.arcsec / 30.0,
             refs[i].Ra, refs[i].Dec);
      const PicturePoint p = ProjectToPicture(plate, refs[i].Ra, refs[i].Dec);
      refs[i].X = p.X;
      refs[i].Y = p.Y;
    }
    double moonRa = 0.0, moonDec = 0.0;
    Offset(plate.CentreRa, plate.CentreDec, k.moonEast, k.moonNorth, moonRa, moonDec);
    const PicturePoint moon = ProjectToPicture(plate, moonRa, moonDec);
    // The reference point handed over is the plate's own centre, (899.5, 599.5), which is why
    // CrVal must come out as the centre's ra and dec below.
    const PlateResult r = SolvePlate(refs[0], refs[1], (w - 1) / 2.0, (h - 1) / 2.0);
    ASSERT_TRUE(r.Solved()) << k.name;
    const SkyResult sky = PixelToSky(r.Solution, moon.X, moon.Y);
    ASSERT_TRUE(sky.Ok) << k.name;
    const double error = AngularDistance(sky.Ra, sky.Dec, moonRa, moonDec) * ArcsecondsPerRadian;
    EXPECT_LT(error, 0.001) << k.name;
    EXPECT_NEAR(r.Solution.Scale, k.arcsec, 1e-6) << k.name;
    // An unturned plate may come out a hair below 360, so a plain difference would fail.
    EXPECT_LT(AngleDifference(r.Solution.Rotation, TrueRotation(k.turn)), 1e-6) << k.name;
    EXPECT_NEAR(r.Solution.CrVal1, k.centreRa, 1e-7) << k.name;
    EXPECT_NEAR(r.Solution.CrVal2, k.centreDec, 1e-7) << k.name;
    // FITS counts pixels from 1 and the picture from 0, so the centre 899.5 is expected as 900.5.
    EXPECT_NEAR(r.Solution.CrPix1, (w - 1) / 2.0 + 1.0, 1e-5) << k.name;
    EXPECT_NEAR(r.Solution.CrPix2, (h - 1) / 2.0 + 1.0, 1e-5) << k.name;
    // And back: the true Moon to its pixel.
    const PixelResult pixel = SkyToPixel(r.Solution, moonRa, moonDec);
    ASSERT_TRUE(pixel.Ok);
    // Checks that SkyToPixel undoes PixelToSky, against the projected pixel and not against the
    // solver's own output.
    EXPECT_NEAR(pixel.X, moon.X, 1e-5) << k.name;
    EXPECT_NEAR(pixel.Y, moon.Y, 1e-5) << k.name;
    largest = std::max(largest, error);
    ++count;
  }
  std::printf("tangent plane, exact centres: %d cases, largest error %.6f arcsec\n", count, largest);
}

struct SceneCase {
  const char* name;
  CalendarDate date;
  double ut;             // hh.mm
  double moonEast, moonNorth;  // degrees: the Moon from the picture's centre
  double turn;           // degrees
};

// Hamburg; references: a saturated planet and a star, on either side of the picture.
TEST(SolvePlate, WholePipelineGivesTheMoonWithinTwoArcseconds) {
  const SceneCase cases[] = {
      {"2009-05-03 gibbous 71 %, centre", {3, 5, 2009}, 20.00, 0.0, 0.0, 0.0},
      {"2009-05-03 gibbous, 4.5 deg east", {3, 5, 2009}, 20.00, 4.5, 0.0, 0.0},
      {"2009-04-30 crescent 38 %, 4.6 deg", {30, 4, 2009}, 20.30, -3.0, 3.5, 0.0},
      {"2009-04-28 crescent 17 %, turned", {28, 4, 2009}, 20.00, 4.2, -2.5, 30.0},
      {"2009-05-08 99.7 %, 4.6 deg south", {8, 5, 2009}, 22.00, 0.0, -4.6, 0.0},
      {"2010-03-20 crescent 23 %, 5 deg", {20, 3, 2010}, 19.30, -4.0, -3.0, 0.0},
      {"2010-03-24 gibbous 66 %, turned", {24, 3, 2010}, 21.00, 4.0, 2.0, 250.0},
  };
  const double eastLongitude = 10.0 * RadiansPerDegree, latitude = 53.55 * RadiansPerDegree;
  int count = 0;
  double largest = 0.0;
  for (const SceneCase& k : cases) {
    SyntheticPhoto photo;
    const int w = 1800, h = 1200;
    photo.Width = w;
    photo.Height = h;
    // The same ephemeris place is used for drawing and for the final comparison, so an error in
    // the ephemeris does not show here.
    SyntheticMoon moon = MoonOfDate(k.date, k.ut, eastLongitude, latitude);
    // Two percent of the default brightness of 200 puts the dark side 4 units above the sky, twice
    // the noise sigma set below.
    moon.Earthshine = 0.02;
    double centreRa = 0.0, centreDec = 0.0;
    // The Moon's place is given by the date, so the picture's centre is moved instead: going the
    // opposite way from the Moon leaves it at about the wanted offset.
    Offset(moon.Ra, moon.Dec, -k.moonEast, -k.moonNorth, centreRa, centreDec);
    photo.Plate = CentredPlate(w, h, centreRa, centreDec, 30.0, k.turn);
    SyntheticPlanet planet;
    Offset(centreRa, centreDec, -4.5, 2.0, planet.Ra, planet.Dec);
    planet.RadiusPixels = 3.0;
    // Far above 255, so the planet's disc is clipped flat and its centre has to be found without a
    // peak.
    planet.Brightness = 900.0;
    SyntheticStar star;
    Offset(centreRa, centreDec, 4.5, -2.0, star.Ra, star.Dec);
    star.Peak = 180.0;
    star.Fwhm = 2.5;
    photo.Planets = {planet};
    photo.Stars = {star};
    photo.Moons = {moon};
    photo.Noise = 2.0;
    photo.Blur = 0.7;
    photo.JpegQuality = 85;
    // A different but repeatable noise pattern for each scene: 7 for the first, 8 for the next.
    photo.Seed = std::uint32_t(count + 7);
    const std::vector<std::uint8_t> rgb = RenderPhoto(photo);
    const auto window = [&](const PixelRect& rect) {
      // Three bytes per pixel and rows of w * 3 bytes without padding, as RenderPhoto lays them
      // out.
      return CutGreyWindow(rgb.data(), w, h, 3, std::size_t(w) * 3, rect);
    };
    // Rough circles as a user puts them: whole pixels, a few off, too large.
    const PicturePoint tp = ProjectToPicture(photo.Plate, planet.Ra, planet.Dec);
    const PicturePoint ts = ProjectToPicture(photo.Plate, star.Ra, star.Dec);
    const PicturePoint tm = ProjectToPicture(photo.Plate, moon.Ra, moon.Dec);
    const double moonRadius = moon.AngularRadius * photo.Plate.PixelsPerRadian;
    const PixelCircle c1{std::round(tp.X + 2), std::round(tp.Y - 1), 6};
    const PixelCircle c2{std::round(ts.X - 1), std::round(ts.Y + 2), 5};
    // The offsets of 4 and 3 pixels and the factor 1.4 imitate a careless circle: a Moon of 31
    // pixels radius gets one of 43.
    const PixelCircle c3{std::round(tm.X + 4), std::round(tm.Y - 3), std::round(1.4 * moonRadius)};
    const CentringResult r1 = CentreReference(window(ReferenceWindowFor(c1, w, h)), c1);
    const CentringResult r2 = CentreReference(window(ReferenceWindowFor(c2, w, h)), c2);
    ASSERT_TRUE(r1.Found()) << k.name << ": " << CentringReasonText(r1.Reason, 2);
    ASSERT_TRUE(r2.Found()) << k.name << ": " << CentringReasonText(r2.Reason, 2);
    // True sky places paired with measured pixels, so centring errors pass into the plate as they
    // would in use.
    const SkyPixel ref1{planet.Ra, planet.Dec, r1.X, r1.Y}, ref2{star.Ra, star.Dec, r2.X, r2.Y};
    // A first solution gives the plane of the limb fit, the second the Moon's place.
    const PlateResult first = SolvePlate(ref1, ref2, (w - 1) / 2.0, (h - 1) / 2.0);
    // The limb fit, the lit side and the Moon's place all need this solution, so the test stops
    // here if there is none.
    ASSERT_TRUE(first.Solved()) << k.name;
    // The lit side from the ephemeris: the Sun's apparent place, as the program has it.
    const BodyPositionResult sun =
        BodyPosition(k.date, PolarCoords{1.0, eastLongitude, latitude}, 3, k.ut, 0.0);
    // Needs the solved plate, because the Sun's direction on the sky has to be turned into a
    // direction on the picture.
    const LitSide lit = BrightLimbInPicture(first.Solution, moon.Ra, moon.Dec, sun.TopocentricPolar.Longitude,
                                            sun.TopocentricPolar.Latitude);
    // The plane is taken about the rough circle's centre, since the true one is not known until
    // the fit is done.
    const CentringResult r3 =
        FitMoonLimb(window(MoonWindowFor(c3, w, h)), c3, SkyPlaneAbout(first.Solution, c3.X, c3.Y), lit);
    ASSERT_TRUE(r3.Found()) << k.name << ": " << CentringReasonText(r3.Reason, 2);
    const SkyResult place = PixelToSky(first.Solution, r3.X, r3.Y);
    ASSERT_TRUE(place.Ok) << k.name;
    const double error = AngularDistance(place.Ra, place.Dec, moon.Ra, moon.Dec) * ArcsecondsPerRadian;
    // Two arcseconds are a fifteenth of a pixel at 30 arcseconds per pixel, so the limb must be
    // fitted well below pixel size.
    EXPECT_LT(error, 2.0) << k.name << " (lit " << LitFraction(moon) << ")";
    EXPECT_NEAR(first.Solution.Scale, 30.0, 0.01) << k.name;
    EXPECT_LT(AngleDifference(first.Solution.Rotation, TrueRotation(k.turn)), 0.01) << k.name;
    largest = std::max(largest, error);
    ++count;
  }
  std::printf("tangent plane, whole pipeline: %d cases, largest error %.3f arcsec\n", count, largest);
}

// Finds the value of a keyword in an 80-column header.
std::string CardValue(const std::string& header, const std::string& key) {
  // A card has its keyword in columns 1 to 8, then "= ", and the value from column 11. The 70
  // characters returned include padding and any remark, so callers cut out the part they compare.
  // The first match wins, and a missing keyword gives an empty string.
  for (std::size_t i = 0; i + 80 <= header.size(); i += 80) {
    std::string name = header.substr(i, 8);
    // For a blank keyword field find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // name becomes empty.
    name.erase(name.find_last_not_of(' ') + 1);
    if (name == key) return header.substr(i + 10, 70);
  }
  return std::string();
}

// WCSLIB serves as an independent reader: the header text is parsed by it, and its sky places are
// compared with those PixelToSky gives from the solution itself.
TEST(WcsHeaderText, ReadBackWithWcslibItMapsTheCentresToTheSamePlaces) {
  const PlateModel plate = CentredPlate(1800, 1200, 161.3 * RadiansPerDegree, 11.2 * RadiansPerDegree, 30.0, 30.0);
  SkyPixel refs[2];
  Offset(plate.CentreRa, plate.CentreDec, -6.0, 3.0, refs[0].Ra, refs[0].Dec);
  Offset(plate.CentreRa, plate.CentreDec, 5.5, -3.5, refs[1].Ra, refs[1].Dec);
  for (SkyPixel& r : refs) {
    const PicturePoint p = ProjectToPicture(plate, r.Ra, r.Dec);
    // Since both readings start from the same solution, this shift does not count as an error; it
    // merely gives the header less tidy numbers to carry.
    r.X = p.X + 0.173;  // measured centres are never exact
    r.Y = p.Y - 0.091;
  }
  const PlateResult solved = SolvePlate(refs[0], refs[1], 899.5, 599.5);
  ASSERT_TRUE(solved.Solved());
  WcsFrame frame;
  frame.Width = 1800;
  frame.Height = 1200;
  frame.HasSite = true;
  // The frame takes radians, while the header is expected to hold degrees, as the obsgeo checks
  // below show.
  frame.EastLongitude = 10.1333 * RadiansPerDegree;
  frame.Latitude = 54.325 * RadiansPerDegree;
  frame.HeightMetres = 30.0;
  const std::string header = WcsHeaderText(solved.Solution, CalendarDate{3, 5, 2009}, 20.0, frame);

  // FITS files are made of blocks of 2880 bytes, 36 cards of 80 characters.
  ASSERT_EQ(header.size() % 2880, 0u);
  for (std::size_t i = 0; i < header.size(); i += 80) {
    // FITS header cards may hold printable ASCII characters only, so a line break or an accented
    // letter would fail here.
    for (std::size_t j = i; j < i + 80; ++j) ASSERT_TRUE(header[j] >= 32 && header[j] < 127) << "column " << j - i;
  }
  EXPECT_EQ(header.substr(0, 30), "SIMPLE  =                    T");
  EXPECT_EQ(CardValue(header, "CTYPE1").substr(0, 10), "'RA---TAN'");
  EXPECT_EQ(CardValue(header, "CTYPE2").substr(0, 10), "'DEC--TAN'");
  EXPECT_EQ(CardValue(header, "RADESYS").substr(0, 10), "'FK5'     ");
  // Numbers in fixed format end in column 30: 14 spaces and the 6 characters of "2000.0" fill the
  // 20 columns of the value.
  EXPECT_EQ(CardValue(header, "EQUINOX").substr(0, 20), std::string(14, ' ') + "2000.0");
  EXPECT_EQ(CardValue(header, "DATE-OBS").substr(0, 21), "'2009-05-03T20:00:00'");
  EXPECT_EQ(CardValue(header, "IMAGEW").substr(0, 20), std::string(16, ' ') + "1800");
  EXPECT_EQ(CardValue(header, "IMAGEH").substr(0, 20), std::string(16, ' ') + "1200");
  EXPECT_NE(CardValue(header, "OBSGEO-H"), "");
  EXPECT_NE(header.find("COMMENT The picture is described as stored, top row first"), std::string::npos);
  EXPECT_NE(header.find("END" + std::string(77, ' ')), std::string::npos);

  int rejected = 0, count = 0;
  wcsprm* wcs = nullptr;
  // The cards up to END; the blank padding after it is the file's, not the header's.
  const int cards = int(header.find("END" + std::string(77, ' ')) / 80) + 1;
  // WCSLIB allocates the wcs array and sets count to its length; wcsvfree below needs both to
  // release it. The cast is there because the function takes a plain char pointer.
  ASSERT_EQ(wcspih(const_cast<char*>(header.data()), cards, WCSHDR_all, 0, &rejected, &count, &wcs), 0);
  ASSERT_EQ(rejected, 0);
  ASSERT_GE(count, 1);
  ASSERT_EQ(wcsset(wcs), 0);
  EXPECT_STREQ(wcs->radesys, "FK5");
  EXPECT_EQ(wcs->equinox, 2000.0);
  EXPECT_STREQ(wcs->dateobs, "2009-05-03T20:00:00");
  EXPECT_DOUBLE_EQ(wcs->mjdobs, 54954.0 + 20.0 / 24.0);  // 2009 May 3 is MJD 54954
  EXPECT_NEAR(wcs->obsgeo[3], 10.1333, 1e-12);           // OBSGEO-L, degrees east
  EXPECT_NEAR(wcs->obsgeo[4], 54.325, 1e-12);            // OBSGEO-B
  EXPECT_DOUBLE_EQ(wcs->obsgeo[5], 30.0);                // OBSGEO-H, metres
  // The two references and a third point away from both, so that the agreement is also checked
  // where the plate was not pinned.
  const double centres[3][2] = {{refs[0].X, refs[0].Y}, {refs[1].X, refs[1].Y}, {1203.37, 155.82}};
  double largest = 0.0;
  for (const auto& c : centres) {
    // WCSLIB expects FITS pixel numbers, which start at 1, and returns degrees, hence the
    // conversion to radians before comparing.
    double pixel[2] = {c[0] + 1.0, c[1] + 1.0}, image[2], phi, theta, world[2];
    int stat[1];
    ASSERT_EQ(wcsp2s(wcs, 1, 2, pixel, image, &phi, &theta, world, stat), 0);
    const SkyResult ours = PixelToSky(solved.Solution, c[0], c[1]);
    ASSERT_TRUE(ours.Ok);
    const double error =
        AngularDistance(world[0] * RadiansPerDegree, world[1] * RadiansPerDegree, ours.Ra, ours.Dec) * ArcsecondsPerRadian;
    // The header passes through decimal text, so this also limits what may be lost by writing too
    // few digits.
    EXPECT_LT(error, 0.01);
    largest = std::max(largest, error);
  }
  wcsvfree(&count, &wcs);
  std::printf("WCS header read back: 3 cases, largest error %.6f arcsec\n", largest);
}

TEST(WcsHeaderText, DateObsCarriesIntoTheNeighbouringDays) {
  struct Case {
    CalendarDate date;
    // Decimal hours, unlike the hh.mm of SceneCase: 20.5 means 20:30.
    double ut;
    const char* expected;
  } cases[] = {
      {{3, 5, 2009}, 20.5, "'2009-05-03T20:30:00'"},    {{3, 5, 2009}, 23.99999, "'2009-05-04T00:00:00'"},
      {{31, 12, 2009}, 24.25, "'2010-01-01T00:15:00'"}, {{1, 3, 2008}, -0.5, "'2008-02-29T23:30:00'"},
      {{28, 2, 2009}, 9.0 + 7.0 / 60 + 5.0 / 3600, "'2009-02-28T09:07:05'"},
  };
  for (const Case& k : cases) {
    // The plate's values do not matter here, as DATE-OBS is the one card examined.
    const std::string header = WcsHeaderText(ApproximatePlate(1.0, 0.2, 10, 10, 30, 0), k.date, k.ut, WcsFrame{20, 20});
    EXPECT_EQ(CardValue(header, "DATE-OBS").substr(0, 21), k.expected);
  }
}

// One reference stays fixed and the second is varied so that each pair fails for one reason.
TEST(SolvePlate, BadReferencesGiveTheirReason) {
  const SkyPixel a{1.0, 0.2, 100.0, 200.0};
  struct Case {
    const char* name;
    // Ra and Dec in radians, then X and Y. The first row lies 0.36 pixels from the fixed reference
    // and must count as the same pixel; the last is about 108 degrees away on the sky.
    SkyPixel b;
    PlateReason reason;
  } cases[] = {
      {"same pixel", {1.1, 0.25, 100.3, 200.2}, PlateReason::SameReferencePixels},
      {"same sky", {1.0, 0.2, 700.0, 300.0}, PlateReason::SameReferenceSky},
      {"antipodal", {1.0 + Pi, -0.2, 700.0, 300.0}, PlateReason::SameReferenceSky},
      {"too far apart", {1.0 + 0.6 * Pi, 0.0, 700.0, 300.0}, PlateReason::ReferencesTooFar},
  };
  for (const Case& k : cases) {
    const PlateResult r = SolvePlate(a, k.b, 899.5, 599.5);
    EXPECT_EQ(r.Reason, k.reason) << k.name;
    EXPECT_FALSE(PlateReasonText(r.Reason, 1).empty());
    // The texts for 1 and 2 must differ, so a text copied from one to the other is caught.
    EXPECT_NE(PlateReasonText(r.Reason, 1), PlateReasonText(r.Reason, 2));
  }
}

}  // namespace
