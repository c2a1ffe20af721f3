// Transactions run end to end against the device simulator over a pseudo-terminal: what
// the device received, what each script item kept, the header's state and result, and the
// error records a failure leaves.
#include <gtest/gtest.h>

#include "queue_host.hpp"

namespace varnik::device::testing {
namespace {

using namespace common::result_codes;
using S = TTQItemStatus;
using sim::type2_fields;

constexpr std::int32_t kDeviceError = -101003;  // a logical error of the device

std::vector<std::uint16_t> commandsOf(const std::vector<SentCommand>& sent) {
  std::vector<std::uint16_t> commands;
  for (const SentCommand& s : sent) commands.push_back(s.command);
  return commands;
}

std::vector<S> itemStatuses(QueueHost& host, const std::u16string& id) {
  std::vector<S> statuses;
  for (int i = 0; i < host.header(id).Script().Count(); ++i) statuses.push_back(host.item(id, i).Status());
  return statuses;
}

class QueueRun : public ::testing::Test {
 protected:
  explicit QueueRun(TPacketFormat format = TPacketFormat::protocol_Type2)
      : host(Transport::Pty, format), device(host.rig) {}

  QueueHost host;
  ScriptedDevice device;
};

TEST_F(QueueRun, ReceiptIsOneTransaction) {
  const std::u16string id =
      host.transaction({u"48,1[TAB]0000[TAB]1", u"49,Coffee\\t1\\t2.50", u"53,0[TAB]2.50", u"56"});
  device.play(48, {type2_fields(0, {"17"})});
  device.play(49, {type2_fields(0, {"2.50"})});
  device.play(53, {type2_fields(0, {"D", "0.00"})});
  device.play(56, {type2_fields(0, {"17", "1"})});

  ASSERT_EQ(host.queue.execute_Transaction(id), 0);
  EXPECT_EQ(host.code(), 0);
  EXPECT_EQ(host.headerValue(id, u"TXTSTATUS"), u"Executed.");
  EXPECT_EQ(host.headerValue(id, u"INTSTATUS"), u"3");
  EXPECT_EQ(itemStatuses(host, id), std::vector<S>(4, S::sis_Executed));

  // The special symbols reached the device as TABs; the answer delimiter was in place.
  const std::vector<SentCommand> sent = device.sent();
  ASSERT_EQ(commandsOf(sent), (std::vector<std::uint16_t>{48, 49, 53, 56}));
  EXPECT_EQ(sent[0].data, "1\t0000\t1");
  EXPECT_EQ(sent[1].data, "Coffee\t1\t2.50");
  EXPECT_EQ(sent[3].data, "");
  EXPECT_NE(std::find(sent[0].delimiters.begin(), sent[0].delimiters.end(), u"\t"), sent[0].delimiters.end());

  EXPECT_EQ(host.itemValue(id, 2, u"OUTPUT"), u"0\tD\t0.00");
  EXPECT_EQ(host.itemValue(id, 0, u"INPUT"), u"48,1\t0000\t1");
  // Eight status bytes of the newer format, each 0x80.
  for (const char16_t* name : {u"SB0", u"SB5", u"SB7"}) EXPECT_EQ(host.itemValue(id, 3, name), u"10000000");
  EXPECT_EQ(host.queue.LastErrors().Count(), 0);

  // A transaction that ran is not run again.
  EXPECT_EQ(host.queue.execute_Transaction(id), kWrongHeaderState);
  EXPECT_EQ(device.sent().size(), 4u);
}

TEST_F(QueueRun, SpecialSymbolsAreExpandedOnce) {
  // "[[TAB]]" expands to the text "[TAB]", which a second expansion would turn into a TAB.
  const std::u16string id = host.transaction({u"38,[[TAB]]"});
  ASSERT_EQ(host.queue.execute_Transaction(id), 0);
  EXPECT_EQ(device.sent().at(0).data, "[TAB]");
  EXPECT_EQ(host.itemValue(id, 0, u"INPUT"), u"38,[TAB]");
}

// A device error in the middle of a receipt, with StopOnFirstError on and off: the header's
// result is the error either way; the device gets the rest of the script only when off.
TEST_F(QueueRun, FailingItemWithStopOnFirstErrorOnAndOff) {
  struct Case {
    bool stop;
    std::vector<std::uint16_t> received;
    std::vector<S> items;
  };
  const Case cases[] = {
      {true, {48, 49}, {S::sis_Executed, S::sis_ExecutedWithLogicalError, S::sis_WaitingForExecution}},
      {false, {48, 49, 53}, {S::sis_Executed, S::sis_ExecutedWithLogicalError, S::sis_Executed}},
  };
  std::size_t before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop);
    const std::u16string id = host.transaction({u"48,a", u"49,b", u"53,c"}, c.stop);
    device.play(48, {type2_fields(0)});
    device.play(49, {type2_fields(kDeviceError)});
    if (!c.stop) device.play(53, {type2_fields(0)});

    EXPECT_EQ(host.queue.execute_Transaction(id), kDeviceError);
    EXPECT_EQ(host.code(), kDeviceError);
    EXPECT_EQ(host.header(id).Status(), S::sis_PartlyExecutedScript);
    EXPECT_EQ(itemStatuses(host, id), c.items);
    const std::vector<std::uint16_t> sent = commandsOf(device.sent());
    EXPECT_EQ(std::vector<std::uint16_t>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()), c.received);
    before = sent.size();

    std::u16string value;
    ASSERT_EQ(host.queue.get_ErrorsItem_ValueByHeaderID(id, u"ERRORCODE", value), 0);
    EXPECT_EQ(value, platform::intToStr(kDeviceError));
  }
}

// A command that fails, by its exchange or by its answer, leaves its own record with its
// command, data and answer, followed by the transaction's record with the same code.
TEST_F(QueueRun, FailingCommandLeavesItsOwnRecordAndTheTransactions) {
  struct Case {
    const char* name;
    std::u16string input;
    Scripted answer;
    std::int32_t code;
    S itemStatus;
    std::u16string data, output;
  };
  host.rig.dev().set_repeatCount(1);
  const Case cases[] = {
      {"NoAnswer", u"48,a", Scripted::silence(), kTimeOut, S::sis_ExecutedWithStatusError, u"a", u""},
      {"EmptyAnswer", u"48,a", std::string(), kOutputMissing, S::sis_ExecutedWithLogicalError, u"a", u""},
      {"AnswerFirstField", u"49,b[TAB]1", type2_fields(-111, {"x"}), -111, S::sis_ExecutedWithLogicalError, u"b\t1",
       u"-111\tx"},
      {"InformationErrorField", u"90,1[TAB]", type2_fields(kDeviceError), kDeviceError, S::sis_ExecutedWithLogicalError,
       u"1\t", platform::intToStr(kDeviceError)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.queue.LastErrors().List().Clear();
    const std::u16string id = host.transaction({c.input, u"56"});
    const std::uint16_t command = static_cast<std::uint16_t>(c.input[0] - u'0') * 10 + (c.input[1] - u'0');
    device.play(command, {c.answer});

    EXPECT_EQ(host.queue.execute_Transaction(id), c.code);
    EXPECT_EQ(host.header(id).Status(), S::sis_NotExecutedScript);
    EXPECT_EQ(itemStatuses(host, id), (std::vector<S>{c.itemStatus, S::sis_WaitingForExecution}));

    const TTQErrorsList& records = host.queue.LastErrors().List();
    EXPECT_EQ(records.Count(), 2);
    if (records.Count() != 2) continue;
    const TTQErrorsItem& item = records.Items(0);
    EXPECT_EQ(item.ErrorCode, c.code);
    EXPECT_EQ(item.HeaderID, id);
    EXPECT_EQ(item.ScriptID, host.item(id, 0).ID());
    EXPECT_EQ(item.CMD, command);
    EXPECT_EQ(item.Input, c.data);
    EXPECT_EQ(item.Output, c.output);
    EXPECT_EQ(item.sb, host.item(id, 0).sBytes());
    const TTQErrorsItem& transaction = records.Items(1);
    EXPECT_EQ(transaction.ErrorCode, c.code);
    EXPECT_EQ(transaction.HeaderID, id);
    EXPECT_EQ(transaction.ScriptID, u"");
    EXPECT_EQ(transaction.CMD, 0);
  }
}

// An item added after its transaction was prepared is not prepared itself: it fails on its
// state, sends nothing and keeps no status bytes of the command before it.
TEST_F(QueueRun, StatusBytesComeOnlyWithTheItemsOwnCommand) {
  const std::u16string id = host.transaction({u"48,a"}, false);
  ASSERT_EQ(host.header(id).Prepare(), 0);
  std::u16string late;
  ASSERT_EQ(host.queue.add_ScriptItem(id, late), 0);
  ASSERT_EQ(host.queue.set_ScriptItem_Value(id, late, u"INPUT", u"49,b"), 0);

  EXPECT_NE(host.queue.execute_Transaction(id), 0);
  EXPECT_EQ(host.item(id, 0).sb(0), u"10000000");
  EXPECT_EQ(host.item(id, 1).sb(0), u"0");
  EXPECT_EQ(host.queue.LastErrors().List().Items(0).ErrorCode, kWrongItemState);
  EXPECT_EQ(commandsOf(device.sent()), std::vector<std::uint16_t>{48});
}

TEST_F(QueueRun, EmptyAnswerOfTheFirstCommand) {
  const std::u16string id = host.transaction({u"48,a", u"49,b"});
  device.play(48, {""});
  EXPECT_EQ(host.queue.execute_Transaction(id), kOutputMissing);
  EXPECT_EQ(host.header(id).Status(), S::sis_NotExecutedScript);
  EXPECT_EQ(commandsOf(device.sent()), std::vector<std::uint16_t>{48});
}

TEST_F(QueueRun, DeviceInformationWithATabReadsItsErrorField) {
  const std::u16string id = host.transaction({u"90,1[TAB]"}, false);
  device.play(90, {type2_fields(kDeviceError, {"x"})});
  EXPECT_EQ(host.queue.execute_Transaction(id), kDeviceError);
  EXPECT_EQ(host.item(id, 0).Status(), S::sis_ExecutedWithLogicalError);
}

// Runs of every transaction: with StopOnError the run stops at the first failing one, and
// a later run takes that one again and then the rest; without it every transaction runs
// once, the run that met the failure returns its code and a later run, which passes over
// it, returns 0. OrderType 1 runs from the last to the first.
TEST(QueueRunAll, ExecuteAllTransactions) {
  struct Case {
    bool stopOnError;
    std::int32_t order;
    std::int32_t first, second;
    std::vector<std::uint16_t> received;
    S failing;  // the failing transaction's state in the end
  };
  const Case cases[] = {
      {true, 0, kDeviceError, 0, {48, 49, 49, 53}, S::sis_Executed},
      {false, 0, kDeviceError, 0, {48, 49, 53}, S::sis_NotExecutedScript},
      {false, 1, kDeviceError, 0, {53, 49, 48}, S::sis_NotExecutedScript},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.stopOnError << " " << c.order);
    QueueHost h(Transport::Pty);
    ScriptedDevice d(h.rig);
    h.queue.set_StopOnError(c.stopOnError);
    const std::u16string a = h.transaction({u"48,a"});
    const std::u16string b = h.transaction({u"49,b"});
    const std::u16string last = h.transaction({u"53,c"});
    // Answers are taken in the order the commands go out.
    d.play(c.order == 1 ? 53 : 48, {type2_fields(0)});
    d.play(49, {type2_fields(kDeviceError)});

    EXPECT_EQ(h.queue.execute_AllTransactions(c.order), c.first);
    if (c.stopOnError) {
      EXPECT_EQ(h.header(last).Status(), S::sis_UnPrepared);
    }
    EXPECT_EQ(h.queue.execute_AllTransactions(c.order), c.second);
    EXPECT_EQ(commandsOf(d.sent()), c.received);
    EXPECT_EQ(h.header(a).Status(), S::sis_Executed);
    EXPECT_EQ(h.header(b).Status(), c.failing);
    EXPECT_EQ(h.header(last).Status(), S::sis_Executed);
  }
}

// Without StopOnError every transaction runs and the result is the code of the last one
// that failed, whatever ran after it; 0 only when every one succeeded.
TEST(QueueRunAll, WithoutStopOnErrorTheLastFailureIsTheResult) {
  constexpr std::int32_t kOtherError = -101004;
  struct Case {
    const char* name;
    std::vector<std::pair<std::u16string, std::int32_t>> transactions;  // input, device code
    std::int32_t result;
    std::vector<std::uint16_t> sent;
  };
  const Case cases[] = {
      {"TwoFail", {{u"48,a", kDeviceError}, {u"49,b", kOtherError}, {u"53,c", 0}}, kOtherError, {48, 49, 53}},
      {"FirstFails", {{u"48,a", kDeviceError}, {u"49,b", 0}}, kDeviceError, {48, 49}},
      {"CannotBePrepared", {{u"48,a", 0}, {u"0,x", 0}, {u"53,c", 0}}, kWrongItemInput, {48, 53}},
      {"NoneFails", {{u"48,a", 0}, {u"49,b", 0}}, 0, {48, 49}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QueueHost h(Transport::Pty);
    ScriptedDevice d(h.rig);
    h.queue.set_StopOnError(false);
    for (const auto& [input, code] : c.transactions) {
      h.transaction({input});
      if (code != 0) d.play(static_cast<std::uint16_t>(std::stoi(platform::toUtf8(input))), {type2_fields(code)});
    }
    EXPECT_EQ(h.queue.execute_AllTransactions(0), c.result);
    EXPECT_EQ(h.code(), c.result);
    EXPECT_EQ(commandsOf(d.sent()), c.sent);
  }
}

// Under StopOnError a transaction that failed is run again by each later run until it
// succeeds, and only then do the transactions after it run. Run again, it sends its failed
// command and those its run never reached, never a command the device took already: with
// StopOnFirstError off only the failed one in the middle goes again.
TEST(QueueRunAll, AFailedTransactionRunsAgainWithoutTheCommandsThatWentThrough) {
  QueueHost h(Transport::Pty);
  ScriptedDevice d(h.rig);
  const std::u16string receipt = h.transaction({u"48,a", u"49,b", u"53,c"});
  const std::u16string loose = h.transaction({u"38,x", u"39,y", u"40,z"}, false);
  const std::u16string after = h.transaction({u"56"});
  struct Step {
    std::vector<std::pair<std::uint16_t, std::int32_t>> answers;  // in sending order; then 0
    std::int32_t result;
    std::vector<std::uint16_t> sent;
    std::vector<S> headers;
  };
  const S waiting = S::sis_UnPrepared, partly = S::sis_PartlyExecutedScript, done = S::sis_Executed;
  const Step steps[] = {
      {{{48, 0}, {49, kDeviceError}}, kDeviceError, {48, 49}, {partly, waiting, waiting}},
      {{{49, kDeviceError}}, kDeviceError, {49}, {partly, waiting, waiting}},
      {{{49, 0}, {53, 0}, {38, 0}, {39, kDeviceError}}, kDeviceError, {49, 53, 38, 39, 40}, {done, partly, waiting}},
      {{}, 0, {39, 56}, {done, done, done}},
      {{}, 0, {}, {done, done, done}},
  };
  std::size_t before = 0;
  for (std::size_t n = 0; n < std::size(steps); ++n) {
    const Step& step = steps[n];
    SCOPED_TRACE(n);
    // Each answer carries its command's number.
    for (const auto& [command, code] : step.answers) d.play(command, {type2_fields(code, {std::to_string(command)})});
    EXPECT_EQ(h.queue.execute_AllTransactions(0), step.result);
    EXPECT_EQ(h.code(), step.result);
    const std::vector<std::uint16_t> sent = commandsOf(d.sent());
    EXPECT_EQ(std::vector<std::uint16_t>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()), step.sent);
    before = sent.size();
    EXPECT_EQ((std::vector<S>{h.header(receipt).Status(), h.header(loose).Status(), h.header(after).Status()}),
              step.headers);
  }
  // The items that went through the first time kept their answers.
  EXPECT_EQ(h.itemValue(receipt, 0, u"OUTPUT"), u"0\t48");
  EXPECT_EQ(h.itemValue(loose, 0, u"OUTPUT"), u"0\t38");
  EXPECT_EQ(h.itemValue(loose, 2, u"OUTPUT"), u"0");
  EXPECT_EQ(itemStatuses(h, loose), std::vector<S>(3, S::sis_Executed));
  // A transaction that ran is still not run again on its own.
  EXPECT_EQ(h.queue.execute_Transaction(loose), kWrongHeaderState);
}

class QueueRunOlderFormat : public QueueRun {
 protected:
  QueueRunOlderFormat() : QueueRun(TPacketFormat::protocol_Type1) {}
};

TEST_F(QueueRunOlderFormat, AnswerBeginningWithFIsALogicalError) {
  const std::u16string id = host.transaction({u"48,a", u"49,b"}, false);
  device.play(48, {""});
  device.play(49, {"F12"});
  EXPECT_EQ(host.queue.execute_Transaction(id), kAnswerF);
  EXPECT_EQ(itemStatuses(host, id), (std::vector<S>{S::sis_Executed, S::sis_ExecutedWithLogicalError}));
  // Six status bytes: sb6 and sb7 keep the "0" of the preparation.
  EXPECT_EQ(host.itemValue(id, 1, u"SB5"), u"10000000");
  EXPECT_EQ(host.itemValue(id, 1, u"SB6"), u"0");
  EXPECT_EQ(host.itemValue(id, 1, u"SB7"), u"0");
  const std::vector<SentCommand> sent = device.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(std::find(sent[0].delimiters.begin(), sent[0].delimiters.end(), u","), sent[0].delimiters.end());
}

}  // namespace
}  // namespace varnik::device::testing
