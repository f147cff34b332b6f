/*
 * Wraps WCSLIB in two ways: as a TAN projection that converts single points between sky and pixel,
 * and as a writer of world-coordinate header cards. A TanProjection is set up once in its
 * constructor, and both conversions return that stored status if the set-up failed. WcsHeaderCards
 * lets WCSLIB read a header composed here and write it out again, so that its own checks and
 * formatting apply. WCSLIB's status codes leave as a WcsOutcome with a message.
 */
#include "measure/WcsCalls.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wcslib/wcs.h>
#include <wcslib/wcshdr.h>
#include <wcslib/wcsutil.h>

// Owns the memory WCSLIB hangs on the wcsprm; wcsfree may run only after wcsini has succeeded,
// which the flag records. Being held by pointer, the struct keeps its address when a TanProjection
// moves, and the const conversions can still hand it to WCSLIB as non-const.
struct TanProjection::Holder {
  wcsprm wcs{};
  bool initialised = false;
  ~Holder() {
    if (initialised) wcsfree(&wcs);
  }
};

namespace {

WcsOutcome OutcomeOf(int status) {
  WcsOutcome o;
  o.Status = status;
  if (status != 0) {
    // The range check keeps the index inside WCSLIB's message table.
    o.Text = (status > 0 && status <= WCSERR_UNSET) ? wcs_errmsg[status] : "WCSLIB failure";
  }
  return o;
}

}  // namespace

TanProjection::TanProjection(const TanParameters& p) : holder_(std::make_unique<Holder>()) {
  wcsprm& w = holder_->wcs;
  // WCSLIB wants -1 before the first wcsini, so that it does not take the struct's pointers for
  // memory it allocated earlier.
  w.flag = -1;
  const int status = wcsini(1, 2, &w);
  if (status != 0) {
    setup_ = OutcomeOf(status);
    return;
  }
  holder_->initialised = true;
  std::strcpy(w.ctype[0], "RA---TAN");
  std::strcpy(w.ctype[1], "DEC--TAN");
  w.crval[0] = p.CrVal1;
  w.crval[1] = p.CrVal2;
  w.crpix[0] = p.CrPix1;
  w.crpix[1] = p.CrPix2;
  // Without this bit WCSLIB ignores cd and works from its PC matrix and CDELT.
  w.altlin |= 2;  // the CDi_j matrix is given
  w.cd[0] = p.Cd[0][0];
  w.cd[1] = p.Cd[0][1];
  w.cd[2] = p.Cd[1][0];
  w.cd[3] = p.Cd[1][1];
  setup_ = OutcomeOf(wcsset(&w));
}

// Defaulted here, where Holder is a complete type, as its unique_ptr needs for deletion.
TanProjection::~TanProjection() = default;
TanProjection::TanProjection(TanProjection&&) noexcept = default;
TanProjection& TanProjection::operator=(TanProjection&&) noexcept = default;

// Degrees in, pixels counted as CRPIX counts them out. On failure p1 and p2 keep the caller's
// values, which SkyPlaneAbout relies on for its NaN.
WcsOutcome TanProjection::SkyToPixel(double ra, double dec, double& p1, double& p2) const {
  if (!setup_.Ok()) return setup_;
  double world[2] = {ra, dec}, image[2], pixel[2], phi, theta;
  int stat[1] = {0};
  const WcsOutcome o =
      OutcomeOf(wcss2p(&holder_->wcs, 1, 2, world, &phi, &theta, image, pixel, stat));
  if (o.Ok()) {
    p1 = pixel[0];
    p2 = pixel[1];
  }
  return o;
}

WcsOutcome TanProjection::PixelToSky(double p1, double p2, double& ra, double& dec) const {
  if (!setup_.Ok()) return setup_;
  double pixel[2] = {p1, p2}, image[2], world[2], phi, theta;
  int stat[1] = {0};
  const WcsOutcome o =
      OutcomeOf(wcsp2s(&holder_->wcs, 1, 2, pixel, image, &phi, &theta, world, stat));
  if (o.Ok()) {
    ra = world[0];
    dec = world[1];
  }
  return o;
}

namespace {

// One card for wcspih to read: keyword, "= ", the value, padded to 80 columns.
std::string InputCard(const std::string& key, const std::string& value) {
  std::string card = key;
  card.resize(8, ' ');
  card += "= " + value;
  card.resize(80, ' ');
  return card;
}

std::string Real(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17G", v);
  std::string s = text;
  // Marks whole numbers as floating point: 180 becomes 180.0, while 1E-20 stays as it is.
  if (s.find_first_of(".E") == std::string::npos) s += ".0";
  return s;
}

std::string Whole(long v) { return std::to_string(v); }

std::string Text(const std::string& v) { return "'" + v + "'"; }

void AddPolynomial(std::string& cards, const char* name, const std::vector<double>& c, int order, int lowest) {
  for (int p = 0; p <= order; ++p)
    for (int q = 0; p + q <= order; ++q) {
      if (p + q < lowest) continue;
      // The coefficients lie in a square table of order + 1 columns: for order 3, term 1_2 is at 1
      // * 4 + 2 = 6. Zero terms get no card, since SIP takes an absent coefficient as zero.
      const double v = c[std::size_t(p) * (order + 1) + q];
      if (v == 0.0) continue;
      cards += InputCard(std::string(name) + "_" + std::to_string(p) + "_" + std::to_string(q), Real(v));
    }
}

}  // namespace

WcsHeaderCardsResult WcsHeaderCards(const WcsHeaderValues& values) {
  WcsHeaderCardsResult result;
  const bool sip = values.SipOrder >= 2;
  std::string in;
  in += InputCard("WCSAXES", "2");
  in += InputCard("CTYPE1", Text(sip ? "RA---TAN-SIP" : "RA---TAN"));
  in += InputCard("CTYPE2", Text(sip ? "DEC--TAN-SIP" : "DEC--TAN"));
  in += InputCard("CUNIT1", Text("deg"));
  in += InputCard("CUNIT2", Text("deg"));
  in += InputCard("CRVAL1", Real(values.Tan.CrVal1));
  in += InputCard("CRVAL2", Real(values.Tan.CrVal2));
  in += InputCard("CRPIX1", Real(values.Tan.CrPix1));
  in += InputCard("CRPIX2", Real(values.Tan.CrPix2));
  in += InputCard("CD1_1", Real(values.Tan.Cd[0][0]));
  in += InputCard("CD1_2", Real(values.Tan.Cd[0][1]));
  in += InputCard("CD2_1", Real(values.Tan.Cd[1][0]));
  in += InputCard("CD2_2", Real(values.Tan.Cd[1][1]));
  in += InputCard("RADESYS", Text("FK5"));
  in += InputCard("EQUINOX", "2000.0");
  if (!values.DateObs.empty()) {
    in += InputCard("DATE-OBS", Text(values.DateObs));
    in += InputCard("MJD-OBS", Real(values.MjdObs));
  }
  if (values.HasSite) {
    in += InputCard("OBSGEO-L", Real(values.SiteLongitude));
    in += InputCard("OBSGEO-B", Real(values.SiteLatitude));
    in += InputCard("OBSGEO-H", Real(values.SiteHeight));
  }
  if (sip) {
    in += InputCard("A_ORDER", Whole(values.SipOrder));
    // Terms start at degree 2 because CD carries the linear part; the inverse polynomials below
    // start at 1.
    AddPolynomial(in, "A", values.A, values.SipOrder, 2);
    in += InputCard("B_ORDER", Whole(values.SipOrder));
    AddPolynomial(in, "B", values.B, values.SipOrder, 2);
    if (values.InverseOrder >= 1) {
      in += InputCard("AP_ORDER", Whole(values.InverseOrder));
      AddPolynomial(in, "AP", values.Ap, values.InverseOrder, 1);
      in += InputCard("BP_ORDER", Whole(values.InverseOrder));
      AddPolynomial(in, "BP", values.Bp, values.InverseOrder, 1);
    }
  }
  in += InputCard("END", "");
  // InputCard has put "= " after END, which a FITS END card must not have, so the last 80
  // characters are replaced.
  in.replace(in.size() - 80, 80, std::string("END").append(77, ' '));

  int rejected = 0, count = 0;
  wcsprm* wcs = nullptr;
  int status = wcspih(in.data(), int(in.size() / 80), WCSHDR_all, 0, &rejected, &count, &wcs);
  // A rejected card counts as failure, so that no value given here is silently missing from the
  // result.
  if (status == 0 && (count < 1 || rejected != 0)) status = WCSERR_BAD_PARAM;
  if (status == 0) status = wcsset(wcs);
  char* header = nullptr;
  int records = 0;
  // Seventeen significant digits carry a double through the text unchanged.
  if (status == 0) status = wcshdo(WCSHDO_P17, wcs, &records, &header);
  if (status != 0) {
    result.Outcome = OutcomeOf(status);
  } else {
    char image[2][81];
    std::snprintf(image[0], sizeof image[0], "%-8s= %20d / [pixel] width of the picture", "IMAGEW", values.ImageWidth);
    std::snprintf(image[1], sizeof image[1], "%-8s= %20d / [pixel] height of the picture", "IMAGEH", values.ImageHeight);
    for (const char* card : image) {
      std::string c = card;
      c.resize(80, ' ');
      result.Cards += c;
    }
    std::string written(header, std::size_t(records) * 80);
    // WCSLIB 7.12 names the height's card OBSGEO-L again; its unit [m] says which it is.
    for (std::size_t i = 0; i + 80 <= written.size(); i += 80) {
      // The search starts after the value field, and a hit must lie within this card, so a [m] in
      // a later card does not count.
      if (written.compare(i, 9, "OBSGEO-L=") == 0 && written.find("[m]", i + 30) < i + 80) {
        written[i + 7] = 'H';
      }
    }
    result.Cards += written;
  }
  // Both were allocated by WCSLIB and are released on failure too; the cards have been copied by
  // now.
  if (header != nullptr) wcsdealloc(header);
  if (wcs != nullptr) wcsvfree(&count, &wcs);
  return result;
}
