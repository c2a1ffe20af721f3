// Collections of owned items: order, indexes, copies, bounds.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/collection.hpp"
#include "platform/component.hpp"

namespace varnik::platform {
namespace {

struct Named : CollectionItem {
  using CollectionItem::CollectionItem;
  std::u16string name;
  void Assign(const Named& source) { name = source.name; }
  std::u16string DisplayName() override { return nameOrIndexed(name, u"Item"); }
};

TEST(CollectionTest, ItemsKeepTheirOrderAndIndexes) {
  Component owner;
  Collection<Named> list(&owner);
  Named& b = list.Add();
  b.name = u"b";
  Named& a = list.Insert(0);
  a.name = u"a";
  list.Insert(2).name = u"c";
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(0).name, u"a");
  EXPECT_EQ(b.Index(), 1);
  EXPECT_EQ(b.owner(), &owner);
  list.Delete(0);
  EXPECT_EQ(b.Index(), 0);
  EXPECT_EQ(list.Items(1).name, u"c");

  Named alone(nullptr);
  EXPECT_EQ(alone.Index(), -1);
  EXPECT_EQ(alone.owner(), nullptr);
}

TEST(CollectionTest, IndexesOutsideTheListThrow) {
  Collection<Named> list;
  EXPECT_THROW(list.Items(0), std::out_of_range);
  EXPECT_THROW(list.Insert(1), std::out_of_range);
  EXPECT_THROW(list.Delete(-1), std::out_of_range);
  list.Add();
  EXPECT_THROW(list.Items(1), std::out_of_range);
  EXPECT_EQ(list.Count(), 1);
}

TEST(CollectionTest, AssignReplacesWithIndependentCopies) {
  Component owner;
  Collection<Named> source;
  source.Add().name = u"x";
  source.Add().name = u"y";
  Collection<Named> target(&owner);
  target.Add().name = u"old";
  target.Assign(source);
  source.Items(0).name = u"changed";
  ASSERT_EQ(target.Count(), 2);
  EXPECT_EQ(target.Items(0).name, u"x");
  EXPECT_EQ(target.Items(1).owner(), &owner);
  target.Assign(target);
  EXPECT_EQ(target.Count(), 2);

  Named value(nullptr);
  value.name = u"z";
  target.SetItem(1, value);
  EXPECT_EQ(target.Items(1).name, u"z");
}

TEST(CollectionTest, BlankNamesBecomeIndexed) {
  Collection<Named> list;
  list.Add();
  list.Add().name = u"\t ";
  EXPECT_EQ(list.Items(1).DisplayName(), u"Item1");
  EXPECT_EQ(list.Items(1).name, u"Item1");
  EXPECT_TRUE(CollectionItem::isBlank(u""));
  EXPECT_FALSE(CollectionItem::isBlank(u" a "));
}

}  // namespace
}  // namespace varnik::platform
