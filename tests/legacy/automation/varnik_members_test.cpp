// VARNIK's interface and members against the simulator: the member table in slot order, every
// command row through its dispatch row, chosen rows with real inputs and answers, the raw
// pass-throughs, the status members and the small properties, and a connection over TCP.
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/errors/log_settings.hpp"
#include "legacy/automation/varnik_commands.hpp"
#include "legacy/automation/varnik_fixture.hpp"
#include "legacy/drivers/kt630/methods.hpp"

namespace varnik::testing {
namespace {

using legacy::automation::CommandRow;
using legacy::automation::commandRows;
using legacy::automation::kBoolInput;
using legacy::automation::kResultParam;
using platform::automation::call;
using platform::automation::Direction;

// The interface in slot order, as early-bound clients see it: bus name and dispatch identifier.
constexpr std::string_view kSlots =
    "INIT_MY_FP:201 CONNECT_TO_PRINTER:202 CLOSE_CONNECTION:203 C_33_0_0:204 C_35_0_0:205 C_38_0_0:206 "
    "C_41_0_0:207 C_42_0_0:208 C_43_0_0:209 C_44_0_0:210 C_45_0_0:211 C_47_0_0:212 C_48_0_0:213 "
    "C_50_0_0:214 C_51_0_0:217 C_52_0_0:218 C_52_1_0:219 C_53_0_0:220 C_55_0_0:221 C_56_0_0:222 "
    "C_60_0_0:223 C_61_0_0:224 C_62_0_0:225 C_63_0_0:226 C_64_0_0:227 C_65_0_0:228 C_68_0_0:229 "
    "C_69_0_0:230 C_70_0_0:231 C_71_0_0:232 C_72_0_0:233 C_73_0_0:234 C_74_0_0:235 C_76_0_0:236 "
    "C_79_0_0:237 C_80_0_0:238 C_81_0_0:239 C_83_0_0:240 C_86_0_0:241 C_87_0_0:242 C_88_0_0:243 "
    "C_89_0_0:244 C_90_0_0:245 C_91_0_0:246 C_92_0_0:247 C_96_0_0:248 C_97_0_0:249 C_98_0_0:250 "
    "C_99_0_0:251 C_100_0_0:252 C_101_0_0:253 C_102_0_0:254 C_103_0_0:255 C_104_0_0:256 C_105_0_0:257 "
    "C_106_0_0:258 C_107_0_0:259 C_110_0_0:260 C_111_0_0:261 C_112_0_0:262 C_114_0_0:263 C_115_0_0:264 "
    "C_116_0_0:265 C_117_0_0:266 C_118_0_0:267 C_119_0_0:268 C_126_0_0:270 LastErrorMessage:215 "
    "LastErrorCode:216 C_114_1_0:271 C_114_1_1:272 C_114_1_2:273 C_114_1_3:274 C_114_1_4:275 "
    "C_114_1_5:276 C_114_1_6:277 C_114_1_7:278 C_114_1_8:279 C_114_1_9:280 CUSTOM_CMD:281 C_122_0_0:269 "
    "C_123_0_0:282 C_125_0_0:283 SB_0:284 SB_1:285 SB_2:286 SB_3:287 SB_4:288 SB_5:289 GET_STATBIT:290 "
    "C_39_0_0:291 initFiscalDevice:292 Connect:293 customCommand:294 customCommand2:295 "
    "getErrorMessageByCode:296 initAndConnectToFP_2:297 codePage:298 repeatCount:299 put_repeatCount:299 "
    "debugMode:300 put_debugMode:300 debugFolder:301 setDebugFolder:302";

// The command number in a member's name: "C_114_1_3" -> 114.
std::uint16_t commandOf(std::string_view member) {
  return static_cast<std::uint16_t>(std::stoi(std::string(member.substr(2, member.find('_', 2) - 2))));
}

// The bus arguments of a command row's member: zero values, "" for texts (none without a
// member of that name).
std::vector<Value> zeroArgs(const CommandRow& row) {
  std::vector<Value> args;
  if (const auto* m = TVARNIK::dispatchTable().find(row.member))
    for (const auto& p : m->params)
      if (p.dir != Direction::Out) args.push_back(platform::automation::zeroOf(p.type));
  return args;
}

// The result of a command row's reply: first, or last where the row carries it in "Result".
std::int32_t resultOf(const CommandRow& row, const std::vector<Value>& reply) {
  return std::get<std::int32_t>(row.has(kResultParam) ? reply.back() : reply.front());
}

TEST(VarnikInterface, HoldsEveryMemberInSlotOrderWithItsDispatchIdentifier) {
  std::string slots;
  for (const auto& m : TVARNIK::dispatchTable().members)
    slots += (slots.empty() ? "" : " ") + m.busName() + ":" + std::to_string(m.dispid);
  EXPECT_EQ(slots, kSlots);
  EXPECT_EQ(TVARNIK::dispatchTable().members.size(), 104u);
  const auto& events = TVARNIK::eventTable().events;
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "ON_ERROR");
  EXPECT_EQ(events[0].dispid, 203);
  EXPECT_TRUE(events[0].params.empty());
}

TEST(VarnikInterface, EveryCommandRowFitsItsDriverMethod) {
  for (const CommandRow& row : commandRows()) {
    SCOPED_TRACE(std::string(row.member));
    const legacy::kt630::Method* m = legacy::kt630::findMethod(row.driverMethod());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->command, commandOf(row.member));
    EXPECT_EQ(m->inputs, row.inputNames().size());
    EXPECT_EQ(m->outputs, row.outputNames().size());
  }
}

// Every command row, called through its dispatch row with empty inputs: only its own command
// reaches the device, the result is the driver's last code, and ON_ERROR fires exactly when
// the result is not 0.
TEST_F(VarnikTest, EveryCommandMemberReportsThroughTheEndStep) {
  ASSERT_EQ(connect(), 0);
  int sentSome = 0;
  for (const CommandRow& row : commandRows()) {
    SCOPED_TRACE(std::string(row.member));
    ASSERT_NE(TVARNIK::dispatchTable().find(row.member), nullptr);
    host_.clear();
    sim_.clear_records();
    const auto outcome = call(*object_, std::string(row.member), zeroArgs(row));
    ASSERT_EQ(outcome.reply.size(), row.outputNames().size() + 1);
    const std::int32_t result = resultOf(row, outcome.reply);
    EXPECT_EQ(object_->LastErrorCode(), result);
    EXPECT_EQ(onErrors(), result != 0 ? 1 : 0);
    for (std::uint16_t cmd : sim_.executed_commands()) EXPECT_EQ(cmd, commandOf(row.member));
    sentSome += sim_.executions() > 0 ? 1 : 0;
  }
  EXPECT_GT(sentSome, 20);
}

TEST_F(VarnikTest, WithoutADriverEveryCommandMemberFailsWithOnError) {
  for (const CommandRow& row : commandRows()) {
    SCOPED_TRACE(std::string(row.member));
    host_.clear();
    const auto outcome = call(*object_, std::string(row.member), zeroArgs(row));
    ASSERT_EQ(outcome.reply.size(), row.outputNames().size() + 1);
    EXPECT_EQ(resultOf(row, outcome.reply), TVARNIK::kNoDriver);
    EXPECT_EQ(onErrors(), 1);
  }
  EXPECT_EQ(sim_.frame_count(), 0u);
}

std::vector<Value> texts(std::initializer_list<std::u16string> t) { return {t.begin(), t.end()}; }

const std::string k16 = "1234567890123456";
const std::u16string k16w = u"1234567890123456";

// Chosen rows with real inputs: the command and data field sent, the answer, and the reply
// (result first, then the in/out texts; C_104_0_0's result comes last).
struct Case {
  const char* member;
  std::vector<Value> args;
  std::uint16_t cmd;
  std::string sent;
  std::string answer;
  std::vector<Value> reply;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"C_48_0_0",
       texts({k16w, u"32", u"12345678", u"12345", u"123456", u"a", u"b", u"c"}),
       48,
       k16 + ",32,12345678,12345,123456",
       "10,8,2",
       {0, u"10", u"8", u"2"}},
      // Passed in: the client's texts reach the driver, which keeps them until the answer.
      {"C_56_0_0", texts({u"1", u"2", u"3"}), 56, "", "7,5,2", {0, u"7", u"5", u"2"}},
      {"C_38_0_0", {}, 38, "", "", {0}},
      {"C_39_0_0", {}, 39, "", "", {0}},
      // Texts go to the device in the system's 8-bit page.
      {"C_35_0_0",
       texts({u"\u010Caj"}),
       35,
       "\xC8"
       "aj",
       "",
       {0}},
      {"C_41_0_0", texts({u"x"}), 41, "", "P123", {0, u"P"}},
      {"C_83_0_0",
       {true, u"2", u"1", u"18.00", u"", u"", u"", u"0"},
       83,
       "2,1,18.00,,,,0",
       "",
       {0, u"2", u"1", u"18.00", u"", u"", u"", u"0"}},
      {"C_104_0_0", {u"1", u"1234", 77}, 104, "1,1234", "", {0}},
      {"C_90_0_0",
       texts({u"1", u"F", u"", u"", u"", u"", u"", u"", u"", u""}),
       90,
       "1",
       kDeviceInfo,
       {0, u"", u"1.00BH", u"01Jan24", u"1200", u"ABCD", u"SW01", u"10", u"AB123456", u"FM1"}},
  };
  return c;
}

TEST_F(VarnikTest, CommandMembersSendTheirInputsAndReturnTheAnswer) {
  ASSERT_EQ(connect(), 0);
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.member);
    sim_.clear_records();
    sim_.set_handler([&c](std::uint16_t, const std::string&) { return sim::Reply(c.answer); });
    const auto outcome = call(*object_, c.member, c.args);
    EXPECT_EQ(outcome.reply, c.reply);
    const auto frames = sim_.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].cmd, c.cmd);
    EXPECT_EQ(frames[0].data, c.sent);
    EXPECT_EQ(onErrors(), 0);
  }
}

TEST_F(VarnikTest, AFailingCommandFiresOnErrorOnceAndLeavesTheOutputsAsTheDriverLeftThem) {
  ASSERT_EQ(connect(), 0);
  sim_.set_persistent_fault(sim::Fault::nak());
  std::u16string tot = u"a", fisc = u"b", rekl = u"c";
  const auto outcome = call(*object_, "C_48_0_0", texts({k16w, u"1", u"1234", u"1", u"", tot, fisc, rekl}));
  EXPECT_EQ(outcome.reply, (std::vector<Value>{-48007, u"", u"", u""}));
  EXPECT_EQ(object_->LastErrorCode(), -48007);
  EXPECT_EQ(onErrors(), 1);
  // A refused input is reported the same way, and nothing is sent.
  sim_.clear_records();
  host_.clear();
  EXPECT_EQ(std::get<std::int32_t>(call(*object_, "C_51_0_0", texts({u"TT", u"", u"", u"", u"", u"", u""})).reply[0]),
            -51001);
  EXPECT_EQ(onErrors(), 1);
  EXPECT_EQ(sim_.frame_count(), 0u);
}

// The driver's error log goes to a folder that does not exist yet in this home: the line is
// written all the same, and nothing is sent.
TEST_F(VarnikTest, AnInputThatCannotBeReadWritesOneLineToAnErrorLogNotYetMade) {
  ASSERT_EQ(connect(), 0);
  const std::string log = platform::toUtf8(legacy::errorLogPath(legacy::unitLogFolder()));
  ASSERT_TRUE(log.starts_with(root_ + "log/")) << log;
  ASSERT_FALSE(std::filesystem::exists(root_ + "log"));
  const auto outcome = call(*object_, "C_48_0_0", texts({k16w, u"ab", u"1234", u"1", u"", u"", u"", u""}));
  EXPECT_EQ(std::get<std::int32_t>(outcome.reply.at(0)), -48002);
  EXPECT_EQ(sim_.frame_count(), 0u);
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(":TKT630_BOSNA_01.CMD_48_0_0: "), std::string::npos) << lines[0];
}

TEST_F(VarnikTest, CustomCommandExchangesInTheConnectorsPage) {
  ASSERT_EQ(connect(), 0);
  sim_.set_handler([](std::uint16_t, const std::string& data) { return sim::Reply("P" + data + "\xE9"); });
  std::u16string in = u"\u010C", out = u"ignored";
  EXPECT_EQ(object_->customCommand(41, in, out), 0);
  EXPECT_EQ(in, u"\u010C");
  EXPECT_EQ(out, u"P\u010C\u00E9");
  EXPECT_EQ(sim_.last_frame()->data, "\xC8");
  EXPECT_EQ(object_->customCommand2(41, u"x"), 0);
  EXPECT_EQ(object_->LastErrorCode(), 0);
  EXPECT_EQ(onErrors(), 0);

  // A command the frame cannot carry fails the exchange; without ALWAYS_GET_OUTPUT both
  // texts come back empty.
  object_->driver()->SERIAL_CONNECTION->ALWAYS_GET_OUTPUT = false;
  in = u"a";
  out = u"b";
  EXPECT_EQ(object_->customCommand(300, in, out), -5);
  EXPECT_EQ(in, u"");
  EXPECT_EQ(out, u"");
  EXPECT_EQ(object_->LastErrorCode(), -5);
  EXPECT_EQ(object_->customCommand2(300, u"a"), -5);
  EXPECT_EQ(onErrors(), 2);
}

TEST_F(VarnikTest, CustomCmdReportsThroughItsResultAndOnErrorOnly) {
  ASSERT_EQ(connect(), 0);
  sim_.set_handler([](std::uint16_t, const std::string&) { return sim::Reply("ok"); });
  std::u16string out;
  EXPECT_TRUE(object_->CUSTOM_CMD(45, u"", out));
  EXPECT_EQ(out, u"ok");
  object_->driver()->set_LastErrorCode(123);
  sim_.set_persistent_fault(sim::Fault::nak());
  EXPECT_FALSE(object_->CUSTOM_CMD(45, u"", out));
  EXPECT_EQ(out, u"");
  EXPECT_EQ(object_->LastErrorCode(), 123);
  EXPECT_EQ(onErrors(), 1);
}

TEST_F(VarnikTest, StatusBytesAndBitsOfTheLastAnswer) {
  ASSERT_EQ(connect(), 0);
  sim_.set_status_bytes("\x81\x82\x84\x88\x90\xA0");
  ASSERT_EQ(std::get<std::int32_t>(call(*object_, "C_38_0_0").reply[0]), 0);
  const std::uint8_t expected[] = {0x81, 0x82, 0x84, 0x88, 0x90, 0xA0};
  for (int i = 0; i < 6; ++i) {
    const auto outcome = call(*object_, "SB_" + std::to_string(i));
    EXPECT_EQ(std::get<std::uint8_t>(outcome.reply[0]), expected[i]) << i;
  }
  // Outside the table's six bytes of eight bits there is no entry.
  const struct {
    int byte, bit;
    std::int32_t code;
    bool condition;
    std::u16string message;
  } bits[] = {
      {0, 0, 0, true, u"#Incoming data has syntax error"},
      {0, 1, 0, false, u"# Code of incoming command is invalid"},
      {5, 5, 0, true, u"Fiscal memory number programmed"},
      {6, 0, -1, false, u""},
      {0, 8, -1, false, u""},
      {-1, 0, -1, false, u""},
      {0, -1, -1, false, u""},
  };
  for (const auto& b : bits) {
    SCOPED_TRACE(std::to_string(b.byte) + "." + std::to_string(b.bit));
    bool condition = !b.condition;
    std::u16string msg = u"old";
    EXPECT_EQ(object_->GET_STATBIT(b.byte, b.bit, condition, msg), b.code);
    EXPECT_EQ(condition, b.condition);
    EXPECT_EQ(msg, b.message);
  }
  EXPECT_EQ(onErrors(), 0);
}

TEST_F(VarnikTest, RepeatCountIsKeptBetweenTwoAndEightHundred) {
  ASSERT_EQ(object_->initFiscalDevice(kPort, 9600), 0);
  for (auto [value, stored] : {std::pair{0, 2}, {1000, 800}, {5, 5}, {-7, 2}, {800, 800}}) {
    object_->put_repeatCount(value);
    EXPECT_EQ(object_->repeatCount(), stored) << value;
  }
}

// Each folder in turn: one that is a folder now (made when missing) becomes the debug folder,
// ending in "/"; one that cannot be made leaves the one before.
TEST_F(VarnikTest, DebugFolderIsMadeWhenMissingAndKeptWhenItCannotBe) {
  ASSERT_EQ(object_->initFiscalDevice(kPort, 9600), 0);
  std::ofstream(root_ + "plain") << "x";
  const struct {
    std::string given;
    bool made;
    std::string folder;  // the debug folder afterwards
  } cases[] = {
      {"debug/a/b", true, "debug/a/b/"},   // missing, with its parents
      {"debug/a/b/", true, "debug/a/b/"},  // there already
      {"debug", true, "debug/"},           // there already, given without its "/"
      {"plain/sub", false, "debug/"},      // under a plain file
      {"plain", false, "debug/"},          // a plain file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(object_->setDebugFolder(platform::fromUtf8(root_ + c.given)), c.made);
    EXPECT_EQ(object_->debugFolder(), platform::fromUtf8(root_ + c.folder));
    EXPECT_TRUE(std::filesystem::is_directory(root_ + c.folder));
  }
  // A name with a control character, or none, is refused and leaves the folder before.
  for (const std::u16string& bad : {std::u16string(u"a\nb\x1b[2J"), std::u16string(u"debug/\x7f"), std::u16string()}) {
    EXPECT_FALSE(object_->setDebugFolder(bad));
    EXPECT_EQ(object_->debugFolder(), platform::fromUtf8(root_ + "debug/"));
  }
  // A relative folder lies in the project's log folder, the connector's own, never in the
  // folder the process runs in.
  EXPECT_TRUE(object_->setDebugFolder(u"rel/dir"));
  EXPECT_EQ(object_->debugFolder(), common::projectLogFolder() + u"rel/dir/");
  EXPECT_TRUE(std::filesystem::is_directory(platform::toUtf8(common::projectLogFolder() + u"rel/dir")));
  EXPECT_FALSE(std::filesystem::exists("rel"));
  object_->put_debugMode(true);
  EXPECT_TRUE(object_->debugMode());
}

// The two debug members are the connector's own switches: with them on, its traffic lines go
// to the chosen folder.
TEST_F(VarnikTest, DebugModeWritesTheTrafficToTheDebugFolder) {
  ASSERT_EQ(connect(), 0);
  ASSERT_TRUE(object_->setDebugFolder(platform::fromUtf8(root_ + "debug")));
  const std::string log = root_ + "debug/connectorLog.txt";
  ASSERT_EQ(std::get<std::int32_t>(call(*object_, "C_38_0_0").reply[0]), 0);
  EXPECT_FALSE(std::filesystem::exists(log));
  object_->put_debugMode(true);
  ASSERT_EQ(std::get<std::int32_t>(call(*object_, "C_38_0_0").reply[0]), 0);
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[038] [hex_Request]"), std::string::npos) << text;
}

// The connector log in the debug folder is written only into a file of its own: never
// through a link, never into another program's file, which keeps all its lines.
TEST_F(VarnikTest, DebugModeNeverWritesThroughALinkNorCutsAForeignFile) {
  namespace fs = std::filesystem;
  ASSERT_EQ(connect(), 0);
  ASSERT_TRUE(object_->setDebugFolder(platform::fromUtf8(root_ + "debug")));
  object_->put_debugMode(true);
  const std::string log = root_ + "debug/connectorLog.txt", other = root_ + "other.txt";
  std::string foreign;
  for (int i = 0; i < 2500; ++i) foreign += "line " + std::to_string(i) + "\r\n";
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  struct Case {
    const char* name;
    std::function<void()> place;
  };
  const Case cases[] = {
      {"a link to another file",
       [&] {
         std::ofstream(other, std::ios::binary) << foreign;
         fs::create_symlink(other, log);
       }},
      {"a link to nothing", [&] { fs::create_symlink(other, log); }},
      {"another program's file", [&] { std::ofstream(log, std::ios::binary) << foreign; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(log);
    fs::remove(other);
    c.place();
    const bool link = fs::is_symlink(fs::symlink_status(log)), target = fs::exists(other);
    const std::string before = read(link ? other : log);
    EXPECT_EQ(object_->customCommand2(74, u""), 0);
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(log)), link);
    EXPECT_EQ(fs::exists(other), target) << "a link's target is never made";
    EXPECT_EQ(read(link ? other : log), before);
  }
  // A log of its own, even one another run left, takes the lines.
  fs::remove(log);
  std::ofstream(log, std::ios::binary) << "[01.02.2027 10:11:12]: TConnector.OPEN\r\n";
  EXPECT_EQ(object_->customCommand2(74, u""), 0);
  EXPECT_NE(read(log).find("[074] [hex_Request]"), std::string::npos) << read(log);
}

TEST_F(VarnikTest, ErrorTextsComeFromTheCatalogueInEnglish) {
  EXPECT_EQ(object_->getErrorMessageByCode(0), u"No error");
  EXPECT_EQ(object_->getErrorMessageByCode(-123456789), u"General error/Unknown error. [-123456789]");
}

// The object has no member that chooses TCP; a connector switched to it works the same way.
TEST_F(VarnikTest, ConnectsAndRunsCommandsOverLoopbackTcp) {
  ASSERT_EQ(object_->initFiscalDevice(kPort, 9600), 0);
  legacy::TConnector& c = *object_->driver()->SERIAL_CONNECTION;
  c.COMUNICATION_TYPE = legacy::TCOMUNICATION_TYPE::ct_TCPIP;
  c.CREATE_TCP(u"127.0.0.1", sim_.listen_tcp());
  std::u16string serial;
  ASSERT_EQ(object_->CONNECT_TO_PRINTER(serial), 0);
  EXPECT_EQ(serial, u"123456");
  sim_.set_handler([](std::uint16_t, const std::string&) { return sim::Reply("7,5,2"); });
  const auto outcome = call(*object_, "C_56_0_0", texts({u"", u"", u""}));
  EXPECT_EQ(outcome.reply, (std::vector<Value>{0, u"7", u"5", u"2"}));
  EXPECT_EQ(sim_.last_frame()->via, sim::Transport::Tcp);
}

}  // namespace
}  // namespace varnik::testing
