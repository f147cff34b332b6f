// ScratchFolder: a fresh folder of one test program, removed with everything in it at the end.
// SmallFileSystem: a small tmpfs (64 KiB) mounted over a folder for the tests of full and read-only
// disks; where mounting is not permitted (not root, no capability) Mounted() is false
// and Why() tells the system's reason, so that the test can skip with it.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

class ScratchFolder {
 public:
  // prefix names the test program, so that two programs testing at once stay apart.
  explicit ScratchFolder(const std::string& prefix) {
    path_ = std::filesystem::temp_directory_path() /
            (prefix + std::to_string(getpid()) + "-" + std::to_string(++count_));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  static inline int count_ = 0;
};

class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::filesystem::path& where) : path_(where) {
    std::filesystem::create_directories(path_);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  bool MakeReadOnly() {
    return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
  }
  // Fills the file system up to its last byte.
  void Fill() {
    std::FILE* f = std::fopen((path_ / "filler").c_str(), "wb");
    if (f == nullptr) return;
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
    }
    std::fclose(f);
    f = std::fopen((path_ / "filler").c_str(), "ab");
    while (f != nullptr && std::fputc('x', f) != EOF && std::fflush(f) == 0) {
    }
    if (f != nullptr) std::fclose(f);
  }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string why_;
};

