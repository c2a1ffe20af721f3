// Fault injection: the queue of faults and the wire plan of one answer under a fault.
#include "simulator/faults.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace varnik::sim {

Fault Fault::delay(int ms) { return Fault{.delay_ms = ms}; }
Fault Fault::syn(int count, int gap_ms) { return Fault{.syn_count = count, .syn_gap_ms = gap_ms}; }
Fault Fault::nak() { return Fault{.action = Action::Nak}; }
Fault Fault::silence() { return Fault{.action = Action::Silence}; }
Fault Fault::foreign(int count) { return Fault{.foreign_count = count}; }
Fault Fault::corrupted(Corrupt field) { return Fault{.corrupt = field}; }
Fault Fault::dribble(std::size_t chunk_bytes, int gap_ms) {
  return Fault{.chunk = chunk_bytes, .chunk_gap_ms = gap_ms};
}
Fault Fault::drop_after_execute() { return Fault{.action = Action::DropAfterExecute}; }
Fault Fault::close_mid_answer(std::size_t bytes_first) {
  return Fault{.action = Action::CloseMidAnswer, .close_after = bytes_first};
}
Fault Fault::cut_off(std::size_t bytes_first) { return Fault{.action = Action::CutOff, .close_after = bytes_first}; }

void FaultQueue::push(const Fault& f) {
  std::lock_guard lk(m_);
  queued_.push_back(f);
}

void FaultQueue::set_persistent(std::optional<Fault> f) {
  std::lock_guard lk(m_);
  persistent_.clear();
  if (f) persistent_.push_back(std::move(*f));
}

void FaultQueue::add_persistent(const Fault& f) {
  std::lock_guard lk(m_);
  persistent_.push_back(f);
}

void FaultQueue::clear() {
  std::lock_guard lk(m_);
  queued_.clear();
  persistent_.clear();
}

std::size_t FaultQueue::pending() const {
  std::lock_guard lk(m_);
  return queued_.size();
}

Fault FaultQueue::take(std::optional<std::uint16_t> cmd) {
  auto fits = [&](const Fault& f) { return !f.only_cmd || f.only_cmd == cmd; };
  std::lock_guard lk(m_);
  if (const auto it = std::find_if(queued_.begin(), queued_.end(), fits); it != queued_.end()) {
    Fault f = *it;
    queued_.erase(it);
    return f;
  }
  if (const auto it = std::find_if(persistent_.begin(), persistent_.end(), fits); it != persistent_.end()) return *it;
  return Fault{};
}

namespace {

constexpr std::uint8_t kForeignByte = 0x55;
constexpr std::uint8_t kSpoiledByte = 0x07;  // replaces a control byte of a corrupted answer

std::size_t field_width(Format f) { return f == Format::Type1 ? 1 : 4; }

// Rewrites the answer's BCC after a field before it was changed.
void reseal(std::string& a) {
  const std::size_t bcc_at = a.size() - 5;
  const std::string w = codec::encode_word(codec::sum16(std::string_view(a).substr(1, bcc_at - 1)));
  a.replace(bcc_at, 4, w);
}

// The bytes as steps of at most `chunk` bytes (0: one step), `gap_ms` apart.
void add_chunked(WirePlan& plan, std::string_view bytes, std::size_t chunk, int gap_ms) {
  if (chunk == 0) {
    plan.steps.push_back({0, std::string(bytes)});
    return;
  }
  for (std::size_t i = 0; i < bytes.size(); i += chunk)
    plan.steps.push_back({i > 0 ? gap_ms : 0, std::string(bytes.substr(i, chunk))});
}

}  // namespace

std::string corrupt_answer(Format f, std::string a, Corrupt what) {
  const std::size_t w = field_width(f);
  const std::size_t sc = codec::status_count(f);
  if (a.size() < 1 + w + 1 + w + 1 + sc + 1 + 4 + 1) return a;  // not one of our answers
  auto bump_field = [&](std::size_t at, std::uint16_t delta, bool xor_it) {
    if (f == Format::Type1) {
      const auto v = static_cast<std::uint8_t>(a[at]);
      a[at] = static_cast<char>(xor_it ? v ^ delta : v + delta);
    } else {
      const std::uint16_t v = codec::decode_word(std::string_view(a).substr(at, 4)).value_or(0);
      a.replace(at, 4, codec::encode_word(static_cast<std::uint16_t>(xor_it ? v ^ delta : v + delta)));
    }
  };
  const std::size_t term = a.size() - 1;
  const std::size_t bcc = term - 4;
  const std::size_t post = bcc - 1;
  const std::size_t sep = post - sc - 1;
  switch (what) {
    case Corrupt::None:
      return a;
    case Corrupt::Len:
      bump_field(1, 1, false);
      break;
    case Corrupt::Seq:
      a[1 + w] = static_cast<char>(static_cast<std::uint8_t>(a[1 + w]) ^ 0x01);
      break;
    case Corrupt::Cmd:
      bump_field(2 + w, 1, true);
      break;
    case Corrupt::Separator:
      a[sep] = static_cast<char>(kSpoiledByte);
      break;
    case Corrupt::Postamble:
      a[post] = static_cast<char>(kSpoiledByte);
      break;
    case Corrupt::Bcc: {
      const std::uint16_t v = codec::decode_word(std::string_view(a).substr(bcc, 4)).value_or(0);
      a.replace(bcc, 4, codec::encode_word(static_cast<std::uint16_t>(v + 1)));
      return a;
    }
    case Corrupt::Terminator:
      a[term] = static_cast<char>(kSpoiledByte);
      return a;
  }
  reseal(a);
  return a;
}

WirePlan wire_plan(Format format, std::string answer, const Fault& f) {
  WirePlan plan;
  plan.steps.push_back({f.delay_ms, {}});
  for (int i = 0; i < f.syn_count; ++i) {
    plan.steps.push_back({0, std::string(1, static_cast<char>(codec::kSyn))});
    plan.steps.push_back({f.syn_gap_ms, {}});
  }
  if (f.foreign_count > 0)
    plan.steps.push_back({0, std::string(static_cast<std::size_t>(f.foreign_count), static_cast<char>(kForeignByte))});
  switch (f.action) {
    case Fault::Action::Nak:
      plan.steps.push_back({0, std::string(1, static_cast<char>(codec::kNak))});
      return plan;
    case Fault::Action::Silence:
    case Fault::Action::DropAfterExecute:
      return plan;
    case Fault::Action::Answer:
    case Fault::Action::CloseMidAnswer:
    case Fault::Action::CutOff:
      break;
  }
  if (f.corrupt != Corrupt::None) answer = corrupt_answer(format, std::move(answer), f.corrupt);
  if (f.action == Fault::Action::CloseMidAnswer || f.action == Fault::Action::CutOff) {
    const std::size_t n = f.close_after ? std::min(f.close_after, answer.size()) : answer.size() / 2;
    add_chunked(plan, std::string_view(answer).substr(0, n), f.chunk, f.chunk_gap_ms);
    plan.close_tcp = f.action == Fault::Action::CloseMidAnswer;
    return plan;
  }
  add_chunked(plan, answer, f.chunk, f.chunk_gap_ms);
  return plan;
}

}  // namespace varnik::sim
