// EXIF blocks written with libexif for the tests: the tags a camera writes for the time and
// the place, put into a JPEG file as its APP1 segment or written as a TIFF structure.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <libexif/exif-data.h>

namespace exiffiles {

struct Rational {
  std::uint32_t Numerator = 0, Denominator = 1;
};

// The tags to write; an empty text or list leaves its tag out.
struct CameraTags {
  std::string DateTimeOriginal;  // "YYYY:MM:DD HH:MM:SS"
  std::string SubSecTimeOriginal;
  std::string OffsetTimeOriginal;  // "+02:00"
  std::string LatitudeRef, LongitudeRef;  // "N"/"S", "E"/"W"
  std::vector<Rational> Latitude, Longitude;  // degrees, minutes, seconds
  bool WithAltitude = false;
  Rational Altitude;
  bool BelowSeaLevel = false;
  std::vector<Rational> GpsTime;  // hours, minutes, seconds (UTC)
  std::string GpsDate;            // "YYYY:MM:DD"
  Rational FocalLength;
  std::uint16_t FocalLength35mm = 0;
};

inline void Add(ExifData* d, ExifIfd ifd, int tag, ExifFormat format, unsigned components, const void* bytes,
                unsigned size) {
  ExifMem* mem = exif_mem_new_default();
  ExifEntry* e = exif_entry_new_mem(mem);
  e->tag = static_cast<ExifTag>(tag);
  e->format = format;
  e->components = components;
  e->size = size;
  e->data = static_cast<unsigned char*>(exif_mem_alloc(mem, size));
  std::memcpy(e->data, bytes, size);
  exif_content_add_entry(d->ifd[ifd], e);
  exif_entry_unref(e);
  exif_mem_unref(mem);
}

inline void AddText(ExifData* d, ExifIfd ifd, int tag, const std::string& text) {
  if (text.empty()) return;
  const std::string z = text + '\0';
  Add(d, ifd, tag, EXIF_FORMAT_ASCII, unsigned(z.size()), z.data(), unsigned(z.size()));
}

inline void AddRationals(ExifData* d, ExifIfd ifd, int tag, const std::vector<Rational>& values) {
  if (values.empty()) return;
  std::vector<unsigned char> bytes(values.size() * 8);
  for (std::size_t i = 0; i < values.size(); ++i)
    exif_set_rational(bytes.data() + 8 * i, EXIF_BYTE_ORDER_INTEL, ExifRational{values[i].Numerator, values[i].Denominator});
  Add(d, ifd, tag, EXIF_FORMAT_RATIONAL, unsigned(values.size()), bytes.data(), unsigned(bytes.size()));
}

// The EXIF block: "Exif\0\0" and its TIFF structure, little-endian.
inline std::string ExifBlock(const CameraTags& t) {
  ExifData* d = exif_data_new();
  exif_data_set_byte_order(d, EXIF_BYTE_ORDER_INTEL);
  AddText(d, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, t.DateTimeOriginal);
  AddText(d, EXIF_IFD_EXIF, EXIF_TAG_SUB_SEC_TIME_ORIGINAL, t.SubSecTimeOriginal);
  AddText(d, EXIF_IFD_EXIF, EXIF_TAG_OFFSET_TIME_ORIGINAL, t.OffsetTimeOriginal);
  if (t.FocalLength.Numerator) AddRationals(d, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH, {t.FocalLength});
  if (t.FocalLength35mm) {
    unsigned char b[2];
    exif_set_short(b, EXIF_BYTE_ORDER_INTEL, t.FocalLength35mm);
    Add(d, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM, EXIF_FORMAT_SHORT, 1, b, 2);
  }
  AddText(d, EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE_REF, t.LatitudeRef);
  AddRationals(d, EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE, t.Latitude);
  AddText(d, EXIF_IFD_GPS, EXIF_TAG_GPS_LONGITUDE_REF, t.LongitudeRef);
  AddRationals(d, EXIF_IFD_GPS, EXIF_TAG_GPS_LONGITUDE, t.Longitude);
  if (t.WithAltitude) {
    const unsigned char ref = t.BelowSeaLevel ? 1 : 0;
    Add(d, EXIF_IFD_GPS, EXIF_TAG_GPS_ALTITUDE_REF, EXIF_FORMAT_BYTE, 1, &ref, 1);
    AddRationals(d, EXIF_IFD_GPS, EXIF_TAG_GPS_ALTITUDE, {t.Altitude});
  }
  AddRationals(d, EXIF_IFD_GPS, EXIF_TAG_GPS_TIME_STAMP, t.GpsTime);
  AddText(d, EXIF_IFD_GPS, EXIF_TAG_GPS_DATE_STAMP, t.GpsDate);
  unsigned char* bytes = nullptr;
  unsigned int size = 0;
  exif_data_save_data(d, &bytes, &size);
  std::string block(reinterpret_cast<const char*>(bytes), size);
  std::free(bytes);
  exif_data_unref(d);
  return block;
}

// A JPEG file's bytes with the block as its first segment after the start marker.
inline std::string WithExif(const std::string& jpeg, const CameraTags& t) {
  const std::string block = ExifBlock(t);
  std::string segment = "\xFF\xE1";
  segment += char((block.size() + 2) >> 8);
  segment += char((block.size() + 2) & 0xFF);
  return jpeg.substr(0, 2) + segment + block + jpeg.substr(2);
}

// A TIFF structure holding only the tags (no picture): the block without its header.
inline std::string TiffOfTags(const CameraTags& t) { return ExifBlock(t).substr(6); }

}  // namespace exiffiles
