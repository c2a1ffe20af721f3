// A KT630 driver talking to the device simulator over a real pseudo-terminal, with its
// error log in a temporary folder of its own (removed at the end).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "legacy/drivers/helpers.hpp"
#include "legacy/drivers/kt630/kt630_bosna.hpp"
#include "legacy/drivers/legacy_rig.hpp"
#include "support/pty_pair.hpp"
#include "platform/text.hpp"
#include "simulator/simulator.hpp"

namespace varnik::testing {

class Kt630Test : public ::testing::Test {
 protected:
  static constexpr int kPort = 63;

  void SetUp() override {
    path_ = sim_.open_pty();
    env_ = std::make_unique<ScopedEnv>("VARNIK_COM63", path_);
    ASSERT_FALSE(logFolder_.empty());
    legacy::setUnitLogFolder(platform::fromUtf8(logFolder_));
    fp_ = std::make_unique<legacy::TKT630_BOSNA_01>(kPort, 9600);
    fp_->SERIAL_CONNECTION->EXIT_BYTIMEVAR = 2000;
    ASSERT_EQ(fp_->SERIAL_CONNECTION->Open(), 0);
    // The first command of a connector goes after a status request; let it go now.
    std::string first;
    ASSERT_EQ(fp_->CMD_41_0_0(first), 0);
    sim_.clear_records();
  }

  void TearDown() override {
    fp_.reset();
    sim_.stop();
  }

  // Every request is answered with `data`.
  void answerWith(const std::string& data) {
    sim_.set_handler([data](std::uint16_t, const std::string&) { return sim::Reply(data); });
  }

  // The valid requests the simulator got since the last clear_records().
  std::vector<sim::Frame> requests() const {
    std::vector<sim::Frame> out;
    for (auto& f : sim_.frames())
      if (f.valid()) out.push_back(f);
    return out;
  }

  // Lines in the driver's error log.
  int errorLogLines() const {
    std::ifstream in(std::filesystem::path(platform::toUtf8(legacy::errorLogPath(platform::fromUtf8(logFolder_)))));
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  }

  sim::Simulator sim_{sim::Format::Type1};
  std::string path_;
  std::unique_ptr<ScopedEnv> env_;
  legacy::testing::TempFolder temp_;
  const std::string logFolder_ = temp_.path();  // ends in "/"
  std::unique_ptr<legacy::TKT630_BOSNA_01> fp_;
};

}  // namespace varnik::testing
