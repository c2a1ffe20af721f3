// Runs a call that waits without a time limit on another thread, raises its cancel signal once
// it waits, and expects it back within five seconds with true (it saw the cancel).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include "platform/cancel_signal.hpp"

namespace varnik::testing {

// `unblock` frees a call that goes on waiting after the signal, so that the test ends.
inline void expectEndsWhenRaised(platform::CancelSignal& signal, const std::function<bool()>& call,
                                 const std::function<void()>& unblock) {
  using namespace std::chrono_literals;
  std::future<bool> done = std::async(std::launch::async, call);
  if (done.wait_for(200ms) != std::future_status::timeout) {
    ADD_FAILURE() << "the call does not wait";
  } else {
    signal.raise();
    if (done.wait_for(5s) != std::future_status::ready) {
      ADD_FAILURE() << "the wait goes on after the signal";
      unblock();
    }
  }
  EXPECT_TRUE(done.get());
}

}  // namespace varnik::testing
