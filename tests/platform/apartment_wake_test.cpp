// An apartment that has gone idle is woken by the next post, whichever thread posts and however
// the post falls against the thread going to sleep: no call is left waiting in the queue.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "platform/automation/apartment.hpp"

namespace varnik::platform::automation {
namespace {

TEST(ApartmentWake, EveryCallPostedToAnIdleApartmentRunsInTheOrderOfItsPoster) {
  constexpr int kCalls = 2000;
  Apartment apartment;
  std::vector<int> ran[2];
  std::atomic<int> done{0};
  // Each poster waits for its call before the next, so the apartment goes idle between calls
  // and each post meets it asleep, going to sleep or still busy with the other poster's call.
  const auto poster = [&](int which) {
    for (int i = 0; i < kCalls; ++i) {
      std::promise<void> finished;
      ASSERT_TRUE(apartment.post([&, which, i] {
        ran[which].push_back(i);
        finished.set_value();
      }));
      finished.get_future().wait();
    }
    ++done;
  };
  std::thread first(poster, 0), second(poster, 1);
  first.join();
  second.join();
  EXPECT_EQ(done.load(), 2);
  for (const std::vector<int>& calls : ran) {
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(kCalls));
    for (int i = 0; i < kCalls; ++i) EXPECT_EQ(calls[i], i);
  }
}

}  // namespace
}  // namespace varnik::platform::automation
