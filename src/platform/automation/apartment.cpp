#include "platform/automation/apartment.hpp"

#include <exception>
#include <utility>

namespace varnik::platform::automation {

// The thread sleeps on an atomic word of its own (std::atomic wait/notify) rather than a
// condition variable: waking from one, it would take the queue's lock back marked as
// contended, and its next unlock would cost a system call for nobody.

Apartment::Apartment() : thread_([this] { run(); }) {}

Apartment::~Apartment() {
  finish();
  join();
}

bool Apartment::post(Task task) {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    if (finishing_) return false;
    tasks_.push_back(std::move(task));
    wake = std::exchange(waiting_, false);
  }
  if (wake) wakeUp();
  return true;
}

void Apartment::finish(Task last) {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    if (finishing_) return;
    if (last) tasks_.push_back(std::move(last));
    finishing_ = true;
    wake = std::exchange(waiting_, false);
  }
  if (wake) wakeUp();
}

// Only the post that found the thread waiting wakes it, after the queue's lock is given back.
void Apartment::wakeUp() {
  asleep_.store(0, std::memory_order_release);
  asleep_.notify_one();
}

void Apartment::join() {
  // A task that ended or joined its own apartment would leave the thread running on a
  // destroyed queue: the owner of an apartment never hands it to the apartment's tasks.
  if (onApartmentThread()) std::terminate();
  if (thread_.joinable()) thread_.join();
}

void Apartment::run() {
  for (;;) {
    std::unique_lock lock(mutex_);
    if (tasks_.empty()) {
      if (finishing_) break;
      // Marked under the lock, so that the next post sees it and wakes the thread.
      asleep_.store(1, std::memory_order_relaxed);
      waiting_ = true;
      lock.unlock();
      asleep_.wait(1, std::memory_order_acquire);  // returns once the word is no longer 1
      continue;
    }
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
  }
}

}  // namespace varnik::platform::automation
