#include "device/description/low_level.hpp"

#include <algorithm>

#include "device/description/folder_setting.hpp"
#include "platform/ini_file.hpp"
#include "platform/text.hpp"

namespace varnik::device {

using platform::intToStr;

namespace {

constexpr std::int32_t kFileError = -33000;

// "[" byte "," bit "]" in plain decimal.
std::u16string bitPlace(int byteIndex, int bitIndex) {
  return u"[" + intToStr(byteIndex) + u"," + intToStr(bitIndex) + u"]";
}

// The file-name part of a path with its extension replaced by ".ini".
std::u16string iniFileNamePart(std::u16string_view path) {
  std::size_t slash = path.find_last_of(u'/');
  std::u16string name(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
  std::size_t dot = name.find_last_of(u'.');
  if (dot != std::u16string::npos) name.erase(dot);
  return name + u".ini";
}

constexpr std::u16string_view kCheckSection = u"CheckForError";
constexpr std::u16string_view kDescriptionSection = u"Descriptions";

}  // namespace

bool& TBitStauts::errorFlag(TErrorChecking c) {
  switch (c) {
    case TErrorChecking::ccProduction:
      return itIsError_ForProduction;
    case TErrorChecking::ccDevelopmentAndTest:
      return itIsError_ForDevelopmentAndTest;
    case TErrorChecking::ccService:
      return itIsError_ForService;
    case TErrorChecking::ccEndUser:
      break;
  }
  return itIsError_ForEndUser;
}

bool TBitStauts::errorFlag(TErrorChecking c) const { return const_cast<TBitStauts*>(this)->errorFlag(c); }

// ---------------------------------------------------------------------------------------
// TFPStatuses

TFPStatuses::TFPStatuses(int statusBytesCount) : statusBytesCount_(std::clamp(statusBytesCount, 6, 8)) {
  init_Statuses();
}

const TBitStauts* TFPStatuses::bit(int byteIndex, int bitIndex) const {
  if (!validStatusIndex(byteIndex, bitIndex)) return nullptr;
  return &bits_[byteIndex][bitIndex];
}

TBitStauts* TFPStatuses::bit(int byteIndex, int bitIndex) {
  if (!validStatusIndex(byteIndex, bitIndex)) return nullptr;
  return &bits_[byteIndex][bitIndex];
}

void TFPStatuses::set_descriptionsFolder(std::u16string_view value) {
  if (trimBlanks(value).empty()) return;
  // There is no system drive root to fall back on: a folder that can be neither found nor
  // created leaves no folder.
  descriptionsFolder_ = existingOrCreatedFolder(value);
}

bool TFPStatuses::get_State(int byteIndex, int bitIndex) const {
  const TBitStauts* b = bit(byteIndex, bitIndex);
  return b != nullptr && b->currentState;
}

bool TFPStatuses::get_BitInUse(int byteIndex, int bitIndex) const {
  const TBitStauts* b = bit(byteIndex, bitIndex);
  return b != nullptr && b->inUse;
}

bool TFPStatuses::get_CheckingFor(int byteIndex, int bitIndex, TErrorChecking forCase) const {
  const TBitStauts* b = bit(byteIndex, bitIndex);
  return b != nullptr && b->errorFlag(forCase);
}

bool TFPStatuses::get_Checking(int byteIndex, int bitIndex) const {
  return get_CheckingFor(byteIndex, bitIndex, currentCase_);
}

std::u16string TFPStatuses::get_Description(int byteIndex, int bitIndex) const {
  const TBitStauts* b = bit(byteIndex, bitIndex);
  return b != nullptr ? b->description_01 : std::u16string();
}

std::u16string TFPStatuses::get_Description(int byteIndex, int bitIndex, int languageIndex) const {
  const TBitStauts* b = bit(byteIndex, bitIndex);
  if (b == nullptr) return {};
  switch (languageIndex) {
    case 1:
      return b->description_01;
    case 2:
      return b->description_02;
    default:
      return b->description_00;
  }
}

bool TFPStatuses::get_ByteInUse(int byteIndex) const {
  if (byteIndex >= 0 && byteIndex <= 5) return true;
  if (byteIndex == 6 || byteIndex == 7) return packetFormat_ == TPacketFormat::protocol_Type2;
  return false;
}

bool TFPStatuses::set_State(int byteIndex, int bitIndex, bool toValue) {
  TBitStauts* b = bit(byteIndex, bitIndex);
  if (b == nullptr) return false;
  b->currentState = toValue;
  return true;
}

bool TFPStatuses::set_BitInUse(int byteIndex, int bitIndex, bool toValue) {
  TBitStauts* b = bit(byteIndex, bitIndex);
  if (b == nullptr) return false;
  b->inUse = toValue;
  return true;
}

bool TFPStatuses::set_CheckingFor(int byteIndex, int bitIndex, bool toValue, TErrorChecking forCase) {
  TBitStauts* b = bit(byteIndex, bitIndex);
  if (b == nullptr) return false;
  b->errorFlag(forCase) = toValue;
  return true;
}

bool TFPStatuses::set_Description(int byteIndex, int bitIndex, std::u16string_view toValue) {
  TBitStauts* b = bit(byteIndex, bitIndex);
  if (b == nullptr) return false;
  b->description_00 = toValue;
  b->description_01 = toValue;
  b->description_02 = toValue;
  return true;
}

bool TFPStatuses::set_Description(int byteIndex, int bitIndex, int languageIndex, std::u16string_view toValue) {
  TBitStauts* b = bit(byteIndex, bitIndex);
  if (b == nullptr) return false;
  switch (languageIndex) {
    case 1:
      b->description_01 = toValue;
      break;
    case 2:
      b->description_02 = toValue;
      break;
    default:
      b->description_00 = toValue;
      break;
  }
  return true;
}

bool TFPStatuses::set_StatusPacketFormat(TPacketFormat format) {
  packetFormat_ = format;
  const bool type2 = format == TPacketFormat::protocol_Type2;
  statusBytesCount_ = type2 ? 8 : 6;
  commandSize_ = dataLengthSize_ = type2 ? TTargetSize::tsWord : TTargetSize::tsByte;
  return true;
}

void TFPStatuses::init_Statuses() {
  for (int b = 0; b < kStatusBytesMax; ++b) {
    for (int i = 0; i < kStatusBits; ++i) {
      TBitStauts& s = bits_[b][i];
      s = TBitStauts{};
      s.inUse = true;
      s.description_00 = u"Status bit" + bitPlace(b, i);
      s.description_01 = s.description_00;
      s.description_02 = s.description_00;
    }
  }
}

std::string TFPStatuses::statusFilePath(std::u16string_view targetFileName) const {
  std::u16string full = descriptionsFolder_;
  full += targetFileName;
  return platform::toUtf8(descriptionsFolder_ + iniFileNamePart(full));
}

// The check key of each bit carries the bit's error flag for the case in force, both when
// saving and when loading, so a save followed by a load gives every bit back the flag it
// had (rather than turning every bit into an error).
bool TFPStatuses::loadFromFile(std::u16string_view targetFileName) {
  if (fileFormat_ != TStatusFileFormats::sft_INI) return false;
  lastError_ = 0;
  try {
    platform::IniFile ini(statusFilePath(targetFileName));
    for (int b = 0; b < statusBytesCount_; ++b) {
      for (int i = 0; i < kStatusBits; ++i) {
        const std::u16string place = bitPlace(b, i);
        TBitStauts& s = bits_[b][i];
        s.errorFlag(currentCase_) = ini.ReadBool(kCheckSection, u"Bit" + place + u".Check", false);
        s.description_00 =
            ini.ReadString(kDescriptionSection, u"Bit" + place + u".Description", u"Meaning of Bit" + place);
      }
    }
  } catch (...) {
    lastError_ = kFileError;
  }
  return lastError_ == 0;
}

bool TFPStatuses::saveToFile(std::u16string_view targetFileName) {
  if (fileFormat_ != TStatusFileFormats::sft_INI) return false;
  lastError_ = 0;
  try {
    platform::IniFile ini(statusFilePath(targetFileName));
    ini.BeginUpdate();
    for (int b = 0; b < statusBytesCount_; ++b) {
      for (int i = 0; i < kStatusBits; ++i) {
        const std::u16string place = bitPlace(b, i);
        const TBitStauts& s = bits_[b][i];
        ini.WriteBool(kCheckSection, u"Bit" + place + u".Check", s.errorFlag(currentCase_));
        ini.WriteString(kDescriptionSection, u"Bit" + place + u".Description", s.description_01);
      }
    }
    if (!ini.EndUpdate()) lastError_ = kFileError;
  } catch (...) {
    lastError_ = kFileError;
  }
  return lastError_ == 0;
}

// ---------------------------------------------------------------------------------------
// Mirror

const TStatusBit* TStatusByte::Bit(int i) const {
  if (i < 0 || i >= kStatusBits) return nullptr;
  return &bits_[i];
}

TStatusByte::TStatusByte(platform::Component* owner) : owner_(owner) {
  for (auto& b : bits_) b.owner_ = owner;
}

TStatusBytes::TStatusBytes(platform::Component* owner) : owner_(owner), table_(std::make_unique<TFPStatuses>()) {
  for (auto& b : bytes_) {
    b.owner_ = owner;
    for (auto& bit : b.bits_) bit.owner_ = owner;
  }
}

TStatusByte* TStatusBytes::Byte(int i) {
  if (i < 0 || i >= kStatusBytesMax) return nullptr;
  return &bytes_[i];
}

const TStatusByte* TStatusBytes::Byte(int i) const {
  if (i < 0 || i >= kStatusBytesMax) return nullptr;
  return &bytes_[i];
}

// ---------------------------------------------------------------------------------------
// TLowLevel

TLowLevel::TLowLevel(platform::Component* owner) : owner_(owner), statusBytes_(owner) {
  table().set_currentSBytesCase(TErrorChecking::ccEndUser);
  table().set_StatusPacketFormat(TPacketFormat::protocol_Type1);
  init_Statuses();
}

void TLowLevel::Assign(const TLowLevel& source) {
  statusBytes_.Assign(source.statusBytes_);
  set_ProtocolType(source.ProtocolType());
  set_errorCheckType(source.errorCheckType());
}

void TLowLevel::set_ProtocolType(TPacketFormat v) {
  table().set_StatusPacketFormat(v);
  refreshMirror();
}

void TLowLevel::refreshMirror() {
  const TFPStatuses& t = table();
  for (int b = 0; b < kStatusBytesMax; ++b) {
    TStatusByte& byte = statusBytes_.bytes_[b];
    for (int i = 0; i < kStatusBits; ++i) {
      const TBitStauts& s = t.statusBitSet()[b][i];
      TStatusBit& m = byte.bits_[i];
      m.inUse_ = s.inUse;
      m.currentState_ = s.currentState;
      m.textDescription_ = s.description_01;
      m.errEndUser_ = s.itIsError_ForEndUser;
      m.errService_ = s.itIsError_ForService;
      m.errDevelopment_ = s.itIsError_ForDevelopmentAndTest;
      m.errProduction_ = s.itIsError_ForProduction;
    }
    byte.inUse_ = t.get_ByteInUse(b);
  }
}

bool TLowLevel::get_sBytesState(int byteIndex, int bitIndex) const { return table().get_State(byteIndex, bitIndex); }

bool TLowLevel::get_sBytesBitInUse(int byteIndex, int bitIndex) const {
  return table().get_BitInUse(byteIndex, bitIndex);
}

bool TLowLevel::get_sBytesCheckingFor(int byteIndex, int bitIndex, TErrorChecking c) const {
  return table().get_CheckingFor(byteIndex, bitIndex, c);
}

std::u16string TLowLevel::get_sBytesDescription(int byteIndex, int bitIndex) const {
  return table().get_Description(byteIndex, bitIndex);
}

std::u16string TLowLevel::get_sBytesDescription(int byteIndex, int bitIndex, int languageIndex) const {
  return table().get_Description(byteIndex, bitIndex, languageIndex);
}

bool TLowLevel::set_sBytesState(int byteIndex, int bitIndex, bool toValue) {
  if (!table().set_State(byteIndex, bitIndex, toValue)) return false;
  statusBytes_.bytes_[byteIndex].bits_[bitIndex].currentState_ = toValue;
  return true;
}

bool TLowLevel::set_sBytesBitInUse(int byteIndex, int bitIndex, bool toValue) {
  return table().set_BitInUse(byteIndex, bitIndex, toValue);
}

bool TLowLevel::set_sBytesChecking(int byteIndex, int bitIndex, TErrorChecking c, bool toValue) {
  return table().set_CheckingFor(byteIndex, bitIndex, toValue, c);
}

bool TLowLevel::set_sBytesCheckingForAll(int byteIndex, int bitIndex, bool toValue) {
  if (!validStatusIndex(byteIndex, bitIndex)) return false;
  for (TErrorChecking c : {TErrorChecking::ccProduction, TErrorChecking::ccDevelopmentAndTest,
                           TErrorChecking::ccService, TErrorChecking::ccEndUser}) {
    table().set_CheckingFor(byteIndex, bitIndex, toValue, c);
  }
  return true;
}

bool TLowLevel::set_sBytesDescription(int byteIndex, int bitIndex, std::u16string_view toValue) {
  return table().set_Description(byteIndex, bitIndex, toValue);
}

bool TLowLevel::set_sBytesDescription(int byteIndex, int bitIndex, int languageIndex, std::u16string_view toValue) {
  return table().set_Description(byteIndex, bitIndex, languageIndex, toValue);
}

bool TLowLevel::set_sBytesStatusPacketFormat(TPacketFormat targetPacketFormat) {
  return table().set_StatusPacketFormat(targetPacketFormat);
}

void TLowLevel::init_Statuses() {
  table().init_Statuses();
  refreshMirror();
}

}  // namespace varnik::device
