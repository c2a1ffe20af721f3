#include "common/frame/frame_codec.hpp"

#include <algorithm>
#include <cstring>

namespace varnik::frame {

namespace {

// LEN = 0x20 + the bytes from LEN to the postamble.
constexpr std::uint32_t requestLenBase(Format f) { return f == Format::Type1 ? 0x24 : 0x2A; }
// An answer also counts the separator and the status bytes.
constexpr std::uint32_t answerLenBase(Format f) { return f == Format::Type1 ? 0x2B : 0x33; }

}  // namespace

void encodeWord(std::uint16_t value, std::span<std::uint8_t, 4> out) {
  for (int i = 0; i < 4; ++i) out[std::size_t(i)] = static_cast<std::uint8_t>(0x30 + ((value >> (12 - 4 * i)) & 0x0F));
}

std::uint16_t decodeWord(std::span<const std::uint8_t, 4> word) {
  std::int32_t value = 0;
  for (std::uint8_t b : word) value = value * 16 + (std::int32_t(b) - 0x30);
  return static_cast<std::uint16_t>(value);
}

std::uint16_t sum16(std::span<const std::uint8_t> bytes, std::uint16_t start) {
  std::uint32_t sum = start;
  for (std::uint8_t b : bytes) sum += b;
  return static_cast<std::uint16_t>(sum);
}

std::uint8_t takeSeq(Format f, std::uint8_t& counter) {
  const std::uint8_t top = f == Format::Type1 ? 0x7F : 0xFF;
  if (counter < kFirstSeq || counter > top) counter = kFirstSeq;
  const std::uint8_t seq = counter;
  counter = seq == top ? kFirstSeq : static_cast<std::uint8_t>(seq + 1);
  return seq;
}

Built buildRequest(Format f, std::uint8_t seq, std::uint32_t command, std::span<const std::uint8_t> data,
                   std::span<std::uint8_t> out) {
  Built built;
  const std::size_t n = data.size();
  if (n > maxRequestData(f))
    built.error = BuildError::DataTooLong;
  else if (command > maxCommand(f))
    built.error = BuildError::CommandTooWide;
  else if (requestSize(f, n) > out.size())
    built.error = BuildError::BufferTooSmall;
  if (!built.ok()) return built;

  std::size_t pos = 0;
  auto putField = [&](std::uint32_t value) {
    if (f == Format::Type1) {
      out[pos++] = static_cast<std::uint8_t>(value);
    } else {
      encodeWord(static_cast<std::uint16_t>(value), out.subspan(pos).first<4>());
      pos += 4;
    }
  };
  out[pos++] = kPreamble;
  putField(static_cast<std::uint32_t>(n) + requestLenBase(f));
  out[pos++] = seq;
  putField(command);
  if (n > 0) std::memcpy(out.data() + pos, data.data(), n);
  pos += n;
  out[pos++] = kPostamble;
  built.checksum = sum16(out.subspan(1, pos - 1));
  encodeWord(built.checksum, out.subspan(pos).first<4>());
  pos += 4;
  out[pos++] = kTerminator;
  built.size = pos;
  return built;
}

const char* fieldName(Field f) {
  switch (f) {
    case Field::Length:
      return "LEN";
    case Field::Seq:
      return "SEQ";
    case Field::Command:
      return "CMD";
    case Field::Data:
      return "DATA";
    case Field::Separator:
      return "separator";
    case Field::Status:
      return "status";
    case Field::Postamble:
      return "postamble";
    case Field::Checksum:
      return "BCC";
    case Field::Terminator:
      return "terminator";
    case Field::Done:
      break;
  }
  return "end";
}

FrameError AnswerScanner::put(std::uint8_t b) {
  if (failed_ || field_ == Field::Done) return FrameError::None;
  auto fail = [this](FrameError e) {
    failed_ = true;
    return e;
  };
  const bool word = format_ == Format::Type2;
  // A word field is complete at its fourth byte; its value is read as it stands.
  auto wordDone = [&] {
    word_ = (index_ == 0 ? 0 : word_ * 16) + (std::int32_t(b) - 0x30);
    return ++index_ == 4;
  };
  if (field_ != Field::Checksum && field_ != Field::Terminator) sum_ = static_cast<std::uint16_t>(sum_ + b);

  switch (field_) {
    case Field::Length: {
      std::uint32_t len = b;
      if (word) {
        if (!wordDone()) return FrameError::None;
        len = static_cast<std::uint16_t>(word_);
      }
      if (len < answerLenBase(format_)) return fail(FrameError::Length);
      dataLength_ = len - answerLenBase(format_);
      next(Field::Seq);
      return FrameError::None;
    }
    case Field::Seq:
      if (b != seq_) return fail(FrameError::Seq);
      next(Field::Command);
      return FrameError::None;
    case Field::Command: {
      std::uint32_t cmd = b;
      if (word) {
        if (!wordDone()) return FrameError::None;
        cmd = static_cast<std::uint16_t>(word_);
      }
      if (cmd != command_) return fail(FrameError::Command);
      next(afterCommand());
      return FrameError::None;
    }
    case Field::Data:
      if (++index_ == dataLength_) next(Field::Separator);
      return FrameError::None;
    case Field::Separator:
      if (b != kSeparator) return fail(FrameError::Separator);
      next(Field::Status);
      return FrameError::None;
    case Field::Status:
      if (++index_ == statusCount(format_)) next(Field::Postamble);
      return FrameError::None;
    case Field::Postamble:
      if (b != kPostamble) return fail(FrameError::Postamble);
      next(Field::Checksum);
      return FrameError::None;
    case Field::Checksum:
      if (!wordDone()) return FrameError::None;
      if (static_cast<std::uint16_t>(word_) != sum_) return fail(FrameError::Checksum);
      next(Field::Terminator);
      return FrameError::None;
    case Field::Terminator:
      if (b != kTerminator) return fail(FrameError::Terminator);
      next(Field::Done);
      return FrameError::None;
    case Field::Done:
      break;
  }
  return FrameError::None;
}

std::size_t AnswerScanner::putData(std::span<const std::uint8_t> bytes) {
  if (failed_ || field_ != Field::Data) return 0;
  const std::size_t n = std::min(bytes.size(), dataLength_ - index_);
  sum_ = sum16(bytes.first(n), sum_);
  index_ += n;
  if (index_ == dataLength_) next(Field::Separator);
  return n;
}

Answer parseAnswer(Format f, std::span<const std::uint8_t> frame, std::uint8_t expectedSeq,
                   std::uint32_t expectedCommand) {
  Answer a;
  if (frame.empty()) {
    a.error = FrameError::Truncated;
    a.at = Field::Length;
    return a;
  }
  if (frame[0] != kPreamble) {
    a.error = FrameError::Preamble;
    a.at = Field::Length;
    a.size = 1;
    return a;
  }
  AnswerScanner scan(f, expectedSeq, expectedCommand);
  std::size_t pos = 1;
  while (!scan.done()) {
    a.at = scan.field();
    if (pos >= frame.size()) {
      a.error = FrameError::Truncated;
      a.size = pos;
      return a;
    }
    a.error = scan.put(frame[pos++]);
    if (!a.ok()) {
      a.size = pos;
      return a;
    }
  }
  a.at = Field::Done;
  a.size = pos;
  const std::size_t dataStart = requestHeaderSize(f);
  a.data = frame.subspan(dataStart, scan.dataLength());
  a.status = frame.subspan(dataStart + scan.dataLength() + 1, statusCount(f));
  return a;
}

}  // namespace varnik::frame
