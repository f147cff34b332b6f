// StarPhoto: the photograph a test's camera takes of a test's catalogue (the truth the
// solver is measured against), drawn by tests/measure's synthetic sky.
#pragma once

#include "solve/TangentFit.hpp"
#include "tests/measure/SyntheticSky.hpp"
#include "tests/solve/SyntheticField.hpp"

namespace field {

// The camera's photograph of the catalogue's stars within reach (radians) of (ra, dec):
// Gaussians whose peak follows the magnitude (saturated brighter than 5.5), through the
// camera's lens.
inline SyntheticPhoto PhotoOfStars(const Camera& c, const solve::Catalogue& catalogue, double ra, double dec,
                                   double reach) {
  SyntheticPhoto photo;
  photo.Width = c.Width;
  photo.Height = c.Height;
  photo.Plate = c.Plate;
  photo.Lens = [c](const PicturePoint& p) { return Lens(c, p); };
  for (const solve::CatalogueStar& star : catalogue.Stars) {
    if (solve::SkyDistance(star.Ra, star.Dec, ra, dec) > reach) continue;
    photo.Stars.push_back({star.Ra, star.Dec, 250.0 * std::pow(10.0, -0.4 * (star.Magnitude - 5.5)), 2.6});
  }
  return photo;
}

}  // namespace field
