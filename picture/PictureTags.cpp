/*
 * Reads from a picture file when it was taken, where, and with what focal length, and notes what
 * was written but could not be used. ReadPictureTags finds the format from the content and picks
 * one of three readers: libexif for JPEG and TIFF, LibRaw with a tag callback for camera raw, and
 * a card parser for FITS headers. The EXIF and raw readers both gather their time texts in
 * CameraTimeStrings and let TimeFrom choose among them, while FITS has its own order of keywords
 * and time scales. A value that is absent or unusable leaves its part of PictureTags unset instead
 * of failing the whole read.
 */
#include "picture/PictureTags.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

#include <libexif/exif-data.h>
#include <libraw/libraw.h>

#include "astro/CivilTime.hpp"
#include "astro/NumberText.hpp"
#include "astro/TimeScales.hpp"
#include "picture/Picture.hpp"

namespace {

// ---- EXIF ---------------------------------------------------------------------------

struct ExifDataFree {
  // libexif counts references, so the data is given back by dropping the one held here, not by
  // delete.
  void operator()(ExifData* d) const { exif_data_unref(d); }
};

// Empty stands for missing, of another type or blank alike, so callers need one test. The length
// is bounded by the entry's size because the text in a file need not end with NUL.
std::string AsciiOf(const ExifEntry* e) {
  if (e == nullptr || e->data == nullptr || e->format != EXIF_FORMAT_ASCII) return {};
  const char* text = reinterpret_cast<const char*>(e->data);
  std::string s(text, strnlen(text, e->size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The i-th rational of an entry; NaN when it has none or its denominator is 0.
double RationalOf(const ExifEntry* e, unsigned i, ExifByteOrder order) {
  // A rational takes 8 bytes, two 32-bit numbers, so the third one (i = 2) needs a size of at
  // least 24. Both the count and the size are checked before the bytes are read.
  if (e == nullptr || e->data == nullptr || e->format != EXIF_FORMAT_RATIONAL || i >= e->components ||
      e->size < (i + 1) * 8)
    return std::nan("");
  const ExifRational r = exif_get_rational(e->data + 8 * i, order);
  return r.denominator == 0 ? std::nan("") : double(r.numerator) / double(r.denominator);
}

// Degrees, minutes and seconds: 48, 30 and 36 give 48 + 0.5 + 0.01 = 48.51. One missing part is
// NaN and makes the sum NaN, so the caller's isfinite covers all three.
double DegreesOf(const ExifEntry* e, ExifByteOrder order) {
  return RationalOf(e, 0, order) + RationalOf(e, 1, order) / 60.0 + RationalOf(e, 2, order) / 3600.0;
}

// The time from DateTimeOriginal, its subseconds and its offset (the camera's clock), or
// from GPS date and time (UTC); the first where it carries its zone.
struct CameraTimeStrings {
  std::string Original, SubSeconds, Offset;  // as written
  std::string GpsDate;                       // "YYYY:MM:DD"
  // NaN marks a time that was not read; 0 could not, as 0:00:00 is midnight.
  double GpsHour = std::nan(""), GpsMinute = std::nan(""), GpsSecond = std::nan("");
  // The prefix of the time's Source and of its notes; TagsOfRaw replaces it before it calls
  // TimeFrom.
  std::string From = "EXIF";
};

// Tries three sources in turn: the camera's clock with its offset, the GPS time, then the camera's
// clock without a zone. A source that is written but unreadable adds a note and the next is tried,
// so a bad offset does not lose the time itself.
TagTime TimeFrom(const CameraTimeStrings& s, std::vector<std::string>& notes) {
  TagTime time;
  std::optional<TimeText> original;
  if (!s.Original.empty()) {
    TimeText t = ReadTimeText(s.Original);
    if (!t.Ok) {
      notes.push_back(s.From + " DateTimeOriginal \"" + s.Original + "\" is not a time: " + t.Problem);
    } else {
      // The digits are a decimal fraction, not a count of milliseconds: "5" adds 500 ms and "07"
      // adds 70 ms. Text with other characters or more than nine digits is passed over and the
      // whole second kept.
      if (!s.SubSeconds.empty() && s.SubSeconds.size() <= 9 &&
          std::all_of(s.SubSeconds.begin(), s.SubSeconds.end(), [](char c) { return c >= '0' && c <= '9'; }))
        t.Local += std::llround(std::stod("0." + s.SubSeconds) * 1000.0);
      original = t;
    }
  }
  if (original && !s.Offset.empty()) {
    if (const std::optional<int> offset = ReadZoneOffset(s.Offset)) {
      time.Known = true;
      time.Zoned = true;
      // Local time minus the offset gives UTC: 12:00 with an offset of 120 minutes loses 7,200,000
      // ms and becomes 10:00.
      time.Milliseconds = original->Local - std::int64_t{*offset} * 60000;
      time.Source = s.From + " DateTimeOriginal+OffsetTimeOriginal";
      return time;
    }
    notes.push_back(s.From + " OffsetTimeOriginal \"" + s.Offset + "\" is not a zone offset");
  }
  if (!s.GpsDate.empty() && std::isfinite(s.GpsHour) && std::isfinite(s.GpsMinute) && std::isfinite(s.GpsSecond)) {
    const TimeText date = ReadTimeText(s.GpsDate);
    // Seconds run to just below 61 so that a leap second, 23:59:60, is accepted.
    if (date.Ok && s.GpsHour >= 0 && s.GpsHour < 24 && s.GpsMinute >= 0 && s.GpsMinute < 60 && s.GpsSecond >= 0 &&
        s.GpsSecond < 61) {
      time.Known = true;
      time.Zoned = true;
      // The date counts from midnight and the time of day is added: 10:20:30.5 is 37,230.5 s, or
      // 37,230,500 ms.
      time.Milliseconds =
          date.Local + std::llround(((s.GpsHour * 60.0 + s.GpsMinute) * 60.0 + s.GpsSecond) * 1000.0);
      time.Source = s.From + " GPSDateStamp+GPSTimeStamp";
      return time;
    }
    notes.push_back(s.From + " GPS date or time is not a time");
  }
  if (original) {
    time.Known = true;
    // Milliseconds holds the camera's own clock reading here, not UTC; users must look at Zoned
    // before comparing it with other times.
    time.Zoned = false;
    time.Milliseconds = original->Local;
    time.Source = s.From + " DateTimeOriginal";
  }
  return time;
}

PictureTags TagsOfExif(const ExifData* data) {
  PictureTags tags;
  // Null comes from a JPEG for which libexif gave no data, and yields tags with nothing known.
  if (data == nullptr) return tags;
  const ExifByteOrder order = exif_data_get_byte_order(const_cast<ExifData*>(data));
  ExifContent* exif = data->ifd[EXIF_IFD_EXIF];
  ExifContent* gps = data->ifd[EXIF_IFD_GPS];
  ExifContent* first = data->ifd[EXIF_IFD_0];
  // Takes an int because libexif defines the GPS tags as plain numbers outside the ExifTag
  // enumeration. A null directory gives a null entry, which the readers above accept.
  const auto entry = [](ExifContent* c, int tag) {
    return c ? exif_content_get_entry(c, static_cast<ExifTag>(tag)) : nullptr;
  };
  CameraTimeStrings s;
  s.Original = AsciiOf(entry(exif, EXIF_TAG_DATE_TIME_ORIGINAL));
  s.SubSeconds = AsciiOf(entry(exif, EXIF_TAG_SUB_SEC_TIME_ORIGINAL));
  s.Offset = AsciiOf(entry(exif, EXIF_TAG_OFFSET_TIME_ORIGINAL));
  s.GpsDate = AsciiOf(entry(gps, EXIF_TAG_GPS_DATE_STAMP));
  const ExifEntry* gpsTime = entry(gps, EXIF_TAG_GPS_TIME_STAMP);
  s.GpsHour = RationalOf(gpsTime, 0, order);
  s.GpsMinute = RationalOf(gpsTime, 1, order);
  s.GpsSecond = RationalOf(gpsTime, 2, order);
  tags.Time = TimeFrom(s, tags.Notes);

  const double lat = DegreesOf(entry(gps, EXIF_TAG_GPS_LATITUDE), order);
  const double lon = DegreesOf(entry(gps, EXIF_TAG_GPS_LONGITUDE), order);
  const std::string latRef = AsciiOf(entry(gps, EXIF_TAG_GPS_LATITUDE_REF));
  const std::string lonRef = AsciiOf(entry(gps, EXIF_TAG_GPS_LONGITUDE_REF));
  if (std::isfinite(lat) && std::isfinite(lon)) {
    // EXIF rationals are unsigned, so the sign comes from the hemisphere letter alone and only
    // upper bounds need a check: 33.5 with "S" becomes -33.5. A position without its letters is
    // noted and dropped, since its sign would be a guess.
    if ((latRef == "N" || latRef == "S") && (lonRef == "E" || lonRef == "W") && lat <= 90.0 && lon <= 180.0) {
      tags.Site.Known = true;
      tags.Site.LatitudeDeg = latRef == "S" ? -lat : lat;
      tags.Site.LongitudeDeg = lonRef == "W" ? -lon : lon;
      tags.Site.Source = "EXIF GPSLatitude+GPSLongitude";
      const double alt = RationalOf(entry(gps, EXIF_TAG_GPS_ALTITUDE), 0, order);
      if (std::isfinite(alt)) {
        const ExifEntry* ref = entry(gps, EXIF_TAG_GPS_ALTITUDE_REF);
        // The altitude is unsigned as well; a reference byte of 1 means below sea level. A missing
        // reference counts as above.
        const bool below = ref && ref->data && ref->size >= 1 && ref->format == EXIF_FORMAT_BYTE && ref->data[0] == 1;
        tags.Site.HasHeight = true;
        tags.Site.HeightM = below ? -alt : alt;
        tags.Site.Source += "+GPSAltitude";
      }
    } else {
      tags.Notes.push_back("EXIF GPS position without a valid hemisphere or range");
    }
  }
  const double focal = RationalOf(entry(exif, EXIF_TAG_FOCAL_LENGTH), 0, order);
  if (std::isfinite(focal) && focal > 0) tags.FocalLengthMm = focal;
  if (const ExifEntry* e = entry(exif, EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM);
      e && e->data && e->format == EXIF_FORMAT_SHORT && e->size >= 2)
    tags.FocalLength35mm = exif_get_short(e->data, order);
  (void)first;
  return tags;
}

ExifData* NewExifData() {
  ExifData* d = exif_data_new();
  if (d == nullptr) return nullptr;
  // Keep every tag as written; nothing is changed or added on reading.
  exif_data_unset_option(d, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  return d;
}

// ---- FITS ---------------------------------------------------------------------------

// The value of a card as text: a string's content (quotes undone, trailing blanks cut),
// or the text before a comment, trimmed.
struct CardValue {
  std::string Text;
  bool IsString = false;
};

std::string Trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Cuts the header into 80-character cards: the keyword in the first 8, "= " in the next two, the
// value in the other 70. Cards without "= ", such as COMMENT and HISTORY, are skipped, the first
// card of a repeated keyword wins, and a short piece at the end is ignored.
std::map<std::string, CardValue> CardsOf(const std::string& header) {
  std::map<std::string, CardValue> cards;
  for (std::size_t at = 0; at + 80 <= header.size(); at += 80) {
    const std::string card = header.substr(at, 80);
    const std::string key = Trimmed(card.substr(0, 8));
    if (key == "END") break;
    if (card.compare(8, 2, "= ") != 0 || cards.count(key)) continue;
    const std::string rest = card.substr(10);
    CardValue value;
    const std::size_t first = rest.find_first_not_of(' ');
    if (first != std::string::npos && rest[first] == '\'') {
      value.IsString = true;
      std::size_t i = first + 1;
      for (; i < rest.size(); ++i) {
        // Inside a string a doubled quote stands for one, so 'it''s' gives it's, and a single
        // quote ends the text. A string that is never closed runs to the end of its card.
        if (rest[i] == '\'') {
          if (i + 1 < rest.size() && rest[i + 1] == '\'') {
            value.Text += '\'';
            ++i;
            continue;
          }
          break;
        }
        value.Text += rest[i];
      }
      while (!value.Text.empty() && value.Text.back() == ' ') value.Text.pop_back();
    } else {
      // A slash starts the comment, so "2.5 / seconds" gives "2.5"; without a slash the whole rest
      // is taken. Strings never come this way, so their slashes are kept.
      value.Text = Trimmed(rest.substr(0, rest.find('/')));
    }
    cards[key] = value;
  }
  return cards;
}

// FITS allows Fortran's D as the exponent letter, so 1.5D3 is read as 1.5E3 = 1500. IsString is
// not looked at, so a number written in quotes is read too.
std::optional<double> NumberOf(const CardValue& v) {
  std::string text = v.Text;
  for (char& c : text)
    if (c == 'D' || c == 'd') c = 'E';
  if (text.empty() || text.size() > 70) return std::nullopt;
  const RealText r = TextToReal(text);
  if (r.ErrorPos != 0 || !std::isfinite(r.Value)) return std::nullopt;
  return r.Value;
}

// Degrees as a number or as "[+-]D:M:S" / "[+-]D M S".
std::optional<double> AngleOf(const CardValue& v) {
  if (std::optional<double> n = NumberOf(v)) return n;
  std::string text = Trimmed(v.Text);
  bool negative = false;
  // The sign is taken off first and applied to the finished sum, because a zero degree part cannot
  // carry it: "-0:30:00" must give -0.5.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text = text.substr(1);
  }
  for (char& c : text)
    if (c == ':') c = ' ';
  double parts[3] = {0, 0, 0};
  int n = 0;
  std::size_t at = 0;
  while (at < text.size() && n < 3) {
    const std::size_t start = text.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    const std::size_t end = text.find(' ', start);
    const std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const RealText r = TextToReal(word);
    // Written as !(>= 0) so that NaN is refused along with a second sign inside the angle.
    if (r.ErrorPos != 0 || !(r.Value >= 0)) return std::nullopt;
    parts[n++] = r.Value;
    at = end == std::string::npos ? text.size() : end;
  }
  // Needs at least degrees and minutes, and refuses a fourth word left over after the loop's
  // three.
  if (n < 2 || text.find_first_not_of(' ', at) != std::string::npos) return std::nullopt;
  if (parts[1] >= 60 || parts[2] >= 60) return std::nullopt;
  const double deg = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
  return negative ? -deg : deg;
}

// Seconds to add to a time of the given scale to get UTC; nullopt for a scale not read.
std::optional<double> ToUtcSeconds(const std::string& timesys, std::int64_t ms) {
  // A header without TIMESYS is taken as UTC, which is also the FITS default.
  if (timesys.empty() || timesys == "UTC" || timesys == "UT") return 0.0;
  const CivilTime t = CivilTimeOf(ms);
  const double dayFraction = ((t.Hour * 60.0 + t.Minute) * 60000.0 + t.Millisecond) / 86400000.0;
  // The difference grows with leap seconds, so it is looked up for the picture's own date. With 37
  // s, as in 2020, TAI gives -37, TT -69.184 and GPS 19 - 37 = -18.
  const std::optional<double> taiMinusUtc = TaiMinusUtcSeconds(t.Year, t.Month, t.Day, dayFraction);
  if (!taiMinusUtc) return std::nullopt;
  if (timesys == "TAI") return -*taiMinusUtc;
  if (timesys == "TT" || timesys == "TDT" || timesys == "ET") return -(*taiMinusUtc + TtMinusTaiSeconds);
  if (timesys == "GPS") return 19.0 - *taiMinusUtc;  // GPS time is TAI - 19 s
  return std::nullopt;
}

}  // namespace

PictureTags ExifTags(const std::uint8_t* data, std::size_t size, PictureFormat format) {
  std::unique_ptr<ExifData, ExifDataFree> exif(NewExifData());
  if (!exif || data == nullptr || size == 0) return {};
  if (format == PictureFormat::Tiff) {
    // A TIFF file is the structure an EXIF block holds after its six-byte header.
    std::string block("Exif\0\0", 6);
    // The header must stand directly before the data, hence the copy. The cap leaves room for its
    // six bytes, so the block's length still fits a signed 32-bit number.
    block.append(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 0x7fffffff - 6));
    exif_data_load_data(exif.get(), reinterpret_cast<const unsigned char*>(block.data()),
                        static_cast<unsigned int>(block.size()));
  } else {
    exif_data_load_data(exif.get(), data, static_cast<unsigned int>(std::min<std::size_t>(size, 0x7fffffff)));
  }
  return TagsOfExif(exif.get());
}

namespace {

// Filled by RawTagSeen while LibRaw opens the file. LibRaw holds only its address, so it has to
// stay in place until the open is over.
struct RawCallbackState {
  CameraTimeStrings Strings;
  std::string DateTime;  // IFD0's DateTime, when no DateTimeOriginal is written
};

std::string ReadAscii(void* ifp, int len) {
  // Text longer than 64 bytes is refused, not cut; the zeroed 65-byte buffer therefore always ends
  // in NUL.
  if (len <= 0 || len > 64) return {};
  auto* stream = static_cast<LibRaw_abstract_datastream*>(ifp);
  char text[65] = {};
  const int got = stream->read(text, 1, len);
  if (got <= 0) return {};
  std::string s(text, strnlen(text, std::size_t(got)));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void RawTagSeen(void* context, int tag, int type, int len, unsigned int, void* ifp, INT64) {
  auto* state = static_cast<RawCallbackState*>(context);
  if (type != 2) return;  // the times are ASCII
  // LibRaw marks the directory in the higher bits, so the mask leaves the bare tag number. The
  // same tag met again in a later directory replaces the earlier text.
  switch (tag & 0xffff) {
    case 0x9003: state->Strings.Original = ReadAscii(ifp, len); break;
    case 0x9291: state->Strings.SubSeconds = ReadAscii(ifp, len); break;
    case 0x9011: state->Strings.Offset = ReadAscii(ifp, len); break;
    case 0x0132: state->DateTime = ReadAscii(ifp, len); break;
    case 0x001d: state->Strings.GpsDate = ReadAscii(ifp, len); break;
    default: break;
  }
}

PictureTags TagsOfRaw(LibRaw& raw, RawCallbackState& state, int opened) {
  PictureTags tags;
  // The callback has seen the tags of the directories read, also where LibRaw then finds
  // no picture it can unpack; the GPS block is only taken from a file it opened.
  if (state.Strings.Original.empty()) state.Strings.Original = state.DateTime;
  const libraw_gps_info_t& gps = raw.imgdata.other.parsed_gps;
  if (opened == LIBRAW_SUCCESS && gps.gpsparsed) {
    // The date came through the callback but the time of day comes from LibRaw's own parse. When
    // the open failed these stay NaN, and TimeFrom passes the GPS time by.
    state.Strings.GpsHour = gps.gpstimestamp[0];
    state.Strings.GpsMinute = gps.gpstimestamp[1];
    state.Strings.GpsSecond = gps.gpstimestamp[2];
    const double lat = gps.latitude[0] + gps.latitude[1] / 60.0 + gps.latitude[2] / 3600.0;
    const double lon = gps.longitude[0] + gps.longitude[1] / 60.0 + gps.longitude[2] / 3600.0;
    if ((gps.latref == 'N' || gps.latref == 'S') && (gps.longref == 'E' || gps.longref == 'W') &&
        std::isfinite(lat) && std::isfinite(lon) && lat <= 90 && lon <= 180) {
      tags.Site.Known = true;
      tags.Site.LatitudeDeg = gps.latref == 'S' ? -lat : lat;
      tags.Site.LongitudeDeg = gps.longref == 'W' ? -lon : lon;
      tags.Site.HasHeight = std::isfinite(gps.altitude);
      // Set even when the altitude is not finite, so HasHeight must be checked before HeightM is
      // used.
      tags.Site.HeightM = gps.altref == 1 ? -gps.altitude : gps.altitude;
      tags.Site.Source = "raw GPS";
    }
  }
  state.Strings.From = "raw EXIF";
  tags.Time = TimeFrom(state.Strings, tags.Notes);
  if (opened == LIBRAW_SUCCESS && raw.imgdata.other.focal_len > 0) tags.FocalLengthMm = raw.imgdata.other.focal_len;
  return tags;
}

}  // namespace

PictureTags RawTags(const std::string& path) {
  auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
  RawCallbackState state;
  // Must come before the open, as that is when LibRaw walks the directories and calls back. The
  // open's result is not a reason to stop here: TagsOfRaw uses it to decide which values it may
  // take.
  raw->set_exifparser_handler(RawTagSeen, &state);
  const int opened = raw->open_file(path.c_str());
  return TagsOfRaw(*raw, state, opened);
}

PictureTags RawTags(const std::uint8_t* data, std::size_t size) {
  auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
  RawCallbackState state;
  raw->set_exifparser_handler(RawTagSeen, &state);
  const int opened = raw->open_buffer(const_cast<std::uint8_t*>(data), size);
  return TagsOfRaw(*raw, state, opened);
}

// Reads whole blocks of 2880 bytes, 36 cards each, until one holds the END card. Only the newest
// block is searched. An unreadable file gives empty text, and without END the blocks read up to
// the limit are returned, from which CardsOf still takes its cards.
std::string ReadFitsHeaderText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string header;
  char block[2880];
  for (std::size_t n = 0; n < MaxFitsHeaderBlocks && in.read(block, sizeof block); ++n) {
    header.append(block, sizeof block);
    for (std::size_t at = header.size() - 2880; at < header.size(); at += 80)
      if (header.compare(at, 8, "END     ") == 0) return header;
  }
  return header;
}

PictureTags FitsTags(const std::string& header) {
  PictureTags tags;
  const std::map<std::string, CardValue> cards = CardsOf(header);
  const auto card = [&cards](const char* key) -> const CardValue* {
    const auto it = cards.find(key);
    return it == cards.end() ? nullptr : &it->second;
  };
  std::string timesys = card("TIMESYS") ? card("TIMESYS")->Text : std::string();
  for (char& c : timesys) c = char(std::toupper(static_cast<unsigned char>(c)));

  std::optional<std::int64_t> ms;
  std::string source;
  const auto dateOf = [&](const char* key) -> std::optional<std::int64_t> {
    const CardValue* v = card(key);
    if (v == nullptr) return std::nullopt;
    TimeText t = ReadTimeText(v->Text);
    // The time scale is TIMESYS's to give, so a zone offset other than zero is refused instead of
    // being applied.
    if (t.Ok && t.HasZone && t.OffsetMinutes != 0) t.Ok = false;
    if (!t.Ok) {
      tags.Notes.push_back(std::string("FITS ") + key + " '" + v->Text + "' is not a time");
      return std::nullopt;
    }
    return t.Local;
  };
  const auto mjdOf = [&](const char* key) -> std::optional<std::int64_t> {
    const CardValue* v = card(key);
    if (v == nullptr) return std::nullopt;
    const std::optional<double> mjd = NumberOf(*v);
    if (!mjd || *mjd < -678575 || *mjd > 2973483) {
      tags.Notes.push_back(std::string("FITS ") + key + " is not a day number");
      return std::nullopt;
    }
    // 40587 is the Modified Julian Date of 1970-01-01, so 40587.5 gives 43,200,000 ms, noon of
    // that day. The range check above also keeps the product well inside 64 bits.
    return std::llround((*mjd - 40587.0) * 86400000.0);
  };
  // The average keywords already name the middle of the exposure and are used as they are. The
  // DATE-OBS and MJD-OBS times are taken as its start and are moved by half the exposure further
  // down.
  if ((ms = dateOf("DATE-AVG"))) {
    source = "FITS DATE-AVG";
  } else if ((ms = mjdOf("MJD-AVG"))) {
    source = "FITS MJD-AVG";
  } else {
    const CardValue* obs = card("DATE-OBS");
    if ((ms = dateOf("DATE-OBS"))) {
      source = "FITS DATE-OBS";
      // A date alone takes its time from TIME-OBS.
      if (obs->Text.size() == 10 && card("TIME-OBS")) {
        const TimeText t = ReadTimeText(obs->Text + "T" + card("TIME-OBS")->Text);
        if (t.Ok && !t.HasZone) {
          ms = t.Local;
          source += "+TIME-OBS";
        }
      }
    } else if ((ms = mjdOf("MJD-OBS"))) {
      source = "FITS MJD-OBS";
    }
    if (ms) {
      // The first keyword present decides, even when its value is unusable, so the exposure is
      // never added twice.
      for (const char* key : {"EXPTIME", "EXPOSURE"}) {
        const CardValue* v = card(key);
        if (v == nullptr) continue;
        const std::optional<double> seconds = NumberOf(*v);
        // Half the exposure in milliseconds is seconds times 500: 30 s moves the time by 15,000
        // ms.
        if (seconds && *seconds >= 0 && *seconds < 1e7) {
          *ms += std::llround(*seconds * 500.0);
          source += std::string("+") + key + "/2";
        } else {
          tags.Notes.push_back(std::string("FITS ") + key + " is not a duration");
        }
        break;
      }
    }
  }
  if (ms) {
    // Comes last because the shift depends on the date. With a scale that cannot be converted the
    // time stays unknown, as a time in the wrong scale would look valid.
    if (const std::optional<double> shift = ToUtcSeconds(timesys, *ms)) {
      tags.Time.Known = true;
      tags.Time.Zoned = true;
      tags.Time.Milliseconds = *ms + std::llround(*shift * 1000.0);
      tags.Time.Source = source + (timesys.empty() ? "" : " (TIMESYS " + timesys + ")");
    } else {
      tags.Notes.push_back("FITS TIMESYS '" + timesys + "' is not one read here (UTC, TAI, TT, GPS)");
    }
  }

  // Takes the first usable pair of keywords: once Known is set, later calls return at once, while
  // a bad pair leaves a note and lets the next be tried.
  const auto site = [&](const char* latKey, const char* lonKey, const char* heightKey) {
    const CardValue* la = card(latKey);
    const CardValue* lo = card(lonKey);
    if (tags.Site.Known || la == nullptr || lo == nullptr) return;
    const std::optional<double> lat = AngleOf(*la), lon = AngleOf(*lo);
    if (!lat || !lon || std::fabs(*lat) > 90 || *lon < -180 || *lon > 360) {
      tags.Notes.push_back(std::string("FITS ") + latKey + "/" + lonKey + " are not a position");
      return;
    }
    tags.Site.Known = true;
    tags.Site.LatitudeDeg = *lat;
    // East longitudes written from 0 to 360 are brought to -180 to 180: 350 becomes -10.
    tags.Site.LongitudeDeg = *lon > 180 ? *lon - 360 : *lon;
    tags.Site.Source = std::string("FITS ") + latKey + "+" + lonKey;
    if (const CardValue* h = card(heightKey)) {
      // An unusable height is dropped without losing the position.
      if (const std::optional<double> height = NumberOf(*h); height && std::fabs(*height) < 1e5) {
        tags.Site.HasHeight = true;
        tags.Site.HeightM = *height;
        tags.Site.Source += std::string("+") + heightKey;
      }
    }
  };
  site("SITELAT", "SITELONG", "SITEELEV");
  site("OBSGEO-B", "OBSGEO-L", "OBSGEO-H");
  site("LAT-OBS", "LONG-OBS", "ALT-OBS");
  return tags;
}

PictureTags ReadPictureTags(const std::string& path) {
  const PictureFormat format = FindPictureFormat(path);
  switch (format) {
    case PictureFormat::Jpeg: {
      std::unique_ptr<ExifData, ExifDataFree> exif(exif_data_new_from_file(path.c_str()));
      return TagsOfExif(exif.get());
    }
    case PictureFormat::Tiff: {
      std::ifstream in(path, std::ios::binary);
      in.seekg(0, std::ios::end);
      const std::streamoff size = in.tellg();
      // A file that could not be opened reports -1 and stops here too. The limit is tested before
      // memory for the whole file is taken.
      if (size <= 0 || size > MaxPictureBytes) return {};
      in.seekg(0);
      std::string bytes(static_cast<std::size_t>(size), '\0');
      if (!in.read(bytes.data(), size)) return {};
      return ExifTags(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), format);
    }
    case PictureFormat::CameraRaw:
      return RawTags(path);
    case PictureFormat::Fits:
      return FitsTags(ReadFitsHeaderText(path));
    default:
      return {};
  }
}
