#include "platform/automation/bus_loop.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/automation/bus_values.hpp"

namespace varnik::platform::automation {

namespace {

// The bus thread marks itself, so that a message reference given back anywhere else is seen.
thread_local bool busThread = false;
std::atomic<std::size_t> offBusThreadReleases{0};

}  // namespace

bool onBusThread() { return busThread; }

sd_bus_message* unrefMessageOnBusThread(sd_bus_message* m) {
  if (!busThread) offBusThreadReleases.fetch_add(1);
  return sd_bus_message_unref(m);
}

std::size_t BusLoop::messagesReleasedOffBusThread() { return offBusThreadReleases.load(); }

std::uint64_t monotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + ts.tv_nsec / 1000;
}

// ---- Waker

Waker::Waker() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!fd_) throw std::runtime_error("eventfd failed");
}

void Waker::wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(fd_.get(), &one, sizeof one);
}

void Waker::drain() {
  std::uint64_t count;
  [[maybe_unused]] ssize_t n = ::read(fd_.get(), &count, sizeof count);
}

// ---- BusLoop

void BusLoop::open(const char* address) {
  int r;
  if (address != nullptr && *address != '\0') {
    r = sd_bus_new(bus_.out());
    if (r >= 0) r = sd_bus_set_address(bus_.get(), address);
    if (r >= 0) r = sd_bus_set_bus_client(bus_.get(), 1);
    if (r >= 0) r = sd_bus_start(bus_.get());
  } else {
    r = sd_bus_open_user(bus_.out());
  }
  if (r < 0) {
    bus_.reset();
    throw std::runtime_error(busFailure("cannot connect to the session bus", r));
  }
}

void BusLoop::post(Task task) {
  bool wake;
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(task));
    wake = sleeping_.exchange(false);
  }
  if (wake) waker_.wake();  // else it is awake: it runs the queue before it waits again
}

void BusLoop::runQueue() {
  for (;;) {
    Task task;
    {
      std::lock_guard lock(queueMutex_);
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task(bus_.get());
  }
}

// sd_bus_process runs until it has nothing more to do, and then again only once poll saw the
// connection ready or sd-bus's own time-out came (a message it holds already, a track to
// dispatch, a reply's time-out, as sd-bus tells through sd_bus_get_timeout): a wake-up
// through the Waker alone, such as an apartment's reply, reads nothing from the bus.
void BusLoop::run(Owner& owner) {
  busThread = true;
  bool busDue = true;
  while (!owner.finished()) {
    if (!lost_ && busDue) {
      const int r = sd_bus_process(bus_.get(), nullptr);
      if (r < 0) {
        // The bus went away: nobody can reach the objects any more.
        std::fprintf(stderr, "varnik-server: %s\n", busFailure("bus connection lost", r).c_str());
        lost_ = true;
        owner.connectionLost(r);
      }
      if (r > 0) {
        runQueue();  // replies and events are not held back by a stream of incoming calls
        continue;
      }
    }
    runQueue();
    if (timerAt_ != 0 && monotonicUs() >= timerAt_) {
      timerAt_ = 0;
      owner.timerDue();
    }
    if (owner.finished()) break;
    {
      std::lock_guard lock(queueMutex_);
      if (!queue_.empty()) {
        busDue = true;
        continue;
      }
      sleeping_.store(true);
    }
    busDue = pollOnce();
    sleeping_.store(false);
    runQueue();  // what woke it through the Waker goes out before the bus is read again
  }
  runQueue();
  if (bus_ && !lost_) sd_bus_flush(bus_.get());
}

// Waits for the connection, sd-bus's time-out, the timer or the Waker; true when
// sd_bus_process is due.
bool BusLoop::pollOnce() {
  pollfd fds[2] = {{waker_.fd(), POLLIN, 0}, {-1, 0, 0}};
  int n = 1;
  std::uint64_t until = timerAt_ != 0 ? timerAt_ : UINT64_MAX;
  if (!lost_) {
    fds[1].fd = sd_bus_get_fd(bus_.get());
    fds[1].events = static_cast<short>(sd_bus_get_events(bus_.get()));
    n = 2;
    std::uint64_t busUntil = 0;
    if (sd_bus_get_timeout(bus_.get(), &busUntil) >= 0) until = std::min(until, busUntil);
  }
  int timeoutMs = -1;
  if (until != UINT64_MAX) {
    const std::uint64_t now = monotonicUs();
    timeoutMs = until > now ? static_cast<int>((until - now + 999) / 1000) : 0;
  }
  const int ready = ::poll(fds, n, timeoutMs);
  if (ready > 0 && (fds[0].revents & POLLIN) != 0) waker_.drain();
  // Timed out, interrupted, or the connection is ready (or failed).
  return ready <= 0 || fds[1].revents != 0;
}

}  // namespace varnik::platform::automation
