// Refraction against ERFA's own chain from CIRS places to observed places (eraApio13,
// eraAtioq, eraAtoiq, eraAtio13): the model, the zenith of the date in the places' frame,
// the round trips, the flattening of the Moon's disc, the warnings and the checks of the
// command-line values.
#include "measure/Refraction.hpp"

#include <erfa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "astro/Spherical.hpp"

namespace {

// Errors are collected in radians. Multiplying by this turns a bound given in arc seconds into
// radians, and dividing by it turns a result into arc seconds for printing.
constexpr double Arcsec = RadiansPerArcsecond;

// Angles are kept in degrees, east and north positive, and converted where they are used. One site
// lies north of the equator and one south, so a wrong sign of the latitude would show.
struct Site {
  const char* Name;
  double LatitudeDegrees;
  double EastLongitudeDegrees;
};
constexpr Site Kiel{"Kiel", 54.325, 10.1333};
constexpr Site Windhoek{"Windhoek", -22.57, 17.0836};

struct Instant {
  int Year, Month, Day, Hour, Minute;
  // Decimal hours: 21:30 gives 21.5. This is not the form with the minutes as hundredths that the
  // sidereal time call further down is given.
  double UtHours() const { return Hour + Minute / 60.0; }
};

// ERFA's two-part UTC and TT of an instant.
struct ErfaTime {
  // The two parts of a pair add up to a Julian date. They have to stay apart and be passed on as a
  // pair, because one double holding the sum would lose digits of the time of day.
  double Utc1, Utc2, Tt1, Tt2;
};
// Goes from the calendar to UTC, then TAI, then TT, each step needing the one before. A status
// other than 0, which ERFA also returns for a year it finds dubious, fails the test. The checks
// are EXPECT and not ASSERT because ASSERT cannot be used in a function that returns a value.
ErfaTime TimeOf(const Instant& i) {
  ErfaTime t{};
  double tai1, tai2;
  EXPECT_EQ(eraDtf2d("UTC", i.Year, i.Month, i.Day, i.Hour, i.Minute, 0.0, &t.Utc1, &t.Utc2), 0);
  EXPECT_EQ(eraUtctai(t.Utc1, t.Utc2, &tai1, &tai2), 0);
  EXPECT_EQ(eraTaitt(tai1, tai2, &t.Tt1, &t.Tt2), 0);
  return t;
}

// ERFA's star-independent quantities for a site and the air (pressure 0: no refraction).
eraASTROM ErfaSky(const ErfaTime& t, const Site& s, const AirConditions& air) {
  eraASTROM astrom;
  const double pressure = air.PressureHpa;
  // The zeros are UT1 minus UTC, the height of the site and the two polar motion angles, so UTC
  // serves as UT1. The eraAtio13 calls below pass the same zeros, which keeps the two ways through
  // ERFA comparable.
  EXPECT_EQ(eraApio13(t.Utc1, t.Utc2, 0.0, s.EastLongitudeDegrees * RadiansPerDegree,
                      s.LatitudeDegrees * RadiansPerDegree, 0.0, 0.0, 0.0, pressure, air.TemperatureC,
                      air.RelativeHumidity, air.WavelengthMicrons, &astrom),
            0);
  return astrom;
}

// ERFA's observed azimuth (north through east) and zenith distance of a CIRS place.
struct ErfaObserved {
  double Azimuth, ZenithDistance;
};
// The observed hour angle, declination and right ascension must be given a place to go but are
// dropped. The result depends on the air that was put into astrom, so the same CIRS place gives
// different zenith distances for a sky with air and one without.
ErfaObserved ErfaObserve(eraASTROM& astrom, double ri, double di) {
  ErfaObserved o{};
  double hob, dob, rob;
  eraAtioq(ri, di, &astrom, &o.Azimuth, &o.ZenithDistance, &hob, &dob, &rob);
  return o;
}

PolarCoords Observer(const Site& s) {
  return PolarCoords{1.0, s.EastLongitudeDegrees * RadiansPerDegree, s.LatitudeDegrees * RadiansPerDegree};
}
// The order changes here: an Instant is written year first, a CalendarDate is filled day first.
CalendarDate DateOf(const Instant& i) { return CalendarDate{i.Day, i.Month, i.Year}; }

// Pressure in hPa, temperature in degrees Celsius, humidity as a fraction from 0 to 1 and
// wavelength in micrometres, the units eraApio13 takes.
AirConditions Air(double pressure, double temperature, double humidity = 0.5, double wavelength = 0.55) {
  return AirConditions{pressure, temperature, humidity, wavelength};
}
AirConditions NoAir() { return Air(0.0, 10.0); }

// A place from a cartesian vector of any length.
SkyPlace PlaceOfVector(const double v[3]) {
  double ra, dec;
  eraC2s(const_cast<double*>(v), &ra, &dec);
  // eraC2s gives a right ascension between -180 and +180 degrees, and eraAnp moves it to 0 to 360:
  // the vector (0, -1, 0) comes out at -90 degrees and is returned as 270. The cast above drops
  // const for ERFA's signature; the vector is just read.
  return SkyPlace{eraAnp(ra), dec};
}

// eraSeps stays accurate for tiny angles. The arc cosine of a dot product would not do here: near
// 1 a double resolves about 1.5e-8 radians, or 0.003", which is coarser than the 0.001" the round
// trips are held to.
double Separation(const SkyPlace& a, const SkyPlace& b) { return eraSeps(a.Ra, a.Dec, b.Ra, b.Dec); }

// The conditions of the accuracy tables: mountain to sea level, cold to hot, dry to humid,
// blue to red.
std::vector<AirConditions> ConditionsTable() {
  // Four pressures, four temperatures and three humidities give 48 sets. The two further
  // wavelengths are added at a single state of the air, so the table has 50 sets.
  std::vector<AirConditions> table;
  for (double p : {550.0, 800.0, 1013.25, 1100.0})
    for (double t : {-30.0, -5.0, 10.0, 35.0})
      for (double rh : {0.1, 0.5, 0.95})
        table.push_back(Air(p, t, rh));
  table.push_back(Air(1013.25, 10.0, 0.5, 0.45));
  table.push_back(Air(1013.25, 10.0, 0.5, 0.70));
  return table;
}

const Instant Spring2025{2025, 3, 15, 21, 30};
const Instant Autumn2024{2024, 10, 2, 3, 10};
const Instant Winter2026{2026, 12, 22, 18, 45};

}  // namespace

// The lift for a topocentric zenith distance against ERFA: a CIRS place made with no air
// at that zenith distance (eraAtoiq), then observed through the air (eraAtioq).
TEST(Refraction, LiftAgreesWithErfaUpToSeventyFiveDegrees) {
  const ErfaTime t = TimeOf(Spring2025);
  int cases = 0;
  double largest = 0.0, largestConstants = 0.0;
  for (const AirConditions& air : ConditionsTable()) {
    // Both skies share the instant and the site and differ in the air alone, so the difference of
    // their zenith distances for one CIRS place is the refraction. The constants must come from
    // the same air as withAir.
    eraASTROM vacuum = ErfaSky(t, Kiel, NoAir());
    eraASTROM withAir = ErfaSky(t, Kiel, air);
    const RefractionConstants c = RefractionConstantsFor(air);
    largestConstants = std::max({largestConstants, std::fabs(c.A - withAir.refa), std::fabs(c.B - withAir.refb)});
    for (double zDegrees = 0.0; zDegrees <= 75.0; zDegrees += 2.5) {
      for (double azimuthDegrees : {0.0, 100.0, 250.0}) {
        const double z = zDegrees * RadiansPerDegree;
        double ri, di;
        // Type "A" means that the two angles are an azimuth, from north through east, and a zenith
        // distance. The sky without air turns them into the CIRS place that both observations
        // below start from.
        eraAtoiq("A", azimuthDegrees * RadiansPerDegree, z, &vacuum, &ri, &di);
        const ErfaObserved topocentric = ErfaObserve(vacuum, ri, di);
        const ErfaObserved observed = ErfaObserve(withAir, ri, di);
        // Air raises a place, so the observed zenith distance is the smaller one and the
        // refraction is positive. The topocentric value comes from eraAtioq and not from z, so
        // that both numbers have gone through the same steps and what these have in common
        // cancels.
        const double erfaRefraction = topocentric.ZenithDistance - observed.ZenithDistance;
        const double topocentricAltitude = Pi / 2.0 - topocentric.ZenithDistance;
        const double ours = ObservedAltitude(c, topocentricAltitude) - topocentricAltitude;
        // The other direction: the amount to take off, found from the observed altitude. It has to
        // equal the amount that was added at the topocentric altitude, so both are held against
        // the same ERFA value.
        const double removed = RefractionAtObservedAltitude(c, Pi / 2.0 - observed.ZenithDistance);
        largest = std::max({largest, std::fabs(ours - erfaRefraction), std::fabs(removed - erfaRefraction)});
        ++cases;
      }
    }
  }
  std::printf("Refraction lift and removal vs ERFA (z <= 75 deg): %d cases, largest difference %.5f\"\n",
              cases, largest / Arcsec);
  // Exact equality is meant: the constants have to match ERFA's to the last bit. The lift itself
  // is a separate calculation and gets a tolerance.
  EXPECT_EQ(largestConstants, 0.0);
  EXPECT_LT(largest, 0.1 * Arcsec);
}

// The zenith of the date in the places' frame: J2000.0 places (taken as GCRS) through
// ERFA's CIRS chain (eraC2i06a, eraAtio13) against our altitudes, without and with air,
// for places of the date (TrueOfDate) as well. The library's horizontal frame is measured
// beside it for the record.
TEST(Refraction, AltitudesOfTheDateAgreeWithErfa) {
  const AirConditions air;  // standard
  int cases = 0;
  double largestAltitude = 0.0, largestAzimuth = 0.0, largestObserved = 0.0, largestRefraction = 0.0;
  double largestLibraryFrame = 0.0;
  for (const Instant& instant : {Autumn2024, Spring2025, Winter2026}) {
    const ErfaTime t = TimeOf(instant);
    double c2i[3][3], npb[3][3];
    // Two matrices for the same TT: c2i leads to the CIRS place that ERFA's chain needs, npb to
    // the true equator and equinox of date. Both start from the same vector, so one star can be
    // tested in either frame.
    eraC2i06a(t.Tt1, t.Tt2, c2i);
    eraPnm06a(t.Tt1, t.Tt2, npb);
    for (const Site& site : {Kiel, Windhoek}) {
      const ObserverSky skyJ2000 = MakeObserverSky(DateOf(instant), instant.UtHours(), Observer(site), air);
      const ObserverSky skyOfDate =
          MakeObserverSky(DateOf(instant), instant.UtHours(), Observer(site), air, PlaceFrame::TrueOfDate);
      // The clock value has the minutes as hundredths, with one hour added: 21:30 becomes 22.30,
      // not 22.5. The result serves the library's horizontal frame, whose difference is printed
      // and has no bound.
      const double lst = LocalSiderealTime(DateOf(instant), instant.Hour + instant.Minute / 100.0 + 1.0,
                                           site.EastLongitudeDegrees * RadiansPerDegree);
      const double phi = site.LatitudeDegrees * RadiansPerDegree;
      for (double raDegrees = 0.0; raDegrees < 360.0; raDegrees += 15.0) {
        for (double decDegrees = -85.0; decDegrees <= 85.0; decDegrees += 10.0) {
          const SkyPlace j2000{raDegrees * RadiansPerDegree, decDegrees * RadiansPerDegree};
          double v[3], cirs[3], ofDate[3];
          eraS2c(j2000.Ra, j2000.Dec, v);
          eraRxp(c2i, v, cirs);
          eraRxp(npb, v, ofDate);
          const SkyPlace cirsPlace = PlaceOfVector(cirs);
          double az0, z0, az1, z1, h, d, r;
          // Called twice with the same place, first at pressure 0 for the topocentric zenith
          // distance z0, then with air for the observed z1. The hour angle, declination and right
          // ascension share their variables because they are not used.
          ASSERT_EQ(eraAtio13(cirsPlace.Ra, cirsPlace.Dec, t.Utc1, t.Utc2, 0.0,
                              site.EastLongitudeDegrees * RadiansPerDegree, phi, 0.0, 0.0, 0.0, 0.0, 10.0,
                              0.5, 0.55, &az0, &z0, &h, &d, &r),
                    0);
          ASSERT_EQ(eraAtio13(cirsPlace.Ra, cirsPlace.Dec, t.Utc1, t.Utc2, 0.0,
                              site.EastLongitudeDegrees * RadiansPerDegree, phi, 0.0, 0.0, 0.0, air.PressureHpa,
                              air.TemperatureC, air.RelativeHumidity, air.WavelengthMicrons, &az1, &z1, &h, &d, &r),
                    0);
          // The cut goes by the zenith distance without air, so both sites and both frames drop a
          // place by the same rule. 75 degrees is also where the comparison of the lift above
          // ends.
          if (z0 > 75.0 * RadiansPerDegree) continue;
          const double erfaAltitude = Pi / 2.0 - z0;
          const double erfaAzimuth = az0 - Pi;  // from the south through the west
          // Each sky has to stay with the places of its own frame. Precession moves the equinox by
          // about 50" a year, so over the 25 years since J2000.0 a mixed pair would be wrong by up
          // to about a third of a degree, far beyond the 1" allowed.
          for (const auto& [sky, place] : {std::pair{skyJ2000, j2000}, std::pair{skyOfDate, PlaceOfVector(ofDate)}}) {
            const HorizontalPlace hp = HorizontalOf(sky, place);
            const RefractedPlace lifted = LiftToObserved(sky, place);
            largestAltitude = std::max(largestAltitude, std::fabs(hp.Altitude - erfaAltitude));
            // The remainder removes full turns: ERFA's azimuth of 10 degrees becomes -170, which
            // is the same direction as 190. The cosine of the altitude turns the azimuth
            // difference into an arc on the sky; without it, harmless differences near the zenith
            // would look large.
            largestAzimuth = std::max(largestAzimuth,
                                      std::fabs(std::remainder(hp.Azimuth - erfaAzimuth, TwoPi)) * std::cos(erfaAltitude));
            largestObserved = std::max(largestObserved, std::fabs(lifted.ObservedAltitude - (Pi / 2.0 - z1)));
            largestRefraction = std::max(largestRefraction, std::fabs(lifted.Refraction - (z0 - z1)));
            // Ties two results of the lift together: the lifted place, sent through the same sky
            // again, must stand at the altitude the lift reported.
            EXPECT_NEAR(HorizontalOf(sky, lifted.Place).Altitude, lifted.ObservedAltitude, 1e-9);
            ++cases;
          }
          double azimuth, altitude;
          EquatorialToHorizontal(j2000.Ra, j2000.Dec, lst, std::cos(phi), std::sin(phi), azimuth, altitude);
          largestLibraryFrame = std::max(largestLibraryFrame, std::fabs(altitude - erfaAltitude));
        }
      }
    }
  }
  std::printf("Altitudes of the date vs ERFA (2024-2026, Kiel and Windhoek, z <= 75 deg): %d cases, largest "
              "difference %.3f\" (azimuth %.3f\", observed %.3f\", refraction %.4f\"); library frame %.3f deg\n",
              cases, largestAltitude / Arcsec, largestAzimuth / Arcsec, largestObserved / Arcsec,
              largestRefraction / Arcsec, largestLibraryFrame / RadiansPerDegree);
  EXPECT_LT(largestAltitude, 1.0 * Arcsec);
  EXPECT_LT(largestAzimuth, 1.0 * Arcsec);
  EXPECT_LT(largestObserved, 1.0 * Arcsec);
  // The refraction is held ten times closer than the altitudes, since a small difference between
  // the two frames enters z0 and z1 alike and drops out of their difference.
  EXPECT_LT(largestRefraction, 0.1 * Arcsec);
}

// Observed -> topocentric -> observed (and the other way) on altitudes, places and
// standard coordinates, from below the horizon to the zenith.
TEST(Refraction, RoundTripsReturnToTheStart) {
  int cases = 0;
  double largest = 0.0;
  for (const AirConditions& air : ConditionsTable()) {
    const RefractionConstants c = RefractionConstantsFor(air);
    for (double hDegrees = -10.0; hDegrees <= 90.0; hDegrees += 0.25) {
      const double h = hDegrees * RadiansPerDegree;
      // The same h is taken once as an observed and once as a topocentric altitude, so each
      // function is tested as the inverse of the other from 10 degrees below the horizon up to the
      // zenith.
      largest = std::max({largest, std::fabs(ObservedAltitude(c, TopocentricAltitude(c, h)) - h),
                          std::fabs(TopocentricAltitude(c, ObservedAltitude(c, h)) - h)});
      cases += 2;
    }
  }
  // The second air, dense and cold, bends light more strongly than the standard one and so puts
  // more strain on the inverse.
  for (const AirConditions& air : {AirConditions{}, Air(1100.0, -30.0, 0.9)}) {
    const ObserverSky sky = MakeObserverSky(DateOf(Spring2025), Spring2025.UtHours(), Observer(Kiel), air);
    const TangentPoint plate = MakeTangentPoint(SkyPlace{2.0, 0.3});
    for (double raDegrees = 0.0; raDegrees < 360.0; raDegrees += 7.5) {
      for (double decDegrees = -88.0; decDegrees <= 88.0; decDegrees += 4.0) {
        const SkyPlace observed{raDegrees * RadiansPerDegree, decDegrees * RadiansPerDegree};
        const SkyPlace back = LiftToObserved(sky, RemoveRefraction(sky, observed).Place).Place;
        const SkyPlace topocentric = observed;
        const SkyPlace again = RemoveRefraction(sky, LiftToObserved(sky, topocentric).Place).Place;
        largest = std::max({largest, Separation(back, observed), Separation(again, topocentric)});
        cases += 2;
      }
    }
    const TangentPoint moon = MakeTangentPoint(SkyPlace{2.05, 0.28});
    for (double xi = -0.1; xi <= 0.1; xi += 0.01) {
      for (double eta = -0.1; eta <= 0.1; eta += 0.01) {
        const StandardPoint p{xi, eta};
        // The tangent points change places between the two calls: the inner one goes from the
        // plate to the Moon and removes the refraction, the outer one goes from the Moon to the
        // plate and adds it. The two points lie about three degrees apart, so the change of
        // tangent point is tested too.
        const StandardPoint q = ObservedStandard(sky, moon, plate, TopocentricStandard(sky, plate, moon, p));
        largest = std::max(largest, std::hypot(q.Xi - p.Xi, q.Eta - p.Eta));
        ++cases;
      }
    }
  }
  std::printf("Refraction round trips: %d cases, largest error %.2e\"\n", cases, largest / Arcsec);
  EXPECT_LT(largest, 0.001 * Arcsec);
}

TEST(Refraction, PressureZeroIsTheIdentity) {
  const ObserverSky sky = MakeObserverSky(DateOf(Spring2025), Spring2025.UtHours(), Observer(Windhoek), NoAir());
  EXPECT_TRUE(sky.Air.Off());
  // Pressure alone decides: a very cold and fully humid air at 0 hPa must still count as off.
  EXPECT_TRUE(RefractionConstantsFor(Air(0.0, -40.0, 1.0)).Off());
  const TangentPoint plate = MakeTangentPoint(SkyPlace{4.0, -0.5});
  for (double raDegrees = 0.0; raDegrees < 360.0; raDegrees += 30.0) {
    for (double decDegrees = -80.0; decDegrees <= 80.0; decDegrees += 20.0) {
      const SkyPlace place{raDegrees * RadiansPerDegree, decDegrees * RadiansPerDegree};
      for (const RefractedPlace& r : {LiftToObserved(sky, place), RemoveRefraction(sky, place)}) {
        // Compared bit by bit: with the air off, a place has to come back exactly as it went in,
        // without even the rounding of a turn into the horizontal frame and back.
        EXPECT_EQ(r.Place.Ra, place.Ra);
        EXPECT_EQ(r.Place.Dec, place.Dec);
        EXPECT_EQ(r.Refraction, 0.0);
        EXPECT_EQ(r.ObservedAltitude, r.TopocentricAltitude);
      }
      const double h = decDegrees * RadiansPerDegree;
      EXPECT_EQ(ObservedAltitude(sky.Air, h), h);
      EXPECT_EQ(TopocentricAltitude(sky.Air, h), h);
    }
  }
  for (const StandardPoint p : {StandardPoint{0.0, 0.0}, StandardPoint{0.05, -0.02}, StandardPoint{-0.1, 0.1}}) {
    const StandardPoint q = TopocentricStandard(sky, plate, plate, p);
    const StandardPoint r = ObservedStandard(sky, plate, plate, p);
    // With one tangent point as both source and target the coordinates should return, but here a
    // rounding error of 1e-15 is allowed, unlike for the places above.
    EXPECT_NEAR(q.Xi, p.Xi, 1e-15);
    EXPECT_NEAR(q.Eta, p.Eta, 1e-15);
    EXPECT_NEAR(r.Xi, p.Xi, 1e-15);
    EXPECT_NEAR(r.Eta, p.Eta, 1e-15);
  }
}

// The Moon's limb through ERFA's air and back through ours: each edge point lands on the
// true limb, and the disc that the air flattens (by 0.5-2" at these altitudes) is round
// again in standard coordinates about the Moon, taken from those about a plate centre
// three degrees away.
TEST(Refraction, FlatteningOfTheMoonsDiscIsUndone) {
  const Instant instant = Spring2025;
  const ErfaTime t = TimeOf(instant);
  const AirConditions air;
  eraASTROM vacuum = ErfaSky(t, Kiel, NoAir());
  eraASTROM withAir = ErfaSky(t, Kiel, air);
  // The equation of the origins is the angle along the equator between the CIRS origin and the
  // equinox. Subtracting it from a CIRS right ascension gives that of the date; the declination
  // stays, because both frames have the same equator.
  const double eo = eraEo06a(t.Tt1, t.Tt2);
  const ObserverSky sky =
      MakeObserverSky(DateOf(instant), instant.UtHours(), Observer(Kiel), air, PlaceFrame::TrueOfDate);
  // A CIRS place to the true equator and equinox of date, and the observed place of a
  // CIRS place as a CIRS place (the direction that would be seen there without air).
  auto ofDate = [&](double ri, double di) { return SkyPlace{eraAnp(ri - eo), di}; };
  // The order matters: first observe through the air, then take the observed direction back
  // through the sky without air. Using withAir for the second step would undo the refraction and
  // return the true place.
  auto seen = [&](double ri, double di) {
    const ErfaObserved o = ErfaObserve(withAir, ri, di);
    double ro, dob;
    eraAtoiq("A", o.Azimuth, o.ZenithDistance, &vacuum, &ro, &dob);
    return ofDate(ro, dob);
  };
  // The gnomonic projection written out, independent of the unit's tangent points.
  auto standard = [](const SkyPlace& about, const SkyPlace& p) {
    const double cosC = std::sin(about.Dec) * std::sin(p.Dec) +
                        std::cos(about.Dec) * std::cos(p.Dec) * std::cos(p.Ra - about.Ra);
    return StandardPoint{std::cos(p.Dec) * std::sin(p.Ra - about.Ra) / cosC,
                         (std::cos(about.Dec) * std::sin(p.Dec) -
                          std::sin(about.Dec) * std::cos(p.Dec) * std::cos(p.Ra - about.Ra)) / cosC};
  };
  const double radius = 15.5 / 60.0 * RadiansPerDegree;
  int cases = 0;
  double largestPoint = 0.0, largestRadius = 0.0, smallestFlattening = 1.0, largestCentre = 0.0;
  for (double altitudeDegrees : {20.0, 25.0, 30.0, 45.0, 60.0}) {
    for (double azimuthDegrees : {95.0, 160.0, 230.0}) {
      double ri, di;
      eraAtoiq("A", azimuthDegrees * RadiansPerDegree, (90.0 - altitudeDegrees) * RadiansPerDegree, &vacuum, &ri, &di);
      const SkyPlace centre = ofDate(ri, di);
      // The division by the cosine of the declination makes the step three degrees on the sky and
      // not merely three degrees of right ascension.
      const SkyPlace plateCentre{centre.Ra + 3.0 * RadiansPerDegree / std::cos(centre.Dec), centre.Dec};
      const TangentPoint fromPlate = MakeTangentPoint(plateCentre);
      const TangentPoint aboutMoon = MakeTangentPoint(centre);
      double seenLeast = 1.0, seenMost = 0.0;
      const SkyPlace seenCentre = seen(ri, di);
      const RefractedPlace moon = RemoveRefraction(sky, seenCentre);
      largestCentre = std::max(largestCentre, Separation(moon.Place, centre));
      for (int k = 0; k < 100; ++k) {
        const double angle = TwoPi * k / 100.0;
        // The limb point at this position angle, on the CIRS sphere.
        double rl, dl;
        const double pa = angle;
        // The point at distance radius from the centre in direction pa, by spherical trigonometry.
        // For pa = 0 it gives dl = di + radius and rl = ri, the northern limb; a quarter turn on,
        // the point lies to the east.
        dl = std::asin(std::sin(di) * std::cos(radius) + std::cos(di) * std::sin(radius) * std::cos(pa));
        rl = ri + std::atan2(std::sin(pa) * std::sin(radius) * std::cos(di),
                             std::cos(radius) - std::sin(di) * std::sin(dl));
        const SkyPlace truePoint = ofDate(rl, dl);
        const SkyPlace seenPoint = seen(rl, dl);
        largestPoint = std::max(largestPoint, Separation(RemoveRefraction(sky, seenPoint).Place, truePoint));
        const StandardPoint onPlate = standard(plateCentre, seenPoint);
        const StandardPoint onSky = TopocentricStandard(sky, fromPlate, aboutMoon, onPlate);
        // In a gnomonic projection the distance from the tangent point is the tangent of the
        // angle, hence the arc tangent. For a radius of 15.5' the two differ by about 0.006",
        // which would use up more than half of the 0.01" allowed.
        largestRadius = std::max(largestRadius, std::fabs(std::atan(std::hypot(onSky.Xi, onSky.Eta)) - radius));
        const StandardPoint uncorrected = standard(seenCentre, seenPoint);
        const double seenRadius = std::hypot(uncorrected.Xi, uncorrected.Eta);
        seenLeast = std::min(seenLeast, seenRadius);
        seenMost = std::max(seenMost, seenRadius);
        ++cases;
      }
      // The least flattening is taken over the low altitudes alone. It shrinks quickly with
      // height: at 45 degrees it is about a quarter of an arc second, which would fall below the
      // 0.5" demanded at the end.
      if (altitudeDegrees <= 30.0) smallestFlattening = std::min(smallestFlattening, seenMost - seenLeast);
    }
  }
  std::printf("Moon's limb through ERFA's air and back: %d points, largest error %.4f\" (radius %.4f\", "
              "centre %.4f\"); flattening seen at 20-30 deg at least %.2f\"\n",
              cases, largestPoint / Arcsec, largestRadius / Arcsec, largestCentre / Arcsec,
              smallestFlattening / Arcsec);
  EXPECT_LT(largestPoint, 0.01 * Arcsec);
  EXPECT_LT(largestRadius, 0.01 * Arcsec);
  EXPECT_LT(largestCentre, 0.01 * Arcsec);
  EXPECT_GT(smallestFlattening, 0.5 * Arcsec);  // what the undoing takes away
}

TEST(Refraction, WarningsGoByTheTopocentricAltitude) {
  struct Case {
    double AltitudeDegrees;
    AltitudeWarning Expected;
  };
  // The limits belong to the milder side: exactly 15 degrees gives no warning, and exactly 0
  // counts as low and not as below the horizon.
  const Case cases[] = {
      {90.0, AltitudeWarning::None},        {15.1, AltitudeWarning::None},
      {15.0, AltitudeWarning::None},        {14.9, AltitudeWarning::LowAltitude},
      {0.1, AltitudeWarning::LowAltitude},  {0.0, AltitudeWarning::LowAltitude},
      {-0.1, AltitudeWarning::BelowHorizon}, {-45.0, AltitudeWarning::BelowHorizon},
  };
  const ObserverSky sky = MakeObserverSky(DateOf(Spring2025), Spring2025.UtHours(), Observer(Kiel), AirConditions{});
  const auto& m = sky.PlacesToHorizontal.m;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.AltitudeDegrees);
    EXPECT_EQ(WarningForAltitude(c.AltitudeDegrees * RadiansPerDegree), c.Expected);
    if (c.AltitudeDegrees == 15.0 || c.AltitudeDegrees == 0.0) continue;  // the limits themselves: rounding decides
    // A place at this topocentric altitude in the south-east, lifted, and seen there and lowered.
    const double h = c.AltitudeDegrees * RadiansPerDegree, a = -0.7;
    // The axes point south, west and up, as the azimuth runs from the south through the west; -0.7
    // radians is about 40 degrees east of south.
    const double local[3] = {std::cos(h) * std::cos(a), std::cos(h) * std::sin(a), std::sin(h)};
    double v[3];
    // The matrix takes places to the horizontal frame. It is a rotation, so its transpose is its
    // inverse: summing over the rows, m[0][j], m[1][j], m[2][j], leads back to the frame of the
    // places.
    for (int j = 0; j < 3; ++j) v[j] = m[0][j] * local[0] + m[1][j] * local[1] + m[2][j] * local[2];
    const RefractedPlace lifted = LiftToObserved(sky, PlaceOfVector(v));
    EXPECT_EQ(lifted.Warning, c.Expected);
    EXPECT_NEAR(lifted.TopocentricAltitude, h, 1e-12);
    const RefractedPlace lowered = RemoveRefraction(sky, lifted.Place);
    // Lowering starts from the lifted place, which stands higher, yet must give the same warning.
    // A warning taken from the observed altitude could differ close to a limit.
    EXPECT_EQ(lowered.Warning, c.Expected);
    EXPECT_NEAR(lowered.TopocentricAltitude, h, 1e-12);
  }
  struct Text {
    AltitudeWarning Warning;
    int Language;
    const char* Expected;
  };
  // Language 1 is German and 2 is English. The texts are compared in full, so a change of wording
  // has to be made here as well.
  const Text texts[] = {
      {AltitudeWarning::None, 1, ""},
      {AltitudeWarning::None, 2, ""},
      {AltitudeWarning::LowAltitude, 1, "unter 15° Höhe: Refraktion auf einige Bogensekunden unsicher"},
      {AltitudeWarning::LowAltitude, 2, "below 15° altitude: refraction uncertain by several arc seconds"},
      {AltitudeWarning::BelowHorizon, 1, "zu dieser Zeit an diesem Ort unter dem Horizont: Angaben und Bild prüfen"},
      {AltitudeWarning::BelowHorizon, 2, "below the horizon at this time and place: check the answers and the picture"},
  };
  for (const Text& t : texts) EXPECT_EQ(AltitudeWarningText(t.Warning, t.Language), t.Expected);
}

TEST(Refraction, CommandLineValuesOutsideTheirRangesAreRefused) {
  const std::string pressure =
      "option '--pressure': the air pressure must be 0 to 1200 hPa (0 turns refraction off)";
  const std::string temperature = "option '--temperature': the air temperature must be -60 to +60 degrees Celsius";
  struct Case {
    double Value;
    bool Usable;
  };
  // NaN needs its own case because every ordering comparison with it is false: a check that
  // refuses a value below 0 or above 1200 would let it pass.
  const double nan = std::nan(""), inf = INFINITY;
  // Both ends of the range are usable, and a thousandth beyond either is refused.
  for (const Case& c : {Case{0.0, true}, Case{1013.25, true}, Case{1200.0, true}, Case{-0.001, false},
                        Case{1200.001, false}, Case{nan, false}, Case{inf, false}, Case{-inf, false}}) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(PressureProblem(c.Value), c.Usable ? "" : pressure);
  }
  for (const Case& c : {Case{-60.0, true}, Case{10.0, true}, Case{60.0, true}, Case{-60.001, false},
                        Case{60.001, false}, Case{nan, false}, Case{inf, false}}) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(TemperatureProblem(c.Value), c.Usable ? "" : temperature);
  }
}
