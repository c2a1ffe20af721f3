/*
 * Checks how a COM port number becomes a device path: parse reads the text of ports.conf, resolve
 * weighs an environment variable, that file and the built-in UART name, and SerialPort opens the
 * outcome. The tests point XDG_CONFIG_HOME at a temporary folder where the file matters, so the
 * user's own settings are neither read nor changed. The last test covers the error texts of failed
 * opens, for serial devices and TCP peers alike.
 */
#include "platform/serial_port_names.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_folder.hpp"
#include "support/pty_pair.hpp"
#include "platform/serial_port.hpp"
#include "platform/tcp_client.hpp"

namespace varnik::platform {
namespace {

using device::test_files::readFile;
using device::test_files::TempFolder;
using testing::ScopedEnv;

TEST(SerialPortNames, TheLinesOfThePortsFileAreTakenStrictly) {
  struct Case {
    const char* line;
    int port;          // 0: the line names no port
    const char* path;  // the device, or nullptr when the port gets none
    bool said;         // the line is said on standard error
  };
  // Two kinds of bad line differ. With a valid name but a bad device (COM4 to COM6) the port keeps
  // an entry that carries a problem; with a bad name there is no entry at all. Numbers run from 1
  // to 2147483647, the largest 32-bit int, without a leading zero, and COM must be in capitals.
  const Case cases[] = {
      {"COM1=/dev/serial/by-id/usb-Adapter-if00-port0", 1, "/dev/serial/by-id/usb-Adapter-if00-port0", false},
      {"  COM12 =\t/dev/ttyUSB0  \r", 12, "/dev/ttyUSB0", false},
      {"COM2147483647=/dev/ttyACM0", 2147483647, "/dev/ttyACM0", false},
      {"# COM3=/dev/ttyUSB3", 0, nullptr, false},
      {"   ", 0, nullptr, false},
      {"COM4=ttyUSB0", 4, nullptr, true},
      {"COM5=", 5, nullptr, true},
      {"COM6=/dev/tty\x1b[2J", 6, nullptr, true},
      {"COM0=/dev/ttyUSB0", 0, nullptr, true},
      {"COM07=/dev/ttyUSB0", 0, nullptr, true},
      {"COM-1=/dev/ttyUSB0", 0, nullptr, true},
      {"COM2147483648=/dev/ttyUSB0", 0, nullptr, true},
      {"com7=/dev/ttyUSB0", 0, nullptr, true},
      {"COM7 /dev/ttyUSB0", 0, nullptr, true},
      {"PORT7=/dev/ttyUSB0", 0, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> said;
    const auto entries = SerialPortNames::parse(std::string(c.line) + "\n", "ports.conf", said);
    EXPECT_EQ(said.size(), c.said ? 1u : 0u);
    if (c.said) {
      // Each message opens with the file's name and the line number, counted from 1.
      EXPECT_EQ(said[0].rfind("ports.conf:1: ", 0), 0u) << said[0];
    }
    if (c.port == 0) {
      EXPECT_TRUE(entries.empty());
      continue;
    }
    ASSERT_EQ(entries.count(c.port), 1u);
    const PortTarget& t = entries.at(c.port);
    EXPECT_EQ(t.path, c.path != nullptr ? c.path : "");
    // An entry has either a path or a problem, not both.
    EXPECT_EQ(t.problem.empty(), c.path != nullptr) << t.problem;
  }
  // A second line for a port is ignored: the first one stands.
  std::vector<std::string> said;
  const auto entries = SerialPortNames::parse("COM1=/dev/ttyUSB0\nCOM1=/dev/ttyUSB1\n", "f", said);
  EXPECT_EQ(entries.at(1).path, "/dev/ttyUSB0");
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("f:2: ", 0), 0u) << said[0];
}

TEST(SerialPortNames, AVariableWinsOverTheFileAndAnUnnamedPortIsItsUart) {
  TempFolder dir;
  ScopedEnv config("XDG_CONFIG_HOME", dir.path.string());
  // Port 31 is named by both the variable and the file, 32 and 33 by the file alone, and 34 by
  // neither, so each rule has a port of its own.
  ScopedEnv variable("VARNIK_COM31", "/dev/from-the-variable");
  ::unsetenv("VARNIK_COM32");
  ::unsetenv("VARNIK_COM33");
  ::unsetenv("VARNIK_COM34");
  std::filesystem::create_directories(dir.path / "varnik");
  std::ofstream(dir.path / "varnik" / "ports.conf")
      << "COM31=/dev/from-the-file\nCOM32=/dev/serial/by-id/usb-x\nCOM33=ttyUSB0\n";
  EXPECT_EQ(SerialPortNames::resolve(31).path, "/dev/from-the-variable");
  EXPECT_EQ(SerialPortNames::resolve(32).path, "/dev/serial/by-id/usb-x");
  // UART names count from 0 and COM ports from 1, so COM34 is ttyS33.
  EXPECT_EQ(SerialPortNames::resolve(34).path, "/dev/ttyS33");
  // A port the file names wrongly opens nothing else, and says where and why.
  EXPECT_EQ(SerialPortNames::resolve(33).path, "");
  SerialPort port;
  EXPECT_FALSE(port.open(33));
  // COM33 stands on the third line of the file. The problem found while parsing travels through
  // resolve into the error of the failed open.
  EXPECT_NE(port.lastError().find("ports.conf:3: the device of COM33 is not an absolute path"), std::string::npos)
      << port.lastError();
  const auto mapped = SerialPortNames::mapped();
  EXPECT_EQ(mapped.at(31).path, "/dev/from-the-variable");
  EXPECT_EQ(mapped.at(32).path, "/dev/serial/by-id/usb-x");
  // mapped lists the ports that a variable or the file names; the UART fallback of COM34 does not
  // count as a mapping.
  EXPECT_EQ(mapped.count(34), 0u);
}

TEST(SerialPortNames, TheExampleIsWrittenOnlyWhenNoFileIsThere) {
  TempFolder dir;
  // The config folder does not exist yet, so writeExample also has to make the folders above the
  // file.
  ScopedEnv config("XDG_CONFIG_HOME", (dir.path / "config").string());
  const auto file = dir.path / "config" / "varnik" / "ports.conf";
  std::string error;
  ASSERT_TRUE(SerialPortNames::writeExample(error)) << error;
  EXPECT_EQ(readFile(file), SerialPortNames::exampleText());
  std::vector<std::string> said;
  // The example yields neither entries nor messages, so a freshly written one changes no port.
  EXPECT_TRUE(SerialPortNames::parse(SerialPortNames::exampleText(), "example", said).empty());
  EXPECT_TRUE(said.empty());
  std::ofstream(file) << "COM1=/dev/ttyUSB0\n";
  // An existing file is no error: the call succeeds and leaves the user's lines alone.
  ASSERT_TRUE(SerialPortNames::writeExample(error)) << error;
  EXPECT_EQ(readFile(file), "COM1=/dev/ttyUSB0\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1) << "no temporary file left";
}

// A failed open names the device or the peer and the system's reason.
TEST(SerialPortNames, FailedOpensNameTheDeviceOrPeerAndTheReason) {
  SerialPort port;
  EXPECT_FALSE(port.openPath("/dev/no-such-tty"));
  EXPECT_EQ(port.lastError(), "/dev/no-such-tty: No such file or directory");
  TempFolder dir;
  std::ofstream(dir.path / "plain") << "x";
  // A plain file exists and can be opened, but it fails the terminal check, so the reason differs
  // from that of a missing device.
  EXPECT_FALSE(port.openPath((dir.path / "plain").string()));
  EXPECT_EQ(port.lastError(), (dir.path / "plain").string() + ": not a terminal: Inappropriate ioctl for device");

  TcpClient client;
  client.setConnectTimeoutMs(2000);
  // The top-level name invalid is reserved never to resolve, so the look-up fails on any network.
  // The message repeats the host as the caller spelled it, capitals and final dot included.
  for (const char* host : {"printer.invalid", "PRINTER.INVALID.", "invalid"}) {
    EXPECT_FALSE(client.connect(host, 9100));
    EXPECT_EQ(client.lastError(), std::string(host) + ":9100: Name or service not known");
  }
}

}  // namespace
}  // namespace varnik::platform
