// The raw exchange: caller-made bytes out, an answer with a 4-byte header (bytes 2 and 3
// the payload length) back, against the simulator's raw mode over both transports.
#include <gtest/gtest.h>

#include "device_rig.hpp"

namespace varnik::device::testing {
namespace {

using sim::codec::raw_frame;

class RawExchange : public ::testing::TestWithParam<Transport> {
 protected:
  RawExchange() : rig(GetParam(), TPacketFormat::protocol_Type2) {}
  void SetUp() override { ASSERT_EQ(rig.open(), 0); }
  DeviceRig rig;
};

TEST_P(RawExchange, AnswerEndsAsItsHeaderSays) {
  struct Case {
    const char* name;
    std::string answer;
    std::string output;  // the header in hex, then the bytes from index 4 on
  };
  const Case cases[] = {
      // The first 0x00 after the payload ends the answer.
      {"ClosingZero", raw_frame(0xAB, 0xCD, "hello") + std::string("\0tail", 5),
       "abcd0005hello" + std::string(1, '\0')},
      // A zero inside the payload does not end it.
      {"ZeroInPayload", raw_frame(0x01, 0x02, std::string("a\0b", 3)) + std::string(1, '\0'),
       "01020003a" + std::string("\0b\0", 3)},
      // Length 0 ends the answer with its fourth byte.
      {"EmptyPayload", raw_frame(0x12, 0x34, "") + "more", "12340000"},
      // Without a closing zero the silence after the payload ends it.
      {"NoClosingZero", raw_frame(0x01, 0x02, "abc"), "01020003abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig.sim().clear_records();
    rig.sim().set_raw_answer(c.answer);
    ASSERT_TRUE(rig.dev().exchange_Raw(bytes({0x24, 0x01, 0x02})));
    EXPECT_EQ(rig.code(), 0);
    EXPECT_EQ(rig.dev().ansiTextOutput(), c.output);
    ASSERT_TRUE(rig.sim().wait_for_raw_requests(1, std::chrono::seconds(2)));
    EXPECT_EQ(rig.sim().raw_requests()[0], bytes({0x24, 0x01, 0x02}));
  }
}

// An answer that never comes, or stops short of what its header announced, is a time-out.
TEST_P(RawExchange, MissingOrShortAnswerIsATimeOut) {
  rig.sim().set_raw_answer("");
  EXPECT_FALSE(rig.dev().exchange_Raw(bytes({0x24})));
  EXPECT_EQ(rig.code(), -6);
  EXPECT_TRUE(rig.dev().ansiTextOutput().empty());

  rig.sim().set_raw_answer(raw_frame(0x01, 0x02, "abcdef").substr(0, 6));
  EXPECT_FALSE(rig.dev().exchange_Raw(bytes({0x24})));
  EXPECT_EQ(rig.code(), -6);
  EXPECT_EQ(rig.dev().ansiTextOutput(), "01020006ab");  // what came is kept
}

TEST_P(RawExchange, SendOnlyWritesTheBytes) {
  rig.sim().set_raw_answer("");
  ASSERT_TRUE(rig.dev().send_Raw("PRINT\n"));
  EXPECT_EQ(rig.code(), 0);
  ASSERT_TRUE(rig.sim().wait_for_raw_requests(1, std::chrono::seconds(2)));
  EXPECT_EQ(rig.sim().raw_requests()[0], "PRINT\n");
}

TEST_P(RawExchange, NothingToSendIsRefused) {
  EXPECT_FALSE(rig.dev().exchange_Raw(""));
  EXPECT_EQ(rig.code(), -9);
  EXPECT_FALSE(rig.dev().send_Raw(""));
  EXPECT_EQ(rig.code(), -9);
}

INSTANTIATE_TEST_SUITE_P(Transports, RawExchange, ::testing::Values(Transport::Tcp, Transport::Pty),
                         [](const auto& info) { return std::string(transportName(info.param)); });

}  // namespace
}  // namespace varnik::device::testing
