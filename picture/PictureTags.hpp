// PictureTags: what a picture file says about when and where it was taken, read from its
// tags without decoding its pixels. JPEG and TIFF through libexif (DateTimeOriginal with
// SubSecTimeOriginal and OffsetTimeOriginal, the GPS position, time and date, the focal
// length and its 35 mm equivalent); camera raw and DNG through LibRaw's EXIF callback,
// which hands over the tags' own strings (LibRaw's timestamp field goes through the
// machine's time zone and is not used); FITS from the header cards read as text
// (DATE-AVG, MJD-AVG, DATE-OBS with EXPTIME/EXPOSURE, TIMESYS, SITELAT/SITELONG/SITEELEV
// or OBSGEO-B/L/H). Nothing here consults the machine's time zone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/PictureFormat.hpp"

struct TagTime {
  bool Known = false;
  // Milliseconds since 1970-01-01 00:00 (astro/CivilTime): UTC when Zoned, else the
  // camera's clock as it reads, of an unknown zone.
  std::int64_t Milliseconds = 0;
  bool Zoned = false;
  std::string Source;  // which tags gave it, e.g. "EXIF DateTimeOriginal+OffsetTimeOriginal"
};

struct TagSite {
  bool Known = false;
  double LatitudeDeg = 0.0, LongitudeDeg = 0.0;  // north and east positive
  bool HasHeight = false;
  double HeightM = 0.0;
  std::string Source;
};

struct PictureTags {
  TagTime Time;
  TagSite Site;
  double FocalLengthMm = 0.0;    // 0 when not written
  double FocalLength35mm = 0.0;  // the 35 mm equivalent; 0 when not written
  std::vector<std::string> Notes;  // tags present but not usable, each with the reason
};

// The tags of the file at path (a file-system name), by the format of its content.
PictureTags ReadPictureTags(const std::string& path);

// The EXIF tags of a JPEG file's bytes, or of an EXIF block ("Exif\0\0" and a TIFF
// structure), or of a TIFF file's bytes.
PictureTags ExifTags(const std::uint8_t* data, std::size_t size, PictureFormat format);
// The tags of a camera raw file (LibRaw opens it; its pixels are not unpacked).
PictureTags RawTags(const std::string& path);
PictureTags RawTags(const std::uint8_t* data, std::size_t size);

// The header cards of a FITS file's primary header as read from the file: the first
// 2880-byte blocks up to the END card (at most MaxFitsHeaderBlocks).
constexpr std::size_t MaxFitsHeaderBlocks = 200;
std::string ReadFitsHeaderText(const std::string& path);
// The tags of a FITS header: 80-character cards, up to the END card.
PictureTags FitsTags(const std::string& header);
