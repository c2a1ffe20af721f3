// The KT810 driver's own parts against the simulator: the status bits and which of them
// fail an exchange, switching the checks off and on, the last-error texts in both
// languages, the debug dump and the raw pass-throughs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "legacy/drivers/kt810/kt810_device.hpp"
#include "legacy/drivers/legacy_rig.hpp"
#include "platform/text.hpp"

namespace varnik::legacy::kt810test {
namespace {

// Six status bytes with one bit set.
std::string statusWith(int byte, int bit) {
  std::string s(6, '\0');
  s[std::size_t(byte)] = char(1 << bit);
  return s;
}

std::u16string u(const std::string& ascii) { return platform::fromAscii(ascii); }

// Every status bit with its text and whether a set bit fails the exchange.
TEST(Kt810Core, EachStatusBitHasItsTextAndOnlyTheErrorBitsFail) {
  struct Bit {
    int byte, bit;
    const char* text;
    bool error;
  };
  const Bit bits[] = {
      {0, 0, "# Incoming data has syntax error", true},
      {0, 1, "# Invalid command code", true},
      {0, 2, "The clock needs setting", true},
      {0, 3, "Customer display is not connected", false},
      {0, 4, "# Failure in printing mechanism", true},
      {0, 5, "General error - OR of all errors marked with #.", true},
      {0, 6, "IOSA number is set", false},
      {0, 7, "Reserved", false},
      {1, 0, "If during command some of the fields for the sums overflow", true},
      {1, 1, "# Command cannot be performed in the current fiscal mode", true},
      {1, 2, "# RAM reset was performed", true},
      {1, 3, "# Low battery level", true},
      {1, 4, "# RAM failure after turning ON", true},
      {1, 5, "Paper cover is open", false},
      {1, 6, "Service in progress", false},
      {1, 7, "Reserved", false},
      {2, 0, "# Out of paper", true},
      {2, 1, "Not enough paper", false},
      {2, 2, "There are less less than 1 MB free in electronic journal.", false},
      {2, 3, "A fiscal receipt is opened", false},
      {2, 4, "Coming end of electronic journal (10MB free)", false},
      {2, 5, "A non fiscal receipt is opened", false},
      {2, 6, "Reclamation receipt is open", false},
      {2, 7, "Reserved", false},
      {3, 0, "Transperant display is set", false},
      {3, 1, "Not used", false},
      {3, 2, "com port  speed switch", false},
      {3, 3, "Auto paper cutiing is activated", false},
      {3, 4, "Narrow paper", false},
      {3, 5, "com port  speed switch", false},
      {3, 6, "com port  speed switch", false},
      {3, 7, "com port  speed switch", false},
      {4, 0, "* Fiscal memory write error", true},
      {4, 1, "Serial number is set", false},
      {4, 2, "No fiscal memory", true},
      {4, 3, "Less than 50 records can be stored in the fiscal memory", false},
      {4, 4, "* Fiscal memory is full", true},
      {4, 5, "OR of all mistakes marked by * from bytes 4 and 5", true},
      {4, 6, "Error in reading the fiscal memory", true},
      {4, 7, "Reserved", false},
      {5, 0, "* Fiscal memory is in read-only mode", true},
      {5, 1, "The fiscal memory is formatted", false},
      {5, 2, "* Last record in the fiscal memory is not successful", true},
      {5, 3, "Printer is in a fiscal mode", false},
      {5, 4, "Tax rates have been entered at least once", false},
      {5, 5, "Fiscal memory number is set", false},
      {5, 6, "VAT number is set", false},
      {5, 7, "Reserved", false},
  };
  Kt810Device dev(60);
  for (const Bit& b : bits) {
    SCOPED_TRACE(b.text);
    EXPECT_EQ(dev.driver->GET_STATUS_DESCRIPTIONEX(b.byte, b.bit, 0), b.text);
    EXPECT_EQ(dev.driver->GET_STATUS_DESCRIPTIONEX(b.byte, b.bit, 1), b.text);
    dev.reply("", statusWith(b.byte, b.bit));
    EXPECT_EQ(dev.driver->command_33_0_0(), b.error ? -4 : 0);
    for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(dev.driver->GET_BIT_STATE(b.byte, bit), bit == b.bit);
    if (b.error) {
      EXPECT_EQ(dev.driver->GET_LASTERROR(1),
                u("Unsuccessful command execution.\r\nSome of the status bytes:\r\n" + std::string(b.text) + "\r\n"));
    }
  }
}

// The error bits are listed byte by byte, the highest bit of a byte first; set bits that are
// no errors are not listed.
TEST(Kt810Core, TheLastErrorListsTheSetErrorBitsInOrder) {
  Kt810Device dev(61);
  dev.reply("", std::string("\x03\x00\x09\x00\x01\x00", 6));
  std::string r;
  EXPECT_EQ(dev.driver->command_41_0_0(r), -5);
  EXPECT_TRUE(dev.driver->GET_BIT_STATE(2, 0));
  EXPECT_TRUE(dev.driver->GET_BIT_STATE(2, 3));
  EXPECT_EQ(dev.driver->GET_LASTERROR(1),
            u"Unsuccessful command execution.\r\nSome of the status bytes:\r\n"
            u"# Invalid command code\r\n# Incoming data has syntax error\r\n# Out of paper\r\n"
            u"* Fiscal memory write error\r\n");
  EXPECT_EQ(dev.driver->GET_LASTERROR(0),
            u"Неуспешно изпълнение на командата.\r\nСъстояние на някои от статус байтовете:\r\n"
            u"# Invalid command code\r\n# Incoming data has syntax error\r\n# Out of paper\r\n"
            u"* Fiscal memory write error\r\n");
  EXPECT_EQ(dev.driver->LastErrorCode(), -5);
}

TEST(Kt810Core, SwitchingTheChecksOffLetsAnOutOfPaperAnswerThrough) {
  Kt810Device dev(62);
  const std::string outOfPaper("\x80\x80\x81\x80\x80\x80", 6);
  dev.reply("", outOfPaper);
  dev.driver->offSwithcesChecking();
  EXPECT_EQ(dev.driver->command_33_0_0(), 0);
  EXPECT_TRUE(dev.driver->GET_BIT_STATE(2, 0));
  EXPECT_EQ(dev.driver->GET_LASTERROR(1), u"Unknown error.");
  EXPECT_EQ(dev.driver->GET_LASTERROR(0), u"Неизвестна грешка.");

  dev.driver->INIT_SWITHCES();
  EXPECT_EQ(dev.driver->command_33_0_0(), -4);
  EXPECT_EQ(dev.driver->GET_LASTERROR(1),
            u"Unsuccessful command execution.\r\nSome of the status bytes:\r\n# Out of paper\r\n");
  EXPECT_EQ(dev.driver->LastErrorMessage(),
            "Unsuccessful command execution.\r\nSome of the status bytes:\r\n# Out of paper\r\n");
}

// Also in Bulgarian, whatever an earlier call left in the Bulgarian text.
TEST(Kt810Core, NoAnswerAsksToCheckTheLink) {
  Kt810Device dev(63);
  dev.reply("", std::string("\x00\x00\x01\x00\x00\x00", 6));
  EXPECT_EQ(dev.driver->command_38_0_0(), -4);
  dev.silent();
  EXPECT_EQ(dev.driver->command_38_0_0(), -4);
  EXPECT_EQ(dev.driver->GET_LASTERROR(1),
            u"Unsuccessful command execution.\r\nPlease check the link with this fiscal!");
  EXPECT_EQ(dev.driver->GET_LASTERROR(0),
            u"Неуспешно изпълнение на командата.\r\nМоля проверете връзката с фискалното устройство!");
  EXPECT_EQ(dev.driver->GET_LASTERROR(2), u"");
}

// Every result code with its two texts; the Bulgarian is kept whole, not squeezed into code
// page 1250.
TEST(Kt810Core, EveryResultCodeHasItsEnglishAndBulgarianText) {
  struct Case {
    std::int32_t code;
    const char* english;
    const char16_t* bulgarian;
  };
  const Case cases[] = {
      {-1, "Failed execution of internal initialization.", u"Неуспешно изпълнение на вътрешна инициализация."},
      {-2, "Failed execution of internal initialization.", u"Неуспешно изпълнение на вътрешна инициализация."},
      {-3, "Failed execution of internal initialization.", u"Неуспешно изпълнение на вътрешна инициализация."},
      {-10500, "Missing input parameter.", u"Липсващ входящ параметър."},
      {-10502, "Check for exceeding the upper limit of the parameter (length).",
       u"Проверка за превишаване на горна граница на дължината на параметъра."},
      {-10503, "Check for exceeding the lower limit of the parameter (length).",
       u"Проверка за превишаване на долна граница на дължината на параметъра."},
      {-10514, "Check for exceeding the lower limit of the parameter (length).",
       u"Проверка за превишаване на долна граница на дължината на параметъра."},
      {-10504, "Check for availability in the enumerated list of values.",
       u"Проверка за наличие на стойността на параметъра в изброен списък от стойности."},
      {-10515, "Check for availability in the enumerated list of values.",
       u"Проверка за наличие на стойността на параметъра в изброен списък от стойности."},
      {-10505, "Check whether the parameter is real number.", u"Проверка за това дали параметъра е реално число."},
      {-10516, "Check whether the parameter is real number.", u"Проверка за това дали параметъра е реално число."},
      {-10506, "Check for exceeding the upper limit of the parameter (Currency value).",
       u"Проверка за превишаване на горна граница на параметъра."},
      {-10507, "Check for exceeding the lower limit of the parameter (Currency value).",
       u"Проверка за превишаване на долна граница на параметъра."},
      {-10508, "Check for exceeding the upper limit of the parameter (QTY value).",
       u"Проверка за превишаване на горна граница на параметъра."},
      {-10519, "Check for exceeding the upper limit of the parameter (QTY value).",
       u"Проверка за превишаване на горна граница на параметъра."},
      {-10509, "Check for exceeding the lower limit of the parameter (QTY value).",
       u"Проверка за превишаване на долна граница на параметъра."},
      {-10520, "Check for exceeding the lower limit of the parameter (QTY value).",
       u"Проверка за превишаване на долна граница на параметъра."},
      {-10510, "Check whether the parameter is an integer value.", u"Проверка за това дали параметъра е цяло число."},
      {-10521, "Check whether the parameter is an integer value.", u"Проверка за това дали параметъра е цяло число."},
      {-10511, "Check for exceeding the upper limit of the parameter (INT value).",
       u"Проверка за превишаване на горна граница на параметъра."},
      {-10522, "Check for exceeding the upper limit of the parameter (INT value).",
       u"Проверка за превишаване на горна граница на параметъра."},
      {-10512, "Check for exceeding the lower limit of the parameter (INT value).",
       u"Проверка за превишаване на долна граница на параметъра."},
      {-10523, "Check for exceeding the lower limit of the parameter (INT value).",
       u"Проверка за превишаване на долна граница на параметъра."},
      {-10513, "Check for exceeding the upper limit.",
       u"Проверка за превишаване на горна граница на дължината на параметъра."},
      {-10517, "Check for exceeding the upper limit of the parameter (Currency value).",
       u"Проверка за превишаване на горна граница на параметъра.(Currency value)."},
      {-10518, "Check for exceeding the lower limit of the parameter (Currency value).",
       u"Проверка за превишаване на долна граница на параметъра.(Currency value)."},
      {-10524, "Missing output parameter.",
       u"При отговор от устройството - липсва изходящ параметър, описан в документацията."},
      {0, "Unknown error.", u"Неизвестна грешка."},
      {-10501, "Unknown error.", u"Неизвестна грешка."},
      {-74001, "Unknown error.", u"Неизвестна грешка."},
      {-74002, "Unknown error.", u"Неизвестна грешка."},
  };
  Kt810Device dev(64);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    dev.driver->SET_ERROR_MESSAGE(c.code);
    EXPECT_EQ(dev.driver->LastErrorCode(), c.code);
    EXPECT_EQ(dev.driver->LastErrorMessage(), c.english);
    EXPECT_EQ(dev.driver->GET_LASTERROR(1), u(c.english));
    EXPECT_EQ(dev.driver->GET_LASTERROR(0), c.bulgarian);
  }
}

TEST(Kt810Core, StatusQueriesOutsideTheTableGiveNothing) {
  Kt810Device dev(65);
  dev.reply("", std::string(6, '\xff'));
  std::string s[6];
  EXPECT_EQ(dev.driver->command_74_0_1(s[0], s[1], s[2], s[3], s[4], s[5]), 0);
  struct Index {
    int byte, bit;
  };
  for (const Index i : {Index{6, 0}, Index{-1, 0}, Index{0, 8}, Index{0, -1}, Index{99, 99}}) {
    EXPECT_EQ(dev.driver->GET_STATUS_DESCRIPTIONEX(i.byte, i.bit, 0), "");
    EXPECT_FALSE(dev.driver->GET_BIT_STATE(i.byte, i.bit));
  }
  dev.driver->GET_STBYTE(6);
  dev.driver->GET_STBYTE(-1);
  EXPECT_TRUE(dev.driver->GET_BIT_STATE(5, 7));
}

// The dump after a failed call: the time, the result of the status command, the English
// last error, and every status bit with its state and text.
TEST(Kt810Core, TheDebugDumpFollowsAFailedCallOnly) {
  testing::TempFolder folder;
  Kt810Device dev(66);
  dev.con().set_LogFolder(folder.wide());
  dev.con().set_LogFileName(u"dump.txt");
  dev.con().fDebugMode = true;
  dev.reply("", std::string("\x00\x00\x01\x00\x00\x00", 6));
  EXPECT_EQ(dev.driver->command_33_0_0(), -4);
  std::string expected =
      "Last error message: Unsuccessful command execution.\r\nSome of the status bytes:\r\n"
      "# Out of paper\r\n\r\n";
  for (int byte = 0; byte < 6; ++byte)
    for (int bit = 0; bit < 8; ++bit)
      expected += std::string(byte == 2 && bit == 0 ? "True : " : "False: ") + "Status bit[" + std::to_string(byte) +
                  "," + std::to_string(bit) + "](" + dev.driver->GET_STATUS_DESCRIPTIONEX(byte, bit, 1) + ")\r\n";
  const std::string log = folder.read("dump.txt");
  const auto at = log.find("]: \r\nLast error message: ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(log.substr(at + 5, expected.size()), expected);
  EXPECT_EQ(log.find("Result = "), std::string::npos);

  // A call that succeeds adds no dump; a failed status command adds its result.
  dev.reply("");
  EXPECT_EQ(dev.driver->command_33_0_0(), 0);
  EXPECT_EQ(folder.read("dump.txt").find("Last error message: Unknown error."), std::string::npos);
  dev.silent();
  std::string s[6];
  EXPECT_EQ(dev.driver->command_74_0_1(s[0], s[1], s[2], s[3], s[4], s[5]), -4);
  EXPECT_NE(folder.read("dump.txt").find("]: \r\nResult = -4\r\nLast error message: Unsuccessful"), std::string::npos);
}

// In a fresh home the connector's log folder (the project's log folder) does not exist yet:
// the connector's log and the debug dump make it and get their lines.
TEST(Kt810Core, TheLogsOfAFreshHomeMakeTheirFolder) {
  testing::TempFolder home;
  varnik::testing::ScopedEnv data("XDG_DATA_HOME", home.path() + "data");
  Kt810Device dev(68);
  const std::string folder = platform::toUtf8(dev.con().fLog_Folder);
  ASSERT_TRUE(folder.starts_with(home.path() + "data/Log/")) << folder;
  ASSERT_FALSE(std::filesystem::exists(folder));
  dev.con().fDebugMode = true;
  dev.reply("", statusWith(2, 0));
  EXPECT_EQ(dev.driver->command_33_0_0(), -4);
  std::ifstream in(folder + platform::toUtf8(dev.con().fLog_FileName), std::ios::binary);
  std::ostringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find("]: "), std::string::npos) << "no line of the connector";
  EXPECT_NE(log.str().find("Last error message: Unsuccessful command execution."), std::string::npos)
      << "no debug dump";
}

// The raw pass-throughs send the data field as it stands and leave the last error alone.
TEST(Kt810Core, RawPassThroughsSendAsItStands) {
  Kt810Device dev(67);
  dev.driver->SET_ERROR_MESSAGE(-10500);
  dev.reply(
      "\x8a"
      "1,2");
  std::string in = "any,data", out;
  EXPECT_TRUE(dev.driver->CUSTOM_CMD(0x30, in, out));
  EXPECT_EQ(out,
            "\x8a"
            "1,2");
  EXPECT_EQ(dev.driver->CUSTOM_CMD_2(0x31, in), u"Š1,2");
  const auto sent = dev.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], std::make_pair(0x30, std::string("any,data")));
  EXPECT_EQ(sent[1], std::make_pair(0x31, std::string("any,data")));
  EXPECT_EQ(dev.driver->LastErrorCode(), -10500);

  dev.reply("late", std::string("\x00\x00\x01\x00\x00\x00", 6));
  EXPECT_FALSE(dev.driver->CUSTOM_CMD(0x30, in, out));
  EXPECT_EQ(out, "late");
  EXPECT_EQ(dev.driver->CUSTOM_CMD_2(0x31, in), u"late");
  EXPECT_EQ(dev.driver->LastErrorCode(), -10500);
}

}  // namespace
}  // namespace varnik::legacy::kt810test
