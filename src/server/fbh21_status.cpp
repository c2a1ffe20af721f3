// VARNIK_FBH21: what the object knows of its device and its last exchange: status bits,
// the connection, the last error, the device information of command 90, the last answer
// and the device description.
#include <algorithm>

#include "server/varnik_fbh21.hpp"

namespace varnik::server {

namespace {

using common::result_codes::kGeneral;
using common::result_codes::kNotConnected;
constexpr int kEnglishSlot = 1;  // the model components keep the English texts in slot 1

int clampIndex(std::uint8_t index) { return std::min<int>(index, 7); }

}  // namespace

bool TVARNIK_FBH21::connectedStatusBit(int byteIndex, int bitIndex) {
  return dm_->settings().Connected.toDevice && dm_->FiscalDevice1.lowLevel().get_sBytesState(byteIndex, bitIndex);
}

bool TVARNIK_FBH21::connected_ToDevice() {
  TComServer_GlobalSettings& s = dm_->settings();
  s.Connected.toDevice = false;
  bool linked = transportOpen();
  // The status command tells whether the device itself still answers.
  if (linked && s.CheckDeviceStatusOnCheckConnection) linked = read_Status() == 0;
  s.Connected.toDevice = linked;
  if (!linked) errors().set_LastErrorCode(kNotConnected);
  return linked;
}

bool TVARNIK_FBH21::connected_ToLAN() { return dm_->settings().Connected.toLAN = check_Internet(); }

std::int32_t TVARNIK_FBH21::lastError_Code() { return errors().LastErrorCode(); }

std::u16string TVARNIK_FBH21::lastError_Message() { return errors().LastErrorMessage(); }

std::uint32_t TVARNIK_FBH21::codePage() { return dm_->FiscalDevice1.dd().CodePage(); }

TDeviceTypes TVARNIK_FBH21::device_Type() {
  if (!dm_->settings().Connected.toDevice) return TDeviceTypes::dtc_FiscalPrinter;
  return dm_->FiscalDevice1.dd().DeviceType() == device::TFiscalDeviceType::ElectronicCashRegister
             ? TDeviceTypes::dtc_ECR
             : TDeviceTypes::dtc_FiscalPrinter;
}

namespace {

// A device-information value, copied into the settings so that it reaches the file at the
// next save.
std::u16string copied(const std::u16string& value, std::u16string& into) {
  into = value;
  return value;
}

}  // namespace

std::u16string TVARNIK_FBH21::device_Number_Serial() {
  return copied(fValuesOf90.serialNumber, dm_->settings().Model.Numbers.Serial);
}
std::u16string TVARNIK_FBH21::device_Number_FMemory() {
  return copied(fValuesOf90.fiscalMemoryNumber, dm_->settings().Model.Numbers.FM);
}
std::u16string TVARNIK_FBH21::device_Firmware_Revision() {
  return copied(fValuesOf90.firmwareRevision, dm_->settings().Model.FwRev);
}
std::u16string TVARNIK_FBH21::device_Firmware_Date() {
  return copied(fValuesOf90.firmwareDate + u" " + fValuesOf90.firmwareTime, dm_->settings().Model.FwDate);
}
std::u16string TVARNIK_FBH21::device_Firmware_CheckSum() {
  return copied(fValuesOf90.checkSum, dm_->settings().Model.Checksum);
}

std::u16string TVARNIK_FBH21::device_DistributorCode() {
  return dm_->settings().Connected.toDevice ? u"Ostrel Ltd." : u"";
}

TDeviceModel TVARNIK_FBH21::device_Model() {
  const TDeviceModel m = dm_->settings().Model_Index;
  return m == TDeviceModel::mc_MR_230X || m == TDeviceModel::mc_KT_420X || m == TDeviceModel::mc_KT_810X
             ? m
             : TDeviceModel::mc_Unknown;
}

std::u16string TVARNIK_FBH21::device_Model_Name() { return fValuesOf90.deviceName; }

std::u16string TVARNIK_FBH21::last_AnswerList() {
  if (!dm_->settings().Connected.toDevice) {
    errors().set_LastErrorCode(kNotConnected);
    return u"";
  }
  return dm_->FiscalDevice1.answerFieldsList.Text();
}

std::u16string TVARNIK_FBH21::last_Answer() {
  if (!dm_->settings().Connected.toDevice) {
    errors().set_LastErrorCode(kNotConnected);
    return u"";
  }
  device::TFiscalDevice& d = dm_->FiscalDevice1;
  return d.answerFieldsList.empty() ? u"" : d.text_Output();
}

TPackagedMessageType TVARNIK_FBH21::type_PackagedMessage() {
  if (!dm_->settings().Connected.toDevice) return TPackagedMessageType::pmt_Unknown;
  return packetFormat() == device::TPacketFormat::protocol_Type1 ? TPackagedMessageType::pmt_01
                                                                 : TPackagedMessageType::pmt_02;
}

std::int32_t TVARNIK_FBH21::count_StatusBytes() {
  if (!dm_->settings().Connected.toDevice) return kGeneral;  // as the row's fallback
  return dm_->FiscalDevice1.lowLevel().statusBytes().ByteCountInUse();
}

std::u16string TVARNIK_FBH21::get_ErrorMessageByCode(std::int32_t Value) {
  return errors().get_ErrorMessageByCode(Value);
}

bool TVARNIK_FBH21::get_SBit_State(std::uint8_t byteIndex, std::uint8_t bitIndex) {
  return dm_->FiscalDevice1.lowLevel().get_sBytesState(clampIndex(byteIndex), clampIndex(bitIndex));
}

std::u16string TVARNIK_FBH21::get_SBit_Description(std::uint8_t byteIndex, std::uint8_t bitIndex) {
  // English while the error container speaks it (always), else the first language.
  const int slot = errors().Language() == common::TErrorLanguages::English ? kEnglishSlot : 0;
  return dm_->FiscalDevice1.lowLevel().get_sBytesDescription(clampIndex(byteIndex), clampIndex(bitIndex), slot);
}

bool TVARNIK_FBH21::get_SBit_ErrorChecking(std::uint8_t byteIndex, std::uint8_t bitIndex) {
  return dm_->FiscalDevice1.lowLevel().get_sBytesCheckingFor(clampIndex(byteIndex), clampIndex(bitIndex),
                                                             device::TErrorChecking::ccEndUser);
}

bool TVARNIK_FBH21::set_SBit_ErrorChecking(std::uint8_t byteIndex, std::uint8_t bitIndex, bool Value) {
  return dm_->FiscalDevice1.lowLevel().set_sBytesCheckingForAll(clampIndex(byteIndex), clampIndex(bitIndex), Value);
}

}  // namespace varnik::server
