// Test access to the window layer: the drawing surface's picture and a hook that runs
// each time the input dialog has been shown (to type an answer and press a button the
// way a user would). For tests only; it sits above the units it reaches.
#pragma once

#include <functional>

#include <QImage>

#include "window/InputDialogForm.hpp"
#include "window/MainWindowForm.hpp"

// The drawing surface (Format_RGB32, the screen's size).
QImage& SurfaceImage();
// Runs once the dialog is shown and active, inside its modal loop; empty: none.
void SetDialogShownHook(std::function<void(InputDialogForm&)> hook);
// Converts between the program's code page and the toolkit's strings.
QString FromCodePage(const std::string& text);
std::string ToCodePage(const QString& text);
