// Scripts without a device: variables of every type and their limits, the statements on
// them, conditions in their four forms, counted loops, labels, jumps and breaks. A case
// runs its script and compares the result, the code and what print:var rows printed.
#include <gtest/gtest.h>

#include "script_rig.hpp"

namespace varnik::device::testing {
namespace {

struct FlowCase {
  const char* name;
  const char16_t* script;
  bool result;
  std::int32_t code;
  std::vector<std::u16string> prints;
};

std::string caseName(const ::testing::TestParamInfo<FlowCase>& info) { return info.param.name; }

class ScriptFlow : public ::testing::TestWithParam<FlowCase> {
 protected:
  ScriptRig rig;
};

TEST_P(ScriptFlow, RunsAsExpected) {
  const FlowCase& c = GetParam();
  EXPECT_EQ(rig.run(c.script), c.result);
  EXPECT_EQ(rig.code(), c.code);
  EXPECT_EQ(rig.prints, c.prints);
  EXPECT_EQ(rig.engine.engineStatus(),
            c.result ? TEngineStatus::es_SuccesfullyFinished : TEngineStatus::es_StopOnError);
}

const FlowCase kVariables[] = {
    {"ByteLimits", u"var:byte:a:0\nvar:byte:b: 255 \nprint:var:a\nprint:var:B", true, 0, {u"a := 0", u"b := 255"}},
    {"ByteAbove", u"var:byte:b:256", false, -33012, {}},
    {"ByteBelow", u"var:byte:b:-1", false, -33012, {}},
    {"WordLimits", u"var:word:w:65535\nprint:var:w", true, 0, {u"w := 65535"}},
    {"WordAbove", u"var:word:w:65536", false, -33012, {}},
    {"IntegerLimits",
     u"var:integer:i:-2147483648\nvar:integer:j:2147483647\nprint:var:i\nprint:var:j",
     true,
     0,
     {u"i := -2147483648", u"j := 2147483647"}},
    {"IntegerAbove", u"var:integer:i:2147483648", false, -33012, {}},
    {"IntegerNotANumber", u"var:integer:i:12a", false, -33012, {}},
    {"IntegerWithoutValue", u"var:integer:i:", false, -33012, {}},
    {"NameWithoutColon", u"var:integer:i", false, -33008, {}},
    {"UnknownType", u"var:long:i:5", false, -33008, {}},
    {"StringEmpty", u"var:string:s:\nprint:var:s", true, 0, {u"s := "}},
    {"StringAsWritten", u"var:string:S: Mixed Case:x \nprint:var:s", true, 0, {u"s :=  Mixed Case:x "}},
    {"Real", u"var:real:r:1.5\ninc:var:r:2.25\nprint:var:r", true, 0, {u"r := 3.75"}},
    {"RealNotANumber", u"var:real:r:1,5", false, -33012, {}},
    {"Boolean", u"var:boolean:f:false\nset:var:f:true\nprint:var:f", true, 0, {u"f := true"}},
    {"BooleanOnlyLowerCase", u"var:boolean:f:TRUE", false, -33012, {}},
    {"DateTime", u"var:datetime:d:05.03.2024 09:07:03\nprint:var:d", true, 0, {u"d := 05.03.2024 09:07:03"}},
    {"DateTimeNoSuchDay", u"var:datetime:d:30.02.2024 09:07:03", false, -33012, {}},
    {"DeclaredTwice", u"var:integer:i:1\nvar:string:i:x\nprint:var:i", true, 0, {u"i := 1"}},
    {"Assign", u"var:integer:i:1\nset:var:I:42\nprint:var:i", true, 0, {u"i := 42"}},
    {"AssignWrongForm", u"var:integer:i:1\nset:var:i:abc", false, -33012, {}},
    // An assignment keeps a variable within its type's range, as a declaration does.
    {"AssignByteAbove", u"var:byte:b:1\nset:var:b:300", false, -33012, {}},
    {"AssignUnknown", u"set:var:x:1", false, -33008, {}},
    {"IncByteAt255", u"var:byte:b:255\ninc:var:b:1", false, -33012, {}},
    {"IncWordAt65535", u"var:word:w:65535\ninc:var:w:1", false, -33012, {}},
    {"DecByteAtZero", u"var:byte:b:0\ndec:var:b:1", false, -33012, {}},
    {"IncIntegerAtTop", u"var:integer:i:2147483647\ninc:var:i:1", false, -33012, {}},
    {"IncNotANumber", u"var:integer:i:1\ninc:var:i:x", false, -33012, {}},
    {"IncString", u"var:string:s:1\ninc:var:s:1", false, -33012, {}},
    {"Dec", u"var:integer:i:10\ndec:var:i:13\nprint:var:i", true, 0, {u"i := -3"}},
    {"CopyBetweenTypes", u"var:integer:a:1\nvar:string:b:x\nset:var:fromvar:a:b", false, -9, {}},
    {"Copy", u"var:integer:a:1\nvar:integer:b:7\nset:var:fromvar:A:b\nprint:var:a", true, 0, {u"a := 7"}},
    {"ConcatVars",
     u"var:string:s:x\nvar:integer:a:1\nvar:string:b:y\nconcat:vars:s:a:b\nprint:var:s",
     true,
     0,
     {u"s := x1y"}},
    {"ConcatUnknownVar", u"var:string:s:x\nconcat:vars:s:a", false, -33008, {}},
    {"ConcatIntoInteger", u"var:integer:s:1\nvar:integer:a:1\nconcat:vars:s:a", false, -33008, {}},
    {"ConcatValue", u"var:string:s:Ab\nconcat:varandvalue:s:Cd:e \nprint:var:s", true, 0, {u"s := AbCd:e "}},
    {"PadLeft", u"var:integer:v:42\npadvar:left:5:0:v\nprint:var:v", true, 0, {u"v := 00042"}},
    {"PadWholeCopies", u"var:string:v:42\npadvar:left:5:ab:v\nprint:var:v", true, 0, {u"v := ab42"}},
    {"PadRight", u"var:string:v:42\nPADVAR:RIGHT:5:x:v\nprint:var:v", true, 0, {u"v := 42xxx"}},
    {"PadLeftAnyCase", u"var:string:v:42\npadvar:LEFT:4:x:v\nprint:var:v", true, 0, {u"v := xx42"}},
    {"PadNeverShortens", u"var:string:v:123456\npadvar:left:3:0:v\nprint:var:v", true, 0, {u"v := 123456"}},
    {"PadLongest", u"var:string:v:\npadvar:left:65535:x:v", true, 0, {}},
    {"PadTooLong", u"var:string:v:42\npadvar:left:65536:x:v", false, -33008, {}},
    {"PadEmptyText", u"var:string:v:42\npadvar:left:5::v", false, -33008, {}},
    // A padded number must still be a number.
    {"PadIntegerWithLetters", u"var:integer:v:42\npadvar:left:5:ab:v", false, -33012, {}},
    {"PadWithVariables",
     u"var:integer:n:6\nvar:string:p:*\nvar:string:v:ab\npadingwith:left:n:p:v\nprint:var:v",
     true,
     0,
     {u"v := ****ab"}},
    {"PadWithOtherSideWord",
     u"var:integer:n:6\nvar:string:p:*\nvar:string:v:ab\npadingwith:middle:n:p:v\nprint:var:v",
     true,
     0,
     {u"v := ab****"}},
    {"PadWithTooLong",
     u"var:integer:n:70000\nvar:string:p:*\nvar:string:v:ab\npadingwith:left:n:p:v",
     false,
     -33008,
     {}},
    {"PadWithEmptyPad", u"var:integer:n:6\nvar:string:p:\nvar:string:v:ab\npadingwith:left:n:p:v", false, -33008, {}},
    {"IncDateMonthToLastDay",
     u"var:datetime:d:31.01.2024 10:00:00\nincdate:d:month:1\nprint:var:d",
     true,
     0,
     {u"d := 29.02.2024 10:00:00"}},
    {"DecDateYear",
     u"var:datetime:d:29.02.2024 10:00:00\ndecdate:d:year:1\nprint:var:d",
     true,
     0,
     {u"d := 28.02.2023 10:00:00"}},
    {"IncDateDayOverYearEnd",
     u"var:datetime:d:31.12.2024 23:59:59\nincdate:d:day:1\nprint:var:d",
     true,
     0,
     {u"d := 01.01.2025 23:59:59"}},
    {"IncDateTimeUnits",
     u"var:datetime:d:05.03.2024 09:07:03\nincdate:d:hour:2\nincdate:d:min:-8\nINCDATE:D:SEC:60\nprint:var:d",
     true,
     0,
     {u"d := 05.03.2024 11:00:03"}},
    {"IncDateUnknownUnit", u"var:datetime:d:05.03.2024 09:07:03\nincdate:d:week:1", false, -33012, {}},
    {"IncDateOnString", u"var:string:d:05.03.2024 09:07:03\nincdate:d:day:1", false, -33008, {}},
};
INSTANTIATE_TEST_SUITE_P(Variables, ScriptFlow, ::testing::ValuesIn(kVariables), caseName);

// `t` is printed when the condition holds.
constexpr const char16_t* kOperands =
    u"var:integer:one:1\nvar:integer:two:2\nvar:string:abc:abc\nvar:string:de:de\nvar:string:up:ABC\n"
    u"var:boolean:yes:true\nvar:boolean:no:false\nvar:real:half:0.5\nvar:datetime:early:05.03.2024 09:00:00\n"
    u"var:datetime:late:05.03.2024 09:00:01\nvar:string:t:held\n";

struct ConditionCase {
  const char* name;
  const char16_t* condition;  // <var>:<op>:<var>
  bool holds;
};

class ScriptCondition : public ::testing::TestWithParam<ConditionCase> {
 protected:
  ScriptRig rig;
};

TEST_P(ScriptCondition, HoldsByTheRulesOfItsType) {
  const ConditionCase& c = GetParam();
  ASSERT_TRUE(rig.run(std::u16string(kOperands) + u"if:" + c.condition + u":print:var:t"));
  EXPECT_EQ(rig.prints.size(), c.holds ? 1u : 0u);
}

const ConditionCase kConditions[] = {
    {"IntLess", u"one:<:two", true},
    {"IntLessEqual", u"two:<=:two", true},
    {"IntEqual", u"one:=:two", false},
    {"IntMoreEqual", u"one:>=:two", false},
    {"IntMore", u"two:>:one", true},
    {"IntDifferent", u"one:<>:two", true},
    {"RealLess", u"half:<:half", false},
    {"RealEqual", u"half:=:half", true},
    {"DateLess", u"early:<:late", true},
    {"DateMore", u"early:>:late", false},
    // Strings are ordered by length and compared as texts, case-sensitive.
    {"StringLessByLength", u"abc:<:de", false},
    {"StringMoreByLength", u"abc:>:de", true},
    {"StringSameLength", u"abc:<=:up", true},
    {"StringEqualCase", u"abc:=:up", false},
    {"StringDifferent", u"abc:<>:up", true},
};
INSTANTIATE_TEST_SUITE_P(Script, ScriptCondition, ::testing::ValuesIn(kConditions),
                         [](const auto& info) { return std::string(info.param.name); });

// Booleans have no order: "<" and ">" never hold, "<=" and ">=" hold for equal values only.
// Each operator over the four pairs of values; a pair that holds prints its variable.
TEST(ScriptBooleanCondition, EveryOperatorOverEveryPair) {
  struct Case {
    const char16_t* op;
    std::vector<std::u16string> prints;
  };
  const std::u16string tt = u"tt := yes:yes", tf = u"tf := yes:no", ft = u"ft := no:yes", ff = u"ff := no:no";
  const Case cases[] = {{u"<", {}},        {u"<=", {tt, ff}}, {u"=", {tt, ff}},
                        {u">=", {tt, ff}}, {u">", {}},        {u"<>", {tf, ft}}};
  for (const Case& c : cases) {
    ScriptRig rig;
    const std::u16string op = c.op;
    ASSERT_TRUE(
        rig.run(u"var:boolean:yes:true\nvar:boolean:no:false\nvar:string:tt:yes:yes\n"
                u"var:string:tf:yes:no\nvar:string:ft:no:yes\nvar:string:ff:no:no\n"
                u"if:yes:" +
                op + u":yes:print:var:tt\nif:yes:" + op +
                u":no:print:var:tf\n"
                u"if:no:" +
                op + u":yes:print:var:ft\nif:no:" + op + u":no:print:var:ff"));
    EXPECT_EQ(rig.prints, c.prints) << platform::toUtf8(op);
  }
}

const FlowCase kForms[] = {
    {"IfOnlyHolds",
     u"var:string:t:t\nvar:string:u:u\nif:t:=:t:print:var:t\nprint:var:u",
     true,
     0,
     {u"t := t", u"u := u"}},
    {"IfThenHolds",
     u"var:string:t:t\nvar:string:u:u\nif:t:=:t\nthen:print:var:t\nprint:var:u",
     true,
     0,
     {u"t := t", u"u := u"}},
    {"IfThenFails", u"var:string:t:t\nvar:string:u:u\nif:t:=:u\nTHEN:print:var:t\nprint:var:u", true, 0, {u"u := u"}},
    {"ElseHolds",
     u"var:string:t:t\nvar:string:u:u\nif:t:=:t:print:var:t\nelse:print:var:u\nprint:var:u",
     true,
     0,
     {u"t := t", u"u := u"}},
    {"ElseFails",
     u"var:string:t:t\nvar:string:u:u\nif:t:=:u:print:var:t\nelse:print:var:u\nprint:var:t",
     true,
     0,
     {u"u := u", u"t := t"}},
    {"IfThenElseHolds",
     u"var:string:t:t\nvar:string:u:u\nif:t:=:t\nthen:print:var:t\nelse:print:var:u",
     true,
     0,
     {u"t := t"}},
    {"IfThenElseFails",
     u"var:string:t:t\nvar:string:u:u\nif:t:<>:t\nthen:print:var:t\nelse:print:var:u",
     true,
     0,
     {u"u := u"}},
    {"DifferentTypes", u"var:integer:a:1\nvar:string:b:1\nif:a:=:b:print:var:a", false, -33008, {}},
    {"UnknownOperator", u"var:integer:a:1\nif:a:!:a:print:var:a", false, -33008, {}},
    {"UnknownVariable", u"var:integer:a:1\nif:a:=:b", false, -33008, {}},
    // The branch rows carry statements that run only as branches.
    {"ThenRowAloneDoesNothing", u"var:string:t:t\nthen:print:var:t\nelse:print:var:t", true, 0, {}},
};
INSTANTIATE_TEST_SUITE_P(Conditions, ScriptFlow, ::testing::ValuesIn(kForms), caseName);

const FlowCase kLoops[] = {
    {"CountedLoop",
     u"var:integer:i:0\n*l,3\ninc:var:i:1\nprint:var:i\n:l\nprint:var:i",
     true,
     0,
     {u"i := 1", u"i := 2", u"i := 3", u"i := 3"}},
    {"CountZeroRunsOnce", u"var:integer:i:0\n*l,0\nprint:var:i\n:l", true, 0, {u"i := 0"}},
    {"CountOneRunsOnce", u"var:integer:i:0\n*l,1\nprint:var:i\n:l", true, 0, {u"i := 0"}},
    {"NestedLoops", u"var:string:x:x\n*a,2\n*b,3\nprint:var:x\n:b\n:a", true, 0,
     std::vector<std::u16string>(6, u"x := x")},
    // The passes start again at 0 when a finished loop is entered anew.
    {"LoopEnteredAgain",
     u"var:integer:n:0\nvar:integer:two:2\nvar:string:x:x\n:top\n*l,2\nprint:var:x\n:l\ninc:var:n:1\n"
     u"if:n:<:two:goto:top",
     true, 0, std::vector<std::u16string>(4, u"x := x")},
    {"StartWithoutCount", u"*l\n:l", false, -33008, {}},
    {"StartCountNotANumber", u"*l,x\n:l", false, -33008, {}},
    {"StartCountAboveTheLimit", u"var:integer:i:0\n*l,65536\ninc:var:i:1\n:l\nprint:var:i", false, -33008, {}},
    {"NegativeCountRunsOnce", u"var:integer:i:0\n*l,-2147483648\nprint:var:i\n:l", true, 0, {u"i := 0"}},
    {"BackwardJump",
     u"var:integer:n:0\nvar:integer:three:3\n:a\ninc:var:n:1\nprint:var:n\nif:n:<:three:goto:a",
     true,
     0,
     {u"n := 1", u"n := 2", u"n := 3"}},
    {"ForwardJumpDoesNothing", u"var:string:x:x\ngoto:b\nprint:var:x\n:b", true, 0, {u"x := x"}},
    {"JumpToLoopLabelDoesNothing",
     u"var:string:x:x\n*l,2\nprint:var:x\n:l\ngoto:l\nprint:var:x",
     true,
     0,
     {u"x := x", u"x := x", u"x := x"}},
    {"BreakLeavesTheLoop",
     u"var:integer:n:0\nvar:integer:two:2\n*l,5\ninc:var:n:1\nif:n:=:two:break:l\nprint:var:n\n:l\nprint:var:n",
     true,
     0,
     {u"n := 1", u"n := 2"}},
    {"BreakLeavesAJumpLoop",
     u"var:integer:n:0\nvar:integer:two:2\n:a\ninc:var:n:1\nif:n:=:two\nthen:break:a\ngoto:a\nprint:var:n",
     true,
     0,
     {u"n := 2"}},
    {"BreakWithoutTarget", u"var:integer:n:0\n*l,2\nbreak:zz\n:l", false, -33008, {}},
    {"EmptyLabelDoesNothing", u"var:string:x:x\n:\n: \nprint:var:x", true, 0, {u"x := x"}},
};
INSTANTIATE_TEST_SUITE_P(Loops, ScriptFlow, ::testing::ValuesIn(kLoops), caseName);

}  // namespace
}  // namespace varnik::device::testing
