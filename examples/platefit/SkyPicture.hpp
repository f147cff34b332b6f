// SkyPicture: a synthetic photograph of the Moon and two reference objects as a camera
// at a given place and time would take it, and the JPEG file that holds it.
// Positions are the true sky: the Moon topocentric, planets geocentric (their parallax is
// far below a pixel), stars as catalogued; all referred to J2000.0 and projected with
// SkyProjection (north up and east left, then turned).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "astro/Vectors.hpp"
#include "examples/platefit/SkyProjection.hpp"

struct SkyObject {
  std::string Name;
  double Ra = 0.0;    // radians
  double Dec = 0.0;
  double RadiusPixels = 3.0;
  std::uint8_t Red = 255, Green = 255, Blue = 255;
  PicturePoint Pixel;  // full-size picture position, set by PlaceObjects
};

struct SkyScene {
  CalendarDate Date;
  double TimeUT = 0.0;        // hh.mm clock value
  PolarCoords Observer;       // Radius 1, east longitude, latitude
  int Width = 1600;           // full-size picture, pixels
  int Height = 1000;
  double PixelsPerDegree = 80.0;
  double TurnDegrees = 0.0;   // the sky turned counter-clockwise on the picture
  std::vector<SkyObject> Objects;  // [0] reference 1, [1] reference 2, [2] the Moon
  PlateModel Plate;
};

// The Moon's topocentric position at the scene's place and time.
SkyObject TrueMoon(const SkyScene& scene);
// A planet's geocentric position (the one the measuring program takes for it).
SkyObject PlanetObject(const SkyScene& scene, const std::string& name);
SkyObject StarObject(const std::string& name, double ra, double dec);

// Centres the plate on the objects' middle and sets every object's pixel position.
void PlaceObjects(SkyScene& scene);
// RGB rows of the picture: a dark sky, a few faint field stars, the objects as discs.
std::vector<std::uint8_t> RenderSky(const SkyScene& scene);
// Writes RGB rows as a baseline JPEG; false with the reason in problem.
bool WriteJpeg(const std::string& path, int width, int height,
               const std::vector<std::uint8_t>& rgb, int quality, std::string& problem);

// The scene of the walk-through: Hamburg, 2009 May 3, 20:00 UT, Saturn, Regulus, the Moon.
SkyScene HamburgScene();
