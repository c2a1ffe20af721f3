// The simulator as one object: the device, its fault queue and its transports.
#include "simulator/simulator.hpp"

#include <utility>

#include "simulator/transports.hpp"

namespace varnik::sim {

struct Simulator::Impl {
  explicit Impl(Format f) : device(f), wire(device, faults) {}
  // Declared in this order so that the serving thread (in `wire`) ends before the rest goes.
  Device device;
  FaultQueue faults;
  Transports wire;
};

Simulator::Simulator(Format format) : impl_(std::make_unique<Impl>(format)) {}
Simulator::~Simulator() = default;

std::uint16_t Simulator::listen_tcp(std::uint16_t port) { return impl_->wire.listen_tcp(port); }
std::string Simulator::open_pty() { return impl_->wire.open_pty(); }
std::uint16_t Simulator::tcp_port() const { return impl_->wire.tcp_port(); }
std::string Simulator::pty_path() const { return impl_->wire.pty_path(); }
bool Simulator::tcp_client_connected() const { return impl_->wire.tcp_client_connected(); }
std::size_t Simulator::tcp_connections() const { return impl_->wire.tcp_connections(); }
void Simulator::close_tcp_client() { impl_->wire.close_tcp_client(); }
void Simulator::stop() { impl_->wire.stop(); }

void Simulator::set_format(Format f) { impl_->device.set_format(f); }
Format Simulator::format() const { return impl_->device.format(); }
void Simulator::set_handler(Handler h) { impl_->device.set_handler(std::move(h)); }
void Simulator::push_replies(std::uint16_t cmd, const std::vector<Reply>& replies) {
  impl_->device.push_replies(cmd, replies);
}
void Simulator::clear_replies() { impl_->device.clear_replies(); }
std::size_t Simulator::pending_replies(std::uint16_t cmd) const { return impl_->device.pending_replies(cmd); }
void Simulator::set_status(std::size_t index, std::uint8_t value) { impl_->device.set_status(index, value); }
void Simulator::set_status_bytes(const std::string& bytes) { impl_->device.set_status_bytes(bytes); }
std::string Simulator::status_bytes() const { return impl_->device.status_bytes(); }
void Simulator::set_invalid_answer(InvalidAnswer a) { impl_->device.set_invalid_answer(a); }
void Simulator::set_frame_timeout_ms(int ms) { impl_->device.set_frame_timeout_ms(ms); }
void Simulator::clear_cache() { impl_->device.clear_cache(); }

void Simulator::push_fault(const Fault& f) { impl_->faults.push(f); }
void Simulator::set_persistent_fault(std::optional<Fault> f) { impl_->faults.set_persistent(std::move(f)); }
void Simulator::add_persistent_fault(const Fault& f) { impl_->faults.add_persistent(f); }
void Simulator::clear_faults() { impl_->faults.clear(); }
std::size_t Simulator::pending_faults() const { return impl_->faults.pending(); }

void Simulator::set_raw_handler(RawHandler h) { impl_->device.set_raw_handler(std::move(h)); }
void Simulator::set_raw_answer(std::string bytes) {
  set_raw_handler([bytes = std::move(bytes)](const std::string&) { return bytes; });
}
std::vector<std::string> Simulator::raw_requests() const { return impl_->device.raw_requests(); }

std::vector<Frame> Simulator::frames() const { return impl_->device.frames(); }
std::size_t Simulator::frame_count() const { return impl_->device.frame_count(); }
std::optional<Frame> Simulator::last_frame() const { return impl_->device.last_frame(); }
std::size_t Simulator::executions() const { return impl_->device.executions(); }
std::size_t Simulator::executions(std::uint16_t cmd) const { return impl_->device.executions(cmd); }
std::vector<std::uint16_t> Simulator::executed_commands() const { return impl_->device.executed_commands(); }
void Simulator::clear_records() { impl_->device.clear_records(); }
bool Simulator::wait_for_frames(std::size_t n, std::chrono::milliseconds timeout) const {
  return impl_->device.wait_for_frames(n, timeout);
}
bool Simulator::wait_for_raw_requests(std::size_t n, std::chrono::milliseconds timeout) const {
  return impl_->device.wait_for_raw_requests(n, timeout);
}

}  // namespace varnik::sim
