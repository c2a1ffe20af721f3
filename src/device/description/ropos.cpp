#include "device/description/ropos.hpp"

namespace varnik::device {

bool TOPItem::set_Item(std::int32_t tDCode, std::u16string_view tName, std::u16string_view tVersion,
                       TMayUseAfter tUseAfter, TRWType tMutability) {
  dCode_ = tDCode;
  try {
    name_ = tName;
    version_ = tVersion;
    useAfter_ = tUseAfter;
    mutability_ = tMutability;
    return true;
  } catch (...) {
    return false;
  }
}

void TOPItem::Assign(const TOPItem& source) {
  if (&source == this) return;
  name_ = source.name_;
  useAfter_ = source.useAfter_;
  mutability_ = source.mutability_;
  version_ = source.version_;
  dCode_ = source.dCode_;
}

bool TSItem::set_ItemValue(std::u16string_view tValue) {
  value_ = tValue;
  return true;
}

void TSItem::Assign(const TOPItem& source) {
  TOPItem::Assign(source);
  if (const auto* same = dynamic_cast<const TSItem*>(&source)) value_ = same->value_;
}

bool TIItem::set_ItemValue(std::int32_t tValue) {
  value_ = tValue;
  return true;
}

void TIItem::Assign(const TOPItem& source) {
  TOPItem::Assign(source);
  if (const auto* same = dynamic_cast<const TIItem*>(&source)) value_ = same->value_;
}

bool TBItem::set_ItemValue(bool tValue) {
  value_ = tValue;
  return true;
}

void TBItem::Assign(const TOPItem& source) {
  TOPItem::Assign(source);
  if (const auto* same = dynamic_cast<const TBItem*>(&source)) value_ = same->value_;
}

TProps::TProps(TROPOS* owner)
    : owner_(owner),
      bValues_(owner != nullptr ? owner->owner() : nullptr),
      sValues_(owner != nullptr ? owner->owner() : nullptr),
      iValues_(owner != nullptr ? owner->owner() : nullptr) {}

void TProps::Assign(const TProps& source) {
  if (&source == this) return;
  set_iValues(source.iValues_);
  set_bValues(source.bValues_);
  set_sValues(source.sValues_);
}

void TROPOS::Assign(const TROPOS& source) {
  if (&source == this) return;
  set_Props(source.props_);
  version_ = source.version_;
}

}  // namespace varnik::device
