// Fuzz target: any bytes decoded as a FITS picture from a file, as platefit reads one.
#include <cstdio>
#include <cstdlib>

#include "fuzz/Checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = CheckDecodedPictureFile(AsText(data, size), PictureFormat::Fits);
  if (!failure.empty()) {
    std::fprintf(stderr, "property broken: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
