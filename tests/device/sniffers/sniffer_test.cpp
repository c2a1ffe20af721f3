#include "device/sniffers/sniffer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/temp_folder.hpp"
#include "support/fake_clock.hpp"
#include "platform/file_io.hpp"
#include "platform/format_settings.hpp"
#include "platform/ini_file.hpp"
#include "platform/text.hpp"

namespace varnik::device {
namespace {

namespace fs = std::filesystem;
using platform::fromUtf8;
using test_files::readFile;
using test_files::TempFolder;

// Feeds one frame as the device component and the connector do: the byte cursor splits
// the frame into header, data and footer; the connector traces every byte.
void feedFrame(TSniffer& s, TDataDirection d, const std::string& header, const std::string& data,
               const std::string& footer) {
  const std::pair<TSnifferByteCursor, const std::string*> parts[] = {{TSnifferByteCursor::sbcHeader, &header},
                                                                     {TSnifferByteCursor::sbcData, &data},
                                                                     {TSnifferByteCursor::sbcFooter, &footer}};
  for (auto [cursor, bytes] : parts) {
    s.byteCursor = cursor;
    for (char c : *bytes) {
      s.addPacketByte(d, static_cast<std::uint8_t>(c));
      s.addHexValue(d, static_cast<std::uint8_t>(c));
    }
  }
}

class SnifferExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::FormatSettings fs;
    fs.ShortDateFormat = u"dd.mm.yyyy";
    fs.LongTimeFormat = u"hh:mm:ss:zzz";
    format = std::make_unique<platform::ScopedFormatSettings>(fs);
    s.initSniffer();
    s.set_Active(true);
    s.set_logFolder(tmp.folder());
    s.set_logFileName(u"trace");
    s.set_saveToFile_isOn(true);
  }

  testing::FakeClock clock{{2026, 3, 5, 14, 7, 9, 123, 4, false}};
  std::unique_ptr<platform::ScopedFormatSettings> format;
  TempFolder tmp;
  TSniffer s;
};

constexpr char16_t kTime[] = u"05.03.2026 14:07:09:123";

TEST_F(SnifferExchange, RowsAndLogLinesOfOneExchange) {
  ASSERT_TRUE(s.saveToFile_isOn());
  s.setColorsFromMyColors();
  s.snifferUIDRec.Value += 1;

  // Request: command 0x21 with the data "AB".
  s.clearDirection(TDataDirection::toDevice);
  s.values.cRepeatIndex.toDeviceValue = u"1";
  s.values.cCommand.toDeviceValue = u"33";
  s.values.cDateTime.toDeviceValue = kTime;
  s.values.cText.toDeviceValue = u"AB";
  feedFrame(s, TDataDirection::toDevice, "\x01\x26\x20\x21", "AB", "\x05\x30\x30\x3E\x3F\x03");
  s.calculate_Headers(TDataDirection::toDevice);
  s.calculate_FullRows(TDataDirection::toDevice);
  s.logThis(s.full.text_ToDeviceRow, true);
  s.logThis(s.full.hex_ToDeviceRow, true);

  // Answer: the data "OK" and six status bytes 0x80.
  s.clearDirection(TDataDirection::fromDevice);
  s.values.cRepeatIndex.fromDeviceValue = u"1";
  s.values.cCommand.fromDeviceValue = u"33";
  s.values.cDateTime.fromDeviceValue = kTime;
  s.values.cText.fromDeviceValue = u"OK";
  feedFrame(s, TDataDirection::fromDevice, "\x01\x2D\x20\x21", "OK",
            "\x04\x80\x80\x80\x80\x80\x80\x05\x30\x34\x31\x31\x03");
  s.calculate_Headers(TDataDirection::fromDevice);
  s.calculate_FullRows(TDataDirection::fromDevice);
  s.logThis(s.full.text_FromDeviceRow, true);
  s.logThis(s.full.hex_FromDeviceRow, true);

  const std::u16string head = u"[0][Repeat count = 1][Command = 33][Date time = 05.03.2026 14:07:09:123]";
  EXPECT_EQ(s.toDevice_HumanHexHeader(), head + u"[Type = Request][hex ]");
  EXPECT_EQ(s.toDevice_HumanTextHeader(), head + u"[Type = Request][text]");
  EXPECT_EQ(s.full.hex_ToDeviceRow, head + u"[Type = Request][hex ]01 26 20 21 41 42 05 30 30 3E 3F 03 ");
  EXPECT_EQ(s.full.text_ToDeviceRow, head + u"[Type = Request][text]AB");
  EXPECT_EQ(s.full.hex_FromDeviceRow,
            head + u"[Type = Answer ][hex ]01 2D 20 21 4F 4B 04 80 80 80 80 80 80 05 30 34 31 31 03 ");
  EXPECT_EQ(s.full.text_FromDeviceRow, head + u"[Type = Answer ][text]OK");
  EXPECT_EQ(s.hexPacket.header.toDeviceValue, u"01 26 20 21 ");
  EXPECT_EQ(s.hexPacket.data.toDeviceValue, u"41 42 ");
  EXPECT_EQ(s.hexPacket.footer.toDeviceValue, u"05 30 30 3E 3F 03 ");
  EXPECT_EQ(s.hexPacket.data.fromDevceValue, u"4F 4B ");

  const std::string stamp = "05.03.2026 14:07:09:123:";
  const std::string h = "[0][Repeat count = 1][Command = 33][Date time = 05.03.2026 14:07:09:123]";
  EXPECT_EQ(readFile(tmp.path / "trace.txt"),
            stamp + h + "[Type = Request][text]AB\r\n" + stamp + h +
                "[Type = Request][hex ]01 26 20 21 41 42 05 30 30 3E 3F 03 \r\n" + stamp + h +
                "[Type = Answer ][text]OK\r\n" + stamp + h +
                "[Type = Answer ][hex ]01 2D 20 21 4F 4B 04 80 80 80 80 80 80 05 30 34 31 31 03 \r\n");
}

TEST_F(SnifferExchange, ReceivedDirectionHasNoHeaderWhileItsFlagIsOff) {
  s.set_calc_Header_FromDevice(false);
  s.values.cText.fromDeviceValue = u"OK";
  feedFrame(s, TDataDirection::fromDevice, "\x01", "OK", "\x03");
  s.calculate_Headers(TDataDirection::fromDevice);
  s.calculate_FullRows(TDataDirection::fromDevice);
  EXPECT_EQ(s.fromDevice_HumanHexHeader(), u"");
  EXPECT_EQ(s.full.hex_FromDeviceRow, u"01 4F 4B 03 ");
  EXPECT_EQ(s.full.text_FromDeviceRow, u"OK");

  s.set_calc_Header_ToDevice(false);
  s.set_calc_Header_FromDevice(true);
  s.calculate_Headers(TDataDirection::fromDevice);
  EXPECT_EQ(s.fromDevice_HumanTextHeader(),
            u"[-1][Repeat count = 0][Command = 0][Date time = 05.03.2026 14:07:09:123][Type = Answer ][text]");
}

// A line that the system takes in pieces arrives whole while signals interrupt the writer:
// the log is a pipe whose reader takes a little at a time and signals the writer after each
// piece, with a handler installed without SA_RESTART.
TEST_F(SnifferExchange, ALogLineInterruptedBySignalsArrivesWhole) {
  const std::string path = (tmp.path / "trace.txt").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  struct sigaction action {
  }, old{};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &old), 0);
  const std::string line(1 << 20, 'x');  // many times what the pipe holds
  std::string received;
  const pthread_t writer = ::pthread_self();
  std::thread reader([&] {
    const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    char buffer[4096];
    for (ssize_t n; fd && (n = ::read(fd.get(), buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
      ::pthread_kill(writer, SIGUSR1);
    }
  });
  s.logThis(fromUtf8(line), false);
  reader.join();
  ::sigaction(SIGUSR1, &old, nullptr);
  EXPECT_EQ(received.size(), line.size() + 2);
  EXPECT_TRUE(received == line + "\r\n") << "the line arrives in order";
}

TEST_F(SnifferExchange, LogLinesWithoutDateAndInTheSystemCodePage) {
  s.logThis(u"TTCPIPConnector.writeBuffer: not connected", false);
  s.logThis(u"čšž", true);
  EXPECT_EQ(readFile(tmp.path / "trace.txt"),
            "TTCPIPConnector.writeBuffer: not connected\r\n05.03.2026 14:07:09:123:\xE8\x9A\x9E\r\n");
  s.set_saveToFile_isOn(false);
  s.logThis(u"not written", false);
  EXPECT_EQ(readFile(tmp.path / "trace.txt").find("not written"), std::string::npos);
}

TEST(Sniffer, FreshSnifferGivesBareRows) {
  TSniffer s;
  EXPECT_FALSE(s.Active());
  EXPECT_EQ(s.fileFormat(), TSnifferFileFormats::snif_TXT);
  EXPECT_EQ(s.snifferUIDRec.Value, 0);
  s.set_calc_Header_ToDevice(true);
  s.set_calc_FullRows(true);
  s.values.cText.toDeviceValue = u"AB";
  s.addHexValue(TDataDirection::toDevice, 0x41);
  s.addHexValue(TDataDirection::toDevice, 0xC8);
  s.calculate_Headers(TDataDirection::toDevice);
  s.calculate_FullRows(TDataDirection::toDevice);
  EXPECT_EQ(s.full.hex_ToDeviceRow, u"41 C8 ");
  EXPECT_EQ(s.full.text_ToDeviceRow, u"AB");
}

TEST(Sniffer, LogFileNames) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"trace", u"trace.txt"},       {u"trace.txt.bak", u"trace.txt.bak"}, {u"TRACE.TXT", u"TRACE.TXT.txt"},
      {u"   ", u"connector_log.txt"}, {u"  padded.txt ", u"padded.txt"},    {u"", u"connector_log.txt"}};
  TSniffer s;
  for (const auto& [in, out] : cases) {
    s.set_logFileName(in);
    EXPECT_EQ(s.logFileName(), out);
  }
}

TEST(Sniffer, LogFolderAndSwitchingTheLogOn) {
  TempFolder tmp;
  TSniffer s;
  s.set_saveToFile_isOn(true);  // no folder yet
  EXPECT_FALSE(s.saveToFile_isOn());
  EXPECT_FALSE(s.calc_FullRows());

  s.set_logFolder(tmp.folder() + u"/logs/today");
  EXPECT_EQ(s.logFolder(), tmp.folder() + u"/logs/today/");
  s.set_saveToFile_isOn(true);
  EXPECT_TRUE(s.saveToFile_isOn());
  EXPECT_TRUE(s.calc_Header_ToDevice());
  EXPECT_TRUE(s.calc_Header_FromDevice());
  EXPECT_TRUE(s.calc_FullRows());

  std::ofstream(tmp.path / "plainfile") << "x";
  s.set_logFolder(tmp.folder() + u"/plainfile/sub");  // can be neither found nor created
  EXPECT_EQ(s.logFolder(), u"");
  s.set_settingsFolder(tmp.folder());
  s.set_settingsFolder(u"  ");
  EXPECT_EQ(s.settingsFolder(), tmp.folder() + u"/");
}

TEST(Sniffer, ErrorColourAndColourRestore) {
  TSniffer s;
  s.initSniffer();
  s.markError();
  EXPECT_EQ(s.values.cHEX.cColor, 0x0F0FFFu);
  EXPECT_EQ(s.values.cText.cColor, 0x0F0FFFu);
  EXPECT_EQ(s.hexPacket.data.color, 0x0F0FFFu);
  s.setColorsFromMyColors();
  EXPECT_EQ(s.values.cHEX.cColor, 0x17FF8Bu);
  EXPECT_EQ(s.values.cText.cColor, 0x009500u);
  EXPECT_EQ(s.hexPacket.data.color, 0x009500u);
}

TEST(SnifferSettings, SaveAndLoadRoundTrip) {
  TempFolder tmp;
  TSniffer a;
  a.initSniffer();
  a.set_settingsFolder(tmp.folder());
  a.values.cCommand.headerDescription = u"Cmd=";
  a.values.cCommand.addDescriptionToHeader = false;
  a.values.cDateTime.addToHeader = false;
  a.hexPacket.errorColor = 0x123456;
  ASSERT_TRUE(a.saveToFile());
  EXPECT_TRUE(fs::exists(tmp.path / "SnifferSettings.ini"));

  TSniffer b;
  b.initSniffer();
  b.set_settingsFolder(tmp.folder());
  ASSERT_TRUE(b.loadFromFile());
  EXPECT_EQ(b.values.cCommand.headerDescription, u"Cmd=");
  EXPECT_FALSE(b.values.cCommand.addDescriptionToHeader);
  EXPECT_FALSE(b.values.cDateTime.addToHeader);
  EXPECT_EQ(b.hexPacket.errorColor, 0x123456u);
  EXPECT_EQ(b.myColors.hexPacket_ErrorColor, 0x123456u);
  // The two texts that end in a blank get it back after reading.
  EXPECT_EQ(b.values.cType.fromDeviceValue, u"Answer ");
  EXPECT_EQ(b.values.cHEX.headerDescription, u"hex ");
  EXPECT_EQ(b.values.cHEX.cColor, 0x17FF8Bu);

  platform::IniFile ini(platform::toUtf8(tmp.folder()) + "/SnifferSettings.ini");
  EXPECT_EQ(ini.ReadInteger(u"HeaderSettings", u"hexPacket.reqwestColor", 0), 16756834);
  EXPECT_TRUE(ini.ValueExists(u"DebugMode", u"LogFileName"));
}

// A path that names a folder is not a settings file: nothing is written, so the save fails.
TEST(SnifferSettings, SaveFailsWhenThePathNamesAFolder) {
  struct Case {
    const char* name;
    bool init;  // without initSniffer the settings file name is empty: the path is the folder
  };
  for (const Case& c : {Case{"empty file name", false}, Case{"folder in the file's place", true}}) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    TSniffer s;
    if (c.init) {
      s.initSniffer();
      fs::create_directory(tmp.path / "SnifferSettings.ini");
    }
    s.set_fileFormat(TSnifferFileFormats::snif_INI);
    s.set_settingsFolder(tmp.folder());
    EXPECT_FALSE(s.saveToFile());
  }
}

TEST(SnifferSettings, MissingFileGivesTheDefaultsAndOtherFormatsDoNothing) {
  TempFolder tmp;
  TSniffer s;
  s.set_fileFormat(TSnifferFileFormats::snif_INI);
  s.set_settingsFolder(tmp.folder());
  ASSERT_TRUE(s.loadFromFile());
  EXPECT_EQ(s.values.cRepeatIndex.headerDescription, u"Repeat count = ");
  EXPECT_EQ(s.values.cHEX.cColor, 38144u);  // not the 0x17FF8B of initSniffer
  EXPECT_TRUE(s.snifferUIDRec.addDescriptionToHeader);

  TSniffer other;
  other.set_settingsFolder(tmp.folder());
  EXPECT_FALSE(other.saveToFile());  // snif_TXT
  EXPECT_FALSE(other.loadFromFile());
  EXPECT_TRUE(fs::is_empty(tmp.path));
}

}  // namespace
}  // namespace varnik::device
