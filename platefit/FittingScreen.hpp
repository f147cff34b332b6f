// FittingScreen: the drawing of the fitting screen from a measurement: the picture at its
// place, the circles, the hint line, the readout of the circle being fitted, the list of
// confirmed objects at the right margin, and the marks of a finished measurement. Nothing
// here keeps state; what to draw is handed in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platefit/Measurement.hpp"

// Screen position of a picture coordinate: coordinate + offset, held at +-OffScreen, far
// outside any window, so that the drawing never meets numbers past the 32-bit range.
constexpr std::int32_t OffScreen = 1 << 30;
std::int32_t ScreenPosition(std::int32_t coordinate, std::int32_t offset);

// The kept picture at its offset, its name right-aligned at the top right.
void RedrawPicture(const Picture& pic);
// A full circle at its screen position in the current pen colour.
void DrawCircle(const Picture& pic, const Circle& c);
// The circle drawn in Black; the pen is LightRed again afterwards.
void EraseCircle(const Picture& pic, const Circle& c);
// The first `confirmed` circles of the measurement, then the circle being fitted.
void DrawCircles(const Measurement& m, std::size_t confirmed, const Circle& current);
// The hint line for object n (1, 2, 3; any other n has no name) when the measurement has
// it on, with the F1 hint above it and, while fitting, the other keys and the mouse beside
// that; `done` draws the hint of a finished fitting instead.
void HintLine(const Measurement& m, int n, bool done);
// A key's answer over the whole hint line in Yellow (padded to its width, so that nothing
// of a longer text before it stays), whether the hint line is on or not.
void ShowKeyAnswer(const Measurement& m, std::string text);
// The rows of the hint lines (when on) and the readout's place filled Black. Called before
// the picture is drawn again, so that a shorter text leaves nothing of a longer one where
// the picture does not reach, while the picture shows again where it does.
void ClearFittingTexts(const Measurement& m);
// Centre and radius of the circle being fitted, in full-size pixels, at the top left; the
// centre to a hundredth of a pixel when the centre key found it (precise.Known).
void ShowReadout(const Measurement& m, const Circle& current, const SubPixelCentre& precise = {});
// Name and full-size centre of a confirmed object at the right margin from listY;
// returns the listY of the next entry.
std::int32_t ListObject(const Measurement& m, std::int32_t listY, const std::string& name,
                        std::int32_t x, std::int32_t y);
// The name of the object in the right-margin list.
std::string ObjectName(const Measurement& m, Target t);
// The right-margin list starts here at every fitting.
constexpr std::int32_t ListTop = 100;
// The sign of a pause and the key that ends it, at the bottom left above the F1 hint.
void ShowPaused(const Measurement& m);
// The name of the saved screen picture at the bottom left, drawn as the results file's
// name is in the result block.
void ShowSavedScreen(const Measurement& m, const std::string& fileName);
// After the third circle: the dots on the three centres, the triangle, and the list
// written again from ListTop.
void DrawMeasurementMarks(const Measurement& m);
