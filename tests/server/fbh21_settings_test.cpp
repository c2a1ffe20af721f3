// The settings members of VARNIK_FBH21 as a table of cases: the result, the event (the
// OnAfterChangeSettings index, or OnError with the first line of its message), the value
// read back, and what reaches "settings.ini"; then the cases that need an open port, a
// failing save, and the tracking log as the object writes it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "fbh21_rig.hpp"

namespace varnik::server::testing {
namespace {

namespace fs = std::filesystem;
using V = std::vector<Value>;

class Fbh21Settings : public ::testing::Test {
 protected:
  Fbh21Settings() : rig(Transport::Tcp) {}
  fs::path iniPath() const { return rig.root() / "app" / "ZER_UZE" / "Settings" / "settings.ini"; }
  fs::path trackingFolder() const { return rig.root() / "app" / "ZER_UZE" / "VARNIK_Log"; }
  // The value of a key of the settings file, or nothing.
  std::optional<std::string> ini(const std::string& key) const {
    std::ifstream in(iniPath());
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return std::nullopt;
  }
  std::u16string text(const std::string& member) { return at<std::u16string>(rig.call(member)); }
  // The one event the call fired: "index <n>", "OnError <first line>" or "" for none.
  std::string firedEvent() {
    const auto fired = rig.host().fired();
    rig.host().clear();
    if (fired.empty()) return "";
    EXPECT_EQ(fired.size(), 1u);
    const auto& f = fired.back();
    if (f.event == "OnAfterChangeSettings") return "index " + std::to_string(std::get<std::int32_t>(f.args[0]));
    const std::string message = platform::toUtf8(std::get<std::u16string>(f.args[1]));
    return f.event + " " + message.substr(0, message.find("\r\n"));
  }
  Fbh21Rig rig;
};

struct Case {
  const char* member;
  V args;
  std::optional<std::int32_t> result;  // none for a property writer
  std::string event;
  const char* readBack;  // a member that reads the value back, or nullptr
  std::optional<Value> value;
  const char* iniKey;  // the key that must hold `iniValue` afterwards, or nullptr
  std::string iniValue;
};

TEST_F(Fbh21Settings, TableOfCases) {
  const std::string folder = (rig.root() / "elsewhere").string();
  fs::create_directories(folder);
  const std::string noFolder = (rig.root() / "missing").string();
  const std::string ctrlFolder = (rig.root() / "a\nb\x1b[2J").string();
  fs::create_directories(ctrlFolder);
  // One case a row, as the table is read.
  // clang-format off
  const Case cases[] = {
      // Transport: the connector gets a valid port and speed, the settings what was given.
      {"set_RS232", {std::int32_t{0}, std::int32_t{12345}}, 0, "index 9", "rs232_ComPort", std::int32_t{0}, nullptr, ""},
      {"set_RS232", {std::int32_t{3}, std::int32_t{9600}}, 0, "index 9", "rs232_BaudRate", std::int32_t{9600}, nullptr, ""},
      {"set_TransportType", {std::int32_t{3}}, -1, "", "protocol_TransportType", std::int32_t{1}, nullptr, ""},
      {"set_TransportType", {std::int32_t{2}}, 0, "index 5", "protocol_TransportType", std::int32_t{2}, nullptr, ""},
      {"set_TCPIP", {std::u16string(u"10.0.0.7"), std::uint16_t{4001}}, 0, "index 11", "tcpip_Port", std::int32_t{4001},
       nullptr, ""},
      // Tracking log: clamps, names, folders; each saves the file.
      {"set_TrackingMode_RowLimit", {std::int32_t{50}}, 0, "index 4", "trackingMode_RowLimit", std::int32_t{100},
       "Tracking_RowLimit", "100"},
      {"set_TrackingMode_RowLimit", {std::int32_t{9999}}, 0, "index 4", "trackingMode_RowLimit", std::int32_t{5000},
       "Tracking_RowLimit", "5000"},
      {"set_TrackingMode_RowLimit", {std::int32_t{300}}, 0, "index 4", "trackingMode_RowLimit", std::int32_t{300},
       "Tracking_RowLimit", "300"},
      {"set_TrackingMode_FileName", {std::u16string(u" traffic ")}, 0, "index 0", "trackingMode_FileName",
       std::u16string(u"traffic.txt"), "Tracking_Mode_FileName", "traffic.txt"},
      {"set_TrackingMode_FileName", {std::u16string(u"   ")}, -33024,
       "OnError The program can't save to file the value of field \"Tracking_Mode.FileName\".", nullptr, {}, nullptr,
       ""},
      {"set_TrackingMode_FileName", {std::u16string(u"../outside.txt")}, -33024,
       "OnError The program can't save to file the value of field \"Tracking_Mode.FileName\".",
       "trackingMode_FileName", std::u16string(u"traffic.txt"), "Tracking_Mode_FileName", "traffic.txt"},
      {"set_TrackingMode_FileName", {std::u16string(u"a\\b")}, -33024,
       "OnError The program can't save to file the value of field \"Tracking_Mode.FileName\".", nullptr, {}, nullptr,
       ""},
      {"set_TrackingMode_FileName", {std::u16string(u"..")}, -33024,
       "OnError The program can't save to file the value of field \"Tracking_Mode.FileName\".", nullptr, {}, nullptr,
       ""},
      {"set_TrackingMode_Path", {platform::fromUtf8(noFolder)}, -43076,
       "OnError The program can't save to file the value of field \"Tracking_Mode.Path\".", nullptr, {}, nullptr, ""},
      {"set_TrackingMode_Path", {platform::fromUtf8(ctrlFolder)}, -43076,
       "OnError The program can't save to file the value of field \"Tracking_Mode.Path\".", nullptr, {}, nullptr, ""},
      {"set_TrackingMode_Path", {platform::fromUtf8(" " + folder + " ")}, 0, "index 3", "trackingMode_Path",
       platform::fromUtf8(folder + "/"), "Tracking_Mode_Path", folder + "/"},
      {"set_TrackingMode", {true}, 0, "index 1", "trackingMode", true, "Tracking_Mode_Engaged", "1"},
      // Event switches: saved only when asked.
      {"set_CommunicationEvents", {false, false, false, false, false, false}, 0, "index 22", "active_OnSendCommand",
       false, "Active_OnSendCommand", "1"},
      {"set_ScriptEvents", {false, true, false, true}, 0, "index 19", "active_OnBeforeScriptExecute", false,
       "Active_OnBeforeScriptExecute", "0"},
      {"set_FirstProgressEvents", {false, false, false, true}, 0, "index 20", "active_OnFirstProgress_Loop", false,
       "Active_OnFirstProgress_Loop", "0"},
      {"set_SecondProgressEvents", {true, false, true, false}, 0, "index 21", "active_OnSecondProgress_Loop", false,
       "Active_OnSecondProgress_Loop", "1"},
      {"set_BehaviorOnOpenClose", {true, false, false, true, true}, 0, "index 26", "register_ActiveObject_OnStart", true,
       "SaveSettings_AfterOpenConnection", "0"},
      // Connector properties: changed in memory and announced.
      {"put_read_TimeOutValue", {std::uint16_t{200}}, std::nullopt, "index 7", "read_TimeOutValue", std::uint16_t{1000},
       nullptr, ""},
      {"put_read_TimeOutValue", {std::uint16_t{2500}}, std::nullopt, "index 7", "read_TimeOutValue",
       std::uint16_t{2500}, nullptr, ""},
      {"put_exit_ByReadTimeOutIsOn", {false}, std::nullopt, "index 8", "exit_ByReadTimeOutIsOn", false, nullptr, ""},
      {"put_rs232_OnOpen_Set_DCB", {false}, std::nullopt, "index 14", "rs232_OnOpen_Set_DCB", false, nullptr, ""},
      {"put_rs232_OnOpen_Set_DTR_ToFalse", {false}, std::nullopt, "index 15", "rs232_OnOpen_Set_DTR_ToFalse", false,
       nullptr, ""},
      {"put_rs232_OnOpen_Set_RTS_ToFalse", {false}, std::nullopt, "index 16", "rs232_OnOpen_Set_RTS_ToFalse", false,
       nullptr, ""},
      {"put_checkDeviceStatusOnCheckConnection", {false}, std::nullopt, "", "checkDeviceStatusOnCheckConnection",
       false, nullptr, ""},
      // A closed serial port takes no time-outs.
      {"set_RS232_Timeouts", {1u, 2u, 3u, 4u, 5u}, -1, "", "rs232_ReadIntervalTimeout", 3000u, nullptr, ""},
      // With its switch off the settings event stays away.
      {"set_BehaviorOnOpenClose", {false, true, true, true, false}, 0, "", "active_OnAfterSettingsChange", false,
       "Active_OnAfterSettingsChange", "0"},
      {"set_TrackingMode_RowLimit", {std::int32_t{400}}, 0, "", nullptr, {}, "Tracking_RowLimit", "400"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    const CallOutcome r = rig.call(c.member, c.args);
    if (c.result) {
      EXPECT_EQ(at<std::int32_t>(r), *c.result);
    }
    EXPECT_EQ(firedEvent(), c.event);
    if (c.readBack) {
      EXPECT_EQ(rig.call(c.readBack).reply.at(0), *c.value) << c.readBack;
    }
    if (c.iniKey) {
      EXPECT_EQ(ini(c.iniKey), c.iniValue) << c.iniKey;
    }
  }
  // The connector took a valid port and speed; the settings kept what was given and the
  // next save wrote it.
  EXPECT_EQ(rig.dm().FiscalDevice1.RS232().port(), 3);
  rig.call("set_RS232", {std::int32_t{0}, std::int32_t{12345}});
  EXPECT_EQ(rig.dm().FiscalDevice1.RS232().port(), 1);
  EXPECT_EQ(rig.dm().FiscalDevice1.RS232().baudRate(), 115200);
  rig.call("set_TrackingMode", {false});
  EXPECT_EQ(ini("ComPort"), "0");
  EXPECT_EQ(ini("BaudRate"), "12345");
  EXPECT_EQ(ini("TransportProtocol"), "1");
}

TEST_F(Fbh21Settings, AnExistingTrackingFileIsTakenWithoutSaving) {
  std::ofstream(trackingFolder() / "kept.txt") << "[Error Code = -1]\tGeneral error\r\n";
  const auto before = ini("Tracking_Mode_FileName");
  EXPECT_EQ(rig.callInt("set_TrackingMode_FileName", {std::u16string(u"kept.txt")}), 0);
  EXPECT_EQ(firedEvent(), "index 0");
  EXPECT_EQ(ini("Tracking_Mode_FileName"), before) << "reaches the file at the next save";
  EXPECT_EQ(text("trackingMode_FileName"), u"kept.txt");
  rig.callInt("set_TrackingMode_RowLimit", {std::int32_t{100}});
  EXPECT_EQ(ini("Tracking_Mode_FileName"), "kept.txt");

  // Without its folder the name is refused and reported; the name before stays.
  const fs::path gone = rig.root() / "gone";
  fs::create_directory(gone);
  ASSERT_EQ(rig.callInt("set_TrackingMode_Path", {platform::fromUtf8(gone.string())}), 0);
  rig.host().clear();
  fs::remove(gone);
  EXPECT_EQ(rig.callInt("set_TrackingMode_FileName", {std::u16string(u"later")}), -43076);
  EXPECT_EQ(firedEvent(), "OnError The program can't save to file the value of field \"Tracking_Mode.FileName\".");
  EXPECT_EQ(text("trackingMode_FileName"), u"kept.txt");
}

// A name is checked before it is kept: a refused one leaves the name before, in the object
// and in the settings file. The write test makes a fresh file of its own, never through a
// link, and judges it once the line has reached the disk.
TEST_F(Fbh21Settings, ARefusedTrackingNameLeavesTheOneBefore) {
  const fs::path elsewhere = rig.root() / "elsewhere.txt";
  fs::create_symlink(elsewhere, trackingFolder() / "dangling.txt");
  struct Refusal {
    const char* what;
    std::u16string name;
    std::int32_t result;
  };
  const Refusal refusals[] = {
      {"control characters", u"a\nb\x1b[2J.txt", -33024},
      {"a control character of the upper range", u"a\u0085b.txt", -33024},
      {"a name longer than the system takes", std::u16string(100000, u'n') + u".txt", -43011},
      {"a link to nothing", u"dangling.txt", -43011},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(rig.callInt("set_TrackingMode_FileName", {r.name}), r.result);
    EXPECT_EQ(firedEvent(), "OnError The program can't save to file the value of field \"Tracking_Mode.FileName\".");
    EXPECT_EQ(text("trackingMode_FileName"), u"varnik_Log.txt");
    EXPECT_EQ(ini("Tracking_Mode_FileName").value_or("varnik_Log.txt"), "varnik_Log.txt");
  }
  EXPECT_FALSE(fs::exists(elsewhere)) << "the write test made the link's target";
  EXPECT_TRUE(fs::is_symlink(trackingFolder() / "dangling.txt"));

  // A disk that takes no more: the write test fails with its own code, before the save.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit tiny = before;
  tiny.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const std::int32_t full = rig.callInt("set_TrackingMode_FileName", {std::u16string(u"full.txt")});
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
  ::sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(full, -43011);
  EXPECT_EQ(text("trackingMode_FileName"), u"varnik_Log.txt");
  EXPECT_FALSE(fs::exists(trackingFolder() / "full.txt"));
  // And with room again the name is taken.
  EXPECT_EQ(rig.callInt("set_TrackingMode_FileName", {std::u16string(u"full.txt")}), 0);
  EXPECT_EQ(ini("Tracking_Mode_FileName"), "full.txt");
}

// The folder and the file name together name the file the log takes and cuts to its row
// limit: only an empty file or one of the log's own is taken; another program's file is
// refused with the member's parameter code and left as it is, and so is a folder the log
// cannot be written in.
TEST_F(Fbh21Settings, TheTrackingLogTakesNoFileButItsOwn) {
  const fs::path folder = rig.root() / "user";
  fs::create_directory(folder);
  std::string big;
  for (int i = 1; i <= 300; ++i) big += "line " + std::to_string(i) + "\r\n";
  std::ofstream(folder / "big.txt") << big;
  std::ofstream(folder / "own.txt") << "[Request];[31.12.2026 10:00:00];[1];[Command = 48]\t0120\r\n"
                                    << "[Error Code = -111031]\tText\r\n[Status bytes]:\r\nEnglish:\r\n"
                                    << "General error[0,5]: True\r\n\r\n";
  fs::create_directory(folder / "folder.txt");
  const std::u16string userFolder = platform::fromUtf8(folder.string() + "/");
  ASSERT_EQ(rig.callInt("set_TrackingMode_Path", {userFolder}), 0);
  ASSERT_EQ(rig.callInt("set_TrackingMode", {true}), 0);
  struct Refusal {
    const char* member;
    std::u16string value;
    std::int32_t result;
  };
  for (const Refusal& r : {Refusal{"set_TrackingMode_FileName", u"big.txt", -33024},
                           Refusal{"set_TrackingMode_FileName", u"folder.txt", -33024},
                           Refusal{"set_TrackingMode_Path", u"/proc", -43011}}) {
    SCOPED_TRACE(r.member + (" " + platform::toUtf8(r.value)));
    EXPECT_EQ(rig.callInt(r.member, {r.value}), r.result);
    EXPECT_EQ(text("trackingMode_Path"), userFolder);
    EXPECT_EQ(text("trackingMode_FileName"), u"varnik_Log.txt");
  }
  // The folder that would make the name point at the user's file is refused too.
  const std::u16string ownFolder = platform::fromUtf8(trackingFolder().string() + "/");
  ASSERT_EQ(rig.callInt("set_TrackingMode_Path", {ownFolder}), 0);
  ASSERT_EQ(rig.callInt("set_TrackingMode_FileName", {std::u16string(u"big.txt")}), 0);
  EXPECT_EQ(rig.callInt("set_TrackingMode_Path", {userFolder}), -43076);
  EXPECT_EQ(text("trackingMode_Path"), ownFolder);
  // A file of the log's own is taken.
  ASSERT_EQ(rig.callInt("set_TrackingMode_FileName", {std::u16string(u"own.txt")}), 0);
  ASSERT_EQ(rig.callInt("set_TrackingMode_Path", {userFolder}), 0);
  ASSERT_EQ(rig.callInt("open_Connection"), 0);
  const auto ownSize = fs::file_size(folder / "own.txt");
  ASSERT_EQ(rig.callInt("execute_Command_01", {std::int32_t{48}, std::u16string(), std::u16string()}), 0);
  EXPECT_GT(fs::file_size(folder / "own.txt"), ownSize);
  std::ifstream in(folder / "big.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), big);
}

TEST_F(Fbh21Settings, WhileConnectedTheTransportCannotChange) {
  ASSERT_EQ(rig.callInt("open_Connection"), 0);
  rig.host().clear();
  EXPECT_EQ(rig.callInt("set_RS232", {std::int32_t{2}, std::int32_t{9600}}), -33023);
  EXPECT_EQ(rig.callInt("set_TCPIP", {std::u16string(u"10.0.0.1"), std::uint16_t{1}}), -33023);
  EXPECT_EQ(rig.callInt("set_TransportType", {std::int32_t{1}}), -1);
  EXPECT_EQ(rig.callInt("lastError_Code"), -33023);
  EXPECT_EQ(firedEvent(), "");
  EXPECT_EQ(at<std::int32_t>(rig.call("tcpip_Port")), rig.tcpPort());
  EXPECT_EQ(at<std::int32_t>(rig.call("protocol_TransportType")), 2);
}

TEST_F(Fbh21Settings, TimeoutsGoToAnOpenSerialPort) {
  Fbh21Rig serial(Transport::Pty);
  ASSERT_EQ(serial.callInt("open_Connection"), 0);
  serial.host().clear();
  EXPECT_EQ(serial.callInt("set_RS232_Timeouts", {10u, 20u, 30u, 40u, 50u}), 0);
  const auto fired = serial.host().fired();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].event, "OnAfterChangeSettings");
  EXPECT_EQ(std::get<std::int32_t>(fired[0].args[0]), 10);
  EXPECT_EQ(at<std::uint32_t>(serial.call("rs232_ReadIntervalTimeout")), 10u);
  EXPECT_EQ(at<std::uint32_t>(serial.call("rs232_WriteTotalTimeoutConstant")), 50u);
}

TEST_F(Fbh21Settings, AFailedSaveFiresOnErrorWithTheMembersMessage) {
  fs::remove(iniPath());
  fs::create_directory(iniPath());  // the file cannot be replaced
  EXPECT_EQ(rig.callInt("set_TrackingMode", {true}), -1);
  const auto fired = rig.host().fired();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].event, "OnError");
  EXPECT_EQ(std::get<std::u16string>(fired[0].args[1]),
            u"The program can't save to file the value of field \"Tracking_Mode.Engaged\".\r\nLast error code: " +
                at<std::u16string>(rig.call("get_ErrorMessageByCode", {std::int32_t{-1}})));
  rig.host().clear();
  EXPECT_EQ(rig.callInt("set_BehaviorOnOpenClose", {false, true, true, true, true}), -1);
  EXPECT_EQ(firedEvent(),
            "OnError The program can't save to file the value of fields for method \"set_OpenCloseEvents\".");
  EXPECT_EQ(rig.callInt("set_CommunicationEvents", {true, true, true, true, true, false}), 0) << "nothing to save";
}

TEST_F(Fbh21Settings, TheTrackingLogRecordsTrafficErrorsAndScripts) {
  ASSERT_EQ(rig.callInt("set_TrackingMode", {true}), 0);
  ASSERT_EQ(rig.callInt("open_Connection"), 0);
  rig.set_answer(49, sim::type2_fields(-111031));
  rig.sim().set_status(0, 0x80 | 0x20);  // general error, an error for the end user
  rig.callInt("execute_Command_01", {std::int32_t{49}, std::u16string(u"x"), std::u16string()});
  rig.sim().set_status(0, 0x80);
  rig.callInt("execute_Script", {std::u16string(u"56\n48,1")});
  std::ifstream in(trackingFolder() / "varnik_Log.txt", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find_first_of("\t\r")));
  auto has = [&](const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  };
  EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("[Command = 90]") != std::string::npos;
  })) << "the opening is not traced";
  EXPECT_TRUE(has("[Request];["));
  EXPECT_TRUE(has("[Answer ];["));
  EXPECT_TRUE(has("[Error Code = "));
  EXPECT_TRUE(has("[Status bytes]:"));
  EXPECT_TRUE(has("English:"));
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), "56") != lines.end()) << "the script as written";
  // A log that cannot be written is told with OnError (and on standard error); the command
  // has run: its result and the last error stay.
  const fs::path log = trackingFolder() / "varnik_Log.txt";
  fs::remove(log);
  fs::create_directory(log);
  rig.host().clear();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(rig.callInt("execute_Command_01", {std::int32_t{48}, std::u16string(), std::u16string()}), 0);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot be written"), std::string::npos);
  EXPECT_EQ(rig.callInt("lastError_Code"), 0);
  std::vector<std::int32_t> errorCodes;
  for (const auto& f : rig.host().fired())
    if (f.event == "OnError") errorCodes.push_back(std::get<std::int32_t>(f.args[0]));
  EXPECT_EQ(errorCodes, (std::vector<std::int32_t>{-33001, -33001})) << "the request's and the answer's lines";
  const auto lastError = rig.host().fired().back();
  EXPECT_EQ(
      std::get<std::u16string>(lastError.args[1]).rfind(u"Save to file failed: " + platform::fromUtf8(log.string()), 0),
      0u);
  // Deleting the folder stops the entries without an error.
  fs::remove_all(trackingFolder());
  EXPECT_EQ(rig.callInt("execute_Command_01", {std::int32_t{48}, std::u16string(), std::u16string()}), 0);
  EXPECT_FALSE(fs::exists(trackingFolder()));
}

}  // namespace
}  // namespace varnik::server::testing
