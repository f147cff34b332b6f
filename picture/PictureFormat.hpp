// PictureFormat: the format of a picture file, found from its content (its first bytes
// and, for the TIFF family, the tags of its first directory), never from its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class PictureFormat { Unknown, Jpeg, Bmp, Png, Tiff, Fits, CameraRaw };

// "JPEG", "BMP", "PNG", "TIFF", "FITS", "camera raw", or "unknown".
const char* PictureFormatName(PictureFormat format);

// PNG, TIFF, FITS and camera raw: the formats decoded into a Picture with grey values
// (picture/Picture.hpp), known by their content and shown at any of the sizes 1/1 .. 1/8.
// JPEG and BMP are taken by the file's name and decoded as their display alone
// (picture/PictureFile.hpp).
bool IsPictureFormatDecodedHere(PictureFormat format);

// The format of the file at path (a name of the file system, UTF-8); Unknown when the
// file cannot be read or holds no known format.
PictureFormat FindPictureFormat(const std::string& path);
// The same for a file held in memory.
PictureFormat FindPictureFormat(const std::uint8_t* data, std::size_t size);

// The rules:
//   JPEG  FF D8 FF                      BMP   "BM"
//   PNG   89 "PNG" 0D 0A 1A 0A          FITS  "SIMPLE  ="
//   camera raw: Fujifilm "FUJIFILMCCD-RAW", Olympus "IIRO"/"IIRS"/"MMOR", Panasonic
//     "IIU\0", Canon CR3 (an ISO box "ftypcrx "), CRW ("HEAPCCDR" at byte 6), Minolta
//     "\0MRM", Sigma "FOVb";
//   a TIFF ("II*\0" or "MM\0*") is camera raw when it is a Canon CR2 ("CR" at byte 8)
//     or its first directory has a DNGVersion tag, a SubIFDs tag (NEF, ARW and their
//     kin keep the raw data there), a CFA or LinearRaw photometric interpretation, or
//     a compression that no TIFF reader knows (the cameras' own); else it is TIFF.
