/*
 * Builds a fixed scene of two stars and a crescent Moon that carries two sets of places. The Seen
 * ones, as the camera records them, go into the photo and its plate; Ra and Dec hold what a
 * measurement against the stars should return. The stars start from their catalogue places and are
 * displaced forward, while the Moon starts from its seen place and is carried back.
 */
#include "examples/platefit/CrescentScene.hpp"

#include <algorithm>

#include "astro/Spherical.hpp"
#include "astro/Constants.hpp"
#include "examples/platefit/CameraSky.hpp"

CrescentScene MakeCrescentScene() {
  CrescentScene s;
  const CalendarDate date{29, 5, 2009};
  const double longitude = 10.0 * RadiansPerDegree, latitude = 53.55 * RadiansPerDegree;
  const CameraSky sky = CameraSkyAt(date, 20.00, PolarCoords{1.0, longitude, latitude});
  const CameraMoon seen = MoonOnPicture(sky);
  // The phase from MoonOfDate; the place and size the camera records.
  SyntheticMoon moon = MoonOfDate(date, 20.00, longitude, latitude);
  moon.Ra = seen.Seen.Longitude;
  moon.Dec = seen.Seen.Latitude;
  moon.AngularRadius = seen.AngularRadius;
  moon.Earthshine = 0.02;
  s.LightTimeSeconds = seen.LightTimeSeconds;
  // Regulus as platefit's table has it; epsilon Leonis as typed.
  s.Ra[0] = ParseAngle("10h08m24.595s").Value;
  s.Dec[0] = ParseAngle("11g57'47.456\"").Value;
  s.Ra[1] = ParseAngle(s.TypedRa).Value;
  s.Dec[1] = ParseAngle(s.TypedDec).Value;
  for (int i = 0; i < 2; ++i) {
    const PolarCoords p = Aberrated(sky, s.Ra[i], s.Dec[i]);
    s.SeenRa[i] = p.Longitude;
    s.SeenDec[i] = p.Latitude;
  }
  s.SeenRa[2] = moon.Ra;
  s.SeenDec[2] = moon.Dec;
  const PolarCoords measured = InStarsFrame(sky, moon.Ra, moon.Dec);
  s.Ra[2] = measured.Longitude;
  s.Dec[2] = measured.Latitude;
  // The plate's centre: midway between the objects' extremes in both coordinates.
  const double* ras = s.SeenRa;
  const double* decs = s.SeenDec;
  // Plain minimum and maximum work because these right ascensions lie near 10h; for 350 and 10
  // degrees the midpoint would come out at 180.
  const double centreRa = (*std::min_element(ras, ras + 3) + *std::max_element(ras, ras + 3)) / 2;
  const double centreDec = (*std::min_element(decs, decs + 3) + *std::max_element(decs, decs + 3)) / 2;
  SyntheticPhoto& p = s.Photo;
  p.Width = 2400;
  p.Height = 1600;
  // At 30 arcseconds per pixel the 2400 by 1600 frame spans about 20 by 13.3 degrees.
  p.Plate = CentredPlate(p.Width, p.Height, centreRa, centreDec, 30.0, 0.0);
  p.Noise = 2.0;
  p.Blur = 0.7;
  p.Seed = 29;
  SyntheticStar regulus, epsilon;
  regulus.Ra = s.SeenRa[0];
  regulus.Dec = s.SeenDec[0];
  regulus.Peak = 220.0;
  regulus.Fwhm = 3.0;
  epsilon.Ra = s.SeenRa[1];
  epsilon.Dec = s.SeenDec[1];
  epsilon.Peak = 120.0;
  epsilon.Fwhm = 2.5;
  p.Stars = {regulus, epsilon};
  p.Moons = {moon};
  return s;
}
