// KeptPicture: the photographs decoded by picture/ and kept for drawing and measuring.
//
// Three are kept: the last JPEG and the last BMP (each until the next load of its kind;
// which one is shown is said by pictureIsJpeg), and the last picture of the other
// formats (PNG, TIFF, FITS, camera raw), which is shown in their place while it is kept
// and let go when a JPEG or BMP is loaded. Each slot remembers its size 1/1 .. 1/8: a
// load with any other scale keeps the previous one (1/1 at first); a JPEG and the other
// formats keep theirs apart.
#pragma once

#include <cstdint>
#include <string>

#include "picture/Picture.hpp"

// Loads the file path (code-page text) as a picture of format (JPEG or BMP as the caller
// takes it to be, else the format found from the content) into its slot with its
// display at 1/scale. Empty text, or the problem (the load's own, without the file name)
// with that slot empty.
std::string LoadKeptPicture(const std::string& path, PictureFormat format, std::int32_t scale);
// The picture shown: the kept picture of the other formats, else the kept JPEG
// (pictureIsJpeg) or BMP; nullptr when that one's last load failed or none was loaded.
// Valid until the next load or release.
const Picture* ShownKeptPicture(bool pictureIsJpeg);
// The kept picture of the other formats, or nullptr.
const Picture* KeptFormatPicture();
// Nothing of the other formats kept any more; its memory is given back.
void ReleaseKeptFormatPicture();
// The kept JPEG decoded once more at full size when it is shown reduced, decoded when
// first asked for and kept until the next load; nullptr when it is shown at full size,
// when there is none, or when the file no longer decodes to the same size.
const Picture* KeptFullSizeJpeg();
