// A message loop installed on the calling thread for the object's lifetime, with one task
// that counts and posts itself again: `runs` tells how often waiting code pumped it.
#pragma once

#include <functional>

#include "platform/message_loop.hpp"

namespace varnik::testing {

class CountingLoop {
 public:
  CountingLoop() {
    platform::installMessageLoop(&loop);
    task_ = [this] {
      ++runs;
      loop.post(task_);
    };
    loop.post(task_);
  }
  ~CountingLoop() { platform::installMessageLoop(nullptr); }
  CountingLoop(const CountingLoop&) = delete;
  CountingLoop& operator=(const CountingLoop&) = delete;

  platform::MessageLoop loop;
  int runs = 0;

 private:
  std::function<void()> task_;
};

}  // namespace varnik::testing
