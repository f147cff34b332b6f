/*
 * Fills one WCSLIB struct at construction, then converts single points through it in either
 * direction. The setup outcome is kept, and both conversions return it at once if it failed, so
 * WCSLIB is not asked to map with a half-built struct.
 */
#include "measure/WcsCalls.hpp"

#include <cstring>

#include <wcslib/wcs.h>

struct TanProjection::Holder {
  wcsprm wcs{};
  // Set only after wcsini succeeds, so the destructor does not free a struct that was never
  // allocated.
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
  // Tells wcsini that the struct holds no earlier allocations to reuse or free.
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
  // Without this bit wcsset would ignore cd and use the default PC matrix.
  w.altlin |= 2;  // the CDi_j matrix is given
  w.cd[0] = p.Cd[0][0];
  // Row by row: CD1_2 goes to cd[1], CD2_1 to cd[2].
  w.cd[1] = p.Cd[0][1];
  w.cd[2] = p.Cd[1][0];
  w.cd[3] = p.Cd[1][1];
  setup_ = OutcomeOf(wcsset(&w));
}

// Defaulted here because unique_ptr needs the complete Holder to delete it.
TanProjection::~TanProjection() = default;
TanProjection::TanProjection(TanProjection&&) noexcept = default;
TanProjection& TanProjection::operator=(TanProjection&&) noexcept = default;

WcsOutcome TanProjection::SkyToPixel(double ra, double dec, double& p1, double& p2) const {
  if (!setup_.Ok()) return setup_;
  double world[2] = {ra, dec}, image[2], pixel[2], phi, theta;
  int stat[1] = {0};
  const WcsOutcome o =
      OutcomeOf(wcss2p(&holder_->wcs, 1, 2, world, &phi, &theta, image, pixel, stat));
  // On failure p1 and p2 keep the caller's values.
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
