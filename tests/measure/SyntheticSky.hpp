// SyntheticSky: photographs of the true sky, made by the tests to measure against.
// The gnomonic projection is SkyProjection's (examples/platefit), written apart from the
// measuring code; its pixel convention here: the centre of pixel column i, row j is (i, j)
// (so a plate centred on the picture has CentreX = (Width - 1) / 2).
// Stars are Gaussians, planets small discs (saturated if bright enough), the Moon a sphere
// lit by the Sun: the lit part only (limb circle, terminator ellipse, bright limb towards
// the Sun) with optional earthshine; then a slight Gaussian blur, Gaussian noise,
// rounding to 8 bits and optionally a JPEG round trip through libjpeg.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "astro/Vectors.hpp"
#include "examples/platefit/SkyProjection.hpp"

constexpr double FwhmPerSigma = 2.3548200450309493;  // of a Gaussian: 2 sqrt(2 ln 2)

struct SyntheticStar {
  double Ra = 0.0, Dec = 0.0;  // radians
  double Peak = 100.0;         // above the sky, 8-bit units, before the blur
  double Fwhm = 3.0;           // pixels, before the blur
};

struct SyntheticPlanet {
  double Ra = 0.0, Dec = 0.0;
  double RadiusPixels = 4.0;
  double Brightness = 600.0;  // above the sky; above 255 the disc saturates
};

struct SyntheticMoon {
  double Ra = 0.0, Dec = 0.0;  // radians: the centre's direction
  double AngularRadius = 0.0;  // radians
  Vector SunFromMoon;          // unit vector (equatorial) from the Moon to the Sun
  double Brightness = 200.0;   // of the lit part above the sky
  double Earthshine = 0.0;     // the dark part, as a fraction of Brightness
  double TerminatorSoftness = 0.0;  // 0: sharp; else light ramps up over cos(incidence) 0..this
};

struct SyntheticPhoto {
  int Width = 1800, Height = 1200;
  PlateModel Plate;        // the sky's projection onto this picture
  double Sky = 20.0;       // background level, 8-bit units
  double Noise = 1.5;      // Gaussian sigma, 8-bit units
  double Blur = 0.6;       // Gaussian sigma of the blur, pixels (0: none)
  int JpegQuality = 0;     // 0: no JPEG round trip
  std::uint32_t Seed = 1;  // of the noise
  std::vector<SyntheticStar> Stars;
  std::vector<SyntheticPlanet> Planets;
  std::vector<SyntheticMoon> Moons;
  // Through the air: the true direction of a direction seen on the picture (the Moon's
  // disc is drawn where its true directions are seen, flattened as the air flattens it);
  // empty for no air. Stars and planets are placed where they are seen by the caller.
  std::function<Vector(const Vector& seen)> SeenToTrue;
  double SeenReachPixels = 0.0;  // how far the air may move the Moon's disc on the picture
  // Through the lens: where an ideal picture point is seen (a lens's distortion), applied
  // to stars and planets; empty for an ideal lens.
  std::function<PicturePoint(const PicturePoint& ideal)> Lens;
  // The lens's inverse: the ideal point seen at a picture point, for drawing the Moon's
  // disc through the lens (empty: the disc is drawn as an ideal lens shows it).
  std::function<PicturePoint(const PicturePoint& seen)> LensBack;
  double LensReachPixels = 0.0;  // how far the lens may move the disc's pixels
};

// A plate with the sky point (ra, dec) at the picture's centre.
PlateModel CentredPlate(int width, int height, double ra, double dec, double arcsecondsPerPixel,
                        double turnDegrees);

// The Moon as seen from the observer (east longitude, latitude in radians) at the date
// and UT clock value hh.mm: its topocentric place, size and the Sun's direction.
SyntheticMoon MoonOfDate(const CalendarDate& date, double utClock, double eastLongitude,
                         double latitude);
// The Moon at (ra, dec) with angular radius, lit fraction (0..1) and the position angle of
// its bright limb (radians, north through east).
SyntheticMoon MoonWithPhase(double ra, double dec, double angularRadius, double litFraction,
                            double brightLimbAngle);
double LitFraction(const SyntheticMoon& moon);

// Interleaved RGB rows (R = G = B), 8 bits.
std::vector<std::uint8_t> RenderPhoto(const SyntheticPhoto& photo);

// The sky direction (ra, dec) at picture pixel (x, y), the inverse of ProjectToPicture.
void SkyAtPixel(const PlateModel& plate, double x, double y, double& ra, double& dec);
