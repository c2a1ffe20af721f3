/*
 * Runs a child through three stages: start() spawns it and opens a pidfd, wait() polls that
 * descriptor and collects the exit status, and terminate() kills, collects and closes. Both of the
 * latter go through reap(), which is where the exit status is decoded. When a Process lets go of a
 * child not known to have ended, release() moves the pidfd to a shared, locked list that each
 * later release() sweeps. The command line splitter stands apart and keeps no state.
 */
#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <utility>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

extern char** environ;

namespace varnik::platform {

namespace {

int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

int pidfdKill(int pidfd) { return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0)); }

// Reaps the child behind `pidfd` when it has ended; true when it is gone (also when another
// part of the process has already reaped it).
bool reap(int pidfd, bool block, int* exitCode) {
  // Zeroed because waitid with WNOHANG also returns 0 when the child has not ended; si_pid still
  // being 0 is what tells the two cases apart.
  siginfo_t info{};
  for (;;) {
    const int r =
        ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &info, WEXITED | (block ? 0 : WNOHANG));
    if (r == 0) break;
    if (errno == EINTR) continue;
    return errno == ECHILD;
  }
  if (info.si_pid == 0) return false;  // still running
  // An exit with code 3 gives 3; a death by SIGKILL (9) gives 137. The ECHILD return above leaves
  // the caller's value as it was.
  if (exitCode != nullptr) *exitCode = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
  return true;
}

// Children whose Process object went while they still ran: reaped at the next chance, so
// they do not stay behind as zombies.
struct Orphans {
  std::mutex mutex;
  std::vector<UniqueFd> pidfds;

  void adopt(UniqueFd pidfd) {
    std::lock_guard lock(mutex);
    pidfds.push_back(std::move(pidfd));
  }
  void sweep() {
    std::lock_guard lock(mutex);
    // Does not block on a running child, so holding the lock here is brief; erasing an entry also
    // gives up its descriptor.
    std::erase_if(pidfds, [](const UniqueFd& fd) { return reap(fd.get(), false, nullptr); });
  }
};

Orphans& orphans() {
  static Orphans o;
  return o;
}

// Everything the child is set up with, released on every path.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  int error = 0;

  explicit SpawnSetup(const std::string& folder) {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Blocked and ignored signals survive exec, so both the mask and the dispositions are reset
    // for the child.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    error =
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 means a new group whose id is the child's own pid.
    if (error == 0) error = posix_spawnattr_setpgroup(&attributes, 0);
    if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &none);
    if (error == 0) error = posix_spawnattr_setsigdefault(&attributes, &all);
    if (error == 0 && !folder.empty()) error = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

// A program path with a "/" is taken from the caller's current folder, not from the
// child's new one.
std::string absoluteProgram(const std::string& program) {
  // A bare name stays as it is, so that start() can search PATH for it; "tools/run" called from
  // /srv becomes "/srv/tools/run".
  if (program.find('/') == std::string::npos || program.front() == '/') return program;
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return program;
  return std::string(cwd) + "/" + program;
}

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i == line.size()) break;
    std::string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || !blank(line[i]))) {
      if (line[i] == '\\') {
        // Three backslashes and a quote give one backslash and a literal quote. With two, one
        // backslash is added and the quote is left for the next round, where it opens or closes a
        // quoted part.
        std::size_t n = 0;
        while (i < line.size() && line[i] == '\\') ++n, ++i;
        if (i < line.size() && line[i] == '"') {
          argument.append(n / 2, '\\');
          if (n % 2 == 1) {
            argument.push_back('"');
            ++i;
          }
        } else {
          argument.append(n, '\\');
        }
      } else if (line[i] == '"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          argument.push_back('"');
          i += 2;
        } else {
          // Quotes toggle in mid-argument without splitting it: a"b c"d becomes "ab cd", and a
          // lone "" yields an empty argument. An unclosed quote runs to the end of the line.
          quoted = !quoted;
          ++i;
        }
      } else {
        argument.push_back(line[i++]);
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

Process::~Process() { release(); }

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      pidfd_(std::move(other.pidfd_)),
      ended_(std::exchange(other.ended_, false)),
      exitCode_(std::exchange(other.exitCode_, -1)) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    // Must come before the members are overwritten, or the child held so far would lose its only
    // pidfd and never be reaped.
    release();
    pid_ = std::exchange(other.pid_, -1);
    pidfd_ = std::move(other.pidfd_);
    ended_ = std::exchange(other.ended_, false);
    exitCode_ = std::exchange(other.exitCode_, -1);
  }
  return *this;
}

void Process::release() {
  // A child that has ended but was never waited for also lands here, and the sweep below collects
  // it in the same call.
  if (pidfd_ && !ended_) orphans().adopt(std::move(pidfd_));
  pidfd_.reset();
  pid_ = -1;
  orphans().sweep();
}

int Process::start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder) {
  release();
  ended_ = false;
  exitCode_ = -1;
  if (program.empty()) return ENOENT;
  const std::string path = absoluteProgram(program);
  std::vector<char*> argv;
  // The child sees the program name as the caller gave it, while the resolved path is what gets
  // executed. The pointers borrow the callers' strings, which outlive the spawn call.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  SpawnSetup setup(folder);
  if (setup.error != 0) return setup.error;
  pid_t pid = -1;
  const bool search = path.find('/') == std::string::npos;
  const int error = search ? posix_spawnp(&pid, path.c_str(), &setup.actions, &setup.attributes, argv.data(), environ)
                           : posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  if (error != 0) return error;
  // Our own child that nobody has reaped yet: its pid cannot have been reused.
  const int fd = pidfdOpen(pid);
  if (fd < 0) {
    // Saved first, since kill and waitpid may overwrite errno. Without a pidfd the child could not
    // be watched, so it is ended and start() fails.
    const int openError = errno;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return openError;
  }
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  pid_ = pid;
  pidfd_.reset(fd);
  return 0;
}

bool Process::wait(int timeoutMs) {
  if (!pidfd_) return false;
  if (ended_) return true;
  // A pidfd polls readable once its process ends. A negative time-out skips the poll and lets the
  // blocking reap do the waiting.
  if (timeoutMs >= 0) {
    pollfd p{pidfd_.get(), POLLIN, 0};
    int r;
    do {
      r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r <= 0) return false;
  }
  ended_ = reap(pidfd_.get(), true, &exitCode_);
  return ended_;
}

bool Process::terminate() {
  if (!pidfd_) return false;
  // A process already reaped cannot be ended again: that step fails.
  const bool killed = !ended_ && pidfdKill(pidfd_.get()) == 0;
  // Blocks only if the kill was delivered; otherwise waiting could last as long as the child runs.
  const bool gone = ended_ || reap(pidfd_.get(), killed, &exitCode_);
  if (!gone) {
    release();  // still running: reaped later
    return false;
  }
  ended_ = true;
  const bool closed = pidfd_.close();
  // False for a child that wait() had already reaped, although its pidfd is closed here all the
  // same.
  return killed && closed;
}

}  // namespace varnik::platform
