// Scripts against the device simulator over a pseudo-terminal, in the second packet format:
// a receipt sold in a counted loop, stopping at a failing device row, command numbers,
// variable input, the clock rows, answers kept in variables, and a cancel from another
// thread while a script loops.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "device/core/device_rig.hpp"
#include "platform/clock.hpp"
#include "script_rig.hpp"

namespace varnik::device::testing {
namespace {

constexpr int kScriptComPort = 57;  // VARNIK_COM57 names this file's pseudo-terminal

// What the simulated device received.
struct Received {
  std::uint16_t command;
  std::string data;
  bool operator==(const Received&) const = default;
};

class ScriptDevice : public ::testing::Test {
 protected:
  ScriptDevice() : device(Transport::Pty, TPacketFormat::protocol_Type2, kScriptComPort) {
    device.dev().add_DefaultDelimiters();
    script.engine.set_fiscalDevice(&device.dev());
    device.sim().set_handler([this](std::uint16_t cmd, const std::string& data) -> sim::Reply {
      std::lock_guard<std::mutex> lock(mutex_);
      if (cmd != TFiscalDevice::kStatusCommand) received_.push_back({cmd, data});
      if (answer_) return answer_(cmd, data, received_.size());
      return sim::type2_fields(0, {"OK"});
    });
  }
  void SetUp() override { ASSERT_EQ(device.open(), 0); }
  ~ScriptDevice() override { device.sim().set_handler(nullptr); }

  std::vector<Received> received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  std::vector<std::int32_t> rowIndexes() const {
    std::vector<std::int32_t> rows;
    for (const DeviceRow& r : script.deviceRows) rows.push_back(r.row);
    return rows;
  }

  using Answer = std::function<sim::Reply(std::uint16_t, const std::string&, std::size_t n)>;
  // The answer to the n-th command received (the status command not counted).
  void answer(Answer a) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = std::move(a);
  }

  DeviceRig device;
  ScriptRig script;

 private:
  std::mutex mutex_;
  Answer answer_;
  std::vector<Received> received_;
};

constexpr const char16_t* kReceipt =
    u"; one receipt, three sales\n"
    u"48,1[tab]0000[tab]1[tab]\n"
    u"var:string:item:Bread[tab]1[tab]1.00[tab]\n"
    u"*sale,3\n"
    u"49{item}\n"
    u":sale\n"
    u"53,0[tab]3.00[tab]\n"
    u"56";

TEST_F(ScriptDevice, ReceiptSoldInACountedLoop) {
  ASSERT_TRUE(script.run(kReceipt));
  EXPECT_EQ(script.engine.engineStatus(), TEngineStatus::es_SuccesfullyFinished);
  EXPECT_EQ(script.code(), 0);
  const std::vector<Received> expected = {{48, "1\t0000\t1\t"},     {49, "Bread\t1\t1.00\t"}, {49, "Bread\t1\t1.00\t"},
                                          {49, "Bread\t1\t1.00\t"}, {53, "0\t3.00\t"},        {56, ""}};
  EXPECT_EQ(received(), expected);
  EXPECT_EQ(device.sim().executed_commands().front(), TFiscalDevice::kStatusCommand);
  EXPECT_EQ(rowIndexes(), (std::vector<std::int32_t>{1, 4, 4, 4, 6, 7}));
  for (const DeviceRow& r : script.deviceRows) {
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.output, u"0\tOK");
  }
  EXPECT_EQ(script.deviceRows[1].input, u"Bread\t1\t1.00\t");
  EXPECT_EQ(script.engine.last_Output(), u"0\tOK");
}

TEST_F(ScriptDevice, StopOnErrorStopsAtTheFailingRow) {
  answer([](std::uint16_t cmd, const std::string&, std::size_t n) {
    return cmd == 49 && n == 3 ? sim::type2_fields(-111) : sim::type2_fields(0);
  });
  EXPECT_FALSE(script.run(kReceipt));
  EXPECT_EQ(script.engine.engineStatus(), TEngineStatus::es_StopOnError);
  EXPECT_EQ(script.engine.currentIndex(), 4);
  EXPECT_EQ(script.code(), -111);
  EXPECT_EQ(received().size(), 3u);  // nothing after the failing sale
  ASSERT_EQ(script.deviceRows.size(), 3u);
  EXPECT_EQ(script.deviceRows.back().code, -111);
  EXPECT_EQ(script.afterIndex, 4);
  EXPECT_EQ(script.afterRow, u"49{item}");
}

// Switched off, a failing command does not stop the run; the run still fails, with the
// code of the last command that failed, and succeeds only when every row did.
TEST_F(ScriptDevice, WithoutStopOnErrorTheRunGoesOnPastAFailingCommand) {
  struct Case {
    const char* name;
    std::u16string script;
    std::map<std::size_t, int> failing;  // the n-th command received and its device code
    std::int32_t code;
    std::size_t sent;
  };
  const std::u16string off = u"stop_after_error:false\n";
  const Case cases[] = {
      {"MiddleOfAReceipt", off + kReceipt, {{3, -111}}, -111, 6},
      {"LastRow", off + u"49,A\n98,X", {{2, -111}}, -111, 2},
      {"TheLastFailureCounts", off + u"49,A\n98,X\n49,B\n98,Y\n56", {{2, -111}, {4, -222}}, -222, 5},
      {"NoFailure", off + u"49,A\n98,X", {}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = received().size();
    answer([failing = c.failing, before](std::uint16_t, const std::string&, std::size_t n) {
      const auto f = failing.find(n - before);
      return sim::type2_fields(f == failing.end() ? 0 : f->second);
    });
    EXPECT_EQ(script.run(c.script), c.code == 0);
    EXPECT_EQ(received().size() - before, c.sent);
    EXPECT_EQ(script.code(), c.code);
    EXPECT_EQ(script.engine.engineStatus(),
              c.code == 0 ? TEngineStatus::es_SuccesfullyFinished : TEngineStatus::es_UnSuccesfullyFinished);
    EXPECT_EQ(script.afterSuccess, c.code == 0);
    ASSERT_EQ(script.deviceRows.size(), c.sent);
    for (const auto& [n, code] : c.failing) EXPECT_EQ(script.deviceRows[n - 1].code, code);
  }
}

TEST_F(ScriptDevice, AnswerFirstFieldIsTheDevicesVerdict) {
  struct Case {
    std::string answer;
    bool result;
    std::int32_t code;
  };
  const Case cases[] = {{sim::type2_fields(0, {"x"}), true, 0},
                        {"x\t0", false, -10521},
                        {"", false, -10524},
                        {sim::type2_fields(-12), false, -12}};
  for (const Case& c : cases) {
    answer([a = c.answer](std::uint16_t, const std::string&, std::size_t) { return sim::Reply(a); });
    EXPECT_EQ(script.run(u"49,x"), c.result) << c.answer;
    EXPECT_EQ(script.code(), c.code) << c.answer;
    EXPECT_EQ(device.code(), c.code) << c.answer;
  }
}

TEST_F(ScriptDevice, CommandNumberOutsideSixteenBitsSendsNothing) {
  for (const char16_t* row : {u"65536,x", u"4294967345,x", u"49x,y", u"execute:varinput:65536:v"}) {
    EXPECT_FALSE(script.run(std::u16string(u"var:string:v:x\n") + row)) << platform::toUtf8(row);
    EXPECT_EQ(script.code(), -33008);
  }
  EXPECT_EQ(device.sim().frame_count(), 0u);
  ASSERT_TRUE(script.run(u"65535,last"));
  EXPECT_EQ(received(), (std::vector<Received>{{65535, "last"}}));
}

TEST_F(ScriptDevice, VariableInputAndTrimming) {
  ASSERT_TRUE(script.run(u"var:string:v:  A[tab]B  \nexecute:varinput:49:v\n50{V}\n51,  keep[ ]"));
  const std::vector<Received> expected = {{49, "A\tB"}, {50, "A\tB"}, {51, "keep "}};
  EXPECT_EQ(received(), expected);
  EXPECT_FALSE(script.run(u"49{unknown}"));
  EXPECT_EQ(script.code(), -33008);
}

// The computer's clock reads 5 March 2024, 9:07:03; time-outs run on the real clock.
class FixedDateClock : public platform::ClockSource {
 public:
  std::uint64_t nowMs() override {
    using namespace std::chrono;
    return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  platform::LocalDateTime localNow() override { return {2024, 3, 5, 9, 7, 3}; }
  void sleepMs(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

TEST_F(ScriptDevice, ClockRows) {
  FixedDateClock clock;
  platform::ClockSource* previous = platform::setClock(&clock);
  answer([](std::uint16_t cmd, const std::string&, std::size_t) {
    return cmd == 62 ? sim::type2_fields(0, {"05-03-24 09:07:03"}) : sim::type2_fields(0);
  });
  const bool ok = script.run(
      u"$\nset:datetime:now\nset:date_time:05-03-24 10:00:00\nSET:DATETIME:06-03-24 11:00:00\nget:datetime\n"
      u"set:date_separator:-\nset:short_date_format:dd-mm-yy\nvar:datetime:d:01-01-24 00:00:00\n"
      u"get:datetime:to:d\nprint:var:d\nincdate:d:day:1\nset:date_time:from:d");
  platform::setClock(previous);
  ASSERT_TRUE(ok);
  const std::vector<Received> expected = {{61, "05-03-24 09:07:03"},
                                          {61, "05-03-24 09:07:03"},
                                          {61, "05-03-24 10:00:00"},
                                          {61, "06-03-24 11:00:00"},
                                          {62, ""},
                                          {62, ""},
                                          {61, "06-03-24 09:07:03"}};
  EXPECT_EQ(received(), expected);
  EXPECT_EQ(script.prints, std::vector<std::u16string>{u"d := 05-03-24 09:07:03"});
  EXPECT_EQ(rowIndexes(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 8, 11}));

  // An answer that is no date and time fails the row.
  answer([](std::uint16_t, const std::string&, std::size_t) { return sim::type2_fields(0, {"soon"}); });
  EXPECT_FALSE(script.run(u"var:datetime:d:01.01.2024 00:00:00\nget:datetime:to:d"));
  EXPECT_EQ(script.code(), -33012);
  EXPECT_FALSE(script.run(u"var:string:d:x\nget:datetime:to:d"));
  EXPECT_EQ(script.code(), -33008);
}

// Keywords inside a value or a device row's data are text: the rows below set no clock
// and send each device row with its data as written.
TEST_F(ScriptDevice, KeywordsInsideValuesAreText) {
  ASSERT_TRUE(
      script.run(u"var:string:s:x\nset:var:s:set:datetime:01-01-99 00:00:00\n99{s}\n"
                 u"set:var:s:a set:date_time:now\n99{s}\nstop_after_error:set:datetime:now\n"
                 u"49,Article {1}"));
  const std::vector<Received> expected = {
      {99, "set:datetime:01-01-99 00:00:00"}, {99, "a set:date_time:now"}, {49, "Article {1}"}};
  EXPECT_EQ(received(), expected);
  EXPECT_EQ(script.code(), 0);
}

TEST_F(ScriptDevice, AnswersKeptInVariables) {
  answer([](std::uint16_t, const std::string&, std::size_t) { return sim::Reply("0\tA,B\tC"); });
  ASSERT_TRUE(
      script.run(u"var:string:all:\nvar:string:f:\nvar:integer:code:1\n49,x\nget:output:all\n"
                 u"get:fieldby:2:f\nget:fieldby:0:code\nprint:var:all\nprint:var:f\nprint:var:code"));
  const std::vector<std::u16string> expected = {u"all := 0\tA,B\tC", u"f := B", u"code := 0"};
  EXPECT_EQ(script.prints, expected);
  EXPECT_FALSE(script.run(u"var:string:f:\n49,x\nget:fieldby:4:f"));
  EXPECT_EQ(script.code(), -33015);
  // A field that does not fit the variable's type is refused.
  EXPECT_FALSE(script.run(u"var:integer:i:0\n49,x\nget:fieldby:1:i"));
  EXPECT_EQ(script.code(), -33012);
}

TEST_F(ScriptDevice, InterruptFromAnotherThreadStopsALoopingScriptWithinOneRow) {
  std::atomic<int> sent{0};
  script.engine.OnScriptRowExecute = [&](TScriptEngine*, std::int32_t, std::int32_t, const std::u16string&,
                                         const std::u16string&) { ++sent; };
  Canceller canceller(script.engine, sent, 5);
  EXPECT_FALSE(script.run(u":again\n49,x\ngoto:again"));
  canceller.join();
  EXPECT_EQ(script.code(), -33010);
  EXPECT_EQ(script.engine.engineStatus(), TEngineStatus::es_Stopped);
  EXPECT_LE(sent.load() - canceller.seen.load(), 1);
}

// A counted loop of more passes than the engine keeps is refused at its start row: the rows
// before it stand, the device gets nothing of its body. A run still sending the body after
// many rows is interrupted, so that the test ends either way.
TEST_F(ScriptDevice, ALoopOfTooManyPassesSendsNothingOfItsBody) {
  std::atomic<int> sent{0};
  std::atomic<bool> finished{false};
  script.engine.OnScriptRowExecute = [&, recorded = script.engine.OnScriptRowExecute](
                                         TScriptEngine* e, std::int32_t row, std::int32_t code,
                                         const std::u16string& in, const std::u16string& out) {
    recorded(e, row, code, in, out);
    ++sent;
  };
  std::thread guard([&] {
    while (!finished.load() && sent.load() < 200) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!finished.load()) script.engine.set_interruptExecution(true);
  });
  for (const char16_t* count : {u"2147483647", u"65536"}) {
    SCOPED_TRACE(platform::toUtf8(count));
    sent = 0;
    EXPECT_FALSE(script.run(u"48,1\n*sale," + std::u16string(count) + u"\n49,x\n:sale\n56"));
    EXPECT_EQ(script.code(), -33008);
    EXPECT_EQ(rowIndexes(), std::vector<std::int32_t>{0});
  }
  finished = true;
  guard.join();
  EXPECT_EQ(received(), (std::vector<Received>{{48, "1"}, {48, "1"}}));
  // The last count kept runs its body as often as it says.
  ASSERT_TRUE(script.run(u"*sale,3\n49,x\n:sale"));
  EXPECT_EQ(rowIndexes(), (std::vector<std::int32_t>{1, 1, 1}));
}

}  // namespace
}  // namespace varnik::device::testing
