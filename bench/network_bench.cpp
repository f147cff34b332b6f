// dualsight's least-squares run on many results files: 10 stations of one night, and one
// station's series of 50 pictures over six hours, each from the files' bytes (parsed every
// time) to the report, its console copy and the picture (kept in memory, console output
// dropped); and the solution alone (with each station left out in turn).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>

#include "dualsight/NetworkRun.hpp"
#include "tests/dualsight/NetworkFiles.hpp"

namespace {

using namespace network_files;

// Takes the place of files on disk: the run hands over each output complete, and it is dropped
// here, so the timings hold no disk writes.
class MemoryFiles : public ReportFiles {
 public:
  std::string Save(const std::string& name, const std::string& bytes) override {
    benchmark::DoNotOptimize(name.size() + bytes.size());
    return "";
  }
};

// Name and text of each file.
std::vector<std::pair<std::string, std::string>> NetworkTexts() {
  // Latitude comes first, then longitude, both in degrees with east positive: Reykjavik's -21.943
  // lies west of Greenwich.
  const Site sites[] = {Kiel, Windhoek, Tromso, Cairo, Dakar, {"Madrid", 40.417, -3.704}, {"Nairobi", -1.286, 36.817},
                        {"Reykjavik", 64.147, -21.943}, {"Munich", 48.137, 11.576}, {"Lagos", 6.524, 3.379}};
  std::vector<std::pair<std::string, std::string>> texts;
  for (const Site& s : sites) texts.push_back({s.Name, FileText(FileOf(s, 20.0, Photographed(s, 20.0), 0.1))});
  return texts;
}

std::vector<std::pair<std::string, std::string>> SeriesTexts() {
  const Site munich{"Munich", 48.137, 11.576};
  std::vector<std::pair<std::string, std::string>> texts;
  for (int k = 0; k < 50; ++k) {
    // Dividing by 49 puts the last picture exactly six hours after the first: k = 0 gives 17.8333
    // h, k = 49 gives 23.8333 h, with steps of about 7.3 minutes. The value passes through
    // Representable before use, so the file and the simulated picture share the same hour.
    const double h = Representable(17.8333 + 6.0 * k / 49.0);
    texts.push_back({"Munich-" + std::to_string(k), FileText(FileOf(munich, h, Photographed(munich, h), 0.03))});
  }
  return texts;
}

// The texts are built by the caller before the loop, so making them is not timed. The series flag
// must suit the texts: false for several stations, true for one station's pictures.
void RunWhole(benchmark::State& state, const std::vector<std::pair<std::string, std::string>>& texts, bool series) {
  MemoryFiles files;
  std::FILE* null = std::fopen("/dev/null", "w");
  ConsoleTerminal console(stdin, null);
  for (auto _ : state) {
    // A new list in each iteration keeps the parsing inside the measured time.
    std::vector<ResultsFile> read;
    for (const auto& [name, bytes] : texts) read.push_back(ParseResultsFile(name, bytes).File);
    std::ostringstream errors;
    const NetworkOutcome outcome = RunNetwork(read, series, files, console, errors);
    // A nonzero status marks the benchmark as failed and shows what the run wrote to errors, so a
    // broken run is not reported as a time.
    if (outcome.Status != 0) state.SkipWithError(errors.str().c_str());
    benchmark::DoNotOptimize(outcome.Fit.Distance);
  }
  std::fclose(null);
}

// Parsing and conversion to observations happen once, ahead of the loop; only SolveNetwork is
// timed.
void RunFit(benchmark::State& state, const std::vector<std::pair<std::string, std::string>>& texts, bool series) {
  std::vector<NetworkObservation> observations;
  for (const auto& [name, bytes] : texts) {
    NetworkObservation o;
    std::string problem;
    if (!ObservationOfFile(ParseResultsFile(name, bytes).File, o, problem)) state.SkipWithError(problem.c_str());
    observations.push_back(o);
  }
  for (auto _ : state) benchmark::DoNotOptimize(SolveNetwork(observations, series).Distance);
}

void BM_TenStationsWholeRun(benchmark::State& state) { RunWhole(state, NetworkTexts(), false); }
void BM_SeriesOf50WholeRun(benchmark::State& state) { RunWhole(state, SeriesTexts(), true); }
void BM_TenStationsSolution(benchmark::State& state) { RunFit(state, NetworkTexts(), false); }
void BM_SeriesOf50Solution(benchmark::State& state) { RunFit(state, SeriesTexts(), true); }

BENCHMARK(BM_TenStationsWholeRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesOf50WholeRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenStationsSolution)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesOf50Solution)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
