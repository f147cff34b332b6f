// Kern2Graf: pictures and drawing beyond text and bars: the photograph (JPEG decoded at
// 1/1, 1/2, 1/4 or 1/8 of its size, or a Windows bitmap) drawn 1:1 and drawn again
// from memory, circles and arcs in palette colours, filled ellipses as markers, and
// saving a rectangle of the window as a bitmap file. Client-area pixels; angles in
// degrees, 0 to the right, growing counter-clockwise on the screen.
#pragma once

#include <cstdint>
#include <string>

#include "window/KernGraf.hpp"

void SetPenColor(std::int32_t colour);  // pen := Palette[colour]
// Arc of the circle of radius r around (x, y), counter-clockwise from the ray towards
// startDeg to the ray towards endDeg (each through a point 100 pixels out, rounded);
// equal rays give the full circle. Outline pixels lie at distance r from the centre.
void DrawArc(std::int32_t x, std::int32_t y, std::int32_t r, double startDeg, double endDeg);
// Arc of an ellipse (half-axes a, b, turned by rotDeg) drawn as straight pieces of
// stepDeg (> 0) with DrawLine in colour; runs clockwise when endDeg < startDeg.
void DrawEllipseArc(std::int32_t cx, std::int32_t cy, std::int32_t a, std::int32_t b,
                    double startDeg, double endDeg, double stepDeg, double rotDeg,
                    std::int32_t colour);
// Ellipse x-rx .. x+rx, y-ry .. y+ry outlined in Palette[BorderColor], filled with the
// brush colour that SetFill set; the pen colour is kept.
void FillEllipse(std::int32_t x, std::int32_t y, std::int32_t rx, std::int32_t ry);
// Writes the pixels x1..x2, y1..y2 (corners included) as a BMP file, replacing it.
// False after the error message (file and reason) was shown.
bool SaveScreenRegion(const std::string& fileName, std::int32_t x1, std::int32_t y1,
                      std::int32_t x2, std::int32_t y2);
// Loads the picture (a JPEG when pictureIsJpeg, else a BMP) into the kept JPEG or BMP
// picture and draws it with its top-left corner at (x, y). A JPEG is decoded at
// 1/pictureScale for 1, 2, 4, 8; any other scale keeps the previous one (1/1 at first).
// False, with nothing drawn, after the error message (file and problem) was shown.
bool ShowPicture(const std::string& path, std::int32_t x, std::int32_t y, bool pictureIsJpeg,
                 std::int32_t pictureScale);
// Draws the kept JPEG (pictureIsJpeg) or BMP picture again at (x, y); nothing without one.
void DrawKeptPicture(std::int32_t x, std::int32_t y, bool pictureIsJpeg);

// Size of the kept picture in pixels (0 x 0 before the first load).
struct PictureSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};
PictureSize KeptPictureSize(bool pictureIsJpeg);
