// CommandMeasurement: a whole measurement without the window. From the request, the
// picture's tags and its values it builds the same Measurement value the dialogue fills,
// centres the references and the Moon as the centre key does (platefit/Centre), and
// evaluates it as the window does (Evaluation, PlateEvaluation): the results file's bytes
// and the .wcs header are those the window writes for the same circles. Pure functions:
// the picture comes in as values, nothing is read or written here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "measure/BrightDisc.hpp"
#include "picture/PictureTags.hpp"
#include "platefit/Centre.hpp"
#include "platefit/Evaluation.hpp"
#include "platefit/MeasureRequest.hpp"
#include "platefit/Measurement.hpp"
#include "platefit/PictureForMeasuring.hpp"
#include "platefit/PlateEvaluation.hpp"
#include "platefit/StarSolving.hpp"

// The time and place a picture is measured for, and where each came from.
struct PictureOrigin {
  bool Ok = false;
  std::string Problem;        // when not Ok: why the picture cannot be measured
  std::int64_t TimeUtc = 0;   // milliseconds since 1970 (astro/CivilTime)
  std::string TimeSource;     // "option", or the tags (PictureTags' Source)
  SiteRequest Site;
  std::string SiteSource;
  std::vector<std::string> Warnings;  // the picture's own time or place differs from the options'
};
// --time wins over the picture's own time (which gets --clock-offset once), --site over its
// own place. A camera time without a zone is taken only with --time-zone.
PictureOrigin TimeAndSiteOf(const MeasureRequest& request, const PictureTags& tags);

// The time texts the window's questions take: day, month (two digits), year, "hh.mm"
// with the seconds as decimals of the minute (at most four).
struct ClockTexts {
  std::string Day, Month, Year, Time;
};
ClockTexts ClockTextsOf(std::int64_t utcMilliseconds);

// The measurement as the dialogue would have filled it for these answers: observer, place,
// position, date and time, the references (a planet by its name, a built-in star, or a
// star with its place), the picture at the requested size. Empty problem when it can be made.
// The picture's own time and place (tags) go with it, as the window keeps them: the
// evaluation says where they differ from those used.
Measurement MeasurementFor(const MeasureRequest& request, const std::string& picturePath,
                           const PictureOrigin& origin, const PictureTags& tags, std::int32_t fullWidth,
                           std::int32_t fullHeight, bool sizeAsked, std::string& problem);

// The references' starting circle: this many full-size pixels (at least two displayed).
constexpr double ReferenceSearchRadius = 15.0;
// The Moon's starting circle: the bright disc's radius times this (the limb fit takes a
// circle up to about 1.5 times too large better than one too small).
constexpr double MoonStartFactor = 1.2;

// Where the circles start: a reference's at its pixel, the Moon's on the bright disc.
Circle StartCircle(const Measurement& m, double fullX, double fullY, double fullRadius);

struct CommandMeasurement {
  bool Measured = false;
  std::string Problem;  // UTF-8, when not measured
  Measurement M;
  EvaluationState Flat;
  PlateEvaluation Plate;
  std::string ResultsBytes;  // the results file, as the window writes it
  std::string WcsText;       // the .wcs header; empty when the plate has none
  std::vector<std::string> Warnings;
};

// Centres the references at their pixels and the Moon found on the picture (or near
// --moon), then evaluates. A planet named by --object takes the Moon's place: centred as a
// reference is, near --moon or its place predicted from the references. A reference or the
// third object not found, its predicted place far off the picture, or a degenerate
// geometry: not measured, with the reason.
// The star catalogue for the plate from all stars, and the picture's scale as far as it is
// known; without a catalogue the two references alone give the plate as they always have
// (the problem says why there is none, for a picture measured without references).
struct StarsForMeasuring {
  const solve::Catalogue* Catalogue = nullptr;
  std::string CatalogueProblem = "no star catalogue is given";
  ScaleHint Hint;
};

// With a catalogue the stars give the plate: detected with the Moon masked, identified with
// the Moon as the anchor, the TAN + SIP plate fitted and the Moon's limb fitted again in its
// plane. Without --ref the two chosen stars stand for the references in the results file;
// with --ref the typed references are checked against it. When the stars give no plate the
// typed references do (said in a warning); without them the picture is not measured.
CommandMeasurement MeasureOnPicture(Measurement m, const MeasureRequest& request, const PictureForMeasuring& picture,
                                    const StarsForMeasuring& stars = {});

// The results file of an evaluated measurement: its lines and the tangent-plane section,
// each ended by CR LF.
std::string ResultsFileWithPlateBytes(const Measurement& m, const EvaluationState& flat, const PlateEvaluation& plate);
