// KT810_AX against the simulator over a pseudo-terminal: both connects with their events,
// settings and device reads, their failures, replacing the driver, disconnecting, the raw
// command members and the error texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <memory>
#include <thread>

#include "common/errors/error_catalogue.hpp"
#include "kt810_ax_rig.hpp"
#include "legacy/automation/last_error.hpp"

namespace varnik::legacy::automation::testing {
namespace {

using Events = std::vector<std::string>;
using Requests = std::vector<std::pair<int, std::string>>;

// The Error event as the rig keeps it; `detail` follows the code's text after ": ".
std::string errorLine(std::int32_t code, const std::string& detail = {}) {
  return "Error " + std::to_string(code) + " [" + platform::toUtf8(common::get_ErrorText(code, 1)) +
         (detail.empty() ? "" : ": " + detail) + "]";
}

TEST(Kt810AxConnect, FixedConnectReadsTheDeviceWithItsStepsInOrder) {
  AxRig rig;
  rig.host.clear();
  ASSERT_EQ(rig.connect(), 0);
  EXPECT_EQ(rig.events(),
            (Events{"StartProgress", "Progress 10 [Create objects]", "Progress 20 [Create objects]",
                    "Progress 40 [Set properties]", "Progress 30 [Create debug folder]", "Progress 40 [Open com port]",
                    "Progress 50 [Set DTR]", "Progress 60 [Set RTS]", "Progress 70 [ ]", "Progress 80 [ ]",
                    "Progress 90 [ ]", "Progress 95 [ ]", "EndProgress"}));
  // The connector's first command is preceded by a status request; the connect ends with one.
  EXPECT_EQ(rig.requests(), (Requests{{74, ""}, {90, "1"}, {90, "#"}, {83, ""}, {74, ""}}));
  EXPECT_EQ(lastError().code, 0);
  EXPECT_EQ(at<std::u16string>(rig.call("LastErrorMessage")), u"No error");

  // The device information of both reads; the serial number comes from the "#" read.
  const std::pair<const char*, const char*> info[] = {
      {"deviceType", "FP"},          {"countryCode", "BA"},          {"deviceModel", "KT810"},
      {"majorFirmwareVersion", "2"}, {"buildFirmwareVersion", "17"}, {"serialNumber", "KT000123"},
      {"firmwareRevision", "1.00"},  {"firmwareDate", "01.12.26"},   {"firmwareCheckSum", "ABCD"},
      {"softwareSwitches", "SW1"},   {"countryCode2", "BA"},         {"fiscalMemoryNumber", "FM000456"},
  };
  for (const auto& [property, value] : info) EXPECT_EQ(at<std::u16string>(rig.call(property)), u(value)) << property;

  // The fixed settings.
  TConnector& con = rig.con();
  EXPECT_EQ(at<std::int32_t>(rig.call("codePage")), 1250);
  EXPECT_EQ(at<std::int32_t>(rig.call("repeatCount")), 2);
  EXPECT_EQ(at<std::uint32_t>(rig.call("readTimeOut")), 3000u);
  EXPECT_FALSE(at<bool>(rig.call("debugMode")));
  EXPECT_TRUE(con.WITH_INPCHECK && con.WITH_OUTPCHECK && con.ALWAYS_GET_OUTPUT && con.AUTOCUT_ON);
  EXPECT_FALSE(con.fKeepComPortClosed || con.setDTRto() || con.setRTSto());
  const std::string folder = rig.home_.path() + "data/KT810AX_FBH/";
  EXPECT_EQ(at<std::u16string>(rig.call("debugFolder")), platform::fromUtf8(folder));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // The status bits that fail an exchange are back after the connect.
  EXPECT_TRUE(at<bool>(rig.call("getStatusBit_ErrorChecking", {0, 0})));
}

TEST(Kt810AxConnect, ConnectWithSettingsPassesThemOnAndReadsTheOtherWayRound) {
  AxRig rig;
  for (const auto& [repeat, kept] : {std::pair{1000, 80}, std::pair{1, 2}, std::pair{0, 2}}) {
    SCOPED_TRACE(repeat);
    rig.host.clear();
    rig.requests();
    ASSERT_EQ(rig.connectWith(repeat, false, false), 0);
    EXPECT_EQ(rig.events(),
              (Events{"StartProgress", "Progress 10 [Create objects]", "Progress 20 [Create objects]",
                      "Progress 30 [Set properties]", "Progress 40 [Set properties]",
                      "Progress 50 [Create debug folder]", "Progress 60 [Open com port]", "Progress 80 [Set DTR]",
                      "Progress 90 [Set RTS]", "Progress 95 [ ]", "EndProgress"}));
    EXPECT_EQ(rig.requests(), (Requests{{74, ""}, {90, "#"}, {90, "1"}, {83, ""}, {74, ""}}));
    // The repeat count is kept to the property's range.
    EXPECT_EQ(rig.con().REPEAT_COUNT(), kept);
    EXPECT_EQ(rig.con().CommTimeouts().ReadTotalTimeoutConstant, 40u);
    EXPECT_FALSE(rig.con().WITH_INPCHECK || rig.con().WITH_OUTPCHECK || rig.con().ALWAYS_GET_OUTPUT);
    EXPECT_EQ(at<std::uint32_t>(rig.call("readTimeOut")), 1000u);
  }
}

// A device that answers every attempt with NAK: each command of the connect is tried as many
// times as the kept repeat count, and the connect fails in the end. The call runs on a thread
// of its own; one that is still trying after the deadline is ended as an ending object is.
TEST(Kt810AxConnect, ANakingDeviceGetsNoMoreAttemptsThanThePropertyKeeps) {
  AxRig rig;
  rig.sim.set_persistent_fault(sim::Fault::nak());
  for (const auto& [repeat, kept] : {std::pair{std::numeric_limits<std::int32_t>::max(), 80}, std::pair{81, 80},
                                     std::pair{-5, 2}, std::pair{0, 2}, std::pair{5, 5}}) {
    SCOPED_TRACE(repeat);
    rig.sim.clear_records();
    std::promise<std::int32_t> done;
    std::thread call([&, repeat = repeat] { done.set_value(rig.connectWith(repeat, false, false)); });
    std::future<std::int32_t> result = done.get_future();
    const bool returned = result.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!returned) rig.object->cancelRunning();
    call.join();
    ASSERT_TRUE(returned) << "the connect was still trying after " << rig.sim.frame_count() << " frames";
    EXPECT_LT(result.get(), 0);
    std::size_t statusAttempts = 0;
    for (const sim::Frame& f : rig.sim.frames())
      if (f.valid() && f.cmd == 74) ++statusAttempts;
    EXPECT_EQ(statusAttempts, std::size_t(kept));
    EXPECT_EQ(rig.con().REPEAT_COUNT(), kept);
  }
}

// A connect on a connected object closes the old port and frees the old driver first; one
// that fails leaves nothing of the first behind.
TEST(Kt810AxConnect, ASecondConnectReplacesTheDriver) {
  AxRig rig;
  ASSERT_EQ(rig.connect(), 0);
  rig.con().fLog_FileLimitation = 7;  // a mark that no connect sets
  ASSERT_EQ(rig.connect(), 0);
  EXPECT_EQ(rig.con().fLog_FileLimitation, 2000);
  EXPECT_TRUE(rig.con().Active());

  rig.host.clear();
  const std::int32_t missing = rig.connectWith(2, true, true, kAxPort + 1);  // no such device
  EXPECT_LT(missing, 0);
  ASSERT_NE(rig.object->driver(), nullptr);
  EXPECT_FALSE(rig.con().Active());
  const Events events = rig.events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.rbegin()[2], "Progress 60 [Open com port]");
  // The event and the last error name the device and the system's reason.
  const std::string device = "/dev/ttyS" + std::to_string(kAxPort) + ": No such file or directory";
  EXPECT_EQ(events.rbegin()[1], errorLine(missing, device));
  EXPECT_EQ(events.back(), "EndProgress");
  EXPECT_EQ(lastError().code, missing);
  EXPECT_EQ(platform::toUtf8(lastError().message), platform::toUtf8(common::get_ErrorText(missing, 1)) + ": " + device);
  // The checks stay off after a connect that failed.
  EXPECT_FALSE(at<bool>(rig.call("getStatusBit_ErrorChecking", {0, 0})));
}

TEST(Kt810AxConnect, ADebugFolderThatCannotBeMadeEndsTheConnect) {
  AxRig rig;
  const std::string file = rig.home_.path() + "not-a-folder";
  std::ofstream(file) << "x";
  varnik::testing::ScopedEnv data("XDG_DATA_HOME", file);
  rig.host.clear();
  EXPECT_EQ(rig.connect(), -1);
  const Events events = rig.events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.rbegin()[2], "Progress 30 [Create debug folder]");
  EXPECT_EQ(events.rbegin()[1], errorLine(-1));
  EXPECT_TRUE(rig.requests().empty());
}

TEST(Kt810AxConnect, DeviceReadsThatFail) {
  {
    SCOPED_TRACE("the \"#\" read is not checked");
    AxRig rig;
    rig.answer("90:#", "");
    ASSERT_EQ(rig.connect(), 0);
    EXPECT_EQ(at<std::u16string>(rig.call("deviceType")), u"");
    EXPECT_EQ(at<std::u16string>(rig.call("serialNumber")), u"");
    EXPECT_EQ(at<std::u16string>(rig.call("fiscalMemoryNumber")), u"FM000456");
  }
  {
    SCOPED_TRACE("command 83 ends the connect with its result");
    AxRig rig;
    rig.sim.set_persistent_fault(sim::Fault::nak().for_command(83));  // the device refuses it
    const std::int32_t r = rig.connect();
    EXPECT_LT(r, 0);
    EXPECT_EQ(r, rig.object->driver()->LastErrorCode());
    const Events events = rig.events();
    EXPECT_EQ(events.rbegin()[1], errorLine(r));
    EXPECT_EQ(at<std::int32_t>(rig.call("taxRateCount")), 5);
    bool enabled = true;
    std::int64_t c = 7;
    std::u16string w, letter;
    EXPECT_FALSE(rig.object->getTaxRateX(1, enabled, c, w, letter));
    EXPECT_EQ(w, u"00.00");
    EXPECT_EQ(letter, u"A");
    // The information read before the failure stays.
    EXPECT_EQ(at<std::u16string>(rig.call("deviceType")), u"FP");
  }
}

TEST(Kt810AxConnect, DisconnectWithOrWithoutADriver) {
  AxRig rig;
  EXPECT_EQ(at<std::int32_t>(rig.call("disconnectFromFiscalPrinter")), 0);
  EXPECT_EQ(rig.events(), (Events{"StartProgress", "EndProgress"}));
  ASSERT_EQ(rig.connect(), 0);
  rig.host.clear();
  EXPECT_EQ(at<std::int32_t>(rig.call("disconnectFromFiscalPrinter")), 0);
  EXPECT_EQ(rig.events(), (Events{"StartProgress", "EndProgress"}));
  EXPECT_EQ(rig.object->driver(), nullptr);
  // The port is free again: a second object opens it.
  platform::automation::RecordingHost otherHost;
  TKT810_AX other(otherHost);
  EXPECT_EQ(other.initAndConnectToFP_2(kAxPort, 115200), 0);
}

// Objects on threads of their own (as in their apartments) connect and run commands at once,
// each on its own device; what they share (the process-wide last error, the tables, the
// catalogue, the log helpers) holds.
TEST(Kt810AxConnect, ObjectsOnTheirOwnThreadsAtOnce) {
  std::vector<std::unique_ptr<AxRig>> rigs;
  for (int i = 0; i < 3; ++i) rigs.push_back(std::make_unique<AxRig>(kAxPort + 10 + i));
  std::vector<std::thread> threads;
  std::vector<int> failures(rigs.size(), 0);
  for (std::size_t i = 0; i < rigs.size(); ++i)
    threads.emplace_back([&, i] {
      AxRig& rig = *rigs[i];
      for (int round = 0; round < 3; ++round) {
        failures[i] += rig.connect() != 0;
        failures[i] += at<std::int32_t>(rig.call("command_45_0_0", {u("")})) != 0;
        failures[i] += at<std::int32_t>(rig.call("command_83_0_1")) != 0;
        failures[i] += at<std::int32_t>(rig.call("customCommand2", {45, u("")})) != 0;
        failures[i] += at<std::int32_t>(rig.call("disconnectFromFiscalPrinter")) != 0;
      }
    });
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < rigs.size(); ++i) EXPECT_EQ(failures[i], 0) << i;
  EXPECT_EQ(lastError().code, 0);
  while (!rigs.empty()) rigs.pop_back();  // each puts back the settings it found
}

TEST(Kt810AxRaw, CustomCommandPassesTheDataFieldBothWays) {
  AxRig rig;
  ASSERT_EQ(rig.connect(), 0);
  rig.answer("45", "P,12");
  rig.requests();
  rig.host.clear();
  const CallOutcome o = rig.call("customCommand", {45, u("ab"), u("ignored")});
  EXPECT_EQ(at<std::int32_t>(o, 0), 0);
  EXPECT_EQ(at<std::u16string>(o, 1), u"ab");
  EXPECT_EQ(at<std::u16string>(o, 2), u"P,12");
  EXPECT_EQ(rig.requests(), (Requests{{45, "ab"}}));
  EXPECT_EQ(rig.events(), (Events{"StartProgress", "Progress 10 [Prepare input data]", "Progress 50 [Execute command]",
                                  "Progress 90 [Prepare output data]", "EndProgress"}));
  EXPECT_EQ(rig.object->driver()->LastErrorCode(), 0);

  EXPECT_EQ(at<std::int32_t>(rig.call("customCommand2", {46, u("cd")})), 0);
  EXPECT_EQ(rig.requests(), (Requests{{46, "cd"}}));
  EXPECT_EQ(rig.events().size(), 5u);
}

// Without a sink nothing is fired; the command and its results are the same.
TEST(Kt810AxRaw, NoEventIsFiredForNobody) {
  AxRig rig;
  ASSERT_EQ(rig.connect(), 0);
  rig.answer("45", "P,12");
  rig.status(std::string("\x81") + std::string(5, '\x80'));  // a syntax error
  rig.host.clear();
  rig.host.setHasSinks(false);
  const CallOutcome o = rig.call("customCommand", {45, u("ab"), u("")});
  EXPECT_EQ(at<std::int32_t>(o, 0), -5);
  EXPECT_EQ(at<std::u16string>(o, 1), u"");
  EXPECT_EQ(rig.events(), Events{});
  EXPECT_EQ(at<std::int32_t>(rig.call("LastErrorCode")), -5);
}

// A failed exchange: -5, the input text gone, the answer only when the connector always
// gives it.
TEST(Kt810AxRaw, CustomCommandThatFails) {
  for (const bool always : {true, false}) {
    SCOPED_TRACE(always);
    AxRig rig;
    ASSERT_EQ(rig.connectWith(1, true, always), 0);
    rig.answer("45", "part");
    rig.status(std::string("\x81") + std::string(5, '\x80'));  // a syntax error
    rig.host.clear();
    const CallOutcome o = rig.call("customCommand", {45, u("ab"), u("")});
    EXPECT_EQ(at<std::int32_t>(o, 0), -5);
    EXPECT_EQ(at<std::u16string>(o, 1), u"");
    EXPECT_EQ(at<std::u16string>(o, 2), always ? u"part" : u"");
    EXPECT_EQ(rig.events(),
              (Events{"StartProgress", "Progress 10 [Prepare input data]", "Progress 50 [Execute command]",
                      "Progress 90 [Prepare output data]", errorLine(-5), "EndProgress"}));
    EXPECT_EQ(rig.object->driver()->LastErrorCode(), -5);
    EXPECT_EQ(at<std::int32_t>(rig.call("LastErrorCode")), -5);
    EXPECT_EQ(at<std::u16string>(rig.call("LastErrorMessage")), common::get_ErrorText(-5, 1));
    EXPECT_EQ(at<std::int32_t>(rig.call("customCommand2", {45, u("ab")})), -5);
  }
}

// Before the first connect and after a disconnect the members that need the driver refuse
// with a negative result and the Error event.
TEST(Kt810AxRaw, WithoutADriverTheMembersRefuse) {
  AxRig rig;
  const CallOutcome o = rig.call("customCommand", {45, u("ab"), u("cd")});
  EXPECT_EQ(at<std::int32_t>(o, 0), -2);
  EXPECT_EQ(rig.events(), (Events{"StartProgress", "Progress 10 [Prepare input data]", errorLine(-2), "EndProgress"}));
  EXPECT_EQ(at<std::int32_t>(rig.call("customCommand2", {45, u("ab")})), -2);
  rig.host.clear();
  const CallOutcome c = rig.call("command_45_0_0", {u("")});
  EXPECT_EQ(at<std::int32_t>(c, 0), -1);
  EXPECT_EQ(at<std::u16string>(c, 1), u"");
  EXPECT_EQ(rig.events(),
            (Events{"StartProgress", "Progress 30 [Prepare input data]", "Progress 90 [Prepare output data]",
                    "Error -1 [The base object was killed.]", "EndProgress"}));
  EXPECT_EQ(at<std::int32_t>(rig.call("command_114_3_0", {u("1")}), 0), -1);
  EXPECT_TRUE(rig.events().empty());
  EXPECT_TRUE(rig.requests().empty());
}

TEST(Kt810AxRaw, ErrorTextsAreTheCataloguesEnglish) {
  AxRig rig;
  for (const std::int32_t code : {0, -5, -33022, -123456})
    EXPECT_EQ(at<std::u16string>(rig.call("getErrorMessageByCode", {code})), common::get_ErrorText(code, 1));
  EXPECT_TRUE(rig.events().empty());
}

}  // namespace
}  // namespace varnik::legacy::automation::testing
