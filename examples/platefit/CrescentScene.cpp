#include "examples/platefit/CrescentScene.hpp"

#include <algorithm>

#include "astro/Spherical.hpp"
#include "astro/Constants.hpp"

CrescentScene MakeCrescentScene() {
  CrescentScene s;
  const CalendarDate date{29, 5, 2009};
  const double longitude = 10.0 * RadiansPerDegree, latitude = 53.55 * RadiansPerDegree;
  SyntheticMoon moon = MoonOfDate(date, 20.00, longitude, latitude);
  moon.Earthshine = 0.02;
  // Regulus as platefit's table has it; epsilon Leonis as typed.
  s.Ra[0] = ParseAngle("10h08m24.595s").Value;
  s.Dec[0] = ParseAngle("11g57'47.456\"").Value;
  s.Ra[1] = ParseAngle(s.TypedRa).Value;
  s.Dec[1] = ParseAngle(s.TypedDec).Value;
  s.Ra[2] = moon.Ra;
  s.Dec[2] = moon.Dec;
  // The plate's centre: midway between the objects' extremes in both coordinates.
  const double ras[3] = {s.Ra[0], s.Ra[1], s.Ra[2]}, decs[3] = {s.Dec[0], s.Dec[1], s.Dec[2]};
  const double centreRa = (*std::min_element(ras, ras + 3) + *std::max_element(ras, ras + 3)) / 2;
  const double centreDec = (*std::min_element(decs, decs + 3) + *std::max_element(decs, decs + 3)) / 2;
  SyntheticPhoto& p = s.Photo;
  p.Width = 2400;
  p.Height = 1600;
  p.Plate = CentredPlate(p.Width, p.Height, centreRa, centreDec, 30.0, 0.0);
  p.Noise = 2.0;
  p.Blur = 0.7;
  p.Seed = 29;
  SyntheticStar regulus, epsilon;
  regulus.Ra = s.Ra[0];
  regulus.Dec = s.Dec[0];
  regulus.Peak = 220.0;
  regulus.Fwhm = 3.0;
  epsilon.Ra = s.Ra[1];
  epsilon.Dec = s.Dec[1];
  epsilon.Peak = 120.0;
  epsilon.Fwhm = 2.5;
  p.Stars = {regulus, epsilon};
  p.Moons = {moon};
  return s;
}
