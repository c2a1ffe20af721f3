// The result code of every queue operation in every state that decides it: an empty
// queue, transactions in each state, recorded errors, and a queue that is not ready.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "queue_host.hpp"

namespace varnik::device::testing {
namespace {

using namespace common::result_codes;
using S = TTQItemStatus;

// The states build on one another: Errors and NotReady start from the same six transactions as
// Headers, then add a failed run or take the sniffer away.
enum class State { Empty, Headers, Errors, NotReady };

// A queue in one state. With headers: "fresh" has no script, "ready" one valid command,
// "done" has run, "busy" is executing, "engine" is meant for the script engine, "bad" has
// an input without a command number.
struct Ctx {
  // The order of creation fixes the positions: fresh 0, ready 1, done 2, busy 3, engine 4, bad 5.
  // The rows that execute all transactions depend on fresh being first and bad being last. The
  // checks are EXPECT because GoogleTest's ASSERT macros cannot be used in a constructor.
  explicit Ctx(State state) {
    if (state == State::Empty) return;
    std::u16string id;
    // Added directly and given no script item, so that operations needing a script have a
    // transaction to answer with kEmptyScript.
    host.queue.add_Transaction(id);
    ids["fresh"] = id;
    for (const char* name : {"ready", "done", "busy", "engine"}) ids[name] = host.transaction({u"48,a"});
    // The input is accepted when it is set, since the helper expects 0 there. Command number 0 is
    // refused only when the transaction is executed.
    ids["bad"] = host.transaction({u"0,a"});
    EXPECT_EQ(host.queue.execute_Transaction(ids["done"]), 0);
    // Status and script type are written straight into the headers. No command is under way for
    // "busy", so its state does not change while a row runs.
    host.header(ids["busy"]).set_ItemStatus(S::sis_Executing);
    host.header(ids["engine"]).set_ScriptType(TScriptType::st_ScriptEngine);
    // This run leaves the records that the Errors rows read, both by record identifier and by the
    // identifier of "bad".
    if (state == State::Errors) {
      EXPECT_EQ(host.queue.execute_Transaction(ids["bad"]), kWrongItemInput);
    }
    // The sniffer must go last: without it the queue answers kGeneral, and neither the
    // transactions nor the run of "done" could be set up.
    if (state == State::NotReady) host.queue.set_Sniffer(nullptr);
  }
  // A name that was not created, such as "x", becomes an identifier no transaction has. The count
  // is tested first because operator[] on a map would insert an empty entry for a missing name.
  std::u16string id(const char* name) { return ids.count(name) ? ids[name] : u"unknown"; }
  // The position is looked up at each call, so it stays right after a deletion, and it is -1 once
  // the transaction is gone.
  int index(const char* name) { return host.queue.find_TransactionIndex(id(name)); }
  // Takes the first script item, so the name must belong to a transaction that has one; "fresh"
  // does not.
  std::u16string itemId(const char* name) { return host.item(id(name), 0).ID(); }

  QueueHost host;
  std::map<std::string, std::u16string> ids;
  // Receives the identifiers and values that operations return. The rows check the result code,
  // not this text.
  std::u16string out;
};

// One case: the state to build, the operation to run in it and the result expected. The operation
// gets the context by reference, so it can prepare further steps of its own before returning a
// code.
struct Row {
  const char* what;
  State state;
  std::function<std::int32_t(Ctx&)> op;
  std::int32_t code;
};

// The same call is repeated across states to show which check decides. Adding a script item gives
// kNoHeaders on an empty queue, kHeaderNotFound for an unknown identifier, 0 for "fresh" and
// kWrongHeaderState for "done" and "busy". Deleting differs from most calls on an empty queue: it
// succeeds with 0. Value names are matched without regard to case, as "txtstatus" and "input"
// show.
TEST(QueueCodes, EveryOperationInEveryState) {
  const Row rows[] = {
      // An empty queue.
      {"add_Transaction", State::Empty, [](Ctx& c) { return c.host.queue.add_Transaction(c.out); }, 0},
      {"add_ScriptItem", State::Empty, [](Ctx& c) { return c.host.queue.add_ScriptItem(c.id("x"), c.out); },
       kNoHeaders},
      {"clear_Script", State::Empty, [](Ctx& c) { return c.host.queue.clear_Script(c.id("x")); }, kNoHeaders},
      {"delete by index", State::Empty, [](Ctx& c) { return c.host.queue.delete_TransactionByIndex(0); }, 0},
      {"delete by header", State::Empty, [](Ctx& c) { return c.host.queue.delete_TransactionByHeader(c.id("x")); }, 0},
      {"delete old", State::Empty, [](Ctx& c) { return c.host.queue.delete_OldTransactions(); }, 0},
      {"execute", State::Empty, [](Ctx& c) { return c.host.queue.execute_Transaction(c.id("x")); }, kNoHeaders},
      {"execute all", State::Empty, [](Ctx& c) { return c.host.queue.execute_AllTransactions(0); }, kNoHeaders},
      {"header ids", State::Empty, [](Ctx& c) { return c.host.queue.get_Array_HeaderID(c.out); }, kNoHeaders},
      {"script ids", State::Empty, [](Ctx& c) { return c.host.queue.get_Array_ScriptID(c.id("x"), c.out); },
       kNoHeaders},
      {"error ids", State::Empty, [](Ctx& c) { return c.host.queue.get_Array_LastErrors(c.out); }, kNoErrors},
      {"header value", State::Empty, [](Ctx& c) { return c.host.queue.get_HeaderItem_Value(c.id("x"), u"ID", c.out); },
       kNoHeaders},
      {"item value", State::Empty,
       [](Ctx& c) { return c.host.queue.get_ScriptItem_Value(c.id("x"), u"x", u"ID", c.out); }, kNoHeaders},
      {"set item value", State::Empty,
       [](Ctx& c) { return c.host.queue.set_ScriptItem_Value(c.id("x"), u"x", u"ID", u"y"); }, kNoHeaders},
      {"error value", State::Empty, [](Ctx& c) { return c.host.queue.get_ErrorsItem_Value(u"x", u"ID", c.out); },
       kNoErrors},
      {"error value by header", State::Empty,
       [](Ctx& c) { return c.host.queue.get_ErrorsItem_ValueByHeaderID(u"x", u"ID", c.out); }, kNoErrors},

      // Transactions in their states.
      {"add_ScriptItem unknown", State::Headers, [](Ctx& c) { return c.host.queue.add_ScriptItem(c.id("x"), c.out); },
       kHeaderNotFound},
      {"add_ScriptItem no id", State::Headers, [](Ctx& c) { return c.host.queue.add_ScriptItem(u"", c.out); },
       kHeaderNotFound},
      {"add_ScriptItem fresh", State::Headers, [](Ctx& c) { return c.host.queue.add_ScriptItem(c.id("fresh"), c.out); },
       0},
      {"add_ScriptItem done", State::Headers, [](Ctx& c) { return c.host.queue.add_ScriptItem(c.id("done"), c.out); },
       kWrongHeaderState},
      {"add_ScriptItem busy", State::Headers, [](Ctx& c) { return c.host.queue.add_ScriptItem(c.id("busy"), c.out); },
       kWrongHeaderState},
      {"clear_Script unknown", State::Headers, [](Ctx& c) { return c.host.queue.clear_Script(c.id("x")); },
       kHeaderNotFound},
      {"clear_Script fresh", State::Headers, [](Ctx& c) { return c.host.queue.clear_Script(c.id("fresh")); }, 0},
      {"clear_Script ready", State::Headers, [](Ctx& c) { return c.host.queue.clear_Script(c.id("ready")); },
       kWrongHeaderState},
      {"clear_Script busy", State::Headers, [](Ctx& c) { return c.host.queue.clear_Script(c.id("busy")); },
       kClearWhileExecuting},
      {"clear_Script done", State::Headers,
       [](Ctx& c) {
         // Two checks are folded into one number: a failure is returned as it is, otherwise the
         // count of items left. A script that kept its one item would give 1 and fail the row.
         const std::int32_t r = c.host.queue.clear_Script(c.id("done"));
         return r != 0 ? r : c.host.header(c.id("done")).Script().Count();
       },
       0},
      {"delete by index -1", State::Headers, [](Ctx& c) { return c.host.queue.delete_TransactionByIndex(-1); },
       kHeaderNotFound},
      {"delete by index count", State::Headers,
       [](Ctx& c) { return c.host.queue.delete_TransactionByIndex(c.host.queue.Headers().Count()); }, kHeaderNotFound},
      {"delete by index busy", State::Headers,
       [](Ctx& c) { return c.host.queue.delete_TransactionByIndex(c.index("busy")); }, kStillExecuting},
      {"delete by index done", State::Headers,
       [](Ctx& c) {
         // After a successful deletion the lookup gives -1, and adding 1 makes the expected 0. Had
         // the transaction stayed at position 2, the result would be 3.
         const std::int32_t r = c.host.queue.delete_TransactionByIndex(c.index("done"));
         return r != 0 ? r : c.index("done") + 1;  // gone
       },
       0},
      {"delete by header unknown", State::Headers,
       [](Ctx& c) { return c.host.queue.delete_TransactionByHeader(c.id("x")); }, kHeaderNotFound},
      {"delete by header busy", State::Headers,
       [](Ctx& c) { return c.host.queue.delete_TransactionByHeader(c.id("busy")); }, kStillExecuting},
      {"delete by header done", State::Headers,
       [](Ctx& c) { return c.host.queue.delete_TransactionByHeader(c.id("done")); }, 0},
      {"execute unknown", State::Headers, [](Ctx& c) { return c.host.queue.execute_Transaction(c.id("x")); },
       kHeaderNotFound},
      {"execute fresh", State::Headers, [](Ctx& c) { return c.host.queue.execute_Transaction(c.id("fresh")); },
       kEmptyScript},
      {"execute done again", State::Headers, [](Ctx& c) { return c.host.queue.execute_Transaction(c.id("done")); },
       kWrongHeaderState},
      {"execute busy", State::Headers, [](Ctx& c) { return c.host.queue.execute_Transaction(c.id("busy")); },
       kWrongHeaderState},
      {"execute engine", State::Headers, [](Ctx& c) { return c.host.queue.execute_Transaction(c.id("engine")); },
       kNoScriptEngine},
      {"execute bad input", State::Headers, [](Ctx& c) { return c.host.queue.execute_Transaction(c.id("bad")); },
       kWrongItemInput},
      {"execute ready", State::Headers, [](Ctx& c) { return c.host.queue.execute_Transaction(c.id("ready")); }, 0},
      {"execute all: the first has no script", State::Headers,
       [](Ctx& c) { return c.host.queue.execute_AllTransactions(0); }, kEmptyScript},
      {"execute all from the last: a bad input", State::Headers,
       [](Ctx& c) { return c.host.queue.execute_AllTransactions(1); }, kWrongItemInput},
      {"execute all meets busy", State::Headers,
       [](Ctx& c) {
         // With "fresh" still in first place the run would end there with kEmptyScript, as in the
         // row that executes all from the first. Removing it lets the run reach the transactions
         // whose state is refused.
         c.host.queue.delete_TransactionByHeader(c.id("fresh"));
         return c.host.queue.execute_AllTransactions(0);
       },
       kWrongHeaderState},
      {"script ids fresh", State::Headers, [](Ctx& c) { return c.host.queue.get_Array_ScriptID(c.id("fresh"), c.out); },
       kEmptyScript},
      {"script ids unknown", State::Headers, [](Ctx& c) { return c.host.queue.get_Array_ScriptID(c.id("x"), c.out); },
       kHeaderNotFound},
      {"script ids ready", State::Headers, [](Ctx& c) { return c.host.queue.get_Array_ScriptID(c.id("ready"), c.out); },
       0},
      {"header value unknown name", State::Headers,
       [](Ctx& c) { return c.host.queue.get_HeaderItem_Value(c.id("ready"), u"NOPE", c.out); }, kHeaderValueNotFound},
      {"header value lower case", State::Headers,
       [](Ctx& c) { return c.host.queue.get_HeaderItem_Value(c.id("ready"), u"txtstatus", c.out); }, 0},
      {"item value no script", State::Headers,
       [](Ctx& c) { return c.host.queue.get_ScriptItem_Value(c.id("fresh"), u"x", u"ID", c.out); }, kEmptyScript},
      {"item value unknown item", State::Headers,
       [](Ctx& c) { return c.host.queue.get_ScriptItem_Value(c.id("ready"), u"x", u"ID", c.out); },
       kScriptItemNotFound},
      {"item value unknown name", State::Headers,
       [](Ctx& c) { return c.host.queue.get_ScriptItem_Value(c.id("ready"), c.itemId("ready"), u"NOPE", c.out); },
       kScriptItemNotFound},
      {"item value", State::Headers,
       [](Ctx& c) { return c.host.queue.get_ScriptItem_Value(c.id("ready"), c.itemId("ready"), u"input", c.out); }, 0},
      {"set item output", State::Headers,
       [](Ctx& c) { return c.host.queue.set_ScriptItem_Value(c.id("ready"), c.itemId("ready"), u"OUTPUT", u"y"); },
       kNoRights},
      {"set item id", State::Headers,
       [](Ctx& c) { return c.host.queue.set_ScriptItem_Value(c.id("ready"), c.itemId("ready"), u"id", u"y"); }, 0},

      // Recorded errors: the failed run of "bad".
      {"error ids", State::Errors, [](Ctx& c) { return c.host.queue.get_Array_LastErrors(c.out); }, 0},
      {"error value unknown id", State::Errors,
       [](Ctx& c) { return c.host.queue.get_ErrorsItem_Value(u"x", u"ID", c.out); }, kScriptItemNotFound},
      {"error value unknown name", State::Errors,
       [](Ctx& c) { return c.host.queue.get_ErrorsItem_Value(c.host.errorIds().at(0), u"NOPE", c.out); },
       kErrorValueNotFound},
      {"error value", State::Errors,
       [](Ctx& c) { return c.host.queue.get_ErrorsItem_Value(c.host.errorIds().at(0), u"sb3", c.out); }, 0},
      {"error value by unknown header", State::Errors,
       [](Ctx& c) { return c.host.queue.get_ErrorsItem_ValueByHeaderID(c.id("x"), u"ID", c.out); },
       kScriptItemNotFound},
      {"error value by header", State::Errors,
       [](Ctx& c) { return c.host.queue.get_ErrorsItem_ValueByHeaderID(c.id("bad"), u"ERRORCODE", c.out); }, 0},

      // A queue without its file sniffer refuses everything.
      {"not ready add", State::NotReady, [](Ctx& c) { return c.host.queue.add_Transaction(c.out); }, kGeneral},
      {"not ready execute", State::NotReady, [](Ctx& c) { return c.host.queue.execute_Transaction(c.id("ready")); },
       kGeneral},
      {"not ready delete", State::NotReady, [](Ctx& c) { return c.host.queue.delete_TransactionByIndex(0); }, kGeneral},
      {"not ready header ids", State::NotReady, [](Ctx& c) { return c.host.queue.get_Array_HeaderID(c.out); },
       kGeneral},
      {"not ready item prepare", State::NotReady,
       [](Ctx& c) { return c.host.queue.Headers().List().Items(1).Script().Items(0).Prepare(); }, kGeneral},
      {"not ready find", State::NotReady, [](Ctx& c) { return c.host.queue.find_TransactionIndex(c.id("ready")); }, -1},
  };
  for (const Row& row : rows) {
    // Set before the context is built, so a check failing during the set-up is also reported under
    // the row's name.
    SCOPED_TRACE(row.what);
    // A new queue, device and set of transactions for each row. Rows delete, clear and execute, so
    // sharing one context would make the results depend on their order.
    Ctx ctx(row.state);
    EXPECT_EQ(row.op(ctx), row.code);
    // Every code reaches the error container (a queue that is not ready does nothing).
    if (row.state != State::NotReady) {
      // The container holds the code of the latest operation. In a row that makes several calls,
      // such as deleting "fresh" before executing all, the last one must therefore be the one
      // under test.
      EXPECT_EQ(ctx.host.code(), row.code);
    }
  }
}

// What a failure leaves: its record, with the transaction it concerned.
TEST(QueueCodes, FailuresLeaveRecordsButReadingTheListDoesNot) {
  Ctx c(State::Headers);
  // The set-up included a successful run of "done", so success leaves no record.
  EXPECT_EQ(c.host.queue.LastErrors().Count(), 0);
  // kNoErrors is a result other than 0, yet it must not be recorded. Otherwise asking an empty
  // list for its errors would itself create the first one.
  EXPECT_EQ(c.host.queue.get_Array_LastErrors(c.out), kNoErrors);
  EXPECT_EQ(c.host.queue.LastErrors().Count(), 0);
  EXPECT_EQ(c.host.queue.execute_Transaction(c.id("engine")), kNoScriptEngine);
  ASSERT_EQ(c.host.queue.LastErrors().Count(), 1);
  const TTQErrorsItem& e = c.host.queue.LastErrors().List().Items(0);
  // The record carries the identifier of the transaction that was refused, which is what a lookup
  // by header depends on.
  EXPECT_EQ(e.HeaderID, c.id("engine"));
  EXPECT_EQ(e.ErrorCode, kNoScriptEngine);
  EXPECT_EQ(e.ErrorMessage, u"Not supported script engine");
  // The refusal comes before a command is run, so the record names no script item and its command
  // number is 0.
  EXPECT_EQ(e.ScriptID, u"");
  EXPECT_EQ(e.CMD, 0);

  // Switching the list off stops new records but keeps those it has.
  c.host.queue.LastErrors().set_Active(false);
  // The earlier refusal did not change the transaction's state, so the same code comes back and
  // not kWrongHeaderState. The caller still learns of the failure, while the count stays at 1.
  EXPECT_EQ(c.host.queue.execute_Transaction(c.id("engine")), kNoScriptEngine);
  EXPECT_EQ(c.host.queue.LastErrors().Count(), 1);
}

}  // namespace
}  // namespace varnik::device::testing
