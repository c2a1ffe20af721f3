#include "platform/automation/apartment.hpp"

#include <exception>

namespace varnik::platform::automation {

Apartment::Apartment() : thread_([this] { run(); }) {}

Apartment::~Apartment() {
  finish();
  join();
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
  // A task that ended or joined its own apartment would leave the thread running on a
  // destroyed queue: the owner of an apartment never hands it to the apartment's tasks.
  if (onApartmentThread()) std::terminate();
  if (thread_.joinable()) thread_.join();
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
