// Calendar times as milliseconds and back, and the ISO 8601 texts of cameras, FITS headers
// and the command line; the seconds since 1970 expected are those `date -u +%s` gives.
#include <gtest/gtest.h>

#include "astro/CivilTime.hpp"

namespace {

// Reads time texts into milliseconds since 1970 UTC, then turns milliseconds into calendar fields
// and ISO text and back. Refused texts must come with a stated problem, and instants before 1970
// are covered in both directions.
TEST(CivilTime, TextsReadAsTheirInstant) {
  // Offset is in minutes east of UTC: "-0330" is -210. UtcMs has the offset already taken out, so
  // 16:30 at -210 and 22:00 at +120 are both 20:00 UTC.
  struct Case {
    const char* Text;
    bool Ok;
    std::int64_t UtcMs;
    bool HasZone;
    int Offset;
  } cases[] = {
      {"2009-05-03T20:00:00Z", true, 1241380800000, true, 0},
      {"2009-05-03T22:00:00+02:00", true, 1241380800000, true, 120},
      {"2009-05-03T16:30:00-0330", true, 1241380800000, true, -210},
      {"2009-05-03 20:00:00.25", true, 1241380800250, false, 0},
      {"2009:05:03 20:00:00", true, 1241380800000, false, 0},
      {"2009-05-03T20:00", true, 1241380800000, false, 0},
      {"2009-05-03", true, 1241380800000 - 20 * 3600000LL, false, 0},
      {"1969-12-31T23:59:59Z", true, -1000, true, 0},
      {"2000-02-29T12:00:00Z", true, 951825600000, true, 0},
      {"1600-03-01T00:00:00Z", true, -11670912000000, true, 0},
      {"9999-12-31T23:59:59.9994Z", true, 253402300799999, true, 0},
      {"2009-02-29T00:00:00Z", false, 0, false, 0},
      {"2009-05-03T24:00:00Z", false, 0, false, 0},
      {"2009-05-03T20:60:00Z", false, 0, false, 0},
      {"2009-05-03T20:00:00+19:00", false, 0, false, 0},
      {"2009-05-03T20:00:00 UTC", false, 0, false, 0},
      {"2009-05-03T20:00:00.", false, 0, false, 0},
      {"09-05-03T20:00:00", false, 0, false, 0},
      {"", false, 0, false, 0},
  };
  for (const Case& c : cases) {
    const TimeText t = ReadTimeText(c.Text);
    EXPECT_EQ(t.Ok, c.Ok) << c.Text << ": " << t.Problem;
    if (!c.Ok) {
      EXPECT_FALSE(t.Problem.empty()) << c.Text;
      // The remaining columns are placeholders for a refused text and are not compared.
      continue;
    }
    EXPECT_EQ(t.Utc(), c.UtcMs) << c.Text;
    // A text without a zone is taken as UTC, and HasZone is what tells it from one marked Z.
    EXPECT_EQ(t.HasZone, c.HasZone) << c.Text;
    EXPECT_EQ(t.OffsetMinutes, c.Offset) << c.Text;
  }
}

TEST(CivilTime, MillisecondsAndBackAcrossTheCalendar) {
  const std::int64_t instants[] = {0, -1, 1241380800250, 951825600000, -11670912000000, 253402300799999,
                                   1483228799000, -62135596800000 /* 0001-01-01 */};
  for (const std::int64_t ms : instants) {
    const CivilTime t = CivilTimeOf(ms);
    EXPECT_EQ(MillisecondsOf(t), ms) << ms;
    EXPECT_GE(t.Millisecond, 0);
    // The field runs through a whole minute, 0 to 59999. For the instant -1 it must be 59999 in
    // the minute before 1970, so the division has to round down and not towards zero.
    EXPECT_LT(t.Millisecond, 60000);
    const TimeText back = ReadTimeText(IsoUtcText(ms));
    ASSERT_TRUE(back.Ok) << IsoUtcText(ms);
    EXPECT_EQ(back.Utc(), ms) << IsoUtcText(ms);
  }
  EXPECT_EQ(IsoUtcText(-1), "1969-12-31T23:59:59.999Z");
  EXPECT_EQ(IsoUtcText(-62135596800000), "0001-01-01T00:00:00.000Z");
}

}  // namespace
