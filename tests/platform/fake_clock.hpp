// A clock for tests: sleeping advances its monotonic time at once and is recorded, and the
// local date and time are whatever the test sets (or gives when it makes the clock).
// Installed for the object's lifetime.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/clock.hpp"

namespace varnik::testing {

class FakeClock : public platform::ClockSource {
 public:
  FakeClock() : previous_(platform::setClock(this)) {}
  explicit FakeClock(const platform::LocalDateTime& local) : FakeClock() { local_ = local; }
  ~FakeClock() override { platform::setClock(previous_); }
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  std::uint64_t nowMs() override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  platform::LocalDateTime localNow() override {
    std::lock_guard lock(mutex_);
    return local_;
  }
  void sleepMs(std::uint32_t ms) override {
    std::lock_guard lock(mutex_);
    now_ += ms;
    sleeps_.push_back(ms);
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
  std::uint64_t now_ = 1000;
  platform::LocalDateTime local_{2024, 3, 5, 14, 7, 9, 123, 2, false};
  std::vector<std::uint32_t> sleeps_;
  platform::ClockSource* previous_;
};

}  // namespace varnik::testing
