// Every command method of the KT810 driver against the simulator over a pseudo-terminal:
// valid inputs give the data field the device documents, and a canned answer the outputs.
// The rows are written from the command catalogue, not from the driver's own table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "legacy/drivers/kt810/kt810_device.hpp"
#include "legacy/drivers/kt810/command_table.hpp"

namespace varnik::legacy::kt810test {
namespace {

// Drives each listed command method through a simulated device and compares the bytes sent and the
// outputs filled with values written by hand. A row holds a callable method, its inputs, the
// expected data field, the canned answer and the expected outputs. The first test walks the rows
// on one shared device, so each pass has to set its answer before the call and empty the request
// record after it. The second test calls nothing: it compares the row names with the driver's
// command table, so that a method without a row is noticed.
struct Golden {
  // KT810_METHOD builds this from the bare method name, as text and as a call with list arguments.
  // The text also gives the expected command number and the key for the coverage test.
  Method method;
  // Inputs only, in parameter order with the output parameters skipped. callWith resizes its copy
  // to the method's input count, so a list that is too short is padded with empty strings and one
  // that is too long is cut without any message.
  Strings in;
  // Compared whole, so it includes whatever the method adds itself: command_107_2_0 with input 15
  // sends R15, and command_114_5_0 with 10 and 20 sends 10,5,20, its fixed 5 standing between the
  // inputs.
  std::string data;    // the data field sent
  // Data only. The status bytes travel separately and stay at kQuietStatus, because the rows are
  // played with the default second argument of reply.
  std::string answer;  // the device's answer data
  // An entry is needed for each output, even one that ends up empty. callWith fills the outputs
  // with "(untouched)" before the call, so an output the method forgets to write shows up as a
  // difference.
  Strings out;         // the outputs in parameter order
};

// Eleven fields with eleven different values, so that two swapped or shifted outputs cannot pass
// unnoticed. These shared constants must stay above kGolden: objects in one source file are
// initialised from top to bottom, and the table copies them.
const std::string kTen = "0,1,2,3,4,5,6,7,8,9,10";
const Strings kTenOut = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
// Expected from the answer 0,15,A,1.50,Bread, which the article rows of command 107 share; they
// differ in the letter sent and in whether a number follows it.
const Strings kArticle = {"0", "15", "A", "1.50", "Bread"};
// Six outputs from the five comma fields of kDocumentAnswer: the second field, F123, is divided
// after its first character into F and 123.
const Strings kDocument = {"0", "F", "123", "31.12.24", "10:00:00", "d41d8cd98f00b204e9800998ecf8427e"};
const std::string kDocumentAnswer = "0,F123,31.12.24,10:00:00,d41d8cd98f00b204e9800998ecf8427e";

// Some rows show a rule that is easy to miss. Both command_74 rows expect 128 six times whatever
// the data says, since their outputs come from the status bytes, each 0x80. The two command_62
// rows send the same request, but one returns the time whole and the other in six parts. In
// command_50_0_0 the fields X, f6 and f7 reach no output, and the last output takes the field
// after them.
const Golden kGolden[] = {
    // 33 to 47
    {KT810_METHOD(command_33_0_0), {}, "", "", {}},
    {KT810_METHOD(command_34_0_0), {}, "", "120,01.02.24 10:00,311225", {"120", "01.02.24 10:00", "311225"}},
    {KT810_METHOD(command_34_1_0), {"311225"}, "311225", "5,A,B", {"5", "A", "B"}},
    {KT810_METHOD(command_34_2_0), {}, "P", "P", {"P"}},
    {KT810_METHOD(command_35_0_0), {"Hello"}, "Hello", "", {}},
    {KT810_METHOD(command_38_0_0), {}, "", "", {}},
    {KT810_METHOD(command_39_0_0), {}, "", "", {}},
    {KT810_METHOD(command_41_0_0), {}, "", "F,more", {"F"}},
    {KT810_METHOD(command_42_0_0), {"Text line"}, "Text line", "", {}},
    {KT810_METHOD(command_43_0_0), {"1", "AB"}, "1AB", "x,y", {"x,y"}},
    {KT810_METHOD(command_44_0_0), {"99"}, "99", "", {}},
    {KT810_METHOD(command_45_0_0), {}, "", "1", {"1"}},
    {KT810_METHOD(command_47_0_0), {"Line"}, "Line", "", {}},
    // 48 to 56
    {KT810_METHOD(command_48_0_0),
     {"AB12345678901234", "1", "0000", "1"},
     "AB12345678901234,1,0000,1",
     "10,8,2",
     {"10", "8", "2"}},
    {KT810_METHOD(command_48_1_0), {"IOSA", "1", "12", "3", "7"}, "IOSA,1,12,3,7", "1,2,3", {"1", "2", "3"}},
    {KT810_METHOD(command_50_0_0),
     {"010124", "311224"},
     "010124,311224",
     "P17.00,10.00,5.00,0.00,1.00,X,f6,f7,311224",
     {"P", "17.00", "10.00", "5.00", "0.00", "1.00", "311224"}},
    {KT810_METHOD(command_51_0_0), {"1"}, "1", "12.50,1.00,2.00,3.00,4.00", {"12.50", "1.00", "2.00", "3.00", "4.00"}},
    {KT810_METHOD(command_52_0_0), {"12", "1.5", "-10"}, "S12*1.5,-10", "", {}},
    {KT810_METHOD(command_52_0_1), {"12", "2"}, "S12*2", "", {}},
    {KT810_METHOD(command_52_0_2), {"12", "5.5"}, "S12,5.5", "", {}},
    {KT810_METHOD(command_52_1_0), {}, "VF", "", {}},
    {KT810_METHOD(command_52_1_1), {}, "VL", "", {}},
    {KT810_METHOD(command_53_0_0), {"P", "10.00"}, "P+10.00", "D5.50", {"D", "5.50"}},
    {KT810_METHOD(command_53_0_1), {"10.00"}, "10.00", "R0.00", {"R", "0.00"}},
    {KT810_METHOD(command_53_0_2), {"C"}, "C", "F1.00,extra", {"F", "1.00"}},
    {KT810_METHOD(command_53_0_3), {}, "", "D2", {"D", "2"}},
    {KT810_METHOD(command_55_0_0),
     {"1234567890123", "L1", "L2", "L3", "L4", "L5", "L6"},
     "1234567890123,L1\tL2\tL3\tL4\tL5\tL6",
     "",
     {}},
    {KT810_METHOD(command_55_0_1), {"IBK", "L1", "L2", "L3"}, "IBK,L1\tL2\tL3", "", {}},
    {KT810_METHOD(command_56_0_0), {}, "", "100,90,10", {"100", "90", "10"}},
    // 60 to 83
    {KT810_METHOD(command_60_0_0), {"1"}, "1", "", {}},
    {KT810_METHOD(command_61_0_0), {"31.12.24", "23:59:59"}, "31.12.24 23:59:59", "", {}},
    {KT810_METHOD(command_62_0_0), {}, "", "31-12-24 23:59:59", {"31-12-24 23:59:59"}},
    {KT810_METHOD(command_62_0_1), {}, "", "31-12-24 23:59:58", {"31", "12", "24", "23", "59", "58"}},
    {KT810_METHOD(command_63_0_0), {}, "", "", {}},
    {KT810_METHOD(command_64_0_0),
     {},
     "",
     "P12,1,2,3,4,5,6,7,8,9,10,31.12.24",
     {"P", "12", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "31.12.24"}},
    {KT810_METHOD(command_65_0_0),
     {},
     "",
     "13,1,2,3,4,5,6,7,8,9,10",
     {"13", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    {KT810_METHOD(command_68_0_0), {}, "", "5,6", {"5", "6"}},
    {KT810_METHOD(command_69_0_0),
     {"0", "N", "A"},
     "0NA",
     "15,100.00,0.00,1,2,3,4,5,6,7,8,9,10",
     {"15", "100.00", "0.00", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    {KT810_METHOD(command_70_0_0), {"10.50"}, "10.50", "P,110.50,120.00,9.50", {"P", "110.50", "120.00", "9.50"}},
    {KT810_METHOD(command_71_0_0), {}, "", "", {}},
    {KT810_METHOD(command_72_0_0), {"AB123456"}, "AB123456", "P;x", {"P"}},
    {KT810_METHOD(command_73_0_0), {"1", "5", "0"}, "1,5,0", "", {}},
    {KT810_METHOD(command_74_0_0), {"X"}, "X", "ignored", {"128", "128", "128", "128", "128", "128"}},
    {KT810_METHOD(command_74_0_1), {}, "", "", {"128", "128", "128", "128", "128", "128"}},
    {KT810_METHOD(command_76_0_0), {}, "T", "1,3,12.50,20.00", {"1", "3", "12.50", "20.00"}},
    {KT810_METHOD(command_79_0_0), {"010124", "311224"}, "010124,311224", "", {}},
    {KT810_METHOD(command_80_0_0), {"C4"}, "C4", "", {}},
    {KT810_METHOD(command_81_0_0), {}, "", "12 3", {"12", "3"}},
    {KT810_METHOD(command_83_0_0),
     {"2", "11111", "17.00", "10.00", "5.00", "0.00", "1.00"},
     "2,11111,17.00,10.00,5.00,0.00,1.00",
     "2,11111,17.00,10.00,5.00,0.00,1.00",
     {"2", "11111", "17.00", "10.00", "5.00", "0.00", "1.00"}},
    {KT810_METHOD(command_83_0_1),
     {},
     "",
     "2,11000,17.00,0.00,0.00,0.00,0.00",
     {"2", "11000", "17.00", "0.00", "0.00", "0.00", "0.00"}},
    // 86 to 106
    {KT810_METHOD(command_86_0_0), {}, "T", "311224", {"311224"}},
    {KT810_METHOD(command_87_0_0), {}, "", "", {}},
    {KT810_METHOD(command_88_0_0), {"N"}, "N", "", {}},
    {KT810_METHOD(command_88_0_1), {}, "", "", {}},
    {KT810_METHOD(command_89_0_0), {"T"}, "T", "P\t120", {"P", "120"}},
    {KT810_METHOD(command_90_0_0),
     {},
     "1",
     "1.00 01Jan24 1200,ABCD,FF,BA,ZK123456,FM123456",
     {"1.00", "01Jan24", "1200", "ABCD", "FF", "BA", "ZK123456", "FM123456"}},
    {KT810_METHOD(command_90_diez),
     {},
     "#",
     "FP,BA KT810 00 1 2 3 ZK123456",
     {"FP", "BA", "KT810", "00", "1", "2", "3", "ZK123456"}},
    {KT810_METHOD(command_91_0_0), {"ZK123456"}, "10,ZK123456", "P,BA", {"P", "BA"}},
    {KT810_METHOD(command_92_0_0), {"FM123456"}, "FM123456", "P", {"P"}},
    {KT810_METHOD(command_96_0_0), {"IOSA1234"}, "IOSA1234", "F\nmore", {"F"}},
    {KT810_METHOD(command_97_0_0), {}, "", "17.00,10.00,5.00,0.00,1.00", {"17.00", "10.00", "5.00", "0.00", "1.00"}},
    {KT810_METHOD(command_98_0_0), {"4200000000000", "200000000000"}, "4200000000000,200000000000", "P", {"P"}},
    {KT810_METHOD(command_99_0_0), {}, "", "4200000000000,200000000000", {"4200000000000", "200000000000"}},
    {KT810_METHOD(command_100_0_0), {"Display"}, "Display", "", {}},
    {KT810_METHOD(command_101_0_0), {"1", "0000", "1234"}, "1,0000,1234", "", {}},
    {KT810_METHOD(command_102_0_0), {"2", "1111", "Ana"}, "2,1111,Ana", "", {}},
    {KT810_METHOD(command_103_0_0),
     {},
     "",
     "1,1.00,2.00,3.00,4.00,5.00",
     {"1", "1.00", "2.00", "3.00", "4.00", "5.00"}},
    {KT810_METHOD(command_104_0_0), {"3", "12345678"}, "3,12345678", "", {}},
    {KT810_METHOD(command_105_0_0), {}, "", "", {}},
    {KT810_METHOD(command_106_0_0), {"50"}, "50", "", {}},
    // 107
    {KT810_METHOD(command_107_0_0), {"A", "15", "1.50", "Bread"}, "PA15,1.50,Bread", "0", {"0"}},
    {KT810_METHOD(command_107_0_1), {"A", "15", "1.50", "Bread"}, "pA15,1.50,Bread", "0", {"0"}},
    {KT810_METHOD(command_107_1_0), {}, "DA", "0", {"0"}},
    {KT810_METHOD(command_107_1_1), {"15"}, "D15", "0", {"0"}},
    {KT810_METHOD(command_107_2_0),
     {"15"},
     "R15",
     "715,A,1.50,3.000,Bread",
     {"7", "15", "A", "1.50", "3.000", "Bread"}},
    {KT810_METHOD(command_107_3_0), {"15", "2.00"}, "C15,2.00", "0", {"0"}},
    {KT810_METHOD(command_107_4_0), {}, "X", "0,200", {"0", "200"}},
    {KT810_METHOD(command_107_4_1), {}, "x", "0,200", {"0", "200"}},
    {KT810_METHOD(command_107_5_0), {}, "I", "0,36,3000,12", {"0", "36", "3000", "12"}},
    {KT810_METHOD(command_107_6_0), {}, "F,,,,", "0,15,A,1.50,Bread", kArticle},
    {KT810_METHOD(command_107_6_1), {"15"}, "F15,,,,", "0,15,A,1.50,Bread", kArticle},
    {KT810_METHOD(command_107_7_0), {}, "L,,,,", "0,15,A,1.50,Bread", kArticle},
    {KT810_METHOD(command_107_7_1), {"15"}, "L15,,,,", "0,15,A,1.50,Bread", kArticle},
    {KT810_METHOD(command_107_8_0), {}, "f,,,,", "0,15,A,1.50,Bread", kArticle},
    {KT810_METHOD(command_107_8_1), {"15"}, "f15,,,,", "0,15,A,1.50,Bread", kArticle},
    {KT810_METHOD(command_107_9_0), {}, "l,,,,", "0,15,A,1.50,Bread", kArticle},
    {KT810_METHOD(command_107_9_1), {"15"}, "l15,,,,", "0,15,A,1.50,Bread", kArticle},
    {KT810_METHOD(command_107_10_0), {}, "N,,,,", "0,15,A,1.50,Bread", kArticle},
    {KT810_METHOD(command_107_10_1), {}, "n,,,,", "0,15,A,1.50,Bread", kArticle},
    // 109 to 113
    {KT810_METHOD(command_109_0_0), {"0", "010124", "311224"}, "0,010124,311224", "3", {"3"}},
    {KT810_METHOD(command_109_0_1), {"1", "10", "20"}, "#1,10,20", "11", {"11"}},
    {KT810_METHOD(command_110_0_0),
     {},
     "",
     "100.00,0.00,20.00,0.00,55,56,3",
     {"100.00", "0.00", "20.00", "0.00", "55", "56", "3"}},
    {KT810_METHOD(command_111_0_0), {"1"}, "1", "0", {"0"}},
    {KT810_METHOD(command_112_0_0),
     {"1"},
     "1",
     "1,2,3.00;4,5,6.00,7,8.00,9,10.00,11,12.00,0000,Ana",
     {"1", "2", "3.00", "4", "5", "6.00", "7", "8.00", "9", "10.00", "11", "12.00", "0000", "Ana"}},
    {KT810_METHOD(command_113_0_0), {"0"}, "0", "0,31.12.24 10:00", {"0", "31.12.24 10:00"}},
    // 114
    {KT810_METHOD(command_114_0_0),
     {"17"},
     "17,0",
     "0,31.12.24 10:00,17.00,10.00,5.00,0.00,1.00",
     {"0", "31.12.24 10:00", "17.00", "10.00", "5.00", "0.00", "1.00"}},
    {KT810_METHOD(command_114_1_0), {"17"}, "17,1", "0,1,2,3,4,5,6", {"0", "1", "2", "3", "4", "5", "6"}},
    {KT810_METHOD(command_114_2_0), {"17"}, "17,2", kTen, kTenOut},
    {KT810_METHOD(command_114_3_0), {"17"}, "17,3", kTen, kTenOut},
    {KT810_METHOD(command_114_4_0), {"17"}, "17,4", kTen, kTenOut},
    {KT810_METHOD(command_114_5_0), {"10", "20"}, "10,5,20", "0,1,2,3,4,5,6", {"0", "1", "2", "3", "4", "5", "6"}},
    {KT810_METHOD(command_114_6_0), {"10", "20"}, "10,6,20", kTen, kTenOut},
    {KT810_METHOD(command_114_7_0), {"10", "20"}, "10,7,20", kTen, kTenOut},
    {KT810_METHOD(command_114_8_0), {"10", "20"}, "10,8,20", kTen, kTenOut},
    {KT810_METHOD(command_114_9_0),
     {"17"},
     "17,9",
     "0,17.00,10.00,5.00,0.00,1.00",
     {"0", "17.00", "10.00", "5.00", "0.00", "1.00"}},
    // 115 to 145
    {KT810_METHOD(command_115_0_0), {"7", "Row text"}, "7,Row text", "", {}},
    {KT810_METHOD(command_115_1_0), {"7"}, "R7", "Row, with a comma", {"Row, with a comma"}},
    {KT810_METHOD(command_116_0_0), {"0100", "16"}, "0100,16", "ABCDEF,x", {"ABCDEF"}},
    {KT810_METHOD(command_117_0_0), {"3"}, "3", "00FF", {"00FF"}},
    {KT810_METHOD(command_118_0_0), {"0100", "16"}, "0100,16", "ABCDEF", {"ABCDEF"}},
    {KT810_METHOD(command_119_0_0), {}, "I", "0,1000,100,1,50,1,900", {"0", "1000", "100", "1", "50", "1", "900"}},
    {KT810_METHOD(command_119_1_0), {"0", "16"}, "R,0,16", "0,AB,CD", {"0", "AB,CD"}},
    {KT810_METHOD(command_122_0_0),
     {"A", "010124", "311224"},
     "A,010124,311224",
     "0,Row, with a comma",
     {"0", "Row, with a comma"}},
    {KT810_METHOD(command_122_0_1), {}, "", "1;Next", {"1", "Next"}},
    {KT810_METHOD(command_122_1_0), {"F", "1", "9"}, "#F,1,9", "0,Row", {"0", "Row"}},
    {KT810_METHOD(command_122_1_1), {"9"}, "9", "0,Row", {"0", "Row"}},
    {KT810_METHOD(command_123_0_0), {"A", "010124", "311224"}, "A,010124,311224", kDocumentAnswer, kDocument},
    {KT810_METHOD(command_123_0_1),
     {},
     "",
     "0 R5 01.01.24 09:00:00 abc",
     {"0", "R", "5", "01.01.24", "09:00:00", "abc"}},
    {KT810_METHOD(command_123_1_0), {"A", "1", "9"}, "#A,1,9", kDocumentAnswer, kDocument},
    {KT810_METHOD(command_123_1_1), {}, "", kDocumentAnswer, kDocument},
    {KT810_METHOD(command_125_0_0), {"1"}, "1", "", {}},
    {KT810_METHOD(command_126_0_0), {}, "", "0\textra", {"0"}},
    {KT810_METHOD(command_144_0_0),
     {"apn", "user", "pw", "", "ftp.example", "fu", "fp", "cmd", "rep", "21"},
     "apn\tuser\tpw\t\tftp.example\tfu\tfp\tcmd\trep\t21",
     "0\tx",
     {"0"}},
    {KT810_METHOD(command_144_1_0),
     {},
     "",
     "0,apn\tuser\tpw\t1234\tftp.example\tfu\tfp\tcmd\trep\t21",
     {"0", "apn", "user", "pw", "1234", "ftp.example", "fu", "fp", "cmd", "rep", "21"}},
    {KT810_METHOD(command_145_0_0), {"I"}, "I", "", {}},
    {KT810_METHOD(command_145_1_0), {}, "", "Task 1, running", {"Task 1, running"}},
};

// The command number a method's name carries: command_<number>_...
int numberOf(const std::string& name) { return std::stoi(name.substr(std::string("command_").size())); }

// Every method, with every check on, sends exactly its own command and data field once, and
// splits the answer into its outputs.
TEST(Kt810Golden, EveryMethodSendsItsCommandAndDataAndFillsItsOutputs) {
  // The number becomes part of the port name, so it must differ from those used by other tests.
  // The constructor has already made the preliminary status request and cleared the records, which
  // is why the first row can expect exactly one request.
  Kt810Device dev(51);
  // With input checks on, a row whose inputs break a rule gets an error code and sends nothing, so
  // this also proves that the inputs listed above are acceptable to the driver.
  dev.con().WITH_INPCHECK = true;
  // The canned answers must therefore satisfy the output checks too. An answer that splits
  // correctly but breaks such a check would make the call return a code other than 0.
  dev.con().WITH_OUTPCHECK = true;
  for (const Golden& g : kGolden) {
    // The expectations below are the same source lines for every row, so without the method name a
    // failure would not tell which row it belongs to.
    SCOPED_TRACE(g.method.name);
    // Has to come before the call, because the simulator's handler copies the stored answer when
    // the request arrives. A later reply would leave this row with the previous row's answer.
    dev.reply(g.answer);
    Strings out;
    EXPECT_EQ(g.method.call(*dev.driver, g.in, out), 0);
    // Taking the requests also empties the record, so the count below covers this row alone.
    // Skipping it for one row would make the next one see two requests.
    const auto sent = dev.requests();
    // ASSERT rather than EXPECT, because the next lines read sent[0], which does not exist when
    // nothing was sent. It ends the whole test, so the rows after a failing one are not run.
    ASSERT_EQ(sent.size(), 1u);
    // The conversion stops at the first character that is not a digit: command_107_10_1 leaves
    // 107_10_1 after the prefix and gives 107, and command_90_diez gives 90.
    EXPECT_EQ(sent[0].first, numberOf(g.method.name));
    EXPECT_EQ(sent[0].second, g.data);
    EXPECT_EQ(out, g.out);
    // The stored code has to agree with the returned one. As the driver object is shared by the
    // rows, an error kept from an earlier row would show here.
    EXPECT_EQ(dev.driver->LastErrorCode(), 0);
  }
}

TEST(Kt810Golden, CoversEveryMethodOfTheDriverOnce) {
  std::set<std::string> golden;
  // insert reports false in second when the name is already present, so a row pasted twice is
  // named here; comparing the sets below would not reveal it.
  for (const Golden& g : kGolden) EXPECT_TRUE(golden.insert(g.method.name).second) << g.method.name;
  std::set<std::string> driver;
  for (const auto& c : kt810::commands()) driver.insert(std::string(c.name));
  // Equality works in both directions: it fails for a driver method that has no row and for a row
  // whose name is absent from the driver's table.
  EXPECT_EQ(golden, driver);
  // A method dropped from the table and the rows together would leave the two sets equal, and only
  // this number would notice. It has to be changed by hand when a command method is added or
  // removed.
  EXPECT_EQ(golden.size(), 126u);
}

}  // namespace
}  // namespace varnik::legacy::kt810test
