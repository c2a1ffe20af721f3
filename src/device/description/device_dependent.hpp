// The description of the connected device model, owned by the device component: the
// command table, the PCR records, the country with the code page used for text, the
// device type, the sales limitations, the supported transports, the low-level description
// with the status bytes, and the device information that command 90 returns.
//
// Every sub-object is created by its holder with the same owner component (the device
// component) and stays owned by it: the setters copy values into the owned objects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "device/description/commands.hpp"
#include "device/description/low_level.hpp"
#include "device/description/pcr.hpp"

namespace varnik::platform {
class Component;
}

namespace varnik::device {

enum class TSCountries {
  Unknown = 0,
  Bulgaria,
  Georgia,
  Moldova,
  Romania,
  Austria,
  Kosovo,
  Ethiopia,
  Malawi,
  Kenya,
  Russia,
  Kazakhstan,
  Belarus,
  FederationBosniaAndHerzegovina,  // 13
  Poland,
  Albania  // 15
};

enum class TFiscalDeviceType { FiscalPrinter = 0, ElectronicCashRegister = 1 };

// Transports the model supports; only stored.
class TTransportSupport {
 public:
  explicit TTransportSupport(platform::Component* owner = nullptr) : owner_(owner) {}
  platform::Component* owner() const { return owner_; }
  bool RS232() const { return rs232_; }
  void set_RS232(bool v) { rs232_ = v; }
  bool TCPIP() const { return tcpip_; }
  void set_TCPIP(bool v) { tcpip_ = v; }
  void Assign(const TTransportSupport& source) {
    rs232_ = source.rs232_;
    tcpip_ = source.tcpip_;
  }

 private:
  platform::Component* owner_;
  bool rs232_ = true;
  bool tcpip_ = false;
};

// The greatest numbers of significant digits of the kinds of amounts; descriptive only.
class TSignificantDigitsCount {
 public:
  explicit TSignificantDigitsCount(platform::Component* owner = nullptr) : owner_(owner) {}
  platform::Component* owner() const { return owner_; }
  void Assign(const TSignificantDigitsCount& source);

  int rowQuantity = 8;
  int maxDaySum = 14;
  int maxSaleSum = 11;
  int maxSinglePrice = 10;
  int maxRowPrice = 10;
  int maxRowPriceWithCorrection = 10;
  int maxInOutSum = 11;
  int maxSubtotalSum = 11;
  int maxSubtotalWithCorrection = 11;

 private:
  platform::Component* owner_;
};

// Limits of one sale and of the day; descriptive only, nothing checks input against them.
class TSalesLimitations {
 public:
  explicit TSalesLimitations(platform::Component* owner = nullptr) : owner_(owner), digits_(owner) {}
  TSalesLimitations(const TSalesLimitations&) = delete;
  TSalesLimitations& operator=(const TSalesLimitations&) = delete;
  platform::Component* owner() const { return owner_; }

  TSignificantDigitsCount& numberOfSignificantDigits() { return digits_; }
  const TSignificantDigitsCount& numberOfSignificantDigits() const { return digits_; }
  void set_numberOfSignificantDigits(const TSignificantDigitsCount& v) { digits_.Assign(v); }
  int maxNumberOfRowsPerSale() const { return maxRowsPerSale_; }
  void set_maxNumberOfRowsPerSale(int v) { maxRowsPerSale_ = v; }
  int maxNumberOfSaleRowsPerSale() const { return maxSaleRowsPerSale_; }
  void set_maxNumberOfSaleRowsPerSale(int v) { maxSaleRowsPerSale_ = v; }
  // -1: no limit given.
  int maxNumberOfSalesPerZReport() const { return maxSalesPerZReport_; }
  void set_maxNumberOfSalesPerZReport(int v) { maxSalesPerZReport_ = v; }

  // The three limits and the digit counts.
  void Assign(const TSalesLimitations& source);

 private:
  platform::Component* owner_;
  TSignificantDigitsCount digits_;
  int maxRowsPerSale_ = 1000;
  int maxSaleRowsPerSale_ = 380;
  int maxSalesPerZReport_ = -1;
};

// The two field groups of the device information as plain records.
struct T90Sharp {
  std::u16string DTP, CCC, NNNNNN, DD, OMV, OBV, IBV, SN, HV, BLV;
};
struct T90 {
  std::u16string deviceName, firmwareRevision, firmwareDate, firmwareTime, checkSum, softwareSwitches, serialNumber,
      fiscalMemoryNumber;
};

// The device information of command 90, in its extended form (asked with specialParam)
// and its plain form.
class TI90 {
 public:
  static constexpr std::uint16_t kCommand = 90;

  explicit TI90(platform::Component* owner = nullptr) : owner_(owner) {}
  TI90(const TI90&) = delete;
  TI90& operator=(const TI90&) = delete;
  platform::Component* owner() const { return owner_; }

  // Read the information right after a connection is opened.
  bool getAfterConnect() const { return getAfterConnect_; }
  void set_getAfterConnect(bool v) { getAfterConnect_ = v; }
  // The parameter of the extended form.
  const std::u16string& specialParam() const { return specialParam_; }
  void set_specialParam(std::u16string v) { specialParam_ = std::move(v); }

  // The extended answer, each field as the device sends it.
  const std::u16string& shDTP() const { return sharp_.DTP; }
  const std::u16string& shCCC() const { return sharp_.CCC; }
  const std::u16string& shNNNNNN() const { return sharp_.NNNNNN; }
  const std::u16string& shDD() const { return sharp_.DD; }
  const std::u16string& shOMV() const { return sharp_.OMV; }
  const std::u16string& shOBV() const { return sharp_.OBV; }
  const std::u16string& shIBV() const { return sharp_.IBV; }
  const std::u16string& shSN() const { return sharp_.SN; }
  const std::u16string& shHV() const { return sharp_.HV; }
  const std::u16string& shBLV() const { return sharp_.BLV; }
  // The plain answer.
  const std::u16string& DeviceName() const { return plain_.deviceName; }
  const std::u16string& FirmwareRevision() const { return plain_.firmwareRevision; }
  const std::u16string& FirmwareDate() const { return plain_.firmwareDate; }
  const std::u16string& FirmwareTime() const { return plain_.firmwareTime; }
  const std::u16string& CheckSum() const { return plain_.checkSum; }
  const std::u16string& SoftwareSwitches() const { return plain_.softwareSwitches; }
  const std::u16string& SerialNumber() const { return plain_.serialNumber; }
  const std::u16string& FiscalMemoryNumber() const { return plain_.fiscalMemoryNumber; }
  const T90Sharp& sharpInfo() const { return sharp_; }
  const T90& plainInfo() const { return plain_; }

  bool set_FiscalMemoryNumber(std::u16string_view FM_Number);

  // Reads both forms of command 90 through the owning device component and fills the
  // fields. False when the owner is no device component (nothing is touched then) or a
  // step failed; the failing command's code stays in the error container. The fields
  // filled before a failure keep their values. Afterwards the open-on-command mode is as
  // before and the delimiter list holds the packet format's default delimiter alone.
  bool getFromDevice();

  // getAfterConnect and specialParam; the information fields are not copied.
  void Assign(const TI90& source);

 private:
  // The extended form: true when the answer held all its fields. The plain form: true when
  // the device answered with a field.
  bool readExtended(IDeviceCommandHost& host, bool type2);
  bool readPlain(IDeviceCommandHost& host, bool type2);

  platform::Component* owner_;
  bool getAfterConnect_ = false;
  std::u16string specialParam_ = u"#";
  T90Sharp sharp_;
  T90 plain_;
};

class TDeviceDependent {
 public:
  explicit TDeviceDependent(platform::Component* owner = nullptr);
  virtual ~TDeviceDependent() = default;
  TDeviceDependent(const TDeviceDependent&) = delete;
  TDeviceDependent& operator=(const TDeviceDependent&) = delete;

  platform::Component* owner() const { return owner_; }
  const std::u16string& versionText() const { return versionText_; }
  int versionNumber() const { return versionNumber_; }

  TTransportSupport& TransportSupport() { return transportSupport_; }
  const TTransportSupport& TransportSupport() const { return transportSupport_; }
  void set_TransportSupport(const TTransportSupport& v) { transportSupport_.Assign(v); }
  TSalesLimitations& SalesLimitations() { return salesLimitations_; }
  const TSalesLimitations& SalesLimitations() const { return salesLimitations_; }
  void set_SalesLimitations(const TSalesLimitations& v) { salesLimitations_.Assign(v); }
  TLowLevel& LowLevel() { return lowLevel_; }
  const TLowLevel& LowLevel() const { return lowLevel_; }
  void set_LowLevel(const TLowLevel& v) { lowLevel_.Assign(v); }
  TI90& i90() { return i90_; }
  const TI90& i90() const { return i90_; }
  void set_i90(const TI90& v) { i90_.Assign(v); }

  // Code page of the 8-bit text exchanged with the device.
  std::uint32_t CodePage() const { return codePage_; }
  void set_CodePage(std::uint32_t v) { codePage_ = v; }
  bool CustomCodePage() const { return customCodePage_; }
  void set_CustomCodePage(bool v) { customCodePage_ = v; }
  // Which custom code page; 16 maps Georgian letters onto code page 1251.
  int CustomCodePageCode() const { return customCodePageCode_; }
  void set_CustomCodePageCode(int v) { customCodePageCode_ = v; }
  TFiscalDeviceType DeviceType() const { return deviceType_; }
  void set_DeviceType(TFiscalDeviceType v) { deviceType_ = v; }
  TSCountries Country() const { return country_; }
  // Stores the country, then: Unknown sets code page 1252; Bulgaria 1251; Georgia 1251
  // with the custom code page 16; every other country changes nothing else.
  virtual void set_Country(TSCountries v);

  TCustomCommands& cmds() { return cmds_; }
  const TCustomCommands& cmds() const { return cmds_; }
  void set_cmds(const TCustomCommands& v) { cmds_.Assign(v); }
  TPCR& pcrs() { return pcrs_; }
  const TPCR& pcrs() const { return pcrs_; }
  void set_pcrs(const TPCR& v) { pcrs_.Assign(v); }

  // In this order: PCR records, commands, transports, sales limitations, low level,
  // device information, code page and custom code page, device type, and last the country
  // through its rule, which may overwrite the code page just copied.
  void Assign(const TDeviceDependent& source);

 private:
  platform::Component* owner_;
  std::u16string versionText_ = u"1.0.0.0";
  int versionNumber_ = 1;
  std::uint32_t codePage_ = 1252;
  bool customCodePage_ = false;
  int customCodePageCode_ = 0;
  TFiscalDeviceType deviceType_ = TFiscalDeviceType::FiscalPrinter;
  TSCountries country_ = TSCountries::Unknown;
  TTransportSupport transportSupport_;
  TSalesLimitations salesLimitations_;
  TLowLevel lowLevel_;
  TI90 i90_;
  TCustomCommands cmds_;
  TPCR pcrs_;
};

}  // namespace varnik::device
