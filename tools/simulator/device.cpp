// The simulated device's behaviour: requests to answers, the answer cache and the records.
#include "simulator/device.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

namespace varnik::sim {

std::string type2_fields(int error_code, const std::vector<std::string>& fields) {
  std::string out = std::to_string(error_code);
  for (const auto& f : fields) {
    out.push_back('\t');
    out += f;
  }
  return out;
}

namespace {

const std::string kNakByte(1, static_cast<char>(codec::kNak));

}  // namespace

Device::Device(Format format) : format_(format) { status_.fill(0x80); }

void Device::set_format(Format f) {
  std::lock_guard lk(m_);
  format_ = f;
}
Format Device::format() const {
  std::lock_guard lk(m_);
  return format_;
}
void Device::set_handler(Handler h) {
  std::lock_guard lk(m_);
  handler_ = std::move(h);
}
void Device::push_replies(std::uint16_t cmd, const std::vector<Reply>& replies) {
  std::lock_guard lk(m_);
  auto& queue = scripts_[cmd];
  queue.insert(queue.end(), replies.begin(), replies.end());
}
void Device::clear_replies() {
  std::lock_guard lk(m_);
  scripts_.clear();
}
std::size_t Device::pending_replies(std::uint16_t cmd) const {
  std::lock_guard lk(m_);
  const auto it = scripts_.find(cmd);
  return it == scripts_.end() ? 0 : it->second.size();
}
void Device::set_status(std::size_t index, std::uint8_t value) {
  std::lock_guard lk(m_);
  if (index < status_.size()) status_[index] = value;
}
void Device::set_status_bytes(const std::string& bytes) {
  std::lock_guard lk(m_);
  for (std::size_t i = 0; i < bytes.size() && i < status_.size(); ++i) status_[i] = static_cast<std::uint8_t>(bytes[i]);
}
std::string Device::status_bytes() const {
  std::lock_guard lk(m_);
  return std::string(status_.begin(), status_.begin() + static_cast<std::ptrdiff_t>(codec::status_count(format_)));
}
void Device::set_invalid_answer(InvalidAnswer a) {
  std::lock_guard lk(m_);
  invalid_ = a;
}
void Device::set_frame_timeout_ms(int ms) {
  std::lock_guard lk(m_);
  frame_timeout_ms_ = std::max(ms, 1);
}
void Device::clear_cache() {
  std::lock_guard lk(m_);
  cache_valid_ = false;
  cache_answer_.clear();
}
void Device::set_raw_handler(RawHandler h) {
  std::lock_guard lk(m_);
  raw_handler_ = std::move(h);
}

Device::Reading Device::reading() const {
  std::lock_guard lk(m_);
  return {format_, static_cast<bool>(raw_handler_), frame_timeout_ms_};
}

void Device::record(Frame fr) {
  {
    std::lock_guard lk(m_);
    frames_.push_back(std::move(fr));
  }
  changed_.notify_all();
}

Device::Outcome Device::on_frame(std::string bytes, Transport via, FaultQueue& faults) {
  std::unique_lock lk(m_);
  const Format fmt = format_;
  const codec::Parsed p = codec::parse_request(fmt, bytes);
  Frame fr;
  fr.raw = std::move(bytes);
  fr.error = p.error;
  fr.via = via;
  if (!p.valid()) {
    const bool nak = invalid_ == InvalidAnswer::Nak;
    lk.unlock();
    record(std::move(fr));
    return {nak ? kNakByte : std::string(), Fault{}, fmt};
  }
  fr.seq = p.seq;
  fr.cmd = p.cmd;
  fr.data = p.data;
  const Fault f = faults.take(p.cmd);
  if (cache_valid_ && cache_seq_ == p.seq && cache_cmd_ == p.cmd) {
    fr.repeat = true;
    std::string answer = cache_answer_;
    lk.unlock();
    record(std::move(fr));
    return {std::move(answer), f, fmt};
  }
  const bool execute = f.executes();
  Handler h = handler_;
  std::optional<Reply> scripted;
  if (auto it = scripts_.find(p.cmd); execute && it != scripts_.end() && !it->second.empty()) {
    scripted = std::move(it->second.front());
    it->second.pop_front();
  }
  lk.unlock();
  record(std::move(fr));
  if (!execute) return {{}, f, fmt};
  Reply r;
  if (scripted) {
    r = std::move(*scripted);
  } else if (h) {
    try {
      r = h(p.cmd, p.data);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "varnik_sim: handler of command 0x%X threw: %s\n", p.cmd, e.what());
      return {kNakByte, Fault{}, fmt};
    } catch (...) {
      std::fprintf(stderr, "varnik_sim: handler of command 0x%X threw\n", p.cmd);
      return {kNakByte, Fault{}, fmt};
    }
  } else if (fmt == Format::Type2) {
    r.data = "0";
  }
  lk.lock();
  executed_.push_back(p.cmd);
  const std::string st = r.status ? *r.status : std::string(status_.begin(), status_.end());
  std::string answer = codec::build_answer(fmt, p.seq, p.cmd, r.data, st);
  cache_valid_ = true;
  cache_seq_ = p.seq;
  cache_cmd_ = p.cmd;
  cache_answer_ = answer;
  lk.unlock();
  changed_.notify_all();
  return {std::move(answer), f, fmt};
}

void Device::on_stray(std::string bytes, Transport via) {
  Frame fr;
  fr.raw = std::move(bytes);
  fr.error = FrameError::Preamble;
  fr.via = via;
  record(std::move(fr));
}

Device::Outcome Device::on_burst(std::string bytes, FaultQueue& faults) {
  std::unique_lock lk(m_);
  RawHandler h = raw_handler_;
  const Format fmt = format_;
  raw_reqs_.push_back(bytes);
  const Fault f = faults.take(std::nullopt);
  lk.unlock();
  changed_.notify_all();
  if (!h) return {{}, Fault{}, fmt};
  std::string answer;
  try {
    answer = h(bytes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "varnik_sim: raw handler threw: %s\n", e.what());
    return {{}, Fault{}, fmt};
  } catch (...) {
    std::fprintf(stderr, "varnik_sim: raw handler threw\n");
    return {{}, Fault{}, fmt};
  }
  if (answer.empty() && f.action == Fault::Action::Answer) return {{}, Fault{}, fmt};
  Fault plain = f;
  plain.corrupt = Corrupt::None;  // a raw answer has no fields to spoil
  return {std::move(answer), plain, fmt};
}

std::vector<Frame> Device::frames() const {
  std::lock_guard lk(m_);
  return frames_;
}
std::size_t Device::frame_count() const {
  std::lock_guard lk(m_);
  return frames_.size();
}
std::optional<Frame> Device::last_frame() const {
  std::lock_guard lk(m_);
  if (frames_.empty()) return std::nullopt;
  return frames_.back();
}
std::vector<std::string> Device::raw_requests() const {
  std::lock_guard lk(m_);
  return raw_reqs_;
}
std::size_t Device::executions() const {
  std::lock_guard lk(m_);
  return executed_.size();
}
std::size_t Device::executions(std::uint16_t cmd) const {
  std::lock_guard lk(m_);
  return static_cast<std::size_t>(std::count(executed_.begin(), executed_.end(), cmd));
}
std::vector<std::uint16_t> Device::executed_commands() const {
  std::lock_guard lk(m_);
  return executed_;
}
void Device::clear_records() {
  std::lock_guard lk(m_);
  frames_.clear();
  raw_reqs_.clear();
  executed_.clear();
}
bool Device::wait_for_frames(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lk(m_);
  return changed_.wait_for(lk, timeout, [&] { return frames_.size() >= n; });
}
bool Device::wait_for_raw_requests(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lk(m_);
  return changed_.wait_for(lk, timeout, [&] { return raw_reqs_.size() >= n; });
}

}  // namespace varnik::sim
