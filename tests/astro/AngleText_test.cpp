// The text forms of angles: HoursText, DegreesText and the one typed syntax ParseAngle.
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "astro/Vectors.hpp"

namespace {

// Checks how angles are written as text and how typed text is read back into radians. The table
// tests run named cases through one loop, so a failure tells which case it was. Written texts must
// match to the character, blanks included, while parsed values may differ by 1e-15 rad or must
// equal another spelling exactly. The last two tests read an angle and print it again, and print
// under a German numeric locale that is put back before anything is asserted.
const double Degree = RadiansPerDegree;
// Built from one char instead of being typed inside the longer literals, because a hex escape
// takes in all hex digits that follow it: "\xB017" would be one escape, not the sign followed by
// 17.
const std::string Deg(1, '\xB0');

TEST(DegreeSign, IsByte176OfTheWindowsCodePage) {
  // The cast matters where plain char is signed: there the byte 0xB0 compares as -80, not 176.
  EXPECT_EQ(static_cast<unsigned char>(DegreeSign), 176);
}

struct TextCase {
  const char* name;
  double angle;
  std::string expected;
};

TEST(HoursText, TableOfCases) {
  // One radian is 3.81972 h: 0.81972 * 60 = 49.183 min and 0.183 * 60 = 10.987 s. The hours are
  // padded to three places and a minus goes in front of that field. 59.9996 s rounds to 60.000
  // while the minutes stay at 59.
  const TextCase cases[] = {
      {"one radian", 1.0, "  3h49min10.987s"},
      {"minus one radian", -1.0, "-  3h49min10.987s"},
      {"0.1 rad", 0.1, "  0h22min55.099s"},
      {"zero", 0.0, "  0h00min00.000s"},
      {"12h exactly", Pi, " 12h00min00.000s"},
      {"no folding: 7 rad", 7.0, " 26h44min16.910s"},
      {"seconds below ten", (1.0 + 2.0 / 60 + 3.25 / 3600) * 15 * Degree, "  1h02min03.250s"},
      {"three-digit hours", 200.0 * 15 * Degree, "200h00min00.000s"},
      {"seconds rounding to 60, no carry", (1.0 + 59.0 / 60 + 59.9996 / 3600) * 15 * Degree,
       "  1h59min60.000s"},
  };
  for (const auto& c : cases) EXPECT_EQ(HoursText(c.angle), c.expected) << c.name;
}

TEST(DegreesText, TableOfCases) {
  // The decimals stand after the second mark as a count of thousandths. In the last case 3.9996 s
  // splits into 3 whole seconds and 999.6 thousandths, which round to 1000, so four digits appear
  // and the seconds stay at 03.
  const TextCase cases[] = {
      {"one radian", 1.0, " 57" + Deg + "17'44\".806"},
      {"minus one radian", -1.0, "- 57" + Deg + "17'44\".806"},
      {"obliquity", 23.43929111 * Degree, " 23" + Deg + "26'21\".448"},
      {"zero", 0.0, "  0" + Deg + "00'00\".000"},
      {"small thousandths", (5.0 + 4.0 / 60 + 3.012 / 3600) * Degree, "  5" + Deg + "04'03\".012"},
      {"three-digit degrees", 166.9832 * Degree, "166" + Deg + "58'59\".520"},
      {"thousandths rounding to 1000, no carry", (1.0 + 2.0 / 60 + 3.9996 / 3600) * Degree,
       "  1" + Deg + "02'03\".1000"},
  };
  for (const auto& c : cases) EXPECT_EQ(DegreesText(c.angle), c.expected) << c.name;
}

struct ParseCase {
  const char* name;
  std::string text;
  bool ok;
  double degrees;  // the expected value, in degrees
};

TEST(ParseAngle, TableOfCases) {
  // Hours count 15 degrees, so 5h30m is 5.5 * 15 = 82.5. "-0d30m" must give -0.5 although -0
  // equals 0 as a number, so the sign has to reach the minutes. Minutes need their mark, seconds
  // do not; blanks may lead but not trail.
  const ParseCase cases[] = {
      {"plain degrees", "12.5", true, 12.5},
      {"d and m", "12d30m", true, 12.5},
      {"g and apostrophe", "12g30'", true, 12.5},
      {"seconds without mark", "12d30'0", true, 12.5},
      {"seconds with double quote", "12d30m36\"", true, 12.51},
      {"degree mark alone", "12d", true, 12.0},
      {"negative minutes only", "-0d30m", true, -0.5},
      {"hours and m", "5h30m", true, 82.5},
      {"hours and min", "5h30min", true, 82.5},
      {"hours alone", "5h", true, 75.0},
      {"hours minutes seconds", "5h30min15s", true, (5 + 30.0 / 60 + 15.0 / 3600) * 15},
      {"hours m seconds", "11h07m56s", true, (11 + 7.0 / 60 + 56.0 / 3600) * 15},
      {"seconds of time without s", "11h07m56", true, (11 + 7.0 / 60 + 56.0 / 3600) * 15},
      {"Regulus right ascension", "10h08m24.595s", true, (10 + 8.0 / 60 + 24.595 / 3600) * 15},
      {"Regulus declination", "11d57m47.456", true, 11 + 57.0 / 60 + 47.456 / 3600},
      {"decimal comma", "12,5", true, 12.5},
      {"leading blanks, sign and comma", "  -1,5", true, -1.5},
      {"exponent", "1e1", true, 10.0},
      {"degree mark wins over h", "1d30m", true, 1.5},
      {"blank before a field number", "12d 30m", true, 12.5},
      {"empty", "", false, 0.0},
      {"three blanks", "   ", false, 0.0},
      {"trailing blank", "12.5 ", false, 0.0},
      {"minutes without mark", "12d30", false, 0.0},
      {"hour minutes without mark", "5h30", false, 0.0},
      {"only minus", "-", false, 0.0},
      {"word", "north", false, 0.0},
      {"empty degrees", "d30m", false, 0.0},
      {"blank before mark", "12 d", false, 0.0},
  };
  for (const auto& c : cases) {
    const ParsedAngle r = ParseAngle(c.text);
    EXPECT_EQ(r.Ok, c.ok) << c.name << ": \"" << c.text << "\"";
    // The value is compared for refused texts too, so these must yield zero. For the largest
    // angles here, near 2.9 rad, 1e-15 leaves about two steps of a double.
    EXPECT_NEAR(r.Value, c.degrees * Degree, 1e-15) << c.name << ": \"" << c.text << "\"";
  }
}

// The degree sign (as a UTF-8 console delivers it, and as the Windows code page holds
// it) and a final "s" on seconds of arc: each new spelling gives exactly the bits of
// the spelling that was always accepted.
TEST(ParseAngle, DegreeSignAndSecondsMarkedSReadAsTheirOldSpelling) {
  struct Pair {
    const char* name;
    std::string typed;
    std::string old;
  };
  // The sign is the two bytes C2 B0 in UTF-8 and the single byte B0 in the code page. The literals
  // are split after it so that digits such as 30 do not become part of the hex escape.
  const Pair pairs[] = {
      {"UTF-8 sign, minutes and quoted seconds", "12\xC2\xB0" "30'15\"", "12d30'15\""},
      {"UTF-8 sign alone", "12\xC2\xB0", "12d"},
      {"UTF-8 sign, negative, comma", " -7\xC2\xB0" "58m27,5", "-7d58m27.5"},
      {"code-page sign and minutes", "12\xB0" "30m", "12d30m"},
      {"code-page sign, seconds without mark", "54\xB0" "19'30", "54d19m30"},
      {"d m s", "12d30m15s", "12d30m15"},
      {"g ' s", "7g58'27.3s", "7g58'27.3"},
      {"UTF-8 sign, m, s", "11\xC2\xB0" "57m47.456s", "11d57m47.456"},
      {"d wins over the sign", "1d30m", "1d30m"},
  };
  for (const auto& p : pairs) {
    const ParsedAngle typed = ParseAngle(p.typed);
    const ParsedAngle old = ParseAngle(p.old);
    // Checked first because two refused texts would both give 0.0 and compare as equal.
    ASSERT_TRUE(old.Ok) << p.name;
    EXPECT_TRUE(typed.Ok) << p.name;
    EXPECT_EQ(typed.Value, old.Value) << p.name;
  }
  // Ties the pairs to a real angle, 12.504167 degrees; comparing spellings with each other would
  // also pass if both were read wrongly in the same way.
  EXPECT_NEAR(ParseAngle("12d30m15s").Value, (12.5 + 15.0 / 3600) * Degree, 1e-15);

  const char* const refused[] = {
      "12\xC2\xB0" "30",       // minutes without mark
      "12\xC2",                // a cut sign
      "\xC2\xB0" "30m",        // no degrees before the sign
      "12 \xC2\xB0",           // blank before the sign
      "12d30m15ss",            // one "s" only
      "12d30m1s5",             // the "s" ends the seconds
      "12d30m15s\"",           // a quote and an "s"
      "12d30ms",               // an "s" without seconds
  };
  for (const char* text : refused) {
    const ParsedAngle r = ParseAngle(text);
    EXPECT_FALSE(r.Ok) << text;
    EXPECT_EQ(r.Value, 0.0) << text;
  }
}

TEST(AngleText, DegreesTextOfAParsedAngleShowsTheTypedFields) {
  // The seconds come back through radians and a new split into fields, so the thousandths show
  // that rounding loses none of the typed digits.
  const ParsedAngle a = ParseAngle("11d57m47.456");
  ASSERT_TRUE(a.Ok);
  EXPECT_EQ(DegreesText(a.Value), " 11" + Deg + "57'47\".456");
  const ParsedAngle h = ParseAngle("10h08m24.595s");
  ASSERT_TRUE(h.Ok);
  EXPECT_EQ(HoursText(h.Value), " 10h08min24.595s");
}

// The windowed program runs in the user's locale (its toolkit takes it from the
// environment), and a German one writes decimal commas in printf's numbers.
TEST(AngleText, TheTextsDoNotFollowTheNumericLocale) {
  // The process id keeps test programs running at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("angle_text_locale_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // Compiles a private German locale, so the test does not depend on one being installed. If the
  // command fails, made stays false and the test is skipped.
  const std::string make = "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() +
                           "' >/dev/null 2>&1";
  bool made = false;
  if (std::system(make.c_str()) == 0) {
    ::setenv("LOCPATH", folder.c_str(), 1);
    // The C library looks in the LOCPATH folder while this call loads the locale, so the variable
    // is set just around it. Null means the locale could not be loaded.
    made = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    ::unsetenv("LOCPATH");
  }
  if (!made) {
    // Removed here as well, because GTEST_SKIP returns from the test before the later cleanup.
    std::filesystem::remove_all(folder);
    GTEST_SKIP() << "no German locale could be made here";
  }
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  const std::string hours = HoursText(1.0);
  const std::string degrees = DegreesText(-1.0);
  // Back to the "C" locale before the first assertion: a failing ASSERT returns at once and would
  // leave the decimal comma in force for later tests.
  std::setlocale(LC_NUMERIC, "C");
  std::filesystem::remove_all(folder);

  ASSERT_EQ(std::string(probe), "1,5");  // the locale really has a decimal comma
  EXPECT_EQ(hours, "  3h49min10.987s");
  EXPECT_EQ(degrees, "- 57" + Deg + "17'44\".806");
}

}  // namespace
