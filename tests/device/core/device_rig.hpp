// A device component wired to the device simulator over a real transport: a loopback TCP
// socket, or a pseudo-terminal opened as a COM port through VARNIK_COM<n>. Waits are kept
// short (a few hundred milliseconds) and every one of them is bounded.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/errors/err_container.hpp"
#include "common/utility/fd_misc.hpp"
#include "device/core/fiscal_device.hpp"
#include "simulator/simulator.hpp"

namespace varnik::device::testing {

using sim::Transport;

inline constexpr int kComPort = 47;                 // VARNIK_COM47 names the simulator's pty
inline constexpr std::uint32_t kByteLimitMs = 300;  // exit-by-time per byte
inline constexpr int kConnectorReadMs = 100;        // the connectors' own read time-out

inline sim::Format simFormat(TPacketFormat f) {
  return f == TPacketFormat::protocol_Type1 ? sim::Format::Type1 : sim::Format::Type2;
}

inline const char* transportName(Transport t) { return t == Transport::Tcp ? "Tcp" : "Pty"; }
inline const char* formatName(TPacketFormat f) { return f == TPacketFormat::protocol_Type1 ? "Type1" : "Type2"; }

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

  // As above, with the pseudo-terminal named by VARNIK_COM<comPort>, for a test file that
  // keeps to a port of its own.
  DeviceRig(Transport transport, TPacketFormat format, int comPort) : DeviceRig(transport, format) {
    if (transport != Transport::Pty) return;
    ::setenv(("VARNIK_COM" + std::to_string(comPort)).c_str(), sim_.pty_path().c_str(), 1);
    dev_->RS232().set_port(comPort);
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

// One scripted answer of the device: its data field (and status bytes of its own, when
// given), or nothing at all, so that the exchange times out.
struct Scripted {
  Scripted(sim::Reply r) : reply(std::move(r)) {}                     // NOLINT: implicit on purpose
  Scripted(std::string data) : reply(sim::Reply(std::move(data))) {}  // NOLINT
  Scripted(const char* data) : reply(sim::Reply(data)) {}             // NOLINT
  static Scripted silence() {
    Scripted s{sim::Reply{}};
    s.reply.reset();
    return s;
  }
  std::optional<sim::Reply> reply;  // nullopt: silence
};

// One command as the device component sent it: the command and data the device received,
// and the delimiters and open-on-command-only mode the component held as it sent them.
struct SentCommand {
  std::uint16_t command = 0;
  std::string data;
  std::vector<std::u16string> delimiters;
  bool ocoecMode = false;
};

// Plays scripted answers on a rig's simulator and records what the component sent. Every
// command but the opening status command takes the next scripted answer (an empty answer,
// error code 0 with Type2, when none is left); the status command gets the default answer
// and is not recorded. Each command is tried once, so a silent answer ends it with -6. The
// rig's sniffer is turned on: the send event shows the component's state as it sends.
class ScriptedDevice {
 public:
  explicit ScriptedDevice(DeviceRig& rig) : rig_(rig) {
    rig.dev().set_repeatCount(1);
    rig.activateSniffer();
    rig.dev().OnSendCommand = [this](TFiscalDevice* d, bool, std::int64_t, const std::u16string&, const std::u16string&,
                                     const std::u16string&, const std::u16string&, const std::u16string&,
                                     const std::u16string&, const std::u16string& command) {
      ++sends_;
      if (command != kStatusCommandText) states_.push_back({0, {}, d->delimitersList.items(), d->ocoecModeOn()});
    };
    rig.sim().set_handler([this](std::uint16_t cmd, const std::string&) { return answer(cmd); });
  }
  ~ScriptedDevice() {
    rig_.sim().set_handler(nullptr);
    rig_.dev().OnSendCommand = nullptr;
  }
  ScriptedDevice(const ScriptedDevice&) = delete;
  ScriptedDevice& operator=(const ScriptedDevice&) = delete;

  // Queues the answers to the coming executions of `command`, after those queued before.
  void play(std::uint16_t command, const std::vector<Scripted>& steps) {
    for (const Scripted& step : steps) {
      // A fault of its own for every step keeps a silent one in its place among the others.
      rig_.sim().push_fault((step.reply ? sim::Fault{} : sim::Fault::silence()).for_command(command));
      if (step.reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_.push_back(*step.reply);
      }
    }
  }

  // The commands sent so far, the opening status command left out.
  std::vector<SentCommand> sent() const {
    // Each request is recorded before it is answered; the wait only covers a slow thread.
    rig_.sim().wait_for_frames(sends_, std::chrono::seconds(2));
    std::vector<SentCommand> result;
    for (const sim::Frame& f : rig_.sim().frames()) {
      if (!f.valid() || f.cmd == TFiscalDevice::kStatusCommand) continue;
      SentCommand s = result.size() < states_.size() ? states_[result.size()] : SentCommand{};
      s.command = f.cmd;
      s.data = f.data;
      result.push_back(std::move(s));
    }
    return result;
  }

 private:
  static constexpr const char16_t* kStatusCommandText = u"74";  // the send event's text of 0x4A

  sim::Reply answer(std::uint16_t cmd) {
    const sim::Reply none = rig_.sim().format() == sim::Format::Type2 ? sim::Reply(sim::type2_fields(0)) : sim::Reply();
    if (cmd == TFiscalDevice::kStatusCommand) return none;
    std::lock_guard<std::mutex> lock(mutex_);
    if (replies_.empty()) return none;
    sim::Reply r = replies_.front();
    replies_.pop_front();
    return r;
  }

  DeviceRig& rig_;
  std::mutex mutex_;
  std::deque<sim::Reply> replies_;  // taken on the simulator's thread
  std::size_t sends_ = 0;           // every request sent, the status command's included
  std::vector<SentCommand> states_;
};

// Bytes from a list of values, for golden frames.
inline std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

}  // namespace varnik::device::testing
