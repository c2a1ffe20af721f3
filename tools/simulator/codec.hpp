// The device side of the frame wire format, written independently of the engine's own
// framing code so that each checks the other.
//
// Request:  01 LEN SEQ CMD DATA 05 BCC 03
// Answer:   01 LEN SEQ CMD DATA 04 STATUS 05 BCC 03
// Type1 has a one-byte LEN and CMD and six status bytes; Type2 has LEN and CMD as words
// (four bytes 0x30 + nibble, most significant first) and eight status bytes. BCC is always
// a word: the 16-bit sum of every byte after the preamble up to and including 0x05.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnik::sim {

enum class Format { Type1, Type2 };

// Why a frame was refused; the first fault in wire order is reported.
enum class FrameError {
  None,
  Preamble,    // first byte is not 0x01 (bytes seen outside any frame)
  Len,         // LEN not a word, below the minimum, or not matching the frame's size
  Seq,         // SEQ below 0x20 (Type1: also above 0x7F)
  Cmd,         // Type2 CMD not a word
  Separator,   // answers only: 0x04 missing before the status bytes
  Postamble,   // 0x05 missing where LEN puts it
  Bcc,         // BCC not a word, or not the sum
  Terminator,  // 0x03 missing at the end
  Incomplete,  // the frame stopped before LEN's end
};

const char* to_string(FrameError e);

namespace codec {

inline constexpr std::uint8_t kPreamble = 0x01;
inline constexpr std::uint8_t kTerminator = 0x03;
inline constexpr std::uint8_t kSeparator = 0x04;
inline constexpr std::uint8_t kPostamble = 0x05;
inline constexpr std::uint8_t kNak = 0x15;
inline constexpr std::uint8_t kSyn = 0x16;

// Number of status bytes of an answer: 6 (Type1) or 8 (Type2).
std::size_t status_count(Format f);

// 16-bit value as four bytes 0x30 + nibble, most significant first.
std::string encode_word(std::uint16_t value);
// The value of four word bytes; nullopt when fewer than four or a byte is outside 0x30..0x3F.
std::optional<std::uint16_t> decode_word(std::string_view four);

// 16-bit sum of the bytes.
std::uint16_t sum16(std::string_view bytes);

// Whole frame size for a decoded LEN (LEN counts from LEN through the postamble, plus 0x20).
inline std::size_t frame_size_for_len(std::uint16_t len) { return std::size_t(len) - 0x20 + 6; }

// Build a request as the engine should send it (for test clients and golden checks).
// Type1 keeps the low 8 bits of `cmd`; its one-byte LEN holds at most 219 data bytes in a
// request and 212 in an answer, and wraps beyond (as it would on the wire).
std::string build_request(Format f, std::uint8_t seq, std::uint16_t cmd, std::string_view data);

// Build an answer. `status` must hold status_count(f) bytes; shorter is padded with 0x80,
// longer is cut.
std::string build_answer(Format f, std::uint8_t seq, std::uint16_t cmd, std::string_view data, std::string_view status);

struct Parsed {
  FrameError error = FrameError::None;
  std::uint8_t seq = 0;
  std::uint16_t cmd = 0;
  std::string data;
  std::string status;  // answers only
  bool valid() const { return error == FrameError::None; }
};

// Check `frame` as exactly one request (all of its bytes).
Parsed parse_request(Format f, std::string_view frame);
// Check `frame` as exactly one answer (all of its bytes).
Parsed parse_answer(Format f, std::string_view frame);

// Where the first unit of received bytes ends: a frame (started by the preamble and ended
// where its LEN says, or at the next terminator when LEN cannot be trusted), bytes before a
// preamble (stray bytes), or not known yet (more bytes must come).
struct Unit {
  enum Kind { NeedMore, Stray, Frame } kind = NeedMore;
  std::size_t size = 0;
};
Unit next_unit(Format f, std::string_view in);

// Raw-exchange answer: b0 b1, the payload's length as a big-endian 16-bit number, payload.
// (The engine's raw reader stops at the first 0x00 byte at or after the end of the payload;
// append "\0" yourself when the reader must stop there rather than on its time-out.)
std::string raw_frame(std::uint8_t b0, std::uint8_t b1, std::string_view payload);

}  // namespace codec
}  // namespace varnik::sim
