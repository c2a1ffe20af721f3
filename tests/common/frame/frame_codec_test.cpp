// Golden frames of the shared frame codec: requests built byte for byte, answers checked
// field by field, one table of spoiled answers.
#include "common/frame/frame_codec.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace varnik::frame {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes(std::initializer_list<int> list) {
  Bytes out;
  for (int v : list) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

Bytes text(const char* s) {
  Bytes out;
  for (; *s != 0; ++s) out.push_back(static_cast<std::uint8_t>(*s));
  return out;
}

struct RequestCase {
  const char* name;
  Format format;
  std::uint8_t seq;
  std::uint32_t command;
  Bytes data;
  Bytes expected;
};

const RequestCase kRequests[] = {
    {"Type1FirstStatusRequest",
     Format::Type1,
     0x20,
     0x4A,
     {},
     bytes({0x01, 0x24, 0x20, 0x4A, 0x05, 0x30, 0x30, 0x39, 0x33, 0x03})},
    {"Type1NextCommandWithData", Format::Type1, 0x21, 0x30, text("AB"),
     bytes({0x01, 0x26, 0x21, 0x30, 0x41, 0x42, 0x05, 0x30, 0x30, 0x3F, 0x3F, 0x03})},
    {"Type2StatusRequest",
     Format::Type2,
     0x20,
     0x4A,
     {},
     bytes({0x01, 0x30, 0x30, 0x32, 0x3A, 0x20, 0x30, 0x30, 0x34, 0x3A, 0x05, 0x30, 0x31, 0x3B, 0x3F, 0x03})},
    {"Type2WideCommand", Format::Type2, 0x20, 0x1A2F, text("x"),
     bytes({0x01, 0x30, 0x30, 0x32, 0x3B, 0x20, 0x31, 0x3A, 0x32, 0x3F, 0x78, 0x05, 0x30, 0x32, 0x34, 0x36, 0x03})},
};

TEST(FrameCodec, RequestsAreBuiltByteForByteIntoTheCallersBuffer) {
  for (const RequestCase& c : kRequests) {
    SCOPED_TRACE(c.name);
    Bytes out(64, 0xEE);
    const Built b = buildRequest(c.format, c.seq, c.command, c.data, out);
    ASSERT_TRUE(b.ok());
    ASSERT_EQ(b.size, c.expected.size());
    EXPECT_EQ(b.size, requestSize(c.format, c.data.size()));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + long(b.size)), c.expected);
    EXPECT_EQ(out[b.size], 0xEE) << "a byte past the frame was touched";
    EXPECT_EQ(b.checksum, decodeWord(std::span<const std::uint8_t>(out).subspan(b.size - 5).first<4>()));
  }
}

TEST(FrameCodec, RequestsBeyondTheirFieldsAreRefusedUntouched) {
  struct Case {
    const char* name;
    Format format;
    std::size_t dataSize;
    std::uint32_t command;
    std::size_t bufferSize;
    BuildError expected;
  };
  const Case cases[] = {
      {"Type1LargestData", Format::Type1, 219, 0x30, 300, BuildError::None},
      {"Type1DataTooLong", Format::Type1, 220, 0x30, 300, BuildError::DataTooLong},
      {"Type2LargestData", Format::Type2, 65493, 0x30, 70000, BuildError::None},
      {"Type2DataTooLong", Format::Type2, 65494, 0x30, 70000, BuildError::DataTooLong},
      {"Type1CommandTooWide", Format::Type1, 0, 0x100, 300, BuildError::CommandTooWide},
      {"Type2CommandTooWide", Format::Type2, 0, 0x10000, 300, BuildError::CommandTooWide},
      {"BufferTooSmall", Format::Type1, 10, 0x30, 19, BuildError::BufferTooSmall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out(c.bufferSize, 0xEE);
    const Built b = buildRequest(c.format, 0x20, c.command, Bytes(c.dataSize, 'a'), out);
    EXPECT_EQ(b.error, c.expected);
    if (b.ok()) {
      // LEN counts to its top.
      EXPECT_EQ(out[1], c.format == Format::Type1 ? 0xFF : 0x3F);
    } else {
      EXPECT_EQ(b.size, 0u);
      EXPECT_EQ(out, Bytes(c.bufferSize, 0xEE));
    }
  }
}

TEST(FrameCodec, SequenceNumbersWrapWithinTheirFormatsRange) {
  for (Format f : {Format::Type1, Format::Type2}) {
    const int top = f == Format::Type1 ? 0x7F : 0xFF;
    std::uint8_t counter = kFirstSeq;
    for (int expected = 0x20; expected <= top; ++expected) ASSERT_EQ(takeSeq(f, counter), expected);
    EXPECT_EQ(takeSeq(f, counter), 0x20);
    EXPECT_EQ(counter, 0x21);
  }
  std::uint8_t left = 0x90;  // a Type2 counter taken for a Type1 frame
  EXPECT_EQ(takeSeq(Format::Type1, left), 0x20);
  std::uint8_t low = 0x05;
  EXPECT_EQ(takeSeq(Format::Type2, low), 0x20);
}

TEST(FrameCodec, WordsAreNibblesFromTheirFirstByte) {
  std::array<std::uint8_t, 4> w{};
  encodeWord(0x1A2F, w);
  EXPECT_EQ(Bytes(w.begin(), w.end()), bytes({0x31, 0x3A, 0x32, 0x3F}));
  EXPECT_EQ(decodeWord(w), 0x1A2F);
  // Bytes outside 0x30..0x3F are taken as they stand, as the devices' own readers do.
  const std::array<std::uint8_t, 4> odd{0x30, 0x30, 0x30, 0x41};
  EXPECT_EQ(decodeWord(odd), 0x11);
}

struct AnswerCase {
  const char* name;
  Format format;
  std::uint8_t seq;
  std::uint32_t command;
  Bytes data;
  Bytes status;
  Bytes frame;
};

const AnswerCase kAnswers[] = {
    {"Type1FirstStatusAnswer",
     Format::Type1,
     0x20,
     0x4A,
     {},
     Bytes(6, 0x80),
     bytes({0x01, 0x2B, 0x20, 0x4A, 0x04, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x05, 0x30, 0x33, 0x39, 0x3E, 0x03})},
    {"Type1WithData", Format::Type1, 0x20, 0x30, text("OK"), bytes({0x80, 0x81, 0x82, 0x83, 0x84, 0x85}),
     bytes({0x01, 0x2D, 0x20, 0x30, 0x4F, 0x4B, 0x04, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x05, 0x30, 0x34, 0x32, 0x3F,
            0x03})},
    {"Type2ErrorField", Format::Type2, 0x20, 0x4A, text("0"), Bytes(8, 0x80),
     bytes({0x01, 0x30, 0x30, 0x33, 0x34, 0x20, 0x30, 0x30, 0x34, 0x3A, 0x30, 0x04, 0x80,
            0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x05, 0x30, 0x35, 0x3E, 0x3E, 0x03})},
    {"Type2WideCommandNoData", Format::Type2, 0x20, 0x1A2F, {}, Bytes(8, 0x80), bytes({0x01, 0x30, 0x30, 0x33, 0x33,
                                                                                       0x20, 0x31, 0x3A, 0x32, 0x3F,
                                                                                       0x04, 0x80, 0x80, 0x80, 0x80,
                                                                                       0x80, 0x80, 0x80, 0x80, 0x05,
                                                                                       0x30, 0x35, 0x3C, 0x3B, 0x03})},
};

TEST(FrameCodec, AnswersGiveTheirDataAndStatusBytes) {
  for (const AnswerCase& c : kAnswers) {
    SCOPED_TRACE(c.name);
    Bytes frame = c.frame;
    frame.push_back(0x99);  // whatever follows is not part of the answer
    const Answer a = parseAnswer(c.format, frame, c.seq, c.command);
    ASSERT_TRUE(a.ok()) << fieldName(a.at);
    EXPECT_EQ(a.size, c.frame.size());
    EXPECT_EQ(Bytes(a.data.begin(), a.data.end()), c.data);
    EXPECT_EQ(Bytes(a.status.begin(), a.status.end()), c.status);
  }
}

TEST(FrameCodec, TheScannerNamesEachBytesField) {
  const AnswerCase& c = kAnswers[1];  // Type1 with two data bytes
  AnswerScanner scan(c.format, c.seq, c.command);
  std::vector<Field> seen;
  for (std::size_t i = 1; i < c.frame.size(); ++i) {
    seen.push_back(scan.field());
    ASSERT_EQ(scan.put(c.frame[i]), FrameError::None);
  }
  EXPECT_TRUE(scan.done());
  using F = Field;
  const std::vector<Field> expected{F::Length,    F::Seq,      F::Command,  F::Data,     F::Data,     F::Separator,
                                    F::Status,    F::Status,   F::Status,   F::Status,   F::Status,   F::Status,
                                    F::Postamble, F::Checksum, F::Checksum, F::Checksum, F::Checksum, F::Terminator};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(scan.dataLength(), 2u);

  // The data field taken as one run checks out the same; nothing past the field is taken.
  AnswerScanner run(c.format, c.seq, c.command);
  for (std::size_t i = 1; i < 4; ++i) ASSERT_EQ(run.put(c.frame[i]), FrameError::None);
  ASSERT_EQ(run.field(), Field::Data);
  EXPECT_EQ(run.putData(std::span(c.frame).subspan(4, 5)), 2u);
  for (std::size_t i = 6; i < c.frame.size(); ++i) ASSERT_EQ(run.put(c.frame[i]), FrameError::None);
  EXPECT_TRUE(run.done());
  EXPECT_EQ(run.sum(), scan.sum());
  EXPECT_EQ(run.putData(std::span(c.frame)), 0u);
}

TEST(FrameCodec, SpoiledAnswersFailAtTheirField) {
  // Offsets in the Type1 answer with data: 01 2D 20 30 'O' 'K' 04 S0..S5 05 BCC(4) 03.
  const Bytes good = kAnswers[1].frame;
  struct Case {
    const char* name;
    std::size_t offset;
    std::uint8_t value;
    FrameError error;
    Field at;
    std::size_t last;  // the last byte taken
  };
  const Case cases[] = {
      {"Preamble", 0, 0x02, FrameError::Preamble, Field::Length, 0},
      {"LengthBelowTheFixedPart", 1, 0x2A, FrameError::Length, Field::Length, 1},
      {"WrongSeq", 2, 0x21, FrameError::Seq, Field::Seq, 2},
      {"WrongCommand", 3, 0x31, FrameError::Command, Field::Command, 3},
      {"WrongSeparator", 6, 0x05, FrameError::Separator, Field::Separator, 6},
      {"WrongPostamble", 13, 0x04, FrameError::Postamble, Field::Postamble, 13},
      {"WrongChecksum", 17, 0x30, FrameError::Checksum, Field::Checksum, 17},
      {"WrongTerminator", 18, 0x02, FrameError::Terminator, Field::Terminator, 18},
      // A LEN that announces one more data byte takes the separator as data.
      {"LengthOneTooLong", 1, 0x2E, FrameError::Separator, Field::Separator, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes frame = good;
    frame[c.offset] = c.value;
    const Answer a = parseAnswer(Format::Type1, frame, 0x20, 0x30);
    EXPECT_EQ(a.error, c.error);
    EXPECT_EQ(a.at, c.at);
    EXPECT_EQ(a.size, c.last + 1) << "no byte after the faulty one is taken";
  }
  // A command the one-byte field cannot carry never matches its low byte.
  EXPECT_EQ(parseAnswer(Format::Type1, good, 0x20, 0x130).error, FrameError::Command);
  // Every cut of the frame is reported as cut off at the field it stopped in.
  for (std::size_t cut = 1; cut < good.size(); ++cut) {
    const Answer a = parseAnswer(Format::Type1, std::span(good).first(cut), 0x20, 0x30);
    EXPECT_EQ(a.error, FrameError::Truncated) << cut;
  }
  // Type2: a LEN word below the fixed part, and a command word of another command.
  Bytes type2 = kAnswers[2].frame;
  type2[4] = 0x32;  // LEN 0x0032
  EXPECT_EQ(parseAnswer(Format::Type2, type2, 0x20, 0x4A).error, FrameError::Length);
  EXPECT_EQ(parseAnswer(Format::Type2, kAnswers[2].frame, 0x20, 0x4B).error, FrameError::Command);
}

}  // namespace
}  // namespace varnik::frame
