/*
 * Copies parameter descriptions member by member and looks parameters up by name. Copying a
 * TIOItem passes down to its delimiter and its properties, which fill their own objects, so source
 * and copy share no settings and each keeps its owner.
 */
#include "device/description/params.hpp"

namespace varnik::device {

void TParamAttribute::Assign(const TParamAttribute& source) {
  if (&source == this) return;
  valueType_ = source.valueType_;
  checkOptions_ = source.checkOptions_;
  upperLimitValue_ = source.upperLimitValue_;
  lowLimitValue_ = source.lowLimitValue_;
  maxLengthValue_ = source.maxLengthValue_;
  minLengthValue_ = source.minLengthValue_;
  enumeratedValues_.Assign(source.enumeratedValues_);
  pedalData_ = source.pedalData_;
  canBeGenerated_ = source.canBeGenerated_;
}

void TDelimiterAttribute::Assign(const TDelimiterAttribute& source) {
  value_ = source.value_;
  relativePosition_ = source.relativePosition_;
  delimiterType_ = source.delimiterType_;
  length_ = source.length_;
  position_ = source.position_;
}

// Both parts get the owner reported by the CollectionItem base, which is already constructed when
// owner() is called here.
TIOItem::TIOItem(platform::CollectionBase* collection)
    : CollectionItem(collection), delimiter_(owner()), properties_(owner()) {}

void TIOItem::Assign(const TIOItem& source) {
  if (&source == this) return;
  name_ = source.name_;
  value_ = source.value_;
  length_ = source.length_;
  delimiter_.Assign(source.delimiter_);
  // The whole description is copied, so that a copied command checks and splits exactly
  // as its source does.
  properties_.Assign(source.properties_);
}

// Linear scan in list order, so with duplicate names the lowest index wins; an empty list gives
// nullptr.
TIOItem* TIOParameters::find(std::u16string_view ValueName) {
  for (int i = 0; i < Count(); ++i) {
    if (Items(i).Name() == ValueName) return &Items(i);
  }
  return nullptr;
}

}  // namespace varnik::device
