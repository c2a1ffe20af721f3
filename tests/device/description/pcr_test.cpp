// PCR records and the custom code page 16.
#include <gtest/gtest.h>

#include <string>

#include "device/description/pcr.hpp"
#include "platform/code_page.hpp"
#include "platform/component.hpp"

namespace varnik::device {
namespace {

TEST(PcrTest, SetValuesDerivesTheNumericCode) {
  struct Case {
    std::u16string code;
    std::int32_t codeInt;
  };
  // Leading zeros are dropped, so "000021003" gives 21003, and a minus sign is accepted. Text that
  // is not wholly a number gives -1, as do the empty text, a leading space and 2147483648, which
  // is one above the largest 32-bit signed value.
  for (const Case& c : {Case{u"000021003", 21003}, Case{u"21A", -1}, Case{u"", -1}, Case{u"-7", -7},
                        Case{u"2147483648", -1}, Case{u" 5", -1}}) {
    TPCR list;
    TPCRItem& item = list.Add();
    // set_PCRValues has no argument for this value, so it is set first to show that the call
    // leaves it alone.
    item.set_ValueForTrue(u"Y");
    ASSERT_TRUE(item.set_PCRValues(c.code, u"Paper", TOstrel_ItIsType::st_StatusBit, TMayUseAfter::mua_Open,
                                   TRWType::rwt_ReadWrite, TPacValueType::pvt_Boolean, u"0", 2, 5, u"2.0"));
    // Narrowing each char16_t to char for the failure message works because the codes here are
    // plain ASCII.
    EXPECT_EQ(item.CodeInt(), c.codeInt) << std::string(c.code.begin(), c.code.end());
    EXPECT_EQ(item.CodeTxt(), c.code);
    EXPECT_EQ(item.ValueForTrue(), u"Y");
    EXPECT_EQ(item.Name(), u"Paper");
    EXPECT_EQ(item.ItIs(), TOstrel_ItIsType::st_StatusBit);
    EXPECT_EQ(item.MayUseAfter(), TMayUseAfter::mua_Open);
    EXPECT_EQ(item.rwType(), TRWType::rwt_ReadWrite);
    EXPECT_EQ(item.ValueType(), TPacValueType::pvt_Boolean);
    EXPECT_EQ(item.SourceIndex_1(), 2);
    EXPECT_EQ(item.SourceIndex_2(), 5);
    EXPECT_EQ(item.Version(), u"2.0");
  }
}

TEST(PcrTest, DefaultsCopiesAndDisplayNames) {
  platform::Component owner;
  TPCR list(&owner);
  TPCRItem& a = list.Add();
  EXPECT_EQ(a.ValueForTrue(), u"1");
  EXPECT_EQ(a.CodeInt(), -1);
  EXPECT_EQ(a.Version(), u"1.0.0");
  EXPECT_EQ(a.MayUseAfter(), TMayUseAfter::mua_OpenClaimEnable);
  EXPECT_EQ(a.rwType(), TRWType::rwt_ReadOnly);
  EXPECT_EQ(a.owner(), &owner);
  a.set_PCRValues(u"12", u"A", TOstrel_ItIsType::st_oParam, TMayUseAfter::mua_Always, TRWType::rwt_ReadWrite,
                  TPacValueType::pvt_Integer, u"3", 1, 2, u"1.1");
  a.set_ValueForTrue(u"T");

  list.Add();
  TPCRItem& third = list.Add();
  // The blank name is filled in at index 2, giving "Item2". Deleting item 1 moves the record to
  // index 1, but the stored name does not follow.
  third.set_Name(u" ");
  EXPECT_EQ(third.DisplayName(), u"Item2");
  list.Delete(1);
  EXPECT_EQ(third.Index(), 1);
  EXPECT_EQ(third.DisplayName(), u"Item2");  // kept once given

  TPCR copy;
  copy.Add().Assign(a);
  TPCRItem& c = copy.Items(0);
  EXPECT_EQ(c.Name(), u"A");
  EXPECT_EQ(c.CodeInt(), 12);
  // This value has its own setter, so the check covers a field that a copy made only through
  // set_PCRValues would lose.
  EXPECT_EQ(c.ValueForTrue(), u"T");
  EXPECT_EQ(c.Value(), u"3");
  EXPECT_EQ(c.Version(), u"1.1");
  EXPECT_EQ(c.ItIs(), TOstrel_ItIsType::st_oParam);
}

TEST(CustomCodePageTest, GeorgianLettersTakeTheBytesOfLowerCaseCyrillicIn1251) {
  // The 33 letters: U+10D0..U+10EF and U+10F0.
  std::u16string georgian;
  // The run holds 33 code points, 0x10D0 to 0x10F0 inclusive.
  for (char16_t c = 0x10D0; c <= 0x10F0; ++c) georgian += c;
  const std::u16string mixed = u"Aa1 " + georgian + u"\u0410\u0450\u10CF\u10F1";

  const std::u16string toDevice = convert_ToCCP16(mixed, 16);
  std::string expected = "Aa1 ";
  // The first 32 letters fall on 0xE0 to 0xFF in order: U+10D0 gives 0xE0 and U+10EF gives 0xFF.
  // The last letter, U+10F0, breaks the run because lower-case io lies at 0xB8 in 1251.
  for (int k = 0; k < 32; ++k) expected += static_cast<char>(0xE0 + k);
  expected += '\xB8';   // lower-case io
  expected += "\xC0?";  // upper-case A stays; U+0450 is not in 1251
  expected += "??";     // the neighbours of the Georgian run pass unchanged
  EXPECT_EQ(platform::CodePage::encode(toDevice, 1251), expected);

  // Back from the device.
  const std::u16string fromDevice = convert_FromCCP16(platform::CodePage::decode(expected.substr(0, 37), 1251), 16);
  // Only the first 37 bytes were decoded: 4 for "Aa1 ", 32 for the run and 1 for io. The tail is
  // left out because its question marks no longer tell which characters they replaced.
  EXPECT_EQ(fromDevice, u"Aa1 " + georgian);
  // Without the trip through bytes the conversion reverses fully, as the mixed text has no
  // lower-case Cyrillic from the mapped set, which would come back as Georgian.
  EXPECT_EQ(convert_FromCCP16(toDevice, 16), mixed);
}

TEST(CustomCodePageTest, OtherCodesLeaveTheTextUnchanged) {
  const std::u16string text = u"\u10D0\u0430x";
  // Only code 16 switches the mapping on; both neighbours and the negative value must pass the
  // text through.
  for (int code : {0, 15, 17, -16}) {
    EXPECT_EQ(convert_ToCCP16(text, code), text);
    EXPECT_EQ(convert_FromCCP16(text, code), text);
  }
  EXPECT_EQ(convert_FromCCP16(u"\u0430\u0451", 16), u"\u10D0\u10F0");
}

}  // namespace
}  // namespace varnik::device
