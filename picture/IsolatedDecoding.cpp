// The caller's side of the helper process: its memory files, its start, its end, and
// the picture made from what it wrote.
#include "picture/IsolatedDecoding.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A file descriptor closed at the end of its scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// A mapping removed at the end of its scope.
class Mapping {
 public:
  Mapping(int fd, std::size_t bytes) : bytes_(bytes) {
    // All pages at once: one call instead of a fault per page.
    void* m = mmap(nullptr, bytes, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    data_ = m == MAP_FAILED ? nullptr : static_cast<const std::uint8_t*>(m);
  }
  ~Mapping() {
    if (data_ != nullptr) munmap(const_cast<std::uint8_t*>(data_), bytes_);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  const std::uint8_t* Data() const { return data_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t bytes_;
};

// A memory file whose descriptor lies above the ones the helper gets (3 and 4), so that
// the helper's dup2 always makes a new descriptor without close-on-exec.
int MemoryFile(const char* name) {
  const int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) return -1;
  const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  close(fd);
  return high;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

std::string RunningProgramFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
}

// Starts the helper with argv; its standard input and output are /dev/null, standard
// error is shared (the libraries' own complaints), the memory files are descriptors 3
// and 4, and no other descriptor of this process stays open in it. Every signal has its
// default action in the helper and none is blocked.
pid_t StartHelper(const std::string& helper, const std::vector<std::string>& arguments, int out, int in) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 3);
  if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, 4);
  posix_spawn_file_actions_addclosefrom_np(&actions, 5);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(helper.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawn(&child, helper.c_str(), &actions, &attributes, argv.data(), environ) != 0) child = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

// Waits for the helper; true when it ended with status 0.
bool EndedWell(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::size_t SampleTypeBytes(std::int32_t type) {
  switch (SampleType(type)) {
    case SampleType::Signed16:
    case SampleType::Unsigned16: return 2;
    case SampleType::Float32: return 4;
  }
  return 0;
}

void SetDecodedProblem(DecodedLayout& layout, const std::string& problem) {
  const std::size_t n = std::min(problem.size(), sizeof layout.Problem - 1);
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(problem[i]);
    layout.Problem[i] = c < 32 || c == 127 ? ' ' : char(c);
  }
  layout.Problem[n] = '\0';
  if (n == 0) std::strcpy(layout.Problem, "the decoder gave no reason");
}

std::vector<std::string> DecoderHelperCandidates() {
  const std::string folder = RunningProgramFolder();
  if (folder.empty()) return {};
  return {folder + "/" + DecoderHelperName,
          folder + "/" MOON_DECODER_FROM_BINDIR "/" + DecoderHelperName};
}

std::string MakePictureFromSamples(const DecodedLayout& layout, const std::uint8_t* samples,
                                   std::size_t availableBytes, std::int32_t scale,
                                   PictureFormat format, Picture& picture) {
  const std::string problem = CheckPictureSize(layout.Width, layout.Height);
  if (!problem.empty()) return problem;
  const std::size_t typeBytes = SampleTypeBytes(layout.Type);
  const std::int64_t channels = layout.Channels;
  const std::int64_t width = layout.Width, height = layout.Height;
  const auto needed = std::uint64_t(width * height * channels) * typeBytes;
  if (typeBytes == 0 || (channels != 1 && channels != 3) || layout.SampleBytes != needed ||
      needed > availableBytes) {
    return "the decoder's samples do not fit the picture";
  }
  PictureRows rows;
  rows.Width = layout.Width;
  rows.Height = layout.Height;
  rows.Channels = std::int32_t(channels);
  rows.IntegerValues = layout.IntegerValues != 0;
  rows.IntegerBase = std::isfinite(layout.IntegerBase) ? layout.IntegerBase : 0.0f;
  for (int c = 0; c < 3; ++c) {
    const float g = layout.DisplayGain[c];
    rows.DisplayGain[c] = std::isfinite(g) && g > 0.0f && g < 1e3f ? g : 1.0f;
  }
  const bool planar = layout.Planar != 0, bottomUp = layout.BottomUp != 0;
  const std::int64_t rowSamples = planar ? width : width * channels;
  const std::int64_t planeSamples = width * height;
  rows.ReadRow = [&](std::int32_t y, float* row) {
    const std::int64_t stored = bottomUp ? height - 1 - y : y;
    auto copy = [&](const auto* values) {
      if (!planar) {
        const auto* from = values + stored * rowSamples;
        for (std::int64_t i = 0; i < rowSamples; ++i) row[i] = float(from[i]);
        return;
      }
      for (std::int64_t c = 0; c < channels; ++c) {
        const auto* from = values + c * planeSamples + stored * rowSamples;
        for (std::int64_t x = 0; x < width; ++x) row[x * channels + c] = float(from[x]);
      }
    };
    switch (SampleType(layout.Type)) {
      case SampleType::Signed16: copy(reinterpret_cast<const std::int16_t*>(samples)); break;
      case SampleType::Unsigned16: copy(reinterpret_cast<const std::uint16_t*>(samples)); break;
      case SampleType::Float32: copy(reinterpret_cast<const float*>(samples)); break;
    }
  };
  return MakePicture(rows, scale, format, picture);
}

std::string DecodeIsolated(IsolatedFormat format, const std::string* path, const std::uint8_t* data,
                           std::size_t size, std::int32_t scale, Picture& picture) {
  const bool fits = format == IsolatedFormat::Fits;
  const std::string failed = fits ? "the FITS decoder failed on this file"
                                  : "the camera raw decoder failed on this file";
  std::string helper;
  for (const std::string& candidate : DecoderHelperCandidates()) {
    if (access(candidate.c_str(), X_OK) == 0) {
      helper = candidate;
      break;
    }
  }
  if (helper.empty()) return std::string("the picture decoder ") + DecoderHelperName + " is not installed";

  const Descriptor out(MemoryFile("moon-decoded"));
  if (out.Get() < 0) return "the picture decoder could not be started";
  const Descriptor in(path == nullptr ? MemoryFile("moon-picture") : -1);
  if (path == nullptr && (in.Get() < 0 || !WriteAll(in.Get(), data, size))) {
    return "not enough memory for the picture decoder";
  }
  std::vector<std::string> arguments = {fits ? "fits" : "raw"};
  if (path != nullptr) {
    arguments.push_back("file");
    arguments.push_back(*path);
  } else {
    arguments.push_back("memory");
  }
  const pid_t child = StartHelper(helper, arguments, out.Get(), in.Get());
  if (child < 0) return "the picture decoder could not be started";
  if (!EndedWell(child)) return failed;

  struct stat written {};
  if (fstat(out.Get(), &written) != 0 || std::size_t(written.st_size) < DecodedSamplesOffset) return failed;
  const auto bytes = std::size_t(written.st_size);
  const Mapping mapping(out.Get(), bytes);
  if (mapping.Data() == nullptr) return "not enough memory for the decoded picture";
  DecodedLayout layout;
  std::memcpy(&layout, mapping.Data(), sizeof layout);
  layout.Problem[sizeof layout.Problem - 1] = '\0';
  if (layout.Problem[0] != '\0') {
    SetDecodedProblem(layout, layout.Problem);
    return layout.Problem;
  }
  return MakePictureFromSamples(layout, mapping.Data() + DecodedSamplesOffset, bytes - DecodedSamplesOffset,
                                scale, fits ? PictureFormat::Fits : PictureFormat::CameraRaw, picture);
}
