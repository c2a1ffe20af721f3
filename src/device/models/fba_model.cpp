#include "device/models/fba_model.hpp"

namespace varnik::device {

namespace {

// What all three models write.
constexpr TSCountries kCountry = TSCountries::FederationBosniaAndHerzegovina;
constexpr std::uint32_t kCodePage = 1250;
constexpr int kCustomCodePageCode = 22;
// The status-bit descriptions go to the English slot.
constexpr int kEnglishSlot = 1;

constexpr TErrorChecking kLevels[] = {TErrorChecking::ccProduction, TErrorChecking::ccDevelopmentAndTest,
                                      TErrorChecking::ccService, TErrorChecking::ccEndUser};

bool flaggedForAny(const TFBA_StatusBit& bit) {
  for (TErrorChecking level : kLevels)
    if (bit.errorFor(level)) return true;
  return false;
}

}  // namespace

bool TFBA_StatusBit::errorFor(TErrorChecking level) const {
  switch (level) {
    case TErrorChecking::ccProduction:
      return errorForProduction;
    case TErrorChecking::ccDevelopmentAndTest:
      return errorForDevelopmentAndTest;
    case TErrorChecking::ccService:
      return errorForService;
    case TErrorChecking::ccEndUser:
      return errorForEndUser;
  }
  return false;
}

TFBA_Model::TFBA_Model(platform::Component* owner, const TFBA_ModelSpec& spec)
    : platform::Component(owner), spec_(spec) {}

bool TFBA_Model::set_fCore(TFiscalDevice* value) {
  fCore_ = value;
  if (value == nullptr) return true;
  value->freeNotification(this);
  return init_fCore();
}

void TFBA_Model::notification(platform::Component* component, platform::Operation operation) {
  platform::Component::notification(component, operation);
  if (operation == platform::Operation::Remove && component != nullptr && component == fCore_) fCore_ = nullptr;
}

bool TFBA_Model::init_fCore() {
  if (fCore_ == nullptr) return false;
  try {
    TFiscalDevice& d = *fCore_;
    d.set_CommunicationType(TCommunicationType::ct_RS232);
    d.set_ModelName(spec_.modelName);
    d.set_ErrorStyle(TErrorStyle::errorCode);
    // The country's setter may change the code page; the code page is written after it.
    d.dd().set_Country(kCountry);
    d.dd().set_CodePage(kCodePage);
    d.dd().set_CustomCodePage(false);
    d.dd().set_CustomCodePageCode(kCustomCodePageCode);
    d.dd().set_DeviceType(spec_.deviceType);
    // Eight status bytes in use from here on.
    d.lowLevel().set_ProtocolType(TPacketFormat::protocol_Type2);
    d.lowLevel().set_errorCheckType(TErrorChecking::ccEndUser);
    const int bytesInUse = d.lowLevel().statusBytes().ByteCountInUse();
    for (int b = 0; b < bytesInUse; ++b)
      if (!setUpStatusByte(b)) return false;
    add_DDCommands();
    clear_PCRs();
    if (!add_PCRs()) return false;
    oposProperties_Clear();
    return oposProperties_Add();
  } catch (...) {
    return false;
  }
}

bool TFBA_Model::setUpStatusByte(int b) {
  if (b < 0 || static_cast<std::size_t>(b) >= spec_.statusBytes.size()) return false;
  const TFBA_StatusByte& table = spec_.statusBytes[static_cast<std::size_t>(b)];
  TLowLevel& ll = fCore_->lowLevel();
  // Descriptions, highest bit first; the other language slots keep what they held.
  for (int i = kStatusBits - 1; i >= 0; --i) {
    std::u16string text;
    if (!get_FBA_StatusBitDescription(b, i, kEnglishSlot, text) || !ll.set_sBytesDescription(b, i, kEnglishSlot, text))
      return false;
  }
  // Every bit cleared, flagged for no level and out of use first, so that nothing set
  // before the set-up survives it.
  for (int i = 0; i < kStatusBits; ++i)
    if (!ll.set_sBytesState(b, i, false) || !ll.set_sBytesCheckingForAll(b, i, false) ||
        !ll.set_sBytesBitInUse(b, i, false))
      return false;
  // The error flags of the flagged bits, level by level, then the bits in use; highest
  // bit first.
  for (int i = kStatusBits - 1; i >= 0; --i) {
    const TFBA_StatusBit& bit = table[static_cast<std::size_t>(i)];
    if (!flaggedForAny(bit)) continue;
    for (TErrorChecking level : kLevels)
      if (!ll.set_sBytesChecking(b, i, level, bit.errorFor(level))) return false;
  }
  for (int i = kStatusBits - 1; i >= 0; --i)
    if (table[static_cast<std::size_t>(i)].inUse && !ll.set_sBytesBitInUse(b, i, true)) return false;
  return true;
}

bool TFBA_Model::get_FBA_StatusBitDescription(int byteIndex, int bitIndex, int /*languageIndex*/,
                                              std::u16string& text) const {
  if (byteIndex < 0 || static_cast<std::size_t>(byteIndex) >= spec_.statusBytes.size() || bitIndex < 0 ||
      bitIndex >= kStatusBits)
    return false;
  text = spec_.statusBytes[static_cast<std::size_t>(byteIndex)][static_cast<std::size_t>(bitIndex)].description;
  return true;
}

void TFBA_Model::add_DDCommands() { clear_DDCommands(); }

void TFBA_Model::clear_DDCommands() {
  if (fCore_ != nullptr) fCore_->clear_DDCommands();
}

void TFBA_Model::clear_PCRs() {
  if (fCore_ != nullptr) fCore_->clear_PCRs();
}

void TFBA_Model::oposProperties_Clear() {
  if (fCore_ != nullptr) fCore_->oposProperties_Clear();
}

bool TFBA_Model::add_PCRs() {
  if (fCore_ == nullptr) return false;
  for (const TFBA_PCRRecord& r : spec_.pcrRecords)
    if (!fCore_->add_PCR(r.code, r.name, TOstrel_ItIsType::st_Constant, TMayUseAfter::mua_OpenClaimEnable,
                         TRWType::rwt_ReadOnly, TPacValueType::pvt_String, u"", -1, -1, u"1.0.0"))
      return false;
  return true;
}

bool TFBA_Model::oposProperties_Add() {
  if (fCore_ == nullptr) return false;
  constexpr std::int32_t kDCode = 1;
  for (const TFBA_Property& p : spec_.properties)
    if (!fCore_->opos_AddProperties(kDCode, p.name, p.value, p.version, p.useAfter, p.mutability)) return false;
  return true;
}

TFBA_KT810X::TFBA_KT810X(platform::Component* owner)
    : TFBA_Model(owner,
                 {u"KT-810 X", TFiscalDeviceType::FiscalPrinter, fbaStatusBytes(), fbaPCRRecords(), fbaProperties()}) {}

TFBA_KT420X::TFBA_KT420X(platform::Component* owner)
    : TFBA_Model(owner,
                 {u"KT-420 X", TFiscalDeviceType::FiscalPrinter, fbaStatusBytes(), fbaPCRRecords(), fbaProperties()}) {}

TFBA_MR230X::TFBA_MR230X(platform::Component* owner)
    : TFBA_Model(owner, {u"MR-230 X", TFiscalDeviceType::ElectronicCashRegister, fbaStatusBytes(), fbaPCRRecords(),
                         fbaProperties()}) {}

}  // namespace varnik::device
