// CivilTime: a date and time of day on the Gregorian calendar (proleptic before 1582) as
// a count of milliseconds since 1970-01-01 00:00, and back; and the ISO 8601 form that
// cameras, FITS headers and the command line write. No time zone of the machine is ever
// consulted: a time is UTC or the caller says by how much it is off.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct CivilTime {
  int Year = 1970, Month = 1, Day = 1;
  int Hour = 0, Minute = 0;
  int Millisecond = 0;  // of the minute, 0 .. 59999
};

// Milliseconds since 1970-01-01 00:00 of the same calendar (negative before).
std::int64_t MillisecondsOf(const CivilTime& time);
CivilTime CivilTimeOf(std::int64_t milliseconds);

// "YYYY-MM-DDTHH:MM:SS[.fff...]" with 'T' or one blank between the date and the time
// (or "YYYY:MM:DD HH:MM:SS" as EXIF writes), optionally followed by "Z" or an offset
// "+HH:MM" / "-HH:MM" / "+HHMM". Seconds may be left out ("HH:MM"); a date alone
// ("YYYY-MM-DD") is midnight. Fractions are rounded to the millisecond.
struct TimeText {
  bool Ok = false;
  std::string Problem;          // when not Ok
  std::int64_t Local = 0;       // the time as written, milliseconds since 1970 (see above)
  bool HasZone = false;         // "Z" or an offset was written
  int OffsetMinutes = 0;        // local minus UTC
  std::int64_t Utc() const { return Local - std::int64_t{OffsetMinutes} * 60000; }
};
TimeText ReadTimeText(const std::string& text);
// "+HH:MM", "-HH:MM", "+HHMM", "Z" or "+HH": the offset in minutes (local minus UTC),
// within ±18 hours; nullopt for anything else.
std::optional<int> ReadZoneOffset(const std::string& text);

// "YYYY-MM-DDTHH:MM:SS.fffZ".
std::string IsoUtcText(std::int64_t milliseconds);
