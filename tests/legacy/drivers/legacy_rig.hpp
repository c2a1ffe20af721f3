// A protocol base wired to the device simulator over a real transport: a loopback TCP
// socket, or a pseudo-terminal opened as a COM port through VARNIK_COM<n>. Waits are short
// and every one of them is bounded.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "legacy/drivers/fp_base.hpp"
#include "simulator/simulator.hpp"

namespace varnik::legacy::testing {

using sim::Transport;

inline constexpr int kComPort = 61;                 // VARNIK_COM61 names the simulator's pty
inline constexpr std::uint32_t kByteLimitMs = 300;  // EXIT_BYTIMEVAR
inline constexpr std::uint32_t kReadMs = 40;        // one read of the port

inline const char* transportName(Transport t) { return t == Transport::Tcp ? "Tcp" : "Pty"; }

// A driver that takes the status bits as they come and refuses an answer whose status
// byte 0 has bit 0 set (the bit is marked to be checked).
class TestDriver : public TFP_BASE {
 public:
  using TFP_BASE::TFP_BASE;
  int checks = 0;

  void GET_STBYTE(int index) override {
    TFP_BASE::GET_STBYTE(index);
    if (index < 0 || index > 5) return;
    for (int bit = 0; bit < 8; ++bit)
      ERROR_SWITCHES[std::size_t(index)][std::size_t(bit)].SW_VAL = ((F_S(index) >> bit) & 1) != 0;
  }
  bool Check_Status() override {
    ++checks;
    for (const auto& byte : ERROR_SWITCHES)
      for (const T_SWITCH_VALUE& bit : byte)
        if (bit.SW_VAL && bit.toCheckForError) return false;
    return true;
  }
};

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnik-legacy-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern + "/" : std::string();
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::u16string wide() const { return std::u16string(path_.begin(), path_.end()); }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The lines of a file, CR LF ends.
  std::vector<std::string> lines(const std::string& name) const {
    std::vector<std::string> out;
    const std::string all = read(name);
    std::size_t start = 0;
    for (std::size_t end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2)
      out.push_back(all.substr(start, end - start));
    return out;
  }

 private:
  std::string path_;
};

class LegacyRig {
 public:
  explicit LegacyRig(Transport transport) : transport_(transport), sim_(sim::Format::Type1) {
    if (transport == Transport::Pty) {
      ::setenv(("VARNIK_COM" + std::to_string(kComPort)).c_str(), sim_.open_pty().c_str(), 1);
      driver_ = std::make_unique<TestDriver>(kComPort, 115200);
    } else {
      const std::uint16_t port = sim_.listen_tcp();
      driver_ = std::make_unique<TestDriver>(0, 115200);
      con().COMUNICATION_TYPE = TCOMUNICATION_TYPE::ct_TCPIP;
      con().CREATE_TCP(u"127.0.0.1", port);
    }
    con().INIT_TIMEOUTS(0, 0, kReadMs, 0, 2000);
    con().EXIT_BYTIMEVAR = kByteLimitMs;
    ERROR_CHECKED(0, 0);
  }
  ~LegacyRig() {
    driver_.reset();  // closes the port before the simulator goes
    sim_.stop();
  }

  TestDriver& driver() { return *driver_; }
  TConnector& con() { return *driver_->SERIAL_CONNECTION; }
  sim::Simulator& sim() { return sim_; }
  Transport transport() const { return transport_; }

  void ERROR_CHECKED(int byte, int bit) {
    driver_->ERROR_SWITCHES[std::size_t(byte)][std::size_t(bit)].toCheckForError = true;
  }
  std::int32_t open() { return con().Open(); }
  bool run(std::int32_t cmd, std::string_view data = {}, std::string* output = nullptr) {
    std::string out;
    const bool ok = driver_->customCommand(cmd, data, out);
    if (output != nullptr) *output = out;
    return ok;
  }
  // The valid frames the device received, in order.
  std::vector<sim::Frame> frames() const {
    std::vector<sim::Frame> out;
    for (const sim::Frame& f : sim_.frames())
      if (f.valid()) out.push_back(f);
    return out;
  }
  // Logs into `folder` in debug mode.
  void logInto(const TempFolder& folder) {
    con().set_LogFolder(folder.wide());
    con().fDebugMode = true;
  }

 private:
  Transport transport_;
  sim::Simulator sim_;
  std::unique_ptr<TestDriver> driver_;
};

// The valid requests the simulator got since the last look, command and data field; the
// simulator's records are cleared.
inline std::vector<std::pair<int, std::string>> takeRequests(sim::Simulator& sim) {
  std::vector<std::pair<int, std::string>> r;
  for (const sim::Frame& f : sim.frames())
    if (f.valid()) r.emplace_back(f.cmd, f.data);
  sim.clear_records();
  return r;
}

inline std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

}  // namespace varnik::legacy::testing
