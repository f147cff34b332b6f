// Fuzz target: any bytes as the texts of one picture's JSON report.
#include <cstdio>
#include <cstdlib>

#include "fuzz/Checks.hpp"
#include "fuzz/MeasureChecks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = CheckMeasureJson(AsText(data, size));
  if (!failure.empty()) {
    std::fprintf(stderr, "property broken: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
