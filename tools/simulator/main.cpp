// varnik_sim: runs the device simulator on a loopback TCP port and/or a pseudo-terminal.
//
//   varnik_sim [--tcp PORT] [--pty] [--format type1|type2] [--device NAME] [--no-stdin]
//
// With --device (type2) the device answers the device-information command 90 with that name
// and sample information fields, as a model of that name does.
// Prints one line per transport ("tcp 127.0.0.1:PORT", "pty /dev/pts/N"), then serves until
// SIGINT or SIGTERM, or until standard input closes (unless --no-stdin is given, for runs
// whose standard input is /dev/null).
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "simulator/simulator.hpp"

namespace {

volatile sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

int usage() {
  std::fprintf(stderr, "usage: varnik_sim [--tcp PORT] [--pty] [--format type1|type2] [--device NAME] [--no-stdin]\n");
  return 2;
}

// True while standard input is open; consumes what arrives on it.
bool stdin_open() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (::poll(&p, 1, 100) <= 0) return true;  // nothing, or interrupted by a signal
  if (p.revents & POLLNVAL) return false;
  char buf[256];
  const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  return n > 0 || (n < 0 && errno == EINTR);
}

}  // namespace

int main(int argc, char** argv) {
  using varnik::sim::Format;
  int tcp_port = -1;
  bool pty = false, watch_stdin = true;
  std::string device;
  Format format = Format::Type1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--tcp" && i + 1 < argc) {
      char* end = nullptr;
      const long v = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || v < 0 || v > 65535) return usage();
      tcp_port = static_cast<int>(v);
    } else if (a == "--pty") {
      pty = true;
    } else if (a == "--format" && i + 1 < argc) {
      const std::string f = argv[++i];
      if (f == "type1")
        format = Format::Type1;
      else if (f == "type2")
        format = Format::Type2;
      else
        return usage();
    } else if (a == "--device" && i + 1 < argc) {
      device = argv[++i];
    } else if (a == "--no-stdin") {
      watch_stdin = false;
    } else {
      return usage();
    }
  }
  if (tcp_port < 0 && !pty) return usage();

  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);

  try {
    varnik::sim::Simulator sim(format);
    if (!device.empty())
      sim.set_handler([device](std::uint16_t cmd, const std::string&) -> varnik::sim::Reply {
        if (cmd != 90) return varnik::sim::type2_fields(0);
        return varnik::sim::type2_fields(0, {device, "1.00", "01.12.2026", "10:30", "ABCD", "SW1", "SN000123", "FM000456"});
      });
    if (tcp_port >= 0) std::printf("tcp 127.0.0.1:%u\n", unsigned(sim.listen_tcp(static_cast<std::uint16_t>(tcp_port))));
    if (pty) std::printf("pty %s\n", sim.open_pty().c_str());
    std::fflush(stdout);
    while (!g_stop) {
      if (watch_stdin) {
        if (!stdin_open()) break;
      } else {
        ::usleep(100 * 1000);
      }
    }
    sim.stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "varnik_sim: %s\n", e.what());
    return 1;
  }
  return 0;
}
