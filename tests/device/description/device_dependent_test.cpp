// The device description: the country rule, copies, and reading the device information of
// command 90 in both packet formats, through a device component against the device
// simulator (first packet format over a pseudo-terminal, second over a loopback TCP socket).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/core/device_rig.hpp"
#include "device/description/device_dependent.hpp"
#include "platform/component.hpp"
#include "platform/text.hpp"

namespace varnik::device {
namespace {

using testing::DeviceRig;
using testing::Scripted;
using testing::ScriptedDevice;
using testing::Transport;

TEST(DeviceDependentTest, CreatedWithItsDefaults) {
  platform::Component device;
  TDeviceDependent dd(&device);
  EXPECT_EQ(dd.CodePage(), 1252u);
  EXPECT_FALSE(dd.CustomCodePage());
  EXPECT_EQ(dd.Country(), TSCountries::Unknown);
  EXPECT_EQ(dd.DeviceType(), TFiscalDeviceType::FiscalPrinter);
  EXPECT_EQ(dd.versionText(), u"1.0.0.0");
  EXPECT_TRUE(dd.TransportSupport().RS232());
  EXPECT_FALSE(dd.TransportSupport().TCPIP());
  EXPECT_EQ(dd.SalesLimitations().maxNumberOfSaleRowsPerSale(), 380);
  EXPECT_EQ(dd.SalesLimitations().numberOfSignificantDigits().maxDaySum, 14);
  EXPECT_EQ(dd.i90().specialParam(), u"#");
  EXPECT_EQ(dd.cmds().owner(), &device);
  EXPECT_EQ(dd.i90().owner(), &device);
}

TEST(DeviceDependentTest, CountryRule) {
  struct Case {
    TSCountries country;
    std::uint32_t codePage;
    bool custom;
    int customCode;
  };
  for (const Case& c :
       {Case{TSCountries::Georgia, 1251, true, 16}, Case{TSCountries::Bulgaria, 1251, false, 0},
        Case{TSCountries::Unknown, 1252, false, 0}, Case{TSCountries::FederationBosniaAndHerzegovina, 1250, false, 0},
        Case{TSCountries::Albania, 1250, false, 0}}) {
    TDeviceDependent dd;
    dd.set_CodePage(1250);
    dd.set_Country(c.country);
    EXPECT_EQ(dd.Country(), c.country);
    EXPECT_EQ(dd.CodePage(), c.codePage) << static_cast<int>(c.country);
    EXPECT_EQ(dd.CustomCodePage(), c.custom);
    EXPECT_EQ(dd.CustomCodePageCode(), c.customCode);
  }
}

TEST(DeviceDependentTest, AssignCopiesIntoOwnObjectsAndAppliesTheCountryLast) {
  TFiscalDevice device;
  TDeviceDependent& source = device.dd();
  source.set_CodePage(1250);
  source.set_DeviceType(TFiscalDeviceType::ElectronicCashRegister);
  source.cmds().Add().set_Value(48);
  source.pcrs().Add().set_Name(u"Paper");
  source.SalesLimitations().set_maxNumberOfRowsPerSale(5);
  source.SalesLimitations().numberOfSignificantDigits().rowQuantity = 6;
  source.i90().set_specialParam(u"*");
  source.TransportSupport().set_TCPIP(true);

  platform::Component other;
  TDeviceDependent target(&other);
  target.Assign(source);
  EXPECT_EQ(target.CodePage(), 1252u);  // Unknown country
  EXPECT_EQ(target.DeviceType(), TFiscalDeviceType::ElectronicCashRegister);
  ASSERT_EQ(target.cmds().Count(), 1);
  EXPECT_EQ(target.cmds().Items(0).Value(), 48);
  EXPECT_EQ(target.cmds().Items(0).owner(), &other);
  EXPECT_EQ(target.pcrs().Items(0).Name(), u"Paper");
  EXPECT_EQ(target.SalesLimitations().maxNumberOfRowsPerSale(), 5);
  EXPECT_EQ(target.SalesLimitations().numberOfSignificantDigits().rowQuantity, 6);
  EXPECT_EQ(target.i90().specialParam(), u"*");
  EXPECT_TRUE(target.TransportSupport().TCPIP());

  source.set_Country(TSCountries::Georgia);
  target.Assign(source);
  EXPECT_EQ(target.CodePage(), 1251u);
  EXPECT_EQ(target.CustomCodePageCode(), 16);
  source.cmds().Items(0).set_Value(49);
  EXPECT_EQ(target.cmds().Items(0).Value(), 48);
}

// ---- command 90 ----

constexpr int kComPort = 62;  // VARNIK_COM62 names this file's pseudo-terminal
constexpr std::uint16_t kInfo = 90;

// A device component linked to its utility and error components and connected to a
// simulated device that plays the answers a test scripts for command 90; the first packet
// format over a pseudo-terminal, the second over a loopback TCP socket.
struct InfoRig {
  explicit InfoRig(TPacketFormat format)
      : rig(format == TPacketFormat::protocol_Type1 ? Transport::Pty : Transport::Tcp, format, kComPort), device(rig) {
    rig.dev().add_DefaultDelimiters();  // as the server does
    opened = rig.open();
  }
  TI90& info() { return rig.dev().dd().i90(); }
  std::vector<std::u16string> delimiters() { return rig.dev().delimitersList.items(); }

  DeviceRig rig;
  ScriptedDevice device;
  std::int32_t opened;
};

// The answer bytes of ASCII fields joined with `delimiter`.
std::string joined(const std::vector<std::u16string>& fields, char16_t delimiter) {
  std::u16string text;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += delimiter;
    text += fields[i];
  }
  return platform::toUtf8(text);
}

const std::vector<std::u16string> kSharp = {u"DTP", u"CCC", u"NNNNNN", u"DD", u"OMV",
                                            u"OBV", u"IBV", u"SN",     u"HV", u"BLV"};

std::vector<std::u16string> sharpOf(const TI90& i) {
  return {i.shDTP(), i.shCCC(), i.shNNNNNN(), i.shDD(), i.shOMV(), i.shOBV(), i.shIBV(), i.shSN(), i.shHV(), i.shBLV()};
}
std::vector<std::u16string> plainOf(const TI90& i) {
  return {i.DeviceName(), i.FirmwareRevision(), i.FirmwareDate(), i.FirmwareTime(),
          i.CheckSum(),   i.SoftwareSwitches(), i.SerialNumber(), i.FiscalMemoryNumber()};
}

TEST(DeviceInfoTest, FirstPacketFormatCutsThePlainAnswer) {
  InfoRig host(TPacketFormat::protocol_Type1);
  ASSERT_EQ(host.opened, 0);
  host.rig.dev().set_ocoecModeOn(true);
  host.rig.dev().delimitersList.Add(u";");
  host.device.play(kInfo, {joined(kSharp, u','), "FP-01,1.05 12Jan24 10:30,ABCD,0011,SN123,FM,456"});
  TI90& info = host.info();
  ASSERT_TRUE(info.getFromDevice());
  EXPECT_EQ(sharpOf(info), kSharp);
  EXPECT_EQ(plainOf(info), (std::vector<std::u16string>{u"FP-01", u"1.05", u"12Jan24", u"10:30", u"ABCD", u"0011",
                                                        u"SN123", u"FM,456"}));
  const auto sent = host.device.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].command, 90);
  EXPECT_EQ(sent[0].data, "#");
  EXPECT_EQ(sent[1].data, "");
  EXPECT_EQ(sent[0].delimiters, std::vector<std::u16string>{u","});
  EXPECT_FALSE(sent[0].ocoecMode);
  EXPECT_FALSE(sent[1].ocoecMode);
  EXPECT_TRUE(host.rig.dev().ocoecModeOn());
  EXPECT_EQ(host.delimiters(), std::vector<std::u16string>{u","});
}

// A failed request: the device stays silent and the exchange times out (-6).
TEST(DeviceInfoTest, FirstPacketFormatCountsOnlyThePlainRequest) {
  InfoRig host(TPacketFormat::protocol_Type1);
  ASSERT_EQ(host.opened, 0);
  host.device.play(kInfo, {Scripted::silence(), "NAME"});
  TI90& info = host.info();
  EXPECT_TRUE(info.getFromDevice());
  EXPECT_EQ(info.DeviceName(), u"NAME");
  EXPECT_EQ(info.shDTP(), u"");

  host.device.play(kInfo, {joined(kSharp, u','), Scripted::silence()});
  EXPECT_FALSE(info.getFromDevice());
  EXPECT_EQ(info.shBLV(), u"BLV");  // what was read before the failure stays
  EXPECT_EQ(info.DeviceName(), u"");
}

TEST(DeviceInfoTest, SecondPacketFormatSkipsTheErrorCodeField) {
  InfoRig host(TPacketFormat::protocol_Type2);
  ASSERT_EQ(host.opened, 0);
  std::vector<std::u16string> extended = {u"0"};
  extended.insert(extended.end(), kSharp.begin(), kSharp.end());
  host.device.play(kInfo, {joined(extended, u'\t'), "0\tFP-01\t1.05\t12Jan24\t10:30\tABCD\t0011\tSN123\tFM456\textra"});
  TI90& info = host.info();
  ASSERT_TRUE(info.getFromDevice());
  EXPECT_EQ(sharpOf(info), kSharp);
  EXPECT_EQ(plainOf(info), (std::vector<std::u16string>{u"FP-01", u"1.05", u"12Jan24", u"10:30", u"ABCD", u"0011",
                                                        u"SN123", u"FM456"}));
  const auto sent = host.device.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].data, "#\t");
  EXPECT_EQ(sent[1].data, "\t");
  EXPECT_EQ(sent[1].delimiters, std::vector<std::u16string>{u"\t"});
  EXPECT_EQ(host.delimiters(), std::vector<std::u16string>{u"\t"});
}

TEST(DeviceInfoTest, SecondPacketFormatNeedsAllElevenExtendedFields) {
  InfoRig host(TPacketFormat::protocol_Type2);
  ASSERT_EQ(host.opened, 0);
  std::vector<std::u16string> ten = {u"0"};
  ten.insert(ten.end(), kSharp.begin(), kSharp.end() - 1);
  host.device.play(kInfo, {joined(ten, u'\t'), "0\tNAME"});
  TI90& info = host.info();
  EXPECT_FALSE(info.getFromDevice());
  EXPECT_EQ(info.shHV(), u"HV");
  EXPECT_EQ(info.shBLV(), u"");
  EXPECT_EQ(host.device.sent().size(), 1u);  // the plain request is not sent
  EXPECT_EQ(host.delimiters(), std::vector<std::u16string>{u"\t"});
}

TEST(DeviceInfoTest, AnOwnerThatIsNoDeviceComponentTouchesNothing) {
  platform::Component plain;
  TI90 info(&plain);
  ASSERT_TRUE(info.set_FiscalMemoryNumber(u"FM1"));
  EXPECT_FALSE(info.getFromDevice());
  EXPECT_EQ(info.FiscalMemoryNumber(), u"FM1");
}

}  // namespace
}  // namespace varnik::device
