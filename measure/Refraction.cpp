/*
 * Moves directions along their vertical circle by the air's refraction, in either sense. A place
 * or standard point becomes a unit vector, is split into a zenith distance and a downward
 * direction, gets a new zenith distance and is rebuilt from the two. Lowering evaluates the model
 * once, while lifting has to iterate, because the model takes the observed distance.
 * MakeObserverSky must run first: its matrix supplies the zenith and the azimuth axes, and its
 * constants decide whether anything moves at all.
 */
#include "measure/Refraction.hpp"

#include <erfa.h>

#include <cmath>
#include <limits>

#include "astro/Spherical.hpp"
#include "astro/TimeScales.hpp"

namespace {

// ERFA holds the zenith component of a direction at this value or more when it takes
// tan z (eraAtioq, eraAtoiq): the model is frozen below about 2.9 degrees of altitude.
constexpr double LeastZenithComponent = 0.05;
// Newton iteration of the lift: stop below this step (radians) or after so many passes.
constexpr double LiftTolerance = 1e-14;
// Bounds the loop; if the tolerance is not met by then, the last z is used as it stands.
constexpr int LiftPasses = 20;

// tan z of ERFA's model and its derivative by z, for the zenith distance z.
struct TangentOfZ {
  double Value;
  double Slope;
};
// The value is continuous where the branches meet, but the slope is not: at cos z = 0.05 it falls
// from 1 / 0.05^2 = 400 to 1. Below the horizon cos z is negative and the second branch applies.
TangentOfZ ModelTangent(double z) {
  const double cz = std::cos(z), sz = std::sin(z);
  if (cz >= LeastZenithComponent) {
    const double t = sz / cz;
    return {t, 1.0 + t * t};
  }
  return {sz / LeastZenithComponent, cz / LeastZenithComponent};
}

// R for the observed zenith distance z and, with the slope, for the sine and cosine of z.
double RefractionOfTangent(const RefractionConstants& c, double t) { return (c.A + c.B * t * t) * t; }

double RefractionAtObservedZ(const RefractionConstants& c, double z) {
  return RefractionOfTangent(c, ModelTangent(z).Value);
}

// The observed zenith distance whose refraction brings it to the topocentric zt:
// z + R(z) = zt, by Newton iteration from zt - R(zt).
double LiftedZ(const RefractionConstants& c, double zt) {
  // Refraction changes slowly with z, so R taken at zt instead of at the unknown z is already a
  // close first guess.
  double z = zt - RefractionAtObservedZ(c, zt);
  for (int pass = 0; pass < LiftPasses; ++pass) {
    const TangentOfZ t = ModelTangent(z);
    const double f = z + RefractionOfTangent(c, t.Value) - zt;
    // Derivative of z + A t + B t^3 by the chain rule, with dt/dz from ModelTangent so that it
    // matches the branch in use. At 45 degrees t = 1 and dt/dz = 2, which gives 1 + 2 (A + 3 B),
    // barely above 1.
    const double slope = 1.0 + (c.A + 3.0 * c.B * t.Value * t.Value) * t.Slope;
    const double step = f / slope;
    z -= step;
    if (std::fabs(step) < LiftTolerance) break;
  }
  return z;
}

// Sets Length to 1 without normalising; the caller has to pass components of a unit vector or
// correct them afterwards.
Vector UnitVector(double x, double y, double z) { return Vector{1.0, x, y, z}; }

Vector PlaceVector(const SkyPlace& p) {
  const double cd = std::cos(p.Dec);
  return UnitVector(cd * std::cos(p.Ra), cd * std::sin(p.Ra), std::sin(p.Dec));
}

SkyPlace PlaceOf(const Vector& v) {
  double r, ra, dec;
  CartesianToSpherical(v.X, v.Y, v.Z, r, ra, dec);
  return SkyPlace{ra, dec};
}

// The third matrix row is the zenith in the places' frame, so no inverse rotation is needed.
Vector Zenith(const ObserverSky& sky) {
  const double* z = sky.PlacesToHorizontal.m[2];
  return UnitVector(z[0], z[1], z[2]);
}

// The direction v split on its vertical circle: cos z, sin z and the unit vector towards
// the horizon below it (undefined at the zenith and the nadir, where sin z = 0).
struct Vertical {
  double CosZ;
  double SinZ;
  Vector Down;
};
// Subtracting the part of v along the zenith leaves its horizontal part, whose length is sin z.
// This relies on both vectors having unit length.
Vertical VerticalOf(const Vector& zenith, const Vector& v) {
  const double cz = DotProduct(v, zenith);
  Vector down = UnitVector(v.X - cz * zenith.X, v.Y - cz * zenith.Y, v.Z - cz * zenith.Z);
  const double sz = std::sqrt(down.X * down.X + down.Y * down.Y + down.Z * down.Z);
  // With sz = 0 there is no direction to scale, and Down stays a zero vector; Lift and Lower
  // return before using it.
  if (sz > 0.0) ScaleVector(down, 1.0 / sz);
  down.Length = 1.0;
  return Vertical{cz, sz, down};
}

// The direction at zenith distance z on that vertical circle.
Vector OnVertical(const Vector& zenith, const Vertical& vertical, double z) {
  // Down is perpendicular to the zenith, so the result has unit length again and keeps the
  // azimuth.
  const double cz = std::cos(z), sz = std::sin(z);
  return UnitVector(cz * zenith.X + sz * vertical.Down.X, cz * zenith.Y + sz * vertical.Down.Y,
                    cz * zenith.Z + sz * vertical.Down.Z);
}

// The lift (topocentric to observed) or its removal of one direction; z values radians.
struct Passage {
  Vector Direction;
  double TopocentricZ;
  double ObservedZ;
};
Passage Lift(const ObserverSky& sky, const Vector& topocentric) {
  const Vector zenith = Zenith(sky);
  const Vertical vertical = VerticalOf(zenith, topocentric);
  // SinZ is never negative, so the angle lies in 0 to pi, and atan2 stays accurate near the
  // zenith, where an arc cosine would lose digits.
  const double zt = std::atan2(vertical.SinZ, vertical.CosZ);
  // Without air, or exactly at the zenith or nadir, the direction goes back untouched and both
  // distances are equal.
  if (sky.Air.Off() || vertical.SinZ == 0.0) return Passage{topocentric, zt, zt};
  const double zo = LiftedZ(sky.Air, zt);
  return Passage{OnVertical(zenith, vertical, zo), zt, zo};
}
Passage Lower(const ObserverSky& sky, const Vector& observed) {
  const Vector zenith = Zenith(sky);
  const Vertical vertical = VerticalOf(zenith, observed);
  const double zo = std::atan2(vertical.SinZ, vertical.CosZ);
  if (sky.Air.Off() || vertical.SinZ == 0.0) return Passage{observed, zo, zo};
  // The model takes the observed distance, which is known here, so a single evaluation is exact
  // for the model and undoes Lift to within its iteration tolerance.
  const double zt = zo + RefractionAtObservedZ(sky.Air, zo);
  return Passage{OnVertical(zenith, vertical, zt), zt, zo};
}

// Uses the first two matrix rows as axes: a direction due west has south = 0 and west > 0, hence
// 90 degrees.
double AzimuthOf(const ObserverSky& sky, const Vector& v) {
  const auto& m = sky.PlacesToHorizontal.m;
  const double south = m[0][0] * v.X + m[0][1] * v.Y + m[0][2] * v.Z;
  const double west = m[1][0] * v.X + m[1][1] * v.Y + m[1][2] * v.Z;
  return ArcTan2(west, south);
}

// The vector called either may be the one before or after the passage, since both lie on one
// vertical circle and share the azimuth. Refraction is positive when the air raises the object, as
// zenith distances shrink with altitude.
RefractedPlace Describe(const ObserverSky& sky, const Passage& passage, const Vector& either) {
  RefractedPlace out;
  out.Place = PlaceOf(passage.Direction);
  out.Refraction = passage.TopocentricZ - passage.ObservedZ;
  out.Azimuth = AzimuthOf(sky, either);
  out.TopocentricAltitude = Pi / 2.0 - passage.TopocentricZ;
  out.ObservedAltitude = Pi / 2.0 - passage.ObservedZ;
  out.Warning = WarningForAltitude(out.TopocentricAltitude);
  return out;
}

// Steps from the tangent point along East and North in its tangent plane, then scales back to the
// unit sphere; the inverse of ToStandard.
Vector FromStandard(const TangentPoint& t, const StandardPoint& p) {
  const double x = t.Centre.X + p.Xi * t.East.X + p.Eta * t.North.X;
  const double y = t.Centre.Y + p.Xi * t.East.Y + p.Eta * t.North.Y;
  const double z = t.Centre.Z + p.Xi * t.East.Z + p.Eta * t.North.Z;
  const double n = 1.0 / std::sqrt(x * x + y * y + z * z);
  return UnitVector(x * n, y * n, z * n);
}

StandardPoint ToStandard(const TangentPoint& t, const Vector& v) {
  const double c = DotProduct(v, t.Centre);
  // Dividing by c projects onto the tangent plane. At c = 0 that fails, and for c < 0 the opposite
  // point of the sky would come out as a plausible result. The negated test also catches NaN.
  if (!(c > 0.0)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return StandardPoint{nan, nan};
  }
  return StandardPoint{DotProduct(v, t.East) / c, DotProduct(v, t.North) / c};
}

}  // namespace

// ---- Conditions --------------------------------------------------------------------------

std::string PressureProblem(double hpa) {
  // Comparisons with NaN are false, so a value that is not a number falls through to the message.
  if (hpa >= LowestPressureHpa && hpa <= HighestPressureHpa) return "";
  return "option '--pressure': the air pressure must be 0 to 1200 hPa (0 turns refraction off)";
}

std::string TemperatureProblem(double celsius) {
  if (celsius >= LowestTemperatureC && celsius <= HighestTemperatureC) return "";
  return "option '--temperature': the air temperature must be -60 to +60 degrees Celsius";
}

// ---- Refraction constants and the model ----------------------------------------------------

RefractionConstants RefractionConstantsFor(const AirConditions& air) {
  RefractionConstants c;
  // A and B keep their zero defaults here, which is what Off() tests; a NaN pressure ends here
  // too.
  if (!(air.PressureHpa > 0.0)) return c;
  eraRefco(air.PressureHpa, air.TemperatureC, air.RelativeHumidity, air.WavelengthMicrons, &c.A, &c.B);
  return c;
}

double RefractionAtObservedAltitude(const RefractionConstants& c, double observedAltitude) {
  if (c.Off()) return 0.0;
  return RefractionAtObservedZ(c, Pi / 2.0 - observedAltitude);
}

double ObservedAltitude(const RefractionConstants& c, double topocentricAltitude) {
  if (c.Off()) return topocentricAltitude;
  return Pi / 2.0 - LiftedZ(c, Pi / 2.0 - topocentricAltitude);
}

// Needs no test for absent air, because the refraction is then 0.
double TopocentricAltitude(const RefractionConstants& c, double observedAltitude) {
  return observedAltitude - RefractionAtObservedAltitude(c, observedAltitude);
}

// ---- The observer's sky -----------------------------------------------------------------

ObserverSky MakeObserverSky(const CalendarDate& date, double utHours, const PolarCoords& observer,
                            const AirConditions& air, PlaceFrame frame) {
  // Day and fraction stay separate, as ERFA's two-part dates allow, to keep the precision of the
  // time of day. Hours outside 0 to 24 simply give a fraction outside 0 to 1.
  const double jd0 = JulianDate(date, 1.0);  // 0 h UT (the library's clock is UT + 1 h)
  const double ut = utHours / 24.0;
  // Local apparent sidereal time, the right ascension on the meridian; east longitude adds to it.
  const double theta = eraGst00b(jd0, ut) + observer.Longitude;
  const double sp = std::sin(observer.Latitude), cp = std::cos(observer.Latitude);
  const double st = std::sin(theta), ct = std::cos(theta);
  // South, west and zenith on the true equator and equinox of date.
  const double horizon[3][3] = {{sp * ct, sp * st, -cp}, {st, -ct, 0.0}, {cp * ct, cp * st, sp}};

  ObserverSky sky;
  sky.Air = RefractionConstantsFor(air);
  // The identity serves TrueOfDate, whose places already share the axes of the horizon matrix.
  double npb[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
  if (frame == PlaceFrame::MeanJ2000) eraPnm00b(jd0, ut + TtMinusUtSeconds(jd0 + ut) / SecondsPerDay, npb);
  // The product horizon times npb first turns a J2000 place to the date and then to the horizon.
  // Swapping the factors would give a different rotation.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      sky.PlacesToHorizontal.m[i][j] =
          horizon[i][0] * npb[0][j] + horizon[i][1] * npb[1][j] + horizon[i][2] * npb[2][j];
  return sky;
}

// ---- Places ---------------------------------------------------------------------------------

HorizontalPlace HorizontalOf(const ObserverSky& sky, const SkyPlace& place) {
  const Vector v = PlaceVector(place);
  // The altitude is free of refraction: sky.Air is not used here.
  return HorizontalPlace{AzimuthOf(sky, v), ArcSin(DotProduct(v, Zenith(sky)))};
}

AltitudeWarning WarningForAltitude(double topocentricAltitude) {
  // The horizon has to be tested first, as negative altitudes also lie below the 15 degree limit.
  // Exactly 0 gives LowAltitude, exactly 15 degrees gives None.
  if (topocentricAltitude < 0.0) return AltitudeWarning::BelowHorizon;
  if (topocentricAltitude < LowAltitudeLimit) return AltitudeWarning::LowAltitude;
  return AltitudeWarning::None;
}

std::string AltitudeWarningText(AltitudeWarning warning, int language) {
  // Any value other than 1 selects English.
  const bool german = language == 1;
  switch (warning) {
    case AltitudeWarning::LowAltitude:
      return german ? "unter 15° Höhe: Refraktion auf einige Bogensekunden unsicher"
                    : "below 15° altitude: refraction uncertain by several arc seconds";
    case AltitudeWarning::BelowHorizon:
      return german ? "zu dieser Zeit an diesem Ort unter dem Horizont: Angaben und Bild prüfen"
                    : "below the horizon at this time and place: check the answers and the picture";
    case AltitudeWarning::None: break;
  }
  return "";
}

RefractedPlace LiftToObserved(const ObserverSky& sky, const SkyPlace& topocentric) {
  const Vector v = PlaceVector(topocentric);
  RefractedPlace out = Describe(sky, Lift(sky, v), v);
  // Hands back the caller's own coordinates, free of the rounding of the trip through a vector.
  if (sky.Air.Off()) out.Place = topocentric;
  return out;
}

RefractedPlace RemoveRefraction(const ObserverSky& sky, const SkyPlace& observed) {
  const Vector v = PlaceVector(observed);
  RefractedPlace out = Describe(sky, Lower(sky, v), v);
  if (sky.Air.Off()) out.Place = observed;
  return out;
}

// ---- Standard coordinates ---------------------------------------------------------------------

TangentPoint MakeTangentPoint(const SkyPlace& place) {
  const double sa = std::sin(place.Ra), ca = std::cos(place.Ra);
  const double sd = std::sin(place.Dec), cd = std::cos(place.Dec);
  // East has no pole component and does not depend on the declination, so it stays defined even at
  // the poles. At Ra = Dec = 0 the three vectors are the x, y and z axes.
  return TangentPoint{UnitVector(cd * ca, cd * sa, sd), UnitVector(-sa, ca, 0.0),
                      UnitVector(-sd * ca, -sd * sa, cd)};
}

StandardPoint TopocentricStandard(const ObserverSky& sky, const TangentPoint& from,
                                  const TangentPoint& to, const StandardPoint& observed) {
  // The two tangent points may differ, since the refraction is removed from the direction on the
  // sphere between the projections.
  return ToStandard(to, Lower(sky, FromStandard(from, observed)).Direction);
}

StandardPoint ObservedStandard(const ObserverSky& sky, const TangentPoint& from,
                               const TangentPoint& to, const StandardPoint& topocentric) {
  // Runs the Newton iteration for each point, so it costs more than the opposite mapping.
  return ToStandard(to, Lift(sky, FromStandard(from, topocentric)).Direction);
}
