// A clock for tests that keeps the real monotonic time and sleeps (exchanges and their
// time-outs run as usual) and gives a local date and time fixed by the test, so that texts
// made from it can be compared exactly.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/clock.hpp"

namespace varnik::testing {

class FixedLocalTime : public platform::ClockSource {
 public:
  explicit FixedLocalTime(const platform::LocalDateTime& local) : local_(local) {}

  std::uint64_t nowMs() override {
    return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
  }
  platform::LocalDateTime localNow() override { return local_; }
  void sleepMs(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

 private:
  platform::LocalDateTime local_;
};

}  // namespace varnik::testing
