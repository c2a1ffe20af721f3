#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/utility/fd_misc.hpp"
#include "platform/alerts.hpp"
#include "platform/fake_clock.hpp"
#include "platform/message_loop.hpp"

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
    platform::MessageLoop loop;
    platform::installMessageLoop(&loop);
    int pumped = 0;
    std::function<void()> task = [&] {
      ++pumped;
      loop.post(task);
    };
    loop.post(task);
    TFDMisc misc;
    std::vector<std::uint32_t> events;
    misc.OnWaitSleepFor = [&](TFDMisc* sender, std::uint32_t ms) {
      EXPECT_EQ(sender, &misc);
      events.push_back(ms);
    };
    misc.sleep_ForMSec(c.target);
    platform::installMessageLoop(nullptr);
    EXPECT_EQ(clock.slept(), c.slept) << c.target;
    EXPECT_EQ(clock.sleeps(), std::vector<std::uint32_t>(c.slept / 100, 100)) << c.target;
    EXPECT_EQ(pumped, static_cast<int>(c.slept / 100)) << c.target;  // messages after every step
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

}  // namespace
}  // namespace varnik::common
