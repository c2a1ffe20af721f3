// VARNIK's connection members against the simulator: both generations, the serial number
// from the device information, the codes and texts of every failing step with ON_ERROR,
// closing, and what an object without a driver answers.
#include <fstream>

#include "legacy/automation/varnik_fixture.hpp"

namespace varnik::testing {
namespace {

TEST_F(VarnikTest, InitialisationSetsUpTheConnectorAndIgnoresTheModelArguments) {
  ASSERT_EQ(object_->INIT_MY_FP(kPort, 9600, true, true, 7, 8, 9, 10, u"SER", u"KEY"), 0);
  EXPECT_EQ(object_->codePage(), 1250);
  EXPECT_EQ(object_->repeatCount(), 2);
  EXPECT_FALSE(object_->debugMode());
  EXPECT_EQ(object_->debugFolder(), homeFolder());
  const legacy::TConnector& c = *object_->driver()->SERIAL_CONNECTION;
  EXPECT_EQ(c.EXIT_BYTIMEVAR, 1000u);
  EXPECT_TRUE(c.WITH_INPCHECK && c.WITH_OUTPCHECK && c.ALWAYS_GET_OUTPUT && c.AUTOCUT_ON);
  EXPECT_FALSE(portOpen());
  EXPECT_EQ(onErrors(), 0);

  // The port number and speed are all the second generation takes.
  ASSERT_EQ(object_->initFiscalDevice(kPort, 9600), 0);
  EXPECT_EQ(object_->driver()->SERIAL_CONNECTION->Port(), kPort);
  EXPECT_EQ(object_->LastErrorCode(), 0);
}

TEST_F(VarnikTest, ConnectingReadsStatusAndDeviceInformationAndGivesTheSerialNumber) {
  std::u16string serial = u"old";
  ASSERT_EQ(init(), 0);
  ASSERT_EQ(object_->CONNECT_TO_PRINTER(serial), 0);
  EXPECT_EQ(serial, u"123456");
  EXPECT_TRUE(portOpen());
  EXPECT_EQ(onErrors(), 0);
  EXPECT_EQ(object_->LastErrorCode(), 0);
  // The connector's opening status request, then status "X" and device information "1".
  EXPECT_EQ(legacy::testing::takeRequests(sim_),
            (std::vector<std::pair<int, std::string>>{{74, ""}, {74, "X"}, {90, "1"}}));
}

TEST_F(VarnikTest, TheSerialNumberLosesItsFirstTwoCharacters) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"AB123456", u"123456"}, {"ABC", u"C"}, {"AB", u""}, {"A", u""}};
  for (const auto& [ser, expected] : cases) {
    SCOPED_TRACE(ser);
    answerInfoWith("1.00BH 01Jan24 1200,ABCD,SW01,10," + ser + ",FM1");
    sim_.clear_cache();
    std::u16string serial;
    ASSERT_EQ(connect(&serial), 0);
    EXPECT_EQ(serial, expected);
  }
}

TEST_F(VarnikTest, TheSecondGenerationConnectsInOneCallOrInTwo) {
  ASSERT_EQ(object_->initAndConnectToFP_2(kPort, 9600), 0);
  EXPECT_TRUE(portOpen());
  ASSERT_EQ(object_->CLOSE_CONNECTION(), 0);
  ASSERT_EQ(object_->initFiscalDevice(kPort, 9600), 0);
  ASSERT_EQ(object_->Connect(), 0);
  EXPECT_TRUE(portOpen());
  EXPECT_EQ(onErrors(), 0);
}

TEST_F(VarnikTest, WithoutADriverTheMembersAnswerWithoutTouchingADevice) {
  std::u16string serial = u"old";
  EXPECT_EQ(object_->CONNECT_TO_PRINTER(serial), TVARNIK::kNoDriver);
  EXPECT_EQ(serial, u"");
  EXPECT_EQ(onErrors(), 1);
  EXPECT_EQ(object_->Connect(), TVARNIK::kNoDriver);
  EXPECT_EQ(object_->LastErrorCode(), -13);
  EXPECT_EQ(object_->LastErrorMessage(), u"The base object was killed.");

  std::u16string in = u"a", out = u"b";
  EXPECT_EQ(object_->customCommand(41, in, out), -2);
  EXPECT_EQ(object_->customCommand2(41, u"a"), -2);
  EXPECT_FALSE(object_->CUSTOM_CMD(41, u"a", out));
  EXPECT_EQ(onErrors(), 5);

  bool condition = true;
  std::u16string msg = u"x";
  EXPECT_EQ(object_->GET_STATBIT(0, 0, condition, msg), TVARNIK::kNoDriver);
  EXPECT_FALSE(condition);
  EXPECT_EQ(msg, u"");
  EXPECT_THROW(object_->SB<0>(), std::runtime_error);
  EXPECT_EQ(object_->codePage(), 1250);
  EXPECT_EQ(object_->repeatCount(), 2);
  object_->put_repeatCount(5);
  EXPECT_EQ(object_->repeatCount(), 2);
  object_->put_debugMode(true);
  EXPECT_FALSE(object_->debugMode());
  EXPECT_EQ(object_->debugFolder(), u"");
  EXPECT_FALSE(object_->setDebugFolder(platform::fromUtf8(root_ + "debug")));
  EXPECT_EQ(object_->CLOSE_CONNECTION(), 0);
  EXPECT_EQ(onErrors(), 5);
  EXPECT_EQ(sim_.frame_count(), 0u);
}

// Each failing step of the connect members: its code, the driver's message, ON_ERROR once,
// and the port closed again.
TEST_F(VarnikTest, AFailingConnectStepGivesItsCodeAndText) {
  struct Case {
    const char* what;
    std::optional<sim::Fault> fault;
    bool noDevice;
    std::int32_t code;
    std::u16string message;
  };
  const Case cases[] = {
      {"status refused", sim::Fault::nak().for_command(74), false, -74002, u"Printer not response:[Get status]."},
      {"information refused", sim::Fault::nak().for_command(90), false, -90002,
       u"Printer can not return diagnostic information."},
      {"no port", std::nullopt, true, -3, u"Server can not open COM port."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim_.set_persistent_fault(c.fault);
    sim_.clear_cache();
    std::unique_ptr<ScopedEnv> missing;
    if (c.noDevice) missing = std::make_unique<ScopedEnv>("VARNIK_COM64", root_ + "no-such-port");
    ASSERT_EQ(init(), 0);
    host_.clear();
    std::u16string serial;
    EXPECT_EQ(object_->CONNECT_TO_PRINTER(serial), c.code);
    EXPECT_EQ(serial, u"");
    EXPECT_EQ(object_->LastErrorCode(), c.code);
    // A port that does not open is told with the device and the system's reason.
    const std::u16string why =
        c.noDevice ? u" " + platform::fromUtf8(root_ + "no-such-port: No such file or directory") : u"";
    EXPECT_EQ(object_->LastErrorMessage(), c.message + why);
    EXPECT_EQ(onErrors(), 1);
    EXPECT_FALSE(portOpen());
  }
}

TEST_F(VarnikTest, AFailureInTheOneCallConnectFiresOnErrorFromBothMembers) {
  sim_.set_persistent_fault(sim::Fault::nak().for_command(90));
  EXPECT_EQ(object_->initAndConnectToFP_2(kPort, 9600), -90002);
  EXPECT_EQ(onErrors(), 2);
}

TEST_F(VarnikTest, ARefusedLogFolderLeavesADriverWithTheConnectorDefaults) {
  // The documents folder lies under a plain file, so it cannot be made.
  std::filesystem::create_directories(root_ + "config");
  std::ofstream(root_ + "home/file") << "x";
  std::ofstream(root_ + "config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/file/Documents\"\n";
  EXPECT_EQ(init(), -2);
  EXPECT_EQ(object_->LastErrorMessage(), u"Server can not access folder:[" + homeFolder() + u"file/Documents/].");
  EXPECT_EQ(onErrors(), 1);
  ASSERT_NE(object_->driver(), nullptr);
  EXPECT_EQ(object_->codePage(), 1251);
  std::u16string serial;
  EXPECT_EQ(object_->CONNECT_TO_PRINTER(serial), 0);
  EXPECT_EQ(serial, u"123456");
}

TEST_F(VarnikTest, ClosingFreesTheDriverAndFiresNothing) {
  ASSERT_EQ(connect(), 0);
  EXPECT_EQ(object_->CLOSE_CONNECTION(), 0);
  EXPECT_EQ(object_->driver(), nullptr);
  EXPECT_EQ(object_->CLOSE_CONNECTION(), 0);
  EXPECT_EQ(object_->LastErrorCode(), -13);
  EXPECT_EQ(onErrors(), 0);
}

TEST_F(VarnikTest, ReinitialisingOrDestroyingTheObjectFreesThePort) {
  platform::automation::RecordingHost otherHost;
  TVARNIK other(otherHost);
  ASSERT_EQ(connect(), 0);
  // The port is held: a second object cannot open it.
  ASSERT_EQ(other.initFiscalDevice(kPort, 9600), 0);
  EXPECT_EQ(other.Connect(), -3);
  // Initialising again closes the old driver's port before the new driver opens it.
  EXPECT_EQ(connect(), 0);
  object_.reset();
  EXPECT_EQ(other.Connect(), 0);
}

}  // namespace
}  // namespace varnik::testing
