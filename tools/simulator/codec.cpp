// The wire format of the simulated device: building, checking and cutting frames.
#include "simulator/codec.hpp"

namespace varnik::sim {

const char* to_string(FrameError e) {
  switch (e) {
    case FrameError::None:
      return "none";
    case FrameError::Preamble:
      return "preamble";
    case FrameError::Len:
      return "LEN";
    case FrameError::Seq:
      return "SEQ";
    case FrameError::Cmd:
      return "CMD";
    case FrameError::Separator:
      return "separator";
    case FrameError::Postamble:
      return "postamble";
    case FrameError::Bcc:
      return "BCC";
    case FrameError::Terminator:
      return "terminator";
    case FrameError::Incomplete:
      return "incomplete";
  }
  return "?";
}

namespace codec {
namespace {

std::size_t field_width(Format f) { return f == Format::Type1 ? 1 : 4; }

void put_field(std::string& out, Format f, std::uint16_t value) {
  if (f == Format::Type1)
    out.push_back(static_cast<char>(value & 0xFF));
  else
    out += encode_word(value);
}

std::optional<std::uint16_t> get_field(Format f, std::string_view bytes) {
  if (f == Format::Type1) {
    if (bytes.empty()) return std::nullopt;
    return static_cast<std::uint8_t>(bytes[0]);
  }
  return decode_word(bytes);
}

std::uint8_t byte_at(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

// Everything that requests and answers share: LEN and the fixed bytes around the data.
// `extra` is the part between the data and the postamble (answers: 0x04 and the status).
Parsed parse_frame(Format f, std::string_view frame, std::size_t extra) {
  Parsed p;
  const std::size_t w = field_width(f);
  if (frame.empty() || byte_at(frame, 0) != kPreamble) {
    p.error = FrameError::Preamble;
    return p;
  }
  if (frame.size() < 1 + w) {
    p.error = FrameError::Incomplete;
    return p;
  }
  const auto len = get_field(f, frame.substr(1, w));
  // LEN covers LEN, SEQ, CMD, data, `extra` and the postamble, plus 0x20.
  const std::size_t fixed = w + 1 + w + extra + 1;
  if (!len || *len < 0x20 + fixed) {
    p.error = FrameError::Len;
    return p;
  }
  const std::size_t total = frame_size_for_len(*len);
  if (frame.size() < total) {
    p.error = FrameError::Incomplete;
    return p;
  }
  if (frame.size() > total) {
    p.error = FrameError::Len;
    return p;
  }
  std::size_t pos = 1 + w;
  p.seq = byte_at(frame, pos++);
  if (p.seq < 0x20 || (f == Format::Type1 && p.seq > 0x7F)) {
    p.error = FrameError::Seq;
    return p;
  }
  const auto cmd = get_field(f, frame.substr(pos, w));
  if (!cmd) {
    p.error = FrameError::Cmd;
    return p;
  }
  p.cmd = *cmd;
  pos += w;
  const std::size_t n = *len - 0x20 - fixed;
  p.data.assign(frame.substr(pos, n));
  pos += n;
  if (extra > 0) {
    if (byte_at(frame, pos) != kSeparator) {
      p.error = FrameError::Separator;
      return p;
    }
    p.status.assign(frame.substr(pos + 1, extra - 1));
    pos += extra;
  }
  if (byte_at(frame, pos) != kPostamble) {
    p.error = FrameError::Postamble;
    return p;
  }
  ++pos;
  const auto bcc = decode_word(frame.substr(pos, 4));
  if (!bcc || *bcc != sum16(frame.substr(1, pos - 1))) {
    p.error = FrameError::Bcc;
    return p;
  }
  pos += 4;
  if (byte_at(frame, pos) != kTerminator) {
    p.error = FrameError::Terminator;
    return p;
  }
  return p;
}

}  // namespace

std::size_t status_count(Format f) { return f == Format::Type1 ? 6 : 8; }

std::string encode_word(std::uint16_t value) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(0x30 + ((value >> (12 - 4 * i)) & 0x0F));
  return out;
}

std::optional<std::uint16_t> decode_word(std::string_view four) {
  if (four.size() < 4) return std::nullopt;
  std::uint16_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t b = byte_at(four, i);
    if (b < 0x30 || b > 0x3F) return std::nullopt;
    v = static_cast<std::uint16_t>((v << 4) | (b - 0x30));
  }
  return v;
}

std::uint16_t sum16(std::string_view bytes) {
  std::uint16_t s = 0;
  for (char c : bytes) s = static_cast<std::uint16_t>(s + static_cast<std::uint8_t>(c));
  return s;
}

std::string build_request(Format f, std::uint8_t seq, std::uint16_t cmd, std::string_view data) {
  const std::size_t w = field_width(f);
  std::string out;
  out.push_back(static_cast<char>(kPreamble));
  put_field(out, f, static_cast<std::uint16_t>(0x20 + w + 1 + w + data.size() + 1));
  out.push_back(static_cast<char>(seq));
  put_field(out, f, cmd);
  out += data;
  out.push_back(static_cast<char>(kPostamble));
  out += encode_word(sum16(std::string_view(out).substr(1)));
  out.push_back(static_cast<char>(kTerminator));
  return out;
}

std::string build_answer(Format f, std::uint8_t seq, std::uint16_t cmd, std::string_view data,
                         std::string_view status) {
  const std::size_t w = field_width(f);
  const std::size_t sc = status_count(f);
  std::string st(status.substr(0, sc));
  st.resize(sc, static_cast<char>(0x80));
  std::string out;
  out.push_back(static_cast<char>(kPreamble));
  put_field(out, f, static_cast<std::uint16_t>(0x20 + w + 1 + w + data.size() + 1 + sc + 1));
  out.push_back(static_cast<char>(seq));
  put_field(out, f, cmd);
  out += data;
  out.push_back(static_cast<char>(kSeparator));
  out += st;
  out.push_back(static_cast<char>(kPostamble));
  out += encode_word(sum16(std::string_view(out).substr(1)));
  out.push_back(static_cast<char>(kTerminator));
  return out;
}

Parsed parse_request(Format f, std::string_view frame) { return parse_frame(f, frame, 0); }

Parsed parse_answer(Format f, std::string_view frame) { return parse_frame(f, frame, 1 + status_count(f)); }

Unit next_unit(Format f, std::string_view in) {
  if (in.empty()) return {};
  if (byte_at(in, 0) != kPreamble) {
    const std::size_t p = in.find(static_cast<char>(kPreamble));
    if (p == std::string_view::npos) return {};
    return {Unit::Stray, p};
  }
  const std::size_t w = field_width(f);
  if (in.size() < 1 + w) return {};
  const auto len = get_field(f, in.substr(1, w));
  if (!len || *len < 0x20 + w + 1 + w + 1) {
    // LEN cannot be trusted: the frame ends at the next terminator (or on the time-out).
    const std::size_t t = in.find(static_cast<char>(kTerminator), 1);
    if (t == std::string_view::npos) return {};
    return {Unit::Frame, t + 1};
  }
  const std::size_t total = frame_size_for_len(*len);
  if (in.size() < total) return {};
  return {Unit::Frame, total};
}

std::string raw_frame(std::uint8_t b0, std::uint8_t b1, std::string_view payload) {
  std::string out;
  out.push_back(static_cast<char>(b0));
  out.push_back(static_cast<char>(b1));
  out.push_back(static_cast<char>((payload.size() >> 8) & 0xFF));
  out.push_back(static_cast<char>(payload.size() & 0xFF));
  out += payload;
  return out;
}

}  // namespace codec
}  // namespace varnik::sim
