// Writes the walk-through's photograph and prints where its objects lie.
//   make_sky_photo [output.jpg]
// Each object's pixel is where the picture shows it; its place is the one the measurement
// takes (Saturn's as the evaluation's lines take it) or, for the Moon, should give.
#include <cstdio>
#include <string>

#include "astro/Vectors.hpp"
#include "examples/platefit/SkyPicture.hpp"
#include "terminal/ConsoleTerminal.hpp"

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "hamburg-2009-05-03.jpg";
  const SkyScene scene = HamburgScene();
  std::string problem;
  // The picture is written before anything is printed, so a failed write leaves standard output
  // empty and ends with status 1.
  if (!WriteJpeg(path, scene.Width, scene.Height, RenderSky(scene), 85, problem)) {
    std::fprintf(stderr, "make_sky_photo: %s\n", problem.c_str());
    return 1;
  }
  std::printf("%s: %d x %d pixels, %.1f pixels per degree, turned %.1f degrees\n", path.c_str(),
              scene.Width, scene.Height, scene.PixelsPerDegree, scene.TurnDegrees);
  // PlaceObjects set these pixel positions inside HamburgScene, and RenderSky drew the discs
  // around the same centres, so the list tells where each object really lies in the picture.
  // Angles are held in radians and divided down to degrees.
  for (const SkyObject& o : scene.Objects) {
    std::printf("%-8s x = %7.1f  y = %7.1f  radius %5.1f px  alpha = %9.4f deg  delta = %8.4f deg"
                "  (%s, %s)\n",
                o.Name.c_str(), o.Pixel.X, o.Pixel.Y, o.RadiusPixels, o.Ra / RadiansPerDegree,
                o.Dec / RadiansPerDegree, HoursText(o.Ra).c_str(), WinToDos(DegreesText(o.Dec)).c_str());
  }
  return 0;
}
