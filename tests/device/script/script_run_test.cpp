// The row loop without a device: events and codes of a run, stopping on errors, interrupts,
// pauses, messages and questions, the check of a script, and the formats of a run.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/clock.hpp"
#include "platform/format_settings.hpp"
#include "script_rig.hpp"

namespace varnik::device::testing {
namespace {

using platform::DialogAnswer;

// A clock whose sleeps only count (and may interrupt a script at one of them).
class SleepCounter : public platform::ClockSource {
 public:
  std::uint64_t nowMs() override { return now_; }
  platform::LocalDateTime localNow() override { return {2024, 3, 5, 9, 7, 3}; }
  void sleepMs(std::uint32_t ms) override {
    now_ += ms;
    sleeps.push_back(ms);
    if (engine != nullptr && sleeps.size() == interruptAfter) engine->set_interruptExecution(true);
  }
  std::vector<std::uint32_t> sleeps;
  // Sets the engine's interrupt at that sleep.
  TScriptEngine* engine = nullptr;
  std::size_t interruptAfter = 0;

 private:
  std::uint64_t now_ = 1000;
};

// Answers every question with `answer` and records it.
class Answerer {
 public:
  explicit Answerer(DialogAnswer answer) {
    previous_ =
        platform::setQuestionSink([this, answer](std::u16string_view, std::u16string_view text, DialogAnswer d) {
          asked.emplace_back(text);
          defaults.push_back(d);
          return answer;
        });
  }
  ~Answerer() { platform::setQuestionSink(previous_); }
  std::vector<std::u16string> asked;
  std::vector<DialogAnswer> defaults;

 private:
  platform::QuestionSink previous_;
};

class ScriptRun : public ::testing::Test {
 protected:
  ScriptRig rig;
};

TEST_F(ScriptRun, EmptyScriptRunsNothing) {
  int before = 0;
  rig.engine.OnBeforeScryptExecute = [&](TScriptEngine*, std::int32_t, std::int32_t, const std::u16string&) {
    ++before;
  };
  EXPECT_FALSE(rig.run(u""));
  EXPECT_EQ(rig.code(), -33009);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(rig.afterEvents, 1);
  EXPECT_FALSE(rig.afterSuccess);
  EXPECT_EQ(rig.afterIndex, -1);
  EXPECT_EQ(rig.afterRow, u"");
}

TEST_F(ScriptRun, EventsReportRowsAndTheEnd) {
  std::vector<std::pair<std::int32_t, std::u16string>> before;
  std::int32_t count = 0;
  std::u16string first;
  rig.engine.OnBeforeScryptExecute = [&](TScriptEngine*, std::int32_t rows, std::int32_t index,
                                         const std::u16string& row) {
    count = rows;
    first = row;
    EXPECT_EQ(index, 0);
  };
  rig.engine.OnBeforeRowExecute = [&](TScriptEngine*, std::int32_t index, const std::u16string& row) {
    before.emplace_back(index, row);
  };
  ASSERT_TRUE(rig.run(u"  ; note\nvar:integer:i:1\r\n\t*l,2\n:l"));
  EXPECT_EQ(count, 4);
  EXPECT_EQ(first, u"; note");
  const std::vector<std::pair<std::int32_t, std::u16string>> expected = {
      {0, u"; note"}, {1, u"var:integer:i:1"}, {2, u"*l,2"}, {3, u":l"}, {3, u":l"}};
  EXPECT_EQ(before, expected);
  // The run ends past the last row: the last row's index and no text.
  EXPECT_TRUE(rig.afterSuccess);
  EXPECT_EQ(rig.afterIndex, 3);
  EXPECT_EQ(rig.afterRow, u"");
  EXPECT_EQ(rig.engine.engineStatus(), TEngineStatus::es_SuccesfullyFinished);
}

TEST_F(ScriptRun, StopOnErrorDecidesWhetherAFailingRowEndsTheRun) {
  const char16_t* script = u"var:integer:i:1\nset:var:i:x\nprint:var:i";
  EXPECT_FALSE(rig.run(script));
  EXPECT_EQ(rig.engine.engineStatus(), TEngineStatus::es_StopOnError);
  EXPECT_EQ(rig.engine.currentIndex(), 1);
  EXPECT_EQ(rig.afterIndex, 1);
  EXPECT_EQ(rig.afterRow, u"set:var:i:x");
  EXPECT_TRUE(rig.prints.empty());

  // Without it the run goes on to its end, and the last row that failed gives the result.
  rig.engine.set_stopOnError(false);
  EXPECT_FALSE(rig.run(script));
  EXPECT_EQ(rig.prints, std::vector<std::u16string>{u"i := 1"});
  EXPECT_EQ(rig.code(), -33012);
  EXPECT_EQ(rig.engine.engineStatus(), TEngineStatus::es_UnSuccesfullyFinished);
  EXPECT_FALSE(rig.afterSuccess);
  EXPECT_FALSE(rig.run(u"var:integer:i:1\nset:var:i:x\nprint:var:i\nset:var:nothing:y\nprint:var:i"));
  EXPECT_EQ(rig.code(), -33008);
  EXPECT_EQ(rig.prints.size(), 2u);
  ASSERT_TRUE(rig.run(u"var:integer:i:1\nprint:var:i"));
  EXPECT_EQ(rig.engine.engineStatus(), TEngineStatus::es_SuccesfullyFinished);
}

TEST_F(ScriptRun, StopAfterErrorSetsTheSwitch) {
  struct Case {
    const char16_t* row;
    bool before, after;
  };
  const Case cases[] = {{u"stop_after_error:true", false, true},  {u"STOP_AFTER_ERROR:True", false, true},
                        {u"stop_after_error:false", true, false}, {u"stop_after_error: true", true, false},
                        {u"stop_after_error:", true, true},       {u"stop_after_error:", false, false}};
  for (const Case& c : cases) {
    rig.engine.set_stopOnError(c.before);
    EXPECT_TRUE(rig.run(c.row));
    EXPECT_EQ(rig.engine.stopOnError(), c.after) << platform::toUtf8(c.row);
  }
  // Switched off, a failing row does not end the run, but the run still fails by it.
  rig.engine.set_stopOnError(true);
  EXPECT_FALSE(rig.run(u"var:string:s:x\nstop_after_error:false\nset:var:nothing:1\nprint:var:s"));
  EXPECT_EQ(rig.prints.size(), 1u);
  EXPECT_EQ(rig.code(), -33008);
}

TEST_F(ScriptRun, InterruptLeftSetStopsTheNextRunBeforeItsFirstRow) {
  rig.engine.set_interruptExecution(true);
  EXPECT_FALSE(rig.run(u"var:string:s:x\nprint:var:s"));
  EXPECT_EQ(rig.code(), -33010);
  EXPECT_EQ(rig.engine.engineStatus(), TEngineStatus::es_Stopped);
  EXPECT_TRUE(rig.prints.empty());
  EXPECT_TRUE(rig.engine.interruptExecution());  // the caller clears it
}

TEST_F(ScriptRun, InterruptFromAnotherThreadEndsAnEndlessLoopWithinOneRow) {
  std::atomic<int> printed{0};
  rig.engine.OnPrintValue = [&](TScriptEngine*, std::int32_t, const std::u16string&) { ++printed; };
  Canceller canceller(rig.engine, printed, 50);
  EXPECT_FALSE(rig.run(u"var:string:s:x\n:again\nprint:var:s\ngoto:again"));
  canceller.join();
  EXPECT_EQ(rig.code(), -33010);
  EXPECT_EQ(rig.engine.engineStatus(), TEngineStatus::es_Stopped);
  EXPECT_LE(printed.load() - canceller.seen.load(), 1);
}

TEST_F(ScriptRun, PausesWaitTheAbsoluteValueInSteps) {
  SleepCounter clock;
  platform::ClockSource* previous = platform::setClock(&clock);
  struct Case {
    const char16_t* row;
    bool result;
    std::vector<std::uint32_t> sleeps;
  };
  const Case cases[] = {
      {u"#50", true, {50}},
      {u"#-500", true, {100, 100, 100, 100, 100}},
      {u"# 250 ", true, {100, 100, 50}},
      {u"#0", true, {}},
      {u"#", true, {}},
      // An hour at most, either sign; a longer pause fails its row without waiting.
      {u"#3600000", true, std::vector<std::uint32_t>(36000, 100)},
      {u"#3600001", false, {}},
      {u"#-3600001", false, {}},
      {u"#9223372036854775807", false, {}},
      {u"#abc", false, {}},
  };
  for (const Case& c : cases) {
    clock.sleeps.clear();
    EXPECT_EQ(rig.run(c.row), c.result) << platform::toUtf8(c.row);
    EXPECT_EQ(clock.sleeps, c.sleeps) << platform::toUtf8(c.row);
  }
  EXPECT_EQ(rig.code(), -33008);
  // An interrupt ends a long pause early.
  clock.sleeps.clear();
  clock.interruptAfter = 3;
  clock.engine = &rig.engine;
  EXPECT_FALSE(rig.run(u"var:string:x:x\n#10000\nprint:var:x"));
  EXPECT_EQ(clock.sleeps.size(), 3u);
  EXPECT_EQ(rig.code(), -33010);
  EXPECT_TRUE(rig.prints.empty());
  platform::setClock(previous);
}

TEST_F(ScriptRun, MessagesShowTheirTextWithEscapeWordsReplaced) {
  ASSERT_TRUE(rig.run(u"^Total[tab]10\n^\nvar:string:s:a b\nshow:var:S"));
  const std::vector<std::u16string> expected = {u"Total\t10", u"The value of the variable \"s\" is: \n\"a b\""};
  EXPECT_EQ(rig.alerts, expected);
}

TEST_F(ScriptRun, ExitQuestionYesEndsTheRun) {
  struct Case {
    DialogAnswer answer;
    const char16_t* row;
    bool result;
    DialogAnswer byDefault;
  };
  const Case cases[] = {
      {DialogAnswer::Yes, u"exit_question:yes:Stop[cr]now?", false, DialogAnswer::Yes},
      {DialogAnswer::No, u"exit_question:yes:Stop[cr]now?", true, DialogAnswer::Yes},
      {DialogAnswer::Yes, u"exit_question:no:Stop[cr]now?", false, DialogAnswer::No},
      {DialogAnswer::No, u"exit_question:no:Stop[cr]now?", true, DialogAnswer::No},
  };
  for (const Case& c : cases) {
    Answerer answerer(c.answer);
    rig.engine.set_interruptExecution(false);
    EXPECT_EQ(rig.run(std::u16string(u"var:string:s:x\n") + c.row + u"\nprint:var:s"), c.result);
    EXPECT_EQ(answerer.asked, std::vector<std::u16string>{u"Stop\rnow?"});
    EXPECT_EQ(answerer.defaults, std::vector<DialogAnswer>{c.byDefault});
    EXPECT_EQ(rig.prints.size(), c.result ? 1u : 0u);
    if (!c.result) {
      EXPECT_EQ(rig.engine.engineStatus(), TEngineStatus::es_Stopped);
    }
  }
}

TEST_F(ScriptRun, WithNoOneToAskAQuestionTakesItsDefault) {
  ASSERT_TRUE(
      rig.run(u"var:string:y:y\nvar:string:n:n\nif_question:yes:Print?\nthen:print:var:y\n"
              u"if_question:no:Print?\nthen:print:var:n\n; the end"));
  EXPECT_EQ(rig.prints, std::vector<std::u16string>{u"y := y"});
  ASSERT_EQ(rig.alerts.size(), 2u);  // each question is logged with its answer
}

TEST_F(ScriptRun, IfQuestionChoosesTheBranch) {
  struct Case {
    DialogAnswer answer;
    const char16_t* rows;  // after the question row
    std::vector<std::u16string> prints;
  };
  const Case cases[] = {
      {DialogAnswer::Yes, u"then:print:var:t\nprint:var:u", {u"t := t", u"u := u"}},
      {DialogAnswer::No, u"then:print:var:t\nprint:var:u", {u"u := u"}},
      {DialogAnswer::Yes, u"else:print:var:e\nprint:var:u", {u"u := u"}},
      {DialogAnswer::No, u"else:print:var:e\nprint:var:u", {u"e := e", u"u := u"}},
      {DialogAnswer::Yes, u"then:print:var:t\nelse:print:var:e", {u"t := t"}},
      {DialogAnswer::No, u"then:print:var:t\nelse:print:var:e", {u"e := e"}},
      // An else-row may be the script's last row.
      {DialogAnswer::No, u"else:print:var:e", {u"e := e"}},
  };
  for (const Case& c : cases) {
    Answerer answerer(c.answer);
    EXPECT_TRUE(rig.run(std::u16string(u"var:string:t:t\nvar:string:e:e\nvar:string:u:u\n"
                                       u"IF_QUESTION:YES:Print The Report?[tab]\n") +
                        c.rows));
    EXPECT_EQ(rig.prints, c.prints) << platform::toUtf8(c.rows);
    EXPECT_EQ(answerer.asked, std::vector<std::u16string>{u"print the report?\t"});
  }
}

// Without a branch row, or with a then-row that is the script's last row, the question
// row fails before anything is asked or sent.
TEST_F(ScriptRun, IfQuestionWithoutABranchFails) {
  Answerer answerer(DialogAnswer::Yes);
  for (const char16_t* script :
       {u"if_question:yes:Print?", u"if_question:no:Print?\nprint:var:x",
        u"var:string:t:t\nif_question:yes:Print?\nthen:print:var:t", u"if_question:yes:Send?\nthen:49,YES"}) {
    EXPECT_FALSE(rig.run(script));
    EXPECT_EQ(rig.code(), -33008);
  }
  EXPECT_TRUE(answerer.asked.empty());
}

TEST_F(ScriptRun, CheckParsesEveryRowOnceWithoutRunningIt) {
  Answerer answerer(DialogAnswer::Yes);
  // Declarations and formats reach the later rows; the jump and the loop end stay put.
  EXPECT_TRUE(rig.engine.check_ScryptForErrors(
      u"set:decimal_separator:,\nvar:real:r:1,5\n:top\n*l,3\nprint:var:r\n:l\nif_question:yes:Again?\n"
      u"then:goto:top\n49,x"));
  EXPECT_EQ(rig.code(), 0);
  EXPECT_EQ(rig.engine.engineStatus(), TEngineStatus::es_Prepared);
  EXPECT_TRUE(rig.prints.empty());
  EXPECT_EQ(answerer.asked.size(), 1u);
  EXPECT_EQ(platform::formatSettings().DecimalSeparator, u'.');

  EXPECT_FALSE(rig.engine.check_ScryptForErrors(u"var:integer:i:1\nbreak:nowhere\nset:var:i:2"));
  EXPECT_EQ(rig.code(), -33008);
  EXPECT_EQ(rig.engine.engineStatus(), TEngineStatus::es_StopOnError);
  EXPECT_EQ(rig.engine.currentIndex(), 1);
  EXPECT_FALSE(rig.engine.check_ScryptForErrors(u""));
  EXPECT_EQ(rig.code(), -33009);
}

TEST_F(ScriptRun, RowOperationsCheckTheirIndexAndLinks) {
  ASSERT_FALSE(rig.run(u""));
  rig.engine.set_currentIndex(-1);
  EXPECT_FALSE(rig.engine.parse_CurrentRow());
  EXPECT_EQ(rig.code(), -33009);
  ASSERT_TRUE(rig.run(u"var:string:s:x"));
  rig.engine.set_currentIndex(-1);
  EXPECT_FALSE(rig.engine.parse_CurrentRow());
  EXPECT_EQ(rig.code(), -9);
  EXPECT_TRUE(rig.engine.execute_CurrentRow());  // a negative index starts at the first row
  EXPECT_EQ(rig.engine.currentIndex(), 1);
  EXPECT_TRUE(rig.engine.execute_CurrentRow());  // past the end: nothing to do
  EXPECT_EQ(rig.code(), 0);

  std::u16string out = u"old";
  EXPECT_FALSE(rig.engine.execute_CustomCommand(0x31, u"x", out));
  EXPECT_EQ(rig.code(), -33013);
  EXPECT_FALSE(rig.run(u"49,x"));
  EXPECT_EQ(rig.code(), -33013);
  {
    common::TFDMisc gone;
    rig.engine.set_misc(&gone);
  }
  EXPECT_EQ(rig.engine.misc(), nullptr);
  EXPECT_FALSE(rig.engine.execute_Scrypt(u"var:string:s:x"));
  EXPECT_FALSE(rig.engine.check_ScryptForErrors(u"var:string:s:x"));
  EXPECT_EQ(rig.code(), -33014);
}

TEST_F(ScriptRun, FormatStatementsChangeOnlyTheRunningThreadForTheRun) {
  std::atomic<bool> inRun{false}, checked{false};
  char16_t seenOutside = 0;
  rig.engine.OnPrintValue = [&](TScriptEngine*, std::int32_t, const std::u16string& text) {
    rig.prints.push_back(text);
    inRun = true;
    while (!checked.load()) std::this_thread::yield();
  };
  std::thread runner([&] {
    rig.run(
        u"set:decimal_separator:,\nset:date_separator:-\nset:short_date_format:dd-mm-yy\n"
        u"var:real:r:2,5\ninc:var:r:0,25\nvar:datetime:d:05-03-24 09:07:03\nincdate:d:day:1\nprint:var:r\n"
        u"print:var:d");
  });
  while (!inRun.load()) std::this_thread::yield();
  seenOutside = platform::formatSettings().DecimalSeparator;
  checked = true;
  runner.join();
  EXPECT_EQ(seenOutside, u'.');
  EXPECT_EQ(rig.prints, (std::vector<std::u16string>{u"r := 2,75", u"d := 06-03-24 09:07:03"}));
  EXPECT_EQ(platform::formatSettings().ShortDateFormat, u"dd.mm.yyyy");

  // On the running thread the formats come back when the run ends.
  rig.engine.OnPrintValue = nullptr;
  ASSERT_TRUE(
      rig.run(u"set:time_separator:.\nset:long_time_format:hh.nn\nset:short_time_format:HH\n"
              u"set:long_date_format:YYYY"));
  const platform::FormatSettings& fs = platform::formatSettings();
  EXPECT_EQ(fs.TimeSeparator, u':');
  EXPECT_EQ(fs.LongTimeFormat, u"hh:mm:ss");
  EXPECT_EQ(fs.ShortTimeFormat, platform::FormatSettings{}.ShortTimeFormat);
}

}  // namespace
}  // namespace varnik::device::testing
