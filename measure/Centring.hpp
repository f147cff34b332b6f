// Centring: an object inside a circle on the photograph found to a fraction of a pixel.
// The caller cuts a grey window of the picture's own values around the circle
// (ReferenceWindowFor / MoonWindowFor say which, CutGreyWindow cuts it from interleaved
// 8- or 16-bit samples) and hands it in with the circle; the result is a centre, a
// radius and their one-sigma uncertainty, or the reason why there is none.
// Pixel convention everywhere: full-size picture pixels, x to the right, y downwards,
// the centre of the pixel in column i and row j (0-based, rows from the top) is (i, j).
// Reference objects (stars, planets): CentreReference. The Moon: FitMoonLimb (Limb.hpp).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PixelCircle {
  double X = 0.0;  // full-size pixels
  double Y = 0.0;
  double R = 0.0;
};

// Grey samples of a rectangle of the picture, row-major, top row first.
struct GreyWindow {
  int Left = 0, Top = 0;       // full-size pixel (column, row) of Samples[0]
  int Width = 0, Height = 0;   // of the window, pixels
  int PictureWidth = 0, PictureHeight = 0;  // of the whole picture, full-size pixels
  double Saturation = 0.0;     // the largest value the picture can hold (255, 65535); 0: unknown
  std::vector<float> Samples;  // Width x Height values as in the picture, any bit depth
};

struct PixelRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;  // full-size pixels; empty when Width or Height is 0
};
// The part of the picture that CentreReference / FitMoonLimb look at for this circle,
// clipped to the picture (empty for a circle outside the picture or of radius <= 0).
PixelRect ReferenceWindowFor(const PixelCircle& circle, int pictureWidth, int pictureHeight);
PixelRect MoonWindowFor(const PixelCircle& circle, int pictureWidth, int pictureHeight);

// Cuts rect out of a picture of interleaved samples (channels 1, 3 or 4; rowStride in
// samples, not bytes). Grey is the sample itself (1 channel) or the luma
// 0.299 R + 0.587 G + 0.114 B (3 or 4 channels, the fourth ignored); Saturation is
// 255 or 65535 (or the given largest value of the picture's samples, if smaller).
GreyWindow CutGreyWindow(const std::uint8_t* picture, int pictureWidth, int pictureHeight,
                         int channels, std::size_t rowStride, const PixelRect& rect);
GreyWindow CutGreyWindow(const std::uint16_t* picture, int pictureWidth, int pictureHeight,
                         int channels, std::size_t rowStride, const PixelRect& rect,
                         double saturation = 65535.0);

enum class CentringReason {
  Found,
  RadiusNotPositive,  // the circle's radius is <= 0 (or not a number)
  OutsidePicture,     // the circle's centre lies outside the picture or the window
  FlatWindow,         // every sample of the window has one value
  SaturatedOnly,      // everything inside the circle is saturated: no edge to centre on
  CutByEdge,          // the object reaches the picture's edge
  NothingAboveNoise,  // no object stands out of the background's noise
  LargerThanWindow,   // the object reaches past the window: the circle is far too small
  NoLimb,             // Moon: too few edge points of a bright limb, or no circle fits them
  LibraryFailed,      // SEP or WCSLIB refused (its message is in Detail)
};
// A short text for the hint line; language 1 German, 2 English. UTF-8: the caller turns it
// into the Windows code page as platefit's Texts do with theirs.
std::string CentringReasonText(CentringReason reason, int language);

struct CentringResult {
  CentringReason Reason = CentringReason::NothingAboveNoise;
  double X = 0.0, Y = 0.0;  // full-size pixels (0 unless found)
  double R = 0.0;           // references: the visible radius; the Moon: the disc's radius
  double SigmaX = 0.0, SigmaY = 0.0;  // one-sigma uncertainty of X and Y, pixels
  std::string Detail;       // the library's message when Reason is LibraryFailed
  bool Found() const { return Reason == CentringReason::Found; }
  // One number for both coordinates (the results file's "sigma"): their root mean square.
  double Sigma() const { return std::sqrt(0.5 * (SigmaX * SigmaX + SigmaY * SigmaY)); }
};

// A star or planet inside the circle: SEP's background (one level of the window outside
// the circle) subtracted, the object's pixels above max(3 rms, 1 % of its peak) taken as
// its visible extent, then SEP's windowed centroid iterated with a Gaussian weight of the
// object's half-light size (sigma = 2 r_half / 2.35, as SExtractor takes it; 3.2 r_half /
// 2.35 for a saturated disc, whose plateau and rim are weighted alike, so a flat top gives
// the centre of the disc, not of its brightest noise). Sigma from the background's noise.
CentringResult CentreReference(const GreyWindow& window, const PixelCircle& circle);

// Shared by the reference and Moon centring: the checks that need no statistics.
// Found when the circle and the window can be worked on.
CentringReason CheckCircleAndWindow(const GreyWindow& window, const PixelCircle& circle);
