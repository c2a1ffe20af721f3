// Descriptions of the input and output parameters of a device command: a parameter's name
// and current value, the delimiter that separates it from its neighbours in the command's
// data field, its type with the checks that apply and its allowed values; and the list of
// additional delimiters of a command. These are plain data holders: the command item
// builds the data field from them, checks the values and splits the answer into them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/collection.hpp"

namespace varnik::platform {
class Component;
}

namespace varnik::device {

enum class TParameterType {
  ptInteger = 0,
  ptString = 1,
  ptRealForCurrency = 2,
  ptRealForQuantity = 3,
  ptRealForExchange = 4
};

enum class TCheckParamOption {
  Presence = 0,
  ParamType = 1,
  UpperLimit = 2,
  LowLimit = 3,
  MaxLength = 4,
  MinLength = 5,
  EnumeratedList = 6
};

// A set of check options, stored as one byte with bit n for the option of ordinal n.
class TCheckOptions {
 public:
  constexpr TCheckOptions() = default;
  constexpr TCheckOptions(std::initializer_list<TCheckParamOption> options) {
    for (TCheckParamOption o : options) include(o);
  }
  static constexpr TCheckOptions fromByte(std::uint8_t bits) {
    TCheckOptions s;
    s.bits_ = static_cast<std::uint8_t>(bits & 0x7F);
    return s;
  }
  constexpr std::uint8_t toByte() const { return bits_; }
  constexpr bool contains(TCheckParamOption o) const { return (bits_ & mask(o)) != 0; }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr TCheckOptions& include(TCheckParamOption o) {
    bits_ = static_cast<std::uint8_t>(bits_ | mask(o));
    return *this;
  }
  constexpr TCheckOptions& exclude(TCheckParamOption o) {
    bits_ = static_cast<std::uint8_t>(bits_ & ~mask(o));
    return *this;
  }
  friend constexpr bool operator==(TCheckOptions a, TCheckOptions b) { return a.bits_ == b.bits_; }

 private:
  static constexpr std::uint8_t mask(TCheckParamOption o) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(o));
  }
  std::uint8_t bits_ = 0;
};

enum class TDelimiterType { Character = 0, SomeText = 1, Position = 2 };
enum class TDelimiterPositionStyle { BeforeParameter = 0, AfterParameter = 1 };
enum class TPedalOutputCase { noIndirectPedalData = 0, pedalDataAsFirstSymbol = 1, pedalDataAsRestData = 2 };

// One allowed value of a parameter.
class TEnumeratedListItem : public platform::CollectionItem {
 public:
  using platform::CollectionItem::CollectionItem;
  const std::u16string& Value() const { return value_; }
  void set_Value(std::u16string value) { value_ = std::move(value); }
  void Assign(const TEnumeratedListItem& source) { value_ = source.value_; }
  // Always "Item<index>"; the value is not shown.
  std::u16string DisplayName() override { return indexedName(u"Item"); }

 private:
  std::u16string value_;
};

class TEnumeratedValues : public platform::Collection<TEnumeratedListItem> {
 public:
  explicit TEnumeratedValues(platform::Component* owner = nullptr) : Collection(owner) {}
};

// Type, limits, checks and allowed values of one parameter.
class TParamAttribute {
 public:
  explicit TParamAttribute(platform::Component* owner = nullptr) : owner_(owner), enumeratedValues_(owner) {}
  TParamAttribute(const TParamAttribute&) = delete;
  TParamAttribute& operator=(const TParamAttribute&) = delete;

  platform::Component* owner() const { return owner_; }

  TParameterType ValueType() const { return valueType_; }
  void set_ValueType(TParameterType v) { valueType_ = v; }
  TCheckOptions CheckOptions() const { return checkOptions_; }
  void set_CheckOptions(TCheckOptions v) { checkOptions_ = v; }
  // Limits, written as numbers of the parameter's type.
  const std::u16string& UpperLimitValue() const { return upperLimitValue_; }
  void set_UpperLimitValue(std::u16string v) { upperLimitValue_ = std::move(v); }
  const std::u16string& LowLimitValue() const { return lowLimitValue_; }
  void set_LowLimitValue(std::u16string v) { lowLimitValue_ = std::move(v); }
  // Greatest and least length of a text value, in characters.
  std::uint16_t MaxLengthValue() const { return maxLengthValue_; }
  void set_MaxLengthValue(std::uint16_t v) { maxLengthValue_ = v; }
  std::uint16_t MinLengthValue() const { return minLengthValue_; }
  void set_MinLengthValue(std::uint16_t v) { minLengthValue_ = v; }
  TEnumeratedValues& EnumeratedValues() { return enumeratedValues_; }
  const TEnumeratedValues& EnumeratedValues() const { return enumeratedValues_; }
  // Copies the given list into the owned one.
  void set_EnumeratedValues(const TEnumeratedValues& v) { enumeratedValues_.Assign(v); }
  // How an output value is packed with its neighbour.
  TPedalOutputCase PedalData() const { return pedalData_; }
  void set_PedalData(TPedalOutputCase v) { pedalData_ = v; }
  // Kept and copied; nothing reads it.
  bool CanBeGenerated() const { return canBeGenerated_; }
  void set_CanBeGenerated(bool v) { canBeGenerated_ = v; }

  // Copies every setting, the allowed values into the own list item by item.
  void Assign(const TParamAttribute& source);

 private:
  platform::Component* owner_;
  TParameterType valueType_ = TParameterType::ptString;
  TCheckOptions checkOptions_;
  std::u16string upperLimitValue_;
  std::u16string lowLimitValue_;
  std::uint16_t maxLengthValue_ = 255;
  std::uint16_t minLengthValue_ = 1;
  TEnumeratedValues enumeratedValues_;
  TPedalOutputCase pedalData_ = TPedalOutputCase::noIndirectPedalData;
  bool canBeGenerated_ = true;
};

// Where and how a parameter is delimited in the data field.
class TDelimiterAttribute {
 public:
  explicit TDelimiterAttribute(platform::Component* owner = nullptr) : owner_(owner) {}
  TDelimiterAttribute(const TDelimiterAttribute&) = delete;
  TDelimiterAttribute& operator=(const TDelimiterAttribute&) = delete;

  platform::Component* owner() const { return owner_; }

  TDelimiterPositionStyle RelativePosition() const { return relativePosition_; }
  void set_RelativePosition(TDelimiterPositionStyle v) { relativePosition_ = v; }
  TDelimiterType DelimiterType() const { return delimiterType_; }
  void set_DelimiterType(TDelimiterType v) { delimiterType_ = v; }
  // The delimiter's text; it may name a control character such as "TAB" or "#13".
  const std::u16string& Value() const { return value_; }
  void set_Value(std::u16string v) { value_ = std::move(v); }
  // Start or end position (1-based) of the value, for the Position type.
  int Position() const { return position_; }
  void set_Position(int v) { position_ = v; }
  // Length of the delimiter text, or of the value for the Position type.
  int Length() const { return length_; }
  void set_Length(int v) { length_ = v; }

  void Assign(const TDelimiterAttribute& source);

 private:
  platform::Component* owner_;
  TDelimiterPositionStyle relativePosition_ = TDelimiterPositionStyle::AfterParameter;
  TDelimiterType delimiterType_ = TDelimiterType::Character;
  std::u16string value_;
  int position_ = -1;
  int length_ = 1;
};

// One parameter of a command.
class TIOItem : public platform::CollectionItem {
 public:
  explicit TIOItem(platform::CollectionBase* collection);

  const std::u16string& Name() const { return name_; }
  void set_Name(std::u16string v) { name_ = std::move(v); }
  // The current value: set by the caller for an input, filled from the answer for an output.
  const std::u16string& Value() const { return value_; }
  void set_Value(std::u16string v) { value_ = std::move(v); }
  // Kept and copied; nothing reads it.
  int Length() const { return length_; }
  void set_Length(int v) { length_ = v; }
  TDelimiterAttribute& Delimiter() { return delimiter_; }
  const TDelimiterAttribute& Delimiter() const { return delimiter_; }
  // Copies the given values into the owned delimiter.
  void set_Delimiter(const TDelimiterAttribute& v) { delimiter_.Assign(v); }
  TParamAttribute& Properties() { return properties_; }
  const TParamAttribute& Properties() const { return properties_; }
  // Copies the given values into the owned properties.
  void set_Properties(const TParamAttribute& v) { properties_.Assign(v); }

  // Name, value, length, the whole delimiter and the whole properties (limits, lengths,
  // allowed values and packing included), each into the item's own objects.
  void Assign(const TIOItem& source);
  // The name; a blank name becomes "Item<index>" for good.
  std::u16string DisplayName() override { return nameOrIndexed(name_, u"Item"); }

 private:
  std::u16string name_;
  std::u16string value_;
  int length_ = 0;
  // Declared in this order so that the properties are freed first.
  TDelimiterAttribute delimiter_;
  TParamAttribute properties_;
};

class TIOParameters : public platform::Collection<TIOItem> {
 public:
  explicit TIOParameters(platform::Component* owner = nullptr) : Collection(owner) {}
  // The first parameter whose name equals `ValueName` exactly (letter case counts);
  // nullptr when there is none.
  TIOItem* find(std::u16string_view ValueName);
};

// One additional delimiter of a command.
class TADItem : public platform::CollectionItem {
 public:
  using platform::CollectionItem::CollectionItem;
  const std::u16string& Value() const { return value_; }
  void set_Value(std::u16string value) { value_ = std::move(value); }
  void Assign(const TADItem& source) { value_ = source.value_; }
  std::u16string DisplayName() override { return indexedName(u"Item"); }

 private:
  std::u16string value_;
};

class TAdditionalDelimiters : public platform::Collection<TADItem> {
 public:
  explicit TAdditionalDelimiters(platform::Component* owner = nullptr) : Collection(owner) {}
};

}  // namespace varnik::device
