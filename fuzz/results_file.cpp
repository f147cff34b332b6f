// Fuzz target: any bytes as a platefit results file, read and run against a partner file.
#include <cstdio>
#include <cstdlib>

#include "fuzz/Checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = CheckResultsFile(AsText(data, size));
  if (!failure.empty()) {
    std::fprintf(stderr, "property broken: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
