// SepCalls: the calls into SEP, the source-extraction library, and nothing else.
// Each call takes a grey window of float samples (row-major, top row first; the centre
// of sample column i, row j is (i, j), as in SEP) and turns SEP's status into a
// SepOutcome. Flags are SEP's SEP_APER_* / SEP_OBJ_* bits, passed on for the caller
// to turn into its reasons.
#pragma once

#include <cstdint>
#include <string>

struct SepOutcome {
  int Status = 0;    // SEP's status code; 0 is success
  std::string Text;  // SEP's message for a failure, empty on success
  bool Ok() const { return Status == 0; }
};

// The background of a window as one level: SEP's clipped mode of one tile that covers
// the whole window (box filter 1 x 1). Samples whose mask byte is non-zero are left out
// (mask may be null). Level and Rms in the samples' units.
struct SepBackgroundLevel {
  SepOutcome Outcome;
  double Level = 0.0;
  double Rms = 0.0;
};
SepBackgroundLevel SepBackground(const float* samples, const std::uint8_t* mask, int width,
                                 int height);

// SEP's windowed centroid (the iterated Gaussian-weighted first moment of SExtractor's
// XWIN/YWIN) of background-free samples, from the start (x, y), weight sigma in
// samples (the integration radius is 4 sigma).
struct SepWindowedCentre {
  SepOutcome Outcome;
  double X = 0.0, Y = 0.0;
  int Iterations = 0;
  short Flags = 0;
};
SepWindowedCentre SepWindowed(const float* samples, int width, int height, double x, double y,
                              double sigma);

// The flag bits of SEP that the callers look at.
constexpr short SepApertureTruncated = 0x0010;   // the aperture reaches past the window
constexpr short SepApertureNonPositive = 0x0080; // the weighted sum was not positive
