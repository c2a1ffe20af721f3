/*
 * Fills and copies PCR records, and swaps Georgian and Cyrillic letters in device text for one
 * custom code page. The two conversions share one set of range constants, so both directions stay
 * in step when a constant changes.
 */
#include "device/description/pcr.hpp"

#include "device/description/value_text.hpp"

namespace varnik::device {

bool TPCRItem::set_PCRValues(std::u16string_view t_StrCode, std::u16string_view t_Name, TOstrel_ItIsType t_ItIs,
                             TMayUseAfter t_MayUseAfter, TRWType t_ReadWriteType, TPacValueType t_ValueType,
                             std::u16string_view t_Value, std::int32_t t_SourceIndex_1, std::int32_t t_SourceIndex_2,
                             std::u16string_view t_Version) {
  try {
    name_ = t_Name;
    itIs_ = t_ItIs;
    value_ = t_Value;
    mayUseAfter_ = t_MayUseAfter;
    rwType_ = t_ReadWriteType;
    valueType_ = t_ValueType;
    sourceIndex1_ = t_SourceIndex_1;
    sourceIndex2_ = t_SourceIndex_2;
    codeTxt_ = t_StrCode;
    // Parsed from the copy just stored, so codeTxt_ must be set first. "12" gives 12 and "12x"
    // gives -1; a code of "-1" also gives -1, so only codeTxt_ tells those two apart.
    codeInt_ = parseInt32(codeTxt_).value_or(-1);
    version_ = t_Version;
    return true;
  } catch (...) {
    // Fields assigned before the exception keep their new values; nothing is rolled back.
    return false;
  }
}

void TPCRItem::Assign(const TPCRItem& source) {
  if (&source == this) return;
  name_ = source.name_;
  itIs_ = source.itIs_;
  rwType_ = source.rwType_;
  mayUseAfter_ = source.mayUseAfter_;
  valueType_ = source.valueType_;
  value_ = source.value_;
  valueForTrue_ = source.valueForTrue_;
  codeTxt_ = source.codeTxt_;
  codeInt_ = source.codeInt_;
  version_ = source.version_;
  sourceIndex1_ = source.sourceIndex1_;
  sourceIndex2_ = source.sourceIndex2_;
}

namespace {

constexpr char16_t kGeorgianFirst = 0x10D0;  // the first of the 32 letters in one run
constexpr char16_t kCyrillicFirst = 0x0430;  // lower-case a of the Cyrillic block
constexpr char16_t kRunLength = 32;
// Needs its own pair: offset 32 would land on U+0450, not on U+0451.
constexpr char16_t kGeorgianExtra = 0x10F0;  // the 33rd letter
constexpr char16_t kCyrillicExtra = 0x0451;  // lower-case io

}  // namespace

std::u16string convert_ToCCP16(std::u16string_view text, int customCodePageCode) {
  std::u16string result(text);
  if (customCodePageCode != kCustomCodePageGeorgian) return result;
  for (char16_t& c : result) {
    if (c >= kGeorgianFirst && c < kGeorgianFirst + kRunLength) {
      // The offset within the run is kept: U+10D3 is offset 3 and becomes U+0433. One code unit
      // replaces one, so the text length never changes.
      c = static_cast<char16_t>(kCyrillicFirst + (c - kGeorgianFirst));
    } else if (c == kGeorgianExtra) {
      c = kCyrillicExtra;
    }
  }
  return result;
}

std::u16string convert_FromCCP16(std::u16string_view text, int customCodePageCode) {
  std::u16string result(text);
  if (customCodePageCode != kCustomCodePageGeorgian) return result;
  for (char16_t& c : result) {
    // Every lower-case Cyrillic letter in the range turns Georgian, including one that
    // convert_ToCCP16 had passed through unchanged, so a round trip restores only text without
    // such letters.
    if (c >= kCyrillicFirst && c < kCyrillicFirst + kRunLength) {
      c = static_cast<char16_t>(kGeorgianFirst + (c - kCyrillicFirst));
    } else if (c == kCyrillicExtra) {
      c = kGeorgianExtra;
    }
  }
  return result;
}

}  // namespace varnik::device
