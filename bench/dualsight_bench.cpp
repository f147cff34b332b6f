// dualsight's two-file run: from two platefit results files on disk to the two reports,
// their console copies and the geometry picture, against the same work without the file
// system (files read once beforehand, reports kept in memory, console output dropped),
// and the uncertainty alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dualsight/FileRun.hpp"
#include "terminal/ScriptedTerminal.hpp"

namespace {

// PROJECT_SOURCE_DIR has to be defined by the build as a string, so the examples are found from
// whatever folder the benchmark starts in.
const std::string Examples = std::string(PROJECT_SOURCE_DIR) + "/examples/dualsight/";
const std::string First = Examples + "Kiel(C. Meier)030520092000UT.txt";
const std::string Second = Examples + "Windhoek(D. Nkosi)030520092000UT.txt";

// Replaces FolderReportFiles in the in-memory run: Save reads only the two sizes and stores
// nothing.
class MemoryFiles : public ReportFiles {
 public:
  std::string Save(const std::string& name, const std::string& bytes) override {
    benchmark::DoNotOptimize(name.size() + bytes.size());
    return "";
  }
};

void BM_TwoFileRun(benchmark::State& state) {
  // The process id keeps benchmarks running at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("dualsight-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  FolderReportFiles files(folder.string());
  // Console copies are still written, but to the null device, so display speed stays out of the
  // timing. The stream must stay open until the loop ends.
  std::FILE* null = std::fopen("/dev/null", "w");
  ConsoleTerminal console(stdin, null);
  std::ostringstream errors;
  for (auto _ : state) {
    if (RunFiles(First, Second, files, console, errors) != 0) state.SkipWithError("run failed");
  }
  std::fclose(null);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TwoFileRun)->Unit(benchmark::kMillisecond);

// The bytes are read before the loop, so each pass times parsing both texts and the run on them.
void BM_TwoFileRunInMemory(benchmark::State& state) {
  const ResultsFile a = ReadResultsFile(First).File, b = ReadResultsFile(Second).File;
  std::ifstream in1(First, std::ios::binary), in2(Second, std::ios::binary);
  std::stringstream s1, s2;
  s1 << in1.rdbuf();
  s2 << in2.rdbuf();
  const std::string bytes1 = s1.str(), bytes2 = s2.str();
  MemoryFiles files;
  std::ostringstream errors;
  for (auto _ : state) {
    // Built anew in each pass, so no output piles up from one pass to the next.
    ScriptedTerminal terminal({});
    const ResultsFileRead r1 = ParseResultsFile("1", bytes1), r2 = ParseResultsFile("2", bytes2);
    if (RunOnFiles(r1.File, r2.File, files, terminal, errors) != 0) state.SkipWithError("run failed");
  }
}
BENCHMARK(BM_TwoFileRunInMemory)->Unit(benchmark::kMillisecond);

void BM_ParseResultsFile(benchmark::State& state) {
  std::ifstream in(First, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string bytes = s.str();
  // Handing Ok to DoNotOptimize keeps the compiler from dropping the parse as unused work.
  for (auto _ : state) benchmark::DoNotOptimize(ParseResultsFile("1", bytes).Ok);
}
BENCHMARK(BM_ParseResultsFile)->Unit(benchmark::kMicrosecond);

void BM_Uncertainty(benchmark::State& state) {
  // The pair is built once outside the loop; one timed pass covers both propagation calls
  // together.
  const MeasuredPair pair = BuildPair(ReadResultsFile(First).File, ReadResultsFile(Second).File);
  for (auto _ : state) {
    benchmark::DoNotOptimize(PropagatedUncertainty(pair, 3).Sigma);
    benchmark::DoNotOptimize(PropagatedUncertainty(pair, 4).Sigma);
  }
}
BENCHMARK(BM_Uncertainty)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
