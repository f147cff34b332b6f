// Speed of BodyPosition and of each series, beside ERFA's geometric positions of the
// same bodies (eraEpv00 with eraPlan94 for the planets, eraEpv00 for the Sun,
// eraMoon98 for the Moon; ERFA has no Pluto), and of eraPlan94 alone. Before the timings it prints the
// largest error of both against the Swiss Ephemeris reference of the tests.
#include <benchmark/benchmark.h>
#include <erfa.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "astro/Spherical.hpp"
#include "astro/SunToJupiterSeries.hpp"
#include "astro/SaturnToMoonSeries.hpp"

namespace {

const char* const BodyNames[] = {"Moon",    "Mercury", "Venus",  "Sun",     "Mars",
                                 "Jupiter", "Saturn",  "Uranus", "Neptune", "Pluto"};
// ERFA's planet numbers for the library's body numbers (0: none).
constexpr int ErfaPlanet[] = {0, 1, 2, 0, 4, 5, 6, 7, 8, 0};

// A spread of instants, cycled through so that no call sees the same input twice in a row.
constexpr int InstantCount = 64;
struct Instant {
  CalendarDate Date;
  double Clock;
  double Jd;
};
const std::vector<Instant>& Instants() {
  static const std::vector<Instant> instants = [] {
    std::vector<Instant> v;
    for (int i = 0; i < InstantCount; ++i) {
      Instant in{CalendarDate{1 + (i * 7) % 28, 1 + (i * 5) % 12, 1900 + (i * 37) % 200}, (i * 11) % 24 + 0.15, 0.0};
      in.Jd = JulianDate(in.Date, in.Clock + 1.0);
      v.push_back(in);
    }
    return v;
  }();
  return instants;
}

// Geocentric right ascension and declination from ERFA, radians; false when ERFA has no such body.
bool ErfaPosition(int body, double jd, double& ra, double& dec, double& dist) {
  double pv[2][3];
  if (body == 0) {
    eraMoon98(jd, 0.0, pv);
  } else {
    double earthHelio[2][3], earthBary[2][3];
    eraEpv00(jd, 0.0, earthHelio, earthBary);
    if (body == 3) {
      for (int i = 0; i < 3; ++i) pv[0][i] = -earthHelio[0][i];
    } else if (ErfaPlanet[body] != 0) {
      eraPlan94(jd, 0.0, ErfaPlanet[body], pv);
      for (int i = 0; i < 3; ++i) pv[0][i] -= earthHelio[0][i];
    } else {
      return false;
    }
  }
  eraC2s(pv[0], &ra, &dec);
  ra = eraAnp(ra);
  dist = eraPm(pv[0]);
  return true;
}

void PrintAccuracy() {
  const std::string source = __FILE__;
  const std::string path = source.substr(0, source.rfind('/')) + "/../tests/astro/data/ephemeris_reference.csv";
  std::ifstream in(path);
  double worstOurs[10] = {}, worstErfa[10] = {};
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("year", 0) == 0) continue;
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream f(line);
    CalendarDate date;
    double clock, jd, lon, lat, dist;
    int body;
    std::string frame;
    f >> date.Year >> date.Month >> date.Day >> clock >> jd >> body >> frame >> lon >> lat >> dist;
    if (!f || frame != "j2000") continue;
    ++rows;
    const PolarCoords observer{1.0, 0.0, 0.0};
    const BodyPositionResult p = BodyPosition(date, observer, body, clock, 0.0);
    const double toArcsec = 206264.80624709636;
    worstOurs[body] = std::max(worstOurs[body], toArcsec * AngularDistance(p.EquatorialPolar.Longitude,
                                                                            p.EquatorialPolar.Latitude,
                                                                            lon * RadiansPerDegree, lat * RadiansPerDegree));
    double ra, dec, d;
    if (ErfaPosition(body, jd, ra, dec, d))
      worstErfa[body] = std::max(worstErfa[body], toArcsec * AngularDistance(ra, dec, lon * RadiansPerDegree,
                                                                             lat * RadiansPerDegree));
  }
  std::printf("Largest error against the Swiss Ephemeris over %d instants, geocentric J2000.0 (arcsec):\n",
              rows / 10);
  for (int b = 0; b < 10; ++b) {
    if (b == 9)
      std::printf("  %-8s BodyPosition %6.1f   ERFA      -\n", BodyNames[b], worstOurs[b]);
    else
      std::printf("  %-8s BodyPosition %6.1f   ERFA %6.1f\n", BodyNames[b], worstOurs[b], worstErfa[b]);
  }
  std::fflush(stdout);
}

void BM_BodyPosition(benchmark::State& state) {
  const int body = static_cast<int>(state.range(0));
  const PolarCoords observer{1.0, 13.4 * RadiansPerDegree, 52.5 * RadiansPerDegree};
  int i = 0;
  for (auto _ : state) {
    const Instant& in = Instants()[i++ % InstantCount];
    BodyPositionResult r = BodyPosition(in.Date, observer, body, in.Clock, 100.0);
    benchmark::DoNotOptimize(r);
  }
  state.SetLabel(BodyNames[body]);
}

void BM_Erfa(benchmark::State& state) {
  const int body = static_cast<int>(state.range(0));
  int i = 0;
  for (auto _ : state) {
    double ra, dec, dist;
    benchmark::DoNotOptimize(ErfaPosition(body, Instants()[i++ % InstantCount].Jd, ra, dec, dist));
    benchmark::DoNotOptimize(ra);
    benchmark::DoNotOptimize(dec);
  }
  state.SetLabel(BodyNames[body]);
}

// ERFA's heliocentric planet alone, beside the heliocentric series: the geocentric
// figures above are dominated by eraEpv00's long series for the Earth.
void BM_ErfaPlan94(benchmark::State& state) {
  const int body = static_cast<int>(state.range(0));
  int i = 0;
  for (auto _ : state) {
    double pv[2][3];
    benchmark::DoNotOptimize(eraPlan94(Instants()[i++ % InstantCount].Jd, 0.0, ErfaPlanet[body], pv));
    benchmark::DoNotOptimize(pv);
  }
  state.SetLabel(BodyNames[body]);
}

void BM_Series(benchmark::State& state) {
  SeriesPosition (*const series[])(double) = {MoonSeries,   MercurySeries, VenusSeries,  SunSeries,
                                              MarsSeries,   JupiterSeries, SaturnSeries, UranusSeries,
                                              NeptuneSeries, PlutoSeries};
  const int body = static_cast<int>(state.range(0));
  int i = 0;
  for (auto _ : state) {
    const double t = (Instants()[i++ % InstantCount].Jd - 2451545.0) / 36525.0;
    SeriesPosition p = series[body](t);
    benchmark::DoNotOptimize(p);
  }
  state.SetLabel(BodyNames[body]);
}

BENCHMARK(BM_BodyPosition)->DenseRange(0, 9);
BENCHMARK(BM_Erfa)->DenseRange(0, 8);
BENCHMARK(BM_ErfaPlan94)->Arg(1)->Arg(2)->Arg(4)->Arg(5)->Arg(6)->Arg(7)->Arg(8);
BENCHMARK(BM_Series)->DenseRange(0, 9);

}  // namespace

int main(int argc, char** argv) {
  PrintAccuracy();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
