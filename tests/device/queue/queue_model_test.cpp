// The queue's data: settings and their bounds, identifiers, times, named values, copies,
// display names, the check of a script item's input, and links to other components.
#include <gtest/gtest.h>

#include <set>

#include "queue_host.hpp"

namespace varnik::device::testing {
namespace {

using namespace common::result_codes;
using S = TTQItemStatus;

TEST(QueueModel, SettingsAreKeptWithinTheirBounds) {
  struct Case {
    std::int32_t given, threshold, global, limit;
  };
  const Case cases[] = {
      {-5, 1, 1, 8},
      {0, 1, 1, 8},
      {3, 3, 3, 8},
      {7, 7, 7, 8},
      {200, 200, 200, 200},
      {600, 600, 600, 600},
      {1000, 600, 1000, 1000},
      {2000, 600, 1440, 1000},
      {5000, 600, 1440, 1000},
  };
  for (const Case& c : cases) {
    TAutoDelete autoDelete;
    autoDelete.set_Threshold(c.given);
    autoDelete.set_GlobalThreshold(c.given);
    TErrorsList errors(nullptr);
    errors.set_Limit(c.given);
    EXPECT_EQ(autoDelete.Threshold(), c.threshold) << c.given;
    EXPECT_EQ(autoDelete.GlobalThreshold(), c.global) << c.given;
    EXPECT_EQ(errors.Limit(), c.limit) << c.given;
  }
  const TAutoDelete defaults;
  EXPECT_TRUE(defaults.Active());
  EXPECT_EQ(defaults.Threshold(), 7);
  EXPECT_EQ(defaults.GlobalThreshold(), 1440);
  const TErrorsList errors(nullptr);
  EXPECT_TRUE(errors.Active());
  EXPECT_EQ(errors.Limit(), 200);
}

TEST(QueueModel, IdentifiersAreFreshUpperCaseDigestsThroughout) {
  QueueHost host;
  std::set<std::u16string> seen;
  auto check = [&](const std::u16string& id) {
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of(u"0123456789ABCDEF"), std::u16string::npos) << platform::toUtf8(id);
    EXPECT_TRUE(seen.insert(id).second) << "repeated " << platform::toUtf8(id);
  };
  for (int i = 0; i < 50; ++i) {
    const std::u16string id = host.transaction({u"48", u"49"});
    check(id);
    check(host.item(id, 0).ID());
    check(host.item(id, 1).ID());
    host.queue.execute_Transaction(u"none");  // an error record
  }
  for (int i = 0; i < host.queue.LastErrors().Count(); ++i) check(host.queue.LastErrors().List().Items(i).ID);
}

TEST(QueueModel, NamedValuesOfNewHeadersAndItems) {
  ShiftedClock clock;
  QueueHost host;
  host.queue.AutoDelete().set_Threshold(10);
  std::u16string first, id, item;
  host.queue.add_Transaction(first);
  host.queue.add_Transaction(id);
  host.queue.add_ScriptItem(id, item);
  const std::u16string created = clock.at(0).text();
  struct Value {
    const char16_t* name;
    std::u16string value;
  };
  const Value header[] = {
      {u"ID", id},
      {u"cdt", created},
      {u"EDT", clock.at(10).text()},
      {u"TxtStatus", u"Unprepared."},
      {u"INTSTATUS", u"0"},
      {u"STOPONFIRSTERROR", u"TRUE"},
      {u"SCRIPTTYPE", u"1"},
      {u"SCRIPTCOUNT", u"1"},
      {u"INDEX", u"1"},
  };
  for (const Value& v : header) EXPECT_EQ(host.headerValue(id, v.name), v.value) << platform::toUtf8(v.name);
  const Value script[] = {
      {u"ID", item},
      {u"INPUT", u""},
      {u"OUTPUT", u""},
      {u"SB0", u"0"},
      {u"sb7", u"0"},
      {u"CDT", created},
      {u"EDT", clock.at(60).text()},
      {u"TXTSTATUS", u"Unprepared."},
      {u"INTSTATUS", u"0"},
  };
  for (const Value& v : script) EXPECT_EQ(host.itemValue(id, 0, v.name), v.value) << platform::toUtf8(v.name);

  host.header(id).set_StopOnFirstError(false);
  host.header(id).set_ScriptType(TScriptType::st_ScriptEngine);
  EXPECT_EQ(host.headerValue(id, u"STOPONFIRSTERROR"), u"FALSE");
  EXPECT_EQ(host.headerValue(id, u"SCRIPTTYPE"), u"0");
}

TEST(QueueModel, StatusTextsAndNumbers) {
  EXPECT_EQ(statusNumber(S::sis_NotExecutedScript), u"10");
  EXPECT_EQ(statusText(S::sis_Executing), u"Executing...");
  EXPECT_EQ(statusText(S::sis_WrongAnswer), u"Wrong answer from the device. The answer is not by the device protocol.");
  for (int i = 0; i <= 10; ++i) {
    EXPECT_EQ(statusNumber(static_cast<S>(i)), platform::intToStr(i));
    EXPECT_FALSE(statusText(static_cast<S>(i)).empty());
  }
}

TEST(QueueModel, HeaderWithoutQueueCopiesAndDisplayNames) {
  ShiftedClock clock;
  QueueHost host;
  const std::u16string id = host.transaction({u"48,a", u"49,b"}, false);
  THeadersItem& source = host.header(id);
  source.set_ScriptType(TScriptType::st_ScriptEngine);
  source.set_ItemStatus(S::sis_Executed);

  TScriptHeadersList alone(nullptr);
  THeadersItem& copy = alone.Add();
  EXPECT_EQ(copy.ID(), u"");
  EXPECT_EQ(copy.eDateTime(), clock.at(60));  // no queue: 60 minutes
  copy.Assign(source);
  EXPECT_EQ(copy.ID(), id);
  EXPECT_FALSE(copy.StopOnFirstError());
  EXPECT_EQ(copy.ScriptType(), TScriptType::st_ScriptEngine);
  EXPECT_EQ(copy.Status(), S::sis_UnPrepared);
  ASSERT_EQ(copy.Script().Count(), 2);
  EXPECT_EQ(copy.Script().Items(1).ID(), source.Script().Items(1).ID());
  EXPECT_EQ(copy.Script().Items(1).iString(), u"49,b");
  // Items outside a queue cannot be prepared or run.
  EXPECT_EQ(copy.Script().Items(0).Prepare(), kGeneral);
  EXPECT_EQ(copy.Execute(), kGeneral);

  EXPECT_EQ(copy.DisplayName(), u"HeadersItem0");
  EXPECT_EQ(source.Script().Items(1).DisplayName(), u"ScriptItem1");
  host.queue.execute_Transaction(u"none");
  EXPECT_EQ(host.queue.LastErrors().List().Items(0).DisplayName(), u"Item0");
}

TEST(QueueModel, PreparationChecksTheCommandNumber) {
  struct Case {
    const char16_t* input;
    std::int32_t code;
  };
  const Case cases[] = {
      {u"48", 0},
      {u" 48 ,data", 0},
      {u"65535,x", 0},
      {u"0,x", kWrongItemInput},
      {u",x", kWrongItemInput},
      {u"   ", kWrongItemInput},
      {u"-1", kWrongItemInput},
      {u"4a,x", kWrongItemInput},
      {u"65536,x", kWrongItemInput},  // no 16-bit command
  };
  QueueHost host;
  for (const Case& c : cases) {
    const std::u16string id = host.transaction({c.input});
    TScriptItem& item = host.item(id, 0);
    EXPECT_EQ(item.Prepare(), c.code) << platform::toUtf8(c.input);
    EXPECT_EQ(host.code(), c.code);
    EXPECT_EQ(item.Status(), c.code == 0 ? S::sis_WaitingForExecution : S::sis_UnPrepared);
  }
}

TEST(QueueModel, InputChangedAfterPreparationIsCheckedAgainWhenRun) {
  QueueHost host;
  const std::u16string id = host.transaction({u"48,a"});
  ASSERT_EQ(host.header(id).Prepare(), 0);
  ASSERT_EQ(host.queue.set_ScriptItem_Value(id, host.item(id, 0).ID(), u"INPUT", u"70000,a"), 0);
  EXPECT_EQ(host.queue.execute_Transaction(id), kWrongItemInput);
  EXPECT_EQ(host.rig.sim().executions(48), 0u);
}

TEST(QueueModel, LinksAreClearedWhenTheComponentsGo) {
  QueueHost host;
  std::u16string id;
  {
    TFD_Sniffer sniffer;
    host.queue.set_Sniffer(&sniffer);
    EXPECT_EQ(host.queue.add_Transaction(id), 0);
  }
  EXPECT_EQ(host.queue.Sniffer(), nullptr);
  EXPECT_EQ(host.queue.add_Transaction(id), kGeneral);
  // The device component needs its own components as well.
  host.queue.set_Sniffer(&host.sniffer);
  host.rig.dev().set_Misc(nullptr);
  EXPECT_EQ(host.queue.add_Transaction(id), kGeneral);
  EXPECT_EQ(id, u"");
}

}  // namespace
}  // namespace varnik::device::testing
