// Child processes: started with posix_spawn from an argument vector (never through a
// shell), watched and ended through a pidfd, so a pid that the system has already handed to
// another process is never signalled.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.hpp"

namespace varnik::platform {

// Splits a command line into arguments by the rules Windows programs read their command
// line with: blanks and tabs separate arguments; a double quote begins or ends a part in
// which blanks are kept; inside such a part two double quotes stand for one; 2n
// backslashes before a double quote stand for n backslashes and the quote keeps its role,
// 2n+1 stand for n backslashes and a literal double quote; other backslashes are literal.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

class Process {
 public:
  Process() = default;
  // Closes the pidfd; a child that still runs keeps running and is reaped once it ends.
  ~Process();
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Starts `program` (looked up on PATH when it holds no "/") with `arguments` after it, in
  // `folder` (the current folder when empty), in a process group of its own, with default
  // signal handling and no descriptor but standard input, output and error. 0 on success,
  // else the errno of the failure (the program's own exec failure included).
  int start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder);

  bool started() const { return pidfd_.valid(); }
  pid_t pid() const { return pid_; }
  int pidfd() const { return pidfd_.get(); }

  // Waits up to `timeoutMs` (negative: without limit) for the end; true once it has ended.
  bool wait(int timeoutMs);
  // The exit status once it has ended: the exit code, or 128 + the signal that ended it.
  int exitCode() const { return exitCode_; }
  bool ended() const { return ended_; }

  // Kills the process through its pidfd and reaps it; then closes the pidfd. True when all
  // three steps succeeded.
  bool terminate();

 private:
  void release();

  pid_t pid_ = -1;
  UniqueFd pidfd_;
  bool ended_ = false;
  int exitCode_ = -1;
};

}  // namespace varnik::platform
