#include "platform/clock.hpp"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace varnik::platform {
namespace {

class SystemClock final : public ClockSource {
 public:
  std::uint64_t nowMs() override {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  LocalDateTime localNow() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    LocalDateTime d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    d.dayOfWeek = tm.tm_wday;
    d.isDst = tm.tm_isdst > 0;
    return d;
  }
  void sleepMs(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

SystemClock systemClock;
std::atomic<ClockSource*> current{&systemClock};

}  // namespace

ClockSource& clock() { return *current.load(std::memory_order_acquire); }

ClockSource* setClock(ClockSource* source) {
  ClockSource* previous = current.exchange(source != nullptr ? source : &systemClock);
  return previous == &systemClock ? nullptr : previous;
}

}  // namespace varnik::platform
