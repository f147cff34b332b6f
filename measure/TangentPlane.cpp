/*
 * Makes the plate of a picture from two reference objects or from approximate numbers, and uses it
 * to map between pixels and sky, to lay a plane for the limb fit, to find the Moon's lit direction
 * and to write a FITS header. SolvePlate and ApproximatePlate fill the WCS values first and then
 * call Finish, which derives scale and rotation from them. Sky positions are radians in the
 * arguments and degrees inside the plate and towards WCSLIB; 0-based pixels gain 1 on the way to
 * FITS pixels.
 */
#include "measure/TangentPlane.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "astro/Spherical.hpp"
#include "measure/LeastSquares.hpp"
#include "measure/WcsCalls.hpp"

namespace {

constexpr double DegreesPerRadian = 1.0 / RadiansPerDegree;
constexpr double ArcsecondsPerDegree = 3600.0;
constexpr int PlatePasses = 6;             // at most; three usually reach a micro-pixel
constexpr double ConvergedPixels = 1e-6;  // the tangent point this near the picture's centre
constexpr double MinimumReferencePixels = 1.0;

TanParameters ParametersOf(const PlateSolution& plate) {
  TanParameters p;
  p.CrVal1 = plate.CrVal1;
  p.CrVal2 = plate.CrVal2;
  p.CrPix1 = plate.CrPix1;
  p.CrPix2 = plate.CrPix2;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) p.Cd[i][j] = plate.Cd[i][j];
  return p;
}

// Standard coordinates about (ra, dec) (degrees) as WCSLIB's "pixels": CRPIX 0 and a
// diagonal CD of unitDegrees, so that the pixel coordinates are (xi, eta) / unitDegrees,
// xi towards the east and eta towards the north.
TanParameters StandardAbout(double ra, double dec, double unitDegrees) {
  TanParameters p;
  p.CrVal1 = ra;
  p.CrVal2 = dec;
  p.Cd[0][0] = unitDegrees;
  p.Cd[1][1] = unitDegrees;
  return p;
}

double FoldRadians(double a) {
  a = std::fmod(a, TwoPi);
  return a < 0.0 ? a + TwoPi : a;
}

// Needs Cd filled in. The picture's up direction is the pixel step (0, -1), which Cd turns into xi
// = -Cd[0][1] and eta = -Cd[1][1]; atan2(xi, eta) is its angle from north through east. A Cd with
// -0.001 on the diagonal and 0 elsewhere gives a scale of 3.6 and a rotation of 0.
void Finish(PlateSolution& s) {
  const double det = s.Cd[0][0] * s.Cd[1][1] - s.Cd[0][1] * s.Cd[1][0];
  s.Scale = std::sqrt(std::fabs(det)) * ArcsecondsPerDegree;
  double rotation = std::atan2(-s.Cd[0][1], -s.Cd[1][1]) * DegreesPerRadian;
  if (rotation < 0.0) rotation += 360.0;
  // A tiny negative angle plus 360 can round to exactly 360; this brings it back to 0.
  if (rotation >= 360.0) rotation -= 360.0;
  s.Rotation = rotation;
}

}  // namespace

PlateSolution TanPlate(double crVal1, double crVal2, double crPix1, double crPix2, const double (&cd)[2][2]) {
  PlateSolution s;
  s.CrVal1 = crVal1;
  s.CrVal2 = crVal2;
  s.CrPix1 = crPix1;
  s.CrPix2 = crPix2;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) s.Cd[i][j] = cd[i][j];
  Finish(s);
  return s;
}

std::string PlateReasonText(PlateReason reason, int language) {
  const bool german = language == 1;
  switch (reason) {
    case PlateReason::Solved:
      return german ? "Platte gelöst" : "plate solved";
    case PlateReason::SameReferencePixels:
      return german ? "Bezugsobjekte an einer Stelle des Bildes" : "reference objects at one place on the picture";
    case PlateReason::SameReferenceSky:
      return german ? "Bezugsobjekte an einer Stelle des Himmels" : "reference objects at one place on the sky";
    case PlateReason::ReferencesTooFar:
      return german ? "Bezugsobjekt zu weit von der Bildmitte" : "reference object too far from the picture's centre";
    case PlateReason::LibraryFailed:
      return german ? "Bibliothek meldet einen Fehler" : "the library reports a failure";
  }
  // Reached only by a value outside the enumeration.
  return std::string();
}

PlateResult SolvePlate(const SkyPixel& reference1, const SkyPixel& reference2, double centreX,
                       double centreY) {
  PlateResult result;
  // Places this close fix neither scale nor rotation. The test also keeps norm below away from
  // zero, since the fitted scale times the sky distance is the distance in pixels.
  if (std::hypot(reference2.X - reference1.X, reference2.Y - reference1.Y) < MinimumReferencePixels) {
    result.Reason = PlateReason::SameReferencePixels;
    return result;
  }
  // The first tangent point: midway between the references (none when they are antipodal).
  const Vector v1 = PolarToVector(PolarCoords{1.0, reference1.Ra, reference1.Dec});
  const Vector v2 = PolarToVector(PolarCoords{1.0, reference2.Ra, reference2.Dec});
  const Vector mid = VectorSum(v1, v2);
  const Vector apart = VectorDifference(v1, v2);
  // Coinciding references make the difference vanish, antipodal ones the sum, which then has no
  // direction. The negated comparisons also catch NaN lengths.
  if (!(apart.Length > 1e-9) || !(mid.Length > 1e-9)) {
    result.Reason = PlateReason::SameReferenceSky;
    return result;
  }
  const PolarCoords start = VectorToPolar(mid);
  double tangentRa = start.Longitude * DegreesPerRadian, tangentDec = start.Latitude * DegreesPerRadian;

  const SkyPixel* references[2] = {&reference1, &reference2};
  for (int pass = 0; pass < PlatePasses; ++pass) {
    const TanProjection about(StandardAbout(tangentRa, tangentDec, 1.0));
    if (!about.Setup().Ok()) {
      result.Reason = PlateReason::LibraryFailed;
      result.Detail = about.Setup().Text;
      return result;
    }
    // x = x0 + a xi - b eta, y = y0 + b xi + a eta (xi, eta in degrees).
    LeastSquares ls(4);
    for (const SkyPixel* r : references) {
      double xi = 0.0, eta = 0.0;
      const WcsOutcome o = about.SkyToPixel(r->Ra * DegreesPerRadian, r->Dec * DegreesPerRadian, xi, eta);
      if (!o.Ok()) {
        // A gnomonic projection reaches just the hemisphere around its tangent point, so a refusal
        // here is read as a reference too far away.
        result.Reason = PlateReason::ReferencesTooFar;
        result.Detail = o.Text;
        return result;
      }
      // The unknowns are x0, y0, a and b in that order. Two rows from each of the two references
      // make four equations, so the similarity passes through both points.
      const double rowX[4] = {1.0, 0.0, xi, -eta}, rowY[4] = {0.0, 1.0, eta, xi};
      ls.AddRow(rowX, r->X);
      ls.AddRow(rowY, r->Y);
    }
    const LeastSquaresSolution s = ls.Solve();
    if (!s.Ok) {
      result.Reason = PlateReason::SameReferenceSky;
      return result;
    }
    const double x0 = s.Step[0], y0 = s.Step[1], a = s.Step[2], b = s.Step[3];
    // Cd runs from pixels to degrees, the inverse of the fitted matrix (a, -b; b, a), whose
    // determinant is this norm. With a = -1000 and b = 0 pixels per degree both diagonal terms
    // become -0.001: north is up and east to the left.
    const double norm = a * a + b * b;
    PlateSolution& p = result.Solution;
    p.CrVal1 = tangentRa;
    p.CrVal2 = tangentDec;
    p.CrPix1 = x0 + 1.0;
    p.CrPix2 = y0 + 1.0;
    p.Cd[0][0] = a / norm;
    p.Cd[0][1] = b / norm;
    p.Cd[1][0] = -b / norm;
    p.Cd[1][1] = a / norm;
    // The sky point at the picture's centre: the next pass's tangent point.
    const double dx = centreX - x0, dy = centreY - y0;
    const double xi = p.Cd[0][0] * dx + p.Cd[0][1] * dy, eta = p.Cd[1][0] * dx + p.Cd[1][1] * dy;
    // Leaving before the tangent point moves keeps CRVAL, CRPIX and CD from one and the same fit.
    if (pass + 1 == PlatePasses || std::hypot(dx, dy) < ConvergedPixels) break;
    double ra = 0.0, dec = 0.0;
    // xi and eta in degrees are this projection's own pixel coordinates, so no 1 is added here.
    const WcsOutcome o = about.PixelToSky(xi, eta, ra, dec);
    if (!o.Ok()) {
      result.Reason = PlateReason::LibraryFailed;
      result.Detail = o.Text;
      return result;
    }
    tangentRa = ra;
    tangentDec = dec;
  }
  Finish(result.Solution);
  return result;
}

// The reverse of Finish: a rotation of 90 gives Cd[0][1] = -d and Cd[1][1] near 0, from which
// atan2(d, 0) returns 90.
PlateSolution ApproximatePlate(double centreRa, double centreDec, double centreX, double centreY,
                               double arcsecondsPerPixel, double rotationDegrees) {
  PlateSolution p;
  p.CrVal1 = FoldRadians(centreRa) * DegreesPerRadian;
  p.CrVal2 = centreDec * DegreesPerRadian;
  p.CrPix1 = centreX + 1.0;
  p.CrPix2 = centreY + 1.0;
  const double d = arcsecondsPerPixel / ArcsecondsPerDegree;
  const double c = std::cos(rotationDegrees * RadiansPerDegree), s = std::sin(rotationDegrees * RadiansPerDegree);
  // Up (0, -1) points at position angle rotation, right (1, 0) at rotation + 270 degrees.
  p.Cd[0][0] = -d * c;
  p.Cd[0][1] = -d * s;
  p.Cd[1][0] = d * s;
  p.Cd[1][1] = -d * c;
  Finish(p);
  return p;
}

// Sets up a projection on each call; a refused set-up comes back through the same outcome as a
// refused point.
SkyResult PixelToSky(const PlateSolution& plate, double x, double y) {
  SkyResult r;
  const TanProjection tan(ParametersOf(plate));
  double ra = 0.0, dec = 0.0;
  const WcsOutcome o = tan.PixelToSky(x + 1.0, y + 1.0, ra, dec);
  if (!o.Ok()) {
    r.Problem = o.Text;
    return r;
  }
  r.Ok = true;
  r.Ra = FoldRadians(ra * RadiansPerDegree);
  r.Dec = dec * RadiansPerDegree;
  return r;
}

PixelResult SkyToPixel(const PlateSolution& plate, double ra, double dec) {
  PixelResult r;
  const TanProjection tan(ParametersOf(plate));
  double p1 = 0.0, p2 = 0.0;
  const WcsOutcome o = tan.SkyToPixel(ra * DegreesPerRadian, dec * DegreesPerRadian, p1, p2);
  if (!o.Ok()) {
    r.Problem = o.Text;
    return r;
  }
  r.Ok = true;
  r.X = p1 - 1.0;
  r.Y = p2 - 1.0;
  return r;
}

// Chains two projections through the sky: pixel to sky with the plate, then sky to standard
// coordinates about the chosen point, and the reverse. The plane's axes point east and north
// whatever the picture's rotation. The lambdas share both projections and keep them alive after
// this call returns.
PlaneMapping SkyPlaneAbout(const PlateSolution& plate, double aboutX, double aboutY) {
  auto picture = std::make_shared<TanProjection>(ParametersOf(plate));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double ra = 0.0, dec = 0.0;
  // A pixel the plate cannot map is replaced by the plate's tangent point as the plane's origin.
  if (!picture->PixelToSky(aboutX + 1.0, aboutY + 1.0, ra, dec).Ok()) {
    ra = plate.CrVal1;
    dec = plate.CrVal2;
  }
  // One plane unit is one picture pixel: a scale of 2 arc seconds gives 2 / 3600 degrees. Without
  // a positive scale the unit is one arc second.
  const double unit = (plate.Scale > 0.0 ? plate.Scale : 1.0) / ArcsecondsPerDegree;
  auto about = std::make_shared<TanProjection>(StandardAbout(ra, dec, unit));
  PlaneMapping m;
  m.ToPlane = [picture, about, nan](double x, double y) {
    double r = 0.0, d = 0.0, u = nan, v = nan;
    // SkyToPixel leaves u and v alone when it fails, so the NaN set above reaches the caller.
    if (picture->PixelToSky(x + 1.0, y + 1.0, r, d).Ok()) about->SkyToPixel(r, d, u, v);
    return PlanePoint{u, v};
  };
  m.ToPixel = [picture, about, nan](double u, double v) {
    double r = 0.0, d = 0.0, x = nan, y = nan;
    if (about->PixelToSky(u, v, r, d).Ok() && picture->SkyToPixel(r, d, x, y).Ok()) return PlanePoint{x - 1.0, y - 1.0};
    return PlanePoint{nan, nan};
  };
  return m;
}

LitSide BrightLimbInPicture(const PlateSolution& plate, double moonRa, double moonDec, double sunRa,
                            double sunDec) {
  LitSide lit;
  const double dra = sunRa - moonRa;
  // Position angle of the Sun seen from the Moon, from north through east. The difference in right
  // ascension enters through sine and cosine, so it needs no folding. With both on the equator and
  // the Sun 90 degrees east, atan2(1, 0) gives 90 degrees.
  const double angle = std::atan2(std::cos(sunDec) * std::sin(dra),
                                  std::sin(sunDec) * std::cos(moonDec) - std::cos(sunDec) * std::sin(moonDec) * std::cos(dra));
  // A point a little way from the Moon's centre towards that position angle.
  constexpr double Step = 1e-4;  // radians
  const Vector m = PolarToVector(PolarCoords{1.0, moonRa, moonDec});
  // Unit tangents to the sphere at m, along growing right ascension and growing declination.
  const Vector east = MakeVector(-std::sin(moonRa), std::cos(moonRa), 0.0);
  const Vector north = MakeVector(-std::sin(moonDec) * std::cos(moonRa), -std::sin(moonDec) * std::sin(moonRa),
                                  std::cos(moonDec));
  const double n = std::cos(angle) * Step, e = std::sin(angle) * Step;
  const PolarCoords towards =
      VectorToPolar(MakeVector(m.X + n * north.X + e * east.X, m.Y + n * north.Y + e * east.Y, m.Z + n * north.Z + e * east.Z));
  // Sending both points through the plate lets it supply the rotation and the downward y axis, so
  // no sign rule is needed here.
  const PixelResult from = SkyToPixel(plate, moonRa, moonDec);
  const PixelResult to = SkyToPixel(plate, towards.Longitude, towards.Latitude);
  if (!from.Ok || !to.Ok) return lit;
  const double dx = to.X - from.X, dy = to.Y - from.Y, length = std::hypot(dx, dy);
  // Stops a zero or NaN length before the division.
  if (!(length > 0.0)) return lit;
  lit.Known = true;
  lit.TowardsX = dx / length;
  lit.TowardsY = dy / length;
  const double elongation = AngularDistance(moonRa, moonDec, sunRa, sunDec);
  // An elongation of 0 gives 0, 90 degrees gives 0.5 and 180 degrees gives 1.
  lit.LitFraction = 0.5 * (1.0 - std::cos(elongation));
  return lit;
}

namespace {

// The keyword takes columns 1 to 8 and the value starts in column 11. Both resizes cut as well as
// pad, so an overlong comment loses its end.
std::string Card(const std::string& key, const std::string& value, const std::string& comment) {
  std::string card = key;
  card.resize(8, ' ');
  card += "= ";
  card += value;
  if (!comment.empty()) card += " / " + comment;
  card.resize(80, ' ');
  return card;
}

// Right-justified to 20 characters, which ends the number in column 30, as the FITS fixed format
// asks.
std::string Integer(long v) {
  std::string s = std::to_string(v);
  if (s.size() < 20) s.insert(0, 20 - s.size(), ' ');
  return s;
}

std::string Comment(const std::string& text) {
  std::string card = "COMMENT " + text;
  card.resize(80, ' ');
  return card;
}

// Days since 1970-01-01 of a Gregorian date, and back.
long DaysFromCivil(long y, long m, long d) {
  // Years counted from March have the leap day at their end, so January and February go to the
  // year before.
  y -= m <= 2;
  // An era is 400 years or 146097 days. Taking 399 off a negative year makes the truncating
  // division round down.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 2000-03-01 the era is 5 and doe is 0, giving 5 * 146097 - 719468 = 11017.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(long z, long& y, long& m, long& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // Takes out the leap days before dividing by 365, so a leap year's last day stays in its year:
  // day 1460 gives (1460 - 1) / 365 = 3, not 4.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y = yoe + era * 400 + (m <= 2);
}

}  // namespace

std::string IsoInstantText(const CalendarDate& date, double utHours) {
  // Rounding before splitting lets a carry reach the date: 23.9999 hours become 86400 seconds,
  // 00:00:00 of the next day.
  const long long seconds = std::llround(utHours * 3600.0);
  long long dayShift = seconds / 86400;
  long long ofDay = seconds % 86400;
  // The remainder takes the dividend's sign: -0.5 hours leave -1800, and a borrowed day turns that
  // into 23:30:00 of the day before.
  if (ofDay < 0) {
    ofDay += 86400;
    --dayShift;
  }
  long y = 0, m = 0, d = 0;
  CivilFromDays(DaysFromCivil(date.Year, date.Month, date.Day) + long(dayShift), y, m, d);
  char text[96];
  std::snprintf(text, sizeof text, "%04ld-%02ld-%02ldT%02lld:%02lld:%02lld", y, m, d, ofDay / 3600,
                ofDay / 60 % 60, ofDay % 60);
  return text;
}


double ModifiedJulianDate(const CalendarDate& date, double utHours) {
  // Rounded as in IsoInstantText, so that DATE-OBS and MJD-OBS name one instant. 2000-03-01 at 18
  // hours gives 11017 + 40587 + 0.75 = 51604.75.
  const long long seconds = std::llround(utHours * 3600.0);
  // 1970-01-01 is MJD 40587.
  return double(DaysFromCivil(date.Year, date.Month, date.Day) + 40587) + double(seconds) / 86400.0;
}

std::string WcsFileText(const WcsHeaderValues& values, const std::vector<std::string>& comments,
                        std::string& problem) {
  const WcsHeaderCardsResult cards = WcsHeaderCards(values);
  if (!cards.Outcome.Ok()) {
    problem = "WCSLIB: " + cards.Outcome.Text;
    return std::string();
  }
  std::string h;
  h += Card("SIMPLE", std::string(19, ' ') + "T", "a header without data");
  h += Card("BITPIX", Integer(8), "");
  h += Card("NAXIS", Integer(0), "the picture is a file of its own");
  h += cards.Cards;
  for (const std::string& c : comments) h += Comment(c);
  // END has to follow the comments, since a FITS reader stops at it.
  std::string end = "END";
  end.resize(80, ' ');
  h += end;
  // Rounds up to whole blocks: 37 cards are 2960 bytes and grow to 5760, while exactly 2880 stay
  // as they are.
  h.resize((h.size() + 2879) / 2880 * 2880, ' ');
  return h;
}

std::string WcsHeaderText(const PlateSolution& plate, const CalendarDate& date, double utHours,
                          const WcsFrame& frame) {
  WcsHeaderValues v;
  v.Tan.CrVal1 = plate.CrVal1;
  v.Tan.CrVal2 = plate.CrVal2;
  v.Tan.CrPix1 = plate.CrPix1;
  v.Tan.CrPix2 = plate.CrPix2;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) v.Tan.Cd[i][j] = plate.Cd[i][j];
  v.ImageWidth = frame.Width;
  v.ImageHeight = frame.Height;
  v.DateObs = IsoInstantText(date, utHours);
  v.MjdObs = ModifiedJulianDate(date, utHours);
  v.HasSite = frame.HasSite;
  v.SiteLongitude = frame.EastLongitude / RadiansPerDegree;
  v.SiteLatitude = frame.Latitude / RadiansPerDegree;
  v.SiteHeight = frame.HeightMetres;
  std::vector<std::string> comments = {
      "The picture is described as stored, top row first: FITS pixel (1, 1) is",
      "the centre of its top-left pixel and the second axis runs downwards."};
  char text[96];
  // Spread over two cards, because a COMMENT card has room for 72 characters of text.
  std::snprintf(text, sizeof text, "Scale %.3f arcsec/pixel, rotation %.3f deg (up from north", plate.Scale,
                plate.Rotation);
  comments.push_back(text);
  comments.push_back("through east).");
  std::string problem;
  return WcsFileText(v, comments, problem);
}
