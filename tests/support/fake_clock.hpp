// A clock for tests, installed for the object's lifetime. The local date and time are
// whatever the test sets (or gives when it makes the clock). By default sleeping advances
// its monotonic time at once and is recorded, so time-outs are tested fast; with
// Monotonic::real it keeps the real monotonic time and really sleeps, for tests whose
// exchanges and their time-outs run as usual but whose texts made from the local time
// are compared exactly.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.hpp"

namespace varnik::testing {

class FakeClock : public platform::ClockSource {
 public:
  enum class Monotonic { fake, real };

  FakeClock() : previous_(platform::setClock(this)) {}
  explicit FakeClock(const platform::LocalDateTime& local, Monotonic monotonic = Monotonic::fake)
      : real_(monotonic == Monotonic::real), local_(local), previous_(platform::setClock(this)) {}
  ~FakeClock() override { platform::setClock(previous_); }
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  std::uint64_t nowMs() override {
    if (real_) {
      return std::uint64_t(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count());
    }
    std::lock_guard lock(mutex_);
    return now_;
  }
  platform::LocalDateTime localNow() override {
    std::lock_guard lock(mutex_);
    return local_;
  }
  void sleepMs(std::uint32_t ms) override {
    {
      std::lock_guard lock(mutex_);
      if (!real_) now_ += ms;
      sleeps_.push_back(ms);
    }
    if (real_) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  void setLocal(const platform::LocalDateTime& value) {
    std::lock_guard lock(mutex_);
    local_ = value;
  }
  std::vector<std::uint32_t> sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
  }
  std::uint64_t slept() const {
    std::lock_guard lock(mutex_);
    std::uint64_t total = 0;
    for (auto s : sleeps_) total += s;
    return total;
  }

 private:
  mutable std::mutex mutex_;
  const bool real_ = false;
  std::uint64_t now_ = 1000;
  platform::LocalDateTime local_{2024, 3, 5, 14, 7, 9, 123, 2, false};
  std::vector<std::uint32_t> sleeps_;
  platform::ClockSource* previous_;
};

}  // namespace varnik::testing
