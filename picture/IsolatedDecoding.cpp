// The caller's side of the helper process: its memory files, its start, its end, and
// the picture made from what it wrote.
#include "picture/IsolatedDecoding.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <time.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "picture/SampleRows.hpp"

extern char** environ;

static_assert(sizeof(DecodedLayout) <= DecodedControlOffset);
static_assert(DecodedControlOffset + sizeof(StreamControl) <= DecodedSamplesOffset);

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
  // The descriptor, no longer closed here.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// A mapping of a memory file, removed at the end of its scope; all pages at once (one
// call instead of a fault per page).
class Mapping {
 public:
  Mapping(int fd, std::size_t bytes, int protection) : bytes_(bytes) {
    void* m = mmap(nullptr, bytes, protection, MAP_SHARED | MAP_POPULATE, fd, 0);
    data_ = m == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(m);
  }
  ~Mapping() {
    if (data_ != nullptr) munmap(data_, bytes_);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  std::uint8_t* Data() const { return data_; }

 private:
  std::uint8_t* data_ = nullptr;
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

// Starts the helper with argv; its standard input is the command socket, its standard
// output /dev/null, standard error is shared (the libraries' own complaints), the memory
// files are descriptors 3 and 4, and no other descriptor of this process stays open in
// it. Every signal has its default action in the helper and none is blocked.
pid_t StartHelper(const std::string& helper, const std::vector<std::string>& arguments, int command, int out,
                  int in) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, command, 0);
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

// The started helper, reaped once.
class Helper {
 public:
  explicit Helper(pid_t pid) : pid_(pid) {}
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  ~Helper() { Finish(true); }

  // Waits for the semaphore while the helper lives; false when it ended without posting.
  bool Wait(sem_t* semaphore) {
    for (;;) {
      timespec until {};
      clock_gettime(CLOCK_MONOTONIC, &until);
      until.tv_nsec += 20'000'000;
      if (until.tv_nsec >= 1'000'000'000) {
        until.tv_sec += 1;
        until.tv_nsec -= 1'000'000'000;
      }
      if (sem_clockwait(semaphore, CLOCK_MONOTONIC, &until) == 0) return true;
      if (errno == EINTR) continue;
      if (errno != ETIMEDOUT) return false;
      if (Ended(WNOHANG)) return sem_trywait(semaphore) == 0;  // it may have posted last
    }
  }
  // Waits for the helper's end (ending it first when stop); true when it ended with status 0.
  bool Finish(bool stop) {
    if (!reaped_) {
      if (stop) kill(pid_, SIGKILL);
      Ended(0);
    }
    return endedWell_;
  }

 private:
  bool Ended(int options) {
    if (reaped_) return true;
    int status = 0;
    pid_t got;
    do {
      got = waitpid(pid_, &status, options);
    } while (got < 0 && errno == EINTR);
    if (got == 0) return false;
    reaped_ = true;
    endedWell_ = got == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return true;
  }

  pid_t pid_;
  bool reaped_ = false;
  bool endedWell_ = false;
};

// n samples of the type as floats.
void ToFloats(SampleType type, const std::uint8_t* from, std::int64_t n, float* to) {
  switch (type) {
    case SampleType::Signed16: SignedSamplesToFloats(from, n, to); break;
    case SampleType::Unsigned16: SamplesToFloats<2>(from, n, to); break;
    case SampleType::Float32: std::memcpy(to, from, std::size_t(n) * sizeof(float)); break;
  }
}

// The problem the helper put into the layout, as one line.
std::string ProblemOf(const DecodedLayout& written) {
  DecodedLayout copy;
  std::memcpy(copy.Problem, written.Problem, sizeof copy.Problem);
  copy.Problem[sizeof copy.Problem - 1] = '\0';
  SetDecodedProblem(copy, copy.Problem);
  return copy.Problem;
}

// Every field of a layout checked for a picture of the given row layout; the bytes of
// its samples (of a slot, for a stream), or 0 when they do not fit.
std::uint64_t CheckedSampleBytes(const DecodedLayout& layout, std::int64_t rows) {
  const std::size_t typeBytes = SampleTypeBytes(layout.Type);
  const std::int64_t channels = layout.Channels;
  if (typeBytes == 0 || (channels != 1 && channels != 3) || rows < 1) return 0;
  const auto needed = std::uint64_t(std::int64_t(layout.Width) * rows * channels) * typeBytes;
  return layout.SampleBytes == needed ? needed : 0;
}

// A raw helper: it writes everything and says so; the picture is made from the samples
// while it ends. One that does not end well fails, whatever it wrote.
std::string MakeFromWholeSamples(int out, StreamControl& control, Helper& helper, std::int32_t scale,
                                 Picture& picture, const std::string& failed) {
  if (!helper.Wait(&control.Filled)) return failed;
  std::string made = failed;
  struct stat written {};
  if (fstat(out, &written) == 0 && std::size_t(written.st_size) >= DecodedSamplesOffset) {
    const auto bytes = std::size_t(written.st_size);
    const Mapping mapping(out, bytes, PROT_READ);
    DecodedLayout layout;
    if (mapping.Data() == nullptr) {
      made = "not enough memory for the decoded picture";
    } else if (std::memcpy(&layout, mapping.Data(), sizeof layout); layout.Problem[0] != '\0') {
      made = ProblemOf(layout);
    } else {
      made = MakePictureFromSamples(layout, mapping.Data() + DecodedSamplesOffset, bytes - DecodedSamplesOffset,
                                    scale, PictureFormat::CameraRaw, picture);
    }
  }
  return helper.Finish(false) ? made : failed;
}

// A FITS helper: the picture is made from its runs as they come (see the header).
std::string MakeFromStream(int out, const std::uint8_t* head, StreamControl& control, Helper& helper,
                           std::int32_t scale, Picture& picture, const std::string& failed) {
  if (!helper.Wait(&control.Filled)) return failed;
  DecodedLayout layout;
  std::memcpy(&layout, head, sizeof layout);
  if (layout.Problem[0] != '\0') {
    helper.Finish(false);
    return ProblemOf(layout);
  }
  std::string problem = CheckPictureSize(layout.Width, layout.Height);
  if (!problem.empty()) return problem;
  const std::int64_t width = layout.Width, height = layout.Height, channels = layout.Channels;
  const std::int64_t perRun = layout.RowsPerRun;
  const std::uint64_t slotBytes = perRun <= height ? CheckedSampleBytes(layout, perRun) : 0;
  struct stat written {};
  if (slotBytes == 0 || fstat(out, &written) != 0 ||
      std::uint64_t(written.st_size) < DecodedSamplesOffset + StreamSlots * slotBytes) {
    return "the decoder's samples do not fit the picture";
  }
  const Mapping mapping(out, DecodedSamplesOffset + std::size_t(StreamSlots * slotBytes), PROT_READ);
  if (mapping.Data() == nullptr) return "not enough memory for the decoded picture";
  const std::uint8_t* slots = mapping.Data() + DecodedSamplesOffset;
  const std::size_t typeBytes = SampleTypeBytes(layout.Type);
  const std::size_t planeBytes = std::size_t(perRun * width) * typeBytes;

  PictureRows rows;
  rows.Width = layout.Width;
  rows.Height = layout.Height;
  rows.Channels = std::int32_t(channels);
  rows.IntegerValues = layout.IntegerValues != 0;
  rows.IntegerBase = std::isfinite(layout.IntegerBase) ? layout.IntegerBase : 0.0f;
  std::int64_t current = -1, lastRow = -1;
  bool broken = false;
  auto release = [&] {
    if (current >= 0) sem_post(&control.Freed);
    current = -1;
  };
  rows.ReadRow = [&](std::int32_t y, float* row) {
    const std::int64_t k = y / perRun;
    if (y < lastRow && !broken) {  // a second pass over all runs
      release();
      control.Again = 1;
      sem_post(&control.Command);
    }
    lastRow = y;
    if (k != current && !broken) {
      release();
      if (!helper.Wait(&control.Filled)) {
        broken = true;
        problem = failed;
      } else if (control.Failed != 0) {
        broken = true;
        problem = ProblemOf(*reinterpret_cast<const DecodedLayout*>(head));
      } else {
        current = k;
      }
    }
    if (broken) {
      std::fill(row, row + width * channels, std::nanf(""));
      return;
    }
    const std::int64_t firstFitsRow = std::max<std::int64_t>(1, height - (k + 1) * perRun + 1);
    const std::uint8_t* slot = slots + std::size_t(k % StreamSlots) * std::size_t(slotBytes) +
                               std::size_t((height - y - firstFitsRow) * width) * typeBytes;
    if (channels == 1) {
      ToFloats(SampleType(layout.Type), slot, width, row);
      return;
    }
    auto copy = [&](const auto* values) {
      for (std::int64_t c = 0; c < channels; ++c) {
        const auto* from = reinterpret_cast<decltype(values)>(slot + std::size_t(c) * planeBytes);
        for (std::int64_t x = 0; x < width; ++x) row[x * channels + c] = float(from[x]);
      }
    };
    switch (SampleType(layout.Type)) {
      case SampleType::Signed16: copy(static_cast<const std::int16_t*>(nullptr)); break;
      case SampleType::Unsigned16: copy(static_cast<const std::uint16_t*>(nullptr)); break;
      case SampleType::Float32: copy(static_cast<const float*>(nullptr)); break;
    }
  };
  const std::string made = MakePicture(rows, scale, PictureFormat::Fits, picture);
  release();
  if (!broken && made.empty() && lastRow == height - 1) {
    control.Again = 0;
    sem_post(&control.Command);
    if (!helper.Finish(false)) return failed;
  } else {
    helper.Finish(true);
  }
  return !problem.empty() ? problem : made;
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
  rows.AnyOrder = true;  // the rows are read from the samples alone
  const bool planar = layout.Planar != 0, bottomUp = layout.BottomUp != 0;
  const std::int64_t rowSamples = planar ? width : width * channels;
  const std::int64_t planeSamples = width * height;
  rows.ReadRow = [&](std::int32_t y, float* row) {
    const std::int64_t stored = bottomUp ? height - 1 - y : y;
    if (!planar) {
      ToFloats(SampleType(layout.Type), samples + std::size_t(stored * rowSamples) * typeBytes, rowSamples, row);
      return;
    }
    auto copy = [&](const auto* values) {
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

namespace {

// A helper started ahead with "standby": its memory files (the first page prepared for a
// stream), and the socket on which it waits for its command.
struct ReadyHelper {
  pid_t Pid = -1;
  pid_t Owner = 0;   // the process that started it
  std::string Path;  // its program
  Descriptor Out{-1}, In{-1}, Command{-1};
  std::unique_ptr<Mapping> Head;
  StreamControl* Control = nullptr;

  ReadyHelper() = default;
  ReadyHelper(const ReadyHelper&) = delete;
  ReadyHelper& operator=(const ReadyHelper&) = delete;
  ~ReadyHelper() {
    if (Control != nullptr) {
      sem_destroy(&Control->Filled);
      sem_destroy(&Control->Freed);
      sem_destroy(&Control->Command);
    }
    // One of a process this one was forked from is not this one's to end. One still
    // waiting for its command ends at the end of its input, through exit, so that its
    // libraries' own end is done.
    if (Pid > 0 && Owner == getpid()) {
      Command.Reset(-1);
      while (waitpid(Pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
  // True while it waits: not ended (an ended one is reaped here).
  bool Waiting() {
    if (Pid <= 0 || Owner != getpid()) return false;
    int status = 0;
    pid_t got;
    do {
      got = waitpid(Pid, &status, WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == 0) return true;
    Pid = -1;
    return false;
  }
};

// The result memory file of an ended helper, kept for the next one while it holds at most
// SpareResultBytes: the pages of a fresh file are each faulted in and cleared as the helper
// writes its samples (about 2.5 us a page, 90 ms for 24 MP of camera raw), those of a kept
// one of the same size are there already. Kept by this process only (a forked copy of it
// starts its own), it ends with the process.
constexpr std::uint64_t SpareResultBytes = 512ull << 20;
struct SpareResult {
  std::mutex Lock;
  Descriptor File{-1};
  pid_t Owner = 0;
};
SpareResult& Spare() {
  static SpareResult spare;
  return spare;
}

// The kept result file, or -1 when there is none of this process.
int TakeSpareResult() {
  const std::lock_guard<std::mutex> hold(Spare().Lock);
  if (Spare().Owner != getpid()) {
    Spare().File.Release();  // the forked-from process's, not this one's to close or use
    return -1;
  }
  return Spare().File.Release();
}

// Keeps the result file of a helper that has ended, unless it is larger than kept files are.
void KeepSpareResult(Descriptor& file) {
  struct stat s {};
  if (file.Get() < 0 || fstat(file.Get(), &s) != 0 || std::uint64_t(s.st_size) > SpareResultBytes) return;
  const std::lock_guard<std::mutex> hold(Spare().Lock);
  if (Spare().Owner != getpid()) Spare().File.Release();
  Spare().File.Reset(file.Release());
  Spare().Owner = getpid();
}

std::unique_ptr<ReadyHelper> StartReadyHelper(const std::string& helperPath) {
  auto ready = std::make_unique<ReadyHelper>();
  ready->Owner = getpid();
  ready->Path = helperPath;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
  const Descriptor theirs(ends[1]);
  ready->Command.Reset(ends[0]);
  ready->Out.Reset(TakeSpareResult());
  if (ready->Out.Get() < 0) ready->Out.Reset(MemoryFile("moon-decoded"));
  ready->In.Reset(MemoryFile("moon-picture"));
  struct stat out {};
  if (ready->Out.Get() < 0 || ready->In.Get() < 0 || fstat(ready->Out.Get(), &out) != 0 ||
      (std::uint64_t(out.st_size) < DecodedSamplesOffset && ftruncate(ready->Out.Get(), off_t(DecodedSamplesOffset)) != 0))
    return nullptr;
  ready->Head = std::make_unique<Mapping>(ready->Out.Get(), DecodedSamplesOffset, PROT_READ | PROT_WRITE);
  if (ready->Head->Data() == nullptr) return nullptr;
  // A kept file still holds the last picture's layout.
  std::memset(ready->Head->Data(), 0, DecodedSamplesOffset);
  ready->Control = new (ready->Head->Data() + DecodedControlOffset) StreamControl;
  sem_init(&ready->Control->Filled, 1, 0);
  sem_init(&ready->Control->Freed, 1, unsigned(StreamSlots));
  sem_init(&ready->Control->Command, 1, 0);
  ready->Pid = StartHelper(helperPath, {"standby"}, theirs.Get(), ready->Out.Get(), ready->In.Get());
  return ready->Pid > 0 ? std::move(ready) : nullptr;
}

// The unit's state: whether a helper is kept started ahead, and the one that is, so that a
// picture waits for no helper's start (one for the whole program: which part of it loads
// the next picture is not known).
struct HelperAhead {
  std::mutex Lock;
  bool Keep = false;
  std::unique_ptr<ReadyHelper> Ready;
};
HelperAhead& Ahead() {
  static HelperAhead ahead;
  return ahead;
}

// The helper started ahead when it is of this program and still waits, else a new one;
// then, while helpers are kept ready, one more is started ahead for the picture after.
// Null when none can be started.
std::unique_ptr<ReadyHelper> TakeReadyHelper(const std::string& helperPath) {
  std::unique_ptr<ReadyHelper> ready;
  bool keep = false;
  {
    const std::lock_guard<std::mutex> hold(Ahead().Lock);
    ready = std::move(Ahead().Ready);
    keep = Ahead().Keep;
  }
  if (ready != nullptr && (ready->Path != helperPath || !ready->Waiting())) {
    if (ready->Owner != getpid()) ready->Pid = -1;
    ready.reset();
  }
  if (ready == nullptr) ready = StartReadyHelper(helperPath);
  if (keep) {
    std::unique_ptr<ReadyHelper> next = StartReadyHelper(helperPath);
    const std::lock_guard<std::mutex> hold(Ahead().Lock);
    if (Ahead().Keep && Ahead().Ready == nullptr) Ahead().Ready = std::move(next);
  }
  return ready;
}

// The helper's program as the loads find it; empty when it is not there.
std::string FoundHelper() {
  for (const std::string& candidate : DecoderHelperCandidates()) {
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Hands the helper its command: the words, each ended by NUL, and the end of the input;
// true when the helper has answered that it took it.
bool SendCommand(ReadyHelper& ready, const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += w + '\0';
  const char* at = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = send(ready.Command.Get(), at, left, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    left -= std::size_t(n);
  }
  if (shutdown(ready.Command.Get(), SHUT_WR) != 0) return false;
  char answer = 0;
  ssize_t n;
  do {
    n = recv(ready.Command.Get(), &answer, 1, 0);
  } while (n < 0 && errno == EINTR);
  return n == 1;
}

}  // namespace

void KeepDecoderHelperReady(bool keep) {
  std::unique_ptr<ReadyHelper> ended;
  {
    const std::lock_guard<std::mutex> hold(Ahead().Lock);
    Ahead().Keep = keep;
    if (!keep) ended = std::move(Ahead().Ready);
  }
  if (ended != nullptr && ended->Owner != getpid()) ended->Pid = -1;
  ended.reset();
  if (!keep) return;
  const std::string helperPath = FoundHelper();
  std::unique_ptr<ReadyHelper> ready = helperPath.empty() ? nullptr : StartReadyHelper(helperPath);
  const std::lock_guard<std::mutex> hold(Ahead().Lock);
  if (Ahead().Keep && Ahead().Ready == nullptr) Ahead().Ready = std::move(ready);
}

std::string DecodeIsolated(IsolatedFormat format, const std::string* path, const std::uint8_t* data,
                           std::size_t size, std::int32_t scale, Picture& picture) {
  const bool fits = format == IsolatedFormat::Fits;
  const std::string failed = fits ? "the FITS decoder failed on this file"
                                  : "the camera raw decoder failed on this file";
  const std::string helperPath = FoundHelper();
  if (helperPath.empty()) return std::string("the picture decoder ") + DecoderHelperName + " is not installed";

  std::vector<std::string> words = {fits ? "fits" : "raw"};
  if (path != nullptr) {
    words.push_back("file");
    words.push_back(*path);
  } else {
    words.push_back("memory");
  }
  std::unique_ptr<ReadyHelper> ready = TakeReadyHelper(helperPath);
  if (ready == nullptr) return "the picture decoder could not be started";
  if (path == nullptr && !WriteAll(ready->In.Get(), data, size)) return "not enough memory for the picture decoder";
  // One that ended while it waited, before it took the command, is replaced once.
  if (!SendCommand(*ready, words)) {
    ready = StartReadyHelper(helperPath);
    if (ready == nullptr) return "the picture decoder could not be started";
    if (path == nullptr && !WriteAll(ready->In.Get(), data, size)) return "not enough memory for the picture decoder";
    if (!SendCommand(*ready, words)) return "the picture decoder could not be started";
  }
  Helper helper(ready->Pid);
  ready->Pid = -1;  // reaped by helper
  std::string problem = fits ? MakeFromStream(ready->Out.Get(), ready->Head->Data(), *ready->Control, helper, scale,
                                              picture, failed)
                             : MakeFromWholeSamples(ready->Out.Get(), *ready->Control, helper, scale, picture, failed);
  helper.Finish(true);
  Descriptor out(ready->Out.Release());
  ready.reset();  // its semaphores in the file's first page are done with
  KeepSpareResult(out);
  return problem;
}
