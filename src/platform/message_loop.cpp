#include "platform/message_loop.hpp"

namespace varnik::platform {

void MessageLoop::post(Task task) {
  // Notified under the lock: once the loop has seen the task it may end and be destroyed, and
  // the poster must not touch it after that.
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  wake_.notify_one();
}

bool MessageLoop::takeOne(Task& task) {
  std::lock_guard lock(mutex_);
  if (tasks_.empty()) return false;
  task = std::move(tasks_.front());
  tasks_.pop_front();
  return true;
}

void MessageLoop::run() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return quit_ || !tasks_.empty(); });
      if (quit_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void MessageLoop::processMessages() {
  // Only what is pending now: a task that posts again does not keep the caller here.
  std::size_t pending;
  {
    std::lock_guard lock(mutex_);
    pending = tasks_.size();
  }
  Task task;
  while (pending-- > 0 && !quitting() && takeOne(task)) task();
}

void MessageLoop::quit() {
  std::lock_guard lock(mutex_);
  quit_ = true;
  wake_.notify_all();
}

bool MessageLoop::quitting() const {
  std::lock_guard lock(mutex_);
  return quit_;
}

namespace {
thread_local MessageLoop* installed = nullptr;
}

void installMessageLoop(MessageLoop* loop) { installed = loop; }
MessageLoop* installedMessageLoop() { return installed; }
void processMessages() {
  if (MessageLoop* loop = installed) loop->processMessages();
}

}  // namespace varnik::platform
