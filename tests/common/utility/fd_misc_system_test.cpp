#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/utility/fd_misc.hpp"
#include "support/temp_folder.hpp"
#include "platform/alerts.hpp"
#include "support/fake_clock.hpp"
#include "platform/format_settings.hpp"
#include "support/counting_loop.hpp"
#include "platform/message_loop.hpp"
#include "platform/network_state.hpp"
#include "support/pty_pair.hpp"
#include "platform/text.hpp"

namespace varnik::common {
namespace {

using platform::DialogAnswer;
using Texts = std::vector<std::u16string>;

// ---- Waiting ----

TEST(FDMiscWait, StepsOfAHundredMillisecondsOnTheClock) {
  struct Case {
    std::uint32_t target, slept;
    std::vector<std::uint32_t> events;
  };
  const Case cases[] = {
      {0, 100, {}}, {1, 100, {}}, {100, 100, {}}, {250, 300, {}}, {999, 1000, {1000}}, {2000, 2000, {1000, 2000}},
  };
  for (const auto& c : cases) {
    testing::FakeClock clock;
    testing::CountingLoop loop;
    TFDMisc misc;
    std::vector<std::uint32_t> events;
    misc.OnWaitSleepFor = [&](TFDMisc* sender, std::uint32_t ms) {
      EXPECT_EQ(sender, &misc);
      events.push_back(ms);
    };
    misc.sleep_ForMSec(c.target);
    EXPECT_EQ(clock.slept(), c.slept) << c.target;
    EXPECT_EQ(clock.sleeps(), std::vector<std::uint32_t>(c.slept / 100, 100)) << c.target;
    EXPECT_EQ(loop.runs, static_cast<int>(c.slept / 100)) << c.target;  // messages after every step
    EXPECT_EQ(events, c.events) << c.target;
  }
}

TEST(FDMiscWait, AFailingHandlerEndsTheWait) {
  testing::FakeClock clock;
  TFDMisc misc;
  misc.OnWaitSleepFor = [](TFDMisc*, std::uint32_t) { throw std::runtime_error("handler"); };
  misc.sleep_ForMSec(5000);
  EXPECT_EQ(clock.slept(), 1000u);
}

// ---- Message boxes and questions ----

class FDMiscDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    previousAlerts_ = platform::setAlertSink([this](std::u16string_view t) { alerts.emplace_back(t); });
    previousQuestions_ = platform::setQuestionSink({});
    misc.set_myMessagesCaption(u"VARNIK");
  }
  void TearDown() override {
    platform::setAlertSink(previousAlerts_);
    platform::setQuestionSink(previousQuestions_);
  }

  TFDMisc misc;
  Texts alerts;

 private:
  platform::AlertSink previousAlerts_;
  platform::QuestionSink previousQuestions_;
};

TEST_F(FDMiscDialogs, MessagesGoToTheAlertsWithTheirCaption) {
  misc.show_MyAlert(u"paper out");
  misc.myInformation(u"done", u"Report", inf_OkBtn);
  misc.myAlert(u"not shown", u"", qstn_YesNo_FBtn);
  misc.myInformation(u"not shown", u"", qstn_YesNo_SBtn);
  misc.set_myMessagesCaption(u"");
  misc.show_MyInfo(u"plain");
  EXPECT_EQ(alerts, (Texts{u"VARNIK: paper out", u"Report: done", u"plain"}));
}

TEST_F(FDMiscDialogs, WithNoOneToAskAQuestionTakesItsDefaultAndIsLogged) {
  EXPECT_TRUE(misc.show_MyQuestion_Def_Yes(u"Print the copy?"));
  EXPECT_FALSE(misc.show_MyQuestion_Def_No(u"Cancel the receipt?"));
  EXPECT_EQ(misc.myQuestion(u"q", u"Ask", qstn_YesNo_FBtn), 6);
  EXPECT_EQ(misc.myQuestion(u"q", u"Ask", inf_OkBtn), 7);
  EXPECT_EQ(alerts, (Texts{u"VARNIK: Print the copy? [Yes: the default answer, no one to ask]",
                           u"VARNIK: Cancel the receipt? [No: the default answer, no one to ask]",
                           u"Ask: q [Yes: the default answer, no one to ask]",
                           u"Ask: q [No: the default answer, no one to ask]"}));
}

TEST_F(FDMiscDialogs, AnInstalledAnswererDecides) {
  struct Asked {
    std::u16string caption, text;
    DialogAnswer byDefault;
  };
  std::vector<Asked> asked;
  DialogAnswer reply = DialogAnswer::No;
  platform::setQuestionSink([&](std::u16string_view c, std::u16string_view t, DialogAnswer d) {
    asked.push_back({std::u16string(c), std::u16string(t), d});
    return reply;
  });
  EXPECT_FALSE(misc.show_MyQuestion_Def_Yes(u"one"));
  EXPECT_FALSE(misc.myQuestion_Boolean(u"two", u"Mine", qstn_YesNo_FBtn));
  reply = DialogAnswer::Yes;
  EXPECT_TRUE(misc.show_MyQuestion_Def_No(u"three"));
  EXPECT_TRUE(misc.myQuestion_Boolean(u"four", u"", qstn_YesNo_SBtn));
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0].caption, u"VARNIK");
  EXPECT_EQ(asked[0].byDefault, DialogAnswer::Yes);
  EXPECT_EQ(asked[1].caption, u"Mine");
  EXPECT_EQ(asked[2].byDefault, DialogAnswer::No);
  EXPECT_EQ(asked[3].text, u"four");
  EXPECT_TRUE(alerts.empty());

  platform::setQuestionSink([](std::u16string_view, std::u16string_view, DialogAnswer) -> DialogAnswer {
    throw std::runtime_error("no display");
  });
  EXPECT_EQ(misc.myQuestion(u"q", u"", qstn_YesNo_FBtn), 0);
  EXPECT_FALSE(misc.myQuestion_Boolean(u"q", u"", qstn_YesNo_FBtn));
  EXPECT_FALSE(misc.show_MyQuestion_Def_Yes(u"q"));
}

// ---- Processes and shell execution ----

class FDMiscShell : public FDMiscDialogs {
 protected:
  std::u16string folder() const { return dir.folder(); }
  std::string read(const char* name) const { return device::test_files::readFile(dir.path / name); }
  bool run(std::u16string_view verb, std::u16string_view file, std::u16string_view parameters, bool bg = false,
           bool wait = false) {
    return misc.myShellExecute(0, verb, file, parameters, folder(), 1, bg, wait);
  }
  device::test_files::TempFolder dir;
};

// sh writes each argument it got in brackets, one a line, into args.txt of its folder.
constexpr char16_t kEcho[] = uR"(-c "for a; do printf '[%s]\n' \"$a\"; done > args.txt" sh )";

TEST_F(FDMiscShell, AProgramGetsItsQuotedArgumentsUnchangedAndIsWaitedFor) {
  testing::CountingLoop loop;
  const std::u16string parameters =
      std::u16string(uR"(-c "sleep 0.3; for a; do printf '[%s]\n' \"$a\"; done > args.txt" sh )") +
      uR"("with blanks and \"quotes\"" plain "it's ""doubled""")";
  EXPECT_TRUE(run(u"open", u"sh", parameters, false, true));
  EXPECT_EQ(read("args.txt"), "[with blanks and \"quotes\"]\n[plain]\n[it's \"doubled\"]\n");
  EXPECT_GT(loop.runs, 0);  // the messages ran while it waited
  EXPECT_TRUE(alerts.empty());
}

TEST_F(FDMiscShell, TheWaitEndsWhenTheLoopQuits) {
  platform::MessageLoop loop;
  platform::installMessageLoop(&loop);
  loop.post([&] { loop.quit(); });
  EXPECT_TRUE(run(u"", u"sleep", u"1", false, true));  // back at once, the program still running
  platform::installMessageLoop(nullptr);
}

TEST_F(FDMiscShell, FailuresAreShownInTheChosenLanguageAndGiveFalse) {
  std::ofstream(dir.path / "notes.txt") << "x";
  testing::ScopedEnv noDesktop{"PATH", platform::toUtf8(folder())};  // no xdg-open to be found
  struct Case {
    const char16_t* verb;
    std::u16string file;
    bool bg;
    const char16_t* alert;
  };
  const Case cases[] = {
      {u"open", folder() + u"/missing.exe", true, u"VARNIK: Файлът, който се опитвате да стартирате - липсва."},
      {u"open", folder() + u"/no/such/dir/x", false, u"VARNIK: The specified path was not found."},
      {u"", u"no-such-program-varnik", false, u"VARNIK: The specified file was not found."},
      {u"runas", u"/bin/true", false, u"VARNIK: The operating system denied access to the specified file."},
      {u"print", folder() + u"/notes.txt", true,
       u"VARNIK: Няма програма, която да е асоциирана с даденото разширение на файла. Тази грешка се връща също, "
       u"ако се опитате да изпечатате файл, който е непринтируем."},
      {u"open", folder() + u"/notes.txt", false,
       u"VARNIK: There is no application associated with the given file name extension. This error will also be "
       u"returned if you attempt to print a file that is not printable."},
  };
  for (const auto& c : cases) {
    alerts.clear();
    EXPECT_FALSE(run(c.verb, c.file, u"", c.bg)) << platform::toUtf8(c.file);
    EXPECT_EQ(alerts, (Texts{c.alert})) << platform::toUtf8(c.file);
  }
  alerts.clear();
  EXPECT_FALSE(misc.myShellExecute(0, u"open", u"/bin/true", u"", folder() + u"/gone", 1, false, false));
  EXPECT_EQ(alerts, (Texts{u"VARNIK: The specified path was not found."}));
}

TEST(FDMiscShellTexts, EveryAnswerUpTo32) {
  EXPECT_EQ(TFDMisc::shellErrorText(26, true), u"A sharing violation occurred.");
  EXPECT_EQ(TFDMisc::shellErrorText(32, true), u"Посочения DLL файл не е намерен.");
  EXPECT_EQ(TFDMisc::shellErrorText(0, false), u"The operating system is out of memory or resources.");
  int withText = 0;
  for (int answer = 0; answer <= 40; ++answer) withText += !TFDMisc::shellErrorText(answer, false).empty();
  EXPECT_EQ(withText, 13);
}

TEST(FDMiscProcess, StartedAndEnded) {
  device::test_files::TempFolder dir;
  platform::Process process;
  ASSERT_TRUE(
      TFDMisc::startNewProcess(u"sh", std::u16string(kEcho) + uR"("a b" "c \"d\"" & sleep 30)", dir.folder(), process));
  // sh writes its arguments, then sleeps until it is ended.
  for (int i = 0; i < 500 && device::test_files::readFile(dir.path / "args.txt").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(device::test_files::readFile(dir.path / "args.txt"), "[a b]\n[c \"d\"]\n[&]\n[sleep]\n[30]\n");
  EXPECT_FALSE(process.ended());
  EXPECT_TRUE(TFDMisc::terminateProcess(process));
  EXPECT_FALSE(TFDMisc::terminateProcess(process));
  EXPECT_FALSE(TFDMisc::startNewProcess(u"no-such-program-varnik", u"", u"", process));
}

// ---- Summer time, format settings, passwords, connection state ----

TEST(FDMiscSummerTime, FromTheLastSundayOfMarchToTheLastSundayOfOctober) {
  struct Case {
    platform::LocalDateTime t;
    bool summer;
  };
  const Case cases[] = {
      {{2024, 3, 31, 2, 59, 59, 0}, false},     {{2024, 3, 31, 2, 59, 59, 999}, false},
      {{2024, 3, 31, 3, 0, 0, 0}, true},        {{2024, 10, 27, 3, 59, 59, 0}, true},
      {{2024, 10, 27, 3, 59, 59, 999}, true},   {{2024, 10, 27, 4, 0, 0, 0}, false},
      {{2025, 3, 30, 3, 0, 0, 0}, true},        {{2025, 3, 29, 23, 0, 0, 0}, false},
      {{2025, 10, 26, 4, 0, 0, 0}, false},      {{2025, 10, 25, 12, 0, 0, 0}, true},
      {{2024, 7, 1, 12, 0, 0, 0}, true},        {{2024, 1, 15, 12, 0, 0, 0}, false},
      {{2024, 12, 31, 23, 59, 59, 999}, false}, {{2024, 2, 30, 12, 0, 0, 0}, false},  // no such day
      {{2024, 7, 1, 25, 0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TFDMisc::itIs_SummerDTFor(c.t), c.summer)
        << c.t.year << "-" << c.t.month << "-" << c.t.day << " " << c.t.hour << ":" << c.t.minute << ":" << c.t.second;
  }
  testing::FakeClock clock;
  clock.setLocal({2024, 8, 1, 10, 0, 0, 0});
  EXPECT_TRUE(TFDMisc::itIs_SummerDT());
}

TEST(FDMiscSummerTime, TheZonesStateOrTheRuleWhenItHasNoDaylightTime) {
  struct Case {
    const char* zone;
    platform::LocalDateTime now;
    TDSTPeriod period;
  };
  const Case cases[] = {
      {"EET-2EEST,M3.5.0/3,M10.5.0/4", {2024, 1, 10, 12, 0, 0, 0, 3, true}, tzi_DST},  // the zone's word
      {"EET-2EEST,M3.5.0/3,M10.5.0/4", {2024, 7, 10, 12, 0, 0, 0, 3, false}, tzi_NotDST},
      {"UTC0", {2024, 7, 10, 12, 0, 0, 0, 3, false}, tzi_DST},  // no daylight time: the rule
      {"UTC0", {2024, 1, 10, 12, 0, 0, 0, 3, false}, tzi_NotDST},
  };
  testing::FakeClock clock;
  for (const auto& c : cases) {
    {
      testing::ScopedEnv zone{"TZ", c.zone};
      ::tzset();
      clock.setLocal(c.now);
      EXPECT_EQ(TFDMisc::askWindowsForDST(), c.period) << c.zone << " " << c.now.month;
    }
    ::tzset();
  }
}

TEST(FDMiscFormats, SetForTheCallingThreadOnly) {
  const platform::FormatSettings before = platform::formatSettings();
  std::thread([] {
    EXPECT_TRUE(TFDMisc::set_LocalShits(u'/', u'-', u',', u"yyyy/mm/dd", u"hh-nn", u"dd mm yyyy", u"hh-nn-ss"));
    const platform::FormatSettings& now = platform::formatSettings();
    EXPECT_EQ(now.DecimalSeparator, u',');
    EXPECT_EQ(now.ShortTimeFormat, u"hh-nn");
    EXPECT_EQ(now.LongDateFormat, u"dd mm yyyy");
    EXPECT_EQ(platform::dateTimeToStr({2024, 3, 5, 14, 7, 9, 0}), u"2024/03/05 14-07-09");
  }).join();
  EXPECT_EQ(platform::formatSettings().ShortDateFormat, before.ShortDateFormat);
  EXPECT_EQ(platform::formatSettings().DecimalSeparator, before.DecimalSeparator);
}

TEST(FDMiscPassword, Scores) {
  struct Case {
    const char16_t* password;
    TPasswordScore score;
  };
  const Case cases[] = {
      {u"", ps_Blank},
      {u"   ", ps_Blank},
      {u"a", ps_VeryWeak},
      {u"Ab1#x", ps_VeryWeak},
      {u"abcdef", ps_VeryWeak},
      {u"  abcde  ", ps_VeryWeak},
      {u"Abcdef", ps_Weak},
      {u"abcdefgh", ps_Weak},
      {u"abcde1", ps_Weak},
      {u"Abcde1", ps_Medium},
      {u"Abcdefg1", ps_Strong},
      {u"abcdefgh1#", ps_Strong},
      {u"Abcdefgh1#", ps_VeryStrong},
      {u"Abcdefgh12#x", ps_VeryStrong},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TFDMisc::check_PasswordStrength(c.password), c.score) << platform::toUtf8(c.password);
}

class AnsweredNetworkState : public platform::NetworkState {
 public:
  AnsweredNetworkState() : previous_(platform::setNetworkState(this)) {}
  ~AnsweredNetworkState() override { platform::setNetworkState(previous_); }
  bool connected() override {
    if (fails) throw std::runtime_error("no answer");
    return answer;
  }
  bool answer = false, fails = false;

 private:
  platform::NetworkState* previous_;
};

TEST(FDMiscConnection, TheInstalledStateAnswers) {
  AnsweredNetworkState state;
  EXPECT_FALSE(TFDMisc::connected_ToInternet());
  state.answer = true;
  EXPECT_TRUE(TFDMisc::connected_ToInternet());
  state.fails = true;
  EXPECT_FALSE(TFDMisc::connected_ToInternet());
}

}  // namespace
}  // namespace varnik::common
