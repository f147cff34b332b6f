// WcsCalls: the calls into WCSLIB, the reference implementation of the FITS world
// coordinate standard, and nothing else. One TanProjection owns one wcsprm set up for the
// gnomonic (TAN) projection; the mappings are WCSLIB's wcss2p and wcsp2s. World
// coordinates in degrees (right ascension, declination), pixel coordinates in the FITS
// convention (the first pixel's centre is (1, 1)). WCSLIB's status codes come back as
// WcsOutcome.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct WcsOutcome {
  int Status = 0;    // WCSLIB's status code; 0 is success
  std::string Text;  // WCSLIB's message for a failure, empty on success
  bool Ok() const { return Status == 0; }
};

// CTYPE1 = 'RA---TAN', CTYPE2 = 'DEC--TAN' with these keywords.
struct TanParameters {
  double CrVal1 = 0.0, CrVal2 = 0.0;  // degrees: the tangent point
  double CrPix1 = 0.0, CrPix2 = 0.0;  // FITS pixels: where it lies
  double Cd[2][2] = {{1.0, 0.0}, {0.0, 1.0}};  // degrees per pixel: CDi_j = Cd[i-1][j-1]
};

class TanProjection {
 public:
  explicit TanProjection(const TanParameters& p);  // wcsini, the keywords, wcsset
  ~TanProjection();
  TanProjection(TanProjection&&) noexcept;
  TanProjection& operator=(TanProjection&&) noexcept;
  TanProjection(const TanProjection&) = delete;
  TanProjection& operator=(const TanProjection&) = delete;

  const WcsOutcome& Setup() const { return setup_; }  // the outcome of wcsset
  // wcss2p: right ascension, declination (degrees) to FITS pixels.
  WcsOutcome SkyToPixel(double ra, double dec, double& p1, double& p2) const;
  // wcsp2s: FITS pixels to right ascension (as WCSLIB folds it) and declination (degrees).
  WcsOutcome PixelToSky(double p1, double p2, double& ra, double& dec) const;

 private:
  struct Holder;
  std::unique_ptr<Holder> holder_;
  WcsOutcome setup_;
};

// What a FITS WCS header says of a picture: the TAN projection, optionally the SIP
// distortion (A_p_q, B_p_q of u^p v^q for 2 <= p + q <= SipOrder, AP_p_q, BP_p_q for
// 1 <= p + q <= InverseOrder; each (order + 1)^2 values, index p * (order + 1) + q), the
// picture's size, the instant and the site.
struct WcsHeaderValues {
  TanParameters Tan;
  int SipOrder = 0;  // 0 or 1: no distortion
  std::vector<double> A, B;
  int InverseOrder = 0;
  std::vector<double> Ap, Bp;
  int ImageWidth = 0, ImageHeight = 0;  // pixels: IMAGEW, IMAGEH
  std::string DateObs;                  // ISO-8601 UTC, "2009-05-03T20:00:00"
  double MjdObs = 0.0;                  // the same instant as a modified Julian date (UTC)
  bool HasSite = false;
  double SiteLongitude = 0.0, SiteLatitude = 0.0;  // degrees, east positive
  double SiteHeight = 0.0;                          // metres above the ellipsoid
};

// The header's world-coordinate cards as WCSLIB's wcshdo writes them (the values read
// into a wcsprm by wcspih, with RADESYS = 'FK5', EQUINOX = 2000.0), after the cards
// IMAGEW and IMAGEH, which WCSLIB does not know: 80-character cards, no END, no line ends.
struct WcsHeaderCardsResult {
  WcsOutcome Outcome;
  std::string Cards;
};
WcsHeaderCardsResult WcsHeaderCards(const WcsHeaderValues& values);
