// Files at the level of the system, for every layer: the owner of a file descriptor, a write
// that writes everything, an append under the file's process-wide lock, the read of a whole
// file and the replacement of a whole file through a temporary file and rename(). The other
// modules open, write and close files through these and keep no loops of their own.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

namespace varnik::platform {

// Owns one file descriptor and closes it when it goes. Moves, never copies.
class UniqueFd {
 public:
  UniqueFd() noexcept = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const noexcept { return fd_; }
  bool valid() const noexcept { return fd_ >= 0; }
  explicit operator bool() const noexcept { return valid(); }
  // Gives the descriptor up without closing it.
  int release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the descriptor held (errno stays as it was) and takes `fd`.
  void reset(int fd = -1) noexcept;
  // Closes now; false when the system reports a failure of the close (errno tells it; a
  // delayed write error of the file shows here). An interrupted close counts as done: Linux
  // has released the descriptor by then. Without a descriptor true.
  bool close() noexcept;

 private:
  int fd_ = -1;
};

// Writes all of `bytes`, going on after short writes and interrupted calls. False when the
// system refuses a write (errno tells why; what was written before stays written).
bool writeAll(int fd, std::string_view bytes);

// Opens the file at `path` (UTF-8) for appending, creating it with mode 0644 less the umask
// when it is missing; `extraFlags` are added to the open flags (O_NOFOLLOW, for one).
UniqueFd openForAppend(const std::string& path, int extraFlags = 0);

// Appends `bytes` whole to the file at `path` under the file's lock of lockFile (taken here),
// creating the file when it is missing. False when it cannot be opened or written (errno).
bool appendToFile(const std::string& path, std::string_view bytes, int extraFlags = 0);
// The same for a caller that already holds the file's lock: `held` is that lock.
bool appendToFile(const std::unique_lock<std::mutex>& held, const std::string& path, std::string_view bytes,
                  int extraFlags = 0);

// Reads what is left of the open file `fd` into `bytes` (which is emptied first), going on
// after interrupted calls; false when a read fails (errno).
bool readAll(int fd, std::string& bytes);

// Reads a whole regular file; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes);

// Writes `bytes` to `path` through a fresh temporary file in the same folder and rename(),
// so readers see either the old or the new file whole. False on any failure (the old file
// is then unchanged, and errno tells the failure).
bool writeFileAtomically(const std::string& path, std::string_view bytes);

// Removes what writeFileAtomically leaves when the process dies between creating its
// temporary file and the rename: regular files named "<file>.tmp" followed by six letters or
// digits, last written longer than `minAge` ago (a younger one may still be in use), in
// `folder` (UTF-8) and, when `recursive`, its sub-folders. With `target` given, only the
// temporary files of that file name go. The number of files removed; a folder that cannot be
// read is skipped.
std::size_t removeStaleTemporaryFiles(const std::string& folder, std::chrono::seconds minAge, bool recursive,
                                      std::string_view target = {});

}  // namespace varnik::platform
