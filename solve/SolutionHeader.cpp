/*
 * Copies the solution into the values WcsFileText takes, adds the instant and site when given, and
 * returns its text; problem is handed straight through to that call.
 */
#include "solve/SolutionHeader.hpp"

#include <cstdio>

#include "astro/Constants.hpp"
#include "measure/TangentPlane.hpp"

namespace solve {

std::string SolutionWcsText(const PlateSolution& s, const std::optional<HeaderInstant>& instant,
                            std::string& problem, const std::optional<HeaderSite>& site) {
  WcsHeaderValues v;
  v.Tan.CrVal1 = s.CrVal1;
  v.Tan.CrVal2 = s.CrVal2;
  v.Tan.CrPix1 = s.CrPix1;
  v.Tan.CrPix2 = s.CrPix2;
  // The solution's angles are already in degrees and its CRPIX in FITS pixels, so nothing here is
  // converted.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) v.Tan.Cd[i][j] = s.Cd[i][j];
  // Each order must travel with its tables, because it fixes their row length.
  v.SipOrder = s.SipOrder;
  v.A = s.A;
  v.B = s.B;
  v.InverseOrder = s.InverseOrder;
  v.Ap = s.Ap;
  v.Bp = s.Bp;
  v.ImageWidth = s.Width;
  v.ImageHeight = s.Height;
  if (instant) {
    v.DateObs = IsoInstantText(instant->Date, instant->UtHours);
    v.MjdObs = ModifiedJulianDate(instant->Date, instant->UtHours);
  }
  if (site) {
    v.HasSite = true;
    // The site comes in radians, unlike the solution, and is divided down to degrees.
    v.SiteLongitude = site->EastLongitude / RadiansPerDegree;
    v.SiteLatitude = site->Latitude / RadiansPerDegree;
    v.SiteHeight = site->HeightMetres;
  }
  char line[3][96];
  // The first count leaves out rejected stars, the second includes them.
  std::snprintf(line[0], sizeof line[0], "Plate solution from %d stars (%zu matched), SIP order %d,", s.Used,
                s.Stars.size(), s.SipOrder);
  std::snprintf(line[1], sizeof line[1], "rms residual %.3f arcsec, scale %.4f arcsec/pixel.", s.RmsArcsec, s.Scale);
  return WcsFileText(v,
                     {"The picture is described as stored, top row first: FITS pixel (1, 1) is",
                      "the centre of its top-left pixel and the second axis runs downwards.", line[0], line[1]},
                     problem);
}

}  // namespace solve
