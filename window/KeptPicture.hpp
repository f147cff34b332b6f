// KeptPicture: the photograph of a format the window's own loaders do not read (PNG,
// TIFF, FITS, camera raw), decoded by picture/ and kept for drawing and measuring. At
// most one picture is kept; ShowPicture (Drawing) loads it and lets it go when it
// loads a JPEG or BMP instead.
#pragma once

#include <cstdint>
#include <string>

#include "picture/Picture.hpp"

// Loads the file path (code-page text) of the given format with its display at 1/scale
// (1, 2, 4, 8) into the kept picture. Empty text, or the problem (the load's own, without
// the file name) with nothing kept.
std::string LoadKeptFormatPicture(const std::string& path, PictureFormat format,
                                  std::int32_t scale);
// The kept picture, or nullptr when the picture shown last is not of a kept format (or
// its load failed). Valid until the next load or release.
const Picture* KeptFormatPicture();
// Nothing kept any more; its memory is given back.
void ReleaseKeptFormatPicture();
