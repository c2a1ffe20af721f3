/*
 * Checks the UTF-16 string list as a growable sequence: lookup that ignores letter case, edits by
 * index, range checks, and the change between items and one text. Each test builds its own lists,
 * so no state passes between them. Joining ends each item with CR LF, the last one too, while
 * splitting takes CR, LF or the pair as one break.
 */
#include "platform/string_list.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace varnik::platform {
namespace {

TEST(StringList, IndexOfIgnoresCaseOfLetters) {
  StringList list{u"Alpha", u"\u0416ena", u"", u"alpha"};
  EXPECT_EQ(list.IndexOf(u"ALPHA"), 0);  // the first of equal items
  // Case folding goes past ASCII: U+0436 is the small form of the stored U+0416.
  EXPECT_EQ(list.IndexOf(u"\u0436ENA"), 1);
  EXPECT_EQ(list.IndexOf(u""), 2);
  EXPECT_EQ(list.IndexOf(u"alph"), -1);
  EXPECT_TRUE(list.contains(u"aLpHa"));
}

TEST(StringList, AddInsertDeleteClear) {
  StringList list;
  EXPECT_EQ(list.Add(u"b"), 0);
  EXPECT_EQ(list.Add(u"d"), 1);
  list.Insert(0, u"a");
  list.Insert(2, u"c");
  // An index equal to Count() appends; one beyond it throws.
  list.Insert(list.Count(), u"e");
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list.Text(), u"a\r\nb\r\nc\r\nd\r\ne\r\n");
  list.Delete(1);
  list[0] = std::u16string(u"A");
  EXPECT_EQ(list.Text(), u"A\r\nc\r\nd\r\ne\r\n");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Text(), u"");
}

TEST(StringList, IndexOutsideTheListThrows) {
  StringList list{u"a"};
  EXPECT_THROW(list[1], std::out_of_range);
  EXPECT_THROW(list[-1], std::out_of_range);
  EXPECT_THROW(list.Delete(1), std::out_of_range);
  EXPECT_THROW(list.Insert(2, u"x"), std::out_of_range);
  EXPECT_EQ(list.Count(), 1);
}

TEST(StringList, SetTextSplitsAtEveryKindOfLineBreak) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\nb\nc\rd", {u"a", u"b", u"c", u"d"}},
      {u"a\r\n", {u"a"}},
      {u"\r\n\r\nx", {u"", u"", u"x"}},
      {u"a\n\r\nb", {u"a", u"", u"b"}},
  };
  for (const Case& c : cases) {
    StringList list{u"old"};
    list.set_Text(c.text);
    EXPECT_EQ(list.items(), c.lines);
  }
}

}  // namespace
}  // namespace varnik::platform
