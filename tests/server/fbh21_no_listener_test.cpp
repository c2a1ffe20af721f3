// VARNIK_FBH21 with and without an advised sink and a tracking log: the frames' texts and the
// events' arguments are made only for a sink or the log, and a sink and the log get the same
// as when both are there.
#include <gtest/gtest.h>

#include <fstream>

#include "fbh21_rig.hpp"
#include "platform/clock.hpp"
#include "support/fake_clock.hpp"

namespace varnik::server::testing {
namespace {

// What a client and the tracking log got from a good and a refused command.
struct Outcome {
  std::vector<RecordingHost::Fired> fired;
  std::string log;
  std::u16string snifferData;  // the data part of the last request, as the sniffer holds it
};

Outcome runCommands(Transport transport, bool sinks, bool tracking) {
  Fbh21Rig rig(transport);
  rig.host().setHasSinks(sinks);
  EXPECT_EQ(rig.callInt("set_TrackingMode", {tracking}), 0);
  EXPECT_EQ(rig.callInt("open_Connection"), 0);
  rig.host().clear();
  rig.set_answer(49, sim::type2_fields(-111031));
  EXPECT_EQ(rig.callInt("execute_Command_01", {std::int32_t{48}, std::u16string(u"1"), std::u16string()}), 0);
  EXPECT_EQ(rig.callInt("execute_Command_01", {std::int32_t{49}, std::u16string(u"x"), std::u16string()}), -111031);
  Outcome o;
  o.fired = rig.host().fired();
  std::ifstream in(rig.root() / "app" / "ZER_UZE" / "VARNIK_Log" / "varnik_Log.txt", std::ios::binary);
  o.log.assign(std::istreambuf_iterator<char>(in), {});
  device::TFiscalDevice& d = rig.dm().FiscalDevice1;
  device::TConnector& c = transport == Transport::Tcp ? static_cast<device::TConnector&>(d.TCPIP()) : d.RS232();
  o.snifferData = c.Sniffer().hexPacket.data.toDeviceValue;
  return o;
}

std::vector<std::string> names(const Outcome& o) {
  std::vector<std::string> n;
  for (const auto& f : o.fired) n.push_back(f.event);
  return n;
}

class Fbh21NoListener : public ::testing::TestWithParam<Transport> {
 protected:
  // A fixed local time, so that two runs log the same.
  varnik::testing::FakeClock clock{{2026, 5, 4, 11, 12, 13, 140}, varnik::testing::FakeClock::Monotonic::real};
};

TEST_P(Fbh21NoListener, EventsAndFrameTextsAreMadeOnlyForASinkOrTheLog) {
  const Outcome both = runCommands(GetParam(), true, true);
  const Outcome logOnly = runCommands(GetParam(), false, true);
  const Outcome sinkOnly = runCommands(GetParam(), true, false);
  const Outcome nobody = runCommands(GetParam(), false, false);

  EXPECT_EQ(names(both), (std::vector<std::string>{"OnSendCommand", "OnStatusChange", "OnReceiveAnswer",
                                                   "OnSendCommand", "OnStatusChange", "OnReceiveAnswer", "OnError"}));
  ASSERT_EQ(both.fired[0].args.size(), 7u);
  const auto text = [&](std::size_t i) { return std::get<std::u16string>(both.fired[0].args[i]); };
  EXPECT_EQ(text(0), u"48");
  EXPECT_EQ(text(1), u"04.05.2026 11:12:13:140");
  EXPECT_EQ(text(2), u"1");
  EXPECT_EQ(text(4), u"31 09 ");
  EXPECT_EQ(text(6), u"1\t");
  // The log's line of the request holds what the event carried.
  const std::string request = "[Request];[" + platform::toUtf8(text(1)) + "];[" + platform::toUtf8(text(2)) +
                              "];[Command = " + platform::toUtf8(text(0)) + "]\t" +
                              platform::toUtf8(text(3) + text(4) + text(5)) + "\r\n";
  EXPECT_NE(both.log.find(request), std::string::npos) << both.log;
  EXPECT_NE(both.log.find("[Error Code = -111031]"), std::string::npos) << both.log;
  EXPECT_EQ(both.snifferData, u"78 09 ");

  // The log alone holds the same; nothing is fired.
  EXPECT_TRUE(logOnly.fired.empty()) << names(logOnly).front();
  EXPECT_EQ(logOnly.log, both.log);
  // A sink alone gets the same; nothing is logged.
  ASSERT_EQ(names(sinkOnly), names(both));
  for (std::size_t i = 0; i < both.fired.size(); ++i) EXPECT_EQ(sinkOnly.fired[i].args, both.fired[i].args) << i;
  EXPECT_EQ(sinkOnly.log, "");
  // For nobody: no event and no frame text.
  EXPECT_TRUE(nobody.fired.empty()) << names(nobody).front();
  EXPECT_EQ(nobody.log, "");
  EXPECT_EQ(nobody.snifferData, u"");
}

INSTANTIATE_TEST_SUITE_P(Transports, Fbh21NoListener, ::testing::Values(Transport::Tcp, Transport::Pty), transportName);

}  // namespace
}  // namespace varnik::server::testing
