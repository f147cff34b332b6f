/*
 * Composes a synthetic sky photograph and stores it as a JPEG. HamburgScene fills in the date,
 * station and scale, makes the objects from them, and lets PlaceObjects find their seen places,
 * the plate and the pixels. RenderSky then paints those pixels into an RGB buffer that WriteJpeg
 * encodes. RenderSky reads positions that PlaceObjects stored, so a scene changed afterwards has
 * to be placed again before it is drawn.
 */
#include "examples/platefit/SkyPicture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <jpeglib.h>

#include "astro/Spherical.hpp"
#include "examples/platefit/CameraSky.hpp"

namespace {

CameraSky SkyOfScene(const SkyScene& scene) { return CameraSkyAt(scene.Date, scene.TimeUT, scene.Observer); }

}  // namespace

SkyObject TrueMoon(const SkyScene& scene) {
  const CameraSky sky = SkyOfScene(scene);
  const CameraMoon moon = MoonOnPicture(sky);
  const PolarCoords measured = InStarsFrame(sky, moon.Seen.Longitude, moon.Seen.Latitude);
  SkyObject o;
  o.Name = "Moon";
  o.Kind = SkyKind::Moon;
  o.Ra = measured.Longitude;
  o.Dec = measured.Latitude;
  // Radians to degrees to pixels: 0.0045 rad is 0.258 degrees, or about 20.6 pixels at 80 pixels
  // per degree.
  o.RadiusPixels = moon.AngularRadius / RadiansPerDegree * scene.PixelsPerDegree;
  o.Red = 235;
  o.Green = 230;
  o.Blue = 215;
  return o;
}

// Ra and Dec set here are the reference values for a measurement; PlaceObjects looks the planet up
// again by Name for drawing, so the name must be one that BodyNumber knows.
SkyObject PlanetObject(const SkyScene& scene, const std::string& name) {
  const BodyPositionResult p =
      BodyPosition(scene.Date, scene.Observer, BodyNumber(name), scene.TimeUT, 0.0);
  SkyObject o;
  o.Name = name;
  o.Kind = SkyKind::Planet;
  o.Ra = p.EquatorialPolar.Longitude;
  o.Dec = p.EquatorialPolar.Latitude;
  o.RadiusPixels = 5.0;
  o.Red = 255;
  o.Green = 225;
  o.Blue = 160;
  return o;
}

SkyObject StarObject(const std::string& name, double ra, double dec) {
  SkyObject o;
  o.Name = name;
  o.Ra = ra;
  o.Dec = dec;
  o.RadiusPixels = 4.0;
  o.Red = 200;
  o.Green = 215;
  o.Blue = 255;
  return o;
}

// Runs in three stages that depend on each other: seen places first, then the plate centred on
// them, then pixels through that plate. Date, time, observer, picture size, scale and turn must be
// set beforehand.
void PlaceObjects(SkyScene& scene) {
  const CameraSky sky = SkyOfScene(scene);
  for (SkyObject& o : scene.Objects) {
    PolarCoords seen;
    switch (o.Kind) {
      case SkyKind::Star: seen = Aberrated(sky, o.Ra, o.Dec); break;
      case SkyKind::Planet: {
        // Where the tangent-plane evaluation takes the planet: topocentric at TT.
        const PolarCoords place = PlanetAtTT(sky, static_cast<Body>(BodyNumber(o.Name)));
        seen = Aberrated(sky, place.Longitude, place.Latitude);
        break;
      }
      // The Moon's place is recomputed from the scene and used without Aberrated, because it
      // travels with the Earth; its stored Ra and Dec are not read here.
      case SkyKind::Moon: seen = MoonOnPicture(sky).Seen; break;
    }
    o.SeenRa = seen.Longitude;
    o.SeenDec = seen.Latitude;
  }
  // The plate centre: the mean of the objects' unit vectors.
  double x = 0, y = 0, z = 0;
  // Summing vectors instead of averaging angles avoids the jump at 0h, and the sum needs no
  // division because only its direction is used.
  for (const SkyObject& o : scene.Objects) {
    const Vector v = PolarToVector(PolarCoords{1.0, o.SeenRa, o.SeenDec});
    x += v.X;
    y += v.Y;
    z += v.Z;
  }
  const PolarCoords centre = VectorToPolar(MakeVector(x, y, z));
  scene.Plate.CentreRa = centre.Longitude;
  scene.Plate.CentreDec = centre.Latitude;
  scene.Plate.CentreX = scene.Width / 2.0;
  scene.Plate.CentreY = scene.Height / 2.0;
  scene.Plate.PixelsPerRadian = scene.PixelsPerDegree / RadiansPerDegree;
  scene.Plate.Turn = scene.TurnDegrees * RadiansPerDegree;
  // Needs a second loop, since the plate's centre depends on the seen places of all the objects.
  for (SkyObject& o : scene.Objects) o.Pixel = ProjectToPicture(scene.Plate, o.SeenRa, o.SeenDec);
}

namespace {

// A disc with a soft rim, added onto the picture.
void DrawDisc(std::vector<std::uint8_t>& rgb, int width, int height, double cx, double cy,
              double radius, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // The box reaches two pixels past the rim and is clipped to the picture; a disc wholly outside
  // leaves an empty range and draws nothing.
  const int x0 = std::max(0, int(std::floor(cx - radius - 2)));
  const int x1 = std::min(width - 1, int(std::ceil(cx + radius + 2)));
  const int y0 = std::max(0, int(std::floor(cy - radius - 2)));
  const int y1 = std::min(height - 1, int(std::ceil(cy + radius + 2)));
  for (int py = y0; py <= y1; ++py) {
    for (int px = x0; px <= x1; ++px) {
      const double d = std::hypot(px + 0.5 - cx, py + 0.5 - cy);
      // Coverage falls from 1 to 0 across one pixel at the rim, measured from pixel centres: for
      // radius 5 a distance of 4.5 gives 1, 5.0 gives 0.5 and 5.5 gives 0.
      const double cover = std::clamp(radius + 0.5 - d, 0.0, 1.0);
      if (cover <= 0.0) continue;
      std::uint8_t* p = &rgb[(std::size_t(py) * width + px) * 3];
      // Mixes the old value towards the disc's colour, so the result stays between the two and
      // cannot overflow: 10 towards 200 at cover 0.5 gives 105.
      p[0] = std::uint8_t(p[0] + (r - p[0]) * cover);
      p[1] = std::uint8_t(p[1] + (g - p[1]) * cover);
      p[2] = std::uint8_t(p[2] + (b - p[2]) * cover);
    }
  }
}

}  // namespace

std::vector<std::uint8_t> RenderSky(const SkyScene& scene) {
  const int w = scene.Width, h = scene.Height;
  std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    // Twilight: a little brighter towards the bottom of the picture.
    const std::uint8_t sky = std::uint8_t(8 + 14 * y / h);
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgb[(std::size_t(y) * w + x) * 3];
      // With 1000 rows, integer division takes the blue level from 8 at the top to 21 at the
      // bottom, and red and green from 4 to 10.
      p[0] = sky / 2;
      p[1] = sky / 2;
      p[2] = sky;
    }
  }
  // Faint field stars at fixed pseudo-random places, so that the picture looks like sky.
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    // Unsigned arithmetic wraps at 32 bits, which this generator relies on. The shift drops the
    // low bits, which repeat with short periods. Changing the number or order of draws moves the
    // stars that follow.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int i = 0; i < 120; ++i) {
    const double x = next() % w, y = next() % h;
    const std::uint8_t level = std::uint8_t(60 + next() % 80);
    DrawDisc(rgb, w, h, x, y, 0.8 + (next() % 10) / 10.0, level, level, level);
  }
  // Drawn after the field stars and in list order, so a later object covers an earlier one where
  // they overlap.
  for (const SkyObject& o : scene.Objects) {
    DrawDisc(rgb, w, h, o.Pixel.X, o.Pixel.Y, o.RadiusPixels, o.Red, o.Green, o.Blue);
  }
  return rgb;
}

bool WriteJpeg(const std::string& path, int width, int height,
               const std::vector<std::uint8_t>& rgb, int quality, std::string& problem) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    problem = "cannot create " + path;
    return false;
  }
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error handler has to be in place before jpeg_create_compress, which may already report
  // through it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; the quality then adjusts
  // the tables the defaults installed.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg's row type is not const although compression only reads the row. next_scanline
    // advances with each row written, which ends the loop.
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[std::size_t(info.next_scanline) * width * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // libjpeg leaves the file open. Closing it flushes the last buffered bytes, so a full disk may
  // show up only here.
  const bool ok = std::fclose(file) == 0;
  if (!ok) problem = "cannot write " + path;
  return ok;
}

SkyScene HamburgScene() {
  SkyScene scene;
  scene.Date = CalendarDate{3, 5, 2009};
  scene.TimeUT = 20.00;
  scene.Observer = PolarCoords{1.0, 10.0 * RadiansPerDegree, 53.55 * RadiansPerDegree};
  scene.Width = 1600;
  scene.Height = 1000;
  scene.PixelsPerDegree = 80.0;
  scene.TurnDegrees = 0.0;
  // Hours become degrees at 15 per hour: 10h08m24.595s is 10.140165 h, or 152.1025 degrees.
  const double regulusRa = ((10 + 8 / 60.0 + 24.595 / 3600) * 15) * RadiansPerDegree;
  const double regulusDec = (11 + 57 / 60.0 + 47.456 / 3600) * RadiansPerDegree;
  // PlanetObject and TrueMoon read the date, time, observer and scale from the scene, so those are
  // filled in above.
  scene.Objects = {PlanetObject(scene, "Saturn"), StarObject("Regulus", regulusRa, regulusDec),
                   TrueMoon(scene)};
  PlaceObjects(scene);
  return scene;
}
