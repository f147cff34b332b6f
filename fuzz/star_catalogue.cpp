// Fuzz target: any bytes as the star catalogue's text.
#include <cstdio>
#include <cstdlib>

#include "fuzz/Checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = CheckStarCatalogue(AsText(data, size));
  if (!failure.empty()) {
    std::fprintf(stderr, "property broken: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
