// The look-up of an interface's members by bus name and its bus name, which come from an index
// made once per interface.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/automation/member_table.hpp"

namespace varnik::platform::automation {
namespace {

Member row(std::string name, std::int32_t dispid, MemberKind kind = MemberKind::Method) {
  Member m;
  m.name = std::move(name);
  m.dispid = dispid;
  m.kind = kind;
  return m;
}

Interface probe() {
  return Interface{"IProbe",
                   "{00000000-0000-0000-0000-000000000009}",
                   {row("value", 1, MemberKind::PropertyGet), row("value", 1, MemberKind::PropertyPut), row("zeta", 2),
                    row("alpha", 3), row("zeta", 4), row("put_alpha", 5)}};
}

// Every name finds the row that a search in row order finds first.
TEST(MemberTable, FindGivesTheFirstRowOfEachBusName) {
  const Interface iface = probe();
  const struct {
    const char* busName;
    std::int32_t dispid;  // 0: no row
    MemberKind kind;
  } cases[] = {
      {"value", 1, MemberKind::PropertyGet},
      {"put_value", 1, MemberKind::PropertyPut},
      {"zeta", 2, MemberKind::Method},
      {"alpha", 3, MemberKind::Method},
      {"put_alpha", 5, MemberKind::Method},
      {"", 0, {}},
      {"put_", 0, {}},
      {"Value", 0, {}},
      {"valu", 0, {}},
      {"zetaa", 0, {}},
  };
  for (const auto& c : cases) {
    const Member* m = iface.find(c.busName);
    if (c.dispid == 0) {
      EXPECT_EQ(m, nullptr) << c.busName;
      continue;
    }
    ASSERT_NE(m, nullptr) << c.busName;
    EXPECT_EQ(m->dispid, c.dispid) << c.busName;
    EXPECT_EQ(m->kind, c.kind) << c.busName;
    EXPECT_EQ(m->busName(), c.busName);
  }
  EXPECT_EQ(iface.busName(), "org.varnik.IProbe");
}

// A copy of an interface finds its own rows, even when the original was looked up before.
TEST(MemberTable, ACopyLooksUpItsOwnRows) {
  auto original = std::make_unique<Interface>(probe());
  ASSERT_NE(original->find("alpha"), nullptr);
  Interface copy = *original;
  original.reset();
  const Member* m = copy.find("alpha");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m, &copy.members[3]);
  EXPECT_EQ(copy.busName(), "org.varnik.IProbe");
}

// Threads that look up a fresh interface at once all find the same rows.
TEST(MemberTable, LookUpsFromSeveralThreadsAtOnceAgree) {
  const Interface iface = probe();
  const EventInterface events{"IProbeEvents", "{00000000-0000-0000-0000-00000000000A}", {{"Ping", 1, {}}}};
  std::vector<const Member*> found(8);
  std::vector<const std::string*> names(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < found.size(); ++i)
    threads.emplace_back([&, i] {
      found[i] = iface.find("put_value");
      names[i] = &events.busName();
    });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i], &iface.members[1]);
    EXPECT_EQ(names[i], names[0]);
  }
  EXPECT_EQ(*names[0], "org.varnik.IProbeEvents");
}

}  // namespace
}  // namespace varnik::platform::automation
