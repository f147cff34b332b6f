// SafeFile: every file the programs write goes to disk whole or not at all. The bytes
// are written from memory to a new file of a temporary name in the same folder with
// write(2) (there is no stream buffer left to flush), synced to the disk with fsync(2)
// and closed, and only then renamed onto the file's name; the folder is synced last, so
// that the new name is on the disk too when the write is reported done. Each step's
// result is checked here; when one up to the rename fails the temporary file is removed,
// a file that had the name before stays as it was, and the caller gets the file's name
// and the system's reason.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "terminal/Language.hpp"

// The system calls the writer makes (POSIX open, write, fsync, close, rename, unlink,
// with their results and errno; SyncFolder opens a folder, fsyncs and closes it). A test
// hands in its own to make any step fail.
struct FileSystemCalls {
  std::function<int(const char* path, int flags, mode_t mode)> Open;
  std::function<ssize_t(int fd, const void* bytes, size_t size)> Write;
  std::function<int(int fd)> Sync;
  std::function<int(int fd)> Close;
  std::function<int(const char* from, const char* to)> Rename;
  std::function<int(const char* path)> Remove;
  std::function<int(const char* folder)> SyncFolder;
};
// The calls of the running system.
const FileSystemCalls& SystemFileCalls();

// The steps of a write, in their order; the temporary file exists from Create to Rename.
// A failed SyncFolder leaves the whole new file under its name (it cannot be taken back:
// the earlier file is gone), but the write is not reported done, since a crash of the
// machine could still lose the name. A file system that cannot sync a folder at all
// (EINVAL) does not fail the write.
enum class WriteStep { None, Create, Write, Sync, Close, Rename, SyncFolder };

struct SafeWriteResult {
  bool Ok = true;
  WriteStep FailedStep = WriteStep::None;
  std::string Reason;   // the system's reason for the failed step (strerror); empty when Ok
  std::string Message;  // "The file \"<path>\" could not be written: <Reason>."; empty when Ok
};

// Writes bytes to the file at path (created, or replaced as a whole; a symbolic link of
// that name is replaced, not followed). The temporary file is ".<name>.<pid>-<n>.tmp"
// beside it (the name cut to 64 bytes), created with mode 0666 less the umask, as the
// final file would be.
SafeWriteResult WriteFileSafely(const std::string& path, std::string_view bytes,
                                const FileSystemCalls& calls = SystemFileCalls());

// The system's text for an error number; never empty and never "Unknown error ...".
std::string SystemReason(int error);
// A reason of the system or of a library, which is English, as it follows the text of a
// message in the session's language: as it is in English; after German text in quotes,
// so that it reads as a quotation.
std::string ReasonIn(Language language, const std::string& reason);

// Makes a write beyond the process's file size limit (ulimit -f) fail with EFBIG ("File
// too large"), told like any other failed write, instead of ending the process by
// SIGXFSZ with a temporary file left half written. Called once at a program's start.
void FailWritesBeyondTheFileSizeLimit();
