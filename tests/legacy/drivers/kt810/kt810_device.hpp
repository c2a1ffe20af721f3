// A KT810 driver on a pseudo-terminal played by the device simulator, and a way to call any
// of its command methods with its inputs and outputs as two lists.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "legacy/drivers/kt810/kt810_fbh.hpp"
#include "legacy/drivers/legacy_rig.hpp"
#include "support/pty_pair.hpp"
#include "simulator/simulator.hpp"

namespace varnik::legacy::kt810test {

using Strings = std::vector<std::string>;

// Status bytes of a device with nothing to report (bit 7 of every byte is reserved).
inline const std::string kQuietStatus(6, '\x80');

class Kt810Device {
 public:
  // Each device takes its own port number, so that tests never share a port name.
  explicit Kt810Device(int port) : env_(("VARNIK_COM" + std::to_string(port)).c_str(), sim.open_pty()) {
    sim.set_handler([this](std::uint16_t, const std::string&) {
      std::lock_guard lock(mutex_);
      return sim::Reply(answer_, status_);
    });
    driver = std::make_unique<TKT810_FBH>(port, 115200);
    auto& c = con();
    c.INIT_TIMEOUTS(0, 0, 40, 0, 2000);  // one read of the port waits 40 ms at most
    c.EXIT_BYTIMEVAR = 300;              // and a missing answer is given up after 300 ms
    c.set_REPEAT_COUNT(1);
    EXPECT_EQ(c.Open(), 0);
    // The first command of a connector is preceded by a status request; have it done.
    std::string s[6];
    EXPECT_EQ(driver->command_74_0_1(s[0], s[1], s[2], s[3], s[4], s[5]), 0);
    sim.clear_records();
  }

  // The port closes before the simulator goes, and the simulator's thread ends before the
  // answer it copies from goes.
  ~Kt810Device() {
    driver.reset();
    sim.stop();
  }

  TConnector& con() { return *driver->SERIAL_CONNECTION; }

  // What the device answers from now on.
  void reply(std::string data, std::string status = kQuietStatus) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(data);
    status_ = std::move(status);
  }
  // The device answers nothing at all.
  void silent() { sim.set_persistent_fault(sim::Fault::silence()); }

  // The data fields of the requests received since the last call, command by command.
  std::vector<std::pair<int, std::string>> requests() { return legacy::testing::takeRequests(sim); }

  sim::Simulator sim{sim::Format::Type1};

 private:
  varnik::testing::ScopedEnv env_;
  std::mutex mutex_;
  std::string answer_;
  std::string status_ = kQuietStatus;

 public:
  std::unique_ptr<TKT810_FBH> driver;
};

// The parameters of a method: which are outputs, and each one's place among its kind.
template <class... A>
struct Params {
  static constexpr std::array<bool, sizeof...(A) + 1> isOut{std::is_same_v<A, std::string&>..., false};
  static constexpr std::size_t outputs = (std::size_t{0} + ... + std::size_t(std::is_same_v<A, std::string&>));
  static constexpr std::size_t slot(std::size_t k) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < k; ++i) n += isOut[i] == isOut[k];
    return n;
  }
};

// Calls a command method with `in` for its inputs and `out` (resized to its outputs) for its
// outputs, whatever their order among the parameters.
template <class... A, std::size_t... I>
int callWith(TKT810_FBH& d, int (TKT810_FBH::*m)(A...), const Strings& in, Strings& out, std::index_sequence<I...>) {
  using P = Params<A...>;
  out.assign(P::outputs, "(untouched)");
  Strings inputs = in;
  inputs.resize(sizeof...(A) - P::outputs);
  auto arg = [&](auto isOutput, std::size_t n) -> std::string& {
    if constexpr (decltype(isOutput)::value)
      return out[n];
    else
      return inputs[n];
  };
  (void)arg;  // methods without parameters
  return (d.*m)(arg(std::bool_constant<P::isOut[I]>{}, P::slot(I))...);
}

template <class... A>
int callWith(TKT810_FBH& d, int (TKT810_FBH::*m)(A...), const Strings& in, Strings& out) {
  return callWith(d, m, in, out, std::index_sequence_for<A...>{});
}

// A method by name and as something to call.
struct Method {
  const char* name;
  int (*call)(TKT810_FBH&, const Strings&, Strings&);
};

#define KT810_METHOD(m)                                                                                             \
  ::varnik::legacy::kt810test::Method {                                                                             \
#m, [](::varnik::legacy::TKT810_FBH & d, const ::varnik::legacy::kt810test::Strings& in,                        \
           ::varnik::legacy::kt810test::Strings&                                                                    \
               out) { return ::varnik::legacy::kt810test::callWith(d, &::varnik::legacy::TKT810_FBH::m, in, out); } \
  }

}  // namespace varnik::legacy::kt810test
