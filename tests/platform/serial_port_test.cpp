#include "platform/serial_port.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <utility>

#include "platform/ends_when_raised.hpp"
#include "support/pty_pair.hpp"
#include "platform/termios2_probe.hpp"

namespace varnik::platform {
namespace {

using varnik::testing::PtyPair;
using varnik::testing::ScopedEnv;

// Short time-outs so that waiting tests end soon: the first byte may take 100 ms.
constexpr CommTimeouts kQuick{0, 0, 100, 0, 1000};

class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(port.open(41)) << port.lastError();
    port.setTimeouts(kQuick);
  }
  PtyPair pty;
  ScopedEnv env{"VARNIK_COM41", pty.slavePath()};
  SerialPort port;
};

TEST(SerialPortPath, NumberNamesEnvironmentDeviceElseTtyS) {
  ScopedEnv env("VARNIK_COM3", "/dev/pts/77");
  EXPECT_EQ(SerialPort::devicePath(3), "/dev/pts/77");
  ::unsetenv("VARNIK_COM4");
  EXPECT_EQ(SerialPort::devicePath(4), "/dev/ttyS3");
  EXPECT_EQ(SerialPort::devicePath(0), "");
  SerialPort p;
  EXPECT_FALSE(p.open(0));
  EXPECT_FALSE(p.openPath("/nonexistent/tty"));
  EXPECT_FALSE(p.isOpen());
}

TEST_F(SerialPortTest, SecondOpenOfTheSameDeviceFailsUntilTheFirstCloses) {
  EXPECT_EQ(port.path(), pty.slavePath());
  SerialPort second;
  EXPECT_FALSE(second.open(41));
  port.close();
  EXPECT_TRUE(second.open(41)) << second.lastError();
}

TEST_F(SerialPortTest, OneReadFillsTheBufferForByteByByteReading) {
  ASSERT_TRUE(pty.send("ABCDEF"));
  std::string got;
  char c = 0;
  ASSERT_EQ(port.read(&c, 1), 1);
  got += c;
  // The rest was taken from the driver by that one read.
  EXPECT_EQ(port.buffered(), 5u);
  while (port.buffered() > 0 && port.read(&c, 1) == 1) got += c;
  EXPECT_EQ(got, "ABCDEF");
}

TEST_F(SerialPortTest, ReadTimeOutReturnsNoByte) {
  char buf[4];
  EXPECT_EQ(port.read(buf, sizeof buf), 0);
}

TEST_F(SerialPortTest, IntervalTimeOutEndsAReadAfterTheLastByte) {
  port.setTimeouts({50, 0, 0, 0, 0});
  ASSERT_TRUE(pty.send("xyz"));
  char buf[16];
  EXPECT_EQ(port.read(buf, sizeof buf), 3);
  EXPECT_EQ(std::string(buf, 3), "xyz");
}

TEST_F(SerialPortTest, ImmediateReturnTimeOutsGiveWhatHasArrived) {
  port.setTimeouts({kMaxDword, 0, 0, 0, 0});
  char buf[8];
  EXPECT_EQ(port.read(buf, sizeof buf), 0);
  ASSERT_TRUE(pty.send("q"));
  port.setTimeouts({kMaxDword, kMaxDword, 1000, 0, 0});
  EXPECT_EQ(port.read(buf, sizeof buf), 1);
}

TEST_F(SerialPortTest, WritesReachTheOtherSide) {
  const std::string frame("\x01\x24\x20\x4A\x05\x30\x30\x39\x33\x03\x11\x13", 12);
  EXPECT_EQ(port.write(frame.data(), frame.size()), static_cast<long>(frame.size()));
  EXPECT_EQ(pty.receive(frame.size()), frame);
}

TEST_F(SerialPortTest, ReadsAndWritesWithoutATimeLimitEndWhenTheCancelSignalIsRaised) {
  port.setTimeouts(CommTimeouts{});  // every wait without a limit
  CancelSignal readEnd, writeEnd;
  port.setCancelSignal(&readEnd);
  varnik::testing::expectEndsWhenRaised(
      readEnd,
      [&] {
        char buffer[10];
        return port.read(buffer, sizeof buffer) == -1 && port.lastErrno() == ECANCELED;
      },
      [&] { pty.send(std::string(10, 'x')); });
  // Nobody reads the other side: the write waits for room once the line's buffer is full.
  port.setCancelSignal(&writeEnd);
  const std::string lots(1 << 20, 'y');
  varnik::testing::expectEndsWhenRaised(
      writeEnd,
      [&] {
        const long n = port.write(lots.data(), lots.size());
        return n < static_cast<long>(lots.size()) && port.lastErrno() == ECANCELED;
      },
      [&] { pty.receive(lots.size(), 5000); });
}

TEST_F(SerialPortTest, PurgeDropsPendingInput) {
  ASSERT_TRUE(pty.send("stale"));
  char c = 0;
  ASSERT_EQ(port.read(&c, 1), 1);
  EXPECT_TRUE(port.purge());
  EXPECT_EQ(port.buffered(), 0u);
  EXPECT_EQ(port.read(&c, 1), 0);
}

TEST_F(SerialPortTest, ModemLinesOfAPseudoTerminalAreAcceptedAsNoOps) {
  EXPECT_TRUE(port.setDtr(true));
  EXPECT_TRUE(port.setRts(true));
  EXPECT_TRUE(port.setDtr(false));
  EXPECT_TRUE(port.setRts(false));
}

// A pseudo-terminal keeps speed and stop bits but always reports eight data bits and no
// parity, so only those two are read back here.
TEST_F(SerialPortTest, LineSettingsAreAppliedAndReportedBack) {
  struct Case {
    std::uint32_t baud;
    std::uint8_t size, parity, stop;
  };
  for (const Case& c :
       {Case{9600, 8, 0, 0}, Case{19200, 7, 2, 2}, Case{115200, 8, 1, 0}, Case{4800, 6, 3, 0}, Case{57600, 5, 4, 2}}) {
    SCOPED_TRACE(c.baud);
    // A parity check left on by an earlier user of the device is switched off.
    termios before{};
    ASSERT_EQ(::tcgetattr(port.fd(), &before), 0);
    before.c_iflag |= INPCK;
    ASSERT_EQ(::tcsetattr(port.fd(), TCSANOW, &before), 0);
    SerialLineSettings s;
    s.baudRate = c.baud;
    s.byteSize = c.size;
    s.parity = c.parity;
    s.stopBits = c.stop;
    ASSERT_TRUE(port.configure(s)) << port.lastError();
    SerialLineSettings back;
    ASSERT_TRUE(port.getSettings(back));
    EXPECT_EQ(back.baudRate, c.baud);
    EXPECT_EQ(back.stopBits, c.stop);
    EXPECT_FALSE(back.xonXoff);
    EXPECT_FALSE(back.rtsCts);
    termios after{};
    ASSERT_EQ(::tcgetattr(port.fd(), &after), 0);
    EXPECT_EQ(after.c_iflag & INPCK, 0u);
  }
  SerialLineSettings bad;
  bad.baudRate = 0;  // would hang the line up
  EXPECT_FALSE(port.configure(bad));
  bad.baudRate = 9600;
  bad.byteSize = 9;
  EXPECT_FALSE(port.configure(bad));
  bad.byteSize = 8;
  bad.parity = 5;
  EXPECT_FALSE(port.configure(bad));
}

TEST_F(SerialPortTest, RatesWithoutATermiosConstantAreSetByTheirNumber) {
  for (const std::uint32_t baud : {14400u, 56000u, 128000u, 256000u, 9600u, 12345u, 115200u}) {
    SCOPED_TRACE(baud);
    SerialLineSettings s;
    s.baudRate = baud;
    s.stopBits = 2;  // the other modes go with the rate (a pseudo-terminal keeps no parity)
    ASSERT_TRUE(port.configure(s)) << port.lastError();
    const auto kernel = varnik::testing::kernelSpeeds(port.fd());
    ASSERT_TRUE(kernel.ok);
    EXPECT_EQ(kernel.output, baud);
    EXPECT_EQ(kernel.input, baud);
    SerialLineSettings back;
    ASSERT_TRUE(port.getSettings(back));
    EXPECT_EQ(back.baudRate, baud);
    EXPECT_EQ(back.stopBits, 2);
    ASSERT_EQ(port.write("ok", 2), 2);
    EXPECT_EQ(pty.receive(2), "ok");
  }
}

TEST_F(SerialPortTest, ControlBytesPassUntouched) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  ASSERT_TRUE(pty.send(all));
  port.setTimeouts({100, 0, 1000, 0, 0});
  std::string got(256, '\0');
  EXPECT_EQ(port.read(got.data(), got.size()), 256);
  EXPECT_EQ(got, all);
}

// A line whose other side has gone polls readable and then reads nothing, at once and
// every time. A read waits out its time-out without spinning on that, and one without any
// limit fails instead of never returning.
TEST(SerialPortHangUp, AReadOfAHungUpLineNeitherSpinsNorHangs) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128] = {};
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  ASSERT_EQ(::ptsname_r(master, name, sizeof name), 0);
  ScopedEnv env("VARNIK_COM42", name);
  // Shared with the reading thread, which outlives the test if the read never returns.
  auto port = std::make_shared<SerialPort>();
  ASSERT_TRUE(port->open(42)) << port->lastError();
  ::close(master);

  struct Case {
    CommTimeouts timeouts;
    long result;
  };
  for (const Case& c : {Case{{0, 0, 300, 0, 0}, 0}, Case{{0, 0, 0, 0, 0}, -1}}) {
    SCOPED_TRACE(c.timeouts.ReadTotalTimeoutConstant);
    port->setTimeouts(c.timeouts);
    auto done = std::make_shared<std::promise<std::pair<long, std::int64_t>>>();
    std::future<std::pair<long, std::int64_t>> outcome = done->get_future();
    std::thread([port, done] {
      const auto cpuMs = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
      };
      const std::int64_t before = cpuMs();
      char b = 0;
      const long r = port->read(&b, 1);
      done->set_value({r, cpuMs() - before});
    }).detach();
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto [result, cpu] = outcome.get();
    EXPECT_EQ(result, c.result);
    EXPECT_LT(cpu, 100) << "the read polled the line in a loop";
  }
}

}  // namespace
}  // namespace varnik::platform
