#include "simulator/simulator.hpp"

namespace varnik::sim {
struct Simulator::Impl {};
std::string type2_fields(int, const std::vector<std::string>&) { return {}; }
Fault Fault::delay(int) { return {}; }
Fault Fault::syn(int, int) { return {}; }
Fault Fault::nak() { return {}; }
Fault Fault::silence() { return {}; }
Fault Fault::foreign(int) { return {}; }
Fault Fault::corrupted(Corrupt) { return {}; }
Fault Fault::dribble(std::size_t, int) { return {}; }
Fault Fault::drop_after_execute() { return {}; }
Fault Fault::close_mid_answer(std::size_t) { return {}; }
Simulator::Simulator(Format) : impl_(std::make_unique<Impl>()) {}
Simulator::~Simulator() = default;
std::uint16_t Simulator::listen_tcp(std::uint16_t) { return 0; }
std::string Simulator::open_pty() { return {}; }
std::uint16_t Simulator::tcp_port() const { return 0; }
std::string Simulator::pty_path() const { return {}; }
bool Simulator::tcp_client_connected() const { return false; }
std::size_t Simulator::tcp_connections() const { return 0; }
void Simulator::close_tcp_client() {}
void Simulator::stop() {}
void Simulator::set_format(Format) {}
Format Simulator::format() const { return Format::Type1; }
void Simulator::set_handler(Handler) {}
void Simulator::set_status(std::size_t, std::uint8_t) {}
void Simulator::set_status_bytes(const std::string&) {}
std::string Simulator::status_bytes() const { return {}; }
void Simulator::set_invalid_answer(InvalidAnswer) {}
void Simulator::set_frame_timeout_ms(int) {}
void Simulator::clear_cache() {}
void Simulator::push_fault(const Fault&) {}
void Simulator::set_persistent_fault(std::optional<Fault>) {}
void Simulator::clear_faults() {}
std::size_t Simulator::pending_faults() const { return 0; }
void Simulator::set_raw_handler(RawHandler) {}
void Simulator::set_raw_answer(std::string) {}
std::vector<std::string> Simulator::raw_requests() const { return {}; }
std::vector<Frame> Simulator::frames() const { return {}; }
std::size_t Simulator::frame_count() const { return 0; }
std::optional<Frame> Simulator::last_frame() const { return {}; }
std::size_t Simulator::executions() const { return 0; }
std::size_t Simulator::executions(std::uint16_t) const { return 0; }
std::vector<std::uint16_t> Simulator::executed_commands() const { return {}; }
void Simulator::clear_records() {}
bool Simulator::wait_for_frames(std::size_t, std::chrono::milliseconds) const { return false; }
bool Simulator::wait_for_raw_requests(std::size_t, std::chrono::milliseconds) const { return false; }
}  // namespace varnik::sim
