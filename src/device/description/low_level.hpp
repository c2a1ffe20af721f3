// The low-level description of a device: for up to eight status bytes of eight bits each,
// every bit's current state, whether the model uses it, whether a set bit is an error under
// each of the four error-checking cases, and its description in three language slots; and,
// from the packet format, the number of status bytes in use and the widths of the command
// and length fields.
//
// TFPStatuses is the master table. TStatusBytes / TStatusByte / TStatusBit are a mirror of
// it for display, copied from the table by TLowLevel::init_Statuses and by a ProtocolType
// write (and, for the state, by set_sBytesState) and never read back.
//
// Byte and bit indexes are 0..7; every operation refuses any other index (a getter gives
// false or an empty text, a setter false) and never touches memory outside the table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/errors/error_catalogue.hpp"

namespace varnik::platform {
class Component;
}

namespace varnik::device {

enum class TPacketFormat { protocol_Type1 = 0, protocol_Type2 = 1 };
enum class TTargetSize { tsByte = 0, tsWord = 1 };
enum class TErrorChecking { ccProduction = 0, ccDevelopmentAndTest = 1, ccService = 2, ccEndUser = 3 };
enum class TStatusFileFormats { sft_INI = 0, sft_XML = 1, sft_JSN = 2 };
using TErrorLanguages = common::ErrorLanguages;

// One status bit.
struct TBitStauts {
  bool currentState = false;
  bool inUse = false;
  bool itIsError_ForProduction = false;
  bool itIsError_ForDevelopmentAndTest = false;
  bool itIsError_ForService = false;
  bool itIsError_ForEndUser = false;
  std::u16string description_00;  // slot 0 (Bulgarian)
  std::u16string description_01;  // slot 1 (English)
  std::u16string description_02;  // slot 2 (Russian)

  bool& errorFlag(TErrorChecking c);
  bool errorFlag(TErrorChecking c) const;
};

inline constexpr int kStatusBytesMax = 8;
inline constexpr int kStatusBits = 8;

// [byte 0..7][bit 0..7]; bit 0 is the least significant bit of the byte.
using TStatuses = std::array<std::array<TBitStauts, kStatusBits>, kStatusBytesMax>;

// Whether byteIndex and bitIndex both lie in 0..7.
constexpr bool validStatusIndex(int byteIndex, int bitIndex) {
  return byteIndex >= 0 && byteIndex < kStatusBytesMax && bitIndex >= 0 && bitIndex < kStatusBits;
}

// The master table.
class TFPStatuses {
 public:
  // The count is held within 6..8.
  explicit TFPStatuses(int statusBytesCount = 6);
  virtual ~TFPStatuses() = default;

  // A blank value changes nothing; otherwise the folder (with a trailing "/") when it
  // exists or can be created, else empty.
  const std::u16string& descriptionsFolder() const { return descriptionsFolder_; }
  void set_descriptionsFolder(std::u16string_view value);
  TStatusFileFormats fileFormat() const { return fileFormat_; }
  void set_fileFormat(TStatusFileFormats v) { fileFormat_ = v; }
  std::int32_t lastError() const { return lastError_; }  // 0 or -33000
  int statusBytesCount() const { return statusBytesCount_; }
  const TStatuses& statusBitSet() const { return bits_; }
  TStatuses& statusBitSet() { return bits_; }
  TPacketFormat packetFormat() const { return packetFormat_; }
  TTargetSize commandSize() const { return commandSize_; }
  TTargetSize dataLengthSize() const { return dataLengthSize_; }
  TErrorChecking currentSBytesCase() const { return currentCase_; }
  void set_currentSBytesCase(TErrorChecking v) { currentCase_ = v; }

  bool get_State(int byteIndex, int bitIndex) const;
  bool get_BitInUse(int byteIndex, int bitIndex) const;
  bool get_CheckingFor(int byteIndex, int bitIndex, TErrorChecking forCase) const;
  // The flag of the case in force.
  bool get_Checking(int byteIndex, int bitIndex) const;
  // Slot 1.
  std::u16string get_Description(int byteIndex, int bitIndex) const;
  // Slot 0 for languageIndex 0, 1 for 1, 2 for 2, slot 0 for any other value.
  std::u16string get_Description(int byteIndex, int bitIndex, int languageIndex) const;
  // Bytes 0..5 always; 6 and 7 only with protocol_Type2; no other index.
  bool get_ByteInUse(int byteIndex) const;

  bool set_State(int byteIndex, int bitIndex, bool toValue);
  bool set_BitInUse(int byteIndex, int bitIndex, bool toValue);
  bool set_CheckingFor(int byteIndex, int bitIndex, bool toValue, TErrorChecking forCase);
  // All three slots.
  bool set_Description(int byteIndex, int bitIndex, std::u16string_view toValue);
  // Slot 1 for languageIndex 1, 2 for 2, slot 0 for every other value.
  bool set_Description(int byteIndex, int bitIndex, int languageIndex, std::u16string_view toValue);
  // protocol_Type2: 8 bytes in use and word-wide command and length; protocol_Type1: 6 and
  // byte-wide. The bit table is not touched.
  bool set_StatusPacketFormat(TPacketFormat format);
  // Every bit in use, clear, flagged for no case and described as "Status bit[b,i]".
  void init_Statuses();

  // The status-description INI file (only sft_INI). The file always lies in
  // descriptionsFolder: the file-name part of targetFileName with the extension ".ini".
  // Section "CheckForError" holds the error flag of each bit for the case in force,
  // section "Descriptions" the slot-1 text on saving, read back into slot 0.
  bool loadFromFile(std::u16string_view targetFileName);
  bool saveToFile(std::u16string_view targetFileName);
  // The path loadFromFile and saveToFile use (UTF-8).
  std::string statusFilePath(std::u16string_view targetFileName) const;

 private:
  const TBitStauts* bit(int byteIndex, int bitIndex) const;
  TBitStauts* bit(int byteIndex, int bitIndex);

  std::u16string descriptionsFolder_;
  TStatusFileFormats fileFormat_ = TStatusFileFormats::sft_INI;
  std::int32_t lastError_ = 0;
  int statusBytesCount_ = 6;
  TStatuses bits_{};
  TPacketFormat packetFormat_ = TPacketFormat::protocol_Type1;
  TTargetSize commandSize_ = TTargetSize::tsByte;
  TTargetSize dataLengthSize_ = TTargetSize::tsByte;
  TErrorChecking currentCase_ = TErrorChecking::ccEndUser;
};

class TLowLevel;

// Mirror of one bit.
class TStatusBit {
 public:
  explicit TStatusBit(platform::Component* owner = nullptr) : owner_(owner) {}
  platform::Component* owner() const { return owner_; }
  // Copies nothing.
  void Assign(const TStatusBit&) {}

  const std::u16string& TextDescription() const { return textDescription_; }
  bool InUse() const { return inUse_; }
  bool CurrentState() const { return currentState_; }
  bool Error_ForProduction() const { return errProduction_; }
  bool Error_ForDevelopmentAndTest() const { return errDevelopment_; }
  bool Error_ForService() const { return errService_; }
  bool Error_ForEndUser() const { return errEndUser_; }

 private:
  friend class TLowLevel;
  friend class TStatusByte;
  friend class TStatusBytes;
  platform::Component* owner_;
  std::u16string textDescription_;
  bool inUse_ = false, currentState_ = false;
  bool errProduction_ = false, errDevelopment_ = false, errService_ = false, errEndUser_ = false;
};

// Mirror of one byte, with the raw value last received.
class TStatusByte {
 public:
  explicit TStatusByte(platform::Component* owner = nullptr);
  platform::Component* owner() const { return owner_; }
  // Copies nothing.
  void Assign(const TStatusByte&) {}

  const TStatusBit& Bit_0() const { return bits_[0]; }
  const TStatusBit& Bit_1() const { return bits_[1]; }
  const TStatusBit& Bit_2() const { return bits_[2]; }
  const TStatusBit& Bit_3() const { return bits_[3]; }
  const TStatusBit& Bit_4() const { return bits_[4]; }
  const TStatusBit& Bit_5() const { return bits_[5]; }
  const TStatusBit& Bit_6() const { return bits_[6]; }
  const TStatusBit& Bit_7() const { return bits_[7]; }
  // Bit i (0..7); nullptr for any other index.
  const TStatusBit* Bit(int i) const;

  bool InUse() const { return inUse_; }
  std::uint8_t Value() const { return value_; }
  void set_Value(std::uint8_t toValue) { value_ = toValue; }

 private:
  friend class TLowLevel;
  friend class TStatusBytes;
  platform::Component* owner_;
  std::array<TStatusBit, kStatusBits> bits_;
  bool inUse_ = false;
  std::uint8_t value_ = 0;
};

class TStatusBytes {
 public:
  explicit TStatusBytes(platform::Component* owner = nullptr);
  platform::Component* owner() const { return owner_; }
  // Copies Language only.
  void Assign(const TStatusBytes& source) { language_ = source.language_; }

  TFPStatuses& sBytes() { return *table_; }
  const TFPStatuses& sBytes() const { return *table_; }
  int ByteCountInUse() const { return table_->statusBytesCount(); }
  // Only stored; no operation of the engine reads it.
  TErrorLanguages Language() const { return language_; }
  void set_Language(TErrorLanguages v) { language_ = v; }

  TStatusByte& Byte_0() { return bytes_[0]; }
  TStatusByte& Byte_1() { return bytes_[1]; }
  TStatusByte& Byte_2() { return bytes_[2]; }
  TStatusByte& Byte_3() { return bytes_[3]; }
  TStatusByte& Byte_4() { return bytes_[4]; }
  TStatusByte& Byte_5() { return bytes_[5]; }
  TStatusByte& Byte_6() { return bytes_[6]; }
  TStatusByte& Byte_7() { return bytes_[7]; }
  // Byte i (0..7); nullptr for any other index.
  TStatusByte* Byte(int i);
  const TStatusByte* Byte(int i) const;

 private:
  friend class TLowLevel;
  platform::Component* owner_;
  std::unique_ptr<TFPStatuses> table_;
  TErrorLanguages language_ = TErrorLanguages::English;
  std::array<TStatusByte, kStatusBytesMax> bytes_;
};

class TLowLevel {
 public:
  // After creation: protocol_Type1, 6 bytes in use, byte-wide fields, ccEndUser, every bit
  // in use, clear, flagged for no case and described as "Status bit[b,i]".
  explicit TLowLevel(platform::Component* owner = nullptr);

  platform::Component* owner() const { return owner_; }
  // Copies the status-byte settings (Language), then ProtocolType (with mirror refresh)
  // and errorCheckType; the bit table itself is not copied.
  void Assign(const TLowLevel& source);

  TStatusBytes& statusBytes() { return statusBytes_; }
  const TStatusBytes& statusBytes() const { return statusBytes_; }
  // Copies as Assign of TStatusBytes; the object stays owned here.
  void set_statusBytes(const TStatusBytes& value) { statusBytes_.Assign(value); }
  TFPStatuses& table() { return statusBytes_.sBytes(); }
  const TFPStatuses& table() const { return statusBytes_.sBytes(); }

  TTargetSize commandSize() const { return table().commandSize(); }
  TTargetSize dataLengthSize() const { return table().dataLengthSize(); }
  TPacketFormat ProtocolType() const { return table().packetFormat(); }
  // Applies the packet-format rule and refreshes the mirror.
  void set_ProtocolType(TPacketFormat v);
  TErrorChecking errorCheckType() const { return table().currentSBytesCase(); }
  void set_errorCheckType(TErrorChecking v) { table().set_currentSBytesCase(v); }
  const std::u16string& descriptionsFolder() const { return table().descriptionsFolder(); }
  void set_descriptionsFolder(std::u16string_view v) { table().set_descriptionsFolder(v); }
  TStatusFileFormats fileFormat() const { return table().fileFormat(); }
  void set_fileFormat(TStatusFileFormats v) { table().set_fileFormat(v); }
  // Number of status bytes in use (6 or 8).
  int statusBytesCount() const { return table().statusBytesCount(); }

  bool get_sBytesState(int byteIndex, int bitIndex) const;
  bool get_sBytesBitInUse(int byteIndex, int bitIndex) const;
  bool get_sBytesCheckingFor(int byteIndex, int bitIndex, TErrorChecking targetErrorCheckType) const;
  std::u16string get_sBytesDescription(int byteIndex, int bitIndex) const;
  std::u16string get_sBytesDescription(int byteIndex, int bitIndex, int languageIndex) const;
  // Writes the state into the table and into the mirror bit at once.
  bool set_sBytesState(int byteIndex, int bitIndex, bool toValue);
  // The following change the table only; the mirror shows them after the next
  // init_Statuses or ProtocolType write.
  bool set_sBytesBitInUse(int byteIndex, int bitIndex, bool toValue);
  bool set_sBytesChecking(int byteIndex, int bitIndex, TErrorChecking errorCheckType, bool toValue);
  bool set_sBytesCheckingForAll(int byteIndex, int bitIndex, bool toValue);
  bool set_sBytesDescription(int byteIndex, int bitIndex, std::u16string_view toValue);
  bool set_sBytesDescription(int byteIndex, int bitIndex, int languageIndex, std::u16string_view toValue);
  // The packet-format rule on the table only (the mirror is not refreshed).
  bool set_sBytesStatusPacketFormat(TPacketFormat targetPacketFormat);
  // Resets the table and refreshes the mirror.
  void init_Statuses();
  bool loadFromFile(std::u16string_view targetFileName) { return table().loadFromFile(targetFileName); }
  bool saveToFile(std::u16string_view targetFileName) { return table().saveToFile(targetFileName); }

 private:
  void refreshMirror();

  platform::Component* owner_;
  TStatusBytes statusBytes_;
};

}  // namespace varnik::device
