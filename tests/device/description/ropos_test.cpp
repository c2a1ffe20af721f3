// UnifiedPOS property lists: defaults, typed copies, display names, list copies.
#include <gtest/gtest.h>

#include "device/description/ropos.hpp"
#include "platform/component.hpp"

namespace varnik::device {
namespace {

TEST(RoposTest, NewItemsHaveTheirDefaults) {
  TROPOS opos;
  TIItem& i = opos.Props().iValues().Add();
  EXPECT_EQ(i.dCode(), -1);
  // Integer items start at -1 with an empty version, while string and Boolean items start at
  // version "1.0"; code that treats the three lists alike must allow for this.
  EXPECT_EQ(i.Value(), -1);
  EXPECT_EQ(i.Version(), u"");
  EXPECT_EQ(i.UseAfter(), TMayUseAfter::mua_OpenClaimEnable);
  EXPECT_EQ(i.Mutability(), TRWType::rwt_ReadOnly);
  EXPECT_EQ(opos.Props().sValues().Add().Version(), u"1.0");
  TBItem& b = opos.Props().bValues().Add();
  EXPECT_EQ(b.Version(), u"1.0");
  EXPECT_FALSE(b.Value());
  EXPECT_EQ(opos.Version(), u"1.0.0.0");
}

TEST(RoposTest, AssignAcrossTypesCopiesOnlyTheCommonPart) {
  platform::Component device;
  TROPOS opos(&device);
  TIItem& number = opos.Props().iValues().Add();
  ASSERT_TRUE(number.set_Item(7, u"CapJrnPresent", u"1.5", TMayUseAfter::mua_Open, TRWType::rwt_ReadWrite));
  ASSERT_TRUE(number.set_ItemValue(3));
  TSItem& text = opos.Props().sValues().Add();
  text.set_ItemValue(u"keep");
  // A string item takes the name, code, version, use rule and mutability from an integer item but
  // keeps its own value "keep", since the value types differ. Between two integer items, further
  // down, the value 3 is copied as well.
  text.Assign(number);
  EXPECT_EQ(text.Name(), u"CapJrnPresent");
  EXPECT_EQ(text.dCode(), 7);
  EXPECT_EQ(text.Version(), u"1.5");
  EXPECT_EQ(text.UseAfter(), TMayUseAfter::mua_Open);
  EXPECT_EQ(text.Mutability(), TRWType::rwt_ReadWrite);
  EXPECT_EQ(text.Value(), u"keep");
  // Assign leaves the owner as it was set when the item was added.
  EXPECT_EQ(text.owner(), &device);

  TIItem& same = opos.Props().iValues().Add();
  same.Assign(number);
  EXPECT_EQ(same.Value(), 3);
}

TEST(RoposTest, BlankNamesBecomeIndexedForGood) {
  TROPOS opos;
  TBItem& first = opos.Props().bValues().Add();
  // Asking for the display name of an unnamed item writes "Item0" into its name, so the order of
  // these two checks matters.
  EXPECT_EQ(first.DisplayName(), u"Item0");
  EXPECT_EQ(first.Name(), u"Item0");
  TSItem& named = opos.Props().sValues().Add();
  named.set_Name(u"DeviceName");
  EXPECT_EQ(named.DisplayName(), u"DeviceName");
}

TEST(RoposTest, CopiesOfTheListsAreIndependent) {
  TROPOS source;
  source.Props().iValues().Add().set_ItemValue(1);
  source.Props().sValues().Add().set_ItemValue(u"a");
  source.Props().bValues().Add().set_ItemValue(true);
  TROPOS target;
  // The target starts with two string items, so the later count of 1 proves that Assign replaces
  // the list and does not append to it.
  target.Props().sValues().Add();
  target.Props().sValues().Add();
  target.Assign(source);
  // This change comes after the copy, so the target must still read "a".
  source.Props().sValues().Items(0).set_Value(u"b");
  ASSERT_EQ(target.Props().sValues().Count(), 1);
  EXPECT_EQ(target.Props().sValues().Items(0).Value(), u"a");
  EXPECT_EQ(target.Props().iValues().Items(0).Value(), 1);
  EXPECT_TRUE(target.Props().bValues().Items(0).Value());
  // The copied properties still belong to the target, not to the source they came from.
  EXPECT_EQ(target.Props().owner(), &target);
}

}  // namespace
}  // namespace varnik::device
