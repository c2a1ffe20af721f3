// VARNIK_FBH21's facts about the machine: system-information keys read from Linux at each
// call, the serial-port list, and what the device properties give before any connection.
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>

#include "fbh21_rig.hpp"
#include "platform/network_state.hpp"

namespace varnik::server::testing {
namespace {

// Compares the helper members with what the test reads from Linux itself: the environment, the
// host name, uname and /proc/meminfo. Most checks run on an object that is configured for TCP but
// not opened, because these members must work without a device; the network test opens it to show
// when errors begin to be reported. Environment variables and the network state belong to the
// whole process, so the tests that replace TMPDIR and the network state put the earlier value
// back.
class Fbh21Helpers : public ::testing::Test {
 protected:
  Fbh21Helpers() : rig(Transport::Tcp) {}
  std::u16string info(const char16_t* key) {
    return at<std::u16string>(rig.call("get_SystemInfo", {std::u16string(key)}));
  }
  Fbh21Rig rig;
};

TEST_F(Fbh21Helpers, SystemInformationIsReadFromLinuxAtEachCall) {
  // TMPDIR changes for this test only: later rigs make their folders under it.
  const char* previous = std::getenv("TMPDIR");
  // Copied before the first setenv, which may invalidate the pointer getenv returned.
  const std::string restore = previous != nullptr ? previous : "";
  // Runs when the test ends, also when an ASSERT returns early. An empty value stands for a
  // variable that was not set, so it is removed rather than set to nothing.
  struct Restore {
    const std::string& value;
    ~Restore() { value.empty() ? ::unsetenv("TMPDIR") : ::setenv("TMPDIR", value.c_str(), 1); }
  } restoreAtEnd{restore};
  ::setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_EQ(info(u"folders.temp"), u"/var/tmp/") << "keys match without regard to case";
  ::setenv("TMPDIR", rig.root().c_str(), 1);
  EXPECT_EQ(info(u"Folders.Temp"), platform::fromUtf8(rig.root().string() + "/")) << "nothing is cached";
  // The rig sets HOME and VARNIK_COMMON_APPDATA to these two folders; as with TMPDIR, a closing
  // slash is added.
  EXPECT_EQ(info(u"Folders.Profile"), platform::fromUtf8(rig.root().string() + "/home/"));
  EXPECT_EQ(info(u"Folders.Common.AppData"), platform::fromUtf8(rig.root().string() + "/app/"));
  EXPECT_EQ(info(u"No.Such.Key"), u"");
  EXPECT_EQ(info(u"Folders.Cookies"), u"") << "no Linux meaning";

  // Zero-filled and one byte longer than the length passed on, so the name is terminated even if
  // it is cut.
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  EXPECT_EQ(info(u"Identification.LocalComputerName"), platform::fromUtf8(host));
  utsname u{};
  ::uname(&u);
  // atoi stops at the first character that is no digit, so a release such as "6.8.0" gives 6.
  EXPECT_EQ(info(u"OS.Version.Major"), platform::fromUtf8(std::to_string(std::atoi(u.release))));
  const std::u16string type = info(u"OS.Product.Type");
  // The padding spaces are part of the values; trimming them would change what clients receive.
  EXPECT_TRUE(type == u"Work Station     " || type == u"Server          " || type == u"Unknown         ")
      << platform::toUtf8(type);

  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  unsigned long long kib = 0;
  meminfo >> name >> kib;
  ASSERT_EQ(name, "MemTotal:");
  // The kernel gives kibibytes and the key gives bytes: 1000 there is 1024000 here.
  EXPECT_EQ(info(u"Memory.Total.PhysicalMemory"), platform::fromUtf8(std::to_string(kib * 1024)));
  // Free memory changes between two reads, so it is checked for presence, not for a number.
  EXPECT_FALSE(info(u"Memory.Free.PhysicalMemory").empty());

  const std::u16string keys = at<std::u16string>(rig.call("get_SystemInfoSearchList"));
  EXPECT_EQ(std::count(keys.begin(), keys.end(), u'\n'), 55);
  // The key has 15 characters and its line end two, which makes 17.
  EXPECT_EQ(keys.substr(0, 17), u"Folders.AppData\r\n");
}

TEST_F(Fbh21Helpers, SerialPortsAreListedInOrder) {
  ::setenv("VARNIK_COM3", "/dev/null", 1);
  ::setenv("VARNIK_COM1", "/dev/null", 1);
  ::setenv("VARNIK_COM2", (rig.root() / "none").c_str(), 1);
  const std::u16string ports = at<std::u16string>(rig.call("rs232_COMPortList"));
  // The search includes the line end, so that "COM 1" does not match a longer number such as "COM
  // 11".
  const auto one = ports.find(u"COM 1\r\n"), three = ports.find(u"COM 3\r\n");
  ASSERT_NE(one, std::u16string::npos);
  ASSERT_NE(three, std::u16string::npos);
  EXPECT_LT(one, three);
  // COM 2 is mapped to a path that does not exist and is therefore left out.
  EXPECT_EQ(ports.find(u"COM 2\r\n"), std::u16string::npos);
}

TEST_F(Fbh21Helpers, DevicePropertiesBeforeAnyConnection) {
  // Date and time are both still empty; what remains is the space that joins them.
  EXPECT_EQ(at<std::u16string>(rig.call("device_Firmware_Date")), u" ");
  EXPECT_EQ(at<std::u16string>(rig.call("device_DistributorCode")), u"");
  EXPECT_EQ(at<std::int32_t>(rig.call("type_PackagedMessage")), 0);
  EXPECT_EQ(at<std::int32_t>(rig.call("count_StatusBytes")), -1);
  EXPECT_EQ(at<std::int32_t>(rig.call("device_Type")), 2);
  EXPECT_EQ(at<std::u16string>(rig.call("last_Answer")), u"");
  EXPECT_EQ(rig.callInt("lastError_Code"), -33022);
  EXPECT_EQ(at<std::uint32_t>(rig.call("codePage")), 1250u);
  EXPECT_EQ(at<std::u16string>(rig.call("execute_Command_02", {std::int32_t{48}, std::u16string(u"x")})), u"");
  // The refused call sets the last error but fires no OnError, which the event check below relies
  // on.
  EXPECT_EQ(rig.callInt("lastError_Code"), -33022);
  EXPECT_EQ(rig.callInt("execute_Script", {std::u16string(u"56")}), -33022);
  EXPECT_TRUE(rig.events().empty()) << "no report while not connected";
  // A byte and a bit past the end are taken as the last ones, so (200, 9) reads like (7, 7).
  EXPECT_EQ(at<std::u16string>(rig.call("get_SBit_Description", {std::uint8_t{200}, std::uint8_t{9}})),
            at<std::u16string>(rig.call("get_SBit_Description", {std::uint8_t{7}, std::uint8_t{7}})));
  EXPECT_TRUE(at<bool>(rig.call("set_SBit_ErrorChecking", {std::uint8_t{2}, std::uint8_t{3}, true})));
  EXPECT_TRUE(at<bool>(rig.call("get_SBit_ErrorChecking", {std::uint8_t{2}, std::uint8_t{3}})));
}

TEST_F(Fbh21Helpers, SummerTimeBoundaries) {
  // Summer time starts at 03:00 and ends at 04:00 local time, so both changes are tested one
  // second before and at the hour. A date or time that does not exist gives false instead of an
  // error.
  struct Case {
    std::uint16_t y, mo, d, h, mi, s;
    bool summer;
  } cases[] = {
      {2021, 3, 28, 2, 59, 59, false},                                   // the last Sunday of March
      {2021, 3, 28, 3, 0, 0, true},    {2021, 10, 31, 3, 59, 59, true},  // the last Sunday of October
      {2021, 10, 31, 4, 0, 0, false},  {2021, 7, 1, 12, 0, 0, true},    {2021, 2, 30, 12, 0, 0, false},  // no such date
      {2021, 7, 1, 24, 0, 0, false},                                                                     // no such time
  };
  for (const Case& c : cases)
    EXPECT_EQ(at<bool>(rig.call("itIs_SummerDTFor", {c.y, c.mo, c.d, c.h, c.mi, c.s})), c.summer)
        << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
  rig.call("itIs_SummerDT");  // today: either, without failing
}

// The machine's network as the platform reports it; a missing one is reported once the
// object has been connected.
class FixedNetwork : public platform::NetworkState {
 public:
  bool up = false;
  bool connected() override { return up; }
};

TEST_F(Fbh21Helpers, InternetConnection) {
  FixedNetwork network;
  // The replacement lives on this test's stack, so the earlier state is put back before the test
  // finishes.
  platform::NetworkState* previous = platform::setNetworkState(&network);
  EXPECT_FALSE(at<bool>(rig.call("connected_ToLAN")));
  EXPECT_TRUE(rig.events().empty()) << "no report before the first opening";
  // The same missing network fired nothing before this opening; from here on it is reported.
  ASSERT_EQ(rig.callInt("open_Connection"), 0);
  rig.host().clear();
  EXPECT_FALSE(at<bool>(rig.call("connected_ToLAN")));
  const auto fired = rig.host().fired();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].event, "OnError");
  EXPECT_EQ(std::get<std::int32_t>(fired[0].args[0]), -10);
  EXPECT_EQ(std::get<std::u16string>(fired[0].args[1]), u"Check for internet connection.");
  // Takes effect at the next call, which shows that the state is asked for each time.
  network.up = true;
  EXPECT_TRUE(at<bool>(rig.call("connected_ToLAN")));
  platform::setNetworkState(previous);
}

}  // namespace
}  // namespace varnik::server::testing
