// An apartment runs its calls in order on its own thread, and nothing it runs may end it: a
// task that destroys its own apartment ends the process at once instead of leaving the thread
// to run on over a destroyed queue.
#include "platform/automation/apartment.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace varnik::platform::automation {
namespace {

TEST(Apartment, RunsWhatIsQueuedInOrderOnItsThreadAndThenEnds) {
  std::vector<int> order;
  std::thread::id ranOn;
  {
    Apartment apartment;
    for (int i = 0; i < 5; ++i) apartment.post([&order, i] { order.push_back(i); });
    apartment.finish([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_FALSE(apartment.post([] {}));
    apartment.join();
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(ApartmentDeathTest, ATaskThatDestroysItsOwnApartmentEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        auto* apartment = new Apartment;
        apartment->post([apartment] { delete apartment; });
        std::this_thread::sleep_for(std::chrono::seconds(2));
      },
      "");
}

}  // namespace
}  // namespace varnik::platform::automation
