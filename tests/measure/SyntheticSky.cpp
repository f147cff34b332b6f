/*
 * Turns a list of stars, planets and moons into the bytes of an 8-bit grey picture, and builds the
 * plates and Moons that go into that list. Rendering adds light into one array of doubles: stars
 * and planets are projected from the sky onto the picture, while a Moon is drawn the other way,
 * from pixel samples back to directions on the sky. Blur, sky level, noise, rounding and JPEG
 * coding follow in that order. Functions share nothing but their arguments, and the noise
 * generator is seeded anew in each rendering, so equal input gives equal noise.
 */
#include "tests/measure/SyntheticSky.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include <jpeglib.h>

#include "astro/Spherical.hpp"

namespace {

constexpr int MoonSubsamples = 8;    // per pixel side
constexpr int PlanetSubsamples = 8;

Vector Unit(double ra, double dec) { return PolarToVector(PolarCoords{1.0, ra, dec}); }

// The unit vectors towards the east and the north at (ra, dec).
void Tangents(double ra, double dec, Vector& east, Vector& north) {
  // These are the derivatives of the unit vector by ra and by dec, with the cos(dec) factor left
  // out of the east one. Both therefore keep length 1 even at a pole, where ra merely picks the
  // orientation.
  east = MakeVector(-std::sin(ra), std::cos(ra), 0.0);
  north = MakeVector(-std::sin(dec) * std::cos(ra), -std::sin(dec) * std::sin(ra), std::cos(dec));
}

// Directions of picture pixels: the inverse of ProjectToPicture.
struct PixelDirections {
  // Worked out once per plate, because a Moon asks for 64 directions in each pixel it may touch.
  Vector centre, east, north;
  double c, s, pixelsPerRadian, cx, cy;
  explicit PixelDirections(const PlateModel& p) {
    centre = Unit(p.CentreRa, p.CentreDec);
    Tangents(p.CentreRa, p.CentreDec, east, north);
    c = std::cos(p.Turn);
    s = std::sin(p.Turn);
    pixelsPerRadian = p.PixelsPerRadian;
    cx = p.CentreX;
    cy = p.CentreY;
  }
  void At(double x, double y, double& dx, double& dy, double& dz) const {
    const double px = x - cx, py = y - cy;
    // Undoes the plate's turn and scales pixels to tangent-plane units, where 1 is the sphere's
    // radius.
    const double right = (px * c - py * s) / pixelsPerRadian;
    const double down = (px * s + py * c) / pixelsPerRadian;
    // East is to the left and north is up in an unturned picture, while x grows rightwards and y
    // downwards, so both signs flip.
    const double xi = -right, eta = -down;
    dx = centre.X + xi * east.X + eta * north.X;
    dy = centre.Y + xi * east.Y + eta * north.Y;
    dz = centre.Z + xi * east.Z + eta * north.Z;
    // The point on the tangent plane is at least 1 from the origin, so this cannot divide by zero.
    const double n = std::sqrt(dx * dx + dy * dy + dz * dz);
    dx /= n;
    dy /= n;
    dz /= n;
  }
};

// The normal distribution's cumulative function. Using erfc keeps the small values far out on the
// negative side accurate.
double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// A Gaussian blur is separable, so a pass along rows and one along columns give the
// two-dimensional result with far fewer products.
void Blur(std::vector<double>& image, int w, int h, double sigma) {
  // Written as a negation so that a NaN sigma also leaves the image alone; zero would divide by
  // zero in the kernel.
  if (!(sigma > 0.0)) return;
  // The default sigma of 0.6 gives ceil(2.1) = 3, a kernel of 7 weights.
  const int reach = int(std::ceil(3.5 * sigma));
  std::vector<double> kernel(2 * reach + 1);
  double sum = 0.0;
  for (int k = -reach; k <= reach; ++k) sum += kernel[k + reach] = std::exp(-0.5 * k * k / (sigma * sigma));
  // Weights that add up to 1 keep a flat area at its level despite the cut-off tails.
  for (double& k : kernel) k /= sum;
  std::vector<double> tmp(image.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double v = 0.0;
      // Beyond the edge the border pixel is repeated, so the picture does not darken there.
      for (int k = -reach; k <= reach; ++k) v += kernel[k + reach] * image[std::size_t(y) * w + std::clamp(x + k, 0, w - 1)];
      tmp[std::size_t(y) * w + x] = v;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double v = 0.0;
      for (int k = -reach; k <= reach; ++k) v += kernel[k + reach] * tmp[std::size_t(std::clamp(y + k, 0, h - 1)) * w + x];
      image[std::size_t(y) * w + x] = v;
    }
}

// Expects w * h * 3 bytes and returns as many. The standard error handler ends the process on a
// fatal libjpeg error, so no failure is reported to the caller.
std::vector<std::uint8_t> JpegRoundTrip(const std::vector<std::uint8_t>& rgb, int w, int h, int quality) {
  jpeg_compress_struct c;
  jpeg_error_mgr errors;
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates the memory itself and leaves it to the caller to free.
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, which must be set before this call, and they would
  // overwrite a quality set earlier.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[std::size_t(c.next_scanline) * w * 3]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);

  jpeg_decompress_struct d;
  d.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, buffer, size);
  jpeg_read_header(&d, TRUE);
  // Reading the header sets a default output colour space, so this choice has to come after it and
  // before decompression starts.
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  std::vector<std::uint8_t> out(std::size_t(w) * h * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = &out[std::size_t(d.output_scanline) * w * 3];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  // The decompressor reads straight from this buffer, so it can be freed no earlier than here.
  std::free(buffer);
  return out;
}

}  // namespace

PlateModel CentredPlate(int width, int height, double ra, double dec, double arcsecondsPerPixel,
                        double turnDegrees) {
  PlateModel p;
  p.CentreRa = ra;
  p.CentreDec = dec;
  p.CentreX = (width - 1) / 2.0;
  p.CentreY = (height - 1) / 2.0;
  // For 30 arcseconds per pixel: 3600 / 30 = 120 pixels per degree, about 6875.5 per radian.
  p.PixelsPerRadian = 3600.0 / arcsecondsPerPixel / RadiansPerDegree;
  p.Turn = turnDegrees * RadiansPerDegree;
  return p;
}

SyntheticMoon MoonOfDate(const CalendarDate& date, double utClock, double eastLongitude, double latitude) {
  const PolarCoords observer{1.0, eastLongitude, latitude};
  const BodyPositionResult moon = BodyPosition(date, observer, 0, utClock, 0.0);
  const BodyPositionResult sun = BodyPosition(date, observer, 3, utClock, 0.0);
  SyntheticMoon m;
  m.Ra = moon.TopocentricPolar.Longitude;
  m.Dec = moon.TopocentricPolar.Latitude;
  // A sine and not a tangent, because the line of sight to the limb touches the sphere. The
  // distance is converted from AU to Earth radii to match the Moon's radius.
  m.AngularRadius = std::asin(MoonRadiusEarthRadii / (moon.TopocentricPolar.Radius * EarthRadiiPerAU));
  const Vector s = PolarToVector(sun.TopocentricPolar), mv = PolarToVector(moon.TopocentricPolar);
  // Both places are seen from the same observer, so their difference is the direction from the
  // Moon to the Sun.
  Vector d = MakeVector(s.X - mv.X, s.Y - mv.Y, s.Z - mv.Z);
  Normalize(d);
  m.SunFromMoon = d;
  return m;
}

SyntheticMoon MoonWithPhase(double ra, double dec, double angularRadius, double litFraction,
                            double brightLimbAngle) {
  SyntheticMoon m;
  m.Ra = ra;
  m.Dec = dec;
  m.AngularRadius = angularRadius;
  const Vector towards = Unit(ra, dec);
  Vector east, north;
  Tangents(ra, dec, east, north);
  // Inverts lit = (1 + cos(phase)) / 2. A fraction of 0.5 gives 90 degrees, 1 gives 0 (the Sun
  // behind the observer) and 0 gives 180. The clamp keeps acos from returning NaN.
  const double phaseAngle = std::acos(std::clamp(2.0 * litFraction - 1.0, -1.0, 1.0));
  const double ce = std::cos(brightLimbAngle), se = std::sin(brightLimbAngle);
  const double cp = std::cos(phaseAngle), sp = std::sin(phaseAngle);
  Vector s = MakeVector(-towards.X * cp + (ce * north.X + se * east.X) * sp,
                        -towards.Y * cp + (ce * north.Y + se * east.Y) * sp,
                        -towards.Z * cp + (ce * north.Z + se * east.Z) * sp);
  Normalize(s);
  m.SunFromMoon = s;
  return m;
}

double LitFraction(const SyntheticMoon& moon) {
  const Vector m = Unit(moon.Ra, moon.Dec);
  // The minus sign turns the direction to the Moon into the direction back to the observer; the
  // angle between that and the Sun is the phase angle.
  const double cosPhase = -(m.X * moon.SunFromMoon.X + m.Y * moon.SunFromMoon.Y + m.Z * moon.SunFromMoon.Z);
  return 0.5 * (1.0 + cosPhase);
}

void SkyAtPixel(const PlateModel& plate, double x, double y, double& ra, double& dec) {
  const PixelDirections directions(plate);
  double dx, dy, dz;
  directions.At(x, y, dx, dy, dz);
  const PolarCoords p = VectorToPolar(MakeVector(dx, dy, dz));
  ra = p.Longitude;
  dec = p.Latitude;
}

std::vector<std::uint8_t> RenderPhoto(const SyntheticPhoto& photo) {
  const int w = photo.Width, h = photo.Height;
  std::vector<double> image(std::size_t(w) * h, 0.0);
  const PlateModel& plate = photo.Plate;

  const auto seen = [&photo](PicturePoint p) { return photo.Lens ? photo.Lens(p) : p; };
  for (const SyntheticStar& star : photo.Stars) {
    const PicturePoint p = seen(ProjectToPicture(plate, star.Ra, star.Dec));
    const double sigma = star.Fwhm / FwhmPerSigma;
    // The default Fwhm of 3 has sigma 1.27, so the box reaches ceil(6.37) + 2 = 9 pixels each way.
    const int reach = int(std::ceil(5.0 * sigma)) + 2;
    // The whole light of a Gaussian whose top is Peak. It is shared out by integrating over each
    // pixel's area, so a narrow star's brightest pixel stays somewhat below Peak.
    const double amplitude = star.Peak * 2.0 * Pi * sigma * sigma;
    for (int y = std::max(0, int(p.Y) - reach); y <= std::min(h - 1, int(p.Y) + reach); ++y) {
      const double fy = Phi((y + 0.5 - p.Y) / sigma) - Phi((y - 0.5 - p.Y) / sigma);
      for (int x = std::max(0, int(p.X) - reach); x <= std::min(w - 1, int(p.X) + reach); ++x) {
        const double fx = Phi((x + 0.5 - p.X) / sigma) - Phi((x - 0.5 - p.X) / sigma);
        image[std::size_t(y) * w + x] += amplitude * fx * fy;
      }
    }
  }

  for (const SyntheticPlanet& planet : photo.Planets) {
    const PicturePoint p = seen(ProjectToPicture(plate, planet.Ra, planet.Dec));
    const int reach = int(std::ceil(planet.RadiusPixels)) + 2;
    for (int y = std::max(0, int(p.Y) - reach); y <= std::min(h - 1, int(p.Y) + reach); ++y) {
      for (int x = std::max(0, int(p.X) - reach); x <= std::min(w - 1, int(p.X) + reach); ++x) {
        int covered = 0;
        for (int a = 0; a < PlanetSubsamples; ++a)
          for (int b = 0; b < PlanetSubsamples; ++b) {
            // Samples sit at the centres of an 8 by 8 grid over the pixel, from -0.4375 to +0.4375
            // about its centre. If 32 of the 64 are inside, the pixel gets half the brightness,
            // which smooths the disc's edge.
            const double sx = x - 0.5 + (a + 0.5) / PlanetSubsamples, sy = y - 0.5 + (b + 0.5) / PlanetSubsamples;
            if (std::hypot(sx - p.X, sy - p.Y) < planet.RadiusPixels) ++covered;
          }
        image[std::size_t(y) * w + x] += planet.Brightness * covered / double(PlanetSubsamples * PlanetSubsamples);
      }
    }
  }

  const PixelDirections directions(plate);
  for (const SyntheticMoon& moon : photo.Moons) {
    const PicturePoint p = seen(ProjectToPicture(plate, moon.Ra, moon.Dec));
    const Vector m = Unit(moon.Ra, moon.Dec);
    const double distance = 1.0 / std::sin(moon.AngularRadius);  // in Moon radii
    const double cosRadius = std::cos(moon.AngularRadius);
    // The box must cover the disc after air and lens have shifted it; any part outside would be
    // cut off.
    const int reach = int(std::ceil(moon.AngularRadius * plate.PixelsPerRadian * 1.02 + photo.SeenReachPixels +
                                    photo.LensReachPixels)) + 3;
    const Vector& sun = moon.SunFromMoon;
    for (int y = std::max(0, int(p.Y) - reach); y <= std::min(h - 1, int(p.Y) + reach); ++y) {
      for (int x = std::max(0, int(p.X) - reach); x <= std::min(w - 1, int(p.X) + reach); ++x) {
        double light = 0.0;
        for (int a = 0; a < MoonSubsamples; ++a)
          for (int b = 0; b < MoonSubsamples; ++b) {
            double dx, dy, dz;
            PicturePoint at{x - 0.5 + (a + 0.5) / MoonSubsamples, y - 0.5 + (b + 0.5) / MoonSubsamples};
            // Light passes the air and then the lens, so going backwards the lens is undone first,
            // then the air.
            if (photo.LensBack) at = photo.LensBack(at);
            directions.At(at.X, at.Y, dx, dy, dz);
            if (photo.SeenToTrue) {
              const Vector v = photo.SeenToTrue(MakeVector(dx, dy, dz));
              dx = v.X;
              dy = v.Y;
              dz = v.Z;
            }
            const double cosGamma = dx * m.X + dy * m.Y + dz * m.Z;
            if (cosGamma <= cosRadius) continue;
            // The near intersection of the line of sight with the sphere, and its normal.
            const double t = distance * cosGamma -
                             std::sqrt(std::max(0.0, distance * distance * (cosGamma * cosGamma - 1.0) + 1.0));
            // With the Moon's radius as the unit, t solves |t * d - distance * m| = 1, and the
            // smaller root is the side facing the observer; at the disc's centre it is distance -
            // 1. The normal then has length 1 without scaling.
            const double nx = t * dx - distance * m.X, ny = t * dy - distance * m.Y, nz = t * dz - distance * m.Z;
            const double incidence = nx * sun.X + ny * sun.Y + nz * sun.Z;
            double lit = incidence > 0.0 ? 1.0 : 0.0;
            // With a softness of 0.1, an incidence of 0.05 gives half light.
            if (moon.TerminatorSoftness > 0.0) lit = std::clamp(incidence / moon.TerminatorSoftness, 0.0, 1.0);
            light += moon.Brightness * (lit + (1.0 - lit) * moon.Earthshine);
          }
        image[std::size_t(y) * w + x] += light / double(MoonSubsamples * MoonSubsamples);
      }
    }
  }

  // Blurring before the noise is added keeps the noise independent from pixel to pixel.
  Blur(image, w, h, photo.Blur);
  std::mt19937 random(photo.Seed);
  // The added half keeps the value strictly between 0 and 1, so the logarithm below stays finite.
  const auto uniform = [&random] { return (random() + 0.5) / 4294967296.0; };
  std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3);
  for (std::size_t i = 0; i < image.size(); ++i) {
    const double u1 = uniform(), u2 = uniform();
    const double gauss = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * Pi * u2);
    // The clamp must precede the cast, since converting a double outside 0..255 to 8 bits is
    // undefined; it also makes bright discs saturate.
    const double v = std::clamp(std::round(photo.Sky + image[i] + photo.Noise * gauss), 0.0, 255.0);
    rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = std::uint8_t(v);
  }
  if (photo.JpegQuality > 0) rgb = JpegRoundTrip(rgb, w, h, photo.JpegQuality);
  return rgb;
}
