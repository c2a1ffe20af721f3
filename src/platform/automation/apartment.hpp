// An apartment: one thread of its own with a queue of calls, so one object's calls run one at
// a time in the order they arrived while other objects' apartments run at the same time.
// Nothing runs nested inside a call: the thread installs no message loop, so a member that
// pumps messages (a script between rows) runs nothing; what it needs from outside, a
// cancellation, reaches it as an atomic flag set by an immediate member.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace varnik::platform::automation {

class Apartment {
 public:
  using Task = std::function<void()>;

  Apartment();
  // Runs what is queued, then ends the thread. Never called on the apartment's own thread
  // (nor is join): that ends the process, as its thread could not run on.
  ~Apartment();
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;

  // Queues a call; false once the apartment is finishing.
  bool post(Task task);
  // Queues `last` after everything queued and ends the thread after it; later posts are
  // refused. Returns at once.
  void finish(Task last = nullptr);
  // Waits until the thread has ended.
  void join();
  bool onApartmentThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void run();
  void wakeUp();

  std::mutex mutex_;
  std::deque<Task> tasks_;
  bool finishing_ = false;
  bool waiting_ = false;                  // the thread waits for a task; under mutex_
  std::atomic<std::uint32_t> asleep_{0};  // what it sleeps on: 1 until a post wakes it
  std::thread thread_;
};

}  // namespace varnik::platform::automation
