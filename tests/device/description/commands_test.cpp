// The command item: input checks with their codes, building the data field, running the
// command and every way of splitting the answer, the output check. Commands run through a
// device component against the device simulator, over a loopback TCP socket or a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/core/device_rig.hpp"
#include "device/description/commands.hpp"
#include "platform/format_settings.hpp"
#include "platform/text.hpp"

namespace varnik::device {
namespace {

using testing::DeviceRig;
using testing::Scripted;
using testing::ScriptedDevice;
using testing::Transport;
using Opt = TCheckParamOption;
using Type = TParameterType;

struct ParamDef {
  ParamDef(Type type = Type::ptString, TCheckOptions options = {}, std::u16string value = u"", std::u16string low = u"",
           std::u16string up = u"", std::uint16_t minLength = 1, std::uint16_t maxLength = 255,
           std::vector<std::u16string> allowed = {})
      : type(type),
        options(options),
        value(std::move(value)),
        low(std::move(low)),
        up(std::move(up)),
        minLength(minLength),
        maxLength(maxLength),
        allowed(std::move(allowed)) {}
  Type type;
  TCheckOptions options;
  std::u16string value;
  std::u16string low;
  std::u16string up;
  std::uint16_t minLength;
  std::uint16_t maxLength;
  std::vector<std::u16string> allowed;
};

TIOItem& addParam(TIOParameters& list, const ParamDef& def) {
  TIOItem& item = list.Add();
  item.set_Value(def.value);
  item.Delimiter().set_Value(u",");
  TParamAttribute& p = item.Properties();
  p.set_ValueType(def.type);
  p.set_CheckOptions(def.options);
  p.set_LowLimitValue(def.low);
  p.set_UpperLimitValue(def.up);
  p.set_MinLengthValue(def.minLength);
  p.set_MaxLengthValue(def.maxLength);
  for (const auto& v : def.allowed) p.EnumeratedValues().Add().set_Value(v);
  return item;
}

constexpr int kComPort = 61;  // VARNIK_COM61 names this file's pseudo-terminal

// A device component in the first packet format, linked to its utility and error components
// and connected to a simulated device that plays the answers each test scripts for its
// command 0x30.
class CommandsTest : public ::testing::Test {
 protected:
  explicit CommandsTest(Transport transport = Transport::Tcp)
      : rig(transport, TPacketFormat::protocol_Type1, kComPort), device(rig) {}
  void SetUp() override {
    rig.dev().add_DefaultDelimiters();  // as the server does
    ASSERT_EQ(rig.open(), 0);
  }
  TCommandsItem& command() {
    if (rig.dev().dd().cmds().Count() == 0) rig.dev().dd().cmds().Add().set_Value(0x30);
    return rig.dev().dd().cmds().Items(0);
  }
  void play(const std::vector<Scripted>& answers) { device.play(0x30, answers); }
  std::int32_t code() const { return rig.code(); }

  DeviceRig rig;
  ScriptedDevice device;
};

class CommandsOverPty : public CommandsTest {
 protected:
  CommandsOverPty() : CommandsTest(Transport::Pty) {}
};

// Answer bytes of an ASCII text.
std::string ascii(const std::u16string& text) { return platform::toUtf8(text); }

// ---- input checks ----

struct InputCase {
  const char* name;
  ParamDef def;
  std::int32_t code;
};

class InputCheckTest : public CommandsTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputCheckTest, GivesTheCodeOfTheFirstFailingCheck) {
  addParam(command().iParams(), GetParam().def);
  EXPECT_EQ(command().Prepare(), GetParam().code == 0);
  EXPECT_EQ(code(), GetParam().code);
  EXPECT_EQ(command().Prepared(), GetParam().code == 0);
}

const TCheckOptions kType{Opt::ParamType};
const TCheckOptions kUpper{Opt::UpperLimit};
const TCheckOptions kLow{Opt::LowLimit};

INSTANTIATE_TEST_SUITE_P(
    Codes, InputCheckTest,
    ::testing::Values(
        InputCase{"EmptyWithPresence", {Type::ptInteger, {Opt::Presence}, u""}, -10500},
        InputCase{
            "EmptyWithoutPresenceSkipsEveryCheck",
            {Type::ptInteger, {Opt::ParamType, Opt::UpperLimit, Opt::LowLimit, Opt::EnumeratedList}, u"", u"5", u"1"},
            0},
        InputCase{"IntegerNotANumber", {Type::ptInteger, kType, u"12a"}, -10510},
        InputCase{"IntegerBeyond32Bits", {Type::ptInteger, kType, u"2147483648"}, -10510},
        InputCase{"IntegerUpperLimitTakes64Bits", {Type::ptInteger, kUpper, u"2147483648", u"", u"3000000000"}, 0},
        InputCase{"IntegerAboveUpperLimit", {Type::ptInteger, kUpper, u"11", u"", u"10"}, -10511},
        InputCase{"IntegerUpperLimitNotANumber", {Type::ptInteger, kUpper, u"1", u"", u"x"}, -10511},
        InputCase{"IntegerBelowLowLimit", {Type::ptInteger, kLow, u"5", u"6"}, -10512},
        InputCase{"IntegerLowLimitNeeds32Bits", {Type::ptInteger, kLow, u"2147483648", u"0"}, -10510},
        InputCase{"CurrencyOneDecimal", {Type::ptRealForCurrency, kType, u"1.5"}, -10505},
        InputCase{"CurrencyTwoDecimals", {Type::ptRealForCurrency, kType, u"-1.50"}, 0},
        InputCase{"CurrencyNotANumber", {Type::ptRealForCurrency, kType, u"1a.50"}, -10505},
        InputCase{"CurrencyAboveLimit", {Type::ptRealForCurrency, kUpper, u"10.01", u"", u"10"}, -10506},
        InputCase{"CurrencyBelowLimit", {Type::ptRealForCurrency, kLow, u"0.99", u"1.00"}, -10507},
        InputCase{"QuantityAnyDecimalsForType", {Type::ptRealForQuantity, kType, u"1.2345"}, 0},
        InputCase{
            "QuantityFourDecimalsFailUpperLimit", {Type::ptRealForQuantity, kUpper, u"1.2345", u"", u"10"}, -10505},
        InputCase{"QuantityFourDecimalsFailLowLimit", {Type::ptRealForQuantity, kLow, u"1.2345", u"0"}, -10505},
        InputCase{"QuantityAboveLimit", {Type::ptRealForQuantity, kUpper, u"1.500", u"", u"1.000"}, -10508},
        InputCase{"QuantityBelowLimit", {Type::ptRealForQuantity, kLow, u"0.500", u"1"}, -10509},
        InputCase{"ExchangeThreeDecimals", {Type::ptRealForExchange, kType, u"1.123"}, -10505},
        InputCase{"ExchangeAboveLimit", {Type::ptRealForExchange, kUpper, u"2.0000", u"", u"1.5"}, -10506},
        InputCase{"ExchangeBelowLimit", {Type::ptRealForExchange, kLow, u"1.0000", u"1.5"}, -10507},
        InputCase{"ExchangeLimitNotANumber", {Type::ptRealForExchange, kLow, u"1.0000", u"low"}, -10507},
        InputCase{"TextWithUpperLimit", {Type::ptString, kUpper, u"abc", u"", u"zzz"}, -1},
        InputCase{"TextWithLowLimit", {Type::ptString, kLow, u"abc", u"a"}, -1},
        InputCase{"TextTooLong", {Type::ptString, {Opt::MaxLength}, u"abcd", u"", u"", 1, 3}, -10502},
        InputCase{"TextLengthCountsUtf16Units",
                  {Type::ptString, {Opt::MaxLength, Opt::MinLength}, u"\u10E5\u10D0\u10E0\u10D7", u"", u"", 4, 4},
                  0},
        InputCase{"TextTooShort", {Type::ptString, {Opt::MinLength}, u"a", u"", u"", 2}, -10503},
        InputCase{"LengthsApplyToTextOnly", {Type::ptInteger, {Opt::MaxLength}, u"12345", u"", u"", 1, 2}, 0},
        InputCase{"InTheList", {Type::ptString, {Opt::EnumeratedList}, u"B", u"", u"", 1, 255, {u"A", u"B"}}, 0},
        InputCase{"ListComparesLetterCase",
                  {Type::ptString, {Opt::EnumeratedList}, u"b", u"", u"", 1, 255, {u"A", u"B"}},
                  -10504},
        InputCase{"EmptyListFails", {Type::ptString, {Opt::EnumeratedList}, u"A"}, -10504}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandsTest, TheFirstFailingParameterEndsTheCheck) {
  addParam(command().iParams(), {Type::ptInteger, kType, u"1"});
  addParam(command().iParams(), {Type::ptString, {Opt::Presence}, u""});
  addParam(command().iParams(), {Type::ptInteger, kType, u"x"});
  EXPECT_FALSE(command().Prepare());
  EXPECT_EQ(code(), -10500);
}

TEST_F(CommandsTest, RealNumbersFollowTheProcessDecimalSeparator) {
  addParam(command().iParams(), {Type::ptRealForCurrency, {Opt::ParamType, Opt::LowLimit}, u"2,50", u"1,00"});
  EXPECT_FALSE(command().Prepare());
  EXPECT_EQ(code(), -10505);

  platform::FormatSettings comma = platform::formatSettings();
  comma.DecimalSeparator = u',';
  platform::ScopedFormatSettings scoped(comma);
  EXPECT_TRUE(command().Prepare());
  EXPECT_EQ(command().inputText(), u"2.50,");
}

TEST_F(CommandsTest, WithoutInputParametersPrepareSucceedsWithCodeZero) {
  rig.errors().store_LastErrorCode(-5);
  EXPECT_TRUE(command().Prepare());
  EXPECT_EQ(code(), 0);
  EXPECT_TRUE(command().inputText().empty());
}

TEST_F(CommandsTest, WithoutCheckInputTheValuesAreNotChecked) {
  command().set_CheckInput(false);
  addParam(command().iParams(), {Type::ptInteger, {Opt::Presence, Opt::ParamType}, u""});
  EXPECT_TRUE(command().Prepare());
}

TEST_F(CommandsTest, AnOwnerThatIsNoDeviceComponentRunsNothing) {
  platform::Component plain;
  TCustomCommands table(&plain);
  TCommandsItem& item = table.Add();
  EXPECT_FALSE(item.Prepare());
  EXPECT_FALSE(item.Execute());
  TCustomCommands orphan;
  EXPECT_FALSE(orphan.Add().Execute());
}

// ---- building the data field ----

TEST_F(CommandsTest, BuildsTheDataFieldFromValuesAndDelimiters) {
  addParam(command().iParams(), {Type::ptString, {}, u"1"});
  addParam(command().iParams(), {Type::ptRealForCurrency, {}, u"2,50"});
  ASSERT_TRUE(command().Prepare());
  EXPECT_EQ(command().inputText(), u"1,2.50,");

  // A delimiter that names a control character stands before its value; escapes in the
  // values are expanded; a comma in a text value stays.
  TIOItem& third = addParam(command().iParams(), {Type::ptString, {}, u"a,b[LF]"});
  third.Delimiter().set_Value(u"TAB");
  third.Delimiter().set_RelativePosition(TDelimiterPositionStyle::BeforeParameter);
  ASSERT_TRUE(command().Prepare());
  EXPECT_EQ(command().inputText(), u"1,2.50,\ta,b\n");
}

// ---- executing ----

TEST_F(CommandsOverPty, ExecuteSendsTheLow16BitsAndPreparesEveryTime) {
  command().set_Value(0x1005A);
  TIOItem& in = addParam(command().iParams(), {Type::ptString, {}, u"A"});
  device.play(0x5A, {"x", "y"});
  EXPECT_TRUE(command().Execute());
  EXPECT_FALSE(command().Prepared());
  in.set_Value(u"B");
  EXPECT_TRUE(command().Execute());
  const auto sent = device.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].command, 0x5A);
  EXPECT_EQ(sent[0].data, "A,");
  EXPECT_EQ(sent[1].data, "B,");
}

TEST_F(CommandsOverPty, TheOutputDelimitersAreInForceDuringTheCommandAndTheDefaultAfterIt) {
  addParam(command().oParams(), {}).Delimiter().set_Value(u"TAB");
  addParam(command().oParams(), {}).Delimiter().set_Value(u";");
  addParam(command().oParams(), {}).Delimiter().set_Value(u"#9");
  rig.dev().delimitersList.Add(u"|");
  play({"a\tb;c"});
  ASSERT_TRUE(command().Execute());
  const auto sent = device.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].delimiters, (std::vector<std::u16string>{u"\t", u";"}));
  EXPECT_EQ(rig.dev().delimitersList.items(), std::vector<std::u16string>{u","});
  EXPECT_EQ(command().oParams().Items(2).Value(), u"c");
}

// The device stays silent: the exchange times out (-6).
TEST_F(CommandsOverPty, AFailedExchangeLeavesItsCodeAsTheFirstOutputWithTheSecondPacketFormat) {
  addParam(command().oParams(), {});
  addParam(command().oParams(), {});
  play({Scripted::silence()});
  EXPECT_FALSE(command().Execute());
  EXPECT_EQ(command().oParams().Items(0).Value(), u"");  // first packet format: nothing

  rig.dev().dd().LowLevel().set_ProtocolType(TPacketFormat::protocol_Type2);
  rig.sim().set_format(sim::Format::Type2);
  // The answer is split at the outputs' delimiters before its first field is read as the
  // device's code, so the outputs of a second-format command are separated by TAB.
  for (int i = 0; i < command().oParamsCount(); ++i) command().oParams().Items(i).Delimiter().set_Value(u"TAB");
  play({Scripted::silence(), "-111\tx"});
  EXPECT_FALSE(command().Execute());
  EXPECT_EQ(command().oParams().Items(0).Value(), u"-6");
  command().Execute();
  EXPECT_EQ(command().oParams().Items(0).Value(), u"-111");
  EXPECT_EQ(command().oParams().Items(1).Value(), u"");
  EXPECT_EQ(rig.dev().delimitersList.items(), std::vector<std::u16string>{u"\t"});
}

TEST_F(CommandsOverPty, AnInputCheckFailureSendsNothing) {
  addParam(command().iParams(), {Type::ptInteger, kType, u"x"});
  EXPECT_FALSE(command().Execute());
  EXPECT_EQ(rig.sim().frame_count(), 0u);  // not even the opening status command
  EXPECT_EQ(code(), -10510);
}

// ---- splitting ----

struct OutDef {
  OutDef(TDelimiterType type = TDelimiterType::Character,
         TDelimiterPositionStyle where = TDelimiterPositionStyle::AfterParameter, std::u16string delimiter = u",",
         int position = -1, int length = 1, TPedalOutputCase packed = TPedalOutputCase::noIndirectPedalData)
      : type(type), where(where), delimiter(std::move(delimiter)), position(position), length(length), packed(packed) {}
  TDelimiterType type;
  TDelimiterPositionStyle where;
  std::u16string delimiter;
  int position;
  int length;
  TPedalOutputCase packed;
};

struct SplitCase {
  SplitCase(const char* name, TParsingCaseType parsing, std::vector<OutDef> outputs, std::u16string answer,
            std::vector<std::u16string> values, std::int32_t code = 0)
      : name(name),
        parsing(parsing),
        outputs(std::move(outputs)),
        answer(std::move(answer)),
        values(std::move(values)),
        code(code) {}
  const char* name;
  TParsingCaseType parsing;
  std::vector<OutDef> outputs;
  std::u16string answer;
  std::vector<std::u16string> values;
  std::int32_t code;
};

class SplitTest : public CommandsTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitTest, FillsTheOutputValues) {
  const SplitCase& c = GetParam();
  command().set_ParsingCase(c.parsing);
  for (const OutDef& o : c.outputs) {
    TIOItem& item = command().oParams().Add();
    item.set_Value(u"stale");
    item.Delimiter().set_DelimiterType(o.type);
    item.Delimiter().set_RelativePosition(o.where);
    item.Delimiter().set_Value(o.delimiter);
    item.Delimiter().set_Position(o.position);
    item.Delimiter().set_Length(o.length);
    item.Properties().set_PedalData(o.packed);
  }
  play({ascii(c.answer)});
  EXPECT_EQ(command().Execute(), c.code == 0);
  EXPECT_EQ(code(), c.code);
  std::vector<std::u16string> values;
  for (int i = 0; i < command().oParamsCount(); ++i) values.push_back(command().oParams().Items(i).Value());
  EXPECT_EQ(values, c.values);
}

using P = TDelimiterPositionStyle;
using D = TDelimiterType;
constexpr auto kStd = TParsingCaseType::pct_StandartDelimiters;
const OutDef kField{};
const OutDef kFirstSymbol{D::Character, P::AfterParameter, u",", -1, 1, TPedalOutputCase::pedalDataAsFirstSymbol};
const OutDef kRest{D::Character, P::AfterParameter, u",", -1, 1, TPedalOutputCase::pedalDataAsRestData};
OutDef at(P where, int position, int length = 1) { return {D::Position, where, u"", position, length}; }
OutDef text(P where, std::u16string delimiter, int length) { return {D::SomeText, where, delimiter, -1, length}; }
OutDef character(P where, std::u16string delimiter) { return {D::Character, where, delimiter}; }

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    ::testing::Values(
        SplitCase{"Fields", kStd, {kField, kField}, u"A,B,C", {u"A", u"B"}},
        SplitCase{"FewerFieldsThanOutputs", kStd, {kField, kField, kField}, u"A,,", {u"A", u"", u""}},
        SplitCase{"PackedFlagAndNumber", kStd, {kFirstSymbol, kRest, kField}, u"F1234,XY", {u"F", u"1234", u"XY"}},
        SplitCase{"PackedSingleField", kStd, {kFirstSymbol, kRest, kField}, u"F1234", {u"F", u"1234", u""}},
        SplitCase{"PackedEmptyField", kStd, {kFirstSymbol, kRest}, u",x", {u"", u""}},
        SplitCase{"PositionsBeforeValues",
                  kStd,
                  {at(P::BeforeParameter, 7, 2), at(P::BeforeParameter, 3, 2), at(P::BeforeParameter, 10, 5)},
                  u"ABCDEF",
                  {u"AB", u"CD", u""}},
        SplitCase{"PositionsAfterValues",
                  kStd,
                  {at(P::AfterParameter, 2), at(P::AfterParameter, 4), at(P::AfterParameter, 0)},
                  u"ABCDEF",
                  {u"AB", u"BCDE", u"DEF"}},
        SplitCase{"PositionsPastTheEnd",
                  kStd,
                  {at(P::AfterParameter, 10), at(P::AfterParameter, 20), at(P::AfterParameter, 0)},
                  u"ABC",
                  {u"ABC", u"", u""}},
        SplitCase{"CharacterThenPosition",
                  kStd,
                  {character(P::AfterParameter, u","), at(P::BeforeParameter, 1, 3)},
                  u"12,ABCDE",
                  {u"12", u"ABC"}},
        SplitCase{
            "CharactersBeforeValues",
            kStd,
            {at(P::BeforeParameter, 1, 1), character(P::BeforeParameter, u";"), character(P::BeforeParameter, u";")},
            u";A;B",
            {u";", u"A", u"B"}},
        SplitCase{
            "CharacterBeforeValueWithoutNextDelimiterTakesTheRest",
            kStd,
            {at(P::BeforeParameter, 1, 1), character(P::BeforeParameter, u";"), character(P::BeforeParameter, u";")},
            u";A",
            {u";", u"A", u""}},
        SplitCase{"TextsAfterValues",
                  kStd,
                  {text(P::AfterParameter, u"##", 2), text(P::AfterParameter, u"##", 2),
                   text(P::AfterParameter, u"##", 2), at(P::BeforeParameter, 1, 1)},
                  u"A##B##C",
                  {u"A", u"B", u"C", u""}},
        SplitCase{
            "TextsBeforeValues",
            kStd,
            {text(P::BeforeParameter, u"##", 2), text(P::BeforeParameter, u"##", 2), at(P::BeforeParameter, 1, 1)},
            u"##A##B",
            {u"A", u"B", u""}},
        SplitCase{
            "TextBeforeValueNotAtTheStart",
            kStd,
            {text(P::BeforeParameter, u"##", 2), text(P::BeforeParameter, u"##", 2), at(P::BeforeParameter, 1, 1)},
            u"X##A",
            {u"X", u"A", u""}},
        SplitCase{"WithoutParsing", TParsingCaseType::pct_WithoutParsing, {kField, kField}, u"A,B", {u"A,B", u""}},
        SplitCase{"Tavrun02", TParsingCaseType::pct_TAVRUN_02, {kField, kField}, u"F,12,34", {u"F", u"12,34"}},
        SplitCase{"Tavrun02FlagOnly", TParsingCaseType::pct_TAVRUN_02, {kField, kField}, u"F", {u"F", u""}},
        SplitCase{"Tavrun02Empty", TParsingCaseType::pct_TAVRUN_02, {kField, kField}, u"", {u"", u""}},
        SplitCase{"Tavrun02NoComma", TParsingCaseType::pct_TAVRUN_02, {kField, kField}, u"F1234", {u"F", u""}, -33028},
        SplitCase{
            "Tavrun03", TParsingCaseType::pct_TAVRUN_03, {kField, kField, kField}, u"P,12,34", {u"P", u"12", u"34"}},
        SplitCase{"Tavrun03FewerOutputs", TParsingCaseType::pct_TAVRUN_03, {kField}, u"P,12,34", {u"P"}},
        SplitCase{"Tavrun03OneComma",
                  TParsingCaseType::pct_TAVRUN_03,
                  {kField, kField, kField},
                  u"P,1234",
                  {u"P", u"", u""},
                  -33028},
        SplitCase{"Tavrun03NoComma",
                  TParsingCaseType::pct_TAVRUN_03,
                  {kField, kField, kField},
                  u"P1,2",
                  {u"P", u"", u""},
                  -33028}),
    [](const auto& info) { return std::string(info.param.name); });

// A command cannot start without the utility component; here it goes while the command is
// under way (when the answer has arrived), so the split finds none.
TEST_F(CommandsTest, WithoutUtilityComponentThePositionSplitKeepsTheWholeAnswer) {
  auto misc = std::make_unique<common::TFDMisc>();
  rig.dev().set_Misc(misc.get());
  rig.dev().OnReceiveAnswer = [&](TFiscalDevice*, bool, std::int64_t, const std::u16string&, const std::u16string&,
                                  const std::u16string&, const std::u16string&, const std::u16string&,
                                  const std::u16string&, const std::u16string& answered) {
    if (answered == u"48") misc.reset();  // the answer of 0x30
  };
  command().oParams().Add().Delimiter().set_DelimiterType(TDelimiterType::Position);
  command().oParams().Add();
  play({"AB,CD"});
  ASSERT_TRUE(command().Execute());
  ASSERT_EQ(rig.dev().Misc(), nullptr);
  EXPECT_EQ(command().oParams().Items(0).Value(), u"AB,CD");
  EXPECT_EQ(command().oParams().Items(1).Value(), u"");
  EXPECT_EQ(rig.dev().answerFieldsList.items(), std::vector<std::u16string>{u"AB,CD"});
}

// ---- output check ----

struct OutputCase {
  const char* name;
  std::vector<ParamDef> outputs;  // values here are the answer's fields
  std::int32_t code;
};

class OutputCheckTest : public CommandsOverPty, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(OutputCheckTest, DecidesTheResultOfExecute) {
  command().set_CheckOutput(true);
  std::u16string answer;
  for (const ParamDef& def : GetParam().outputs) {
    addParam(command().oParams(), def);
    answer += def.value + u",";
  }
  play({ascii(answer)});
  EXPECT_EQ(command().Execute(), GetParam().code == 0);
  EXPECT_EQ(code(), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, OutputCheckTest,
    ::testing::Values(
        OutputCase{"NoOutputParameters", {}, -33015},
        OutputCase{"AllPass",
                   {{Type::ptInteger, {Opt::Presence, Opt::ParamType, Opt::UpperLimit}, u"7", u"", u"7"},
                    {Type::ptRealForQuantity, {Opt::ParamType}, u"1.500"}},
                   0},
        OutputCase{"Missing", {{Type::ptString, {Opt::Presence}, u""}}, -10524},
        OutputCase{"EmptyWithoutPresenceStillChecksTheType", {{Type::ptInteger, kType, u""}}, -10510},
        OutputCase{"WithoutTypeCheckNothingMore", {{Type::ptInteger, {Opt::UpperLimit}, u"99", u"", u"1"}}, 0},
        OutputCase{
            "IntegerAboveLimit", {{Type::ptInteger, {Opt::ParamType, Opt::UpperLimit}, u"8", u"", u"7"}}, -10511},
        OutputCase{"IntegerBelowLimit", {{Type::ptInteger, {Opt::ParamType, Opt::LowLimit}, u"6", u"7"}}, -10512},
        OutputCase{"TextTooLong", {{Type::ptString, {Opt::ParamType, Opt::MaxLength}, u"abc", u"", u"", 1, 2}}, -10502},
        OutputCase{"TextNotInList",
                   {{Type::ptString, {Opt::ParamType, Opt::EnumeratedList}, u"C", u"", u"", 1, 9, {u"A"}}},
                   -10504},
        OutputCase{"QuantityNeedsThreeDecimals", {{Type::ptRealForQuantity, kType, u"1.5"}}, -10505},
        OutputCase{"CurrencyAboveLimit",
                   {{Type::ptRealForCurrency, {Opt::ParamType, Opt::UpperLimit}, u"9.99", u"", u"9.98"}},
                   -10506},
        OutputCase{"ExchangeAboveLimit",
                   {{Type::ptRealForExchange, {Opt::ParamType, Opt::UpperLimit}, u"9.9999", u"", u"1"}},
                   -10508},
        OutputCase{"ExchangeBelowLimit",
                   {{Type::ptRealForExchange, {Opt::ParamType, Opt::LowLimit}, u"0.1000", u"1"}},
                   -10509},
        OutputCase{
            "LimitNotANumber", {{Type::ptRealForCurrency, {Opt::ParamType, Opt::LowLimit}, u"1.00", u"one"}}, -10507}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- names and copies ----

TEST_F(CommandsTest, NumberSettersRenameAndBlankNamesBecomeIndexed) {
  TCommandsItem& first = command();
  first.set_Variant(2);
  first.set_Version(3);
  EXPECT_EQ(first.HumanName(), u"command48Variant2Version3");
  TCommandsItem& second = rig.dev().dd().cmds().Add();
  EXPECT_EQ(second.DisplayName(), u"CommandsItem1");
  EXPECT_EQ(second.HumanName(), u"CommandsItem1");
  second.set_HumanName(u"read");
  EXPECT_EQ(second.DisplayName(), u"read");
}

TEST_F(CommandsTest, AssignCopiesTheWholeDescriptionIntoOwnLists) {
  TCommandsItem& source = command();
  source.set_HumanName(u"sale");
  source.set_HumanName2(u"two");
  source.set_ParsingCase(TParsingCaseType::pct_TAVRUN_03);
  source.set_CheckOutput(true);
  addParam(source.iParams(), {Type::ptInteger, {Opt::UpperLimit}, u"5", u"", u"9", 1, 255, {u"5"}})
      .Properties()
      .set_PedalData(TPedalOutputCase::pedalDataAsRestData);
  source.AdditionalDelimiters().Add().set_Value(u";");

  TCommandsItem& copy = rig.dev().dd().cmds().Add();
  copy.Assign(source);
  EXPECT_EQ(copy.Value(), 0x30);
  EXPECT_EQ(copy.HumanName(), u"sale");
  EXPECT_EQ(copy.HumanName2(), u"two");
  EXPECT_EQ(copy.ParsingCase(), TParsingCaseType::pct_TAVRUN_03);
  EXPECT_TRUE(copy.CheckOutput());
  ASSERT_EQ(copy.iParamsCount(), 1);
  const TParamAttribute& p = copy.iParams().Items(0).Properties();
  EXPECT_EQ(p.UpperLimitValue(), u"9");
  EXPECT_EQ(p.PedalData(), TPedalOutputCase::pedalDataAsRestData);
  EXPECT_EQ(p.EnumeratedValues().Count(), 1);
  EXPECT_EQ(copy.AdditionalDelimiters().Items(0).Value(), u";");

  source.iParams().Items(0).set_Value(u"changed");
  EXPECT_EQ(copy.iParams().Items(0).Value(), u"5");
  EXPECT_EQ(copy.iParams().Items(0).owner(), &rig.dev());
}

}  // namespace
}  // namespace varnik::device
