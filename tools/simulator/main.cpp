// varnik_sim: runs the device simulator on a loopback TCP port and/or a pseudo-terminal, with
// the faults given on its command line; see usage() below.
//
// It serves until SIGINT or SIGTERM. When standard input is a terminal the process may read
// (not one whose foreground is another job), the end of input there (Ctrl-D) ends it as well;
// any other standard input (/dev/null, a pipe, a file: a run from a script or in the
// background) is left alone, so that such a run serves until it is signalled.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "simulator/fault_rules.hpp"
#include "simulator/simulator.hpp"

namespace {

volatile sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

constexpr const char* kUsageLine =
    "usage: varnik_sim [--tcp PORT] [--pty] [--format type1|type2] [--device NAME]\n"
    "                  [--fault RULE]... [--faults FILE] [--no-stdin]\n";

void usage(std::FILE* to) {
  std::fputs(kUsageLine, to);
  std::fputs(
      "Plays a fiscal device on a loopback TCP port and/or a pseudo-terminal. Prints one line\n"
      "per transport (\"tcp 127.0.0.1:PORT\", \"pty PATH\"), then serves until SIGINT or SIGTERM,\n"
      "or until the end of input (Ctrl-D) when standard input is a terminal.\n"
      "\n"
      "  --tcp PORT            listen on 127.0.0.1:PORT (0: any free port)\n"
      "  --pty                 serve a pseudo-terminal\n"
      "  --format type1|type2  the frame format (default type1)\n"
      "  --device NAME         (type2) answer the device-information command 90 as model NAME\n"
      "  --fault RULE          make answers fail (may be given more than once)\n"
      "  --faults FILE         the rules of FILE, one a line ('#' starts a comment line)\n"
      "  --no-stdin            never end on standard input\n"
      "  -h, --help            print this help and exit\n"
      "\n"
      "Without faults every command is executed and answered with success (type2: error code 0)\n"
      "and status bytes 80. Rules apply in the order given: a rule with times= is used up\n"
      "first, the first fitting rule without it applies to every later answer.\n"
      "\n",
      to);
  std::fputs(varnik::sim::kFaultRuleHelp, to);
}

// A wrong command line: the reason and the usage on standard error, exit status 2.
int refuse(const std::string& why) {
  std::fprintf(stderr, "varnik_sim: %s\n%sTry 'varnik_sim --help' for more.\n", why.c_str(), kUsageLine);
  return 2;
}

// Whether standard input is a terminal this process may read: reading the controlling
// terminal from a background job would stop the process.
bool reads_terminal() {
  if (!::isatty(STDIN_FILENO)) return false;
  const pid_t fg = ::tcgetpgrp(STDIN_FILENO);
  return fg < 0 || fg == ::getpgrp();
}

// Waits a little for standard input (a terminal); false at its end. Consumes what arrives.
bool terminal_open() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (::poll(&p, 1, 100) <= 0) return true;  // nothing, or interrupted by a signal
  if (p.revents & POLLNVAL) return false;
  char buf[256];
  const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  return n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN));
}

}  // namespace

int main(int argc, char** argv) {
  using varnik::sim::Format;
  int tcp_port = -1;
  bool pty = false, watch_stdin = true;
  std::string device;
  Format format = Format::Type1;
  std::vector<varnik::sim::FaultRule> rules;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw std::invalid_argument("option " + a + " needs a value");
        return argv[++i];
      };
      if (a == "-h" || a == "--help") {
        usage(stdout);
        return 0;
      } else if (a == "--tcp") {
        const std::string v = value();
        char* end = nullptr;
        errno = 0;
        const long p = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end != '\0' || errno != 0 || p < 0 || p > 65535)
          throw std::invalid_argument("--tcp " + v + ": a port is 0..65535");
        tcp_port = static_cast<int>(p);
      } else if (a == "--pty") {
        pty = true;
      } else if (a == "--format") {
        const std::string f = value();
        if (f == "type1")
          format = Format::Type1;
        else if (f == "type2")
          format = Format::Type2;
        else
          throw std::invalid_argument("--format " + f + ": type1 or type2");
      } else if (a == "--device") {
        device = value();
      } else if (a == "--fault") {
        rules.push_back(varnik::sim::parse_fault_rule(value()));
      } else if (a == "--faults") {
        for (auto& r : varnik::sim::read_fault_rules(value())) rules.push_back(std::move(r));
      } else if (a == "--no-stdin") {
        watch_stdin = false;
      } else {
        throw std::invalid_argument("unknown argument '" + a + "'");
      }
    }
    if (tcp_port < 0 && !pty) throw std::invalid_argument("give --tcp PORT, --pty or both");
  } catch (const std::exception& e) {
    return refuse(e.what());
  }

  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);

  try {
    varnik::sim::Simulator sim(format);
    varnik::sim::Handler answers;
    if (!device.empty())
      answers = [device](std::uint16_t cmd, const std::string&) -> varnik::sim::Reply {
        if (cmd != 90) return varnik::sim::type2_fields(0);
        return varnik::sim::type2_fields(
            0, {device, "1.00", "01.12.2026", "10:30", "ABCD", "SW1", "SN000123", "FM000456"});
      };
    try {
      varnik::sim::apply_fault_rules(sim, format, rules, std::move(answers));
    } catch (const std::invalid_argument& e) {
      return refuse(e.what());
    }
    if (tcp_port >= 0)
      std::printf("tcp 127.0.0.1:%u\n", unsigned(sim.listen_tcp(static_cast<std::uint16_t>(tcp_port))));
    if (pty) std::printf("pty %s\n", sim.open_pty().c_str());
    std::fflush(stdout);
    while (!g_stop) {
      if (watch_stdin && reads_terminal()) {
        if (!terminal_open()) break;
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
