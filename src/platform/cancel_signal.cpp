#include "platform/cancel_signal.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/clock.hpp"

namespace varnik::platform {

CancelSignal::CancelSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void CancelSignal::raise() noexcept {
  // The flag first: a wait that the descriptor wakes finds it set.
  raised_.store(true, std::memory_order_release);
  if (!fd_) return;
  const std::uint64_t one = 1;
  // A counter at its limit is still readable: a failed write changes nothing.
  [[maybe_unused]] const ssize_t n = ::write(fd_.get(), &one, sizeof one);
}

int pollUnlessRaised(pollfd& p, int timeoutMs, const CancelSignal* s) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  // A look without waiting is no wait: the signal does not take part.
  const bool waits = timeoutMs != 0;
  pollfd set[2] = {{p.fd, p.events, 0}, {waits ? pollFd(s) : -1, POLLIN, 0}};
  p.revents = 0;
  for (;;) {
    if (waits && raised(s)) break;
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      wait = spent >= timeoutMs ? 0 : static_cast<int>(timeoutMs - spent);
    }
    const int r = ::poll(set, 2, wait);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (waits && (set[1].revents != 0 || raised(s))) break;
    if (r == 0) return 0;
    p.revents = set[0].revents;
    return 1;
  }
  errno = ECANCELED;
  return -1;
}

bool sleepUnlessRaised(const CancelSignal* s, std::uint32_t ms) {
  if (s == nullptr) {
    sleepFor(ms);
    return true;
  }
  constexpr std::uint32_t kStepMs = 20;
  while (ms > 0) {
    if (raised(s)) return false;
    const std::uint32_t step = std::min(ms, kStepMs);
    sleepFor(step);
    ms -= step;
  }
  return !raised(s);
}

}  // namespace varnik::platform
