#include "platform/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/file_lock.hpp"

namespace varnik::platform {

void UniqueFd::reset(int fd) noexcept {
  if (fd_ >= 0 && fd_ != fd) {
    const int saved = errno;
    ::close(fd_);
    errno = saved;
  }
  fd_ = fd;
}

bool UniqueFd::close() noexcept {
  if (fd_ < 0) return true;
  const int fd = release();
  return ::close(fd) == 0 || errno == EINTR;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

UniqueFd openForAppend(const std::string& path, int extraFlags) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | extraFlags, 0644);
  } while (fd < 0 && errno == EINTR);
  return UniqueFd(fd);
}

bool appendToFile(const std::unique_lock<std::mutex>&, const std::string& path, std::string_view bytes,
                  int extraFlags) {
  UniqueFd fd = openForAppend(path, extraFlags);
  if (!fd) return false;
  const bool written = writeAll(fd.get(), bytes);
  const int why = errno;
  const bool closed = fd.close();
  if (!written) errno = why;
  return written && closed;
}

bool appendToFile(const std::string& path, std::string_view bytes, int extraFlags) {
  const auto lock = lockFile(path);
  return appendToFile(lock, path, bytes, extraFlags);
}

bool readAll(int fd, std::string& bytes) {
  bytes.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

bool readWholeFile(const std::string& path, std::string& bytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  bytes = std::move(ss).str();
  return !in.bad();
}

namespace {

// The process's file-creation mask, read without changing it: umask() can only be read by
// setting it, and objects write files on threads of their own, so two interleaved
// set-and-restore pairs could leave the mask at 0 for good. The kernel shows it in
// /proc/self/status; where that line is missing the usual 022 is assumed.
mode_t currentUmask() {
  std::FILE* f = std::fopen("/proc/self/status", "re");
  mode_t mask = 022;
  if (f == nullptr) return mask;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    unsigned value = 0;
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = static_cast<mode_t>(value & 0777);
      break;
    }
  }
  std::fclose(f);
  return mask;
}

// The temporary file of an atomic write: the file's name, this suffix and mkstemp's six
// letters or digits.
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempRandom = 6;

bool isTemporaryOf(std::string_view name, std::string_view target) {
  const std::size_t tail = kTempSuffix.size() + kTempRandom;
  if (name.size() <= tail) return false;
  const std::string_view file = name.substr(0, name.size() - tail);
  if (!target.empty() && file != target) return false;
  if (name.substr(file.size(), kTempSuffix.size()) != kTempSuffix) return false;
  for (char c : name.substr(name.size() - kTempRandom))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::size_t removeStaleTemporaryFiles(const std::string& folder, std::chrono::seconds minAge, bool recursive,
                                      std::string_view target) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return 0;
  const auto now = fs::file_time_type::clock::now();
  std::size_t removed = 0;
  for (const fs::directory_entry& entry : it) {
    // Links are never followed: only what lies in the folder itself counts.
    const fs::file_status status = entry.symlink_status(ec);
    if (ec) continue;
    if (fs::is_directory(status)) {
      if (recursive) removed += removeStaleTemporaryFiles(entry.path().string(), minAge, recursive, target);
      continue;
    }
    if (!fs::is_regular_file(status) || !isTemporaryOf(entry.path().filename().string(), target)) continue;
    const auto written = fs::last_write_time(entry.path(), ec);
    if (ec || now - written < minAge) continue;
    if (fs::remove(entry.path(), ec)) ++removed;
  }
  return removed;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes) {
  std::string tmpl = path + std::string(kTempSuffix) + std::string(kTempRandom, 'X');
  UniqueFd fd(mkostemp(tmpl.data(), O_CLOEXEC));
  if (!fd) return false;
  bool ok = writeAll(fd.get(), bytes);
  // Keep the mode an existing file had; a new file gets the usual 0644 less the umask.
  if (ok) {
    mode_t mode = 0644 & ~currentUmask();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
    ok = ::fchmod(fd.get(), mode) == 0;
  }
  if (ok) ok = ::fsync(fd.get()) == 0;
  if (!fd.close()) ok = false;
  if (ok) ok = std::rename(tmpl.c_str(), path.c_str()) == 0;
  if (!ok) {
    // The caller may tell why (a full disk, a file-size limit): the clean-up keeps errno.
    const int why = errno;
    ::unlink(tmpl.c_str());
    errno = why;
  }
  return ok;
}

}  // namespace varnik::platform
