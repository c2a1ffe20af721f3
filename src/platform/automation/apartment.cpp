#include "platform/automation/apartment.hpp"

namespace varnik::platform::automation {

Apartment::Apartment() : thread_([this] { run(); }) {}

Apartment::~Apartment() {
  finish();
  if (onApartmentThread()) thread_.detach();  // the last task let go of its own apartment
  else join();
}

bool Apartment::post(Task task) {
  std::lock_guard lock(mutex_);
  if (finishing_) return false;
  tasks_.push_back(std::move(task));
  wake_.notify_one();
  return true;
}

void Apartment::finish(Task last) {
  {
    std::lock_guard lock(mutex_);
    if (finishing_) return;
    if (last) tasks_.push_back(std::move(last));
    finishing_ = true;
  }
  wake_.notify_one();
}

void Apartment::join() {
  if (thread_.joinable() && !onApartmentThread()) thread_.join();
}

void Apartment::run() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return finishing_ || !tasks_.empty(); });
      if (tasks_.empty()) break;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace varnik::platform::automation
