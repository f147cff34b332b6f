// TangentPlane: the plate solution of a photograph from two reference objects, and the
// Moon's place from it. The picture is taken as the gnomonic (TAN) projection of the sky
// as seen (not mirrored) about the sky point at the picture's centre, scaled and turned
// on the picture: a similarity transform between standard coordinates and pixels.
// Projections through WCSLIB (WcsCalls). Sky positions: right ascension and declination
// in radians, apparent places of the date (as seen from the observer). Pixels: full-size,
// the centre of pixel column i, row j (0-based, top row first) is (i, j).
#pragma once

#include <string>
#include <vector>

#include "astro/Vectors.hpp"
#include "measure/Limb.hpp"
#include "measure/WcsCalls.hpp"

struct SkyPixel {
  double Ra = 0.0, Dec = 0.0;  // radians
  double X = 0.0, Y = 0.0;     // full-size pixels
};

// The solution as FITS WCS keywords describe it, and what the results file shows of it.
struct PlateSolution {
  double CrVal1 = 0.0, CrVal2 = 0.0;  // degrees: the tangent point (the sky at the picture's centre)
  double CrPix1 = 0.0, CrPix2 = 0.0;  // FITS pixels (1-based): where it lies; pixel (i, j) is FITS (i+1, j+1)
  double Cd[2][2] = {{0.0, 0.0}, {0.0, 0.0}};  // degrees per pixel: CDi_j = Cd[i-1][j-1]
  double Scale = 0.0;     // arc seconds per full-size pixel
  double Rotation = 0.0;  // degrees in [0, 360): position angle of the picture's up
                          // direction (towards smaller y), from north through east
};

// The plate of given TAN parameters (degrees, FITS pixels), its scale and rotation derived.
PlateSolution TanPlate(double crVal1, double crVal2, double crPix1, double crPix2, const double (&cd)[2][2]);

enum class PlateReason {
  Solved,
  SameReferencePixels,  // the references' centres are less than a pixel apart
  SameReferenceSky,     // the references' positions coincide (or are antipodal)
  ReferencesTooFar,     // a reference lies 90 degrees or more from the picture's centre
  LibraryFailed,        // WCSLIB refused (its message is in Detail)
};
std::string PlateReasonText(PlateReason reason, int language);  // 1 German, 2 English; UTF-8

struct PlateResult {
  PlateReason Reason = PlateReason::Solved;
  PlateSolution Solution;  // valid when Solved
  std::string Detail;
  bool Solved() const { return Reason == PlateReason::Solved; }
};

// The similarity transform through the two references, about the sky point at
// (centreX, centreY) (the picture's centre: ((width - 1) / 2, (height - 1) / 2)), found by
// passes that each take the centre's sky point of the pass before as tangent point (the
// first: midway between the references), until it lies within a micro-pixel of the centre.
PlateResult SolvePlate(const SkyPixel& reference1, const SkyPixel& reference2, double centreX,
                       double centreY);

// A plate from approximate numbers (for SkyPlaneAbout before a solution exists): the sky
// point (radians) at the pixel (centreX, centreY), scale in arc seconds per pixel,
// rotation in degrees as in PlateSolution.
PlateSolution ApproximatePlate(double centreRa, double centreDec, double centreX, double centreY,
                               double arcsecondsPerPixel, double rotationDegrees);

// The sky at a pixel and the pixel of a sky point under a solution; false with the
// reason in problem when WCSLIB refuses. ra in [0, 2 pi).
struct SkyResult {
  bool Ok = false;
  double Ra = 0.0, Dec = 0.0;  // radians
  std::string Problem;
};
SkyResult PixelToSky(const PlateSolution& plate, double x, double y);
struct PixelResult {
  bool Ok = false;
  double X = 0.0, Y = 0.0;  // full-size pixels
  std::string Problem;
};
PixelResult SkyToPixel(const PlateSolution& plate, double ra, double dec);

// The fitting plane of the Moon's limb: standard coordinates about the sky point of the
// pixel (aboutX, aboutY) under the plate, in units of the plate's pixels. A circle on the
// sky centred near that point is a circle in this plane (up to a fraction of its offset
// squared). Points WCSLIB cannot map become NaN.
PlaneMapping SkyPlaneAbout(const PlateSolution& plate, double aboutX, double aboutY);

// The Moon's lit side on the picture: the position angle of the bright limb from the Sun's
// and the Moon's places (radians, apparent places of the date) turned into a picture
// direction with the plate at the Moon's pixel, and the lit fraction from their elongation
// (the phase angle taken as 180 degrees minus the elongation: good to a few tenths of a percent).
// Known is false when WCSLIB cannot map the places.
LitSide BrightLimbInPicture(const PlateSolution& plate, double moonRa, double moonDec, double sunRa,
                            double sunDec);

// The picture and the site a .wcs header describes.
struct WcsFrame {
  int Width = 0, Height = 0;  // full-size pixels: IMAGEW, IMAGEH
  bool HasSite = false;
  double EastLongitude = 0.0, Latitude = 0.0;  // radians
  double HeightMetres = 0.0;
};

// A FITS header without data for a picture's .wcs file: SIMPLE, BITPIX, NAXIS = 0, the
// world-coordinate cards of WcsHeaderCards (WCSLIB's wcshdo: WCSAXES, CTYPE, CUNIT, CRVAL,
// CRPIX, CD, the SIP cards, RADESYS = 'FK5' with EQUINOX = 2000.0, DATE-OBS and MJD-OBS
// in UTC, OBSGEO-L/B/H) after IMAGEW and IMAGEH, the COMMENT cards given, END,
// blank-padded to a multiple of 2880 bytes; no line ends. Empty, with the reason in
// problem, when WCSLIB refuses the values.
std::string WcsFileText(const WcsHeaderValues& values, const std::vector<std::string>& comments,
                        std::string& problem);

// ISO-8601 (UTC, whole seconds) and modified Julian date of a date and UT (decimal hours,
// may carry into the next or previous day), as DATE-OBS and MJD-OBS give them.
std::string IsoInstantText(const CalendarDate& date, double utHours);
double ModifiedJulianDate(const CalendarDate& date, double utHours);

// The solution as a .wcs header (WcsFileText), with COMMENT cards saying the pixel
// convention, the scale and the rotation. The frame is that of the program's places: the
// stars' table and BodyPosition refer them to the mean equator and equinox of J2000.0, so
// an overlay made with the header meets the picture. date and utHours: the instant of the
// picture, UT (decimal hours, may carry into the next or previous day).
std::string WcsHeaderText(const PlateSolution& plate, const CalendarDate& date, double utHours,
                          const WcsFrame& frame);

// The angular distance between two sky points (for the difference to the flat
// evaluation) is astro's AngularDistance (Spherical.hpp).
