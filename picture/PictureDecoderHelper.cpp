// moon-parallax-decoder: decodes one FITS or camera raw file for platefit (see
// IsolatedDecoding.hpp), started by it, not by hand:
//   moon-parallax-decoder fits|raw file PATH     the file at PATH, taken literally
//   moon-parallax-decoder fits|raw memory        the bytes of the memory file on descriptor 4
//   moon-parallax-decoder standby                 started ahead: one of the two above, its words
//                                                 each ended by NUL, read from standard input
//                                                 up to its end (nothing: it ends at once),
//                                                 answered by one byte there
// The result goes into the memory file on descriptor 3, whose first page the caller has
// prepared (the stream's semaphores): a raw picture whole, a FITS picture run by run.
// Status 0 when a result (a picture or its problem) was written, 2 for a wrong command
// line, 1 when the memory files fail. It ends through exit, never _exit, so that the
// libraries' own end (an OpenMP runtime's registration) is done; it ends when its caller
// does (started ahead, it may outlive the caller's thread that started it, so it watches
// its caller's process instead of the thread), and a decoder caught in an endless loop by
// its processor time limit.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <string>
#include <time.h>
#include <vector>

#include <sys/mman.h>
#include <sys/prctl.h>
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
// MOON_DECODER_CPU_SECONDS (1 to that) lowers it, e.g. for the fuzz targets, where a
// hostile file that keeps a library busy for minutes must end within one input's time.
constexpr rlim_t ProcessorSeconds = 600;

rlim_t ProcessorLimit() {
  const char* text = std::getenv("MOON_DECODER_CPU_SECONDS");
  if (text == nullptr) return ProcessorSeconds;
  char* end = nullptr;
  const long seconds = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || seconds < 1 || rlim_t(seconds) > ProcessorSeconds) return ProcessorSeconds;
  return rlim_t(seconds);
}

// A mapping of the result file from offset, removed at the end of its scope.
struct ResultMapping {
  ResultMapping(std::size_t offset, std::size_t bytes) : Bytes(bytes) {
    void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ResultDescriptor,
                   off_t(offset));
    Data = m == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(m);
  }
  ~ResultMapping() {
    if (Data != nullptr) munmap(Data, Bytes);
  }
  ResultMapping(const ResultMapping&) = delete;
  ResultMapping& operator=(const ResultMapping&) = delete;
  std::uint8_t* Data = nullptr;
  std::size_t Bytes;
};

// The caller's process, as the helper started.
pid_t Caller = 0;

// Waits for the semaphore while the caller lives; ends the helper when the caller has ended.
void Wait(sem_t* semaphore) {
  for (;;) {
    timespec until {};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_nsec += 100'000'000;
    if (until.tv_nsec >= 1'000'000'000) {
      until.tv_sec += 1;
      until.tv_nsec -= 1'000'000'000;
    }
    if (sem_clockwait(semaphore, CLOCK_MONOTONIC, &until) == 0) return;
    if (errno == ETIMEDOUT && getppid() != Caller) std::exit(0);
  }
}

// The words of the command on standard input, each ended by NUL.
std::vector<std::string> CommandWords() {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(0, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, std::size_t(n));
  }
  std::vector<std::string> words;
  for (std::size_t at = 0, end; (end = text.find('\0', at)) != std::string::npos; at = end + 1)
    words.push_back(text.substr(at, end - at));
  return words;
}

// Camera raw: the samples whole after the first page, then the layout; the caller is told
// when both are written, before this helper has ended.
int DecodeRaw(const std::string* path, const std::uint8_t* data, std::size_t size, DecodedLayout& written,
              StreamControl& control) {
  std::unique_ptr<ResultMapping> samples;
  const SampleMemory memory = [&](std::size_t bytes) -> std::uint8_t* {
    if (samples != nullptr || ftruncate(ResultDescriptor, off_t(DecodedSamplesOffset + bytes)) != 0) return nullptr;
    samples = std::make_unique<ResultMapping>(DecodedSamplesOffset, bytes);
    return samples->Data;
  };
  DecodedLayout layout;
  DecodeRawSamples(path, data, size, memory, layout);
  samples.reset();
  written = layout;
  sem_post(&control.Filled);
  return 0;
}

// FITS: the layout, then run after run into the slots, as the caller frees them; pass
// after pass while the caller asks for one more.
int DecodeFits(const std::string* path, const std::uint8_t* data, std::size_t size, DecodedLayout& written,
               StreamControl& control) {
  FitsRuns runs(path, data, size);
  DecodedLayout layout = runs.Layout();
  if (layout.Problem[0] != '\0') {
    written = layout;
    sem_post(&control.Filled);
    return 0;
  }
  const std::size_t slotBytes = runs.RunBytes();
  if (ftruncate(ResultDescriptor, off_t(DecodedSamplesOffset + StreamSlots * slotBytes)) != 0) return 1;
  const ResultMapping slots(DecodedSamplesOffset, StreamSlots * slotBytes);
  if (slots.Data == nullptr) return 1;
  written = layout;
  sem_post(&control.Filled);
  for (;;) {
    for (std::int64_t k = 0; k < runs.RunCount(); ++k) {
      Wait(&control.Freed);
      const std::string problem = runs.ReadRun(k, slots.Data + std::size_t(k % StreamSlots) * slotBytes);
      if (!problem.empty()) {
        SetDecodedProblem(written, problem);
        control.Failed = 1;
        sem_post(&control.Filled);
        return 0;
      }
      sem_post(&control.Filled);
    }
    Wait(&control.Command);
    if (control.Again == 0) return 0;
    control.Again = 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Caller = getppid();
  const bool ahead = argc == 2 && std::string(argv[1]) == "standby";
  if (!ahead) prctl(PR_SET_PDEATHSIG, SIGKILL);
  const rlim_t seconds = ProcessorLimit();
  const rlimit limit = {seconds, seconds + 2};
  setrlimit(RLIMIT_CPU, &limit);
  std::vector<std::string> words(argv + 1, argv + argc);
  if (ahead) {
    words = CommandWords();
    if (words.empty()) return 0;
    // The caller learns that its command was taken.
    if (write(0, "+", 1) != 1) return 1;
  }
  const int count = int(words.size());
  if (count < 2) return 2;
  const std::string kind = words[0], source = words[1];
  const bool fits = kind == "fits";
  if ((!fits && kind != "raw") || (source == "file" ? count != 3 : source != "memory" || count != 2)) return 2;

  const std::string path = source == "file" ? words[2] : "";
  const std::string* named = source == "file" ? &path : nullptr;
  std::unique_ptr<ResultMapping> input;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  if (named == nullptr) {
    struct stat s {};
    if (fstat(InputDescriptor, &s) != 0) return 1;
    size = std::size_t(s.st_size);
    if (size > 0) {
      void* m = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, InputDescriptor, 0);
      if (m == MAP_FAILED) return 1;
      data = static_cast<const std::uint8_t*>(m);
    }
  }
  const ResultMapping head(0, DecodedSamplesOffset);
  if (head.Data == nullptr) return 1;
  auto& written = *reinterpret_cast<DecodedLayout*>(head.Data);
  auto& control = *reinterpret_cast<StreamControl*>(head.Data + DecodedControlOffset);
  const int status = fits ? DecodeFits(named, data, size, written, control) : DecodeRaw(named, data, size, written, control);
  if (data != nullptr) munmap(const_cast<std::uint8_t*>(data), size);
  return status;
}
