// KT810_AX: the interface's rows, every command member against the driver method it calls
// (over the simulator), the progress and error events of each kind of member, the tax-rate
// table, the status bits and the properties.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "kt810_ax_rig.hpp"
#include "legacy/automation/last_error.hpp"

namespace varnik::legacy::automation::testing {
namespace {

using Events = std::vector<std::string>;
namespace pa = platform::automation;

TEST(Kt810AxTables, EveryMemberInItsPlaceWithItsIdentifier) {
  const auto& members = TKT810_AX::dispatchTable().members;
  ASSERT_EQ(members.size(), 179u);
  std::set<std::string> busNames;
  std::set<std::pair<std::int32_t, int>> dispids;
  for (const auto& m : members) {
    EXPECT_TRUE(busNames.insert(m.busName()).second) << m.busName();
    EXPECT_TRUE(dispids.insert({m.dispid, int(m.kind == pa::MemberKind::PropertyPut)}).second) << m.name;
  }
  // The fixed places around the command members.
  const std::pair<std::size_t, const char*> places[] = {
      {0, "command_33_0_0"},         {123, "command_145_1_0"}, {124, "initAndConnectToFP"},
      {129, "initAndConnectToFP_2"}, {130, "LastErrorCode"},   {141, "deviceType"},
      {153, "maxExchangeValue_W"},   {173, "getTaxRateX"},     {177, "setStatusBit_ErrorChecking"},
      {178, "command_144_1_0"},
  };
  for (const auto& [position, name] : places) EXPECT_EQ(members[position].name, name) << position;
  EXPECT_EQ(members[178].dispid, 0x174);

  // A command member: its row's inputs as texts, then its outputs as in/out texts, and the
  // result; its identifier follows from its place.
  std::size_t commandMembers = 0;
  for (const kt810::Command& row : kt810::commands()) {
    if (row.automation.position < 0) continue;
    ++commandMembers;
    const pa::Member& m = members[std::size_t(row.automation.position)];
    ASSERT_EQ(m.name, row.name);
    if (row.automation.position < 124) {
      EXPECT_EQ(m.dispid, 0xC9 + row.automation.position) << m.name;
    }
    std::string in, out = "i";
    for (const kt810::Param& p : row.params) (p.dir == kt810::Dir::In ? in : out) += "s";
    EXPECT_EQ(m.inSignature(), in + out.substr(1)) << m.name;
    EXPECT_EQ(m.outSignature(), out) << m.name;
  }
  EXPECT_EQ(commandMembers, 125u);
  // Parameter names as the interface spells them.
  EXPECT_EQ(TKT810_AX::dispatchTable().find("command_74_0_0")->params[0].name, "OPTION");
  EXPECT_EQ(TKT810_AX::dispatchTable().find("command_91_0_0")->params[2].name, "CountryStr");
  EXPECT_EQ(TKT810_AX::dispatchTable().find("command_35_0_0")->params[0].name,
            "input\xD0\xA2"
            "ext");

  const auto& events = TKT810_AX::eventTable().events;
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].name, "Error");
  EXPECT_EQ(events[0].dispid, 0xC9);
  EXPECT_EQ(events[0].signature(), "is");
  EXPECT_EQ(TKT810_AX::eventTable().find("Progress")->dispid, 0xCC);
  EXPECT_EQ(TKT810_AX::eventTable().find("Progress")->signature(), "is");
}

// Every command member sends what its driver method sends for the same inputs and hands back
// what the method gives, with the events of its kind. Checks are off, so that any text goes.
TEST(Kt810AxCommands, EveryMemberCallsItsMethodWithItsEvents) {
  AxRig rig;
  ASSERT_EQ(rig.connectWith(1, false, true), 0);
  rig.fallback("0,F1,F2,F3,F4,F5,F6,F7,F8,F9,F10,F11,F12,F13,F14");
  TKT810_FBH& driver = *rig.object->driver();
  rig.requests();
  const Value unsent = u("never sent");
  for (const kt810::Command& row : kt810::commands()) {
    if (row.automation.position < 0) continue;
    SCOPED_TRACE(std::string(row.name));
    std::vector<Value> args;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    for (const kt810::Param& p : row.params)
      if (p.dir == kt810::Dir::In) {
        inputs.push_back(std::string(p.name.substr(0, 3)) + std::to_string(inputs.size()));
        args.push_back(u(inputs.back()));
      }
    for (const kt810::Param& p : row.params)
      if (p.dir == kt810::Dir::Out) {
        outputs.emplace_back();
        args.push_back(unsent);
      }
    std::vector<const std::string*> in;
    std::vector<std::string*> out;
    for (const std::string& s : inputs) in.push_back(&s);
    for (std::string& s : outputs) out.push_back(&s);
    const std::int32_t expected = driver.run(row, in, out);
    const auto sent = rig.requests();
    rig.host.clear();

    const CallOutcome o = rig.call(std::string(row.name), args);
    EXPECT_EQ(at<std::int32_t>(o), expected);
    EXPECT_EQ(rig.requests(), sent);
    ASSERT_EQ(o.reply.size(), outputs.size() + 1);
    for (std::size_t k = 0; k < outputs.size(); ++k) EXPECT_EQ(at<std::u16string>(o, k + 1), u(outputs[k])) << k;

    Events events;
    if (row.automation.steps == kt810::Steps::Full)
      events = {"StartProgress", "Progress 30 [Prepare input data]", "Progress 50 [Execute command]",
                "Progress 90 [Prepare output data]"};
    if (row.automation.steps == kt810::Steps::Execute) events = {"StartProgress", "Progress 50 [Execute command]"};
    if (row.automation.steps != kt810::Steps::None) {
      if (expected != 0)
        events.push_back("Error " + std::to_string(expected) + " [" +
                         trimmed(platform::toUtf8(driver.GET_LASTERROR(1))) + "]");
      events.push_back("EndProgress");
    }
    EXPECT_EQ(rig.events(), events);
  }
}

// A failure at the device: every output still written, the driver's own text in Error.
TEST(Kt810AxCommands, FailuresAtTheDeviceOfEachKind) {
  AxRig rig;
  ASSERT_EQ(rig.connect(), 0);
  rig.status(std::string("\x81") + std::string(5, '\x80'));  // a syntax error
  rig.fallback("7,8,9");
  const std::int32_t before = lastError().code;
  rig.host.clear();

  const CallOutcome full = rig.call("command_56_0_0", {u("a"), u("b"), u("c")});
  const std::int32_t r = at<std::int32_t>(full);
  EXPECT_LT(r, 0);
  EXPECT_EQ(full.reply.size(), 4u);
  const std::string text = trimmed(platform::toUtf8(rig.object->driver()->GET_LASTERROR(1)));
  EXPECT_NE(text.find("Incoming data has syntax error"), std::string::npos) << text;
  EXPECT_EQ(rig.events(), (Events{"StartProgress", "Progress 30 [Prepare input data]", "Progress 50 [Execute command]",
                                  "Progress 90 [Prepare output data]", "Error " + std::to_string(r) + " [" + text + "]",
                                  "EndProgress"}));
  EXPECT_EQ(at<std::int32_t>(rig.call("LastErrorCode")), r);
  EXPECT_EQ(lastError().code, before) << "command members leave the process-wide error alone";

  EXPECT_EQ(at<std::int32_t>(rig.call("command_114_3_0", {u("1")})), r);
  EXPECT_TRUE(rig.events().empty());

  rig.status(kQuiet);
  EXPECT_EQ(at<std::int32_t>(rig.call("command_38_0_0")), 0);
  EXPECT_EQ(rig.events(), (Events{"StartProgress", "Progress 50 [Execute command]", "EndProgress"}));
}

// Inputs go to the method's parameters of the same name, whatever their places; outputs
// passed in are never sent.
TEST(Kt810AxCommands, ValuesReachTheParametersOfTheirNames) {
  AxRig rig;
  ASSERT_EQ(rig.connectWith(1, false, true), 0);
  rig.answer("109", "3");
  rig.requests();
  const CallOutcome o = rig.call("command_109_0_1", {u("F"), u("10"), u("20"), u("99")});
  EXPECT_EQ(at<std::int32_t>(o), 0);
  EXPECT_EQ(at<std::u16string>(o, 1), u"3");
  EXPECT_EQ(rig.requests(), (std::vector<std::pair<int, std::string>>{{109, "#F,10,20"}}));
  rig.answer("115", "row, with comma");
  EXPECT_EQ(at<std::u16string>(rig.call("command_115_1_0", {u("5"), u("client text")}), 1), u"row, with comma");
  EXPECT_EQ(rig.requests(), (std::vector<std::pair<int, std::string>>{{115, "R5"}}));
  // Code page 1250 on the way out and back.
  rig.answer("47", "");
  EXPECT_EQ(at<std::int32_t>(rig.call("command_47_0_0", {std::u16string(u"\u0160\u010D")})), 0);
  EXPECT_EQ(rig.requests(), (std::vector<std::pair<int, std::string>>{{47, "\x8A\xE8"}}));
}

// ---------------------------------------------------------------------------------------
// Tax rates

struct Rate {
  bool result, enabled;
  std::int64_t cValue;
  std::u16string wValue, charCode;
};
Rate rateOf(AxRig& rig, std::int32_t index) {
  const CallOutcome o = rig.call("getTaxRateX", {index, false, std::int64_t(-1), u("in"), u("in")});
  return {at<bool>(o, 0), at<bool>(o, 1), at<std::int64_t>(o, 2), at<std::u16string>(o, 3), at<std::u16string>(o, 4)};
}

TEST(Kt810AxTaxRates, BeforeTheFirstConnectNothingIsSet) {
  AxRig rig;
  EXPECT_EQ(at<std::int32_t>(rig.call("taxRateCount")), 0);
  EXPECT_EQ(at<std::u16string>(rig.call("maxTaxRateValue_W")), u"");
  EXPECT_EQ(at<std::u16string>(rig.call("minTaxRateValue_W")), u"");
  for (std::int32_t i = 0; i <= 17; ++i) EXPECT_FALSE(rateOf(rig, i).result) << i;
}

TEST(Kt810AxTaxRates, TheTableFromCommand83) {
  AxRig rig;
  ASSERT_EQ(rig.connect(), 0);
  EXPECT_EQ(at<std::int32_t>(rig.call("taxRateCount")), 5);
  EXPECT_EQ(at<std::int32_t>(rig.call("decimalPointPlace")), 2);
  EXPECT_EQ(at<std::u16string>(rig.call("maxTaxRateValue_W")), u"90.00");
  EXPECT_EQ(at<std::u16string>(rig.call("minTaxRateValue_W")), u"00.00");
  // The answer's flags 10101 and rates 17.00, 0.00, 5.00, 0.00, 0.00; a disabled rate gives
  // false with its outputs filled.
  const Rate expected[] = {
      {true, true, 170000, u"17.00", u"A"}, {false, false, 0, u"0.00", u"E"}, {true, true, 50000, u"5.00", u"J"},
      {false, false, 0, u"0.00", u"K"},     {true, true, 0, u"0.00", u"M"},
  };
  for (std::int32_t i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    const Rate r = rateOf(rig, i), &want = expected[i - 1];
    EXPECT_EQ(r.result, want.result);
    EXPECT_EQ(r.enabled, want.enabled);
    EXPECT_EQ(r.cValue, want.cValue);
    EXPECT_EQ(r.wValue, want.wValue);
    EXPECT_EQ(r.charCode, want.charCode);
  }
  // Outside 1 to the count: false, and the outputs come back as they were passed.
  for (const std::int32_t outside : {0, 6, -1}) {
    const Rate r = rateOf(rig, outside);
    EXPECT_FALSE(r.result || r.enabled);
    EXPECT_EQ(r.cValue, -1);
    EXPECT_EQ(r.wValue, u"in");
    EXPECT_EQ(r.charCode, u"in");
  }
}

// What the answer of command 83 makes of the table, through the command member.
TEST(Kt810AxTaxRates, AnswersOfCommand83) {
  struct Case {
    const char* answer;
    std::int32_t decimals;
    const char* enabled;  // one character per rate A..M
    const char* rateA;
    std::int64_t currencyA;
  };
  const Case cases[] = {
      {"2,11000,18.00,10.00,0.00,0.00,0.00", 2, "11000", "18.00", 180000},
      {"x,10101,17.00,0.00,5.00,0.00,0.00", 0, "10101", "17.00", 170000},  // decimals no number
      {"3,101010,17.00,0.00,5.00,0.00,0.00", 3, "00000", "00.00", 0},      // six flags: defaults
      {"1,,17.00,0.00,5.00,0.00,0.00", 1, "00000", "00.00", 0},            // no flags: defaults
      {"2,1,abc,0.00,5.00,0.00,0.00", 2, "10000", "abc", 0},               // rate no number: 0
  };
  AxRig rig;
  ASSERT_EQ(rig.connect(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    rig.answer("83", c.answer);
    ASSERT_EQ(at<std::int32_t>(rig.call("command_83_0_1")), 0);
    EXPECT_EQ(at<std::int32_t>(rig.call("decimalPointPlace")), c.decimals);
    EXPECT_EQ(at<std::int32_t>(rig.call("taxRateCount")), 5);
    for (std::int32_t i = 1; i <= 5; ++i) EXPECT_EQ(rateOf(rig, i).enabled, c.enabled[i - 1] == '1') << i;
    EXPECT_EQ(rateOf(rig, 1).wValue, u(c.rateA));
    EXPECT_EQ(rateOf(rig, 1).cValue, c.currencyA);
  }
  // A failing command 83 leaves the table as it was.
  rig.answer("83", "2,11111,1.00,2.00,3.00,4.00,5.00");
  ASSERT_EQ(at<std::int32_t>(rig.call("command_83_0_1")), 0);
  rig.sim.set_persistent_fault(sim::Fault::nak().for_command(83));
  EXPECT_NE(at<std::int32_t>(rig.call("command_83_0_1")), 0);
  EXPECT_EQ(rateOf(rig, 4).wValue, u"4.00");
}

// ---------------------------------------------------------------------------------------
// Status bits and properties

TEST(Kt810AxStatusBits, StateDescriptionAndChecking) {
  AxRig rig;
  EXPECT_FALSE(at<bool>(rig.call("getStatusBit_State", {0, 0})));
  EXPECT_EQ(at<std::u16string>(rig.call("getStatusBit_Description", {0, 0})), u"Internal error!");
  EXPECT_FALSE(at<bool>(rig.call("setStatusBit_ErrorChecking", {0, 0, true})));

  ASSERT_EQ(rig.connect(), 0);
  rig.status(std::string("\x88\x80\x80\x80\x80\x80"));  // byte 0, bit 3: no error by default
  rig.answer("38", "");
  ASSERT_EQ(at<std::int32_t>(rig.call("command_38_0_0")), 0);
  EXPECT_TRUE(at<bool>(rig.call("getStatusBit_State", {0, 3})));
  EXPECT_FALSE(at<bool>(rig.call("getStatusBit_State", {0, 2})));
  EXPECT_EQ(at<std::u16string>(rig.call("getStatusBit_Description", {0, 1})), u"# Invalid command code");
  // Switched on here, the bit fails the next command.
  EXPECT_FALSE(at<bool>(rig.call("getStatusBit_ErrorChecking", {0, 3})));
  EXPECT_TRUE(at<bool>(rig.call("setStatusBit_ErrorChecking", {0, 3, true})));
  EXPECT_TRUE(at<bool>(rig.call("getStatusBit_ErrorChecking", {0, 3})));
  EXPECT_NE(at<std::int32_t>(rig.call("command_38_0_0")), 0);
  // Outside the table nothing is read or written.
  for (const auto& [byte, bit] : {std::pair{6, 0}, std::pair{-1, 0}, std::pair{0, 8}, std::pair{0, -1}}) {
    EXPECT_FALSE(at<bool>(rig.call("getStatusBit_State", {byte, bit})));
    EXPECT_FALSE(at<bool>(rig.call("getStatusBit_ErrorChecking", {byte, bit})));
    EXPECT_FALSE(at<bool>(rig.call("setStatusBit_ErrorChecking", {byte, bit, true})));
    EXPECT_EQ(at<std::u16string>(rig.call("getStatusBit_Description", {byte, bit})), u"Internal error!");
  }
  // The next connect puts the default checks back.
  ASSERT_EQ(rig.connect(), 0);
  EXPECT_FALSE(at<bool>(rig.call("getStatusBit_ErrorChecking", {0, 3})));
}

TEST(Kt810AxProperties, WithoutADriver) {
  AxRig rig;
  EXPECT_EQ(at<std::int32_t>(rig.call("LastErrorCode")), 0);
  EXPECT_EQ(at<std::int32_t>(rig.call("codePage")), 1250);
  EXPECT_EQ(at<std::int32_t>(rig.call("repeatCount")), 0);
  rig.call("put_repeatCount", {5});
  EXPECT_EQ(at<std::int32_t>(rig.call("repeatCount")), 0);
  EXPECT_FALSE(at<bool>(rig.call("debugMode")));
  rig.call("put_debugMode", {true});
  EXPECT_FALSE(at<bool>(rig.call("debugMode")));
  EXPECT_EQ(at<std::u16string>(rig.call("debugFolder")), u"");
  EXPECT_FALSE(at<bool>(rig.call("setDebugFolder", {platform::fromUtf8(rig.home_.path() + "x")})));
  EXPECT_EQ(at<std::uint32_t>(rig.call("readTimeOut")), 0u);
  EXPECT_EQ(at<std::u16string>(rig.call("deviceType")), u"");
}

TEST(Kt810AxProperties, SettingsAreClampedAndTheDebugFolderMade) {
  AxRig rig;
  ASSERT_EQ(rig.connect(), 0);
  for (const auto& [put, got] : {std::pair{1, 2}, std::pair{81, 80}, std::pair{-5, 2}, std::pair{7, 7}}) {
    rig.call("put_repeatCount", {put});
    EXPECT_EQ(at<std::int32_t>(rig.call("repeatCount")), got) << put;
  }
  for (const auto& [put, got] : {std::pair{50u, 100u}, std::pair{400000u, 360000u}, std::pair{2500u, 2500u}}) {
    rig.call("put_readTimeOut", {put});
    EXPECT_EQ(at<std::uint32_t>(rig.call("readTimeOut")), got) << put;
  }
  rig.call("put_debugMode", {true});
  EXPECT_TRUE(rig.con().fDebugMode);

  const std::string folder = rig.home_.path() + "logs/deeper";
  EXPECT_TRUE(at<bool>(rig.call("setDebugFolder", {platform::fromUtf8(folder)})));
  EXPECT_EQ(at<std::u16string>(rig.call("debugFolder")), platform::fromUtf8(folder + "/"));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_FALSE(at<bool>(rig.call("setDebugFolder", {u("")})));
  const std::string blocked = rig.home_.path() + "file";
  std::ofstream(blocked) << "x";
  EXPECT_FALSE(at<bool>(rig.call("setDebugFolder", {platform::fromUtf8(blocked + "/sub")})));
  EXPECT_FALSE(at<bool>(rig.call("setDebugFolder", {u("logs/a\nb\x1b[2J")})));
  EXPECT_EQ(at<std::u16string>(rig.call("debugFolder")), platform::fromUtf8(folder + "/"));
  // A relative folder lies in the object's own log folder, not in the process's working one.
  EXPECT_TRUE(at<bool>(rig.call("setDebugFolder", {u("rel/dir")})));
  EXPECT_EQ(at<std::u16string>(rig.call("debugFolder")),
            platform::fromUtf8(rig.home_.path() + "data/KT810AX_FBH/rel/dir/"));
  EXPECT_TRUE(std::filesystem::is_directory(rig.home_.path() + "data/KT810AX_FBH/rel/dir"));
  EXPECT_FALSE(std::filesystem::exists("rel"));
}

TEST(Kt810AxProperties, DeviceLimitsAreFixedTexts) {
  const std::pair<const char*, const char*> limits[] = {
      {"maxExchangeValue_W", "none"},
      {"maxAmountPerDay_W", "999999999999.99"},
      {"maxAmountForReceipt_W", "999999999.99"},
      {"maxSinglePrice_W", "99999999.99"},
      {"maxQuantity_W", "99999.999"},
      {"maxRowPrice_W", "99999999.99"},
      {"maxAmountAdjustmentForSell_W", "none"},
      {"maxPercentAdjustmentForSell_W", "99.00"},
      {"maxAmountAdjustmentForSubtotal_W", "none"},
      {"maxPercentAdjustmentForSubtotal_W", "none"},
      {"maxSumForTotal_W", "999999999.99"},
      {"maxSinglePriceForItem_W", "99999999.99"},
      {"maxInOutSum_W", "999999999.99"},
      {"maxSalesCountForReceipt_W", "1024"},
      {"maxRowsCountForReceipt_W", "1024"},
      {"maxSalesCountPerDay_W", "none"},
  };
  AxRig rig;
  for (const auto& [name, value] : limits) EXPECT_EQ(at<std::u16string>(rig.call(name)), u(value)) << name;
}

}  // namespace
}  // namespace varnik::legacy::automation::testing
