// The raw pass-through operations against the simulator's raw mode over both transports:
// the exact bytes each one sends and the form of the answer it gives back.
#include <gtest/gtest.h>

#include <functional>

#include "device_rig.hpp"

namespace varnik::device::testing {
namespace {

using namespace std::chrono_literals;
using sim::codec::raw_frame;

class RawPassThrough : public ::testing::TestWithParam<Transport> {
 protected:
  RawPassThrough() : rig(GetParam(), TPacketFormat::protocol_Type2) {}
  void SetUp() override {
    rig.sim().set_raw_answer(raw_frame(0x29, 0x00, ""));  // ends with its header
    ASSERT_EQ(rig.open(), 0);
  }
  // The bytes of the n-th raw request (1-based), waited for within a bound.
  std::string request(std::size_t n) {
    if (!rig.sim().wait_for_raw_requests(n, 2s)) return "<none>";
    return rig.sim().raw_requests()[n - 1];
  }

  DeviceRig rig;
};

TEST_P(RawPassThrough, SendsTheBytesAsWritten) {
  using Call = std::function<bool(TFiscalDevice&, const std::u16string&)>;
  std::u16string out;
  const Call corvex = [&](TFiscalDevice& d, const std::u16string& in) { return d.ba_Corvex3G(in, out); };
  const Call jpn01 = [&](TFiscalDevice& d, const std::u16string& in) { return d.ba_TZ250_JPN_01(in, out); };
  const Call jpn02 = [&](TFiscalDevice& d, const std::u16string& in) { return d.ba_TZ250_JPN_02(in, out); };
  const Call jpn03 = [](TFiscalDevice& d, const std::u16string& in) { return d.ba_TZ250_JPN_03(in); };
  const Call jpn04 = [](TFiscalDevice& d, const std::u16string& in) { return d.ba_TZ250_JPN_04(in); };
  struct Case {
    const char* name;
    const Call* call;
    std::u16string input;
    std::string sent;
  };
  const Case cases[] = {
      // The header's last three bytes are not used; the length counts the closing 0x0A.
      {"CorvexPayload", &corvex, u"29 00 00 00 AB", bytes({0x29, 0x00, 0x00, 0x03, 0x41, 0x42, 0x0A})},
      {"CorvexPayloadEscapes", &corvex, u"29 11 22 33 A[\\t]", bytes({0x29, 0x00, 0x00, 0x03, 0x41, 0x09, 0x0A})},
      {"CorvexHex", &corvex, u"24 01 0a", bytes({0x24, 0x01, 0x0A})},
      {"Jpn01OddLastIgnored", &jpn01, u"41 42 4", "AB"},
      {"Jpn02SingleCharacter", &jpn02, u"7", bytes({0x07})},
      {"Jpn03PlainText", &jpn03, u"Hello World\\n", "Hello World\n"},
      {"Jpn04Hex", &jpn04, u"1B40 0d", bytes({0x1B, 0x40, 0x0D})},
  };
  std::size_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE((*c.call)(rig.dev(), c.input));
    EXPECT_EQ(rig.code(), 0);
    EXPECT_EQ(request(++n), c.sent);
  }
}

TEST_P(RawPassThrough, AnswerForms) {
  TFiscalDevice& dev = rig.dev();
  std::u16string out;
  // The answer as text: the header in hex, then the payload (and its closing 0x00).
  rig.sim().set_raw_answer(raw_frame(0x29, 0x00, "ok") + std::string(1, '\0'));
  ASSERT_TRUE(dev.ba_Corvex3G(u"29 00 00 00 AB", out));
  EXPECT_EQ(out, std::u16string(u"29000002ok\0", 11));

  // A request starting with 0x24: the answer's bytes in upper-case hex.
  rig.sim().set_raw_answer(raw_frame(0x24, 0x00, "ok") + std::string(1, '\0'));
  ASSERT_TRUE(dev.ba_Corvex3G(u"24", out));
  EXPECT_EQ(out, u"240000026F6B00");
  ASSERT_TRUE(dev.ba_TZ250_JPN_01(u"25", out));
  EXPECT_EQ(out, u"240000026F6B00");

  // The answer up to its first 0x00, upper-cased (a to z only).
  rig.sim().set_raw_answer(raw_frame('o', 'k', std::string(256, 'x') + "\xE4") + std::string(1, '\0'));
  ASSERT_TRUE(dev.ba_TZ250_JPN_02(u"26", out));
  EXPECT_EQ(out, u"OK\x01\x01" + std::u16string(256, u'X') + u"\u0434");
}

// Nothing to send: false with -9, nothing on the wire, and no earlier answer passes for
// this call's answer.
TEST_P(RawPassThrough, NothingToSendIsRefused) {
  TFiscalDevice& dev = rig.dev();
  std::u16string out;
  ASSERT_TRUE(dev.ba_TZ250_JPN_01(u"24", out));
  ASSERT_FALSE(out.empty());
  const std::size_t before = rig.sim().raw_requests().size();

  out = u"stale";
  EXPECT_FALSE(dev.ba_TZ250_JPN_01(u"   ", out));
  EXPECT_EQ(rig.code(), -9);
  EXPECT_EQ(out, u"");
  EXPECT_TRUE(dev.ansiTextOutput().empty());
  EXPECT_FALSE(dev.ba_Corvex3G(u"", out));
  EXPECT_EQ(out, u"");
  EXPECT_FALSE(dev.ba_TZ250_JPN_03(u""));
  EXPECT_EQ(rig.code(), -9);
  EXPECT_FALSE(dev.ba_TZ250_JPN_04(u" "));
  // A payload the request buffer cannot hold.
  EXPECT_FALSE(dev.ba_Corvex3G(u"29 00 00 00 " + std::u16string(65532, u'a'), out));
  EXPECT_EQ(rig.code(), -9);
  EXPECT_EQ(rig.sim().raw_requests().size(), before);

  // The largest payload that fits goes out whole.
  rig.sim().set_raw_answer("");
  EXPECT_FALSE(dev.ba_Corvex3G(u"29 00 00 00 " + std::u16string(65531, u'a'), out));  // no answer comes
  EXPECT_EQ(rig.code(), -6);
  const std::string_view sent = dev.requestFrame();
  ASSERT_EQ(sent.size(), 65536u);
  EXPECT_EQ(sent.substr(0, 4), bytes({0x29, 0x00, 0xFF, 0xFC}));
  EXPECT_EQ(sent.back(), '\x0A');
  EXPECT_TRUE(rig.sim().wait_for_raw_requests(before + 1, 2s));
}

INSTANTIATE_TEST_SUITE_P(Transports, RawPassThrough, ::testing::Values(Transport::Tcp, Transport::Pty),
                         [](const auto& info) { return std::string(transportName(info.param)); });

}  // namespace
}  // namespace varnik::device::testing
