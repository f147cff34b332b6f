// PlateSolution: the lens and the sky's projection from all identified stars.
// A gnomonic (TAN) projection with SIP distortion polynomials, as the FITS SIP
// convention writes it: pixel offsets (u, v) from CRPIX, u' = u + A(u, v),
// v' = v + B(u, v) (terms of degree 2 .. order), intermediate coordinates
// CD (u', v') in degrees, then the TAN projection about CRVAL; and the way back
// u = U + AP(U, V), v = V + BP(U, V) (degree 1 .. inverse order) with (U, V) =
// CD^-1 (intermediate coordinates). The fit is robust weighted least squares
// (TangentFit's QR): stars farther off than the others allow are rejected one round
// after another and named. The order (1 to 5, never more terms than the stars carry)
// is the one that predicts held-out stars best. A radial lens about an optical centre of
// its own (eleven unknowns whatever the distortion) is fitted too; where it predicts the
// held-out stars at least as well it is written as the SIP terms that follow it on the
// frame within a few thousandths of a pixel, up to order 7 for a strong barrel, whose
// inverse a polynomial of order 5 follows only to a few tenths of a pixel in the corners.
// Pixels: the centre of column i, row j (0-based, top row first) is (i, j), FITS pixel
// (i + 1, j + 1).
#pragma once

#include <string>
#include <vector>

#include "measure/Limb.hpp"
#include "solve/Identification.hpp"

struct PlateSolution;  // measure/TangentPlane

namespace solve {

struct FittedStar {
  int Detected = 0, Reference = 0;
  std::string Name;
  double Magnitude = 0.0;
  double X = 0.0, Y = 0.0;              // measured, pixels
  double Error = 0.0;                   // of each measured coordinate, 1 sigma, pixels
  double Ra = 0.0, Dec = 0.0;           // the catalogue's place at the date, radians
  double ResidualX = 0.0, ResidualY = 0.0;  // measured minus where the solution puts it, pixels
  double ResidualArcsec = 0.0;
  bool Saturated = false;
  bool Rejected = false;                // left out of the fit
};

struct PlateSolution {
  double CrVal1 = 0.0, CrVal2 = 0.0;    // degrees: the tangent point
  double CrPix1 = 0.0, CrPix2 = 0.0;    // FITS pixels
  double Cd[2][2] = {{0.0, 0.0}, {0.0, 0.0}};  // degrees per pixel
  int Width = 0, Height = 0;
  int SipOrder = 1;                     // 1: no distortion terms
  std::vector<double> A, B;             // (SipOrder + 1)^2: A[p * (SipOrder + 1) + q] of u^p v^q
  int InverseOrder = 0;
  std::vector<double> Ap, Bp;           // (InverseOrder + 1)^2 likewise
  std::vector<FittedStar> Stars;        // the matched stars, the rejected ones marked
  double RmsArcsec = 0.0, RmsPixels = 0.0;  // of the stars kept
  double HeldOutRmsPixels = 0.0;        // of the chosen order, stars left out in turn
  int Used = 0;                         // stars kept in the fit
  bool RadialLens = false;              // the SIP terms follow a fitted radial lens
  double Scale = 0.0;                   // arc seconds per pixel at CRPIX
};

struct PlateFit {
  bool Ok = false;
  std::string Problem;
  PlateSolution Solution;
};

struct PlateFitOptions {
  int MaximumOrder = 5;
  int Folds = 5;              // for the held-out residuals
  double RejectSigmas = 4.0;  // times the robust spread of the residuals
  double RejectFloor = 0.5;   // pixels: residuals below this are never rejected
  bool RadialLens = true;     // try a radial lens about its own optical centre
};

// The fit through the matched stars, starting from the tangent point (radians) the
// identification found; CRPIX at the frame's centre.
PlateFit FitPlate(const std::vector<DetectedStar>& stars, const std::vector<ReferenceStar>& references,
                  const std::vector<StarMatch>& matches, int width, int height, double centreRa,
                  double centreDec, const PlateFitOptions& options = {});

// The sky (radians, ra in [0, 2 pi)) at a pixel, through A/B.
void SolutionPixelToSky(const PlateSolution& s, double x, double y, double& ra, double& dec);
// The pixel of a sky point through AP/BP; false when the point lies 90 degrees or more
// from the tangent point.
bool SolutionSkyToPixel(const PlateSolution& s, double ra, double dec, double& x, double& y);

// The Moon's fitting plane through the solution: pixels to standard coordinates about the
// sky at (aboutX, aboutY), turned and scaled by CD^-1 so that near that pixel the plane
// is the picture, and back. A disc on the sky is a circle in this plane however the lens
// bends it on the picture, so the limb fit there finds the centre the sky has (for
// measure's FitMoonLimb). Points the solution cannot map become NaN.
PlaneMapping SolutionPlaneAbout(const PlateSolution& s, double aboutX, double aboutY);

// The TAN part of the solution (no distortion terms) as measure's plate: its scale, its
// rotation, and directions near its centre, e.g. the Moon's lit side.
::PlateSolution TangentPlateOf(const PlateSolution& s);

}  // namespace solve
