// Drawing: pictures and drawing beyond text and bars: the photograph that picture/
// decoded (a JPEG at 1/1, 1/2, 1/4 or 1/8 of its size, a Windows bitmap, or a PNG, TIFF,
// FITS or camera raw picture; kept by window/KeptPicture) drawn 1:1 and drawn again from
// memory, circles and arcs in palette colours, filled ellipses as markers, saving a
// rectangle of the window as a bitmap file, and a magnifier that shows the picture
// around a point enlarged in an inset. Client-area pixels; angles in
// degrees, 0 to the right, growing counter-clockwise on the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "terminal/SafeFile.hpp"
#include "window/TextTerminal.hpp"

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
// Writes the pixels x1..x2, y1..y2 (corners included) as a BMP file, replacing it: the
// bitmap is made in memory and written whole or not at all (terminal/SafeFile, through
// calls). False after the error message (file and reason) was shown.
bool SaveScreenRegion(const std::string& fileName, std::int32_t x1, std::int32_t y1,
                      std::int32_t x2, std::int32_t y2,
                      const FileSystemCalls& calls = SystemFileCalls());
// Loads the picture (a JPEG when pictureIsJpeg, else a BMP) into the kept JPEG or BMP
// picture and draws it with its top-left corner at (x, y). A JPEG is decoded at
// 1/pictureScale for 1, 2, 4, 8; any other scale keeps the previous one (1/1 at first).
// False, with nothing drawn, after the error message (file and problem) was shown.
bool ShowPicture(const std::string& path, std::int32_t x, std::int32_t y, bool pictureIsJpeg,
                 std::int32_t pictureScale);
// Reads only the headers of the picture file (a JPEG when pictureIsJpeg, else a BMP):
// empty when its load can go on to the pixels, else the loader's reason (the system's
// reason when the file cannot be opened). The file is not decoded, nothing is kept or
// shown; the load itself may still fail on the pixel data. Call it on ordinary files only
// (a named pipe would wait for a writer).
std::string PictureHeaderProblem(const std::string& path, bool pictureIsJpeg);
// True when the file's content (not its name) is PNG, TIFF, FITS or camera raw: the
// pictures that ShowFormatPicture shows.
bool IsFormatPictureFile(const std::string& path);
// ShowPicture for those formats: the picture found from the content is decoded into
// KeptPicture (window/KeptPicture.hpp) with its display at 1/pictureScale (1, 2, 4, 8;
// any other scale keeps the previous one, 1/1 at first) and drawn at (x, y). While it
// is kept (until the next ShowPicture), DrawKeptPicture, KeptPictureSize and
// DrawMagnifier take it whatever pictureIsJpeg says. False, with nothing drawn, after the
// error message (file and problem) was shown.
bool ShowFormatPicture(const std::string& path, std::int32_t x, std::int32_t y,
                       std::int32_t pictureScale);
// Draws the kept JPEG (pictureIsJpeg) or BMP picture (or the picture of
// ShowFormatPicture) again at (x, y); nothing without one.
void DrawKeptPicture(std::int32_t x, std::int32_t y, bool pictureIsJpeg);

// Size of the kept picture in pixels (0 x 0 before the first load).
struct PictureSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};
PictureSize KeptPictureSize(bool pictureIsJpeg);

// ---- Magnifier -------------------------------------------------------------------------
// Positions on the full-size picture are in its pixels, pixel (x, y) centred on the whole
// numbers x, y; the kept picture shown at 1/s holds in its pixel (k, l) the full-size
// pixels s*k .. s*k+s-1, s*l .. s*l+s-1.

// Full-resolution pixels that the program keeps beside the shown picture: Pixel(x, y) is
// the colour 0xRRGGBB of full-size pixel (x, y), asked only for 0 <= x < Width,
// 0 <= y < Height.
struct FullPixels {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::function<ColourValue(std::int32_t x, std::int32_t y)> Pixel;
};

struct MagnifierView {
  std::int32_t Left = 0;            // the inset's top-left corner, client pixels
  std::int32_t Top = 0;
  std::int32_t Side = 200;          // its width and height, client pixels
  double CentreX = 0, CentreY = 0;  // full-size position shown at the inset's centre
  double Factor = 1;                // client pixels per full-size pixel, > 0
  std::int32_t PictureScale = 1;    // the kept picture shows the full size at 1/PictureScale
  double CircleX = 0, CircleY = 0;  // circle drawn in the inset, full-size pixels
  double CircleR = 0;               // its radius; 0 or less: no circle
  std::int32_t CircleColour = 0;    // colour indices
  std::int32_t FrameColour = 0;     // the inset's outermost pixels
  std::int32_t OutsideColour = 0;   // where the view lies outside the picture
};

// Draws the inset: each client pixel (Left + i, Top + j) shows the full-size pixel
// nearest to CentreX + (i + 0.5 - Side/2) / Factor, CentreY + (j + 0.5 - Side/2) / Factor
// (pixels enlarged as blocks, never blurred), taken from full when it has pixels, else
// from the kept JPEG (pictureIsJpeg) or BMP picture; then the circle (the pixels whose
// centres lie within half a pixel of the enlarged circle) inside a one-pixel frame.
// Without a picture and without full pixels the inset shows OutsideColour.
void DrawMagnifier(const MagnifierView& view, bool pictureIsJpeg, const FullPixels& full = {});
// The kept picture's pixels as stored: 0xffRRGGBB words, rows top first, at the JPEG's
// decoding scale (1 for a BMP); Words is null without a valid picture and while a
// picture of ShowFormatPicture is kept.
struct KeptPixels {
  const std::uint32_t* Words = nullptr;
  std::int32_t Width = 0, Height = 0;
  std::size_t WordsPerRow = 0;
  std::int32_t Scale = 1;  // full-size pixels per kept pixel
};
KeptPixels KeptPicturePixels(bool pictureIsJpeg);

// The full-resolution pixels of the kept picture when it is shown reduced: for a PNG,
// TIFF, FITS or camera raw picture its grey values through the display's stretch (NaN
// black), as grey; for the kept JPEG (pictureIsJpeg) the file decoded once more at full
// size when first asked for and kept until the next load (none when that fails). None
// (no Pixel) for a picture shown at full size and for a BMP: their shown pixels are all
// there is.
FullPixels KeptFullPixels(bool pictureIsJpeg);
