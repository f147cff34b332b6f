// SkyProjection: where a camera puts a star on its picture. Gnomonic projection of a
// right ascension and declination about the picture's centre, north up and east left,
// then turned on the picture and scaled to pixels (x to the right, y downwards).
#pragma once

#include <cmath>

struct PlateModel {
  double CentreRa = 0.0;   // radians: the sky point at the picture centre
  double CentreDec = 0.0;
  double CentreX = 0.0;    // pixels: where that point lies on the picture
  double CentreY = 0.0;
  double PixelsPerRadian = 1.0;  // at the centre
  double Turn = 0.0;       // radians: the sky turned counter-clockwise on the picture
};

struct PicturePoint {
  double X = 0.0;
  double Y = 0.0;
};

inline PicturePoint ProjectToPicture(const PlateModel& plate, double ra, double dec) {
  const double dra = ra - plate.CentreRa;
  const double cosC = std::sin(plate.CentreDec) * std::sin(dec) +
                      std::cos(plate.CentreDec) * std::cos(dec) * std::cos(dra);
  const double east = std::cos(dec) * std::sin(dra) / cosC;
  const double north = (std::cos(plate.CentreDec) * std::sin(dec) -
                        std::sin(plate.CentreDec) * std::cos(dec) * std::cos(dra)) /
                       cosC;
  // North up and east left: right is -east, down is -north; then the turn on the screen,
  // counter-clockwise as seen with y downwards.
  const double right = -east, down = -north;
  const double c = std::cos(plate.Turn), s = std::sin(plate.Turn);
  return PicturePoint{plate.CentreX + plate.PixelsPerRadian * (right * c + down * s),
                      plate.CentreY + plate.PixelsPerRadian * (-right * s + down * c)};
}
