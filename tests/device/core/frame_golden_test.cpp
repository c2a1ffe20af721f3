// Golden frames: requests built by the device component and checked byte for byte and by
// the simulator's own parser; answers given as literal bytes and parsed by the component.
#include <gtest/gtest.h>

#include "device_rig.hpp"

namespace varnik::device::testing {
namespace {

using namespace std::chrono_literals;
using P = TPacketFormat;

struct RequestCase {
  const char* name;
  P format;
  std::uint16_t command;
  std::string data;
  std::string expected;
};

const RequestCase kRequests[] = {
    {"Type1EmptyStatusCommand", P::protocol_Type1, 0x4A, "",
     bytes({0x01, 0x24, 0x20, 0x4A, 0x05, 0x30, 0x30, 0x39, 0x33, 0x03})},
    {"Type1WithData", P::protocol_Type1, 0x30, "AB",
     bytes({0x01, 0x26, 0x20, 0x30, 0x41, 0x42, 0x05, 0x30, 0x30, 0x3F, 0x3E, 0x03})},
    {"Type2EmptyStatusCommand", P::protocol_Type2, 0x4A, "",
     bytes({0x01, 0x30, 0x30, 0x32, 0x3A, 0x20, 0x30, 0x30, 0x34, 0x3A, 0x05, 0x30, 0x31, 0x3B, 0x3F, 0x03})},
    {"Type2WideCommand", P::protocol_Type2, 0x1A2F, "x",
     bytes({0x01, 0x30, 0x30, 0x32, 0x3B, 0x20, 0x31, 0x3A, 0x32, 0x3F, 0x78, 0x05, 0x30, 0x32, 0x34, 0x36, 0x03})},
};

struct AnswerCase {
  const char* name;
  P format;
  std::uint16_t command;
  std::string data;
  std::string status;
  std::string frame;
};

const AnswerCase kAnswers[] = {
    {"Type1Empty", P::protocol_Type1, 0x4A, "", std::string(6, '\x80'),
     bytes({0x01, 0x2B, 0x20, 0x4A, 0x04, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x05, 0x30, 0x33, 0x39, 0x3E, 0x03})},
    {"Type1WithData", P::protocol_Type1, 0x30, "OK", bytes({0x80, 0x81, 0x82, 0x83, 0x84, 0x85}),
     bytes({0x01, 0x2D, 0x20, 0x30, 0x4F, 0x4B, 0x04, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x05, 0x30, 0x34, 0x32, 0x3F,
            0x03})},
    {"Type2ErrorField", P::protocol_Type2, 0x4A, "0", std::string(8, '\x80'),
     bytes({0x01, 0x30, 0x30, 0x33, 0x34, 0x20, 0x30, 0x30, 0x34, 0x3A, 0x30, 0x04, 0x80,
            0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x05, 0x30, 0x35, 0x3E, 0x3E, 0x03})},
    {"Type2WideCommandNoData", P::protocol_Type2, 0x1A2F, "", std::string(8, '\x80'),
     bytes({0x01, 0x30, 0x30, 0x33, 0x33, 0x20, 0x31, 0x3A, 0x32, 0x3F, 0x04, 0x80, 0x80,
            0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x05, 0x30, 0x35, 0x3C, 0x3B, 0x03})},
};

class GoldenFrames : public ::testing::TestWithParam<Transport> {};

TEST_P(GoldenFrames, RequestsAreBuiltByteForByteAndParsedByTheDevice) {
  for (const RequestCase& c : kRequests) {
    SCOPED_TRACE(c.name);
    DeviceRig rig(GetParam(), c.format);
    ASSERT_EQ(rig.open(), 0);
    ASSERT_TRUE(rig.run(c.command, c.data));
    EXPECT_EQ(rig.dev().requestFrame(), c.expected);
    // The simulator's independent builder agrees with the literal.
    EXPECT_EQ(sim::codec::build_request(simFormat(c.format), 0x20, c.command, c.data), c.expected);
    const auto frame = rig.sim().last_frame();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->raw, c.expected);
    EXPECT_TRUE(frame->valid()) << sim::to_string(frame->error);
    EXPECT_EQ(frame->seq, 0x20);
    EXPECT_EQ(frame->cmd, c.command);
    EXPECT_EQ(frame->data, c.data);
  }
}

TEST_P(GoldenFrames, AnswersAreParsedFromTheirBytes) {
  for (const AnswerCase& c : kAnswers) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sim::codec::build_answer(simFormat(c.format), 0x20, c.command, c.data, c.status), c.frame);
    DeviceRig rig(GetParam(), c.format);
    // The device answers with exactly these bytes, whatever it was sent.
    rig.sim().set_raw_answer(c.frame);
    ASSERT_EQ(rig.open(), 0);
    ASSERT_TRUE(rig.run(c.command));
    EXPECT_EQ(rig.code(), 0);
    EXPECT_EQ(rig.dev().ansiTextOutput(), c.data);
    for (std::size_t i = 0; i < c.status.size(); ++i) {
      EXPECT_EQ(rig.dev().statusByte(int(i)), std::uint8_t(c.status[i])) << "status byte " << i;
      EXPECT_EQ(rig.dev().lowLevel().statusBytes().Byte(int(i))->Value(), std::uint8_t(c.status[i]));
    }
    // Bit 7 of S0 is set in every case, bit 0 only where S0 has it.
    EXPECT_TRUE(rig.dev().lowLevel().get_sBytesState(0, 7));
    EXPECT_FALSE(rig.dev().lowLevel().get_sBytesState(0, 0));
  }
}

// The largest data a request can carry fills LEN to its top; one byte more is refused with
// -9 before anything is sent or a sequence number is taken.
TEST_P(GoldenFrames, DataUpToTheLengthLimitOnly) {
  struct Limit {
    P format;
    std::size_t max;
    std::string lenBytes;
  };
  for (const Limit& l : {Limit{P::protocol_Type1, 219, bytes({0xFF})},
                         Limit{P::protocol_Type2, 65493, bytes({0x3F, 0x3F, 0x3F, 0x3F})}}) {
    SCOPED_TRACE(formatName(l.format));
    DeviceRig rig(GetParam(), l.format);
    ASSERT_EQ(rig.open(), 0);

    const std::string tooLong(l.max + 1, 'z');
    EXPECT_FALSE(rig.run(0x31, tooLong));
    EXPECT_EQ(rig.code(), -9);
    EXPECT_EQ(rig.dev().seqNumber(), 0x20);
    EXPECT_EQ(rig.sim().frame_count(), 0u);

    std::string data(l.max, 'a');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(rig.run(0x31, data));
    EXPECT_EQ(rig.dev().requestFrame().substr(1, l.lenBytes.size()), l.lenBytes);
    const auto frame = rig.sim().last_frame();
    ASSERT_TRUE(frame.has_value());
    EXPECT_TRUE(frame->valid()) << sim::to_string(frame->error);
    EXPECT_EQ(frame->seq, 0x20);
    EXPECT_EQ(frame->data, data);
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, GoldenFrames, ::testing::Values(Transport::Tcp, Transport::Pty),
                         [](const auto& info) { return std::string(transportName(info.param)); });

}  // namespace
}  // namespace varnik::device::testing
