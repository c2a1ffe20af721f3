// Every command method, called by its name with valid inputs, sends its own command byte
// and the data field of its inputs in their order, and succeeds.
#include <array>
#include <set>
#include <string>
#include <string_view>

#include "legacy/drivers/kt630/kt630_fixture.hpp"

namespace varnik::testing {
namespace {

using D = legacy::TKT630_BOSNA_01;
using Outs = std::array<std::string, 14>;

struct Smoke {
  std::string_view name;
  std::string_view data;
  int (*call)(D&, Outs&);
};

// The command number in a method's name: "CMD_114_1_3" -> 114.
int commandOf(std::string_view name) { return std::stoi(std::string(name.substr(4, name.find('_', 4) - 4))); }

const Smoke kSmoke[] = {
    {"CMD_33_0_0", "", [](D& d, Outs&) { return d.CMD_33_0_0(); }},
    {"CMD_34_0_0", "P",
     [](D& d, Outs& o) {
       o[0] = "P";
       return d.CMD_34_0_0(o[0]);
     }},
    {"CMD_35_0_0", "Text", [](D& d, Outs&) { return d.CMD_35_0_0("Text"); }},
    {"CMD_38_0_0", "", [](D& d, Outs&) { return d.CMD_38_0_0(); }},
    {"CMD_39_0_0", "", [](D& d, Outs&) { return d.CMD_39_0_0(); }},
    {"CMD_41_0_0", "", [](D& d, Outs& o) { return d.CMD_41_0_0(o[0]); }},
    {"CMD_42_0_0", "Text", [](D& d, Outs&) { return d.CMD_42_0_0("Text"); }},
    {"CMD_43_0_0", "1,2", [](D& d, Outs& o) { return d.CMD_43_0_0("1,2", o[0]); }},
    {"CMD_44_0_0", "5,1", [](D& d, Outs&) { return d.CMD_44_0_0("5", "1"); }},
    {"CMD_45_0_0", "", [](D& d, Outs& o) { return d.CMD_45_0_0(o[0]); }},
    {"CMD_47_0_0", "Text", [](D& d, Outs&) { return d.CMD_47_0_0("Text"); }},
    {"CMD_48_0_0", "1234567890123456,1,1234,1,7",
     [](D& d, Outs& o) { return d.CMD_48_0_0("1234567890123456", "1", "1234", "1", "7", o[0], o[1], o[2]); }},
    {"CMD_50_0_0", "010124,020124", [](D& d, Outs& o) { return d.CMD_50_0_0("010124", "020124", o[0], o[1]); }},
    {"CMD_51_0_0", "T", [](D& d, Outs& o) { return d.CMD_51_0_0("T", o[0], o[1], o[2], o[3], o[4], o[5]); }},
    {"CMD_52_0_0", "S+12*2,5", [](D& d, Outs&) { return d.CMD_52_0_0("+", "12", "2", "5"); }},
    {"CMD_52_1_0", "VF", [](D& d, Outs&) { return d.CMD_52_1_0("VF"); }},
    {"CMD_53_0_0", "P10.00", [](D& d, Outs& o) { return d.CMD_53_0_0("P", "10.00", o[0], o[1]); }},
    {"CMD_55_0_0", "1,a\tb\tc\td\te\tf", [](D& d, Outs&) { return d.CMD_55_0_0("1", "a", "b", "c", "d", "e", "f"); }},
    {"CMD_56_0_0", "", [](D& d, Outs& o) { return d.CMD_56_0_0(o[0], o[1], o[2]); }},
    {"CMD_60_0_0", "A", [](D& d, Outs&) { return d.CMD_60_0_0("A"); }},
    {"CMD_61_0_0", "01.01.24 12:00", [](D& d, Outs&) { return d.CMD_61_0_0("01.01.24", "12:00"); }},
    {"CMD_62_0_0", "", [](D& d, Outs& o) { return d.CMD_62_0_0(o[0]); }},
    {"CMD_63_0_0", "", [](D& d, Outs&) { return d.CMD_63_0_0(); }},
    {"CMD_64_0_0", "",
     [](D& d, Outs& o) {
       return d.CMD_64_0_0(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10], o[11]);
     }},
    {"CMD_65_0_0", "",
     [](D& d, Outs& o) { return d.CMD_65_0_0(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10]); }},
    {"CMD_68_0_0", "", [](D& d, Outs& o) { return d.CMD_68_0_0(o[0], o[1]); }},
    {"CMD_69_0_0", "0NA",
     [](D& d, Outs& o) {
       return d.CMD_69_0_0("0", "N", "A", o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10], o[11],
                           o[12]);
     }},
    {"CMD_70_0_0", "10.00", [](D& d, Outs& o) { return d.CMD_70_0_0("10.00", o[0], o[1], o[2], o[3]); }},
    {"CMD_71_0_0", "", [](D& d, Outs&) { return d.CMD_71_0_0(); }},
    {"CMD_72_0_0", "AB123450", [](D& d, Outs& o) { return d.CMD_72_0_0("AB123450", o[0]); }},
    {"CMD_73_0_0", "1,5,P", [](D& d, Outs&) { return d.CMD_73_0_0("1", "5", "P"); }},
    {"CMD_74_0_0", "X", [](D& d, Outs& o) { return d.CMD_74_0_0("X", o[0], o[1], o[2], o[3], o[4], o[5]); }},
    {"CMD_76_0_0", "T", [](D& d, Outs& o) { return d.CMD_76_0_0("T", o[0], o[1], o[2], o[3]); }},
    {"CMD_79_0_0", "010124,020124", [](D& d, Outs&) { return d.CMD_79_0_0("010124", "020124"); }},
    {"CMD_80_0_0", "500", [](D& d, Outs&) { return d.CMD_80_0_0("500"); }},
    {"CMD_81_0_0", "", [](D& d, Outs& o) { return d.CMD_81_0_0(o[0], o[1]); }},
    {"CMD_83_0_0", "", [](D& d, Outs& o) { return d.CMD_83_0_0(false, o[0], o[1], o[2], o[3], o[4], o[5], o[6]); }},
    {"CMD_86_0_0", "", [](D& d, Outs& o) { return d.CMD_86_0_0(o[0]); }},
    {"CMD_87_0_0", "", [](D& d, Outs&) { return d.CMD_87_0_0(); }},
    {"CMD_88_0_0", "1", [](D& d, Outs&) { return d.CMD_88_0_0("1"); }},
    {"CMD_89_0_0", "1", [](D& d, Outs& o) { return d.CMD_89_0_0("1", o[0], o[1]); }},
    {"CMD_90_0_0", "1",
     [](D& d, Outs& o) { return d.CMD_90_0_0("1", o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8]); }},
    {"CMD_91_0_0", "10,AB123450", [](D& d, Outs& o) { return d.CMD_91_0_0("10", "AB123450", o[0], o[1]); }},
    {"CMD_92_0_0", "AB123456", [](D& d, Outs& o) { return d.CMD_92_0_0("AB123456", o[0]); }},
    {"CMD_96_0_0", "1234567890123456", [](D& d, Outs& o) { return d.CMD_96_0_0("1234567890123456", o[0]); }},
    {"CMD_97_0_0", "", [](D& d, Outs& o) { return d.CMD_97_0_0(o[0], o[1], o[2], o[3], o[4]); }},
    {"CMD_98_0_0", "1234567890123,123456789012",
     [](D& d, Outs& o) { return d.CMD_98_0_0("1234567890123", "123456789012", o[0]); }},
    {"CMD_99_0_0", "", [](D& d, Outs& o) { return d.CMD_99_0_0(o[0], o[1]); }},
    {"CMD_100_0_0", "Text", [](D& d, Outs&) { return d.CMD_100_0_0("Text"); }},
    {"CMD_101_0_0", "1,1234,5678", [](D& d, Outs&) { return d.CMD_101_0_0("1", "1234", "5678"); }},
    {"CMD_102_0_0", "1,1234,Ana", [](D& d, Outs&) { return d.CMD_102_0_0("1", "1234", "Ana"); }},
    {"CMD_103_0_0", "", [](D& d, Outs& o) { return d.CMD_103_0_0(o[0], o[1], o[2], o[3], o[4], o[5]); }},
    {"CMD_104_0_0", "1,1234", [](D& d, Outs&) { return d.CMD_104_0_0("1", "1234"); }},
    {"CMD_105_0_0", "", [](D& d, Outs&) { return d.CMD_105_0_0(); }},
    {"CMD_106_0_0", "10", [](D& d, Outs&) { return d.CMD_106_0_0("10"); }},
    {"CMD_107_0_0", "P1", [](D& d, Outs& o) { return d.CMD_107_0_0("P", "1", o[0], o[1]); }},
    {"CMD_109_0_0", "1,010124,020124",
     [](D& d, Outs& o) { return d.CMD_109_0_0("1", "010124", "020124", o[0], o[1]); }},
    {"CMD_110_0_0", "", [](D& d, Outs& o) { return d.CMD_110_0_0(o[0], o[1], o[2], o[3], o[4], o[5], o[6]); }},
    {"CMD_111_0_0", "1", [](D& d, Outs&) { return d.CMD_111_0_0("1"); }},
    {"CMD_112_0_0", "3",
     [](D& d, Outs& o) {
       return d.CMD_112_0_0("3", o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10], o[11], o[12],
                            o[13]);
     }},
    {"CMD_114_0_0", "1,6,5", [](D& d, Outs& o) { return d.CMD_114_0_0("1", "6", "5", o[0], o[1]); }},
    {"CMD_114_1_0", "4,0", [](D& d, Outs& o) { return d.CMD_114_1_0("4", o[0], o[1], o[2], o[3], o[4], o[5], o[6]); }},
    {"CMD_114_1_1", "4,1", [](D& d, Outs& o) { return d.CMD_114_1_1("4", o[0], o[1], o[2], o[3], o[4], o[5], o[6]); }},
    {"CMD_114_1_2", "4,2",
     [](D& d, Outs& o) {
       return d.CMD_114_1_2("4", o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10]);
     }},
    {"CMD_114_1_3", "4,3",
     [](D& d, Outs& o) {
       return d.CMD_114_1_3("4", o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10]);
     }},
    {"CMD_114_1_4", "4,4",
     [](D& d, Outs& o) {
       return d.CMD_114_1_4("4", o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10]);
     }},
    {"CMD_114_1_5", "4,5,6",
     [](D& d, Outs& o) { return d.CMD_114_1_5("4", "6", o[0], o[1], o[2], o[3], o[4], o[5], o[6]); }},
    {"CMD_114_1_6", "4,6,6",
     [](D& d, Outs& o) {
       return d.CMD_114_1_6("4", "6", o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10]);
     }},
    {"CMD_114_1_7", "4,7,6",
     [](D& d, Outs& o) {
       return d.CMD_114_1_7("4", "6", o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10]);
     }},
    {"CMD_114_1_8", "4,8,6",
     [](D& d, Outs& o) {
       return d.CMD_114_1_8("4", "6", o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10]);
     }},
    {"CMD_114_1_9", "4,9", [](D& d, Outs& o) { return d.CMD_114_1_9("4", o[0], o[1], o[2], o[3], o[4], o[5]); }},
    {"CMD_115_0_0", "R3", [](D& d, Outs& o) { return d.CMD_115_0_0("R", "3", o[0]); }},
    {"CMD_116_0_0", "100,4", [](D& d, Outs& o) { return d.CMD_116_0_0("100", "4", o[0]); }},
    {"CMD_117_0_0", "3", [](D& d, Outs& o) { return d.CMD_117_0_0("3", o[0]); }},
    {"CMD_118_0_0", "100,4", [](D& d, Outs& o) { return d.CMD_118_0_0("100", "4", o[0]); }},
    {"CMD_119_0_0", "I,1,8", [](D& d, Outs& o) { return d.CMD_119_0_0("I", "1", "8", o[0], o[1]); }},
    {"CMD_120_0_0", "F5", [](D& d, Outs& o) { return d.CMD_120_0_0("F", "5", o[0], o[1]); }},
    {"CMD_122_0_0", "1,010124,020124",
     [](D& d, Outs& o) { return d.CMD_122_0_0("1", "010124", "020124", o[0], o[1]); }},
    {"CMD_123_0_0", "1010124,020124", [](D& d, Outs& o) { return d.CMD_123_0_0("1", "010124", "020124", o[0], o[1]); }},
    {"CMD_125_0_0", "1", [](D& d, Outs&) { return d.CMD_125_0_0("1"); }},
    {"CMD_126_0_0", "", [](D& d, Outs& o) { return d.CMD_126_0_0(o[0]); }},
};

TEST_F(Kt630Test, EveryMethodSendsItsOwnCommand) {
  answerWith("");
  std::set<std::string_view> called;
  for (const Smoke& s : kSmoke) {
    SCOPED_TRACE(std::string(s.name));
    sim_.clear_records();
    Outs o;
    EXPECT_EQ(s.call(*fp_, o), 0);
    const auto got = requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].cmd, commandOf(s.name));
    EXPECT_EQ(got[0].data, s.data);
    called.insert(s.name);
  }
  // The loop covers the whole table.
  std::set<std::string_view> all;
  for (const auto& m : legacy::kt630::methods()) {
    all.insert(m.name);
    EXPECT_EQ(m.command, commandOf(m.name)) << m.name;
  }
  EXPECT_EQ(called, all);
  EXPECT_EQ(all.size(), 81u);
}

}  // namespace
}  // namespace varnik::testing
