// A signal that one thread raises to end the waits of another at once: a wait polls the
// signal's descriptor (an eventfd) next to its own, and a loop between waits asks raised().
// Once raised it stays raised (the eventfd is never read, so every later poll sees it); it is
// raised from any thread, any number of times, without a lock.
#pragma once

#include <poll.h>

#include <atomic>
#include <cstdint>

#include "platform/file_io.hpp"

namespace varnik::platform {

class CancelSignal {
 public:
  CancelSignal();
  CancelSignal(const CancelSignal&) = delete;
  CancelSignal& operator=(const CancelSignal&) = delete;

  void raise() noexcept;
  bool raised() const noexcept { return raised_.load(std::memory_order_acquire); }
  // The descriptor a wait polls for POLLIN; -1 (which poll passes over) when the system gave
  // none, and then only raised() tells.
  int fd() const noexcept { return fd_.get(); }

 private:
  UniqueFd fd_;
  std::atomic<bool> raised_{false};
};

// The descriptor of a signal that may be absent, for a poll set: -1 (passed over) without one.
inline int pollFd(const CancelSignal* s) noexcept { return s != nullptr ? s->fd() : -1; }
inline bool raised(const CancelSignal* s) noexcept { return s != nullptr && s->raised(); }

// Polls one descriptor for p.events together with the signal, up to timeoutMs (-1: no limit;
// an interrupted poll goes on with the time left): 1 when something came (p.revents), 0 on
// time-out, -1 with errno on an error, ECANCELED once the signal is raised. A look without
// waiting (timeoutMs 0) only asks the descriptor.
int pollUnlessRaised(pollfd& p, int timeoutMs, const CancelSignal* s);

// Sleeps ms milliseconds through the process clock (see clock.hpp), with a signal in short
// steps that end early once it is raised; false when it was.
bool sleepUnlessRaised(const CancelSignal* s, std::uint32_t ms);

}  // namespace varnik::platform
