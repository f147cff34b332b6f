// The refraction work that one tangent-plane evaluation adds: the observer's sky of the
// instant (zenith of the date in the places' frame, eraRefco), two references lifted to
// their observed places, the Moon's centre lowered to its topocentric place, and the limb
// points of the Moon's fit mapped back through the air. Beside it ERFA's own chain for the
// same number of places (eraApio13 once, eraAtioq per place).
#include <benchmark/benchmark.h>
#include <erfa.h>

#include <cmath>
#include <vector>

#include "astro/Constants.hpp"
#include "measure/Refraction.hpp"

namespace {

const CalendarDate Date{15, 3, 2025};
constexpr double UtHours = 21.5;
const PolarCoords Kiel{1.0, 10.1333 * RadiansPerDegree, 54.325 * RadiansPerDegree};
// Two references and the Moon between them, 45-48 degrees high over Kiel at that instant.
const SkyPlace Reference1{2.72, 0.17};
const SkyPlace Reference2{2.66, 0.21};
const SkyPlace MoonSeen{2.69, 0.19};

// Edge points on a circle of 15.5' about the Moon, in standard coordinates about a plate
// centre 3 degrees away.
std::vector<StandardPoint> LimbPoints(int count) {
  std::vector<StandardPoint> points;
  const double radius = 15.5 / 60.0 * RadiansPerDegree;
  for (int k = 0; k < count; ++k) {
    const double a = TwoPi * k / count;
    points.push_back(StandardPoint{-0.052 + radius * std::cos(a), 0.001 + radius * std::sin(a)});
  }
  return points;
}

void BM_RefractionPerEvaluation(benchmark::State& state) {
  const std::vector<StandardPoint> limb = LimbPoints(static_cast<int>(state.range(0)));
  const SkyPlace plateCentre{MoonSeen.Ra + 0.06, MoonSeen.Dec};
  double t = 0.0;
  for (auto _ : state) {
    const ObserverSky sky = MakeObserverSky(Date, UtHours + t, Kiel, AirConditions{});
    benchmark::DoNotOptimize(LiftToObserved(sky, Reference1));
    benchmark::DoNotOptimize(LiftToObserved(sky, Reference2));
    const RefractedPlace moon = RemoveRefraction(sky, MoonSeen);
    const TangentPoint fromPlate = MakeTangentPoint(plateCentre);
    const TangentPoint aboutMoon = MakeTangentPoint(moon.Place);
    for (const StandardPoint& p : limb) benchmark::DoNotOptimize(TopocentricStandard(sky, fromPlate, aboutMoon, p));
    t += 1e-9;
  }
}
BENCHMARK(BM_RefractionPerEvaluation)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_ObserverSky(benchmark::State& state) {
  double t = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MakeObserverSky(Date, UtHours + t, Kiel, AirConditions{}));
    t += 1e-9;
  }
}
BENCHMARK(BM_ObserverSky)->Unit(benchmark::kMicrosecond);

void BM_LimbPointsThroughAir(benchmark::State& state) {
  const std::vector<StandardPoint> limb = LimbPoints(static_cast<int>(state.range(0)));
  const ObserverSky sky = MakeObserverSky(Date, UtHours, Kiel, AirConditions{});
  const TangentPoint fromPlate = MakeTangentPoint(SkyPlace{MoonSeen.Ra + 0.06, MoonSeen.Dec});
  const TangentPoint aboutMoon = MakeTangentPoint(MoonSeen);
  for (auto _ : state)
    for (const StandardPoint& p : limb) benchmark::DoNotOptimize(TopocentricStandard(sky, fromPlate, aboutMoon, p));
}
BENCHMARK(BM_LimbPointsThroughAir)->Arg(100)->Unit(benchmark::kMicrosecond);

// ERFA's chain for 3 + count places: star-independent set-up, then CIRS to observed.
void BM_ErfaObservedPlaces(benchmark::State& state) {
  const int count = 3 + static_cast<int>(state.range(0));
  double utc1, utc2;
  eraDtf2d("UTC", 2025, 3, 15, 21, 30, 0.0, &utc1, &utc2);
  double t = 0.0;
  for (auto _ : state) {
    eraASTROM astrom;
    eraApio13(utc1, utc2 + t, 0.0, Kiel.Longitude, Kiel.Latitude, 0.0, 0.0, 0.0, 1013.25, 10.0, 0.5, 0.55, &astrom);
    for (int k = 0; k < count; ++k) {
      double aob, zob, hob, dob, rob;
      eraAtioq(MoonSeen.Ra + 1e-4 * k, MoonSeen.Dec, &astrom, &aob, &zob, &hob, &dob, &rob);
      benchmark::DoNotOptimize(zob);
    }
    t += 1e-9;
  }
}
BENCHMARK(BM_ErfaObservedPlaces)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
