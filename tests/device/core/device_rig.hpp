// A device component wired to the device simulator over a real transport: a loopback TCP
// socket, or a pseudo-terminal opened as a COM port through VARNIK_COM<n>. Waits are kept
// short (a few hundred milliseconds) and every one of them is bounded.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/errors/err_container.hpp"
#include "common/utility/fd_misc.hpp"
#include "device/core/fiscal_device.hpp"
#include "simulator/simulator.hpp"

namespace varnik::device::testing {

using sim::Transport;

inline constexpr int kComPort = 47;               // VARNIK_COM47 names the simulator's pty
inline constexpr std::uint32_t kByteLimitMs = 300;  // exit-by-time per byte
inline constexpr int kConnectorReadMs = 100;      // the connectors' own read time-out

inline sim::Format simFormat(TPacketFormat f) {
  return f == TPacketFormat::protocol_Type1 ? sim::Format::Type1 : sim::Format::Type2;
}

inline const char* transportName(Transport t) { return t == Transport::Tcp ? "Tcp" : "Pty"; }
inline const char* formatName(TPacketFormat f) {
  return f == TPacketFormat::protocol_Type1 ? "Type1" : "Type2";
}

// What one OnReceiveAnswer reported, with the code the attempt left.
struct AnswerEvent {
  bool success;
  std::int32_t code;
  std::u16string repeatIndex;
};

class DeviceRig {
 public:
  DeviceRig(Transport transport, TPacketFormat format)
      : transport_(transport), sim_(simFormat(format)), dev_(std::make_unique<TFiscalDevice>()) {
    dev_->set_errContainer(&errors_);
    dev_->set_Misc(&misc_);
    dev_->lowLevel().set_ProtocolType(format);
    if (transport == Transport::Tcp) {
      const std::uint16_t port = sim_.listen_tcp();
      dev_->set_CommunicationType(TCommunicationType::ct_TCPIP);
      dev_->TCPIP().set_port(port);
      dev_->TCPIP().set_readTimeout(kConnectorReadMs);
      dev_->TCPIP().set_exitByTimeValue(kByteLimitMs);
    } else {
      const std::string path = sim_.open_pty();
      ::setenv(("VARNIK_COM" + std::to_string(kComPort)).c_str(), path.c_str(), 1);
      dev_->set_CommunicationType(TCommunicationType::ct_RS232);
      dev_->RS232().set_port(kComPort);
      dev_->RS232().init_TimeoutValues(0, 0, kConnectorReadMs, 0, 2000);
      dev_->RS232().set_exitByTimeValue(kByteLimitMs);
    }
    dev_->OnReceiveAnswer = [this](TFiscalDevice*, bool success, std::int64_t, const std::u16string& repeatIndex,
                                   const std::u16string&, const std::u16string&, const std::u16string&,
                                   const std::u16string&, const std::u16string&, const std::u16string&) {
      answers_.push_back({success, errors_.LastErrorCode(), repeatIndex});
    };
    dev_->OnWait = [this](TFiscalDevice*, std::uint8_t b) { waits_.push_back(b); };
  }

  ~DeviceRig() {
    dev_.reset();  // closes the connector before the simulator goes
    sim_.stop();
  }

  TFiscalDevice& dev() { return *dev_; }
  sim::Simulator& sim() { return sim_; }
  common::TErrContainer& errors() { return errors_; }
  common::TFDMisc& misc() { return misc_; }
  Transport transport() const { return transport_; }

  TConnector& connector() {
    return transport_ == Transport::Tcp ? static_cast<TConnector&>(dev_->TCPIP())
                                        : static_cast<TConnector&>(dev_->RS232());
  }
  TSniffer& sniffer() { return connector().Sniffer(); }
  // Events fire only while the active connector's sniffer is active.
  void activateSniffer() { sniffer().set_Active(true); }

  std::int32_t open() { return connector().openConnection(); }
  std::int32_t code() const { return errors_.LastErrorCode(); }

  const std::vector<AnswerEvent>& answers() const { return answers_; }
  const std::vector<std::uint8_t>& waits() const { return waits_; }
  void clearEvents() {
    answers_.clear();
    waits_.clear();
  }

  bool run(std::uint16_t command, std::string_view data = {}) { return dev_->exchange(command, data); }
  // One device command; its answer text goes to `output` when given.
  bool command(std::uint16_t cmd, const std::u16string& input = {}, std::u16string* output = nullptr) {
    std::u16string out;
    const bool ok = dev_->customCommand(cmd, input, out);
    if (output != nullptr) *output = out;
    return ok;
  }
  // The answer fields of the last command.
  std::vector<std::u16string> fields() const { return dev_->answerFieldsList.items(); }

 private:
  Transport transport_;
  common::TErrContainer errors_;
  common::TFDMisc misc_;
  sim::Simulator sim_;
  std::unique_ptr<TFiscalDevice> dev_;
  std::vector<AnswerEvent> answers_;
  std::vector<std::uint8_t> waits_;
};

// Bytes from a list of values, for golden frames.
inline std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

}  // namespace varnik::device::testing
