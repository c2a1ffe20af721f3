// The older automation class KT810_AX: one object drives one KT810 fiscal printer through
// the KT810 driver, which it creates when the client connects and frees when the client
// connects again, disconnects, or lets the object go. Every member returns its own result;
// most also report their progress and failures through the events of IKT810_Events
// (StartProgress, Progress, Error, EndProgress), fired synchronously before the member
// returns.
//
// The interface has 179 members: the command members (one per driver command method,
// generated from the driver's command table), the connection and raw members, and the
// properties, tax-rate table and status-bit members. Texts cross to the driver as 8-bit
// text in the connector's code page (1250 after every connect), except for the few command
// members whose rows name a fixed page.
//
// A currency value (the tax rate's cValue) travels as a 64-bit integer in ten-thousandths,
// the way the automation currency type is stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/drivers/kt810/kt810_fbh.hpp"
#include "platform/automation/object.hpp"
#include "platform/cancel_signal.hpp"

namespace varnik::legacy::automation {

namespace kt810ax_guids {
inline constexpr const char* kKT810_AX = "{16FE286A-9F1D-4C35-879B-CE3509790897}";
inline constexpr const char* kIKT810_FBH = "{1CB233EE-1BC1-4FE5-85E9-98036EB1771C}";
inline constexpr const char* kIKT810_Events = "{5BBC554D-05B0-4B25-911B-F64005E12520}";
}  // namespace kt810ax_guids

// One tax rate as the device reported it with command 83.
struct TTaxRateXRecord {
  bool isEnabled = false;
  std::u16string charCode;  // the tax group's letter
  std::u16string wValue;    // the rate as the device sent it
  std::int64_t cValue = 0;  // wValue as currency, in ten-thousandths
};
// Records 1 to 16, kept at indexes 0 to 15.
using TTaxRateXArray = std::array<TTaxRateXRecord, 16>;

class TKT810_AX : public platform::automation::AutomationObject {
 public:
  // Initialize: one sink at most; no driver yet.
  explicit TKT810_AX(platform::automation::ObjectHost& host);
  // Destroy: the driver's port is closed before the driver goes.
  ~TKT810_AX() override;
  // The running exchange ends at once, in whatever wait it is, and later ones send nothing.
  void cancelRunning() noexcept override { fEnding.raise(); }

  static const platform::automation::Interface& dispatchTable();
  static const platform::automation::EventInterface& eventTable();
  const platform::automation::Interface& dispatchInterface() const override { return dispatchTable(); }
  const platform::automation::EventInterface* eventInterface() const override { return &eventTable(); }

  // ---- connection, raw commands, error texts
  std::int32_t initAndConnectToFP(std::int32_t Port, std::int32_t BoudRate, std::uint32_t ReadIntervalTimeout,
                                  std::uint32_t ReadTotalTimeoutMultiplier, std::uint32_t ReadTotalTimeoutConstant,
                                  std::uint32_t WriteTotalTimeoutMultiplier, std::uint32_t WriteTotalTimeoutConstant,
                                  bool setDTR, bool setRTS, std::int32_t repeatCount, bool MoreInstances,
                                  bool WithInputCheck, bool WithOutpCheck, bool AlwaysGetOutput, bool AutoCutText);
  std::int32_t initAndConnectToFP_2(std::int32_t Port, std::int32_t BoudRate);
  std::int32_t disconnectFromFiscalPrinter();
  std::int32_t customCommand(std::int32_t command, std::u16string& inputText, std::u16string& outputText);
  std::int32_t customCommand2(std::int32_t command, const std::u16string& inputText);
  std::u16string getErrorMessageByCode(std::int32_t targetCode);

  // ---- properties
  std::int32_t LastErrorCode();
  std::u16string LastErrorMessage();
  std::int32_t codePage();
  std::int32_t repeatCount();
  void put_repeatCount(std::int32_t Value);
  // The attempts per command that the property and initAndConnectToFP keep: values below
  // and above the range take its nearest end.
  static constexpr std::int32_t kMinRepeatCount = 2;
  static constexpr std::int32_t kMaxRepeatCount = 80;
  static std::int32_t keptRepeatCount(std::int32_t value);
  bool debugMode();
  void put_debugMode(bool Value);
  std::u16string debugFolder();
  bool setDebugFolder(const std::u16string& Value);
  std::uint32_t readTimeOut();
  void put_readTimeOut(std::uint32_t Value);
  // The device information read by the last connect.
  template <std::u16string TKT810_AX::*Field>
  std::u16string deviceInformation() {
    return this->*Field;
  }
  // The fixed device limits, by their place in the interface (0: maxExchangeValue_W).
  template <std::size_t Index>
  std::u16string deviceLimit() {
    return limitText(Index);
  }
  std::int32_t decimalPointPlace();
  std::u16string maxTaxRateValue_W();
  std::int32_t taxRateCount();
  std::u16string minTaxRateValue_W();
  bool getTaxRateX(std::int32_t taxRateIndex, bool& Enabled, std::int64_t& cValue, std::u16string& wValue,
                   std::u16string& charCode);
  bool getStatusBit_State(std::int32_t byteIndex, std::int32_t bitIndex);
  std::u16string getStatusBit_Description(std::int32_t byteIndex, std::int32_t bitIndex);
  bool getStatusBit_ErrorChecking(std::int32_t byteIndex, std::int32_t bitIndex);
  bool setStatusBit_ErrorChecking(std::int32_t byteIndex, std::int32_t bitIndex, bool toValue);

  // ---- the command members: one row of the driver's command table each; the invocation
  // holds the row's inputs and then its outputs, in the row's order.
  void runCommand(const kt810::Command& row, platform::automation::Invocation& inv);

  // The driver, or nullptr before the first connect and after a disconnect.
  TKT810_FBH* driver() const { return FKT810.get(); }

 private:
  struct ConnectSteps;
  std::int32_t connect(const ConnectSteps& steps);
  std::int32_t connectSequence(const ConnectSteps& steps);
  // The driver, or an exception when there is none.
  TKT810_FBH& need() const;
  // The closing step of the connection and raw members: the process-wide last error, the
  // Error event for a failure, EndProgress.
  // `detail`: what failed and why, after the code's text in the last error and the event.
  void finish(std::int32_t result, std::u16string_view detail = {});
  void closeAndFreeDriver();
  // The fields that the two device-information reads fill, in the order of their answers
  // (null: an answer not kept); clearing them clears all the device information.
  using InformationFields = std::array<std::u16string*, 8>;
  InformationFields diezFields();
  InformationFields infoFields();
  void clearDeviceInformation();
  using InformationRead = std::int32_t (TKT810_FBH::*)(std::string&, std::string&, std::string&, std::string&,
                                                       std::string&, std::string&, std::string&, std::string&);
  std::int32_t readInformation(InformationRead method, const InformationFields& fields);
  std::int32_t read90Diez();
  std::int32_t read90();
  std::int32_t readTaxRates();
  void resetTaxRates();
  // The 8-bit outputs of command 83 in the order of its rows: decimals, flags, then the
  // rates A, E, J, K and M.
  using TaxAnswer = std::array<std::string, 7>;
  // Resets the table and fills it from an answer of command 83.
  void fillTaxRates(const TaxAnswer& answer);
  static std::u16string limitText(std::size_t index);
  // The folder the driver logs to from the connection on: "KT810AX_FBH/" in the user's data.
  static std::u16string defaultLogFolder();
  // The entry of the driver's status-bit table, or nullptr without a driver or outside
  // bytes 0..5 and bits 0..7.
  T_SWITCH_VALUE* statusBit(std::int32_t byteIndex, std::int32_t bitIndex) const;
  // The interface's rows in the order of its members.
  static std::vector<platform::automation::Member> makeMembers();

  // The code page of a new connector, and of the conversions without a driver.
  static constexpr std::uint16_t kDevicePage = 1250;

  // The four events; Progress and Error never send an empty or blank text.
  void start();
  void end();
  void progress(std::int32_t position, std::u16string_view text);
  void error(std::int32_t code, std::u16string_view text);

  platform::CancelSignal fEnding;  // the driver's cancel signal; outlives the driver
  std::unique_ptr<TKT810_FBH> FKT810;
  std::u16string fDeviceType, fCountryCode, fDeviceModel, fModificationCode, fMajorFirmwareVersion,
      fBuildFirmwareVersion, fInternalBuildVersion, fSerialNumber;
  std::u16string fFirmwareRevision, fFirmwareDate, fFirmwareTime, fFirmwareCheckSum, fSoftwareSwitches, fCountryCode2,
      fFiscalMemoryNumber;
  std::int32_t fDecimalPointPlace = 0;
  std::int32_t fTaxRateCount = 0;
  std::u16string fMaxTaxRateValue, fMinTaxRateValue;
  TTaxRateXArray fTaxRateX{};
};

}  // namespace varnik::legacy::automation
