// ShownPicture: the centre key's source of picture values: the shown picture's own
// values of a rectangle (window/ShownValues) as the grey window the centring works on.
#pragma once

#include "platefit/Centre.hpp"
#include "platefit/Measurement.hpp"

// The grey window of rect (full-size pixels) of the picture shown for pic; empty when the
// picture cannot be read again.
GreyWindow ShownPictureWindow(const Picture& pic, const PixelRect& rect);
// The same as the source CentreOnObject takes.
PictureWindowSource ShownPictureSource(const Picture& pic);
