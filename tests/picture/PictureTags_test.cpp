// A picture's time and place from its tags: EXIF written by libexif into JPEG and TIFF
// files, a DNG whose directory holds the camera's time strings (LibRaw's callback), and
// FITS headers written card by card. The expected instants are counted independently
// (seconds since 1970 of the UTC instant, as `date -u +%s` gives them), and every case is
// read under two time zones of the process with the same result.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "astro/CivilTime.hpp"
#include "picture/PictureTags.hpp"
#include "tests/picture/ExifFiles.hpp"
#include "tests/picture/PictureFiles.hpp"

namespace {

using exiffiles::CameraTags;
using exiffiles::Rational;

// In milliseconds, the unit of Expected::Milliseconds, so cases add their offsets directly: + 250
// is a quarter second, + 2 * 3600000 is two hours.
constexpr std::int64_t May3At20 = 1241380800LL * 1000;  // 2009-05-03T20:00:00Z

// A process time zone for the duration of a scope (POSIX rule: no zone files needed).
class ZoneOfProcess {
 public:
  // The old value is copied into a string before setenv runs, because the pointer from getenv may
  // not survive a change of the same variable. tzset then makes the C library's time functions
  // take up the new zone.
  explicit ZoneOfProcess(const char* zone) {
    if (const char* tz = std::getenv("TZ")) before_ = tz, had_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  // Puts TZ back as it was found and calls tzset again, so a zone doesn't leak into the next loop
  // pass or a later test.
  ~ZoneOfProcess() {
    if (had_) setenv("TZ", before_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string before_;
  // Tells a TZ that was unset from one that was set but empty: the first must be removed again,
  // the second written back as an empty string.
  bool had_ = false;
};
// The second rule is five hours west of UTC, with summer time from the second Sunday of March to
// the first Sunday of November. On the May dates used here it is UTC-4, so a reader that went
// through the process's local time would be four hours off there and right under UTC0.
const char* const Zones[] = {"UTC0", "EST5EDT,M3.2.0,M11.1.0"};

// A tiny JPEG: the smallest baseline file the tests' decoder writes is not needed here,
// the tags are read before any picture data.
std::string JpegStart() { return std::string("\xFF\xD8\xFF\xD9", 4); }

// The defaults mean that neither time nor place was found, so {} is the expectation for a picture
// without usable tags. Cases fill the fields by position and may stop early: one that gives four
// values expects a time and no site.
struct Expected {
  bool TimeKnown = false;
  bool Zoned = false;
  // When Zoned is false this is the camera's clock reading counted as if it were UTC. A clock at
  // 22:00:00 without a zone gives May3At20 plus two hours, whatever the process zone.
  std::int64_t Milliseconds = 0;
  const char* Source = "";
  bool SiteKnown = false;
  double Lat = 0.0, Lon = 0.0;
  bool HasHeight = false;
  double Height = 0.0;
};

// Time and site are checked independently, and their details are compared just when that part is
// expected to be known. The checks don't end the test, so one wrong case still lets the others
// report, with name telling which case and zone failed.
void ExpectTags(const PictureTags& tags, const Expected& e, const std::string& name) {
  EXPECT_EQ(tags.Time.Known, e.TimeKnown) << name;
  if (e.TimeKnown) {
    EXPECT_EQ(tags.Time.Zoned, e.Zoned) << name;
    EXPECT_EQ(tags.Time.Milliseconds, e.Milliseconds) << name << ": " << IsoUtcText(tags.Time.Milliseconds);
    EXPECT_EQ(tags.Time.Source, e.Source) << name;
  }
  EXPECT_EQ(tags.Site.Known, e.SiteKnown) << name;
  if (e.SiteKnown) {
    // The tolerance allows for rounding when degrees, minutes and seconds are combined; 1e-9
    // degree is about a tenth of a millimetre on the ground.
    EXPECT_NEAR(tags.Site.LatitudeDeg, e.Lat, 1e-9) << name;
    EXPECT_NEAR(tags.Site.LongitudeDeg, e.Lon, 1e-9) << name;
    EXPECT_EQ(tags.Site.HasHeight, e.HasHeight) << name;
    if (e.HasHeight) EXPECT_NEAR(tags.Site.HeightM, e.Height, 1e-9) << name;
  }
}

struct ExifCase {
  const char* Name;
  CameraTags Tags;
  Expected Want;
};

// Builds the tag sets together with the results they must give. Several sets start as a copy of
// zoneless and change a few tags, so an edit to zoneless also alters gps and badOffset.
std::vector<ExifCase> ExifCases() {
  CameraTags local;
  local.DateTimeOriginal = "2009:05:03 22:00:00";
  // The digits are a decimal fraction of a second, not a count: "25" is 0.25 s, hence the + 250 ms
  // expected below. With the offset, 22:00:00 at +02:00 is 20:00:00 UTC.
  local.SubSecTimeOriginal = "25";
  local.OffsetTimeOriginal = "+02:00";
  CameraTags zoneless;
  zoneless.DateTimeOriginal = "2009:05:03 22:00:00";
  CameraTags gps = zoneless;
  gps.GpsDate = "2009:05:03";
  // Hours, minutes and seconds as fractions: 20/1, 0/1 and 12/10 give 20:00:01.2. The extra 1200
  // ms differ from anything the camera clock could yield, so the result shows which source was
  // used.
  gps.GpsTime = {{20, 1}, {0, 1}, {12, 10}};
  gps.LatitudeRef = "N";
  // The degrees carry the fraction here, 5355/100 = 53.55, with minutes and seconds zero. The
  // south case covers the other form, 22 degrees 34 minutes 12 seconds, which is 22.57.
  gps.Latitude = {{5355, 100}, {0, 1}, {0, 1}};
  gps.LongitudeRef = "E";
  gps.Longitude = {{10, 1}, {0, 1}, {0, 1}};
  gps.WithAltitude = true;
  gps.Altitude = {35, 1};
  CameraTags south;
  south.DateTimeOriginal = "2009:05:03 16:00:00";
  south.OffsetTimeOriginal = "-04:00";
  south.LatitudeRef = "S";
  south.Latitude = {{22, 1}, {34, 1}, {1200, 100}};
  south.LongitudeRef = "W";
  south.Longitude = {{17, 1}, {5, 1}, {0, 1}};
  south.WithAltitude = true;
  south.Altitude = {12, 1};
  // EXIF stores the altitude unsigned and the side of sea level in a separate tag, so 12/1 with
  // this flag must come out as -12 m.
  south.BelowSeaLevel = true;
  CameraTags badOffset = zoneless;
  badOffset.OffsetTimeOriginal = "two hours";
  return {
      {"time with its offset and subseconds", local,
       {true, true, May3At20 + 250, "EXIF DateTimeOriginal+OffsetTimeOriginal"}},
      {"a camera time without a zone", zoneless, {true, false, May3At20 + 2 * 3600000, "EXIF DateTimeOriginal"}},
      {"GPS time and place win over a zone-less clock", gps,
       {true, true, May3At20 + 1200, "EXIF GPSDateStamp+GPSTimeStamp", true, 53.55, 10.0, true, 35.0}},
      {"south and west, below sea level", south,
       {true, true, May3At20, "EXIF DateTimeOriginal+OffsetTimeOriginal", true, -(22 + 34 / 60.0 + 12 / 3600.0),
        -(17 + 5 / 60.0), true, -12.0}},
      {"an offset that is no zone leaves the clock zone-less", badOffset,
       {true, false, May3At20 + 2 * 3600000, "EXIF DateTimeOriginal"}},
      {"no tags", CameraTags{}, {}},
  };
}

TEST(PictureTags, ExifOfJpegAndTiffFilesInEveryZone) {
  // The process id in the name keeps test processes running at the same time from overwriting each
  // other's files.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tags-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (const ExifCase& c : ExifCases()) {
    const std::filesystem::path jpeg = dir / "picture.jpg", tiff = dir / "picture.tif";
    picturefiles::Put(jpeg, exiffiles::WithExif(JpegStart(), c.Tags));
    picturefiles::Put(tiff, exiffiles::TiffOfTags(c.Tags));
    for (const char* zone : Zones) {
      // Lives for one pass of the loop: both reads happen under this zone, and the destructor
      // restores TZ before the next zone is set.
      const ZoneOfProcess z(zone);
      ExpectTags(ReadPictureTags(jpeg.string()), c.Want, std::string(c.Name) + " (JPEG, " + zone + ")");
      ExpectTags(ReadPictureTags(tiff.string()), c.Want, std::string(c.Name) + " (TIFF, " + zone + ")");
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(PictureTags, FocalLengthsAndAnUnusableOffsetNoted) {
  CameraTags t;
  t.DateTimeOriginal = "2009:05:03 22:00:00";
  t.OffsetTimeOriginal = "two hours";
  t.FocalLength = {1000, 1};
  t.FocalLength35mm = 1600;
  // The block goes straight to ExifTags from memory, without a file or container around it.
  const std::string block = exiffiles::ExifBlock(t);
  const PictureTags tags =
      ExifTags(reinterpret_cast<const std::uint8_t*>(block.data()), block.size(), PictureFormat::Jpeg);
  EXPECT_EQ(tags.FocalLengthMm, 1000.0);
  EXPECT_EQ(tags.FocalLength35mm, 1600.0);
  // An assertion that stops the test, since the next line indexes Notes[0] and needs the element
  // to exist.
  ASSERT_EQ(tags.Notes.size(), 1u);
  EXPECT_EQ(tags.Notes[0], "EXIF OffsetTimeOriginal \"two hours\" is not a zone offset");
}

// The DNG's directory holds the strings a camera writes; LibRaw hands them to its EXIF
// callback while it opens the file.
TEST(PictureTags, DngTimeThroughLibRawsCallbackInEveryZone) {
  const std::uint32_t neutral[3] = {500000, 1000000, 700000};
  // Extra holds the time tags to be merged into the directory. In the first case 21:00:00 at
  // +01:00 is 20:00:00 UTC and the subsecond text "5" means half a second, so 500 ms are added.
  // Without the offset tag the reading stays at 21:00, one hour past May3At20, and zone-less.
  struct Case {
    const char* Name;
    std::vector<picturefiles::TiffEntry> Extra;
    Expected Want;
  } cases[] = {
      {"original time, subseconds and offset",
       {{36867, 2, {}, "2009:05:03 21:00:00"}, {36881, 2, {}, "+01:00"}, {37521, 2, {}, "5"}},
       {true, true, May3At20 + 500, "raw EXIF DateTimeOriginal+OffsetTimeOriginal"}},
      {"no offset: the clock's zone is unknown", {{36867, 2, {}, "2009:05:03 21:00:00"}},
       {true, false, May3At20 + 3600000, "raw EXIF DateTimeOriginal"}},
      {"no time", {}, {}},
  };
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("tags-" + std::to_string(getpid()) + ".dng");
  for (const Case& c : cases) {
    std::string dng;
    // The tests' DNG (picturefiles::Dng) with the time tags in its directory (kept in tag order).
    std::vector<picturefiles::TiffEntry> entries;
    {
      std::string pixels;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) picturefiles::Little(pixels, std::uint64_t(1000 + 10 * x + y), 2);
      // The 0 for tag 273 is a placeholder: Tiff replaces it with the real offset of the pixel
      // data once the directory's length is known.
      entries = {
          {254, 4, {0}, ""},          {256, 4, {8}, ""},       {257, 4, {8}, ""},
          {258, 3, {16}, ""},         {259, 3, {1}, ""},       {262, 3, {32803}, ""},
          {271, 2, {}, "Moonlab"},    {272, 2, {}, "Bayer16"}, {273, 4, {0}, ""},
          {274, 3, {1}, ""},          {277, 3, {1}, ""},       {278, 4, {8}, ""},
          {279, 4, {std::uint32_t(pixels.size())}, ""},       {284, 3, {1}, ""},
          {33421, 3, {2, 2}, ""},     {33422, 1, {0, 1, 1, 2}, ""},
          {50706, 1, {1, 4, 0, 0}, ""}, {50707, 1, {1, 1, 0, 0}, ""},
          {50708, 2, {}, "Moonlab Bayer16"}, {50714, 4, {0}, ""}, {50717, 4, {65535}, ""},
          {50721, 10, {1000000, 1000000, 0, 1000000, 0, 1000000, 0, 1000000, 1000000, 1000000, 0, 1000000, 0,
                       1000000, 0, 1000000, 1000000, 1000000}, ""},
          {50728, 5, {neutral[0], 1000000, neutral[1], 1000000, neutral[2], 1000000}, ""},
          {50778, 3, {21}, ""},
      };
      for (const auto& e : c.Extra) entries.push_back(e);
      // TIFF wants directory entries in ascending tag order and Tiff writes them in the order
      // given. The time tags, 36867 to 37521, belong between 33422 and 50706. No tag occurs twice,
      // so the unstable sort is enough.
      std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.Tag < b.Tag; });
      dng = picturefiles::Tiff(entries, pixels);
    }
    picturefiles::Put(file, dng);
    // A DNG is also a valid TIFF, so this first makes sure that the file is taken for a camera
    // raw; otherwise the case would not exercise the route it is meant for.
    ASSERT_EQ(FindPictureFormat(file.string()), PictureFormat::CameraRaw);
    for (const char* zone : Zones) {
      const ZoneOfProcess z(zone);
      ExpectTags(ReadPictureTags(file.string()), c.Want, std::string(c.Name) + " (" + zone + ")");
    }
  }
  std::filesystem::remove(file);
}

TEST(PictureTags, FitsHeaderCards) {
  using picturefiles::Card;
  // Worked examples: 19:59:30 plus half of 60 s is 20:00:00. In May 2009 TAI was 34 s ahead of UTC
  // and TT another 32.184 s, hence 20:01:06.184. The MJD fraction 0.833333333333 is 20 hours to
  // well below a millisecond. 1.7D3 is a Fortran-style exponent for 1700, and longitude 350
  // becomes 350 - 360 = -10.
  struct Case {
    const char* Name;
    std::vector<std::string> Cards;
    Expected Want;
  } cases[] = {
      {"DATE-OBS is the start: EXPTIME moves it to the middle",
       {Card("DATE-OBS", "'2009-05-03T19:59:30'"), Card("EXPTIME", "60.0")},
       {true, true, May3At20, "FITS DATE-OBS+EXPTIME/2"}},
      {"EXPOSURE as well", {Card("DATE-OBS", "'2009-05-03T19:59:59'"), Card("EXPOSURE", "2.0")},
       {true, true, May3At20, "FITS DATE-OBS+EXPOSURE/2"}},
      {"without an exposure the start is taken", {Card("DATE-OBS", "'2009-05-03T20:00:00.5'")},
       {true, true, May3At20 + 500, "FITS DATE-OBS"}},
      {"DATE-AVG wins",
       {Card("DATE-OBS", "'2009-05-03T19:00:00'"), Card("EXPTIME", "10"), Card("DATE-AVG", "'2009-05-03T20:00:00'")},
       {true, true, May3At20, "FITS DATE-AVG"}},
      {"MJD-AVG", {Card("MJD-AVG", "54954.833333333333"), Card("DATE-OBS", "'2009-05-03T19:00:00'")},
       {true, true, May3At20, "FITS MJD-AVG"}},
      {"a date with TIME-OBS", {Card("DATE-OBS", "'2009-05-03'"), Card("TIME-OBS", "'20:00:00'")},
       {true, true, May3At20, "FITS DATE-OBS+TIME-OBS"}},
      {"TIMESYS TT", {Card("DATE-OBS", "'2009-05-03T20:01:06.184'"), Card("TIMESYS", "'TT'")},
       {true, true, May3At20, "FITS DATE-OBS (TIMESYS TT)"}},
      {"TIMESYS TAI", {Card("DATE-OBS", "'2009-05-03T20:00:34'"), Card("TIMESYS", "'TAI'")},
       {true, true, May3At20, "FITS DATE-OBS (TIMESYS TAI)"}},
      {"a time scale not read", {Card("DATE-OBS", "'2009-05-03T20:00:00'"), Card("TIMESYS", "'LOCAL'")}, {}},
      {"SITELAT and SITELONG as text, SITEELEV",
       {Card("SITELAT", "'+53:33:00'"), Card("SITELONG", "'10 00 00'"), Card("SITEELEV", "30.0")},
       {false, false, 0, "", true, 53.55, 10.0, true, 30.0}},
      {"OBSGEO-B/L/H", {Card("OBSGEO-B", "-22.57"), Card("OBSGEO-L", "17.0836"), Card("OBSGEO-H", "1.7D3")},
       {false, false, 0, "", true, -22.57, 17.0836, true, 1700.0}},
      {"longitude past 180 is west", {Card("SITELAT", "10"), Card("SITELONG", "350")},
       {false, false, 0, "", true, 10.0, -10.0}},
      {"nothing of the kind", {Card("OBJECT", "'Moon'")}, {}},
      {"a card after END is not read", {Card("END", ""), Card("DATE-OBS", "'2009-05-03T20:00:00'")}, {}},
  };
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("tags-" + std::to_string(getpid()) + ".fits");
  for (const Case& c : cases) {
    // Fits puts the case's cards before its own END card. The case that supplies an END therefore
    // has its DATE-OBS between two of them, and reading must stop at the first. The pixel values
    // play no part.
    picturefiles::Put(file, picturefiles::Fits({4, 3}, 16, [](int, int, int) { return 7.0; }, c.Cards));
    for (const char* zone : Zones) {
      const ZoneOfProcess z(zone);
      ExpectTags(ReadPictureTags(file.string()), c.Want, std::string(c.Name) + " (" + zone + ")");
    }
  }
  std::filesystem::remove(file);
}

TEST(PictureTags, FitsHeaderIsReadToItsBoundOnly) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("tags-" + std::to_string(getpid()) + "-long.fits");
  // Cards without an END for longer than the bound, the time after it.
  std::string header = picturefiles::Card("SIMPLE", "T");
  while (header.size() < (MaxFitsHeaderBlocks + 5) * 2880) header += picturefiles::Card("COMMENT", "");
  // Cuts the header back to three cards past the bound, so the date that follows starts 240 bytes
  // beyond it. Both terms are multiples of 80, which keeps the cards aligned.
  header.resize(MaxFitsHeaderBlocks * 2880 + 80 * 3);
  // A well-formed date that would give a known time if reading went on; its absence from the tags
  // is what shows that the bound holds.
  header += picturefiles::Card("DATE-OBS", "'2009-05-03T20:00:00'");
  picturefiles::PadTo2880(header, ' ');
  picturefiles::Put(file, header);
  const std::string read = ReadFitsHeaderText(file.string());
  // With no END card to stop at, the text must fill the bound exactly, neither shorter nor longer.
  EXPECT_EQ(read.size(), MaxFitsHeaderBlocks * 2880);
  EXPECT_FALSE(FitsTags(read).Time.Known);
  std::filesystem::remove(file);
}

}  // namespace
