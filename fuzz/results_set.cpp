// Fuzz target: any bytes split into 2 to 6 results files (and --series), run as the command line runs them.
#include <cstdio>
#include <cstdlib>

#include "fuzz/Checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = CheckResultsSet(AsText(data, size));
  if (!failure.empty()) {
    std::fprintf(stderr, "property broken: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
