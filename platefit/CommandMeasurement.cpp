/*
 * Takes a measurement from request to result in three calls, each depending on the one before.
 * TimeAndSiteOf settles when and where the picture was taken, MeasurementFor turns that origin and
 * the request into a Measurement, and MeasureOnPicture centres the circles on the pixels and
 * passes the result to Evaluated. The origin has to be Ok before it is used, and MeasurementFor's
 * problem text has to be empty before its Measurement goes further. Failures travel as text in a
 * Problem field, while doubts that do not stop the work gather in Warnings. Circles are held in
 * displayed pixels and precise centres in full-size pixels, with Pic.Scale as the ratio between
 * them.
 */
#include "platefit/CommandMeasurement.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "astro/CivilTime.hpp"
#include "astro/Constants.hpp"
#include "astro/NumberText.hpp"
#include "astro/Spherical.hpp"
#include "measure/TangentPlane.hpp"
#include "platefit/PictureOwnTime.hpp"
#include "platefit/Program.hpp"
#include "platefit/ResultsFile.hpp"
#include "platefit/StarSolving.hpp"
#include "terminal/ConsoleTerminal.hpp"

namespace {

std::string Rounded(double value, int decimals) { return FixedField(value, 0, decimals); }

// Metres between two places on the Earth's surface (a sphere is near enough for a warning).
double SurfaceDistance(const SiteRequest& a, const SiteRequest& b) {
  // Longitude goes in before latitude, and both must be in radians. One degree of latitude comes
  // out as about 111.2 km.
  return AngularDistance(a.LongitudeDeg * RadiansPerDegree, a.LatitudeDeg * RadiansPerDegree,
                         b.LongitudeDeg * RadiansPerDegree, b.LatitudeDeg * RadiansPerDegree) *
         6371000.0;
}

// fmod keeps the sign of its argument, so a negative remainder is lifted by one turn: -0.5 becomes
// about 5.78, and 7.0 becomes about 0.72.
double Folded(double angle) {
  angle = std::fmod(angle, TwoPi);
  return angle < 0.0 ? angle + TwoPi : angle;
}

// The measurement with its three centres evaluated flat and on the plate.
CommandMeasurement Evaluated(Measurement m, CommandMeasurement out, const StarSolution* stars = nullptr) {
  // Returns a copy of out with Measured still false. The warnings gathered so far stay in it, and
  // M shows how far the measurement had come.
  const auto fail = [&out, &m](std::string why) {
    out.Problem = std::move(why);
    out.M = m;
    return out;
  };
  // An empty object name stands for the Moon. Names were put through DosToWin when the measurement
  // was filled, so they are turned back for messages.
  const std::string object = m.ObjectName.empty() ? std::string("Moon") : WinToDos(m.ObjectName);
  // The flat evaluation has to come first, because both plate evaluations below take it as input.
  out.Flat = Evaluate(m);
  switch (out.Flat.Outcome) {
    case EvaluationOutcome::Solved:
      break;
    case EvaluationOutcome::SameCentres:
      return fail("the geometry is degenerate: the two references have one centre");
    case EvaluationOutcome::CirclesMiss:
      return fail("the geometry is degenerate: the " + object + "'s distances to the references do not meet");
    case EvaluationOutcome::NoIntersection:
      return fail("the geometry is degenerate: the references and the " + object + " give no intersection");
  }
  // With a star solution the plate comes from all the identified stars, without one from the two
  // references alone.
  out.Plate = stars ? EvaluateOnStars(m, out.Flat, *stars) : EvaluateOnPlate(m, out.Flat);
  // A missing tangent-plane place is only a warning, since the flat result already stands and the
  // measurement still counts as measured. The text comes from the place search when the plate
  // itself was solved, otherwise from the reason the plate failed.
  if (!out.Plate.MoonFound)
    out.Warnings.push_back("the tangent-plane evaluation found no place of the " + object + ": " +
                           (out.Plate.Plate.Solved() ? WinToDos(out.Plate.Problem)
                                                     : PlateReasonText(out.Plate.Plate.Reason, 2)));
  out.ResultsBytes = ResultsFileWithPlateBytes(m, out.Flat, out.Plate);
  out.WcsText = PlateWcsText(m, out.Plate);
  out.M = m;
  out.Measured = true;
  return out;
}

// The typed references against the plate from the stars: where the plate puts each
// reference's place, and where it was centred.
std::vector<std::string> TypedReferenceChecks(const Measurement& m, const StarSolution& stars) {
  std::vector<std::string> checks;
  // Built from the measurement's own date, place and air, so the references are lifted under the
  // same sky as the rest of the evaluation.
  const ObserverSky sky = SkyOfMeasurement(m);
  for (std::size_t i = 0; i < 2; ++i) {
    const PolarCoords place = ReferenceSkyPlace(m, i);
    // The reference's place is lifted to the observed sky before it is mapped, because the
    // solution used below is the one for observed places.
    const SkyPlace seen = LiftToObserved(sky, SkyPlace{place.Longitude, place.Latitude}).Place;
    const PlateCentre centre = CentreOnPlate(m, static_cast<Target>(i));
    double x = 0.0, y = 0.0;
    const bool mapped = solve::SolutionSkyToPixel(stars.Observed, seen.Ra, seen.Dec, x, y);
    const double off = mapped ? std::hypot(x - centre.X, y - centre.Y) : 0.0;
    // The allowance follows the quality of the fit but does not drop below two pixels: an RMS of
    // 0.3 gives 1.5 and so 2.0, an RMS of 0.8 gives 4.0.
    const double allowed = std::max(2.0, 5.0 * stars.Observed.RmsPixels);
    // A place that cannot be mapped has off set to 0, so mapped must be tested as well or it would
    // pass as a perfect match.
    if (!mapped || off > allowed)
      checks.push_back("the reference '" + WinToDos(m.Refs[i].Name) + "' is " +
                       (mapped ? Rounded(off, 1) + " pixels from" : std::string("far from")) +
                       " where the plate from the stars puts its place: check its name and place");
  }
  return checks;
}

}  // namespace

// Ok is set only at the end, once both time and site are known. An early return leaves the site
// unfilled, so callers must look at Ok before using either.
PictureOrigin TimeAndSiteOf(const MeasureRequest& request, const PictureTags& tags) {
  PictureOrigin origin;
  // The picture's own time in UTC, when it can be known.
  std::optional<std::int64_t> own;
  // Rounded to whole milliseconds, the unit of the tags' time: 1.5 s becomes 1500.
  const std::int64_t offset = std::llround(request.ClockOffsetSeconds * 1000.0);
  // A zoned time needs only the clock offset. A camera time without a zone has the zone's minutes
  // taken off: 14:00 with a zone of 120 becomes 12:00 UTC. With no zone from either side, own
  // stays empty.
  if (tags.Time.Known) {
    if (tags.Time.Zoned)
      own = tags.Time.Milliseconds + offset;
    else if (request.TimeZoneMinutes)
      own = tags.Time.Milliseconds - std::int64_t{*request.TimeZoneMinutes} * 60000 + offset;
  }
  if (request.TimeUtc) {
    origin.TimeUtc = *request.TimeUtc;
    origin.TimeSource = "option";
    // A difference of exactly one second is still accepted. The figure in the warning is positive
    // when the picture's time is later than --time.
    if (own && std::llabs(*own - *request.TimeUtc) > 1000)
      origin.Warnings.push_back("the picture's own time (" + tags.Time.Source + ", " + IsoUtcText(*own) +
                                ") differs from --time by " + Rounded((*own - *request.TimeUtc) / 1000.0, 3) +
                                " s; --time is used");
  } else if (own) {
    origin.TimeUtc = *own;
    // The source text records each correction applied to the tag's time. An offset that rounds to
    // 0 ms is not named.
    origin.TimeSource = tags.Time.Source + (tags.Time.Zoned ? "" : "+--time-zone") +
                        (offset != 0 ? "+--clock-offset" : "");
  } else if (tags.Time.Known) {
    origin.Problem = "the picture's time (" + tags.Time.Source +
                     ") has no time zone and is not guessed: give --time or --time-zone";
    return origin;
  } else {
    origin.Problem = "the picture holds no time of its own: give --time";
    return origin;
  }
  std::optional<SiteRequest> ownSite;
  if (tags.Site.Known)
    ownSite = SiteRequest{tags.Site.LatitudeDeg, tags.Site.LongitudeDeg, tags.Site.HasHeight, tags.Site.HeightM};
  if (request.Site) {
    origin.Site = *request.Site;
    origin.SiteSource = "option";
    if (ownSite) {
      const double apart = SurfaceDistance(*ownSite, *request.Site);
      // Places up to 100 m apart count as the same. The distance is computed in metres and shown
      // in kilometres.
      if (apart > 100.0)
        origin.Warnings.push_back("the picture's own place (" + tags.Site.Source + ") lies " +
                                  Rounded(apart / 1000.0, 3) + " km from --site; --site is used");
    }
  } else if (ownSite) {
    origin.Site = *ownSite;
    origin.SiteSource = tags.Site.Source;
  } else {
    origin.Problem = "the picture holds no place of its own: give --site";
    return origin;
  }
  origin.Ok = true;
  return origin;
}

ClockTexts ClockTextsOf(std::int64_t utc) {
  // Decimals of the minute to four places: whole steps of 6 ms.
  const std::int64_t steps = utc >= 0 ? (utc + 3) / 6 : -((-utc + 2) / 6);
  const CivilTime t = CivilTimeOf(steps * 6);
  ClockTexts texts;
  texts.Day = PadDayOrMonth(std::to_string(t.Day));
  texts.Month = PadDayOrMonth(std::to_string(t.Month));
  texts.Year = std::to_string(t.Year);
  char clock[32];
  std::snprintf(clock, sizeof clock, "%02d.%02d", t.Hour, t.Minute);
  texts.Time = clock;
  // The fraction counts ten-thousandths of a minute and is padded to four digits, because its
  // leading zeros carry value: 1500 ms gives 250, then "0250", then "025". The test for more than
  // zero also guarantees a nonzero digit, where the loop that strips zeros stops.
  if (const int fraction = t.Millisecond / 6; fraction > 0) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", fraction);
    std::string d = digits;
    while (d.back() == '0') d.pop_back();
    texts.Time += d;
  }
  return texts;
}

Measurement MeasurementFor(const MeasureRequest& request, const std::string& picturePath, const PictureOrigin& origin,
                           const PictureTags& tags, std::int32_t fullWidth, std::int32_t fullHeight, bool sizeAsked,
                           std::string& problem) {
  Measurement m;
  // Cleared first so that text left from an earlier call is not taken for a failure of this one.
  problem.clear();
  m.Lang = request.Lang;
  m.ObserverName = DosToWin(request.Observer);
  m.LocationName = DosToWin(request.Place);
  // The position is written as text and read back, so the numbers used are exactly those the texts
  // give, as if they had been typed. The date, the time and a star's typed place go the same way.
  m.LatitudeText = ShortestText(origin.Site.LatitudeDeg);
  m.LongitudeText = ShortestText(origin.Site.LongitudeDeg);
  m.ObserverPolar = PolarCoords{1.0, ParseAngle(m.LongitudeText).Value, ParseAngle(m.LatitudeText).Value};

  const ClockTexts clock = ClockTextsOf(origin.TimeUtc);
  m.DayText = clock.Day;
  m.MonthText = clock.Month;
  m.YearText = clock.Year;
  m.ObsDate = CalendarDate{TextToInteger(clock.Day).Value, TextToInteger(clock.Month).Value,
                           TextToInteger(clock.Year).Value};
  // Checked before the date reaches the planet positions below. The measurement returned here is
  // only partly filled, and problem is what tells the caller so.
  if (!DateExists(m.ObsDate)) {
    problem = "the date " + IsoUtcText(origin.TimeUtc) + " is outside the calendar the program reads";
    return m;
  }
  m.TimeText = clock.Time;
  m.TimeUT = TextToReal(clock.Time).Value;
  m.Air = request.Air;
  m.ObjectName = DosToWin(request.Object);
  m.ResultFileName = BuildResultFileName(m.LocationName, m.ObserverName, m.DayText, m.MonthText, m.YearText, m.TimeText);

  // Bounded by the number of references given as well as by two, so a request without --ref leaves
  // both as they were constructed.
  for (std::size_t i = 0; i < 2 && i < request.Refs.size(); ++i) {
    const ReferenceRequest& r = request.Refs[i];
    Reference& ref = m.Refs[i];
    ref.Name = DosToWin(r.Name);
    const std::optional<Body> body = BodyByName(ref.Name);
    // The Moon is not accepted as a planet reference. Its name falls through to the star branch.
    if (body && *body != Body::Moon) {
      ref.Kind = 'p';
      ref.IsPlanet = true;
      // A planet's place depends on date, observer and time, so those fields must be filled before
      // this loop.
      ref.Position = PlanetPosition(ref.Name, m.ObsDate, m.ObserverPolar, m.TimeUT);
      continue;
    }
    ref.Kind = 's';
    ref.IsPlanet = false;
    // A built-in star wins over a place typed with the same name. The typed place is read only
    // when the name is not found.
    if (const StarEntry* star = FindStar(BuiltInStars(), ref.Name)) {
      ref.Position = star->Position;
      continue;
    }
    if (!r.HasPlace) {
      problem = "the star '" + r.Name + "' is not built in: give its place, --ref NAME,RA_HOURS,DEC_DEG@X,Y";
      return m;
    }
    // Hours of right ascension become degrees: 5.5 h gives 82.5.
    ref.RaText = ShortestText(r.RaHours * 15.0);
    ref.DecText = ShortestText(r.DecDeg);
    ref.Position = PolarCoords{1.0, ParseAngle(ref.RaText).Value, ParseAngle(ref.DecText).Value};
  }

  Picture& pic = m.Pic;
  pic.Name = DosToWin(picturePath);
  pic.Path = pic.Name;
  pic.IsJpeg = IsJpegName(pic.Name);
  if (sizeAsked) {
    pic.ScaleText = std::to_string(request.Size);
    pic.Scale = request.Size;
  } else {
    pic.Scale = 1;
  }
  pic.FullWidth = fullWidth;
  pic.FullHeight = fullHeight;
  // The picture's own time as the command takes it: a camera clock's zone from
  // --time-zone, and --clock-offset added once.
  m.PictureOwn = OwnTimeAndPlaceOf(tags);
  // Fills in only what the tags alone could not give. The offset is added afterwards, so it
  // reaches a zoned time and a camera time alike.
  if (!m.PictureOwn.HasTime && tags.Time.Known && request.TimeZoneMinutes) {
    m.PictureOwn.HasTime = true;
    m.PictureOwn.TimeUtc = tags.Time.Milliseconds - std::int64_t{*request.TimeZoneMinutes} * 60000;
    m.PictureOwn.TimeSource = tags.Time.Source + "+--time-zone";
  }
  if (m.PictureOwn.HasTime && request.ClockOffsetSeconds != 0.0) {
    m.PictureOwn.TimeUtc += std::llround(request.ClockOffsetSeconds * 1000.0);
    m.PictureOwn.TimeSource += "+--clock-offset";
  }
  return m;
}

Circle StartCircle(const Measurement& m, double fullX, double fullY, double fullRadius) {
  // Held as a double so the divisions below keep their fraction before rounding. At scale 4, x =
  // 1001 gives 250 and a radius of 15 gives 4. At scale 16 the radius would round to 1 and is
  // raised to 2.
  const double s = m.Pic.Scale;
  return Circle{static_cast<std::int32_t>(std::lround(fullX / s)), static_cast<std::int32_t>(std::lround(fullY / s)),
                std::max<std::int32_t>(2, static_cast<std::int32_t>(std::lround(fullRadius / s)))};
}

std::string ResultsFileWithPlateBytes(const Measurement& m, const EvaluationState& flat, const PlateEvaluation& plate) {
  std::string bytes;
  for (const std::string& line : ResultsFileLines(m, flat)) bytes += line + "\r\n";
  for (const std::string& line : PlateSectionLines(m, plate)) bytes += line + "\r\n";
  return bytes;
}

CommandMeasurement MeasureOnPicture(Measurement m, const MeasureRequest& request, const PictureForMeasuring& picture,
                                    const StarsForMeasuring& stars) {
  CommandMeasurement out;
  // Exactly two references count as typed. With any other number the work goes on as if none had
  // been given.
  const bool typedReferences = request.Refs.size() == 2;
  const auto fail = [&out, &m](std::string why) {
    out.Problem = std::move(why);
    out.M = m;
    return out;
  };
  for (std::size_t i = 0; i < 2 && typedReferences; ++i) {
    const ReferenceRequest& r = request.Refs[i];
    // The loop index doubles as the Target value, so the first two targets must stay the two
    // references.
    const Target t = static_cast<Target>(i);
    const CentreOutcome found =
        CentreOnObject(m, t, StartCircle(m, r.X, r.Y, ReferenceSearchRadius), picture.Source);
    if (!found.Found)
      return fail("the reference '" + r.Name + "' is not found near pixel " + Rounded(r.X, 1) + ", " +
                  Rounded(r.Y, 1) + ": " + CentringReasonText(found.Reason, 2));
    // Both forms are kept: the circle in displayed pixels and the precise centre in full-size
    // pixels.
    m.At(t) = found.Centred;
    m.CentreOf(t) = found.Precise;
  }

  // Where the ephemeris puts the third object on the plate of the two references.
  const bool isMoon = m.ObjectName.empty();
  const std::string objectName = isMoon ? std::string("Moon") : WinToDos(m.ObjectName);
  const Body body = isMoon ? Body::Moon : BodyByName(m.ObjectName).value_or(Body::Moon);
  std::optional<std::pair<double, double>> predicted;
  // Needs the reference centres stored by the loop above. Without typed references, or when their
  // plate is not solved, predicted stays empty and the later comparisons are skipped.
  if (const PlateResult plate = PlateOfReferences(m); typedReferences && plate.Solved()) {
    const PolarCoords place = BodyPosition(m.ObsDate, m.ObserverPolar, body, m.TimeUT, 0.0).TopocentricPolar;
    const PixelResult at = SkyToPixel(plate.Solution, Folded(place.Longitude), place.Latitude);
    // A margin of a quarter of the longer side is allowed around the picture: for 6000 by 4000
    // pixels, x may run from -1500 to 7500 and y from -1500 to 5500.
    const double side = std::max(picture.Width, picture.Height);
    if (!at.Ok || at.X < -0.25 * side || at.Y < -0.25 * side || at.X > picture.Width + 0.25 * side ||
        at.Y > picture.Height + 0.25 * side)
      return fail("the " + objectName + "'s predicted place for this time and site is far outside the picture" +
                  (at.Ok ? " (pixel " + Rounded(at.X, 0) + ", " + Rounded(at.Y, 0) + ")" : std::string()) +
                  ": check the time and the site");
    predicted = std::make_pair(at.X, at.Y);
  }

  if (!isMoon) {
    // A planet is a small bright disc or a point: centred as a reference is, near --moon
    // or where the references put it.
    const std::optional<std::pair<double, double>> near = request.MoonNear ? request.MoonNear : predicted;
    if (!near) return fail("the " + objectName + "'s place on the picture is not known: give --moon X,Y");
    const CentreOutcome planet = CentreOnObject(
        m, Target::Moon, StartCircle(m, near->first, near->second, ReferenceSearchRadius), picture.Source);
    if (!planet.Found)
      return fail("the " + objectName + " is not found near pixel " + Rounded(near->first, 1) + ", " +
                  Rounded(near->second, 1) + ": " + CentringReasonText(planet.Reason, 2));
    // Compared only when --moon chose the starting point. Otherwise the search began at the
    // predicted place itself.
    if (predicted && request.MoonNear) {
      const double off = std::hypot(planet.Precise.X - predicted->first, planet.Precise.Y - predicted->second);
      if (off > 50.0)
        out.Warnings.push_back("the " + objectName + " found lies " + Rounded(off, 0) +
                               " pixels from its predicted place: check the time and the site");
    }
    m.At(Target::Moon) = planet.Centred;
    m.CentreOf(Target::Moon) = planet.Precise;
    // A planet ends here, so its plate comes from the references even when a star catalogue is at
    // hand.
    return Evaluated(std::move(m), std::move(out));
  }

  const BrightDiscResult disc = FindBrightDisc(picture.Reduced, request.MoonNear);
  if (!disc.Found) return fail(disc.Problem);
  if (!request.MoonNear && disc.ExtendedObjects > 1)
    out.Warnings.push_back(std::to_string(disc.ExtendedObjects) +
                           " bright extended objects are on the picture: the largest is taken for the Moon "
                           "(--moon X,Y chooses another)");
  if (predicted) {
    const double off = std::hypot(disc.Circle.X - predicted->first, disc.Circle.Y - predicted->second);
    // The tolerance grows with the disc: a radius of 400 pixels allows 1250.
    if (off > 3.0 * disc.Circle.R + 50.0)
      out.Warnings.push_back("the Moon found lies " + Rounded(off, 0) +
                             " pixels from its predicted place: check the time and the site");
  }
  // A disc radius of 400 pixels starts the limb fit at 480 full-size pixels, which StartCircle
  // then brings to the displayed scale.
  const Circle start = StartCircle(m, disc.Circle.X, disc.Circle.Y, MoonStartFactor * disc.Circle.R);
  // Without references the limb is first fitted on the picture as it is: near enough to
  // mask the disc and anchor the stars' identification.
  const CentreOutcome moon = typedReferences ? CentreOnObject(m, Target::Moon, start, picture.Source)
                                             : CentreMoonInPlane(m, start, picture.Source, PlaneMapping(), LitSide());
  if (!moon.Found)
    return fail("the Moon's limb is not found near pixel " + Rounded(disc.Circle.X, 1) + ", " +
                Rounded(disc.Circle.Y, 1) + ": " + CentringReasonText(moon.Reason, 2));
  m.At(Target::Moon) = moon.Centred;
  m.CentreOf(Target::Moon) = moon.Precise;

  if (!stars.Catalogue) {
    // Without the catalogue the typed references give the plate, as they always have.
    if (typedReferences) return Evaluated(std::move(m), std::move(out));
    return fail("no star catalogue to identify the stars with: " + stars.CatalogueProblem +
                "; or give the two references, --ref twice");
  }
  const PixelRect whole{0, 0, picture.Width, picture.Height};
  // The centre is already in full-size pixels but the fitted radius is in displayed ones, so only
  // the radius is multiplied: 120 at scale 4 gives 480.
  const PixelCircle moonCircle{moon.Precise.X, moon.Precise.Y, moon.Centred.r * double(m.Pic.Scale)};
  const StarSolution solution = SolveStarsOfPicture(m, picture.Source(whole), moonCircle, *stars.Catalogue, stars.Hint);
  // With typed references a failed star plate costs only a warning, and the limb already stored in
  // m is used as it is.
  if (!solution.Solved) {
    if (!typedReferences)
      return fail("the plate from the stars is not solved: " + solution.Reason + "; give the two references, --ref twice");
    out.Warnings.push_back("the plate from the stars is not solved (" + solution.Reason +
                           "): the two references alone give it");
    return Evaluated(std::move(m), std::move(out));
  }
  // The limb again, in the plane of the plate from the stars.
  const CentreOutcome onStars = CentreMoonOnStars(m, solution, m.At(Target::Moon), picture.Source);
  if (!onStars.Found)
    return fail("the Moon's limb is not found on the plate from the stars: " + CentringReasonText(onStars.Reason, 2));
  m.At(Target::Moon) = onStars.Centred;
  m.CentreOf(Target::Moon) = onStars.Precise;
  if (typedReferences) {
    for (std::string& check : TypedReferenceChecks(m, solution)) out.Warnings.push_back(std::move(check));
  } else {
    // The two chosen stars take the references' places before the evaluation, which needs two
    // reference centres for its flat part.
    m = WithChosenReferences(std::move(m), solution);
  }
  // The solution is a local variable, so the pointer to it is valid only while this call runs.
  return Evaluated(std::move(m), std::move(out), &solution);
}
