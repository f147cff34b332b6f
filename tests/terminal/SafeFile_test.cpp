// The safe file writer: a file is written whole or not at all. Every step is made to
// fail through the writer's system calls, and a real small file system is filled up
// and made read-only; each failure names the file and the system's reason and leaves
// neither a file under the final name nor a temporary file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "terminal/SafeFile.hpp"
#include "tests/SmallFileSystem.hpp"

namespace fs = std::filesystem;

namespace {

// Writes files with WriteFileSafely and then looks at the reported result, the bytes under the
// final name and the names left in the folder. The writer makes its system calls through a
// FileSystemCalls table, so a test starts from the real calls and replaces single entries to fail,
// shorten or record a step. The rename divides the outcomes: a failure up to and including it
// leaves an earlier file as it was, while a failed folder sync after it leaves the new file in
// place. Other tests provoke real failures with a size limit, awkward paths and a small mounted
// file system.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lists hidden names too, which matters because the writer's temporary names begin with a dot. The
// set gives a fixed order, whereas a directory is read in no particular one.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

struct Scratch : ScratchFolder {
  Scratch() : ScratchFolder("moon-safefile-") {}
};

// The system's calls with one step made to fail with an error number.
FileSystemCalls FailingAt(WriteStep step, int error) {
  // The other steps stay real, so a failure at a late step happens with a temporary file actually
  // on the disk to clean up.
  FileSystemCalls calls = SystemFileCalls();
  // Generic because the calls differ in return type: write gives ssize_t, the others int. The
  // error number is captured by value, since the lambda is used after this function has returned.
  const auto fail = [error](auto result) {
    errno = error;
    return result;
  };
  switch (step) {
    case WriteStep::Create:
      calls.Open = [fail](const char*, int, mode_t) { return fail(-1); };
      break;
    case WriteStep::Write:
      // The first write takes some bytes, as a disk that fills up midway does.
      calls.Write = [fail, first = true](int fd, const void* bytes, size_t size) mutable {
        // Half of the first request is written, and the next call fails. A one-byte request fails
        // at once, because half of it would be zero bytes, which is a different kind of failure.
        if (first && size > 1) {
          first = false;
          return ::write(fd, bytes, size / 2);
        }
        return fail(static_cast<ssize_t>(-1));
      };
      break;
    case WriteStep::Sync:
      calls.Sync = [fail](int) { return fail(-1); };
      break;
    case WriteStep::Close:
      calls.Close = [fail](int fd) {
        ::close(fd);
        // The descriptor has really been closed by now, so the simulated failure leaks none. errno
        // is set after that call, which could otherwise overwrite it.
        return fail(-1);
      };
      break;
    case WriteStep::Rename:
      calls.Rename = [fail](const char*, const char*) { return fail(-1); };
      break;
    case WriteStep::SyncFolder:
      calls.SyncFolder = [fail](const char*) { return fail(-1); };
      break;
    case WriteStep::None:
      break;
  }
  return calls;
}

// The CR LF line ends would reveal any translation of line ends when the bytes are compared.
const std::string Report = "Two topocentric observations of moon, 5/3/2009, 20.00 UT\r\n"
                           "measured geocentric distance of the moon: rMoon = 60.20 rE\r\n";

TEST(WriteFileSafely, WritesTheBytesAndLeavesNoTemporaryFile) {
  Scratch scratch;
  const fs::path file = scratch.Path() / "Kiel+Windhoek(4)35200920.00UT.txt";
  // This write leaves a file behind, so that the next one has to replace an existing file.
  const SafeWriteResult first = WriteFileSafely(file, "an older and longer text");
  ASSERT_TRUE(first.Ok) << first.Message;
  const SafeWriteResult result = WriteFileSafely(file, Report);
  EXPECT_TRUE(result.Ok);
  EXPECT_EQ(result.FailedStep, WriteStep::None);
  EXPECT_EQ(result.Reason, "");
  EXPECT_EQ(result.Message, "");
  EXPECT_EQ(Bytes(file), Report);
  EXPECT_EQ(Names(scratch.Path()), std::set<std::string>{file.filename()});
  // Mode 0666 less the umask, as a file made by fopen has.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With a umask of 022 this is 0644. The permissions belong to the temporary file that was
  // renamed, so it has to be created with the ordinary mode and not a private one.
  EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(0666 & ~mask));
  // An empty text gives an empty file.
  EXPECT_TRUE(WriteFileSafely(file, "").Ok);
  EXPECT_EQ(fs::file_size(file), 0u);
}

TEST(WriteFileSafely, EachFailedStepNamesTheFileAndTheReasonAndLeavesNothing) {
  struct Case {
    const char* name;
    WriteStep step;
    int error;
    std::string reason;
  };
  // The last two rows cover error numbers without a usable system text: 0 gets a sentence of its
  // own, and an unknown number is quoted as it is.
  const Case cases[] = {
      {"read-only folder", WriteStep::Create, EROFS, "Read-only file system"},
      {"no permission", WriteStep::Create, EACCES, "Permission denied"},
      {"full disk", WriteStep::Write, ENOSPC, "No space left on device"},
      {"quota", WriteStep::Write, EDQUOT, "Disk quota exceeded"},
      {"sync", WriteStep::Sync, EIO, "Input/output error"},
      {"full disk seen at sync", WriteStep::Sync, ENOSPC, "No space left on device"},
      {"close", WriteStep::Close, EIO, "Input/output error"},
      {"rename", WriteStep::Rename, EXDEV, "Invalid cross-device link"},
      {"no reason given", WriteStep::Sync, 0, "the system gave no reason"},
      {"an error number the system has no text for", WriteStep::Rename, 4242,
       "system error number 4242"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each failure runs twice, because cleaning up after a new file and preserving an old one are
    // separate promises.
    for (const bool existing : {false, true}) {
      SCOPED_TRACE(existing ? "over an existing file" : "new file");
      Scratch scratch;
      const fs::path file = scratch.Path() / "report.txt";
      // The stream is a temporary object, so it is flushed and closed at the end of this
      // statement, before the writer starts.
      if (existing) std::ofstream(file, std::ios::binary) << "the earlier report";
      const SafeWriteResult result = WriteFileSafely(file, Report, FailingAt(c.step, c.error));
      EXPECT_FALSE(result.Ok);
      EXPECT_EQ(result.FailedStep, c.step);
      EXPECT_EQ(result.Reason, c.reason);
      EXPECT_EQ(result.Message,
                "The file \"" + file.string() + "\" could not be written: " + c.reason + ".");
      if (existing) {
        EXPECT_EQ(Bytes(file), "the earlier report");
        // The exact set of names catches a leftover temporary file, which comparing the bytes
        // would miss.
        EXPECT_EQ(Names(scratch.Path()), std::set<std::string>{"report.txt"});
      } else {
        EXPECT_TRUE(Names(scratch.Path()).empty());
      }
    }
  }
}

// The folder is synced after the rename, so that the new name is on the disk when the
// write is reported done; a folder sync that fails is told, and the whole new file stays.
TEST(WriteFileSafely, TheFolderIsSyncedAfterTheRename) {
  Scratch scratch;
  const std::string folder = scratch.Path().string();
  struct Case {
    const char* name;
    std::string path;          // the file written
    std::string syncedFolder;  // the folder synced
  };
  const Case cases[] = {
      {"a path with its folder", folder + "/report.txt", folder},
      {"a name in the current folder", "report.txt", "."},
  };
  const fs::path current = fs::current_path();
  // The second case names a file without a folder, so the working directory must be the scratch
  // folder. It is put back after the loop.
  fs::current_path(scratch.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> steps;
    FileSystemCalls calls = SystemFileCalls();
    // A second set of the real calls for the recording lambdas to pass on to; calling through the
    // replaced entries would recurse without end.
    const FileSystemCalls system = SystemFileCalls();
    // The target is recorded but not the source, as the temporary name is the writer's own choice.
    calls.Rename = [&](const char* from, const char* to) {
      steps.push_back(std::string("rename to ") + to);
      return system.Rename(from, to);
    };
    calls.SyncFolder = [&](const char* synced) {
      steps.push_back(std::string("sync folder ") + synced);
      return system.SyncFolder(synced);
    };
    const SafeWriteResult result = WriteFileSafely(c.path, Report, calls);
    EXPECT_TRUE(result.Ok) << result.Message;
    // Comparing the whole list checks the order and also that each step happens once. A bare file
    // name has an empty parent path, for which "." must be synced.
    EXPECT_EQ(steps, (std::vector<std::string>{"rename to " + c.path, "sync folder " + c.syncedFolder}));
    EXPECT_EQ(Bytes(scratch.Path() / "report.txt"), Report);
  }
  fs::current_path(current);

  struct Failure {
    const char* name;
    int error;
    std::string reason;  // empty: the write is done
  };
  // EINVAL is how a file system says that it cannot sync folders, so the write counts as done; the
  // other two errors are reported.
  const Failure failures[] = {
      {"input/output error", EIO, "Input/output error"},
      {"no room for the folder's change", ENOSPC, "No space left on device"},
      {"a file system that cannot sync folders", EINVAL, ""},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    const fs::path file = scratch.Path() / "report.txt";
    // Puts the earlier text back for each case, so that finding the new bytes afterwards proves
    // the replacement took place.
    std::ofstream(file, std::ios::binary) << "the earlier report";
    const SafeWriteResult result = WriteFileSafely(file, Report, FailingAt(WriteStep::SyncFolder, f.error));
    EXPECT_EQ(result.Ok, f.reason.empty());
    EXPECT_EQ(result.FailedStep, f.reason.empty() ? WriteStep::None : WriteStep::SyncFolder);
    EXPECT_EQ(result.Reason, f.reason);
    if (!f.reason.empty()) {
      EXPECT_EQ(result.Message,
                "The file \"" + file.string() + "\" could not be written: " + f.reason + ".");
    }
    // Contrary to a failure before the rename, the new report is expected here even when the
    // result is not Ok.
    EXPECT_EQ(Bytes(file), Report);
    EXPECT_EQ(Names(scratch.Path()), std::set<std::string>{"report.txt"});
  }
}

// Under a file size limit (ulimit -f) a write beyond it fails with its reason and leaves
// nothing, instead of the signal ending the process. Run in a child, whose limit and
// signal setting end with it; the child reports the result through a pipe.
TEST(WriteFileSafely, AWriteBeyondTheFileSizeLimitFailsAndLeavesNothing) {
  Scratch scratch;
  const fs::path file = scratch.Path() / "report.txt";
  std::ofstream(file, std::ios::binary) << "the earlier report";
  struct Case {
    const char* name;
    std::size_t size;
    std::string reason;  // empty: written
  };
  // The limit set in the child is 4096 bytes: 1000 fits, while 5000 crosses it after some bytes
  // could already have been written.
  const Case cases[] = {
      {"within the limit", 1000, ""},
      {"beyond the limit", 5000, "File too large"},
      {"far beyond the limit", 1 << 20, "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it neither runs on into the remaining tests nor flushes
    // output buffers copied from the parent.
    if (child == 0) {
      ::close(pipeEnds[0]);
      // Must come before the write, because the default action of the signal for an exceeded file
      // size ends the process.
      FailWritesBeyondTheFileSizeLimit();
      const rlimit limit{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const SafeWriteResult result = WriteFileSafely(file, std::string(c.size, 'r'));
      // An empty text stands for success, so the parent needs nothing but the message to tell the
      // outcomes apart.
      const std::string told = result.Ok ? std::string() : result.Message;
      ssize_t ignored = ::write(pipeEnds[1], told.data(), told.size());
      (void)ignored;
      ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string told;
    char buffer[512];
    // Reads until end of file, which arrives once no process holds the writing end. The parent has
    // closed its own copy just before; otherwise this loop would wait for ever.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) told.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Tells a normal exit from death by a signal, which is the very outcome that must not happen.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(told, c.reason.empty() ? std::string()
                                     : "The file \"" + file.string() + "\" could not be written: " +
                                           c.reason + ".");
    EXPECT_EQ(Bytes(file), c.reason.empty() ? std::string(c.size, 'r') : std::string("the earlier report"));
    EXPECT_EQ(Names(scratch.Path()), std::set<std::string>{"report.txt"});
    // A successful case has replaced the file, so the earlier report is restored for the next one.
    std::ofstream(file, std::ios::binary) << "the earlier report";
  }
}

TEST(WriteFileSafely, ShortAndInterruptedWritesAreContinued) {
  Scratch scratch;
  const fs::path file = scratch.Path() / "report.txt";
  FileSystemCalls calls = SystemFileCalls();
  int interruptions = 0;
  calls.Write = [&interruptions](int fd, const void* bytes, size_t size) -> ssize_t {
    // Calls 0, 2, 4 and so on are interrupted before writing anything; the odd ones take at most
    // seven bytes. The writer has to repeat the former and go on from the right offset after the
    // latter.
    if (interruptions++ % 2 == 0) {
      errno = EINTR;
      return -1;
    }
    return ::write(fd, bytes, size < 7 ? size : 7);  // seven bytes at a time
  };
  const SafeWriteResult result = WriteFileSafely(file, Report, calls);
  EXPECT_TRUE(result.Ok) << result.Message;
  EXPECT_EQ(Bytes(file), Report);
  // The report has 118 bytes, so seven at a time needs 17 writes, each after an interruption: 34
  // calls. The lower bound shows that the replaced call was really used.
  EXPECT_GT(interruptions, 20);
}

TEST(WriteFileSafely, AWriteThatTakesNothingIsAFailure) {
  Scratch scratch;
  const fs::path file = scratch.Path() / "report.txt";
  FileSystemCalls calls = SystemFileCalls();
  calls.Write = [](int, const void*, size_t) -> ssize_t {
    // With errno 0 the system offers no explanation, so the reason must be the writer's own.
    // Treating a result of 0 as progress would repeat the call without end.
    errno = 0;
    return 0;
  };
  const SafeWriteResult result = WriteFileSafely(file, Report, calls);
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Reason, "the file system took no more bytes");
  EXPECT_TRUE(Names(scratch.Path()).empty());
}

TEST(WriteFileSafely, ATemporaryNameTakenAlreadyIsSkipped) {
  Scratch scratch;
  const fs::path file = scratch.Path() / "report.txt";
  FileSystemCalls calls = SystemFileCalls();
  std::set<std::string> tried;
  calls.Open = [&tried](const char* path, int flags, mode_t mode) {
    tried.insert(path);
    // The set grows only with a new name, so trying the same one again would never get past this
    // point. The first two names are reported as taken and the third is opened.
    if (tried.size() < 3) {
      errno = EEXIST;
      return -1;
    }
    return ::open(path, flags, mode);
  };
  const SafeWriteResult result = WriteFileSafely(file, Report, calls);
  EXPECT_TRUE(result.Ok) << result.Message;
  EXPECT_EQ(tried.size(), 3u);
  for (const std::string& path : tried) {
    // The temporary file must lie in the target's folder, since a rename cannot cross from one
    // file system to another.
    EXPECT_EQ(fs::path(path).parent_path(), scratch.Path());
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // name begins with this prefix.
    EXPECT_EQ(fs::path(path).filename().string().rfind(".report.txt.", 0), 0u) << path;
  }
  EXPECT_EQ(Bytes(file), Report);
  EXPECT_EQ(Names(scratch.Path()), std::set<std::string>{"report.txt"});
}

TEST(WriteFileSafely, FoldersAndNamesThatCannotBeUsed) {
  Scratch scratch;
  std::ofstream(scratch.Path() / "plain-file") << "x";
  fs::create_directory(scratch.Path() / "a-folder");
  // Writing through this link would fail for lack of space, so success shows that the rename
  // replaced the link itself.
  fs::create_symlink("/dev/full", scratch.Path() / "link");
  struct Case {
    const char* name;
    fs::path path;
    std::string reason;  // empty: written
  };
  // The failures come from different steps: a bad parent folder already stops the temporary file
  // from being made, whereas an existing folder of that name is met when the file is renamed onto
  // it.
  const Case cases[] = {
      {"below a regular file", scratch.Path() / "plain-file" / "r.txt", "Not a directory"},
      {"missing folder", scratch.Path() / "no" / "r.txt", "No such file or directory"},
      {"name too long", scratch.Path() / std::string(300, 'K'), "File name too long"},
      // The temporary name keeps 64 bytes of the name, so a name of 255 bytes still fits.
      {"longest name", scratch.Path() / std::string(255, 'K'), ""},
      {"a folder of that name", scratch.Path() / "a-folder", "Is a directory"},
      {"a link of that name is replaced", scratch.Path() / "link", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, because the files of successful cases stay in the folder.
    const std::set<std::string> before = Names(scratch.Path());
    const SafeWriteResult result = WriteFileSafely(c.path, Report);
    EXPECT_EQ(result.Reason, c.reason);
    EXPECT_EQ(result.Ok, c.reason.empty());
    if (result.Ok) {
      EXPECT_FALSE(fs::is_symlink(c.path));
      EXPECT_EQ(Bytes(c.path), Report);
    } else {
      EXPECT_EQ(result.Message,
                "The file \"" + c.path.string() + "\" could not be written: " + c.reason + ".");
    }
    std::set<std::string> after = Names(scratch.Path());
    // The target's own name is removed from both sets, as it may be new, replaced or absent
    // depending on the case. Any other difference is a leftover.
    after.erase(c.path.filename());
    std::set<std::string> expected = before;
    expected.erase(c.path.filename());
    EXPECT_EQ(after, expected) << "a temporary file is left";
  }
}

TEST(WriteFileSafely, ARealFullDiskAndARealReadOnlyFolder) {
  Scratch scratch;
  SmallFileSystem disk(scratch.Path() / "disk");
  // Mounting needs rights that a test run may lack, so the test is skipped then and not failed.
  if (!disk.Mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here (" << disk.Why() << ")";
  const fs::path file = scratch.Path() / "disk" / "report.txt";
  const std::string big(256 * 1024, 'r');  // four times the file system

  // Too large for the file system: the write fails and nothing is left but what was there.
  SafeWriteResult result = WriteFileSafely(file, big);
  EXPECT_FALSE(result.Ok);
  // The temporary file can still be created on the small disk; the space runs out while its bytes
  // are written.
  EXPECT_EQ(result.FailedStep, WriteStep::Write);
  EXPECT_EQ(result.Message, "The file \"" + file.string() +
                                "\" could not be written: No space left on device.");
  EXPECT_TRUE(Names(file.parent_path()).empty());

  // A full file system: even a small report fails, and an earlier report stays whole.
  ASSERT_TRUE(WriteFileSafely(file, "the earlier report").Ok);
  // Done after the earlier report is stored, so the next write has to fail for lack of room with a
  // file already there to protect.
  disk.Fill();
  result = WriteFileSafely(file, Report);
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Reason, "No space left on device");
  EXPECT_EQ(Bytes(file), "the earlier report");
  // The filler is still there, and apart from the report nothing else is.
  EXPECT_EQ(Names(file.parent_path()), (std::set<std::string>{"filler", "report.txt"}));

  // Read-only: the temporary file cannot be made.
  fs::remove(file.parent_path() / "filler");
  // The filler was deleted while the disk could still be written, so a full disk can no longer be
  // the cause of the next failure.
  ASSERT_TRUE(disk.MakeReadOnly()) << std::strerror(errno);
  result = WriteFileSafely(file, Report);
  EXPECT_FALSE(result.Ok);
  // A read-only file system refuses the first step, unlike the full one, which let the writer
  // begin.
  EXPECT_EQ(result.FailedStep, WriteStep::Create);
  EXPECT_EQ(result.Reason, "Read-only file system");
  EXPECT_EQ(Bytes(file), "the earlier report");
  EXPECT_EQ(Names(file.parent_path()), std::set<std::string>{"report.txt"});
}

}  // namespace
