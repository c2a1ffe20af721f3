#include "legacy/automation/last_error.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "common/errors/error_catalogue.hpp"

namespace varnik::legacy::automation {

TEST(LegacyLastError, StoresTheCodeWithItsEnglishText) {
  SetLastErrorAndMessage(0);
  EXPECT_EQ(lastError().code, 0);
  EXPECT_EQ(lastError().message, u"No error");
  SetLastErrorAndMessage(-123456789);
  EXPECT_EQ(lastError().code, -123456789);
  EXPECT_EQ(lastError().message, common::get_ErrorText(-123456789, 1));
}

// Objects in different apartments set it at once; a reader always sees a code with its own text.
TEST(LegacyLastError, CodeAndMessageStayAPairAcrossThreads) {
  const std::u16string zero = common::get_ErrorText(0, 1);
  const std::u16string other = common::get_ErrorText(-1, 1);
  // Before the first call the pair is 0 with no text; start from a stored pair.
  SetLastErrorAndMessage(0);
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([t] {
      for (int i = 0; i < 2000; ++i) SetLastErrorAndMessage((i + t) % 2 == 0 ? 0 : -1);
    });
  for (int i = 0; i < 2000; ++i) {
    const LastError e = lastError();
    EXPECT_EQ(e.message, e.code == 0 ? zero : other);
  }
  for (auto& w : writers) w.join();
}

}  // namespace varnik::legacy::automation
