// A VARNIK_FBH21 object in this process, its events recorded by a recording host, set up
// against the device simulator over a real pseudo-terminal (as COM port kFbh21ComPort) or
// a real loopback TCP socket. Its settings live in a temporary folder of the test.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/bus_rig.hpp"
#include "platform/automation/recording_host.hpp"
#include "platform/text.hpp"
#include "server/varnik_fbh21.hpp"
#include "simulator/simulator.hpp"

namespace varnik::server::testing {

using platform::automation::CallOutcome;
using platform::automation::RecordingHost;
using platform::automation::Value;
using sim::Transport;

inline constexpr int kFbh21ComPort = 61;  // VARNIK_COM61 names the simulator's pseudo-terminal

// A port on loopback that nobody listens on: a connect to it is refused.
inline std::uint16_t refusedLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

// The answer of command 90: the device's name and its information fields.
inline std::string deviceInfo(const std::string& name) {
  return sim::type2_fields(0, {name, "1.00", "01.12.2026", "10:30", "ABCD", "SW1", "SN000123", "FM000456"});
}

// What a member call returned, by position.
template <class T>
T at(const CallOutcome& o, std::size_t i = 0) {
  return std::get<T>(o.reply.at(i));
}

class Fbh21Rig {
 public:
  explicit Fbh21Rig(Transport transport) : transport_(transport), sim_(sim::Format::Type2) {
    ::setenv("VARNIK_COMMON_APPDATA", (root_.path / "app").c_str(), 1);
    ::setenv("HOME", (root_.path / "home").c_str(), 1);
    set_deviceName("KT-810X");
    if (transport == Transport::Tcp) {
      port_ = sim_.listen_tcp();
    } else {
      ::setenv(("VARNIK_COM" + std::to_string(kFbh21ComPort)).c_str(), sim_.open_pty().c_str(), 1);
    }
    object_ = std::make_unique<TVARNIK_FBH21>(host_);
    configure(*object_);
    host_.clear();
  }

  // The object first (it closes its port), then the simulator's thread, before the records
  // its handler writes go.
  ~Fbh21Rig() {
    object_.reset();
    sim_.stop();
  }

  // Points an object at the simulator.
  void configure(TVARNIK_FBH21& o) const {
    if (transport_ == Transport::Tcp) {
      o.set_TCPIP(u"127.0.0.1", port_);
    } else {
      o.set_RS232(kFbh21ComPort, 115200);
    }
  }

  // The device answers command 90 with this name; every other command with `answer` (the
  // device's code 0 when empty).
  void set_deviceName(const std::string& name) {
    std::lock_guard lock(mutex_);
    name_ = name;
    sim_.set_handler([this](std::uint16_t cmd, const std::string& data) -> sim::Reply {
      std::lock_guard lock(mutex_);
      received_.push_back({cmd, data});
      if (cmd == 90) return deviceInfo(name_);
      auto it = answers_.find(cmd);
      return it != answers_.end() ? it->second : sim::Reply(sim::type2_fields(0));
    });
  }
  void set_answer(std::uint16_t cmd, sim::Reply reply) {
    std::lock_guard lock(mutex_);
    answers_[cmd] = std::move(reply);
  }
  struct Request {
    std::uint16_t cmd;
    std::string data;
  };
  std::vector<Request> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  void clearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
  }

  CallOutcome call(const std::string& member, const std::vector<Value>& in = {}) {
    return platform::automation::call(*object_, member, in);
  }
  std::int32_t callInt(const std::string& member, const std::vector<Value>& in = {}) {
    return at<std::int32_t>(call(member, in));
  }
  // The names of the events fired so far, in order, without OnStatusChange unless asked.
  std::vector<std::string> events(bool withStatusChange = false) const {
    std::vector<std::string> names;
    for (const auto& f : host_.fired())
      if (withStatusChange || f.event != "OnStatusChange") names.push_back(f.event);
    return names;
  }

  TVARNIK_FBH21& object() { return *object_; }
  Tdm& dm() { return *object_->dm(); }
  RecordingHost& host() { return host_; }
  sim::Simulator& sim() { return sim_; }
  Transport transport() const { return transport_; }
  std::uint16_t tcpPort() const { return port_; }
  const std::filesystem::path& root() const { return root_.path; }
  // A second object on the same device.
  std::unique_ptr<TVARNIK_FBH21> another(RecordingHost& host) const {
    auto o = std::make_unique<TVARNIK_FBH21>(host);
    configure(*o);
    return o;
  }
  void release() { object_.reset(); }

 private:
  varnik::testing::TempDir root_;
  Transport transport_;
  sim::Simulator sim_;
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  std::string name_;
  std::map<std::uint16_t, sim::Reply> answers_;
  std::vector<Request> received_;
  RecordingHost host_;
  std::unique_ptr<TVARNIK_FBH21> object_;
};

inline std::string transportName(const ::testing::TestParamInfo<Transport>& info) {
  return info.param == Transport::Tcp ? "Tcp" : "Pty";
}

}  // namespace varnik::server::testing
