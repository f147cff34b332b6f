// Writes the centre key's walk-through photograph and prints where its objects lie.
//   make_crescent_photo [output.jpg]
// Hamburg, 2009 May 29, 20:00 UT: the Moon a crescent 35 % lit between Regulus (platefit's
// table) and epsilon Leonis (typed); 2400 x 1600 pixels at 30"/pixel, the Moon with its
// true phase and a little earthshine, stars as Gaussians, a slight blur, noise, JPEG 85.
// It prints each object's pixel where the picture shows it, and the place a measurement
// should give: the stars' catalogue places, the Moon's place in their frame.
#include <cmath>
#include <cstdio>
#include <string>

#include "astro/Spherical.hpp"
#include "astro/Constants.hpp"
#include "examples/platefit/CrescentScene.hpp"
#include "examples/platefit/SkyPicture.hpp"
#include "terminal/ConsoleTerminal.hpp"

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "crescent-2009-05-29.jpg";
  const CrescentScene scene = MakeCrescentScene();
  std::string problem;
  if (!WriteJpeg(path, scene.Photo.Width, scene.Photo.Height, RenderPhoto(scene.Photo), 85, problem)) {
    std::fprintf(stderr, "make_crescent_photo: %s\n", problem.c_str());
    return 1;
  }
  std::printf("%s: %d x %d pixels, 30\"/pixel, Moon %.0f %% lit\n", path.c_str(), scene.Photo.Width,
              scene.Photo.Height, 100.0 * LitFraction(scene.Photo.Moons[0]));
  for (int i = 0; i < 3; ++i) {
    const PicturePoint p = ProjectToPicture(scene.Photo.Plate, scene.SeenRa[i], scene.SeenDec[i]);
    std::printf("%-14s x = %8.2f  y = %8.2f  alpha = %s  delta = %s\n", scene.Names[i], p.X, p.Y,
                HoursText(scene.Ra[i]).c_str(), WinToDos(DegreesText(scene.Dec[i])).c_str());
  }
  return 0;
}
