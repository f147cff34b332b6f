/*
 * Lends a caller's float window to SEP as a sep_image, runs one SEP routine on it and returns
 * plain values. Both public calls share the two helpers for the image and the status, so a failure
 * comes back in the outcome. Nothing is kept between calls.
 */
#include "measure/SepCalls.hpp"

// sep.h declares C functions without extern "C" of its own.
extern "C" {
#include <sep.h>
}

namespace {

SepOutcome OutcomeOf(int status) {
  SepOutcome o;
  o.Status = status;
  if (status != 0) {
    char text[64] = {};  // SEP's messages are at most 60 characters
    sep_get_errmsg(status, text);
    o.Text = text;
  }
  return o;
}

sep_image ImageOf(const float* samples, const std::uint8_t* mask, int width, int height) {
  sep_image image{};
  image.data = samples;
  image.dtype = SEP_TFLOAT;
  image.mask = mask;
  image.mdtype = SEP_TBYTE;
  image.maskthresh = 0.0;
  image.w = width;
  image.h = height;
  image.noise_type = SEP_NOISE_NONE;
  image.gain = 0.0;
  return image;
}

}  // namespace

SepBackgroundLevel SepBackground(const float* samples, const std::uint8_t* mask, int width,
                                 int height) {
  SepBackgroundLevel result;
  const sep_image image = ImageOf(samples, mask, width, height);
  // Starts null so that the cleanup below frees what SEP allocated, after success or failure, and
  // is skipped when there is nothing.
  sep_bkg* background = nullptr;
  result.Outcome = OutcomeOf(sep_background(&image, width, height, 1, 1, 0.0, &background));
  if (result.Outcome.Ok()) {
    result.Level = sep_bkg_global(background);
    result.Rms = sep_bkg_globalrms(background);
  }
  if (background != nullptr) sep_bkg_free(background);
  return result;
}

SepWindowedCentre SepWindowed(const float* samples, int width, int height, double x, double y,
                              double sigma) {
  SepWindowedCentre result;
  const sep_image image = ImageOf(samples, nullptr, width, height);
  // 5 splits samples on the aperture's edge into 5 x 5 parts; 0 sets no input flags.
  result.Outcome = OutcomeOf(
      sep_windowed(&image, x, y, sigma, 5, 0, &result.X, &result.Y, &result.Iterations, &result.Flags));
  return result;
}
