/*
 * Replaces a file by way of a temporary one, making each system call through a FileSystemCalls
 * table whose default entries forward to POSIX. WriteFileSafely runs the steps in a fixed order; a
 * failing step turns errno into text with SystemReason, and Failed packs step, reason and message
 * into the result. Since errno carries the reason, it is cleared before each call whose failure is
 * reported. The counter behind the temporary names is shared by the whole process and is atomic.
 */
#include "terminal/SafeFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// Numbers the temporary names of this process; a name taken already is skipped.
std::atomic<unsigned> temporaryCount{0};
constexpr int TemporaryNameAttempts = 100;
// Keeps the temporary name short even for a long file name: with a seven-digit process id and a
// ten-digit count it is 1 + 64 + 1 + 7 + 1 + 10 + 4 = 88 bytes.
constexpr std::size_t TemporaryNameKept = 64;  // bytes of the file's name in the temporary name
// A write that takes no byte and sets no error number.
const char* const NothingWritten = "the file system took no more bytes";

// The folder that holds path, as open(2) takes it.
std::string FolderOf(const std::string& path) {
  // "a.txt" gives ".", "/a.txt" gives "/" and "out/a.txt" gives "out"; without the root case the
  // second would give an empty path.
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TemporaryPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // The slash stays on the folder: "out/a.txt" in process 123 gives "out/.a.txt.123-0.tmp" at
  // first. Sharing the folder matters because rename cannot move a file between file systems.
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name.substr(0, TemporaryNameKept) + "." + std::to_string(::getpid()) +
         "-" + std::to_string(temporaryCount++) + ".tmp";
}

SafeWriteResult Failed(const std::string& path, WriteStep step, const std::string& reason) {
  SafeWriteResult result;
  result.Ok = false;
  result.FailedStep = step;
  result.Reason = reason;
  result.Message = "The file \"" + path + "\" could not be written: " + result.Reason + ".";
  return result;
}

}  // namespace

const FileSystemCalls& SystemFileCalls() {
  static const FileSystemCalls calls{
      [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
      [](int fd, const void* bytes, size_t size) { return ::write(fd, bytes, size); },
      [](int fd) { return ::fsync(fd); },
      [](int fd) { return ::close(fd); },
      [](const char* from, const char* to) { return ::rename(from, to); },
      [](const char* path) { return ::unlink(path); },
      [](const char* folder) {
        const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return -1;
        const int synced = ::fsync(fd);
        // close may change errno, so the error of fsync is kept across it for the caller to read.
        const int error = errno;
        ::close(fd);
        errno = error;
        return synced;
      },
  };
  return calls;
}

std::string SystemReason(int error) {
  // Reached when a call fails without setting errno, which the writer cleared beforehand.
  if (error == 0) return "the system gave no reason";
  const char* text = std::strerror(error);
  if (text == nullptr || std::strncmp(text, "Unknown error", 13) == 0) {
    return "system error number " + std::to_string(error);
  }
  return text;
}

std::string ReasonIn(Language language, const std::string& reason) {
  return language == Language::German ? "\"" + reason + "\"" : reason;
}

SafeWriteResult WriteFileSafely(const std::string& path, std::string_view bytes,
                                const FileSystemCalls& calls) {
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = TemporaryPath(path);
    errno = 0;
    // O_EXCL makes the open fail if the name exists, even as a symbolic link, so another file is
    // never overwritten.
    fd = calls.Open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already in use is worth another try; other errors end at once, and so does the
    // hundredth name in use.
    if (fd < 0 && (errno != EEXIST || attempt + 1 == TemporaryNameAttempts)) {
      return Failed(path, WriteStep::Create, SystemReason(errno));
    }
  }
  // From here on every failure removes the temporary file; the first reason is told.
  const auto abandon = [&](WriteStep step, const std::string& reason, bool open) {
    // The reason was turned into text before this runs, so errno changes made by Close or Remove
    // do not reach it.
    if (open) calls.Close(fd);
    calls.Remove(temporary.c_str());
    return Failed(path, step, reason);
  };

  std::size_t done = 0;
  // A write may take only part: if 4096 of 10000 bytes go, the next call offers the remaining
  // 5904. Empty input skips the loop and produces an empty file.
  while (done < bytes.size()) {
    errno = 0;
    const ssize_t n = calls.Write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return abandon(WriteStep::Write, SystemReason(errno), true);
    if (n == 0) return abandon(WriteStep::Write, NothingWritten, true);
    done += static_cast<std::size_t>(n);
  }
  errno = 0;
  // Must precede the rename, or a crash could leave the final name on a file whose contents never
  // reached the disk.
  if (calls.Sync(fd) != 0) return abandon(WriteStep::Sync, SystemReason(errno), true);
  errno = 0;
  // A failed close leaves the descriptor closed (Linux), so it is not closed again.
  if (calls.Close(fd) != 0) return abandon(WriteStep::Close, SystemReason(errno), false);
  errno = 0;
  if (calls.Rename(temporary.c_str(), path.c_str()) != 0) {
    return abandon(WriteStep::Rename, SystemReason(errno), false);
  }
  errno = 0;
  if (calls.SyncFolder(FolderOf(path).c_str()) != 0 && errno != EINVAL) {
    // Uses Failed and not abandon, because after the rename no temporary name is left to remove.
    return Failed(path, WriteStep::SyncFolder, SystemReason(errno));
  }
  return SafeWriteResult{};
}

void FailWritesBeyondTheFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }
