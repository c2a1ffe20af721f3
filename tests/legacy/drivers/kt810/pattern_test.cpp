// The common pattern of the KT810 command methods against the simulator: input checks and
// cutting before anything is sent, the results of failed exchanges, the answer split, the
// output checks, and the results and log lines of steps that raise.
#include <gtest/gtest.h>

#include <string>

#include "legacy/drivers/helpers.hpp"
#include "legacy/drivers/kt810/kt810_device.hpp"
#include "legacy/drivers/legacy_rig.hpp"
#include "platform/text.hpp"

namespace varnik::legacy::kt810test {
namespace {

// Feeds chosen command methods with inputs and answers on either side of a limit and compares the
// return code, the outputs and the requests that reached the simulator. Each test makes its own
// device on its own port and sets the connector's switches there, so a switch changed in one test
// does not reach another. Inside a test the rows share that device, so switches, answer and
// request record have to be brought up to date row by row. The constant is the longest name
// command_107_0_0 accepts: 36 characters pass, and one more is refused or cut.
const std::string k36(36, 'n');

// A failing input check returns its code and sends nothing; a passing one sends the inputs.
TEST(Kt810Pattern, InputChecksRejectBeforeAnythingIsSent) {
  // One call with input checks on. Whether a request is expected is not stored, as it follows from
  // the result.
  struct Case {
    Method method;
    Strings in;
    // Expected both as the return value and as LastErrorCode. Zero also means that exactly one
    // request goes out, any other value that none does.
    int result;
  };
  // The same mistake does not give the same code everywhere, so a code must not be carried over
  // from one method to another. Text in place of a number gives -10511 in command_44_0_0 but
  // -10510 in command_73_0_0; an empty input gives -10500 in command_35_0_0 but -10505 in
  // command_70_0_0. Two letters where one is allowed give -10502 in command_88_0_0 but -10504 in
  // command_107_0_0. Rows with result 0 mark the accepted edge, such as 0 and 100 for
  // command_106_0_0, where -1 and 101 fail.
  const Case cases[] = {
      {KT810_METHOD(command_35_0_0), {std::string(21, 'x')}, -10502},
      {KT810_METHOD(command_35_0_0), {""}, -10500},
      {KT810_METHOD(command_44_0_0), {"0"}, -10512},
      {KT810_METHOD(command_44_0_0), {"100"}, -10511},
      {KT810_METHOD(command_44_0_0), {"ten"}, -10511},
      {KT810_METHOD(command_44_0_0), {"1"}, 0},
      {KT810_METHOD(command_48_0_0), {std::string(15, 'I'), "1", "0000", "1"}, -10503},
      {KT810_METHOD(command_48_0_0), {std::string(17, 'I'), "1", "0000", "1"}, -10502},
      {KT810_METHOD(command_48_0_0), {std::string(16, 'I'), "33", "0000", "1"}, -10511},
      {KT810_METHOD(command_48_0_0), {std::string(16, 'I'), "0", "0000", "1"}, -10512},
      {KT810_METHOD(command_48_0_0), {std::string(16, 'I'), "x", "0000", "1"}, -10511},
      {KT810_METHOD(command_48_0_0), {std::string(16, 'I'), "1", "123", "1"}, -10503},
      {KT810_METHOD(command_48_0_0), {std::string(16, 'I'), "1", "123456789", "1"}, -10502},
      {KT810_METHOD(command_48_0_0), {std::string(16, 'I'), "1", "abcdef", "1"}, -10511},
      {KT810_METHOD(command_48_0_0), {std::string(16, 'I'), "1", "0000", "100000"}, -10511},
      {KT810_METHOD(command_48_1_0), {"I", "x", "1", "", ""}, 0},  // no checks at all
      {KT810_METHOD(command_51_0_0), {"2"}, -10504},
      {KT810_METHOD(command_51_0_0), {"11"}, -10502},
      {KT810_METHOD(command_52_0_0), {"x", "1", "0"}, -10510},
      {KT810_METHOD(command_52_0_0), {"1", "99999.999", "99"}, 0},
      {KT810_METHOD(command_52_0_0), {"1", "100000", "0"}, -10508},
      {KT810_METHOD(command_52_0_0), {"1", "many", "0"}, -10508},
      {KT810_METHOD(command_52_0_0), {"1", "1", "99.01"}, -10506},
      {KT810_METHOD(command_52_0_0), {"1", "1", "-99.01"}, -10507},
      {KT810_METHOD(command_52_0_0), {"1", "1", "-99"}, 0},
      {KT810_METHOD(command_53_0_0), {"Q", "1"}, -10504},
      {KT810_METHOD(command_53_0_0), {"p", "1"}, -10504},
      {KT810_METHOD(command_53_0_0), {"P", "-1"}, -10507},
      {KT810_METHOD(command_53_0_0), {"P", "lots"}, -10507},
      {KT810_METHOD(command_53_0_1), {"lots"}, -10506},
      {KT810_METHOD(command_53_0_1), {"999999.99"}, 0},
      {KT810_METHOD(command_55_0_0), {"IBK", "1", "2", "3", "", "5", "6"}, -10500},
      {KT810_METHOD(command_61_0_0), {"31.12.2024", "10:00"}, -10502},
      {KT810_METHOD(command_69_0_0), {"1", "", ""}, -10504},
      {KT810_METHOD(command_70_0_0), {""}, -10505},
      {KT810_METHOD(command_73_0_0), {"first", "5", "0"}, -10510},
      {KT810_METHOD(command_88_0_0), {"n"}, -10504},
      {KT810_METHOD(command_88_0_0), {"NT"}, -10502},
      {KT810_METHOD(command_88_0_0), {"I"}, 0},
      {KT810_METHOD(command_98_0_0), {std::string(12, '4'), std::string(12, '2')}, -10503},
      {KT810_METHOD(command_98_0_0), {std::string(13, '4'), std::string(13, '2')}, -10502},
      {KT810_METHOD(command_101_0_0), {"x", "0000", "1111"}, -10511},
      {KT810_METHOD(command_101_0_0), {"33", "0000", "1111"}, -10511},
      {KT810_METHOD(command_101_0_0), {"0", "0000", "1111"}, -10512},
      {KT810_METHOD(command_101_0_0), {"1", "000", "1111"}, -10503},
      {KT810_METHOD(command_101_0_0), {"1", "0000", "123456789"}, -10502},
      {KT810_METHOD(command_102_0_0), {"x", "0000", "Ana"}, -10511},
      {KT810_METHOD(command_102_0_0), {"1", "0000", std::string(25, 'a')}, -10502},
      {KT810_METHOD(command_104_0_0), {"x", "12345678"}, -10510},
      {KT810_METHOD(command_104_0_0), {"33", "12345678"}, -10511},
      {KT810_METHOD(command_104_0_0), {"0", "12345678"}, -10512},
      {KT810_METHOD(command_104_0_0), {"1", "1234567"}, -10503},
      {KT810_METHOD(command_104_0_0), {"1", "1234567a"}, -10510},
      {KT810_METHOD(command_106_0_0), {"0"}, 0},
      {KT810_METHOD(command_106_0_0), {"100"}, 0},
      {KT810_METHOD(command_106_0_0), {"101"}, -10511},
      {KT810_METHOD(command_106_0_0), {"-1"}, -10512},
      {KT810_METHOD(command_107_0_0), {"", "15", "1.50", "Bread"}, -10500},
      {KT810_METHOD(command_107_0_0), {"a", "15", "1.50", "Bread"}, -10504},
      {KT810_METHOD(command_107_0_0), {"AB", "15", "1.50", "Bread"}, -10504},
      {KT810_METHOD(command_107_0_0), {"A", "15", "999999.99", "Bread"}, 0},
      {KT810_METHOD(command_107_0_0), {"A", "15", "999999.991", "Bread"}, -10506},
      {KT810_METHOD(command_107_0_0), {"A", "15", "1000000", "Bread"}, -10506},
      {KT810_METHOD(command_107_0_0), {"A", "15", "1,50", "Bread"}, -10505},
      {KT810_METHOD(command_107_0_0), {"A", "15", "1.50", k36 + "n"}, -10502},
      {KT810_METHOD(command_107_3_0), {"15", "cheap"}, -10505},
      {KT810_METHOD(command_111_0_0), {""}, -10503},
      {KT810_METHOD(command_111_0_0), {"01"}, -10502},
      {KT810_METHOD(command_111_0_0), {"2"}, -10504},
      {KT810_METHOD(command_113_0_0), {""}, -10500},
      {KT810_METHOD(command_113_0_0), {"x"}, -10510},
      {KT810_METHOD(command_113_0_0), {"5"}, -10504},
      {KT810_METHOD(command_114_0_0), {""}, -10500},
      {KT810_METHOD(command_114_6_0), {"", ""}, -10500},
      {KT810_METHOD(command_114_0_0), {"seventeen"}, 0},  // no number check
      {KT810_METHOD(command_115_0_0), {"96", "row"}, -10511},
      {KT810_METHOD(command_115_0_0), {"-1", "row"}, -10512},
      {KT810_METHOD(command_115_0_0), {"row", "row"}, -10511},
      {KT810_METHOD(command_115_0_0), {"0", "row"}, 0},
      {KT810_METHOD(command_115_0_0), {"95", "row"}, 0},
      {KT810_METHOD(command_117_0_0), {"third"}, -10510},
      {KT810_METHOD(command_118_0_0), {"0100", "sixteen"}, -10510},
      {KT810_METHOD(command_116_0_0), {"0100", "sixteen"}, 0},
      {KT810_METHOD(command_122_0_0), {"a", "010124", "311224"}, -10504},
      {KT810_METHOD(command_122_0_0), {"AN", "010124", "311224"}, -10502},
      {KT810_METHOD(command_122_0_0), {"N", "010124", "311224"}, 0},
      {KT810_METHOD(command_122_1_0), {"N", "1", "9"}, -10504},
      {KT810_METHOD(command_125_0_0), {"2"}, -10504},
      {KT810_METHOD(command_144_0_0), {"apn", "", "", "", "ftp", "u", "p", "c", "r", ""}, -10500},
      {KT810_METHOD(command_144_0_0), {"apn", "", "", "", "ftp", "u", "p", "c", "r", "21"}, 0},
      {KT810_METHOD(command_145_0_0), {"r"}, -10504},
      {KT810_METHOD(command_145_0_0), {"IR"}, -10504},
  };
  // No reply is set, so the device answers with an empty data field. The rows that pass their
  // checks still expect 0, even for methods that have outputs.
  Kt810Device dev(52);
  // The switch is what makes the rejections happen: with it off, command_35_0_0 sends a text of 21
  // characters, as the next test shows.
  dev.con().WITH_INPCHECK = true;
  for (const Case& c : cases) {
    // Many rows call the same method, so the inputs are printed too, in order to tell them apart.
    SCOPED_TRACE(std::string(c.method.name) + " " + ::testing::PrintToString(c.in));
    Strings out;
    EXPECT_EQ(c.method.call(*dev.driver, c.in, out), c.result);
    // Accepted rows follow rejected ones on the same driver, for instance 1 after ten for
    // command_44_0_0, so this also shows that a successful call replaces the earlier error code
    // with 0.
    EXPECT_EQ(dev.driver->LastErrorCode(), c.result);
    // Reading the record empties it, so it has to be read for rejected rows as well; a request
    // sent by mistake would otherwise be counted in a later row.
    EXPECT_EQ(dev.requests().size(), c.result == 0 ? 1u : 0u);
  }
}

// Without input checks the inputs go out as they are, cut only where cutting is on and the
// input has a maximum length; with checks a text over its maximum is refused before cutting.
TEST(Kt810Pattern, InputChecksAndCuttingTogether) {
  struct Case {
    Method method;
    Strings in;
    // The two switches are independent. For command_35_0_0 and 21 characters, checking gives
    // -10502 with cutting on or off, cutting alone sends 20 characters, and neither sends all 21.
    bool check, cut;
    int result;
    // Compared only when the result is 0. Refused rows leave it empty because nothing is sent.
    std::string data;
  };
  // 21 different letters, one over the limit of command_35_0_0. As no letter repeats, the expected
  // a to t proves that the end is cut off and not the beginning.
  const std::string t21 = "abcdefghijklmnopqrstu";
  // Cutting works on each input before the data field is put together. For command_91_0_0 the
  // fixed 10 and its comma do not count: ZK12345678 becomes ZK123456 behind them. In
  // command_101_0_0 the number 123 stays whole while the other two inputs are cut to eight
  // characters. Methods without a maximum send long text unchanged with both switches on, as the
  // 100 characters of command_115_0_0 show, and cutting by length can damage the meaning:
  // 31.12.2024 becomes 31.12.20.
  const Case cases[] = {
      {KT810_METHOD(command_35_0_0), {t21}, true, true, -10502, ""},
      {KT810_METHOD(command_35_0_0), {t21}, true, false, -10502, ""},
      {KT810_METHOD(command_35_0_0), {t21}, false, true, 0, t21.substr(0, 20)},
      {KT810_METHOD(command_35_0_0), {t21}, false, false, 0, t21},
      {KT810_METHOD(command_35_0_0), {""}, false, true, 0, ""},
      {KT810_METHOD(command_48_0_0),
       {std::string(20, 'I'), "1", "123456789", "1"},
       false,
       true,
       0,
       std::string(16, 'I') + ",1,12345678,1"},
      {KT810_METHOD(command_48_1_0),
       {std::string(20, 'I'), "1", "123456789", "1", "7"},
       true,
       true,
       0,
       std::string(20, 'I') + ",1,123456789,1,7"},
      {KT810_METHOD(command_61_0_0), {"31.12.2024", "10:00:00"}, false, true, 0, "31.12.20 10:00:00"},
      {KT810_METHOD(command_69_0_0), {"22", "N", ""}, false, true, 0, "2N"},
      {KT810_METHOD(command_69_0_0), {"2", "", ""}, true, true, 0, "2"},
      {KT810_METHOD(command_83_0_0), {"", "", "", "", "", "", ""}, true, true, 0, ",,,,,,"},
      {KT810_METHOD(command_91_0_0), {"ZK12345678"}, false, true, 0, "10,ZK123456"},
      {KT810_METHOD(command_101_0_0), {"123", "123456789", "abcdefghi"}, false, true, 0, "123,12345678,abcdefgh"},
      {KT810_METHOD(command_107_0_0), {"A", "15", "1.50", k36 + "XY"}, false, true, 0, "PA15,1.50," + k36},
      {KT810_METHOD(command_107_0_0), {"A", "15", "1.50", k36 + "X"}, true, true, -10502, ""},
      {KT810_METHOD(command_109_0_0), {"", "", ""}, true, true, 0, ",,"},
      {KT810_METHOD(command_111_0_0), {"01"}, false, true, 0, "0"},
      {KT810_METHOD(command_114_0_0), {""}, false, true, 0, ",0"},
      {KT810_METHOD(command_114_6_0), {"", ""}, false, true, 0, ",6,"},
      {KT810_METHOD(command_115_0_0), {"7", std::string(100, 'r')}, true, true, 0, "7," + std::string(100, 'r')},
      {KT810_METHOD(command_122_0_0), {"AN", "1", "2"}, false, true, 0, "A,1,2"},
      {KT810_METHOD(command_123_1_0), {"AN", "1", "2"}, true, true, 0, "#AN,1,2"},
      {KT810_METHOD(command_144_0_0),
       {"a", "", "", "", "f", "u", "p", "c", "r", "21"},
       true,
       true,
       0,
       "a\t\t\t\tf\tu\tp\tc\tr\t21"},
  };
  Kt810Device dev(53);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method.name) + " " + ::testing::PrintToString(c.in) + (c.check ? " checked" : "") +
                 (c.cut ? " cut" : ""));
    // Both switches are set anew for each row, because the device is shared and the setting of the
    // row before would otherwise decide the result.
    dev.con().WITH_INPCHECK = c.check;
    dev.con().AUTOCUT_ON = c.cut;
    Strings out;
    EXPECT_EQ(c.method.call(*dev.driver, c.in, out), c.result);
    // Taken once, ahead of the branch, since taking the requests clears them and a second call
    // would find nothing.
    const auto sent = dev.requests();
    if (c.result != 0) {
      EXPECT_TRUE(sent.empty());
    } else {
      // Guards the access to sent[0] in the next line when no request was recorded.
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].second, c.data);
    }
  }
}

// The status command checks its option whatever the input-check setting says, with codes of
// its own; on success its outputs are the six status bytes in decimal.
TEST(Kt810Pattern, StatusCommandChecksItsOptionAlwaysAndReturnsTheStatusBytes) {
  Kt810Device dev(54);
  // Switched off on purpose: the refusals below can then come only from the check built into the
  // method itself.
  dev.con().WITH_INPCHECK = false;
  std::string s[6];
  // The option is case sensitive: W is accepted in upper case only, and a lower case w counts as
  // an unknown value. An unknown value gives -74002, an empty one -74001.
  EXPECT_EQ(dev.driver->command_74_0_0("w", s[0], s[1], s[2], s[3], s[4], s[5]), -74002);
  EXPECT_EQ(dev.driver->command_74_0_0("", s[0], s[1], s[2], s[3], s[4], s[5]), -74001);
  // Made only of a separator and letters that are valid options, yet refused, so the option is
  // compared as a whole and not searched for in a list.
  EXPECT_EQ(dev.driver->command_74_0_0("W,X", s[0], s[1], s[2], s[3], s[4], s[5]), -74002);
  // Covers the three refused calls together; the status request made while the device was set up
  // is already cleared from the record.
  EXPECT_TRUE(dev.requests().empty());
  // The text belongs to the last refusal, -74002. The method's own codes have no message, so the
  // general one is returned.
  EXPECT_EQ(dev.driver->GET_LASTERROR(1), u"Unknown error.");

  // Status bits that are errors do not fail the status command.
  dev.reply("data not read", std::string("\x00\x01\x7f\x80\xff\x10", 6));
  EXPECT_EQ(dev.driver->command_74_0_0("X", s[0], s[1], s[2], s[3], s[4], s[5]), 0);
  // The bytes are read as unsigned: 0x7f gives 127, 0x80 gives 128 and 0xff gives 255, where a
  // signed reading would turn the last two into -128 and -1. The first byte is zero, so the status
  // string above needs its explicit length; without it the string would end up empty.
  EXPECT_EQ(Strings(s, s + 6), (Strings{"0", "1", "127", "128", "255", "16"}));
  const auto sent = dev.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], std::make_pair(74, std::string("X")));

  // Stays in force for the rest of the test, so nothing that needs an answer may follow it.
  dev.silent();
  // The code is -4 although the method has outputs, unlike the methods whose outputs come from the
  // data field, which give -5.
  EXPECT_EQ(dev.driver->command_74_0_1(s[0], s[1], s[2], s[3], s[4], s[5]), -4);
  // The strings still held 0, 1, 127 and so on from the call above, so empty values show that the
  // method clears its outputs on failure.
  EXPECT_EQ(Strings(s, s + 6), Strings(6, ""));
}

// A failed exchange gives -4 to a method without an answer and -5 to one with an answer,
// whose outputs are filled from the answer only when ALWAYS_GET_OUTPUT is set.
TEST(Kt810Pattern, FailedExchangesGiveMinusFourOrMinusFive) {
  Kt810Device dev(55);
  // Differs from the quiet status in the third byte only, 0x81 instead of 0x80. That single bit
  // makes the exchange count as failed even though the answer arrives complete.
  const std::string outOfPaper("\x80\x80\x81\x80\x80\x80", 6);
  std::string r;
  dev.reply("F", outOfPaper);
  EXPECT_EQ(dev.driver->command_33_0_0(), -4);
  // Same answer and same status as for command_33_0_0 above; the code differs because this method
  // has an output to fill.
  EXPECT_EQ(dev.driver->command_41_0_0(r), -5);
  // The test has not touched ALWAYS_GET_OUTPUT yet, so this line relies on the switch being on in
  // a new connector.
  EXPECT_EQ(r, "F");
  dev.con().ALWAYS_GET_OUTPUT = false;
  EXPECT_EQ(dev.driver->command_41_0_0(r), -5);
  // r held F from the call before, so the empty value proves that the output is cleared and not
  // merely left alone.
  EXPECT_EQ(r, "");
  // Output checks do not run after a failed exchange.
  dev.con().ALWAYS_GET_OUTPUT = true;
  // With a quiet status the answer used below makes this check return -10524 for its empty first
  // field, as the output check test shows. Here the failed exchange decides and the code is -5.
  dev.con().WITH_OUTPCHECK = true;
  std::string sub, a, e, j, m;
  dev.reply(",1,2,3,4", outOfPaper);
  EXPECT_EQ(dev.driver->command_51_0_0("1", sub, a, e, j, m), -5);
  // The answer begins with a comma, so its first field is empty and the 1 belongs to the second
  // output: the split is done even though the status reports an error.
  EXPECT_EQ(a, "1");

  dev.silent();
  EXPECT_EQ(dev.driver->command_33_0_0(), -4);
  EXPECT_EQ(dev.driver->command_41_0_0(r), -5);
  // ALWAYS_GET_OUTPUT is on again at this point, but without an answer there are no fields to
  // take, so the output is empty.
  EXPECT_EQ(r, "");
}

// Where each answer field goes: empty fields keep their place and leave their output empty,
// missing fields leave theirs empty, extra fields are ignored, and the named transforms.
TEST(Kt810Pattern, AnswerFieldsGoToTheirOutputs) {
  // Has no result field, because every row expects 0: a short or overlong answer is not an error
  // by itself while output checks are off.
  struct Case {
    Method method;
    Strings in;
    std::string answer;
    Strings out;
  };
  // In command_50_0_0 field 5, counted from 0, decides about the last output. In P1,2,3,4,5,,7,8,9
  // it is empty, so the date stays empty although field 8 holds 9. In command_123_0_1 a space
  // separates like a comma: 10:00 00 fills two outputs, and md5 becomes a seventh part with no
  // output to go to. In command_112_0_0 semicolons and commas are equal. Methods that return text,
  // such as command_145_1_0, keep the commas in it.
  const Case cases[] = {
      {KT810_METHOD(command_34_0_0), {}, "5,6", {"5", "6", ""}},
      {KT810_METHOD(command_34_0_0), {}, "", {"", "", ""}},
      {KT810_METHOD(command_34_0_0), {}, ",,7", {"", "", "7"}},
      {KT810_METHOD(command_34_0_0), {}, "1,2,3,4,5", {"1", "2", "3"}},
      {KT810_METHOD(command_114_9_0), {"1"}, "0,,10.00,5.00", {"0", "", "10.00", "5.00", "", ""}},
      {KT810_METHOD(command_114_1_0), {"1"}, "0", {"0", "", "", "", "", "", ""}},
      {KT810_METHOD(command_114_5_0), {"1", "2"}, "0,9", {"0", "9", "", "", "", "", ""}},
      {KT810_METHOD(command_50_0_0), {"010124", "311224"}, "P", {"P", "", "", "", "", "", ""}},
      {KT810_METHOD(command_50_0_0), {"010124", "311224"}, "P1,2,3,4,5,,7,8,9", {"P", "1", "2", "3", "4", "5", ""}},
      {KT810_METHOD(command_53_0_3), {}, "P", {"P", ""}},
      {KT810_METHOD(command_62_0_1), {}, "31-12-24 23", {"31", "12", "24", "23", "", ""}},
      {KT810_METHOD(command_62_0_1), {}, "31-12-24 2", {"31", "12", "24", "2", "", ""}},
      {KT810_METHOD(command_64_0_0), {}, "F", {"F", "", "", "", "", "", "", "", "", "", "", "", ""}},
      {KT810_METHOD(command_72_0_0), {"1"}, "1;2", {"1"}},
      {KT810_METHOD(command_107_2_0), {"1"}, "7", {"7", "", "", "", "", ""}},
      {KT810_METHOD(command_112_0_0),
       {"1"},
       "1;2;3,4;5,6,7,8,9,10,11,12,13,14",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}},
      {KT810_METHOD(command_123_0_1), {}, "0,F12,01.01.24,10:00 00,md5", {"0", "F", "12", "01.01.24", "10:00", "00"}},
      // The settings are split at the tab only: a comma stays in its setting, after the
      // error code's comma or tab alike.
      {KT810_METHOD(command_144_1_0), {}, "0,apn,x\tuser", {"0", "apn,x", "user", "", "", "", "", "", "", "", ""}},
      {KT810_METHOD(command_144_1_0),
       {},
       "0,apn\tuser\tpa,ss\t1234\tftp.example\tfu\tf,p\tcmd\trep\t21",
       {"0", "apn", "user", "pa,ss", "1234", "ftp.example", "fu", "f,p", "cmd", "rep", "21"}},
      {KT810_METHOD(command_144_1_0),
       {},
       "0\tapn\tuser\tpa,ss\t1234\tftp.example\tfu\tfp\tcmd\trep\t21",
       {"0", "apn", "user", "pa,ss", "1234", "ftp.example", "fu", "fp", "cmd", "rep", "21"}},
      {KT810_METHOD(command_144_1_0), {}, "0\t\t\tpa,ss", {"0", "", "", "pa,ss", "", "", "", "", "", "", ""}},
      {KT810_METHOD(command_144_1_0), {}, "-1", {"-1", "", "", "", "", "", "", "", "", "", ""}},
      {KT810_METHOD(command_43_0_0), {"1", ""}, "a,b;c d", {"a,b;c d"}},
      {KT810_METHOD(command_145_1_0), {}, "a,b", {"a,b"}},
      {KT810_METHOD(command_122_0_1), {}, "1", {"1", ""}},
      {KT810_METHOD(command_122_0_1), {}, "", {"", ""}},
      {KT810_METHOD(command_115_1_0), {"1"}, "no comma", {"no comma"}},
      {KT810_METHOD(command_119_1_0), {"0", "1"}, "0", {"0", ""}},
      {KT810_METHOD(command_119_1_0), {"0", "1"}, "0,AB", {"0", "AB"}},
      // Text in code page 1250 comes back as it was.
      {KT810_METHOD(command_62_0_0), {}, "\x8a\xe8", {"\x8a\xe8"}},
  };
  Kt810Device dev(56);
  for (const Case& c : cases) {
    // The quotes make an empty answer visible in the failure message.
    SCOPED_TRACE(std::string(c.method.name) + " \"" + c.answer + '"');
    dev.reply(c.answer);
    Strings out;
    EXPECT_EQ(c.method.call(*dev.driver, c.in, out), 0);
    // Outputs without a field must be written as empty strings, not skipped: callWith has put
    // "(untouched)" in them, and that text would fail the comparison.
    EXPECT_EQ(out, c.out);
  }
}

// Output checks turn a successful exchange into their code, with the outputs filled.
TEST(Kt810Pattern, OutputChecksRunOnlyWhenSwitchedOn) {
  // Only the result with checks on is stored. With them off each row expects 0, and the outputs
  // are compared between the two calls instead of with fixed values.
  struct Case {
    Method method;
    std::string answer;
    int checked;
  };
  // Not every gap is an error. For command_110_0_0 the answer 1,,3,4,5,6 passes with its second
  // field empty and its seventh missing, while 1,2,3,4 gives -10524. An output with a fixed set of
  // values reports an empty field as a wrong value: command_70_0_0 gives -10515 for a missing
  // first field just as for X. The name of 37 letters in command_107_9_1 is one over the limit and
  // gives -10513.
  const Case cases[] = {
      {KT810_METHOD(command_51_0_0), ",1,2,3,4", -10524},
      {KT810_METHOD(command_51_0_0), "12345678901,1", -10513},
      {KT810_METHOD(command_62_0_1), "31-12-24 23", -10524},
      {KT810_METHOD(command_69_0_0), "x1", -10521},
      {KT810_METHOD(command_70_0_0), "X,1,2,3", -10515},
      {KT810_METHOD(command_70_0_0), ",1,2,3", -10515},
      {KT810_METHOD(command_70_0_0), "P,1,,3", -10524},
      {KT810_METHOD(command_70_0_0), "P,1,2,3,5", 0},
      {KT810_METHOD(command_70_0_0), "P,1,2,c", -10516},
      {KT810_METHOD(command_76_0_0), "2,1,1,1", -10515},
      {KT810_METHOD(command_76_0_0), ",1,1,1", -10515},
      {KT810_METHOD(command_76_0_0), "1,x,1,1", -10521},
      {KT810_METHOD(command_86_0_0), "", -10524},
      {KT810_METHOD(command_90_0_0), "1 2 3 4 5,,7,8", 0},
      {KT810_METHOD(command_90_0_0), "1 2 3 4 5 BA 7", -10524},
      {KT810_METHOD(command_90_diez), "1 2 3 4 5 6 7", -10524},
      {KT810_METHOD(command_97_0_0), "1,2,3,4,x", -10516},
      {KT810_METHOD(command_103_0_0), ",1,1,1,1,1", -10524},
      {KT810_METHOD(command_103_0_0), "2,1,1,1,1,1", -10515},
      {KT810_METHOD(command_107_6_0), "0,15,B,1.50,Bread", -10515},
      {KT810_METHOD(command_107_6_0), "0,15,A,1000000,Bread", -10517},
      {KT810_METHOD(command_107_9_1), "0,15,A,1.50," + std::string(37, 'n'), -10513},
      {KT810_METHOD(command_110_0_0), "1,2,3,4,5,x,7", -10521},
      {KT810_METHOD(command_110_0_0), "1,2,3,4", -10524},
      {KT810_METHOD(command_110_0_0), "1,,3,4,5,6", 0},
      {KT810_METHOD(command_115_1_0), "", -10524},
  };
  Kt810Device dev(57);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method.name) + " \"" + c.answer + '"');
    // Set once for both calls, since the stored answer stays until the next reply.
    dev.reply(c.answer);
    // callWith pads the empty list with empty strings up to the method's input count. If input
    // checks were on, command_70_0_0 would refuse its empty amount with -10505 and the answer
    // would never be looked at.
    const Strings in;  // inputs are not checked here
    Strings plain, checked;
    // Must be switched off again in each pass, because the row before left it on.
    dev.con().WITH_OUTPCHECK = false;
    EXPECT_EQ(c.method.call(*dev.driver, in, plain), 0);
    dev.con().WITH_OUTPCHECK = true;
    EXPECT_EQ(c.method.call(*dev.driver, in, checked), c.checked);
    // A failing check changes only the return code. The caller still receives everything that was
    // split, including the value that was refused.
    EXPECT_EQ(checked, plain);
  }
}

// A step that raises keeps the result it had set and logs one line with its prefix, in the
// folder its method names (made when missing): the split of an answer -2, the building of a
// data field -3.
TEST(Kt810Pattern, StepsThatRaiseGiveTheirResultAndLogTheirPrefix) {
  // Two separate folders, so that a log line written to the wrong place can be told from one that
  // is missing.
  testing::TempFolder connectorFolder, unitFolder;
  // The unit's log folder is a setting outside the device object and outlives this test, so the
  // old value is kept and put back at the end. An ASSERT in between could leave early and skip
  // that, which is a reason to keep to EXPECT here.
  const std::u16string savedUnit = unitLogFolder();
  setUnitLogFolder(unitFolder.wide());
  Kt810Device dev(58);
  // The subfolder is not created here. Finding the log in it later proves that the driver makes it
  // before writing.
  dev.con().fLog_Folder = connectorFolder.wide() + u"missing/";
  // With an empty folder errorLogPath gives the path relative to the log folder, which is then
  // looked up under the missing subfolder.
  const std::string log = "missing/" + platform::toUtf8(errorLogPath(u""));

  std::string f, aa, ee, jj, kk, mm, date;
  // Counted from 0, X is field 5 and also the last one. Because it is not empty, the method goes
  // on to field 8 for the date, and that access raises.
  dev.reply("P1,2,3,4,5,X");  // field 5 is there, field 8 is not
  EXPECT_EQ(dev.driver->command_50_0_0("010124", "311224", f, aa, ee, jj, kk, mm, date), -2);
  // The six outputs set before the raise keep their values; only the date, which was being
  // fetched, is empty. A caller that gets -2 may therefore hold a partly filled result.
  EXPECT_EQ(Strings({f, aa, ee, jj, kk, mm, date}), Strings({"P", "1", "2", "3", "4", "5", ""}));
  EXPECT_EQ(dev.driver->GET_LASTERROR(1), u"Failed execution of internal initialization.");
  // Searched for as a part of the log, so whatever else stands in the line does not matter. The
  // prefix names the method and the step, GET_OUTPUT for splitting an answer.
  EXPECT_NE(connectorFolder.read(log).find(":TKT810_FBH.command_50_0_0.GET_OUTPUT: "), std::string::npos);

  // A data field longer than one frame holds is not sent.
  const std::string longRow(220, 'r');
  // The row number and its comma add two bytes, so the data field would have 222. The failure
  // comes while the request is being built, before the port is used.
  EXPECT_EQ(dev.driver->command_115_0_0("7", longRow), -3);
  EXPECT_NE(connectorFolder.read(log).find(":TKT810_FBH.command_115_0_0.CONSTRUCT_INPUT: "), std::string::npos);
  EXPECT_EQ(dev.driver->command_115_0_0("7", longRow.substr(0, 217)), 0);  // 219 bytes in all

  std::string code;
  const std::string t(30, 't');
  // Eight settings of 30 bytes and the nine tabs between the ten inputs make 249 bytes, too many
  // for one frame. The empty last input would be refused with -10500 if input checks were on, so
  // this step is reached only with them off.
  EXPECT_EQ(dev.driver->command_144_0_0(t, t, t, t, t, t, t, t, "", "", code), -3);
  // This method logs with an empty method name, hence the two dots, and to the unit's folder
  // instead of the connector's.
  EXPECT_NE(unitFolder.read(platform::toUtf8(errorLogPath(u""))).find(":TKT810_FBH..CONSTRUCT_INPUT: "),
            std::string::npos);
  // The connector's log already has lines from the calls above, so it is searched for this prefix
  // and not expected to be empty.
  EXPECT_EQ(connectorFolder.read(log).find("TKT810_FBH..CONSTRUCT_INPUT: "), std::string::npos);
  // The record has not been read since the device was made, so the count covers the whole test:
  // neither of the two oversized data fields reached the device.
  EXPECT_EQ(dev.requests().size(), 2u);  // command 50 and the row that fits
  setUnitLogFolder(savedUnit);
}

}  // namespace
}  // namespace varnik::legacy::kt810test
