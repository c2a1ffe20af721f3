// PCR records: each describes one value the system can report about the device (its code,
// name, source, when it may be used, whether it may be written, its type and value). The
// records are kept, copied and cleared; the engine reads none of their values.
//
// The same unit holds the character mappings of the custom code page 16, applied to text
// going to and coming from a device that shows the 33 Georgian letters at the places of
// the 33 lower-case Cyrillic letters of code page 1251.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/collection.hpp"

namespace varnik::device {

enum class TOstrel_ItIsType { st_Constant = 0, st_StatusBit = 1, st_oParam = 2, st_Calculation = 3 };
// The earliest device state in which a value may be used.
enum class TMayUseAfter {
  mua_NotSupported = 0,
  mua_Deprecated = 1,
  mua_Always = 2,
  mua_Open = 3,
  mua_OpenClaim = 4,
  mua_OpenClaimEnable = 5
};
enum class TRWType { rwt_ReadWrite = 0, rwt_ReadOnly = 1 };
enum class TPacValueType { pvt_String = 0, pvt_Integer = 1, pvt_Boolean = 2 };

class TPCRItem : public platform::CollectionItem {
 public:
  using platform::CollectionItem::CollectionItem;

  const std::u16string& Name() const { return name_; }
  void set_Name(std::u16string v) { name_ = std::move(v); }
  TOstrel_ItIsType ItIs() const { return itIs_; }
  void set_ItIs(TOstrel_ItIsType v) { itIs_ = v; }
  TRWType rwType() const { return rwType_; }
  void set_rwType(TRWType v) { rwType_ = v; }
  TMayUseAfter MayUseAfter() const { return mayUseAfter_; }
  void set_MayUseAfter(TMayUseAfter v) { mayUseAfter_ = v; }
  TPacValueType ValueType() const { return valueType_; }
  void set_ValueType(TPacValueType v) { valueType_ = v; }
  const std::u16string& Value() const { return value_; }
  void set_Value(std::u16string v) { value_ = std::move(v); }
  const std::u16string& ValueForTrue() const { return valueForTrue_; }
  void set_ValueForTrue(std::u16string v) { valueForTrue_ = std::move(v); }
  const std::u16string& CodeTxt() const { return codeTxt_; }
  void set_CodeTxt(std::u16string v) { codeTxt_ = std::move(v); }
  std::int32_t CodeInt() const { return codeInt_; }
  void set_CodeInt(std::int32_t v) { codeInt_ = v; }
  const std::u16string& Version() const { return version_; }
  void set_Version(std::u16string v) { version_ = std::move(v); }
  std::int32_t SourceIndex_1() const { return sourceIndex1_; }
  void set_SourceIndex_1(std::int32_t v) { sourceIndex1_ = v; }
  std::int32_t SourceIndex_2() const { return sourceIndex2_; }
  void set_SourceIndex_2(std::int32_t v) { sourceIndex2_ = v; }

  // Stores every argument; CodeInt becomes the decimal value of t_StrCode, or -1 when that
  // is not a 32-bit integer. ValueForTrue stays as it is.
  bool set_PCRValues(std::u16string_view t_StrCode, std::u16string_view t_Name, TOstrel_ItIsType t_ItIs,
                     TMayUseAfter t_MayUseAfter, TRWType t_ReadWriteType, TPacValueType t_ValueType,
                     std::u16string_view t_Value, std::int32_t t_SourceIndex_1, std::int32_t t_SourceIndex_2,
                     std::u16string_view t_Version);

  // All twelve properties.
  void Assign(const TPCRItem& source);
  // The name; a blank name becomes "Item<index>" for good.
  std::u16string DisplayName() override { return nameOrIndexed(name_, u"Item"); }

 private:
  std::u16string name_;
  TOstrel_ItIsType itIs_ = TOstrel_ItIsType::st_Constant;
  TRWType rwType_ = TRWType::rwt_ReadOnly;
  TMayUseAfter mayUseAfter_ = TMayUseAfter::mua_OpenClaimEnable;
  TPacValueType valueType_ = TPacValueType::pvt_String;
  std::u16string value_;
  std::u16string valueForTrue_ = u"1";
  std::u16string codeTxt_;
  std::int32_t codeInt_ = -1;
  std::u16string version_ = u"1.0.0";
  std::int32_t sourceIndex1_ = -1;
  std::int32_t sourceIndex2_ = -1;
};

class TPCR : public platform::Collection<TPCRItem> {
 public:
  explicit TPCR(platform::Component* owner = nullptr) : Collection(owner) {}
};

// The code of the custom code page that maps Georgian letters onto code page 1251.
inline constexpr int kCustomCodePageGeorgian = 16;

// Text going to the device: for code 16 each Georgian letter U+10D0..U+10EF becomes the
// Cyrillic letter U+0430..U+044F at the same offset and U+10F0 becomes U+0451; every other
// character, and every text for another code, stays as it is.
std::u16string convert_ToCCP16(std::u16string_view text, int customCodePageCode);
// Text coming from the device: the reverse mapping, for code 16 only.
std::u16string convert_FromCCP16(std::u16string_view text, int customCodePageCode);

}  // namespace varnik::device
