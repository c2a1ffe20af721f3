// A KT810_AX object in this process, its events recorded by a recording host, and the device
// simulator on a real pseudo-terminal that the object opens as its COM port. The object's
// debug folder goes to a temporary data home.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "legacy/automation/kt810_ax.hpp"
#include "legacy/drivers/legacy_rig.hpp"
#include "platform/automation/recording_host.hpp"
#include "support/pty_pair.hpp"
#include "platform/text.hpp"
#include "simulator/simulator.hpp"

namespace varnik::legacy::automation::testing {

using platform::automation::CallOutcome;
using platform::automation::Value;

inline constexpr int kAxPort = 71;  // VARNIK_COM71 names the simulator's pseudo-terminal

// Status bytes with nothing to report (bit 7 of every byte is reserved).
inline const std::string kQuiet(6, '\x80');
// What the device answers while connecting.
inline const std::string kDiez = "FP,BA,KT810,M1,2,17,305,KT000123";
inline const std::string kInfo = "1.00,01.12.26,10:30,ABCD,SW1,BA,SN000999,FM000456";
inline const std::string kTaxes = "2,10101,17.00,0.00,5.00,0.00,0.00";

inline std::u16string u(const std::string& ascii) { return platform::fromAscii(ascii); }

// An event's text as it arrives: blanks and control characters at either end go.
inline std::string trimmed(const std::string& text) {
  std::size_t from = 0, to = text.size();
  while (from < to && static_cast<unsigned char>(text[from]) <= ' ') ++from;
  while (to > from && static_cast<unsigned char>(text[to - 1]) <= ' ') --to;
  return from == to ? " " : text.substr(from, to - from);
}

template <class T>
T at(const CallOutcome& o, std::size_t i = 0) {
  return std::get<T>(o.reply.at(i));
}

class AxRig {
 public:
  // The simulator plays COM port `port`.
  explicit AxRig(int port = kAxPort)
      : port_(port),
        data_("XDG_DATA_HOME", home_.path() + "data"),
        com_(("VARNIK_COM" + std::to_string(port)).c_str(), sim.open_pty()) {
    answers_ = {{"90:#", kDiez}, {"90:1", kInfo}, {"83", kTaxes}};
    sim.set_handler([this](std::uint16_t cmd, const std::string& data) -> sim::Reply {
      std::lock_guard lock(mutex_);
      auto it = answers_.find(std::to_string(cmd) + ":" + data);
      if (it == answers_.end()) it = answers_.find(std::to_string(cmd));
      return sim::Reply(it == answers_.end() ? fallback_ : it->second, status_);
    });
    object = std::make_unique<TKT810_AX>(host);
  }
  // The object closes its port before the simulator goes, and the simulator's thread ends
  // before the answers it copies from go.
  ~AxRig() {
    object.reset();
    sim.stop();
  }

  // What the device answers to a command ("90:#": to command 90 with that data field only);
  // any other command gets `fallback`.
  void answer(const std::string& key, std::string data) {
    std::lock_guard lock(mutex_);
    answers_[key] = std::move(data);
  }
  void fallback(std::string data) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(data);
  }
  void status(std::string bytes) {
    std::lock_guard lock(mutex_);
    status_ = std::move(bytes);
  }

  // A member through its row of the interface, with the bus's in-arguments.
  CallOutcome call(const std::string& member, const std::vector<Value>& in = {}) {
    return platform::automation::call(*object, member, in);
  }
  // The fixed connect on the simulator's port.
  std::int32_t connect() { return at<std::int32_t>(call("initAndConnectToFP_2", {port_, 115200})); }
  // The connect with its settings: short time-outs, the given checks and output rule.
  std::int32_t connectWith(std::int32_t repeat, bool checks, bool alwaysOutput, std::int32_t port = 0) {
    return at<std::int32_t>(call("initAndConnectToFP", {port != 0 ? port : port_, 115200, 0u, 0u, 40u, 0u, 2000u, false,
                                                        false, repeat, false, checks, checks, alwaysOutput, true}));
  }

  // The events since the last look, one line each: the name and its arguments.
  std::vector<std::string> events() {
    std::vector<std::string> out;
    for (const auto& f : host.fired()) {
      std::string line = f.event;
      for (const Value& v : f.args) {
        if (const auto* i = std::get_if<std::int32_t>(&v)) line += " " + std::to_string(*i);
        if (const auto* t = std::get_if<std::u16string>(&v)) line += " [" + platform::toUtf8(*t) + "]";
      }
      out.push_back(line);
    }
    host.clear();
    return out;
  }
  // The valid requests since the last look: command and data field.
  std::vector<std::pair<int, std::string>> requests() { return legacy::testing::takeRequests(sim); }

  TConnector& con() { return *object->driver()->SERIAL_CONNECTION; }

  std::int32_t port_;
  legacy::testing::TempFolder home_;
  varnik::testing::ScopedEnv data_;
  sim::Simulator sim{sim::Format::Type1};
  varnik::testing::ScopedEnv com_;
  platform::automation::RecordingHost host;
  std::unique_ptr<TKT810_AX> object;

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> answers_;
  std::string fallback_;
  std::string status_ = kQuiet;
};

}  // namespace varnik::legacy::automation::testing
