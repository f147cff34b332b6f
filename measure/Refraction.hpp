// Refraction: the air's lift of every sky place towards the zenith, and its removal.
// The model is ERFA's: R = A tan z + B tan^3 z with A and B from eraRefco and z the
// OBSERVED zenith distance (the one the camera sees), tan z taken with the zenith
// component of the direction held at 0.05 or more as ERFA does (below about 3 degrees of
// altitude the model is frozen; there it is only a placeholder). Removing the lift is
// therefore a closed formula, adding it is solved by Newton iteration.
//
// Frames. A place is a direction (right ascension, declination in radians) in the frame
// of the places the evaluation works with. The zenith of the instant is put into that frame
// once (ObserverSky), so that the altitudes are right without moving the places:
// - PlaceFrame::MeanJ2000 (platefit's places): BodyPosition gives planets on the mean
//   equator and equinox of J2000.0 (geometric places, precessed from the date to J2000.0)
//   and the star table and typed stars are catalogue places of the same frame. The library's
//   horizontal frame combines these with the sidereal time of the date, which puts its
//   zenith 0.25-0.33 degrees off in 2024-2026; that frame stays for what uses it. Here the
//   zenith of the date (geodetic latitude, Greenwich apparent sidereal time plus east
//   longitude, on the true equator and equinox of date) is carried back to J2000.0 with
//   ERFA's IAU 2000B precession-nutation matrix (eraPnm00b; its frame bias of 0.02" is
//   the difference between J2000.0 and the ICRS and is below all that matters here).
// - PlaceFrame::TrueOfDate: places on the true equator and equinox of the date
//   (apparent places); the zenith is used as it is.
// Accuracy of the zenith: the models' own (milli-arc seconds) apart from UT1 - UTC
// (UT is taken for UT1: at most 0.9 s, 13.5" cos(latitude) along the east-west line) and
// polar motion (below 0.5"); either moves the refraction by less than 0.02" at z = 75
// degrees. Altitudes agree with ERFA's CIRS-to-observed chain to within its diurnal
// aberration (0.3"), which the geometric places here do not carry.
//
// Warnings go by the topocentric (air-free) altitude, so that they do not change when the
// refraction is turned off.
#pragma once

#include <string>

#include "astro/Vectors.hpp"

// ---- Conditions ------------------------------------------------------------------------
// The air at the observer. Standard: 1013.25 hPa, 10 degrees C, 50 %, 0.55 micrometres.
struct AirConditions {
  double PressureHpa = 1013.25;    // hPa; 0 turns refraction off
  double TemperatureC = 10.0;      // degrees Celsius
  double RelativeHumidity = 0.5;   // 0..1
  double WavelengthMicrons = 0.55; // micrometres (optical; ERFA's radio formula above 100)
};

// The values platefit's command line accepts (--pressure HPA, --temperature C).
constexpr double LowestPressureHpa = 0.0;
constexpr double HighestPressureHpa = 1200.0;
constexpr double LowestTemperatureC = -60.0;
constexpr double HighestTemperatureC = 60.0;

// Empty when the value may be used, else one line without a newline saying why (not a
// number, or outside the range, the bounds included in the range):
//   "option '--pressure': the air pressure must be 0 to 1200 hPa (0 turns refraction off)"
//   "option '--temperature': the air temperature must be -60 to +60 degrees Celsius"
std::string PressureProblem(double hpa);
std::string TemperatureProblem(double celsius);

// ---- Refraction constants and the model ------------------------------------------------
struct RefractionConstants {
  double A = 0.0;  // radians (about 58" = 2.8e-4 at standard conditions)
  double B = 0.0;  // radians (about -0.07")
  bool Off() const { return A == 0.0 && B == 0.0; }
};
// eraRefco for the conditions; pressure 0 (or below) gives A = B = 0.
RefractionConstants RefractionConstantsFor(const AirConditions& air);

// R (radians) for the observed altitude (radians): A tan z + B tan^3 z, z = pi/2 - altitude.
double RefractionAtObservedAltitude(const RefractionConstants& c, double observedAltitude);
// Altitudes (radians) on one vertical circle; the azimuth does not change.
double ObservedAltitude(const RefractionConstants& c, double topocentricAltitude);  // lifted
double TopocentricAltitude(const RefractionConstants& c, double observedAltitude);  // lowered

// ---- The observer's sky ---------------------------------------------------------------
enum class PlaceFrame { MeanJ2000, TrueOfDate };

// The horizon of the instant in the frame of the places, and the air.
struct ObserverSky {
  // Rows: the unit vectors towards the south point, the west point and the zenith,
  // in the places' frame (x to the equinox, z to the pole). M v gives horizontal
  // cartesian coordinates: azimuth from the south through the west, as
  // EquatorialToHorizontal counts it.
  Matrix3 PlacesToHorizontal;
  RefractionConstants Air;
};

// date: civil date (Julian calendar before 1582 October 15) of the instant; utHours: UT
// in decimal hours (may run past 24 or below 0); observer: Longitude = east longitude,
// Latitude = geodetic latitude (radians), as BodyPosition takes them.
ObserverSky MakeObserverSky(const CalendarDate& date, double utHours, const PolarCoords& observer,
                            const AirConditions& air, PlaceFrame frame = PlaceFrame::MeanJ2000);

// ---- Places -----------------------------------------------------------------------------
struct SkyPlace {
  double Ra = 0.0;   // right ascension, radians, [0, 2pi)
  double Dec = 0.0;  // declination, radians
};

struct HorizontalPlace {
  double Azimuth = 0.0;   // radians, from the south through the west, (-pi, pi]
  double Altitude = 0.0;  // radians
};
HorizontalPlace HorizontalOf(const ObserverSky& sky, const SkyPlace& place);

enum class AltitudeWarning {
  None,
  LowAltitude,   // topocentric altitude below 15 degrees: refraction uncertain by several "
  BelowHorizon,  // topocentric altitude below 0: the answers or the picture must be wrong
};
constexpr double LowAltitudeLimit = 15.0 * RadiansPerDegree;
AltitudeWarning WarningForAltitude(double topocentricAltitude);  // radians
// A short text, UTF-8 (platefit turns its texts into the code page); empty for None.
// language: 1 German, 2 English.
//   LowAltitude:  "unter 15° Höhe: Refraktion auf einige Bogensekunden unsicher"
//                 "below 15° altitude: refraction uncertain by several arc seconds"
//   BelowHorizon: "zu dieser Zeit an diesem Ort unter dem Horizont: Angaben und Bild prüfen"
//                 "below the horizon at this time and place: check the answers and the picture"
std::string AltitudeWarningText(AltitudeWarning warning, int language);

// One object through the air: the other place and what the results section lists.
struct RefractedPlace {
  SkyPlace Place;                    // observed (lift) or topocentric (removal)
  double Refraction = 0.0;           // radians: observed minus topocentric altitude
  double Azimuth = 0.0;              // radians, as HorizontalPlace
  double TopocentricAltitude = 0.0;  // radians
  double ObservedAltitude = 0.0;     // radians
  AltitudeWarning Warning = AltitudeWarning::None;
};
// A topocentric place (a reference) lifted to where the camera sees it.
RefractedPlace LiftToObserved(const ObserverSky& sky, const SkyPlace& topocentric);
// A place seen on the picture (the Moon's centre) lowered to its topocentric place.
RefractedPlace RemoveRefraction(const ObserverSky& sky, const SkyPlace& observed);

// ---- Standard coordinates (limb points) -------------------------------------------------
// Gnomonic standard coordinates (radians, xi towards the east, eta towards the north)
// about a tangent point of the places' frame. A TangentPoint is set up once and used for
// many points.
struct StandardPoint {
  double Xi = 0.0;
  double Eta = 0.0;
};
struct TangentPoint {
  Vector Centre;  // unit vectors: the tangent point,
  Vector East;    // the east
  Vector North;   // and the north direction there
};
TangentPoint MakeTangentPoint(const SkyPlace& place);

// A point seen on the picture, in standard coordinates about `from`, mapped to its
// topocentric place in standard coordinates about `to` (the same tangent point or, for
// the Moon's limb fit, one at the Moon's approximate place): the air's flattening of the
// disc undone point by point. A point 90 degrees or more from `to` gives NaN.
StandardPoint TopocentricStandard(const ObserverSky& sky, const TangentPoint& from,
                                  const TangentPoint& to, const StandardPoint& observed);
// The inverse: a topocentric point about `from` to the observed point about `to`.
StandardPoint ObservedStandard(const ObserverSky& sky, const TangentPoint& from,
                               const TangentPoint& to, const StandardPoint& topocentric);
