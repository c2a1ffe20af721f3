// The varnik_sim program run as a child process: its standard input one of a script's (/dev/null,
// a pipe at its end) or a terminal, its output read back. Every wait is bounded.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace varnik::sim::testing {

class SimProgram {
 public:
  enum class Input { DevNull, EndedPipe, Terminal };

  SimProgram(const std::vector<std::string>& args, Input input = Input::DevNull) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    int in = -1, in_writer = -1;
    if (input == Input::DevNull) {
      in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    } else if (input == Input::EndedPipe) {
      int p[2];
      if (::pipe2(p, O_CLOEXEC) != 0) return;
      in = p[0];
      in_writer = p[1];
    } else {
      terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (terminal_ < 0 || ::grantpt(terminal_) != 0 || ::unlockpt(terminal_) != 0) return;
      in = ::open(::ptsname(terminal_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    std::vector<char*> argv;
    const std::string path = VARNIK_SIM_PATH;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in, STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(err[1], STDERR_FILENO);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in);
    if (in_writer >= 0) ::close(in_writer);  // the input is at its end at once
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~SimProgram() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {out_, err_, terminal_})
      if (fd >= 0) ::close(fd);
  }
  SimProgram(const SimProgram&) = delete;
  SimProgram& operator=(const SimProgram&) = delete;

  // The next line of standard output (without its end), empty after `timeout`.
  std::string line(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    while (out_buf_.find('\n') == std::string::npos && fill(out_, out_buf_, timeout)) {
    }
    const std::size_t nl = out_buf_.find('\n');
    if (nl == std::string::npos) return {};
    std::string l = out_buf_.substr(0, nl);
    out_buf_.erase(0, nl + 1);
    return l;
  }
  // The value after "tcp 127.0.0.1:" / "pty " of the first lines.
  std::uint16_t tcp_port() {
    const std::string l = line();
    return l.rfind("tcp 127.0.0.1:", 0) == 0 ? static_cast<std::uint16_t>(std::stoi(l.substr(14))) : 0;
  }
  std::string pty_path() {
    const std::string l = line();
    return l.rfind("pty ", 0) == 0 ? l.substr(4) : std::string();
  }

  // Waits up to `timeout` for the program to end; its exit status (-1: killed by a signal),
  // nullopt while it runs.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
      int st = 0;
      if (::waitpid(pid_, &st, WNOHANG) == pid_) {
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        break;
      }
      if (std::chrono::steady_clock::now() >= end) break;
      ::usleep(10 * 1000);
    }
    return status_;
  }
  // Everything the program wrote (after it has ended).
  std::string all_output() {
    while (fill(out_, out_buf_, std::chrono::milliseconds(2000))) {
    }
    return std::exchange(out_buf_, {});
  }
  std::string all_errors() {
    std::string e;
    while (fill(err_, e, std::chrono::milliseconds(2000))) {
    }
    return e;
  }
  void signal(int sig) { ::kill(pid_, sig); }
  // The terminal's other side (Input::Terminal).
  bool type(const std::string& bytes) {
    return ::write(terminal_, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  }

 private:
  // Appends what `fd` has within `timeout`; false at its end or after the time-out.
  static bool fill(int fd, std::string& buf, std::chrono::milliseconds timeout) {
    pollfd p{fd, POLLIN, 0};
    if (fd < 0 || ::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char b[4096];
    const ssize_t n = ::read(fd, b, sizeof b);
    if (n <= 0) return false;
    buf.append(b, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1, err_ = -1, terminal_ = -1;
  std::string out_buf_;
  std::optional<int> status_;
};

}  // namespace varnik::sim::testing
