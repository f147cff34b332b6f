// PictureGrey: a picture's own values of a rectangle (picture/PictureValues) as the grey
// window the centring works on: the file's grey values as they are (no saturation known),
// or 8-bit colour turned into luma (CutGreyWindow, saturation 255). The centre key in the
// window and the measurement without it read the picture through this one conversion.
#pragma once

#include "measure/Centring.hpp"
#include "picture/PictureValues.hpp"

// Empty when the values are not Ok.
GreyWindow GreyWindowOfValues(const PictureValues& values);
