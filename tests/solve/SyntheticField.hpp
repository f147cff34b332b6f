// SyntheticField: a sky and a camera made by the tests to measure the solver against.
// A random catalogue (stars spread evenly over a cap of the sky, as many fainter ones
// as the real sky has: the count grows by 10^0.5 per magnitude), and a camera: the
// gnomonic projection of SyntheticSky's PlateModel (examples/platefit, written apart
// from the solver), optionally mirrored, then a lens's radial distortion about an
// optical centre that need not be the frame's. The detected stars are the true pixels
// with noise, some taken away and false ones added, in the order of their brightness.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <numbers>
#include <random>
#include <vector>

#include "examples/platefit/SkyProjection.hpp"
#include "solve/Catalogue.hpp"
#include "solve/StarList.hpp"

namespace field {

constexpr double Pi = std::numbers::pi;
constexpr double Degree = Pi / 180.0;
constexpr double Arcsecond = Degree / 3600.0;

// Stars over the cap of radius (radians) about (ra, dec), magnitudes brightest .. faintest.
inline solve::Catalogue RandomCatalogue(std::uint32_t seed, double ra, double dec, double radius, int count,
                                        double brightest = 1.0, double faintest = 9.0) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  solve::Catalogue c;
  c.Source = "random";
  const double cosRadius = std::cos(radius);
  const double spread = std::pow(10.0, 0.5 * (faintest - brightest)) - 1.0;
  for (int i = 0; i < count; ++i) {
    // A point on the cap about the pole, turned to (ra, dec).
    const double z = 1.0 - unit(random) * (1.0 - cosRadius);
    const double phi = 2.0 * Pi * unit(random);
    const double s = std::sqrt(1.0 - z * z);
    const double lx = s * std::cos(phi), ly = s * std::sin(phi), lz = z;
    // Rotate: the pole to (ra, dec).
    const double cd = std::cos(dec), sd = std::sin(dec), cr = std::cos(ra), sr = std::sin(ra);
    const double x = lz * cd * cr - ly * sr - lx * sd * cr;
    const double y = lz * cd * sr + ly * cr - lx * sd * sr;
    const double zz = lz * sd + lx * cd;
    solve::CatalogueStar star;
    star.Ra = std::atan2(y, x);
    if (star.Ra < 0) star.Ra += 2 * Pi;
    star.Dec = std::asin(std::clamp(zz, -1.0, 1.0));
    star.Magnitude = brightest + 2.0 * std::log10(1.0 + spread * unit(random));
    star.Name = "S" + std::to_string(i);
    c.Stars.push_back(star);
  }
  return c;
}

// One line of the star file (the installed catalogue's fixed columns) for a star of a
// test's catalogue, named "S<index>".
inline std::string StarFileLine(const solve::CatalogueStar& s, int index) {
  const long long centiseconds = std::llround(s.Ra * 12.0 / Pi * 3600.0 * 100.0) % (24LL * 3600 * 100);
  const long long tenths = std::llround(std::abs(s.Dec) * 180.0 / Pi * 3600.0 * 10.0);
  char line[160];
  std::snprintf(line, sizeof line,
                "%02lld%02lld%02lld.%02lld %c%02lld%02lld%02lld.%01lld %+09.1f%+09.1f%07.1f%6.2f%5.2fG0 0            , S%d",
                centiseconds / 360000, centiseconds / 6000 % 60, centiseconds / 100 % 60, centiseconds % 100,
                s.Dec < 0 ? '-' : '+', tenths / 36000, tenths / 600 % 60, tenths / 10 % 60, tenths % 10, s.PmRa,
                s.PmDec, 1.0, s.Magnitude, 0.5, index);
  return line;
}

struct Camera {
  PlateModel Plate;          // the sky at the frame, ideal lens
  int Width = 0, Height = 0;
  bool Mirrored = false;     // the picture flipped left to right
  double OpticalX = 0.0, OpticalY = 0.0;
  double K = 0.0;            // radial distortion: r' = r (1 + K r^2), r in pixels from the optical centre
};

// K for a displacement of fraction (0.02: 2 %, negative for barrel) at the frame's
// corner farthest from the optical centre.
inline double DistortionFor(const Camera& c, double fraction) {
  const double dx = std::max(c.OpticalX, c.Width - 1 - c.OpticalX);
  const double dy = std::max(c.OpticalY, c.Height - 1 - c.OpticalY);
  return fraction / (dx * dx + dy * dy);
}

inline PicturePoint Lens(const Camera& c, PicturePoint p) {
  const double dx = p.X - c.OpticalX, dy = p.Y - c.OpticalY;
  const double f = 1.0 + c.K * (dx * dx + dy * dy);
  return {c.OpticalX + dx * f, c.OpticalY + dy * f};
}

inline PicturePoint Seen(const Camera& c, double ra, double dec) {
  PicturePoint p = ProjectToPicture(c.Plate, ra, dec);
  if (c.Mirrored) p.X = c.Width - 1 - p.X;
  return Lens(c, p);
}

// The sky at a pixel: the lens undone by iteration, the mirror, then the projection
// inverted by Newton steps on ProjectToPicture.
inline void SkyAt(const Camera& c, double x, double y, double& ra, double& dec) {
  PicturePoint ideal{x, y};
  for (int i = 0; i < 50; ++i) {
    const PicturePoint seen = Lens(c, ideal);
    ideal.X += x - seen.X;
    ideal.Y += y - seen.Y;
  }
  if (c.Mirrored) ideal.X = c.Width - 1 - ideal.X;
  ra = c.Plate.CentreRa;
  dec = c.Plate.CentreDec;
  for (int i = 0; i < 30; ++i) {
    const PicturePoint p = ProjectToPicture(c.Plate, ra, dec);
    const double h = 1e-7;
    const PicturePoint pr = ProjectToPicture(c.Plate, ra + h, dec);
    const PicturePoint pd = ProjectToPicture(c.Plate, ra, dec + h);
    const double a = (pr.X - p.X) / h, b = (pd.X - p.X) / h, cc = (pr.Y - p.Y) / h, d = (pd.Y - p.Y) / h;
    const double ex = ideal.X - p.X, ey = ideal.Y - p.Y;
    const double det = a * d - b * cc;
    ra += (d * ex - b * ey) / det;
    dec += (-cc * ex + a * ey) / det;
  }
}

struct Detections {
  std::vector<solve::DetectedStar> Stars;
  std::vector<int> Truth;  // per detected star: the catalogue index, or -1 for a false one
};

struct DetectionPlan {
  double MagnitudeLimit = 9.0;  // fainter stars are not detected
  double Noise = 0.03;          // pixels, per coordinate, at magnitude 6; 10^0.2 more per magnitude
  double Removed = 0.0;         // share of the true stars taken away
  double FalseShare = 0.0;      // false detections added, as a share of the true ones
  double Margin = 2.0;          // pixels from the frame's edge
  std::uint32_t Seed = 7;
};

inline Detections Detect(const solve::Catalogue& catalogue, const Camera& c, const DetectionPlan& plan) {
  std::mt19937 random(plan.Seed);
  std::normal_distribution<double> noise(0.0, plan.Noise);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  struct Item {
    solve::DetectedStar Star;
    int Truth;
  };
  std::vector<Item> items;
  int trueCount = 0;
  for (std::size_t i = 0; i < catalogue.Stars.size(); ++i) {
    const solve::CatalogueStar& s = catalogue.Stars[i];
    if (s.Magnitude > plan.MagnitudeLimit) continue;
    const double dra = s.Ra - c.Plate.CentreRa;
    const double cosC = std::sin(c.Plate.CentreDec) * std::sin(s.Dec) +
                        std::cos(c.Plate.CentreDec) * std::cos(s.Dec) * std::cos(dra);
    if (cosC < 0.2) continue;
    // Only what the lens can show: the ideal place within the frame and a fifth more
    // (farther out the radial law would fold the sky back onto the frame).
    PicturePoint ideal = ProjectToPicture(c.Plate, s.Ra, s.Dec);
    if (ideal.X < -0.2 * c.Width || ideal.Y < -0.2 * c.Height || ideal.X > 1.2 * c.Width ||
        ideal.Y > 1.2 * c.Height) {
      continue;
    }
    const PicturePoint p = Seen(c, s.Ra, s.Dec);
    if (p.X < plan.Margin || p.Y < plan.Margin || p.X > c.Width - 1 - plan.Margin ||
        p.Y > c.Height - 1 - plan.Margin) {
      continue;
    }
    ++trueCount;
    if (unit(random) < plan.Removed) continue;
    solve::DetectedStar d;
    const double sigma = std::clamp(std::pow(10.0, 0.2 * (s.Magnitude - 6.0)), 0.7, 4.0);
    d.X = p.X + sigma * noise(random);
    d.Y = p.Y + sigma * noise(random);
    d.Flux = 1e5 * std::pow(10.0, -0.4 * s.Magnitude) * (1.0 + 0.1 * noise(random) / plan.Noise);
    d.Error = sigma * plan.Noise;
    d.Size = 1.5;
    items.push_back({d, int(i)});
  }
  // False detections as bright as the true ones: each takes the brightness of a true
  // star picked at random, so brightness alone cannot tell them apart.
  const int falseCount = int(std::lround(plan.FalseShare * trueCount));
  const std::size_t trueKept = items.size();
  for (int k = 0; k < falseCount && trueKept > 0; ++k) {
    solve::DetectedStar d;
    d.X = unit(random) * (c.Width - 1);
    d.Y = unit(random) * (c.Height - 1);
    const std::size_t like = std::min(trueKept - 1, std::size_t(unit(random) * trueKept));
    d.Flux = items[like].Star.Flux * (0.8 + 0.4 * unit(random));
    d.Error = plan.Noise;
    d.Size = 1.5;
    items.push_back({d, -1});
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.Star.Flux > b.Star.Flux; });
  Detections out;
  for (const Item& it : items) {
    out.Stars.push_back(it.Star);
    out.Truth.push_back(it.Truth);
  }
  return out;
}

}  // namespace field
