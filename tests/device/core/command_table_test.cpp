// The command table of the device component: how the builders name and number their
// commands, the rows of the command-255 builders, the look-ups, a command found and run end
// to end against the simulator, and the PCR and UnifiedPOS lists.
#include <gtest/gtest.h>

#include <functional>

#include "device_rig.hpp"
#include "platform/text.hpp"

namespace varnik::device::testing {
namespace {

using O = TCheckParamOption;
using PT = TParameterType;

// A component with an error container and utility object but no device behind it: these tests fill
// and read the table without sending anything.
class CommandTable : public ::testing::Test {
 protected:
  CommandTable() {
    dev.set_errContainer(&errors);
    dev.set_Misc(&misc);
  }
  TCustomCommands& cmds() { return dev.dd().cmds(); }
  // The builders append, so this is the item added most recently. The table must not be empty, or
  // the index would be -1.
  TCommandsItem& last() { return cmds().Items(cmds().Count() - 1); }

  // The component is given the addresses of these two, so they are declared before it and outlive
  // it.
  common::TErrContainer errors;
  common::TFDMisc misc;
  TFiscalDevice dev;
};

// Filled by position in the tests: three numbers, three names, then the group, so the order of the
// fields matters.
struct Names {
  std::int32_t value;
  std::uint16_t variant, version;
  std::u16string name1, name2, name3, group;
};

// Uses EXPECT throughout, so one run shows each number and name that differs.
void expectNames(const TCommandsItem& c, const Names& n) {
  EXPECT_EQ(c.Value(), n.value);
  EXPECT_EQ(c.Variant(), n.variant);
  EXPECT_EQ(c.Version(), n.version);
  EXPECT_EQ(c.HumanName(), n.name1);
  EXPECT_EQ(c.HumanName2(), n.name2);
  EXPECT_EQ(c.HumanName3(), n.name3);
  EXPECT_EQ(c.GroupName(), n.group);
}

TEST_F(CommandTable, CommandBuildersNameTheirItems) {
  struct Case {
    const char* name;
    std::function<bool(TFiscalDevice&)> build;
    Names names;
    bool visible;
  };
  // In the numeric form the first name is spelled from the three arguments and the second is the
  // optional text. In the group form the second name is the group, an underscore and the name, and
  // the first puts the number before that: 5 gives "05_", 100 gives "100_", and 53 with a variant
  // and version gives "053_". The third name repeats the second for "Open" but is the bare name
  // for "Sale_Open", which already has an underscore. For the cut numbers, 65584 - 65536 = 48,
  // 65537 - 65536 = 1, and -1 becomes 65535.
  const Case cases[] = {
      {"Numbers",
       [](TFiscalDevice& d) { return d.add_DDCommand(48, 1, 2); },
       {48, 1, 2, u"command48Variant1Version2", u"", u"", u""},
       true},
      // The name shows the numbers as given; the item keeps their low 16 bits.
      {"NumbersCut",
       [](TFiscalDevice& d) { return d.add_DDCommand(65536 + 48, 65537, -1); },
       {48, 1, 65535, u"command65584Variant65537Version-1", u"", u"", u""},
       true},
      {"SecondName",
       [](TFiscalDevice& d) { return d.add_DDCommand(48, 0, 0, u"open"); },
       {48, 0, 0, u"command48Variant0Version0", u"open", u"", u""},
       true},
      {"GroupBelow100",
       [](TFiscalDevice& d) { return d.add_DDCommand(5, u"Sale", u"Open", false); },
       {5, 0, 0, u"05_Sale_Open", u"Sale_Open", u"Sale_Open", u"Sale"},
       false},
      {"GroupThirdWithUnderscore",
       [](TFiscalDevice& d) { return d.add_DDCommand(100, u"Sale", u"Sale_Open", true); },
       {100, 0, 0, u"100_Sale_Sale_Open", u"Sale_Sale_Open", u"Sale_Open", u"Sale"},
       true},
      {"GroupWithNumbers",
       [](TFiscalDevice& d) { return d.add_DDCommand(53, 2, 1, u"Pay", u"Cash", true); },
       {53, 2, 1, u"053_Pay_Cash", u"Pay_Cash", u"Pay_Cash", u"Pay"},
       true},
  };
  // The table is not emptied between cases; last() finds the new item behind the earlier ones.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.build(dev));
    expectNames(last(), c.names);
    EXPECT_EQ(last().VisibleForExport(), c.visible);
  }
}

// The read builders number their variants 1, 2, ...; add_Write_255 takes the read counter's
// value, add_Write_255_ErrStatus its own counter's.
TEST_F(CommandTable, Command255BuildersNumberTheirItems) {
  // A command 255 added by hand with variant 9, then removed, leaves no trace in the numbering:
  // the first read below still gets variant 1.
  dev.add_DDCommand(255, 9, 9);
  dev.clear_DDCommands();
  ASSERT_TRUE(cmds().empty());
  // Reads carry version 0 and writes version 1, so a read and a write of one variable can share a
  // variant and still be told apart.
  ASSERT_TRUE(dev.add_Read_255_ErrCode(u"Date", 0, PT::ptString, u"", u"", true));
  expectNames(last(), {255, 1, 0, u"command255Variant1Version0", u"read_Date", u"", u""});
  ASSERT_TRUE(dev.add_Write_255(u"Date", 0, u"010126", PT::ptString, u"", u"", 6, 6, {O::MinLength}));
  expectNames(last(), {255, 1, 1, u"command255Variant1Version1", u"write_Date", u"", u""});
  // The second write item, hence variant 2, although only one read has been added so far.
  ASSERT_TRUE(dev.add_Write_255_ErrStatus(u"Time", 0, u"1200", PT::ptString, u"", u"", 4, 4, {}));
  expectNames(last(), {255, 2, 1, u"command255Variant2Version1", u"write_Time", u"", u""});
  // The second read brings its counter to 2 and so pairs up with the write of Time above.
  ASSERT_TRUE(dev.add_Read_255_ErrStatus(u"Time", 0, PT::ptString, u"", u"", false));
  expectNames(last(), {255, 2, 0, u"command255Variant2Version0", u"read_Time", u"", u""});
  // The ex01 builders take a group and form the names from it with Get or Set in the middle; the
  // plain builders leave the third name and the group empty.
  ASSERT_TRUE(dev.add_Read_255_ErrCode_ex01(false, u"Clock", u"Zone", 3, PT::ptInteger, u"0", u"23"));
  expectNames(last(), {255, 3, 0, u"255_Clock_Get_Zone", u"Clock_Get_Zone", u"Get_Zone", u"Clock"});
  EXPECT_FALSE(last().VisibleForExport());
  // Third write and third read: both counters stand at 3 here, so the pair matches whichever of
  // them is used.
  ASSERT_TRUE(dev.add_Write_255_ErrCode_ex01(true, u"Clock", u"Zone", 3, u"2", PT::ptInteger, u"0", u"23", 1, 2, {}));
  expectNames(last(), {255, 3, 1, u"255_Clock_Set_Zone", u"Clock_Set_Zone", u"Set_Zone", u"Clock"});

  // Two writes without a read between carry the same numbers; find returns the first.
  ASSERT_TRUE(dev.add_Write_255(u"A", 1, u"x", PT::ptString, u"", u"", 0, 1, {}));
  // The address is kept while another item is added and read afterwards, which needs items to stay
  // in place as the table grows.
  TCommandsItem* first = &last();
  ASSERT_TRUE(dev.add_Write_255(u"B", 1, u"y", PT::ptString, u"", u"", 0, 1, {}));
  // The read counter is still 3, so A and B are both 255/3/1, the numbers Set_Zone already has; as
  // the earliest of the three, Set_Zone is found.
  EXPECT_EQ(dev.find(255, 3, 1), dev.findBy_HumanName_3(u"Set_Zone"));
  EXPECT_EQ(first->HumanName(), last().HumanName());

  // A write with a negative index adds nothing and counts nothing.
  const int count = cmds().Count();
  EXPECT_FALSE(dev.add_Write_255_ErrStatus(u"C", -1, u"", PT::ptString, u"", u"", 0, 1, {}));
  EXPECT_FALSE(dev.add_Write_255(u"C", -1, u"", PT::ptString, u"", u"", 0, 1, {}));
  EXPECT_EQ(cmds().Count(), count);
  ASSERT_TRUE(dev.add_Write_255_ErrStatus(u"C", 0, u"", PT::ptString, u"", u"", 0, 1, {}));
  // The writes so far are Date, Time, Zone, A, B and now C; had the two refused calls been
  // counted, this would be 8.
  EXPECT_EQ(last().Variant(), 6);  // the sixth write item
}

// One expected parameter row, filled by position; value is the text the row holds right after
// building.
struct RowSpec {
  std::u16string name;
  PT type;
  TCheckOptions options;
  std::uint16_t minLength, maxLength;
  std::u16string low, upper, value;
};

void expectRows(const TIOParameters& rows, const std::vector<RowSpec>& spec) {
  // The loop indexes both lists, so their sizes must agree. A failed ASSERT leaves only this
  // helper, and the calling test goes on.
  ASSERT_EQ(rows.Count(), int(spec.size()));
  for (int i = 0; i < rows.Count(); ++i) {
    const TIOItem& r = rows.Items(i);
    const RowSpec& s = spec[std::size_t(i)];
    SCOPED_TRACE(platform::toUtf8(s.name));
    EXPECT_EQ(r.Name(), s.name);
    EXPECT_EQ(r.Properties().ValueType(), s.type);
    EXPECT_EQ(r.Properties().CheckOptions(), s.options);
    EXPECT_EQ(r.Properties().MinLengthValue(), s.minLength);
    EXPECT_EQ(r.Properties().MaxLengthValue(), s.maxLength);
    EXPECT_EQ(r.Properties().LowLimitValue(), s.low);
    EXPECT_EQ(r.Properties().UpperLimitValue(), s.upper);
    EXPECT_EQ(r.Value(), s.value);
    // Every row ends at a TAB.
    EXPECT_EQ(r.Delimiter().RelativePosition(), TDelimiterPositionStyle::AfterParameter);
    EXPECT_EQ(r.Delimiter().DelimiterType(), TDelimiterType::Character);
    EXPECT_EQ(r.Delimiter().Value(), u"\t");
    EXPECT_EQ(r.Delimiter().Position(), 1);
    EXPECT_EQ(r.Delimiter().Length(), 1);
    EXPECT_EQ(r.Length(), 0);
  }
}

// Command255Rows passes the name "Date" in each of its builder calls, so this row can be a
// constant.
const RowSpec kNameRow{u"Name", PT::ptString, {O::Presence, O::MinLength}, 1, 255, u"", u"", u"Date"};
// The limits are stored, but the options ask only for presence and type. Eleven characters are
// just enough for "-2147483648".
const RowSpec kErrorCode255{u"ErrorCode", PT::ptInteger, {O::Presence, O::ParamType}, 1, 11, u"-2147483648", u"0", u""};
// A status of exactly one character; "P" and "F" are stored in the limit fields, with no limit
// check among the options.
const RowSpec kErrorStatus{u"ErrorStatus", PT::ptString, {O::Presence, O::MaxLength, O::MinLength}, 1, 1, u"P",
                           u"F",           u""};

// The index is held as text: "7" for 7, and empty for a negative one.
RowSpec indexRow(std::u16string value) {
  return {u"Index", PT::ptInteger, {O::ParamType, O::UpperLimit, O::LowLimit}, 1, 11, u"0", u"2147483647", value};
}

TEST_F(CommandTable, Command255Rows) {
  // A negative index still gives all rows, with an empty index.
  ASSERT_TRUE(dev.add_Read_255_ErrCode(u"Date", -1, PT::ptInteger, u"1", u"9", true));
  expectRows(last().iParams(), {kNameRow, indexRow(u""), {u"Value", PT::ptString, {}, 0, 11, u"", u"", u""}});
  // For a number the caller's limits go to the output row together with the options that check
  // them.
  expectRows(last().oParams(), {kErrorCode255,
                                {u"VarValue",
                                 PT::ptInteger,
                                 {O::Presence, O::ParamType, O::UpperLimit, O::LowLimit},
                                 0,
                                 65535,
                                 u"1",
                                 u"9",
                                 u""}});

  // A text value has no limits.
  ASSERT_TRUE(dev.add_Read_255_ErrStatus(u"Date", 7, PT::ptString, u"1", u"9", false));
  expectRows(last().iParams(), {kNameRow, indexRow(u"7"), {u"Value", PT::ptString, {}, 0, 11, u"", u"", u""}});
  // The limits "1" and "9" passed in are dropped, and the options are empty, so the row asks for
  // no check at all.
  expectRows(last().oParams(), {kErrorStatus, {u"VarValue", PT::ptString, {}, 0, 65535, u"", u"", u""}});

  // This builder uses other row names (variable_Name, input_Value, output_Value), and its output
  // row does not demand presence.
  ASSERT_TRUE(dev.add_Read_255_ErrCode_ex01(true, u"G", u"Date", 2, PT::ptRealForCurrency, u"0", u"5"));
  expectRows(last().iParams(),
             {{u"variable_Name", PT::ptString, {O::Presence, O::MinLength}, 1, 255, u"", u"", u"Date"},
              indexRow(u"2"),
              {u"input_Value", PT::ptString, {}, 0, 11, u"", u"", u""}});
  expectRows(last().oParams(), {kErrorCode255,
                                {u"output_Value",
                                 PT::ptRealForCurrency,
                                 {O::ParamType, O::UpperLimit, O::LowLimit},
                                 0,
                                 65535,
                                 u"0",
                                 u"5",
                                 u""}});

  // A write passes the caller's limits, lengths and options to the Value row as given. Even a text
  // value keeps "a" and "z" here, where a read would drop them. The answer holds only the status,
  // with no value row.
  ASSERT_TRUE(dev.add_Write_255_ErrStatus(u"Date", 4, u"010126", PT::ptString, u"a", u"z", 6, 8, {O::MaxLength}));
  expectRows(last().iParams(),
             {kNameRow, indexRow(u"4"), {u"Value", PT::ptString, {O::MaxLength}, 6, 8, u"a", u"z", u"010126"}});
  expectRows(last().oParams(), {kErrorStatus});

  // The other two writes: the same input rows, the device's code out.
  ASSERT_TRUE(dev.add_Write_255(u"Date", 5, u"0101", PT::ptInteger, u"1", u"9999", 1, 4, {O::LowLimit}));
  expectRows(last().iParams(),
             {kNameRow, indexRow(u"5"), {u"Value", PT::ptInteger, {O::LowLimit}, 1, 4, u"1", u"9999", u"0101"}});
  expectRows(last().oParams(), {kErrorCode255});
  // Unlike the ex01 read, the ex01 write keeps the plain row names Name and Value.
  ASSERT_TRUE(dev.add_Write_255_ErrCode_ex01(false, u"G", u"Date", 6, u"x", PT::ptString, u"", u"", 0, 3, {}));
  expectRows(last().iParams(), {kNameRow, indexRow(u"6"), {u"Value", PT::ptString, {}, 0, 3, u"", u"", u"x"}});
  expectRows(last().oParams(), {kErrorCode255});

  // The comma runs the add first, so last() already refers to the new command.
  TCommandsItem& plain = (dev.add_DDCommand(48, 0, 0), last());
  ASSERT_TRUE(dev.add_ErrorCode(&plain));
  // Wider than the error row of the command-255 builders: the upper limit is 2147483647 instead of
  // 0, and both limits are checked.
  expectRows(plain.oParams(), {{u"ErrorCode",
                                PT::ptInteger,
                                {O::Presence, O::ParamType, O::UpperLimit, O::LowLimit},
                                1,
                                11,
                                u"-2147483648",
                                u"2147483647",
                                u""}});
  EXPECT_FALSE(dev.add_ErrorCode(nullptr));
}

TEST_F(CommandTable, RowBuilders) {
  dev.add_DDCommand(48, 0, 0);
  TCommandsItem& c = last();
  // The delimiter differs from the TAB at position 1 that the command-255 rows carry, so the
  // checks below show that the given values were stored.
  ASSERT_TRUE(dev.add_DDParam(
      &c, {.list = TParamCase::inputParam,
           .name = u"In",
           .value = u"v",
           .type = PT::ptInteger,
           .lowLimit = u"1",
           .upperLimit = u"9",
           .minLength = 2,
           .maxLength = 3,
           .checks = {O::LowLimit},
           .valueLength = 7,
           .delimiter = {.type = TDelimiterType::SomeText, .value = u"##", .position = 4, .length = 2}}));
  const TIOItem& in = c.iParams().Items(0);
  EXPECT_EQ(in.Value(), u"v");
  EXPECT_EQ(in.Length(), 7);
  EXPECT_EQ(in.Delimiter().DelimiterType(), TDelimiterType::SomeText);
  EXPECT_EQ(in.Delimiter().Value(), u"##");
  EXPECT_EQ(in.Delimiter().Position(), 4);
  EXPECT_EQ(in.Delimiter().Length(), 2);
  // An ordinary input row is marked as not packed.
  EXPECT_EQ(in.Properties().PedalData(), TPedalOutputCase::noIndirectPedalData);

  // The packed outputs go to the output list with their packing; a row may put its
  // delimiter before the value.
  constexpr auto kBefore = TDelimiterPositionStyle::BeforeParameter;
  ASSERT_TRUE(dev.add_DDParam(&c, {.list = TParamCase::pedalOutput_FirstSymbol,
                                   .name = u"Flag",
                                   .minLength = 1,
                                   .maxLength = 1,
                                   .delimiter = {.relativePosition = kBefore, .value = u","}}));
  ASSERT_TRUE(dev.add_DDParam(&c, {.list = TParamCase::pedalOutput_RestData,
                                   .name = u"Rest",
                                   .maxLength = 9,
                                   .delimiter = {.relativePosition = kBefore, .value = u","}}));
  // No relative position is given here; the check below shows that the delimiter then follows the
  // value.
  ASSERT_TRUE(dev.add_DDParam(
      &c, {.list = TParamCase::outputParam, .name = u"Out", .maxLength = 9, .delimiter = {.value = u","}}));
  // Packed and plain outputs share one list in the order they were added. The count is asserted
  // before the rows are indexed.
  ASSERT_EQ(c.oParams().Count(), 3);
  EXPECT_EQ(c.oParams().Items(0).Properties().PedalData(), TPedalOutputCase::pedalDataAsFirstSymbol);
  EXPECT_EQ(c.oParams().Items(1).Properties().PedalData(), TPedalOutputCase::pedalDataAsRestData);
  EXPECT_EQ(c.oParams().Items(0).Delimiter().RelativePosition(), TDelimiterPositionStyle::BeforeParameter);
  EXPECT_EQ(c.oParams().Items(1).Delimiter().RelativePosition(), TDelimiterPositionStyle::BeforeParameter);
  EXPECT_EQ(c.oParams().Items(2).Delimiter().RelativePosition(), TDelimiterPositionStyle::AfterParameter);
  // Without a command there is nothing to add the row to; the result is false.
  EXPECT_FALSE(dev.add_DDParam(nullptr, {.name = u"x", .maxLength = 1}));

  // Allowed values go to the last row of a list, named as asked.
  EXPECT_TRUE(dev.add_EnumValue(&c, TParamCase::outputParam, u"Out", u"A"));
  EXPECT_FALSE(dev.add_EnumValue(&c, TParamCase::outputParam, u"Rest", u"B"));  // not the last row
  // Out is the last output row, yet asking for it as a packed output is refused.
  EXPECT_FALSE(dev.add_EnumValue(&c, TParamCase::pedalOutput_RestData, u"Out", u"B"));
  EXPECT_TRUE(dev.add_EnumValue(&c, TParamCase::inputParam, u"In", u"1"));
  // Only the accepted value "A" was stored; the refused calls left Rest without any.
  EXPECT_EQ(c.oParams().Items(2).Properties().EnumeratedValues().Count(), 1);
  EXPECT_EQ(c.oParams().Items(1).Properties().EnumeratedValues().Count(), 0);
  EXPECT_EQ(c.iParams().Items(0).Properties().EnumeratedValues().Items(0).Value(), u"1");

  EXPECT_TRUE(dev.add_AdditionalDelimiter(&c, u";"));
  EXPECT_EQ(c.AdditionalDelimiters().Items(0).Value(), u";");
  EXPECT_FALSE(dev.add_AdditionalDelimiter(nullptr, u";"));
}

TEST_F(CommandTable, LookUps) {
  // Three items with different names filled in: the first has a second and a third name, the
  // second has neither, and the third has only a second name.
  dev.add_DDCommand(5, u"Sale", u"Open", true);
  dev.add_DDCommand(48, 1, 0);
  dev.add_DDCommand(49, 0, 0, u"Close");
  // An empty name finds the first item with an empty second or third name.
  EXPECT_EQ(dev.find(u""), &cmds().Items(1));
  // A plain find does not look at the first name; findBy_HumanName_1 does.
  EXPECT_EQ(dev.find(u"Sale_Open"), &cmds().Items(0));
  EXPECT_EQ(dev.find(u"Close"), &cmds().Items(2));
  EXPECT_EQ(dev.findBy_HumanName_1(u"05_Sale_Open"), &cmds().Items(0));
  EXPECT_EQ(dev.findBy_HumanName_2(u"Close"), &cmds().Items(2));
  EXPECT_EQ(dev.findBy_HumanName_3(u"Sale_Open"), &cmds().Items(0));
  EXPECT_EQ(dev.find(48, 1, 0), &cmds().Items(1));
  errors.set_LastErrorCode(0);

  // The look-ups are callables so that each runs inside the loop, after the error code has been
  // reset.
  struct Miss {
    const char* name;
    std::function<TCommandsItem*()> lookUp;
    std::int32_t code;
  };
  // Names must match exactly, letter case included, and each findBy function looks at its own name
  // only: "05_Sale_Open" is a first name, "Close" only a second. All three numbers must match as
  // well: 48/1/0 exists, 48/0/0 does not. A miss by name reports -10526, a miss by numbers -10527.
  const Miss misses[] = {
      {"LetterCase", [&] { return dev.find(u"sale_open"); }, -10526},
      {"OnlyName1", [&] { return dev.findBy_HumanName_1(u"Sale_Open"); }, -10526},
      {"OnlyName2", [&] { return dev.findBy_HumanName_2(u"05_Sale_Open"); }, -10526},
      {"OnlyName3", [&] { return dev.findBy_HumanName_3(u"Close"); }, -10526},
      {"Numbers", [&] { return dev.find(48, 0, 0); }, -10527},
  };
  for (const Miss& m : misses) {
    SCOPED_TRACE(m.name);
    // Reset each time, so that the code checked below comes from this look-up and not from the one
    // before.
    errors.set_LastErrorCode(0);
    EXPECT_EQ(m.lookUp(), nullptr);
    EXPECT_EQ(errors.LastErrorCode(), m.code);
  }
}

TEST_F(CommandTable, TablesAndProperties) {
  dev.add_DDCommand(48, 0, 0);
  // Called twice to show that a delimiter already in the list is not added again.
  dev.add_DefaultDelimiters();
  dev.add_DefaultDelimiters();
  EXPECT_EQ(dev.delimitersList.items(), std::vector<std::u16string>{u","});  // Type1 until set otherwise
  // The new format adds its TAB behind the comma, which stays in the list.
  dev.set_PacketFormat(TPacketFormat::protocol_Type2);
  dev.add_DefaultDelimiters();
  EXPECT_EQ(dev.delimitersList.items(), (std::vector<std::u16string>{u",", u"\t"}));

  EXPECT_TRUE(dev.add_PCR(u"000021003", u"Paper", TOstrel_ItIsType::st_StatusBit, TMayUseAfter::mua_Always,
                          TRWType::rwt_ReadOnly, TPacValueType::pvt_Boolean, u"0", 2, 3, u"1.1"));
  ASSERT_EQ(dev.dd().pcrs().Count(), 1);
  // The code is given as text with leading zeros: "000021003" reads as 21003.
  EXPECT_EQ(dev.dd().pcrs().Items(0).CodeInt(), 21003);
  EXPECT_EQ(dev.dd().pcrs().Items(0).SourceIndex_2(), 3);
  dev.clear_PCRs();
  EXPECT_TRUE(dev.dd().pcrs().empty());

  TProps& props = dev.OPOS().Props();
  // The counts are running totals over the cases, so each case shows which one of the three lists
  // has grown.
  struct Case {
    const char16_t* value;
    int ints, bools, texts;
  };
  // The text decides the list: digits make an integer, "true" and "FALSE" a boolean in either
  // letter case, and what fits neither, such as "12a" or the empty text, stays a string.
  const Case cases[] = {{u"12", 1, 0, 0}, {u"true", 1, 1, 0}, {u"FALSE", 1, 2, 0}, {u"12a", 1, 2, 1}, {u"", 1, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::toUtf8(c.value));
    EXPECT_TRUE(dev.opos_AddProperties(7, u"Prop", c.value, u"1.5", TMayUseAfter::mua_Open, TRWType::rwt_ReadWrite));
    EXPECT_EQ(props.iValues().Count(), c.ints);
    EXPECT_EQ(props.bValues().Count(), c.bools);
    EXPECT_EQ(props.sValues().Count(), c.texts);
  }
  EXPECT_EQ(props.iValues().Items(0).Value(), 12);
  EXPECT_EQ(props.iValues().Items(0).dCode(), 7);
  EXPECT_TRUE(props.bValues().Items(0).Value());
  EXPECT_FALSE(props.bValues().Items(1).Value());
  EXPECT_EQ(props.sValues().Items(0).Value(), u"12a");
  dev.oposProperties_Clear();
  EXPECT_TRUE(props.iValues().empty() && props.bValues().empty() && props.sValues().empty());
}

// A command described in the table, found by name or numbers and run against the device.
TEST(CommandTableExecute, FoundCommandRunsAgainstTheDevice) {
  DeviceRig rig(Transport::Pty, TPacketFormat::protocol_Type2);
  // Answers with error code 0 and an echo of the data up to the first TAB, so "Bread\t" comes back
  // as "got Bread".
  rig.sim().set_handler([](std::uint16_t, const std::string& data) -> sim::Reply {
    return sim::type2_fields(0, {"got " + data.substr(0, data.find('\t'))});
  });
  ASSERT_EQ(rig.open(), 0);
  TFiscalDevice& dev = rig.dev();
  // Group and name together make "Sale_Text", the name used to run it below; its numbers are 0x31,
  // variant 0 and version 0.
  ASSERT_TRUE(dev.add_DDCommand(0x31, u"Sale", u"Text", true));
  TCommandsItem& c = dev.dd().cmds().Items(0);
  // No list is named, so the row becomes an input.
  ASSERT_TRUE(dev.add_DDParam(
      &c, {.name = u"Text", .value = u"Bread", .minLength = 1, .maxLength = 32, .checks = {O::Presence}}));
  // Output rows are filled from the answer's fields in order. The error code is field 0, so its
  // row has to be added before Echo, which takes field 1.
  ASSERT_TRUE(dev.add_ErrorCode(&c));
  ASSERT_TRUE(dev.add_DDParam(&c, {.list = TParamCase::outputParam, .name = u"Echo", .maxLength = 64}));

  EXPECT_TRUE(dev.findAndExecute(u"Sale_Text"));
  EXPECT_EQ(rig.code(), 0);
  // The value is followed by its row's delimiter, a TAB although none was given.
  EXPECT_EQ(rig.sim().last_frame()->data, "Bread\t");
  EXPECT_EQ(c.oParams().Items(0).Value(), u"0");
  EXPECT_EQ(c.oParams().Items(1).Value(), u"got Bread");

  // The row keeps its value between runs, so changing it here is enough for the next run to send
  // "Milk".
  c.iParams().Items(0).set_Value(u"Milk");
  EXPECT_TRUE(dev.findAndExecute(0x31, 0, 0));
  EXPECT_EQ(c.oParams().Items(1).Value(), u"got Milk");

  // Remembered to show that a failed look-up ends the call before a frame goes out.
  const std::size_t frames = rig.sim().frame_count();
  EXPECT_FALSE(dev.findAndExecute(u"Sale_Close"));
  EXPECT_EQ(rig.code(), -10526);
  EXPECT_FALSE(dev.findAndExecute(0x31, 1, 0));
  EXPECT_EQ(rig.code(), -10527);
  EXPECT_EQ(rig.sim().frame_count(), frames);
}

// Without an error container nothing runs and nothing is reported.
TEST(CommandTableExecute, WithoutErrorContainerNothingRuns) {
  TFiscalDevice dev;
  dev.add_DDCommand(48, 0, 0);
  // The command is in the table, so this false does not come from a failed look-up.
  EXPECT_FALSE(dev.findAndExecute(48, 0, 0));
  // A miss cannot leave its code anywhere here; the null result is the only sign of it.
  EXPECT_EQ(dev.find(49, 0, 0), nullptr);
}

}  // namespace
}  // namespace varnik::device::testing
