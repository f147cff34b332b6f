/*
 * Holds picture tags and the JSON report to their promises by reading results back. Tags go from
 * the EXIF or FITS reader to the checks of time, place and focal length, and then through the
 * measuring command's own rules. The report is built from arbitrary texts, parsed again with Qt
 * and compared text by text. An empty return means that everything held, so callers pass on the
 * first text that is not empty.
 */
#include "fuzz/MeasureChecks.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "astro/CivilTime.hpp"
#include "astro/NumberText.hpp"
#include "astro/Spherical.hpp"
#include "picture/PictureTags.hpp"
#include "platefit/CommandMeasurement.hpp"
#include "platefit/MeasureRun.hpp"

namespace {

// An unknown time passes untested. A known one goes out and back twice, as ISO text and as the
// separate day, month, year and clock texts.
std::string CheckTime(const TagTime& time) {
  if (!time.Known) return {};
  if (time.Source.empty()) return "a time without its source";
  const CivilTime civil = CivilTimeOf(time.Milliseconds);
  if (civil.Year < 0 || civil.Year > 9999) return {};  // the ISO text has four digits
  const TimeText back = ReadTimeText(IsoUtcText(time.Milliseconds));
  if (!back.Ok || back.Utc() != time.Milliseconds) return "the time does not read back from its ISO text";
  const ClockTexts clock = ClockTextsOf(time.Milliseconds);
  const CalendarDate date{TextToInteger(clock.Day).Value, TextToInteger(clock.Month).Value,
                          TextToInteger(clock.Year).Value};
  const RealText t = TextToReal(clock.Time);
  // Years before 1583 skip this test; the Gregorian calendar began during 1582.
  if (date.Year >= 1583 && !DateExists(date)) return "the time's date is no day of the calendar";
  if (t.ErrorPos != 0 || !IsClockValue(t.Value)) return "the time's clock text is no clock value";
  return {};
}

std::string CheckTags(const PictureTags& tags) {
  if (std::string failure = CheckTime(tags.Time); !failure.empty()) return failure;
  if (tags.Site.Known) {
    // Written as a negated "<=" so that NaN, which fails every comparison, is reported too.
    if (!(std::fabs(tags.Site.LatitudeDeg) <= 90.0) || !(std::fabs(tags.Site.LongitudeDeg) <= 180.0))
      return "a place off the Earth";
    if (tags.Site.HasHeight && !std::isfinite(tags.Site.HeightM)) return "a height that is no number";
  }
  if (!(tags.FocalLengthMm >= 0.0) || !std::isfinite(tags.FocalLengthMm) || !(tags.FocalLength35mm >= 0.0))
    return "a focal length that is no length";
  // A fixed zone and clock offset stand for the command's options; no time or site is set here, so
  // both can only come from the tags.
  MeasureRequest request;
  request.TimeZoneMinutes = 60;
  request.ClockOffsetSeconds = 1.5;
  const PictureOrigin origin = TimeAndSiteOf(request, tags);
  // Fails in both bad cases: success with a problem text, and failure without one.
  if (origin.Ok == !origin.Problem.empty()) return "the picture's time and place and their problem disagree";
  if (origin.Ok && (!tags.Time.Known || !tags.Site.Known)) return "a time or place taken from nothing";
  return {};
}

// Expected texts pass through Qt's decoder as well, so invalid UTF-8 becomes the same replacement
// character on both sides of a comparison.
QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

std::string CheckPictureTags(const std::string& bytes) {
  if (bytes.empty()) return {};
  const std::string rest = bytes.substr(1);
  const auto* data = reinterpret_cast<const std::uint8_t*>(rest.data());
  // The cast keeps the remainder at 0 to 2 where char is signed: byte 0xFF is 255 and picks case
  // 0, not -1 and the default.
  switch (static_cast<unsigned char>(bytes[0]) % 3) {
    case 0: return CheckTags(ExifTags(data, rest.size(), PictureFormat::Jpeg));
    case 1: return CheckTags(ExifTags(data, rest.size(), PictureFormat::Tiff));
    default: return CheckTags(FitsTags(rest));
  }
}

std::string CheckMeasureJson(const std::string& bytes) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  // Yields at least one part, even for empty input, so parts[0] below exists; "a", NUL, "b" gives
  // two parts, and a final NUL adds an empty one.
  for (;;) {
    const std::size_t to = bytes.find('\0', from);
    parts.push_back(bytes.substr(from, to == std::string::npos ? std::string::npos : to - from));
    if (to == std::string::npos) break;
    from = to + 1;
  }
  PictureReport r;
  r.Picture = parts[0];
  if (parts.size() > 1) r.Problem = parts[1];
  for (std::size_t i = 2; i < parts.size(); ++i) r.Warnings.push_back(parts[i]);
  const std::string json = PictureReportJson(r);
  // Line breaks are below 0x20 as well, so this also holds the report to one line. Without the
  // cast, UTF-8 bytes from 0x80 up would count as negative where char is signed.
  for (const char c : json)
    if (static_cast<unsigned char>(c) < 0x20) return "a raw control character in the JSON";
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return "the JSON does not read back";
  const QJsonObject o = document.object();
  if (o["picture"].toString() != Utf8(r.Picture)) return "the picture's name changed";
  if (!r.Problem.empty() && o["error"].toString() != Utf8(r.Problem)) return "the problem changed";
  const QJsonArray warnings = o["warnings"].toArray();
  // Comparing the counts first keeps the loop's index inside both lists.
  if (std::size_t(warnings.size()) != r.Warnings.size()) return "warnings lost";
  for (std::size_t i = 0; i < r.Warnings.size(); ++i)
    if (warnings[qsizetype(i)].toString() != Utf8(r.Warnings[i])) return "a warning changed";
  return {};
}
