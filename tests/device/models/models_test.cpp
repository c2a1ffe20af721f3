// The model components: what assigning a device component sets up (a golden dump per model,
// checked against a fixture of its own), that the set-up can be run again, how the link to
// the device component comes and goes, that a failed step is reported, and the status bits
// of the set-up at work in real exchanges with the simulator.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

#include "../core/device_rig.hpp"
#include "device/models/fba_model.hpp"
#include "platform/text.hpp"

namespace varnik::device::testing {
namespace {

using EC = TErrorChecking;

constexpr int kComPort = 65;  // VARNIK_COM65 names this file's pseudo-terminal

std::string utf8(const std::u16string& s) { return platform::toUtf8(s); }

// The fixture folder is this file's.
std::filesystem::path fixture(const std::string& name) { return std::filesystem::path(__FILE__).parent_path() / name; }

// What a model set up, as text: the settings, the table counts, and per status bit (byte.bit)
// whether it is in use, its error flags for production, development and test, service and
// end user, its state and its English text.
std::string dump(TFiscalDevice& d) {
  static const char* const kCommunication[] = {"ct_RS232", "ct_TCPIP", "ct_Bluetooth", "ct_Linea_RS", "ct_Unknown"};
  static const char* const kLevel[] = {"ccProduction", "ccDevelopmentAndTest", "ccService", "ccEndUser"};
  const TDeviceDependent& dd = d.dd();
  const TLowLevel& ll = d.lowLevel();
  const TProps& props = d.OPOS().Props();
  std::ostringstream o;
  o << "ModelName: " << utf8(d.ModelName()) << "\n"
    << "DeviceType: "
    << (dd.DeviceType() == TFiscalDeviceType::FiscalPrinter ? "FiscalPrinter" : "ElectronicCashRegister") << "\n"
    << "CommunicationType: " << kCommunication[static_cast<int>(d.CommunicationType())] << "\n"
    << "ErrorStyle: " << (d.ErrorStyle() == TErrorStyle::errorCode ? "errorCode" : "pfStyle") << "\n"
    << "Country: " << static_cast<int>(dd.Country()) << "\n"
    << "CodePage: " << dd.CodePage() << "\n"
    << "CustomCodePage: " << (dd.CustomCodePage() ? "True" : "False") << "\n"
    << "CustomCodePageCode: " << dd.CustomCodePageCode() << "\n"
    << "ProtocolType: " << (ll.ProtocolType() == TPacketFormat::protocol_Type2 ? "protocol_Type2" : "protocol_Type1")
    << "\n"
    << "errorCheckType: " << kLevel[static_cast<int>(ll.errorCheckType())] << "\n"
    << "ByteCountInUse: " << ll.statusBytes().ByteCountInUse() << "\n"
    << "Commands: " << dd.cmds().Count() << "\n"
    << "PCR records: " << dd.pcrs().Count() << "\n"
    << "Boolean properties: " << props.bValues().Count() << "\n"
    << "Integer properties: " << props.iValues().Count() << "\n"
    << "String properties: " << props.sValues().Count() << "\n"
    << "Status bits (in use, errors P D S E, state, text):\n";
  for (int b = 0; b < kStatusBytesMax; ++b) {
    for (int i = 0; i < kStatusBits; ++i) {
      o << b << "." << i << " " << (ll.get_sBytesBitInUse(b, i) ? "U" : "-") << " ";
      const char letters[] = "PDSE";
      for (int level = 0; level < 4; ++level)
        o << (ll.get_sBytesCheckingFor(b, i, static_cast<EC>(level)) ? letters[level] : '-');
      o << " " << (ll.get_sBytesState(b, i) ? 1 : 0) << " " << utf8(ll.get_sBytesDescription(b, i)) << "\n";
    }
  }
  return o.str();
}

// The fixture's text; with VARNIK_WRITE_GOLDEN set the fixture is written from `actual`.
std::string golden(const std::string& name, const std::string& actual) {
  if (::getenv("VARNIK_WRITE_GOLDEN") != nullptr) std::ofstream(fixture(name), std::ios::binary) << actual;
  std::ifstream in(fixture(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A device component with links, left in a state unlike a model's: a command, a PCR record
// and a property already there, another country, code page, transport, error style and
// packet format, and status bits flagged and set that the models do not flag.
struct Device {
  common::TErrContainer errors;
  common::TFDMisc misc;
  std::unique_ptr<TFiscalDevice> dev = std::make_unique<TFiscalDevice>();

  Device() {
    dev->set_errContainer(&errors);
    dev->set_Misc(&misc);
  }
  void dirty() {
    TFiscalDevice& d = *dev;
    d.add_DDCommand(48, 0, 0);
    d.add_Read_255_ErrCode(u"Date", 0, TParameterType::ptString, u"", u"", true);
    d.add_PCR(u"000000001", u"old", TOstrel_ItIsType::st_StatusBit, TMayUseAfter::mua_Always, TRWType::rwt_ReadWrite,
              TPacValueType::pvt_Integer, u"1", 0, 0, u"9");
    d.opos_AddProperties(7, u"Old", u"1", u"9", TMayUseAfter::mua_Always, TRWType::rwt_ReadWrite);
    d.set_CommunicationType(TCommunicationType::ct_TCPIP);
    d.set_ErrorStyle(TErrorStyle::pfStyle);
    d.dd().set_Country(TSCountries::Georgia);  // code page 1251 with the custom code page 16
    d.dd().set_CustomCodePage(true);
    d.dd().set_DeviceType(TFiscalDeviceType::ElectronicCashRegister);
    d.lowLevel().set_ProtocolType(TPacketFormat::protocol_Type1);
    d.lowLevel().set_errorCheckType(EC::ccService);
    d.lowLevel().set_sBytesCheckingForAll(3, 2, true);
    d.lowLevel().set_sBytesCheckingForAll(0, 7, true);
    d.lowLevel().set_sBytesState(1, 4, true);
    d.lowLevel().set_sBytesBitInUse(6, 1, true);
  }
};

struct ModelCase {
  const char* fixture;
  std::function<std::unique_ptr<TFBA_Model>()> make;
};

const ModelCase kModels[] = {
    {"kt810x.golden", [] { return std::make_unique<TFBA_KT810X>(); }},
    {"kt420x.golden", [] { return std::make_unique<TFBA_KT420X>(); }},
    {"mr230x.golden", [] { return std::make_unique<TFBA_MR230X>(); }},
};

TEST(ModelSetUp, AssigningSetsTheDeviceUpAsTheModelSays) {
  for (const ModelCase& m : kModels) {
    SCOPED_TRACE(m.fixture);
    Device d;
    d.dirty();
    const std::unique_ptr<TFBA_Model> model = m.make();
    ASSERT_TRUE(model->set_fCore(d.dev.get()));
    EXPECT_EQ(model->fCore(), d.dev.get());
    const std::string first = dump(*d.dev);
    EXPECT_EQ(first, golden(m.fixture, first));
    // Again, as the server does right after assigning: the same state, no list doubled.
    ASSERT_TRUE(model->init_fCore());
    EXPECT_EQ(dump(*d.dev), first);
    // Assigning the same device component again repeats the set-up.
    d.dev->add_DDCommand(1, 0, 0);
    ASSERT_TRUE(model->set_fCore(d.dev.get()));
    EXPECT_EQ(dump(*d.dev), first);
  }
}

// The flags under each level, independently of the fixtures: the (byte, bit) pairs whose set
// bit counts as an error.
TEST(ModelSetUp, ErrorBitsUnderEachLevel) {
  using Bits = std::set<std::pair<int, int>>;
  const Bits endUser = {{0, 0}, {0, 1}, {0, 4}, {0, 5}, {0, 6}, {1, 0}, {1, 1},
                        {2, 0}, {2, 2}, {4, 0}, {4, 4}, {4, 5}, {4, 6}};
  Bits development = endUser;
  development.erase({2, 2});
  const std::pair<EC, Bits> levels[] = {
      {EC::ccEndUser, endUser},
      {EC::ccDevelopmentAndTest, development},
      {EC::ccProduction, {{0, 0}, {0, 1}, {0, 4}, {1, 0}, {1, 1}, {4, 0}, {4, 4}, {4, 5}, {4, 6}}},
      {EC::ccService, {{0, 0}, {0, 1}}},
  };
  Device d;
  d.dirty();
  TFBA_KT420X model;
  ASSERT_TRUE(model.set_fCore(d.dev.get()));
  const TLowLevel& ll = d.dev->lowLevel();
  for (const auto& [level, expected] : levels) {
    SCOPED_TRACE(static_cast<int>(level));
    Bits flagged;
    for (int b = 0; b < kStatusBytesMax; ++b)
      for (int i = 0; i < kStatusBits; ++i)
        if (ll.get_sBytesCheckingFor(b, i, level)) flagged.insert({b, i});
    EXPECT_EQ(flagged, expected);
  }
  // Only the English slot is written; the others keep what they held.
  EXPECT_EQ(ll.get_sBytesDescription(2, 2, 1), u"EJ is full.");
  EXPECT_EQ(ll.get_sBytesDescription(2, 2, 0), u"Status bit[2,2]");
  EXPECT_EQ(ll.get_sBytesDescription(2, 2, 2), u"Status bit[2,2]");
  std::u16string text = u"unchanged";
  for (int language : {0, 1, 2, 7}) {
    ASSERT_TRUE(model.get_FBA_StatusBitDescription(2, 2, language, text));
    EXPECT_EQ(text, u"EJ is full.");
  }
  text = u"unchanged";
  EXPECT_FALSE(model.get_FBA_StatusBitDescription(8, 0, 1, text));
  EXPECT_FALSE(model.get_FBA_StatusBitDescription(0, -1, 1, text));
  EXPECT_EQ(text, u"unchanged");
}

TEST(ModelSetUp, RecordsAndProperties) {
  Device d;
  TFBA_MR230X model;
  ASSERT_TRUE(model.set_fCore(d.dev.get()));
  const TPCR& pcrs = d.dev->dd().pcrs();
  ASSERT_EQ(pcrs.Count(), 132);
  struct Record {
    int index;
    std::u16string code, name;
    std::int32_t codeInt;
  };
  const Record records[] = {
      {0, u"000010001", u"last_ErrorCode", 10001},
      {4, u"000021003", u"eSBit_Command_SyntaxError", 21003},
      {5, u"000021003", u"eSBit_Command_InvalidCode", 21003},
      {59, u"000052002", u"sdn_Sum_InOut", 52002},
      {60, u"000052003", u"sdn_Sum_InOut", 52003},
      {113, u"000073901", u"nre_Service_EIK", 73901},
      // The families 000810 and 000820 come before 000091 and 000092.
      {115, u"000810001", u"rs232_ComPort_FiscalDevice", 810001},
      {124, u"000091001", u"communication_Type", 91001},
      {131, u"000092003", u"logValue_FileName", 92003},
  };
  for (const Record& r : records) {
    SCOPED_TRACE(utf8(r.name));
    const TPCRItem& p = pcrs.Items(r.index);
    EXPECT_EQ(p.CodeTxt(), r.code);
    EXPECT_EQ(p.Name(), r.name);
    EXPECT_EQ(p.CodeInt(), r.codeInt);
  }
  for (int i = 0; i < pcrs.Count(); ++i) {
    const TPCRItem& p = pcrs.Items(i);
    ASSERT_EQ(p.CodeTxt().size(), 9u) << i;
    EXPECT_EQ(p.ItIs(), TOstrel_ItIsType::st_Constant);
    EXPECT_EQ(p.MayUseAfter(), TMayUseAfter::mua_OpenClaimEnable);
    EXPECT_EQ(p.rwType(), TRWType::rwt_ReadOnly);
    EXPECT_EQ(p.ValueType(), TPacValueType::pvt_String);
    EXPECT_EQ(p.Value(), u"");
    EXPECT_EQ(p.SourceIndex_1(), -1);
    EXPECT_EQ(p.SourceIndex_2(), -1);
    EXPECT_EQ(p.Version(), u"1.0.0");
  }

  const TProps& props = d.dev->OPOS().Props();
  ASSERT_EQ(props.bValues().Count(), 78);
  ASSERT_EQ(props.iValues().Count(), 32);
  ASSERT_EQ(props.sValues().Count(), 12);
  auto expectItem = [](const TOPItem& p, std::u16string_view name, std::u16string_view version, TMayUseAfter useAfter,
                       TRWType mutability) {
    SCOPED_TRACE(utf8(std::u16string(name)));
    EXPECT_EQ(p.Name(), name);
    EXPECT_EQ(p.dCode(), 1);
    EXPECT_EQ(p.Version(), version);
    EXPECT_EQ(p.UseAfter(), useAfter);
    EXPECT_EQ(p.Mutability(), mutability);
  };
  using U = TMayUseAfter;
  using RW = TRWType;
  expectItem(props.bValues().Items(0), u"AutoDisable", u"1.3", U::mua_NotSupported, RW::rwt_ReadWrite);
  expectItem(props.bValues().Items(3), u"DeviceEnabled", u"1.3", U::mua_OpenClaim, RW::rwt_ReadWrite);
  expectItem(props.bValues().Items(26), u"CapAmountNotPaid", u"1.3", U::mua_Deprecated, RW::rwt_ReadOnly);
  expectItem(props.bValues().Items(49), u"CapPositiveSubtotalAdjustment", u"1.11", U::mua_Open, RW::rwt_ReadOnly);
  expectItem(props.bValues().Items(77), u"CapXReport", u"1.3", U::mua_Open, RW::rwt_ReadOnly);
  expectItem(props.iValues().Items(4), u"State", u"1.3", U::mua_Always, RW::rwt_ReadOnly);
  expectItem(props.iValues().Items(7), u"PhysicalDeviceName", u"1.3", U::mua_Open, RW::rwt_ReadOnly);
  expectItem(props.iValues().Items(10), u"ContractorId", u"1.6", U::mua_OpenClaimEnable, RW::rwt_ReadWrite);
  expectItem(props.sValues().Items(1), u"DeviceControlDescription", u"1.3", U::mua_Always, RW::rwt_ReadOnly);
  expectItem(props.sValues().Items(6), u"ChangeDue", u"1.6", U::mua_Open, RW::rwt_ReadWrite);
  // Only CapCompareFirmwareVersion is True; every integer is 0 and every text empty.
  for (int i = 0; i < props.bValues().Count(); ++i)
    EXPECT_EQ(props.bValues().Items(i).Value(), props.bValues().Items(i).Name() == u"CapCompareFirmwareVersion");
  for (int i = 0; i < props.iValues().Count(); ++i) EXPECT_EQ(props.iValues().Items(i).Value(), 0);
  for (int i = 0; i < props.sValues().Count(); ++i) EXPECT_EQ(props.sValues().Items(i).Value(), u"");
}

TEST(ModelLink, ComesAndGoesWithTheDeviceComponent) {
  TFBA_KT810X model;
  // Unassigned: nothing to set up, and the operations do nothing.
  EXPECT_EQ(model.fCore(), nullptr);
  EXPECT_FALSE(model.init_fCore());
  EXPECT_FALSE(model.add_PCRs());
  EXPECT_FALSE(model.oposProperties_Add());
  model.add_DDCommands();
  model.clear_PCRs();
  model.oposProperties_Clear();

  auto a = std::make_unique<Device>();
  ASSERT_TRUE(model.set_fCore(a->dev.get()));
  const std::string setUp = dump(*a->dev);

  // Nil only forgets the reference: the device component keeps its configuration.
  EXPECT_TRUE(model.set_fCore(nullptr));
  EXPECT_EQ(model.fCore(), nullptr);
  EXPECT_EQ(dump(*a->dev), setUp);

  // Another device component: the one before is not told, and its going changes nothing.
  Device b;
  b.dirty();
  ASSERT_TRUE(model.set_fCore(a->dev.get()));
  ASSERT_TRUE(model.set_fCore(b.dev.get()));
  a.reset();
  EXPECT_EQ(model.fCore(), b.dev.get());

  // The removal notice of fCore leaves the model unassigned.
  b.dev.reset();
  EXPECT_EQ(model.fCore(), nullptr);
  EXPECT_FALSE(model.init_fCore());

  // A model that goes leaves its device component as it was.
  Device c;
  {
    TFBA_MR230X gone;
    ASSERT_TRUE(gone.set_fCore(c.dev.get()));
  }
  EXPECT_EQ(c.dev->ModelName(), u"MR-230 X");
  EXPECT_EQ(c.dev->dd().pcrs().Count(), 132);
}

// A model whose table describes only six status bytes cannot set up the eighth: the set-up
// fails at that step, the caller that assigned the device component sees it, and what was
// done before the failing step stays while the lists are left as they were.
TEST(ModelSetUp, FailedStepIsReported) {
  const TFBA_ModelSpec sixBytes{u"SIX", TFiscalDeviceType::FiscalPrinter, fbaStatusBytes().first(6), fbaPCRRecords(),
                                fbaProperties()};
  TFBA_Model model(nullptr, sixBytes);
  Device d;
  d.dirty();
  EXPECT_FALSE(model.set_fCore(d.dev.get()));
  EXPECT_FALSE(model.init_fCore());
  EXPECT_EQ(model.fCore(), d.dev.get());
  EXPECT_EQ(d.dev->ModelName(), u"SIX");
  EXPECT_EQ(d.dev->dd().CodePage(), 1250u);
  EXPECT_EQ(d.dev->lowLevel().get_sBytesDescription(5, 3), u"The device is in fiscal mode");
  EXPECT_EQ(d.dev->dd().cmds().Count(), 2);
  EXPECT_EQ(d.dev->dd().pcrs().Count(), 1);
  EXPECT_EQ(d.dev->OPOS().Props().iValues().Count(), 1);
}

// The status bits of the set-up at work: the simulator answers with status bits set, and the
// device component reports exactly the bits the model flags under the end user's level.
TEST(ModelOnTheWire, StatusBitsCountAsTheModelSays) {
  struct Case {
    const char* name;
    int byte;
    std::uint8_t bits;
    bool result;
    std::int32_t code;
    std::u16string errors;  // the component's error text
  };
  const Case cases[] = {
      {"EndOfPaper", 2, 0x01, false, -23, u"\r\n# End of paper.\r\n"},
      {"NearPaperEnd", 2, 0x02, true, 0, u""},
      {"EJournalFull", 2, 0x04, false, -23, u"\r\nEJ is full.\r\n"},
      {"GeneralAndSyntax", 0, 0x21, false, -23,
       u"\r\nGeneral error - this is OR of all errors marked with #.\r\n# Incoming data has syntax error.\r\n"},
      {"TaxNumberSet", 4, 0x02, true, 0, u""},
      {"ReservedByte", 6, 0x7F, true, 0, u""},
  };
  for (Transport t : {Transport::Pty, Transport::Tcp}) {
    DeviceRig rig(t, TPacketFormat::protocol_Type2, kComPort);
    TFBA_KT810X model;
    ASSERT_TRUE(model.set_fCore(&rig.dev()));
    // The set-up chose RS-232; the transport is the client's to set afterwards.
    if (t == Transport::Tcp) rig.dev().set_CommunicationType(TCommunicationType::ct_TCPIP);
    rig.dev().set_repeatCount(1);
    ASSERT_EQ(rig.open(), 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(transportName(t)) + " " + c.name);
      std::string status(8, '\x80');
      status[std::size_t(c.byte)] = static_cast<char>(0x80 | c.bits);
      // The simulator's thread answers with its own copy of the status bytes.
      rig.sim().set_handler(
          [status](std::uint16_t, const std::string&) { return sim::Reply(sim::type2_fields(0), status); });
      EXPECT_EQ(rig.command(0x2C, u"1\t"), c.result);
      EXPECT_EQ(rig.code(), c.code);
      EXPECT_EQ(rig.dev().lastErrorMessage(), c.errors);
    }
    rig.sim().set_handler(nullptr);
  }
}

}  // namespace
}  // namespace varnik::device::testing
