// Components, text conversion, format settings and the message loop.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <thread>

#include "platform/component.hpp"
#include "platform/format_settings.hpp"
#include "platform/message_loop.hpp"
#include "platform/text.hpp"

namespace varnik::platform {
namespace {

struct Linker : Component {
  using Component::Component;
  Component* link = nullptr;
  void setLink(Component* c) { setComponentLink(this, link, c); }
  void notification(Component* c, Operation op) override {
    if (op == Operation::Remove && c == link) link = nullptr;
  }
};

struct Counted : Component {
  Counted(Component* owner, int& deaths) : Component(owner), deaths_(deaths) {}
  ~Counted() override { ++deaths_; }
  int& deaths_;
};

TEST(Component, OwnerFreesItsChildrenAndLinksAreClearedOnRemoval) {
  int deaths = 0;
  auto* owner = new Component();
  Counted& a = owner->create<Counted>(deaths);
  owner->create<Counted>(deaths);
  owner->adopt(new Counted(owner, deaths));
  EXPECT_EQ(owner->components().size(), 3u);
  delete &a;  // a child freed early leaves its owner's list
  EXPECT_EQ(owner->components().size(), 2u);
  delete owner;
  EXPECT_EQ(deaths, 3);

  // Children held elsewhere (the stack, a unique_ptr) outlive their owner and are freed
  // once, by their holder; the owner only lets go of them.
  {
    auto held = std::make_unique<Component>();
    Counted onStack(held.get(), deaths);
    auto inPointer = std::make_unique<Counted>(held.get(), deaths);
    held.reset();
    EXPECT_EQ(onStack.owner(), nullptr);
    EXPECT_EQ(inPointer->owner(), nullptr);
    EXPECT_EQ(deaths, 3);
  }
  EXPECT_EQ(deaths, 5);
  // Only a child of this owner can be adopted.
  Component other;
  Counted stranger(nullptr, deaths);
  other.adopt(&stranger);

  Linker holder;
  {
    Component target;
    holder.setLink(&target);
    EXPECT_EQ(holder.link, &target);
  }
  EXPECT_EQ(holder.link, nullptr);
  // The observer going first unregisters itself: the target's later death is harmless.
  auto* target = new Component();
  {
    Linker shortLived;
    shortLived.setLink(target);
  }
  delete target;
}

TEST(Text, Utf8RoundTripAndCase) {
  const std::u16string samples[] = {u"", u"abc", u"Грешка", u"ąęłńóśźż ș ț", u"\U0001F600", u"\u10D0"};
  for (const auto& s : samples) EXPECT_EQ(fromUtf8(toUtf8(s)), s);
  EXPECT_EQ(fromUtf8("\xff\x41"),
            u"\uFFFD"
            u"A");
  EXPECT_EQ(toUpper(u"abcяżșé"), u"ABCЯŻȘÉ");
  EXPECT_EQ(toLower(u"ABCЯŻȘÉЁ"), u"abcяżșéё");
  EXPECT_TRUE(sameText(u"Секция", u"СЕКЦИЯ"));
  EXPECT_FALSE(sameTextAscii(u"Секция", u"СЕКЦИЯ"));
  EXPECT_TRUE(sameTextAscii(u"Key", u"KEY"));
  EXPECT_EQ(intToStr(LLONG_MIN), u"-9223372036854775808");
  EXPECT_EQ(intToStr(0), u"0");
}

TEST(FormatSettings, DateTimeTokens) {
  LocalDateTime d;
  d.year = 2026;
  d.month = 3;
  d.day = 4;
  d.hour = 5;
  d.minute = 6;
  d.second = 7;
  d.millisecond = 8;
  struct {
    const char16_t* fmt;
    const char16_t* out;
  } cases[] = {
      {u"dd.mm.yyyy", u"04.03.2026"},
      {u"hh:mm:ss", u"05:06:07"},
      {u"d/m/yy", u"4.3.26"},
      {u"hh:nn:ss.zzz", u"05:06:07.008"},
      {u"yyyymmdd_hhnnss", u"20260304_050607"},
      {u"'at' hh", u"at 05"},
  };
  for (auto c : cases) EXPECT_EQ(formatDateTime(c.fmt, d), c.out) << toUtf8(c.fmt);
  EXPECT_EQ(dateTimeToStr(d), u"04.03.2026 05:06:07");
  FormatSettings other;
  other.DateSeparator = u'-';
  other.ShortDateFormat = u"yyyy/mm/dd";
  {
    ScopedFormatSettings scope(other);
    EXPECT_EQ(dateTimeToStr(d), u"2026-03-04 05:06:07");
  }
  EXPECT_EQ(dateTimeToStr(d), u"04.03.2026 05:06:07");
  EXPECT_EQ(dateTimeToStr(d, other), u"2026-03-04 05:06:07");
}

// Each thread starts from the process defaults and changes only its own settings.
TEST(FormatSettings, ThreadsStartFromTheDefaultsAndChangeOnlyTheirOwn) {
  const FormatSettings saved = defaultFormatSettings();
  FormatSettings comma = saved;
  comma.DecimalSeparator = u',';
  setDefaultFormatSettings(comma);
  EXPECT_EQ(formatSettings().DecimalSeparator, u',');
  char16_t seenByNewThread = 0, afterOwnChange = 0;
  std::thread([&] {
    seenByNewThread = formatSettings().DecimalSeparator;
    formatSettings().DecimalSeparator = u';';
    afterOwnChange = formatSettings().DecimalSeparator;
  }).join();
  EXPECT_EQ(seenByNewThread, u',');
  EXPECT_EQ(afterOwnChange, u';');
  EXPECT_EQ(formatSettings().DecimalSeparator, u',');
  formatSettings().DecimalSeparator = u'#';
  resetFormatSettings();
  EXPECT_EQ(formatSettings().DecimalSeparator, u',');
  setDefaultFormatSettings(saved);
}

TEST(MessageLoop, RunsPendingTasksReentrantlyAndQuits) {
  MessageLoop loop;
  std::vector<int> order;
  loop.post([&] {
    order.push_back(1);
    loop.post([&] { order.push_back(3); });
    loop.processMessages();  // nested: runs what was queued meanwhile
    order.push_back(4);
  });
  loop.post([&] { order.push_back(2); });
  loop.processMessages();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));

  installMessageLoop(&loop);
  int ran = 0;
  loop.post([&] { ++ran; });
  // The hook is the installing thread's: another thread's pump runs nothing of this loop.
  std::thread([] {
    EXPECT_EQ(installedMessageLoop(), nullptr);
    processMessages();
  }).join();
  EXPECT_EQ(ran, 0);
  processMessages();
  EXPECT_EQ(ran, 1);
  installMessageLoop(nullptr);
  loop.post([&] {
    ++ran;
    loop.quit();
  });
  loop.run();
  EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace varnik::platform
