// Parameter descriptions: defaults, look-up by name, display names and independent copies.
#include <gtest/gtest.h>

#include "device/description/params.hpp"
#include "platform/component.hpp"

namespace varnik::device {
namespace {

TEST(ParamsTest, NewDescriptionsHaveTheirDefaults) {
  platform::Component owner;
  TParamAttribute p(&owner);
  EXPECT_EQ(p.ValueType(), TParameterType::ptString);
  // A new parameter is checked for nothing until options are set, although its length limits
  // already hold 1 and 255.
  EXPECT_TRUE(p.CheckOptions().empty());
  EXPECT_EQ(p.MinLengthValue(), 1);
  EXPECT_EQ(p.MaxLengthValue(), 255);
  EXPECT_TRUE(p.CanBeGenerated());
  EXPECT_EQ(p.PedalData(), TPedalOutputCase::noIndirectPedalData);
  // The owner given to the parameter is handed on to the list it contains; the items below pass it
  // to their delimiter and properties in the same way.
  EXPECT_EQ(p.EnumeratedValues().owner(), &owner);

  TDelimiterAttribute d(&owner);
  EXPECT_EQ(d.DelimiterType(), TDelimiterType::Character);
  EXPECT_EQ(d.RelativePosition(), TDelimiterPositionStyle::AfterParameter);
  EXPECT_EQ(d.Position(), -1);
  EXPECT_EQ(d.Length(), 1);
  EXPECT_TRUE(d.Value().empty());

  TIOParameters list(&owner);
  TIOItem& item = list.Add();
  EXPECT_EQ(item.Length(), 0);
  EXPECT_EQ(item.Delimiter().owner(), &owner);
  EXPECT_EQ(item.Properties().owner(), &owner);
}

TEST(ParamsTest, CheckOptionsAreOneByteWithABitPerOption) {
  TCheckOptions s{TCheckParamOption::Presence, TCheckParamOption::EnumeratedList};
  // The two options sit in bits 0 and 6: 0x01 + 0x40 = 0x41. The bit positions have to stay fixed
  // for a byte made earlier to decode to the same set.
  EXPECT_EQ(s.toByte(), 0x41);
  EXPECT_TRUE(TCheckOptions::fromByte(0x41) == s);
  EXPECT_TRUE(s.contains(TCheckParamOption::EnumeratedList));
  EXPECT_FALSE(s.contains(TCheckParamOption::ParamType));
}

TEST(ParamsTest, FindReturnsTheFirstExactMatch) {
  TIOParameters list;
  EXPECT_EQ(list.find(u"a"), nullptr);
  // The reference is used after a second Add, so growing the list must not move the items it
  // already holds.
  TIOItem& first = list.Add();
  first.set_Name(u"Sum");
  list.Add().set_Name(u"Sum");
  // Both items have the same name, so the address is compared to prove that the earlier one wins.
  EXPECT_EQ(list.find(u"Sum"), &first);
  // The match is on the whole name and is case-sensitive: neither "sum" nor "Su" finds "Sum".
  EXPECT_EQ(list.find(u"sum"), nullptr);
  EXPECT_EQ(list.find(u"Su"), nullptr);
}

TEST(ParamsTest, DisplayNames) {
  TIOParameters list;
  list.Add().set_Name(u"Sum");
  TIOItem& blank = list.Add();
  blank.set_Name(u"  ");
  EXPECT_EQ(list.Items(0).DisplayName(), u"Sum");
  // DisplayName is not a plain read: for a blank name it builds "Item" plus the zero-based index
  // and stores it, as the Name() check after it shows.
  EXPECT_EQ(blank.DisplayName(), u"Item1");
  EXPECT_EQ(blank.Name(), u"Item1");

  TEnumeratedValues values;
  values.Add().set_Value(u"A");
  // An enumerated value has its display name built from the index, not from its text, and the text
  // stays as it was.
  EXPECT_EQ(values.Items(0).DisplayName(), u"Item0");
  EXPECT_EQ(values.Items(0).Value(), u"A");
  TAdditionalDelimiters delimiters;
  delimiters.Add();
  delimiters.Add().set_Value(u";");
  EXPECT_EQ(delimiters.Items(1).DisplayName(), u"Item1");
}

TEST(ParamsTest, AssignedParametersStayIndependent) {
  platform::Component owner;
  TIOParameters list(&owner);
  TIOItem& source = list.Add();
  source.set_Name(u"Price");
  source.set_Value(u"1.00");
  source.set_Length(6);
  source.Delimiter().set_Value(u";");
  source.Delimiter().set_DelimiterType(TDelimiterType::SomeText);
  source.Delimiter().set_Position(4);
  source.Properties().set_ValueType(TParameterType::ptRealForCurrency);
  source.Properties().set_CheckOptions({TCheckParamOption::ParamType});
  source.Properties().set_UpperLimitValue(u"9.99");
  source.Properties().EnumeratedValues().Add().set_Value(u"1.00");

  TIOItem& target = list.Add();
  target.Assign(source);
  // The source is changed at three depths after the copy: in its delimiter, in a list item inside
  // its properties and in the properties themselves. A copy that shared one of these objects would
  // show the new value in the checks below.
  source.Delimiter().set_Value(u"|");
  source.Properties().EnumeratedValues().Items(0).set_Value(u"2.00");
  source.Properties().set_UpperLimitValue(u"1");

  EXPECT_EQ(target.Name(), u"Price");
  EXPECT_EQ(target.Value(), u"1.00");
  EXPECT_EQ(target.Length(), 6);
  EXPECT_EQ(target.Delimiter().Value(), u";");
  EXPECT_EQ(target.Delimiter().DelimiterType(), TDelimiterType::SomeText);
  EXPECT_EQ(target.Delimiter().Position(), 4);
  EXPECT_EQ(target.Properties().ValueType(), TParameterType::ptRealForCurrency);
  EXPECT_EQ(target.Properties().UpperLimitValue(), u"9.99");
  EXPECT_EQ(target.Properties().EnumeratedValues().Items(0).Value(), u"1.00");

  // The setters copy too: the owned objects are never shared.
  TDelimiterAttribute other(&owner);
  other.set_Value(u"#");
  target.set_Delimiter(other);
  other.set_Value(u"$");
  EXPECT_EQ(target.Delimiter().Value(), u"#");
  EXPECT_EQ(target.Delimiter().owner(), &owner);
}

}  // namespace
}  // namespace varnik::device
