// The data module and its settings file: the first start (folders, read-me, every key with
// its default against a golden file), the conversion rules of the keys, keys the module does
// not know surviving a save, and an unwritable base folder; the fixed formats; and the
// VARNIK_FBH21 object's few members through a recording host.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/bus_rig.hpp"
#include "platform/alerts.hpp"
#include "platform/automation/recording_host.hpp"
#include "platform/format_settings.hpp"
#include "platform/text.hpp"
#include "server/data_module.hpp"
#include "server/server_window.hpp"
#include "server/varnik_fbh21.hpp"

namespace varnik::server {
namespace {

namespace fs = std::filesystem;

using varnik::testing::readFile;

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

class DataModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("VARNIK_COMMON_APPDATA", (root.path / "app").c_str(), 1);
    ::setenv("HOME", (root.path / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root.path / "config").c_str(), 1);
    previousSink = platform::setAlertSink([this](std::u16string_view t) { alerts.emplace_back(t); });
  }
  void TearDown() override { platform::setAlertSink(previousSink); }
  fs::path base() const { return root.path / "app" / "ZER_UZE"; }
  fs::path iniPath() const { return base() / "Settings" / "settings.ini"; }
  void writeIni(const std::string& text) {
    fs::create_directories(iniPath().parent_path());
    std::ofstream(iniPath()) << text;
  }

  testing::TempDir root;
  platform::AlertSink previousSink;
  std::vector<std::u16string> alerts;
};

TEST_F(DataModuleTest, FirstStartMakesTheFoldersTheReadmeAndEveryKeyWithItsDefault) {
  {
    Tdm dm;
    EXPECT_EQ(dm.err_Code(), 0);
    EXPECT_EQ(dm.systemInfo().Count(), 55);
    EXPECT_EQ(dm.settings().Model_Index, TDeviceModel::mc_KT_810X);  // the default before the file
    // The design-time links.
    EXPECT_EQ(dm.ScriptEngine1.fiscalDevice(), &dm.FiscalDevice1);
    EXPECT_EQ(dm.TransactionQueue1.FiscalDevice(), &dm.FiscalDevice1);
    EXPECT_EQ(dm.TransactionQueue1.Sniffer(), &dm.FD_Sniffer1);
    EXPECT_EQ(dm.FiscalDevice1.errContainer(), &dm.ErrContainer1);
  }
  EXPECT_TRUE(fs::is_directory(base() / "VARNIK_Log"));
  const std::string readme = readFile(base() / "Readme.txt");
  EXPECT_EQ(std::count(readme.begin(), readme.end(), '\n'), 15);
  EXPECT_EQ(readme.rfind("Hello,\r\n\r\n\r\n", 0), 0u);
  std::string golden = readFile(fs::path(VARNIK_TEST_SOURCE_DIR) / "server/golden/settings.ini");
  golden = replaceAll(golden, "@APPDATA@", (root.path / "app").string());
  golden = replaceAll(golden, "@HOME@", (root.path / "home").string());
  EXPECT_EQ(readFile(iniPath()), golden);
  EXPECT_TRUE(alerts.empty());

  // An existing read-me is never overwritten.
  std::ofstream(base() / "Readme.txt") << "mine";
  Tdm again;
  EXPECT_EQ(readFile(base() / "Readme.txt"), "mine");
}

TEST_F(DataModuleTest, KeysLoadAndSaveByTheirRules) {
  writeIni(
      "[fbhZarn_COMServer]\nTransportProtocol=7\nModel_Index=5\nLanguage=3\nComPort=4\nCustom=kept\n"
      "[Other]\nx=1\n");
  {
    Tdm dm;
    const TComServer_GlobalSettings& s = dm.settings();
    EXPECT_EQ(s.TransportProtocol, TTransportProtocol::ctc_RS232);
    EXPECT_EQ(s.Model_Index, TDeviceModel::mc_Unknown);
    EXPECT_EQ(s.Errors_Language, 1);
    EXPECT_EQ(dm.ErrContainer1.Language(), common::TErrorLanguages::English);
    EXPECT_EQ(s.ComPort, 4);
    EXPECT_EQ(s.Tracking_Mode.Path, u"VARNIK_Log");  // a missing key loads the relative name
    EXPECT_EQ(dm.save_Settings(), 0);
    dm.settings().TCPIP_Port = 4001;
  }  // the change since the save is written when the module goes
  const std::string saved = readFile(iniPath());
  for (const char* line : {"TransportProtocol=1\n", "Model_Index=9\n", "Language=1\n", "Custom=kept\n",
                           "[Other]\nx=1\n", "TCPIP_Port=4001\n"})
    EXPECT_NE(saved.find(line), std::string::npos) << line;

  writeIni("[fbhZarn_COMServer]\nTransportProtocol=2\nModel_Index=2\n");
  Tdm tcp;
  EXPECT_EQ(tcp.settings().TransportProtocol, TTransportProtocol::ctc_TCPIP);
  EXPECT_EQ(tcp.settings().Model_Index, TDeviceModel::mc_KT_420X);
}

TEST_F(DataModuleTest, UnwritableBaseFolderGivesTheFolderErrorWithoutBlocking) {
  // A plain file where the common application-data folder should be: no folder can be made
  // below it, whatever rights the test runs with.
  std::ofstream(root.path / "app") << "not a folder";
  Tdm dm;
  EXPECT_EQ(dm.err_Code(), -43011);
  EXPECT_FALSE(fs::exists(root.path / "app" / "ZER_UZE"));
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.front(), u"The program can't create the setting folder - access is denied.");
}

TEST_F(DataModuleTest, FixedFormatsHoldWhateverTheLocaleSays) {
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  setFixedFormats();
  platform::LocalDateTime d;
  d.year = 2026;
  d.month = 3;
  d.day = 4;
  d.hour = 5;
  d.minute = 6;
  d.second = 7;
  EXPECT_EQ(platform::dateTimeToStr(d), u"04.03.2026 05:06:07");
  EXPECT_EQ(platform::formatSettings().DecimalSeparator, u'.');
  ::unsetenv("LC_ALL");
}

// ---------------------------------------------------------------------------------------

using platform::automation::call;

std::int32_t callInt(TVARNIK_FBH21& o, const std::string& member,
                     const std::vector<platform::automation::Value>& in = {}) {
  return std::get<std::int32_t>(call(o, member, in).reply.at(0));
}

ino_t inodeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// An object that ends writes only what it changed and did not save; one that changed
// nothing leaves the file as it is.
TEST_F(DataModuleTest, AnEndingObjectKeepsTheValuesOtherObjectsSaved) {
  platform::automation::RecordingHost hostA, hostB;
  auto a = std::make_unique<TVARNIK_FBH21>(hostA);
  auto b = std::make_unique<TVARNIK_FBH21>(hostB);
  ASSERT_EQ(callInt(*a, "set_TrackingMode", {true}), 0);
  ASSERT_EQ(callInt(*a, "set_TrackingMode_RowLimit", {std::int32_t{500}}), 0);
  ASSERT_EQ(callInt(*b, "set_RS232", {std::int32_t{5}, std::int32_t{9600}}), 0);  // not saved by the member
  b.reset();
  std::string text = readFile(iniPath());
  for (const char* line : {"Tracking_Mode_Engaged=1\n", "Tracking_RowLimit=500\n", "ComPort=5\n", "BaudRate=9600\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;

  const ino_t before = inodeOf(iniPath());
  a.reset();  // its changes are saved
  TVARNIK_FBH21 idle(hostB);
  EXPECT_EQ(std::get<bool>(call(idle, "trackingMode").reply.at(0)), true);
  EXPECT_EQ(inodeOf(iniPath()), before) << "nothing to write, the file is not rewritten";
  EXPECT_EQ(readFile(iniPath()), text);
}

// A member whose save fails returns the failure's code and leaves the object's value as the
// file keeps it. The settings folder replaced by a plain file fails any writer, root too.
TEST_F(DataModuleTest, AFailedSaveLeavesTheObjectsValueAsTheFileKeepsIt) {
  platform::automation::RecordingHost host;
  TVARNIK_FBH21 object(host);
  ASSERT_EQ(callInt(object, "set_TrackingMode_RowLimit", {std::int32_t{500}}), 0);
  const std::string kept = readFile(iniPath());
  const fs::path folder = iniPath().parent_path();
  fs::rename(folder, folder.string() + ".away");
  std::ofstream(folder) << "not a folder";
  struct Case {
    const char* member;
    std::vector<platform::automation::Value> args;
    const char* property;
    platform::automation::Value value;
  };
  const Case cases[] = {
      {"set_TrackingMode_RowLimit", {std::int32_t{321}}, "trackingMode_RowLimit", std::int32_t{500}},
      {"set_TrackingMode", {true}, "trackingMode", false},
      {"set_CommunicationEvents", {false, false, false, false, false, true}, "active_OnSendCommand", true},
      {"set_BehaviorOnOpenClose", {true, false, false, false, false}, "register_ActiveObject_OnStart", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    host.clear();
    EXPECT_EQ(callInt(object, c.member, c.args), -1);
    EXPECT_EQ(call(object, c.property).reply.at(0), c.value);
    ASSERT_FALSE(host.fired().empty());
    EXPECT_EQ(host.fired().back().event, "OnError");
  }
  fs::remove(folder);
  fs::rename(folder.string() + ".away", folder);
  EXPECT_EQ(readFile(iniPath()), kept);
}

TEST_F(DataModuleTest, ObjectMembersThroughARecordingHost) {
  platform::automation::RecordingHost host;
  TVARNIK_FBH21 object(host);
  EXPECT_EQ(std::get<bool>(call(object, "trackingMode").reply.at(0)), false);
  // The transport changes and the change is announced with its index.
  EXPECT_EQ(std::get<std::int32_t>(call(object, "set_TransportType", {std::int32_t{2}}).reply.at(0)), 0);
  EXPECT_EQ(object.dm()->FiscalDevice1.CommunicationType(), device::TCommunicationType::ct_TCPIP);
  ASSERT_EQ(host.fired().size(), 1u);
  EXPECT_EQ(host.fired()[0].event, "OnAfterChangeSettings");
  EXPECT_EQ(std::get<std::int32_t>(host.fired()[0].args.at(0)), 5);
  host.clear();
  EXPECT_EQ(std::get<std::int32_t>(call(object, "set_TransportType", {std::int32_t{3}}).reply.at(0)), -1);
  EXPECT_TRUE(host.fired().empty());
  // With the switch off nothing is announced.
  object.dm()->settings().EventsMode.active_OnAfterSettingsChange = false;
  call(object, "set_TransportType", {std::int32_t{1}});
  EXPECT_TRUE(host.fired().empty());
  // cancel_Loop stops the running script; the object's end also keeps later ones from starting.
  call(object, "cancel_Loop");
  EXPECT_FALSE(object.cancelRequested());
  EXPECT_TRUE(object.dm()->ScriptEngine1.interruptExecution());
  object.cancelRunning();
  EXPECT_TRUE(object.cancelRequested());
}

}  // namespace
}  // namespace varnik::server
