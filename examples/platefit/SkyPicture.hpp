// SkyPicture: a synthetic photograph of the Moon and two reference objects as a camera
// at a given place and UTC instant would take it, and the JPEG file that holds it.
// The objects are drawn where CameraSky puts them (the series at TT, the stars and planets
// displaced by the annual aberration, the Moon at its light-time place), referred to
// J2000.0 and projected with SkyProjection (north up and east left, then turned).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "astro/Vectors.hpp"
#include "examples/platefit/SkyProjection.hpp"

enum class SkyKind { Star, Planet, Moon };

struct SkyObject {
  std::string Name;
  SkyKind Kind = SkyKind::Star;
  // Radians. A star's catalogue place; a planet's geocentric place at the typed UT (the
  // one the evaluation's lines take for it); the Moon's place in the stars' frame, which
  // is what a measurement against the stars should give.
  double Ra = 0.0;
  double Dec = 0.0;
  double SeenRa = 0.0, SeenDec = 0.0;  // where the picture shows it, set by PlaceObjects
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

// The Moon at the scene's place and time: its place in the stars' frame and its size.
SkyObject TrueMoon(const SkyScene& scene);
// A planet by its name, at its geocentric place as the evaluation's lines take it.
SkyObject PlanetObject(const SkyScene& scene, const std::string& name);
SkyObject StarObject(const std::string& name, double ra, double dec);

// Sets every object's place on the sky as the camera sees it (CameraSky), centres the
// plate on their middle and sets their pixel positions.
void PlaceObjects(SkyScene& scene);
// RGB rows of the picture: a dark sky, a few faint field stars, the objects as discs.
std::vector<std::uint8_t> RenderSky(const SkyScene& scene);
// Writes RGB rows as a baseline JPEG; false with the reason in problem.
bool WriteJpeg(const std::string& path, int width, int height,
               const std::vector<std::uint8_t>& rgb, int quality, std::string& problem);

// The scene of the walk-through: Hamburg, 2009 May 3, 20:00 UT, Saturn, Regulus, the Moon.
SkyScene HamburgScene();
