#include "simulator/codec.hpp"

#include <gtest/gtest.h>

#include "tools/raw_client.hpp"

namespace varnik::sim {
namespace {

using testing::bytes;

// Golden frames, worked out by hand from the wire rules.
const std::string kType1Status4A = bytes({0x01, 0x24, 0x20, 0x4A, 0x05, 0x30, 0x30, 0x39, 0x33, 0x03});
// Type2, SEQ 0x20, CMD 0x004A, data "AB": LEN 0x2C; sum 0xCE + 0x20 + 0xCE + 0x83 + 0x05 = 0x244.
const std::string kType2AB =
    bytes({0x01, 0x30, 0x30, 0x32, 0x3C, 0x20, 0x30, 0x30, 0x34, 0x3A, 0x41, 0x42, 0x05, 0x30, 0x32, 0x34, 0x34, 0x03});

TEST(SimCodec, WordEncoding) {
  EXPECT_EQ(codec::encode_word(0x1A2F), bytes({0x31, 0x3A, 0x32, 0x3F}));
  EXPECT_EQ(codec::decode_word(bytes({0x31, 0x3A, 0x32, 0x3F})), 0x1A2F);
  EXPECT_EQ(codec::decode_word(bytes({0x31, 0x3A, 0x32, 0x40})), std::nullopt);
  EXPECT_EQ(codec::decode_word("000"), std::nullopt);
}

TEST(SimCodec, GoldenRequests) {
  EXPECT_EQ(codec::build_request(Format::Type1, 0x20, 0x4A, ""), kType1Status4A);
  EXPECT_EQ(codec::build_request(Format::Type2, 0x20, 0x4A, "AB"), kType2AB);
  const auto p = codec::parse_request(Format::Type2, kType2AB);
  ASSERT_TRUE(p.valid()) << to_string(p.error);
  EXPECT_EQ(p.seq, 0x20);
  EXPECT_EQ(p.cmd, 0x4A);
  EXPECT_EQ(p.data, "AB");
}

TEST(SimCodec, GoldenAnswers) {
  // Type1: LEN 0x2B; sum 0x2B + 0x20 + 0x4A + 0x04 + 6 x 0x80 + 0x05 = 0x39E.
  EXPECT_EQ(
      codec::build_answer(Format::Type1, 0x20, 0x4A, "", std::string(6, '\x80')),
      bytes({0x01, 0x2B, 0x20, 0x4A, 0x04, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x05, 0x30, 0x33, 0x39, 0x3E, 0x03}));
  // Type2 with data "0": LEN 0x34; sum 0xC7 + 0x20 + 0xCE + 0x30 + 0x04 + 8 x 0x80 + 0x05 = 0x5EE.
  const std::string t2 = bytes({0x01, 0x30, 0x30, 0x33, 0x34, 0x20, 0x30, 0x30, 0x34, 0x3A, 0x30, 0x04, 0x80,
                                0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x05, 0x30, 0x35, 0x3E, 0x3E, 0x03});
  EXPECT_EQ(codec::build_answer(Format::Type2, 0x20, 0x4A, "0", std::string(8, '\x80')), t2);
  const auto p = codec::parse_answer(Format::Type2, t2);
  ASSERT_TRUE(p.valid()) << to_string(p.error);
  EXPECT_EQ(p.data, "0");
  EXPECT_EQ(p.status, std::string(8, '\x80'));
}

TEST(SimCodec, RawFrameHeader) {
  EXPECT_EQ(codec::raw_frame(0x29, 0x00, "OK"), bytes({0x29, 0x00, 0x00, 0x02, 'O', 'K'}));
}

struct Spoil {
  Format format;
  std::size_t index;  // byte to replace; npos: append the byte; index past the end: cut there
  int value;
  FrameError expected;
};

class SimCodecSpoiled : public ::testing::TestWithParam<Spoil> {};

TEST_P(SimCodecSpoiled, RequestIsRefusedForTheRightReason) {
  const Spoil s = GetParam();
  std::string f = s.format == Format::Type1 ? kType1Status4A : kType2AB;
  if (s.index == std::string::npos)
    f.push_back(static_cast<char>(s.value));
  else if (s.value < 0)
    f.resize(s.index);
  else
    f[s.index] = static_cast<char>(s.value);
  EXPECT_EQ(codec::parse_request(s.format, f).error, s.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SimCodecSpoiled,
    ::testing::Values(Spoil{Format::Type1, 0, 0x02, FrameError::Preamble},
                      Spoil{Format::Type1, 1, 0x23, FrameError::Len},         // below the minimum
                      Spoil{Format::Type1, 1, 0x25, FrameError::Incomplete},  // promises one more byte
                      Spoil{Format::Type1, 2, 0x1F, FrameError::Seq},
                      Spoil{Format::Type1, 2, 0x80, FrameError::Seq},  // above the Type1 range
                      Spoil{Format::Type1, 4, 0x06, FrameError::Postamble},
                      Spoil{Format::Type1, 5, 0x40, FrameError::Bcc},  // not a word byte
                      Spoil{Format::Type1, 8, 0x34, FrameError::Bcc},  // wrong sum
                      Spoil{Format::Type1, 9, 0x02, FrameError::Terminator},
                      Spoil{Format::Type1, std::string::npos, 0x03, FrameError::Len},  // longer than LEN
                      Spoil{Format::Type1, 7, -1, FrameError::Incomplete},
                      Spoil{Format::Type2, 2, 0x40, FrameError::Len}, Spoil{Format::Type2, 7, 0x2F, FrameError::Cmd},
                      Spoil{Format::Type2, 12, 0x04, FrameError::Postamble},
                      Spoil{Format::Type2, 16, 0x35, FrameError::Bcc}));

TEST(SimCodec, Type2AcceptsHighSequenceNumbers) {
  const auto p = codec::parse_request(Format::Type2, codec::build_request(Format::Type2, 0xFF, 0x1234, "x"));
  ASSERT_TRUE(p.valid());
  EXPECT_EQ(p.seq, 0xFF);
  EXPECT_EQ(p.cmd, 0x1234);
}

}  // namespace
}  // namespace varnik::sim
