// The bus thread's loop. It owns the connection and the queue of work that other threads (the
// apartments, the server's owner) post to the bus thread, and the Waker through which a post
// wakes the thread from its wait. The loop alternates: sd_bus_process while it has something
// to do, the queue, and a wait in poll for the connection, sd-bus's own time-out, a post or a
// timer of its owner. Everything here but post() runs on the bus thread.
#pragma once

#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/automation/bus_handles.hpp"
#include "platform/file_io.hpp"

namespace varnik::platform::automation {

// Whether the calling thread is a bus thread (one that runs BusLoop::run).
bool onBusThread();

// A message reference that the server keeps (a call waiting for its reply, a reply or signal
// being built): released on the bus thread only, and a release anywhere else is counted
// (BusLoop::messagesReleasedOffBusThread).
sd_bus_message* unrefMessageOnBusThread(sd_bus_message* m);
using BusMessage = BusHandle<sd_bus_message, sd_bus_message_ref, unrefMessageOnBusThread>;

// Microseconds of CLOCK_MONOTONIC, the clock of sd-bus's time-outs.
std::uint64_t monotonicUs();

// An eventfd that one thread writes to wake another from poll.
class Waker {
 public:
  Waker();  // throws std::runtime_error when there is no eventfd
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;

  int fd() const { return fd_.get(); }
  void wake();
  // Reads what the wake-ups wrote, once poll saw the fd ready.
  void drain();

 private:
  UniqueFd fd_;
};

class BusLoop {
 public:
  using Task = std::function<void(sd_bus*)>;

  // What the loop asks of the one who runs it, on the bus thread.
  class Owner {
   public:
    virtual ~Owner() = default;
    // The loop ends once this holds (checked after each round of work).
    virtual bool finished() = 0;
    // The connection failed (r: the sd-bus result); the loop goes on without it.
    virtual void connectionLost(int r) = 0;
    // The time given to setTimer came.
    virtual void timerDue() = 0;
  };

  BusLoop() = default;
  BusLoop(const BusLoop&) = delete;
  BusLoop& operator=(const BusLoop&) = delete;

  // Connects to `address` as a bus client, or to the session bus when it is empty. Throws
  // std::runtime_error with the reason.
  void open(const char* address);
  sd_bus* bus() const { return bus_.get(); }
  bool connectionLost() const { return lost_; }

  // Queues `task` for the bus thread and wakes it when it waits; any thread.
  void post(Task task);

  // Serves until the owner is finished, then runs what is still queued and sends what the
  // connection holds.
  void run(Owner& owner);
  // Closes the connection, once the owner has given back what it held of it.
  void close() { bus_.reset(); }
  // When to call the owner's timerDue (CLOCK_MONOTONIC µs); 0: never.
  void setTimer(std::uint64_t atUs) { timerAt_ = atUs; }

  static std::size_t messagesReleasedOffBusThread();

 private:
  void runQueue();
  bool pollOnce();

  ConnectionHandle bus_;
  bool lost_ = false;
  Waker waker_;

  std::mutex queueMutex_;
  std::deque<Task> queue_;
  // The bus thread waits in poll (or is about to): only then does a post wake it through the
  // Waker. Set under queueMutex_ once the queue was seen empty; cleared by the post that wakes
  // it and by the bus thread when poll returns.
  std::atomic<bool> sleeping_{false};
  std::uint64_t timerAt_ = 0;
};

}  // namespace varnik::platform::automation
