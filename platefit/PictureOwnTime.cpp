/*
 * Compares a picture's tag time and place with the typed ones and words the differences as text.
 * OwnTimeAndPlaceOf turns the tags into the PictureOwn part of a Measurement, which must be filled
 * before lines are asked for. Both line functions go through DifferencesOf, so the results file
 * and the screen apply the same limits; with no tags or no notable difference they return an empty
 * list.
 */
#include "platefit/PictureOwnTime.hpp"

#include <cmath>

#include "astro/CivilTime.hpp"
#include "astro/Constants.hpp"
#include "astro/NumberText.hpp"
#include "astro/Spherical.hpp"
#include "terminal/ConsoleTerminal.hpp"

namespace {

std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string Signed(double value, int decimals) {
  const std::string text = FixedField(value, 0, decimals);
  return value >= 0 ? "+" + text : text;
}

struct Differences {
  bool Time = false, Place = false;
  double Seconds = 0.0;     // the picture's minus the typed
  double Kilometres = 0.0;  // between the two places
};

// Both limits are strict: a picture 1.0 s after the typed time sets no flag, one 1.5 s after it
// sets Time. Without a tag the flag stays false, so a missing value does not read as a difference.
Differences DifferencesOf(const Measurement& m) {
  Differences d;
  const PictureOwnTimeAndPlace& own = m.PictureOwn;
  if (own.HasTime) {
    d.Seconds = double(own.TimeUtc - TypedTimeUtc(m)) / 1000.0;
    d.Time = std::fabs(d.Seconds) > 1.0;
  }
  if (own.HasPlace) {
    // The tags' degrees become radians to match ObserverPolar; the angle between the places times
    // the Earth's radius in km is the distance along the surface.
    const double apart = AngularDistance(own.LongitudeDeg * RadiansPerDegree, own.LatitudeDeg * RadiansPerDegree,
                                         m.ObserverPolar.Longitude, m.ObserverPolar.Latitude) *
                         6371.0;
    d.Kilometres = apart;
    d.Place = apart > 0.1;
  }
  return d;
}

}  // namespace

PictureOwnTimeAndPlace OwnTimeAndPlaceOf(const PictureTags& tags) {
  PictureOwnTimeAndPlace own;
  if (tags.Time.Known && tags.Time.Zoned) {
    own.HasTime = true;
    own.TimeUtc = tags.Time.Milliseconds;
    own.TimeSource = tags.Time.Source;
  }
  if (tags.Site.Known) {
    own.HasPlace = true;
    own.LatitudeDeg = tags.Site.LatitudeDeg;
    own.LongitudeDeg = tags.Site.LongitudeDeg;
    own.PlaceSource = tags.Site.Source;
  }
  return own;
}

std::int64_t TypedTimeUtc(const Measurement& m) {
  CivilTime t;
  t.Year = m.ObsDate.Year;
  t.Month = m.ObsDate.Month;
  t.Day = m.ObsDate.Day;
  // hh.mm is not a decimal hour: 20.30 becomes 20.5 h, which is 73800000 ms after midnight of the
  // date. Rounding keeps a floating-point error from dropping a millisecond.
  const double hours = HhMmToHours(m.TimeUT);
  return MillisecondsOf(t) + std::llround(hours * 3600000.0);
}

std::vector<std::string> OwnDifferenceSectionLines(const Measurement& m) {
  const Differences d = DifferencesOf(m);
  std::vector<std::string> lines;
  if (d.Time)
    lines.push_back(RightAligned("Picture's own time differs by =", 40) + " " + Signed(d.Seconds, 1) + " s (" +
                    DosToWin(m.PictureOwn.TimeSource) + ")");
  if (d.Place)
    lines.push_back(RightAligned("Picture's own place lies off by =", 40) + " " + FixedField(d.Kilometres, 0, 3) +
                    " km (" + DosToWin(m.PictureOwn.PlaceSource) + ")");
  return lines;
}

std::vector<std::string> OwnDifferenceScreenLines(const Measurement& m) {
  const Differences d = DifferencesOf(m);
  const bool german = m.Lang == Language::German;
  std::vector<std::string> lines;
  if (d.Time)
    lines.push_back((german ? DosToWin(" Die eigene Zeit des Bildes weicht ab um ") : " The picture's own time differs by ") +
                    Signed(d.Seconds, 1) + " s");
  if (d.Place)
    lines.push_back((german ? DosToWin(" Der eigene Ort des Bildes liegt entfernt um ")
                            : " The picture's own place lies off by ") +
                    FixedField(d.Kilometres, 0, 3) + " km");
  return lines;
}
