// moon-parallax-decoder: decodes one FITS or camera raw file for platefit (see
// IsolatedDecoding.hpp), started by it, not by hand:
//   moon-parallax-decoder fits|raw file PATH     the file at PATH, taken literally
//   moon-parallax-decoder fits|raw memory        the bytes of the memory file on descriptor 4
// The result goes into the memory file on descriptor 3: a DecodedLayout, the samples at
// DecodedSamplesOffset. Status 0 when a result (a picture or its problem) was written,
// 2 for a wrong command line, 1 when the memory files fail. It ends through exit, never
// _exit, so that the libraries' own end (an OpenMP runtime's registration) is done. A
// decoder caught in an endless loop is ended by its processor time limit (SIGXCPU).
#include <cstring>
#include <string>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "picture/FitsPictureDecoding.hpp"
#include "picture/IsolatedDecoding.hpp"
#include "picture/RawPictureDecoding.hpp"

namespace {

constexpr int ResultDescriptor = 3;
constexpr int InputDescriptor = 4;
// Processor seconds, all threads together: far more than the largest picture takes.
constexpr rlim_t ProcessorSeconds = 600;

// The samples' memory in the result file, mapped once.
struct ResultMemory {
  void* Mapped = nullptr;
  std::size_t Bytes = 0;
};

std::uint8_t* TakeResultMemory(ResultMemory& result, std::size_t sampleBytes) {
  if (result.Mapped != nullptr) return nullptr;
  const std::size_t bytes = DecodedSamplesOffset + sampleBytes;
  if (ftruncate(ResultDescriptor, off_t(bytes)) != 0) return nullptr;
  // All pages at once: one call instead of a fault per page.
  void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ResultDescriptor, 0);
  if (m == MAP_FAILED) return nullptr;
  result.Mapped = m;
  result.Bytes = bytes;
  return static_cast<std::uint8_t*>(m) + DecodedSamplesOffset;
}

bool WriteLayout(const DecodedLayout& layout) {
  struct stat s {};
  if (fstat(ResultDescriptor, &s) != 0) return false;
  if (std::size_t(s.st_size) < DecodedSamplesOffset && ftruncate(ResultDescriptor, off_t(DecodedSamplesOffset)) != 0)
    return false;
  return pwrite(ResultDescriptor, &layout, sizeof layout, 0) == ssize_t(sizeof layout);
}

}  // namespace

int main(int argc, char** argv) {
  const rlimit limit = {ProcessorSeconds, ProcessorSeconds + 10};
  setrlimit(RLIMIT_CPU, &limit);
  if (argc < 3) return 2;
  const std::string kind = argv[1], source = argv[2];
  const bool fits = kind == "fits";
  if ((!fits && kind != "raw") || (source == "file" ? argc != 4 : source != "memory" || argc != 3)) return 2;

  const std::string path = source == "file" ? argv[3] : "";
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  void* input = nullptr;
  if (source == "memory") {
    struct stat s {};
    if (fstat(InputDescriptor, &s) != 0) return 1;
    size = std::size_t(s.st_size);
    if (size > 0) {
      input = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, InputDescriptor, 0);
      if (input == MAP_FAILED) return 1;
      data = static_cast<const std::uint8_t*>(input);
    }
  }

  ResultMemory result;
  const SampleMemory memory = [&](std::size_t bytes) { return TakeResultMemory(result, bytes); };
  DecodedLayout layout;
  const std::string* named = source == "file" ? &path : nullptr;
  if (fits) {
    DecodeFitsSamples(named, data, size, memory, layout);
  } else {
    DecodeRawSamples(named, data, size, memory, layout);
  }
  if (result.Mapped != nullptr) munmap(result.Mapped, result.Bytes);
  if (input != nullptr) munmap(input, size);
  return WriteLayout(layout) ? 0 : 1;
}
