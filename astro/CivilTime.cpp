/*
 * Converts between civil dates, a signed count of milliseconds since 1970 and ISO 8601 text.
 * ReadTimeText checks the text from left to right, turns the parts into Local through
 * MillisecondsOf, and hands what remains after the time to ReadZoneOffset. IsoUtcText goes the
 * other way through CivilTimeOf. Seconds have no field of their own: they travel inside
 * Millisecond, which counts from the start of the minute.
 */
#include "astro/CivilTime.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

using Days = std::chrono::sys_days;

// Checks the length before it reads a character, so callers may pass a position beyond the end. On
// false, value may hold part of a number.
bool Digits(const std::string& s, std::size_t at, std::size_t n, int& value) {
  if (at + n > s.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

std::int64_t MillisecondsOf(const CivilTime& t) {
  const std::chrono::year_month_day date{std::chrono::year(t.Year), std::chrono::month(unsigned(t.Month)),
                                         std::chrono::day(unsigned(t.Day))};
  const std::int64_t days = Days(date).time_since_epoch().count();
  // Plain sums, so a Millisecond of 60000 carries into the next minute by itself.
  return ((days * 24 + t.Hour) * 60 + t.Minute) * 60000 + t.Millisecond;
}

CivilTime CivilTimeOf(std::int64_t ms) {
  std::int64_t days = ms / 86400000;
  std::int64_t rest = ms % 86400000;
  // Division truncates toward zero, so times before 1970 must borrow a day: -1 gives rest 86399999
  // and days -1, which is 1969-12-31 23:59:59.999.
  if (rest < 0) {
    rest += 86400000;
    days -= 1;
  }
  const std::chrono::year_month_day date{Days(std::chrono::days(days))};
  CivilTime t;
  t.Year = int(date.year());
  t.Month = int(unsigned(date.month()));
  t.Day = int(unsigned(date.day()));
  t.Hour = int(rest / 3600000);
  t.Minute = int(rest / 60000 % 60);
  t.Millisecond = int(rest % 60000);
  return t;
}

std::optional<int> ReadZoneOffset(const std::string& z) {
  if (z == "Z" || z == "z") return 0;
  if (z.size() < 3 || (z[0] != '+' && z[0] != '-')) return std::nullopt;
  int h = 0, m = 0;
  if (!Digits(z, 1, 2, h)) return std::nullopt;
  if (z.size() == 6 && z[3] == ':') {
    if (!Digits(z, 4, 2, m)) return std::nullopt;
  } else if (z.size() == 5) {
    if (!Digits(z, 3, 2, m)) return std::nullopt;
  } else if (z.size() != 3) {
    return std::nullopt;
  }
  // The limit counts hours and minutes together: +18:00 passes, +18:01 does not.
  if (m > 59 || h * 60 + m > 18 * 60) return std::nullopt;
  const int minutes = h * 60 + m;
  return z[0] == '-' ? -minutes : minutes;
}

TimeText ReadTimeText(const std::string& s) {
  TimeText out;
  const auto fail = [&out](const char* why) {
    out.Problem = why;
    return out;
  };
  CivilTime t;
  const char sep = s.size() > 4 ? s[4] : '\0';
  // The separator found at index 4 must return at index 7, so a mix of '-' and ':' is refused. The
  // length test has to precede s[7].
  if ((sep != '-' && sep != ':') || !Digits(s, 0, 4, t.Year) || s.size() < 10 || s[7] != sep ||
      !Digits(s, 5, 2, t.Month) || !Digits(s, 8, 2, t.Day))
    return fail("not a date YYYY-MM-DD");
  const std::chrono::year_month_day date{std::chrono::year(t.Year), std::chrono::month(unsigned(t.Month)),
                                         std::chrono::day(unsigned(t.Day))};
  if (!date.ok()) return fail("no such day");
  std::size_t at = 10;
  if (at < s.size() && (s[at] == 'T' || s[at] == ' ')) {
    ++at;
    if (!Digits(s, at, 2, t.Hour) || at + 2 >= s.size() || s[at + 2] != ':' || !Digits(s, at + 3, 2, t.Minute))
      return fail("not a time HH:MM:SS");
    at += 5;
    int second = 0;
    double fraction = 0.0;
    if (at < s.size() && s[at] == ':') {
      if (!Digits(s, at + 1, 2, second)) return fail("not a time HH:MM:SS");
      at += 3;
      if (at < s.size() && (s[at] == '.' || s[at] == ',')) {
        std::size_t end = at + 1;
        double scale = 0.1;
        while (end < s.size() && s[end] >= '0' && s[end] <= '9') {
          fraction += (s[end] - '0') * scale;
          scale /= 10.0;
          ++end;
        }
        if (end == at + 1) return fail("no digits after the decimal point");
        at = end;
      }
    }
    if (t.Hour > 23 || t.Minute > 59 || second > 59) return fail("hours, minutes or seconds out of range");
    // Rounding may reach a full second: 59.9996 gives 59000 + 1000 = 60000, which MillisecondsOf
    // carries into the next minute.
    t.Millisecond = second * 1000 + int(std::lround(fraction * 1000.0));
  }
  out.Local = MillisecondsOf(t);
  // This also runs after a date alone, so "2024-01-01Z" is midnight with a zone. Anything left
  // that is not a zone fails the whole text.
  if (at < s.size()) {
    const std::optional<int> offset = ReadZoneOffset(s.substr(at));
    if (!offset) return fail("not a zone: Z or +HH:MM expected after the time");
    out.HasZone = true;
    out.OffsetMinutes = *offset;
  }
  out.Ok = true;
  return out;
}

std::string IsoUtcText(std::int64_t ms) {
  const CivilTime t = CivilTimeOf(ms);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.Year, t.Month, t.Day, t.Hour,
                t.Minute, t.Millisecond / 1000, t.Millisecond % 1000);
  return text;
}
