// The device frame, as pure functions over bytes: building a request into the caller's
// buffer and checking an answer field by field. No I/O and no state of its own: what each
// side does around the frame (waits, repeats, purges, codes, logs) stays with that side.
//
//   request:  01 LEN SEQ CMD DATA 05 BCC 03
//   answer:   01 LEN SEQ CMD DATA 04 STATUS 05 BCC 03
//
// Type1 has a one-byte LEN and CMD and six status bytes; Type2 has LEN and CMD as words and
// eight status bytes. A word is four bytes 0x30 + nibble, most significant first. LEN is 0x20
// plus the count of bytes from LEN up to and including the postamble 0x05; BCC is the word of
// the 16-bit sum of those same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace varnik::frame {

enum class Format { Type1, Type2 };

inline constexpr std::uint8_t kPreamble = 0x01;
inline constexpr std::uint8_t kTerminator = 0x03;
inline constexpr std::uint8_t kSeparator = 0x04;
inline constexpr std::uint8_t kPostamble = 0x05;
inline constexpr std::uint8_t kNak = 0x15;  // the device refuses the request
inline constexpr std::uint8_t kSyn = 0x16;  // the device asks for more time
inline constexpr std::uint8_t kFirstSeq = 0x20;
inline constexpr std::size_t kMaxStatusBytes = 8;

// Width of the LEN and CMD fields: 1 (Type1) or 4 (Type2).
constexpr std::size_t wordFieldWidth(Format f) { return f == Format::Type1 ? 1 : 4; }
constexpr std::size_t statusCount(Format f) { return f == Format::Type1 ? 6 : 8; }
// The most data a request's LEN can count: 219 (Type1) or 65,493 (Type2).
constexpr std::size_t maxRequestData(Format f) { return f == Format::Type1 ? 0xFF - 0x24 : 0xFFFF - 0x2A; }
// Bytes before the data (preamble, LEN, SEQ, CMD) and after it (05, BCC, 03).
constexpr std::size_t requestHeaderSize(Format f) { return 2 + 2 * wordFieldWidth(f); }
inline constexpr std::size_t kRequestFooterSize = 6;
constexpr std::size_t requestSize(Format f, std::size_t dataSize) {
  return requestHeaderSize(f) + dataSize + kRequestFooterSize;
}
// The highest command number any frame carries: the command is one 16-bit word, and a larger
// number cut to 16 bits would reach the device as another command.
inline constexpr std::int32_t kMaxCommandNumber = 0xFFFF;
// The highest command number the format carries.
constexpr std::uint32_t maxCommand(Format f) { return f == Format::Type1 ? 0xFF : kMaxCommandNumber; }

void encodeWord(std::uint16_t value, std::span<std::uint8_t, 4> out);
// Each byte minus 0x30 is a nibble, taken without a range check, as devices send it.
std::uint16_t decodeWord(std::span<const std::uint8_t, 4> word);
std::uint16_t sum16(std::span<const std::uint8_t> bytes, std::uint16_t start = 0);

// Takes the next sequence number from a counter and advances it: Type1 runs 0x20..0x7F,
// Type2 0x20..0xFF, then 0x20 again. A counter outside the format's range (a Type2 counter
// used for Type1) starts over at 0x20.
std::uint8_t takeSeq(Format f, std::uint8_t& counter);

enum class BuildError { None, DataTooLong, CommandTooWide, BufferTooSmall };

struct Built {
  BuildError error = BuildError::None;
  std::size_t size = 0;        // bytes written to the buffer
  std::uint16_t checksum = 0;  // the request's BCC
  bool ok() const { return error == BuildError::None; }
};

// Writes one request into `out` (only the frame's own bytes are touched). Nothing is
// written when the data exceed LEN, the command its field, or the frame the buffer.
Built buildRequest(Format f, std::uint8_t seq, std::uint32_t command, std::span<const std::uint8_t> data,
                   std::span<std::uint8_t> out);

// The fields of an answer after its preamble, in wire order.
enum class Field { Length, Seq, Command, Data, Separator, Status, Postamble, Checksum, Terminator, Done };

// What was wrong with an answer: the field whose value did not fit, or a frame that ended
// before its terminator. (Preamble only from parseAnswer: readers wait for it themselves.)
enum class FrameError { None, Preamble, Length, Seq, Command, Separator, Postamble, Checksum, Terminator, Truncated };

const char* fieldName(Field f);

// Checks an answer byte by byte, for readers that wait for every byte: field() tells which
// field the next byte belongs to, put() takes it and reports the field's error once the
// field is complete. A plain value; it holds no buffer (the caller keeps data and status
// bytes where it wants them, by field() and index()).
class AnswerScanner {
 public:
  AnswerScanner(Format f, std::uint8_t expectedSeq, std::uint32_t expectedCommand)
      : format_(f), seq_(expectedSeq), command_(expectedCommand) {}

  Field field() const { return field_; }
  // Position of the next byte inside its field.
  std::size_t index() const { return index_; }
  bool done() const { return field_ == Field::Done; }
  // Takes the next byte; after an error the scanner takes nothing more.
  FrameError put(std::uint8_t b);
  // Takes a run of data bytes at once (a reader that copies the data field in one loop);
  // bytes beyond the data field are not taken. Returns the count taken.
  std::size_t putData(std::span<const std::uint8_t> bytes);

  // Data bytes the answer's LEN announces (known once Length is complete).
  std::size_t dataLength() const { return dataLength_; }
  // The running sum of every byte from LEN to the postamble read so far.
  std::uint16_t sum() const { return sum_; }

 private:
  void next(Field f) {
    field_ = f;
    index_ = 0;
  }
  Field afterCommand() const { return dataLength_ > 0 ? Field::Data : Field::Separator; }

  Format format_;
  std::uint8_t seq_;
  std::uint32_t command_;
  Field field_ = Field::Length;
  std::size_t index_ = 0;
  std::int32_t word_ = 0;  // value of a word field being read
  std::size_t dataLength_ = 0;
  std::uint16_t sum_ = 0;
  bool failed_ = false;
};

struct Answer {
  FrameError error = FrameError::None;
  Field at = Field::Done;                // the field that failed or was cut off
  std::span<const std::uint8_t> data;    // within the parsed bytes
  std::span<const std::uint8_t> status;  // within the parsed bytes
  std::size_t size = 0;                  // bytes the answer took, preamble included
  bool ok() const { return error == FrameError::None; }
};

// Checks one answer at the start of `frame`, which must begin with the preamble.
Answer parseAnswer(Format f, std::span<const std::uint8_t> frame, std::uint8_t expectedSeq,
                   std::uint32_t expectedCommand);

}  // namespace varnik::frame
