// The member adapter's one precondition: while an object's membersReady() is false its queued
// members do not run and answer with their rows' fallbacks (or zero values); immediate
// members run whatever it says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation/member_table.hpp"
#include "platform/automation/object.hpp"
#include "platform/automation/recording_host.hpp"

namespace varnik::platform::automation {
namespace {

// Counts the runs of its members, so that a test sees whether a body ran and need not infer it
// from the answer alone.
class Probe : public AutomationObject {
 public:
  explicit Probe(ObjectHost& host) : AutomationObject(host) {}

  // The fallbacks differ from what the bodies return, 4999 against 1 for port, so an answer shows
  // which of the two it came from. The getter of count names no fallback and answers 0 when it
  // does not run.
  static const Interface& table() {
    static const Interface t{
        "IProbe",
        "{00000000-0000-0000-0000-000000000001}",
        {
            method<&Probe::open>("open", 1, {}, -1),
            method<&Probe::echo>("echo", 2, {"text", "copy"}, -2),
            propertyGet<&Probe::port>("port", 3, 4999),
            propertyGet<&Probe::name>("name", 4, u"none"),
            propertyGet<&Probe::count>("count", 5),
            propertyPut<&Probe::put_count>("count", 5),
            method<&Probe::cancel>("cancel", 6, {}, Dispatch::Immediate),
        },
    };
    return t;
  }
  const Interface& dispatchInterface() const override { return table(); }
  bool membersReady() const override { return ready; }

  std::int32_t open() { return ++runs, 0; }
  // The non-const reference makes copy an in/out argument: it arrives with the caller's value and
  // is answered after the return value.
  std::int32_t echo(std::u16string text, std::u16string& copy) {
    ++runs;
    copy = text;
    return 7;
  }
  std::int32_t port() { return ++runs, 1; }
  std::u16string name() { return ++runs, u"probe"; }
  std::int32_t count() { return ++runs, 3; }
  void put_count(std::int32_t) { ++runs; }
  void cancel() { ++cancels; }

  bool ready = true;
  int runs = 0;
  // Kept apart from runs, which counts the queued members only.
  int cancels = 0;
};

// The expected lists hold the return value first, then the in/out arguments; a member without
// either answers with an empty list.
struct Case {
  const char* member;
  std::vector<Value> in;
  std::vector<Value> whenReady;
  std::vector<Value> whenNotReady;
};

const Case kCases[] = {
    {"open", {}, {std::int32_t{0}}, {std::int32_t{-1}}},
    // An in/out argument of a member that does not run comes back as it was given.
    {"echo",
     {std::u16string(u"a"), std::u16string(u"b")},
     {std::int32_t{7}, std::u16string(u"a")},
     {std::int32_t{-2}, std::u16string(u"b")}},
    {"port", {}, {std::int32_t{1}}, {std::int32_t{4999}}},
    {"name", {}, {std::u16string(u"probe")}, {std::u16string(u"none")}},
    {"count", {}, {std::int32_t{3}}, {std::int32_t{0}}},
    {"put_count", {std::int32_t{5}}, {}, {}},
};

TEST(MemberPrecondition, QueuedMembersRunOnlyWhileTheObjectIsReady) {
  RecordingHost host;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.member);
    for (const bool ready : {true, false}) {
      // A new probe for each turn keeps runs at zero before the call, so it counts that call
      // alone.
      Probe probe(host);
      probe.ready = ready;
      EXPECT_EQ(call(probe, c.member, c.in).reply, ready ? c.whenReady : c.whenNotReady);
      // put_count answers nothing in both states, so for it this counter is the only evidence.
      EXPECT_EQ(probe.runs, ready ? 1 : 0);
    }
  }
}

TEST(MemberPrecondition, ImmediateMembersRunWhateverItSays) {
  RecordingHost host;
  Probe probe(host);
  probe.ready = false;
  call(probe, "cancel");
  EXPECT_EQ(probe.cancels, 1);
}

}  // namespace
}  // namespace varnik::platform::automation
