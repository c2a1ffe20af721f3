// A VARNIK object with a recording host, its home and log folders in a temporary folder of
// their own (removed at the end), and the device simulator behind serial port 64 over a real
// pseudo-terminal. The simulator answers command 90 with device information and every other
// command with an empty data field.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "legacy/automation/varnik.hpp"
#include "legacy/drivers/helpers.hpp"
#include "legacy/drivers/legacy_rig.hpp"
#include "platform/automation/recording_host.hpp"
#include "support/pty_pair.hpp"
#include "platform/text.hpp"
#include "simulator/simulator.hpp"

namespace varnik::testing {

using legacy::automation::TVARNIK;
using platform::automation::Value;

// Device information as command 90 answers it; its serial number is "AB123456".
inline const std::string kDeviceInfo = "1.00BH 01Jan24 1200,ABCD,SW01,10,AB123456,FM1";

class VarnikTest : public ::testing::Test {
 protected:
  static constexpr int kPort = 64;

  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    std::filesystem::create_directories(root_ + "home");
    home_ = std::make_unique<ScopedEnv>("HOME", root_ + "home");
    config_ = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", root_ + "config");
    legacy::setUnitLogFolder(platform::fromUtf8(root_ + "log/"));
    answerInfoWith(kDeviceInfo);
    port_ = std::make_unique<ScopedEnv>("VARNIK_COM64", sim_.open_pty());
    object_ = std::make_unique<TVARNIK>(host_);
  }

  void TearDown() override {
    object_.reset();
    sim_.stop();
  }

  // Command 90 answers `info`; every other command an empty data field.
  void answerInfoWith(const std::string& info) {
    sim_.set_handler([info](std::uint16_t cmd, const std::string&) { return sim::Reply(cmd == 90 ? info : ""); });
  }

  // INIT_MY_FP on the simulator's port, DTR and RTS low, the model arguments zero and empty.
  std::int32_t init() { return object_->INIT_MY_FP(kPort, 9600, false, false, 0, 0, 0, 0, u"", u""); }

  // The first connection generation: INIT_MY_FP then CONNECT_TO_PRINTER.
  std::int32_t connect(std::u16string* serial = nullptr) {
    if (const std::int32_t initialised = init(); initialised != 0) return initialised;
    std::u16string sn;
    const std::int32_t result = object_->CONNECT_TO_PRINTER(sn);
    if (serial != nullptr) *serial = sn;
    host_.clear();
    sim_.clear_records();
    return result;
  }

  int onErrors() const {
    const auto fired = host_.fired();
    return static_cast<int>(std::count_if(fired.begin(), fired.end(), [](auto& f) { return f.event == "ON_ERROR"; }));
  }

  std::u16string homeFolder() const { return platform::fromUtf8(root_ + "home/"); }
  bool portOpen() { return object_->driver() != nullptr && object_->driver()->SERIAL_CONNECTION->Active(); }

  legacy::testing::TempFolder temp_;
  const std::string root_ = temp_.path();  // ends in "/"
  std::unique_ptr<ScopedEnv> home_, config_, port_;
  sim::Simulator sim_{sim::Format::Type1};
  platform::automation::RecordingHost host_;
  std::unique_ptr<TVARNIK> object_;
};

}  // namespace varnik::testing
