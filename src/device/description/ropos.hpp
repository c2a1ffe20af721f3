// The UnifiedPOS fiscal-printer properties that the connected model supports: for each its
// name and number, the UnifiedPOS version that introduced it, the earliest device state in
// which it may be used, whether it may be written, and its value, held in one of three
// lists by value type. The lists are kept, copied and cleared; the engine reads none of
// their values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "device/description/pcr.hpp"
#include "platform/collection.hpp"

namespace varnik::platform {
class Component;
}

namespace varnik::device {

// The part every property shares.
class TOPItem : public platform::CollectionItem {
 public:
  using platform::CollectionItem::CollectionItem;

  const std::u16string& Name() const { return name_; }
  void set_Name(std::u16string v) { name_ = std::move(v); }
  TMayUseAfter UseAfter() const { return useAfter_; }
  void set_UseAfter(TMayUseAfter v) { useAfter_ = v; }
  TRWType Mutability() const { return mutability_; }
  void set_Mutability(TRWType v) { mutability_ = v; }
  // The UnifiedPOS version that introduced the property.
  const std::u16string& Version() const { return version_; }
  void set_Version(std::u16string v) { version_ = std::move(v); }
  // The property's number.
  std::int32_t dCode() const { return dCode_; }
  void set_dCode(std::int32_t v) { dCode_ = v; }

  // Sets the number first, then name, version, use-after state and mutability.
  bool set_Item(std::int32_t tDCode, std::u16string_view tName, std::u16string_view tVersion, TMayUseAfter tUseAfter,
                TRWType tMutability);

  // The five common properties; a typed item also copies the value from an item of its
  // own class.
  virtual void Assign(const TOPItem& source);
  // The name; a blank name becomes "Item<index>" for good.
  std::u16string DisplayName() override { return nameOrIndexed(name_, u"Item"); }

 private:
  std::u16string name_;
  TMayUseAfter useAfter_ = TMayUseAfter::mua_OpenClaimEnable;
  TRWType mutability_ = TRWType::rwt_ReadOnly;
  std::u16string version_ = u"1.0";
  std::int32_t dCode_ = -1;
};

class TSItem : public TOPItem {
 public:
  using TOPItem::TOPItem;
  const std::u16string& Value() const { return value_; }
  void set_Value(std::u16string v) { value_ = std::move(v); }
  bool set_ItemValue(std::u16string_view tValue);
  void Assign(const TOPItem& source) override;

 private:
  std::u16string value_;
};

class TIItem : public TOPItem {
 public:
  // An integer item starts with an empty version.
  explicit TIItem(platform::CollectionBase* collection) : TOPItem(collection) { set_Version(u""); }
  std::int32_t Value() const { return value_; }
  void set_Value(std::int32_t v) { value_ = v; }
  bool set_ItemValue(std::int32_t tValue);
  void Assign(const TOPItem& source) override;

 private:
  std::int32_t value_ = -1;
};

class TBItem : public TOPItem {
 public:
  using TOPItem::TOPItem;
  bool Value() const { return value_; }
  void set_Value(bool v) { value_ = v; }
  bool set_ItemValue(bool tValue);
  void Assign(const TOPItem& source) override;

 private:
  bool value_ = false;
};

class TSPC : public platform::Collection<TSItem> {
 public:
  explicit TSPC(platform::Component* owner = nullptr) : Collection(owner) {}
};
class TIPC : public platform::Collection<TIItem> {
 public:
  explicit TIPC(platform::Component* owner = nullptr) : Collection(owner) {}
};
class TBPC : public platform::Collection<TBItem> {
 public:
  explicit TBPC(platform::Component* owner = nullptr) : Collection(owner) {}
};

class TROPOS;

// The three lists. Their items know the device component (the owner of the TROPOS) as
// their owner.
class TProps {
 public:
  explicit TProps(TROPOS* owner);
  TProps(const TProps&) = delete;
  TProps& operator=(const TProps&) = delete;

  TROPOS* owner() const { return owner_; }
  TIPC& iValues() { return iValues_; }
  const TIPC& iValues() const { return iValues_; }
  TSPC& sValues() { return sValues_; }
  const TSPC& sValues() const { return sValues_; }
  TBPC& bValues() { return bValues_; }
  const TBPC& bValues() const { return bValues_; }
  // Each setter copies the given list into the owned one.
  void set_iValues(const TIPC& v) { iValues_.Assign(v); }
  void set_sValues(const TSPC& v) { sValues_.Assign(v); }
  void set_bValues(const TBPC& v) { bValues_.Assign(v); }

  // Copies iValues, bValues and sValues, in that order.
  void Assign(const TProps& source);

 private:
  TROPOS* owner_;
  // Declared in reverse so that iValues is freed first, then sValues, then bValues.
  TBPC bValues_;
  TSPC sValues_;
  TIPC iValues_;
};

class TROPOS {
 public:
  explicit TROPOS(platform::Component* owner = nullptr) : owner_(owner), props_(this) {}
  TROPOS(const TROPOS&) = delete;
  TROPOS& operator=(const TROPOS&) = delete;

  platform::Component* owner() const { return owner_; }
  const std::u16string& Version() const { return version_; }
  TProps& Props() { return props_; }
  const TProps& Props() const { return props_; }
  // Copies into the owned lists; the TProps object stays owned here.
  void set_Props(const TProps& v) { props_.Assign(v); }

  // The source's lists and its version.
  void Assign(const TROPOS& source);

 private:
  platform::Component* owner_;
  std::u16string version_ = u"1.0.0.0";
  TProps props_;
};

}  // namespace varnik::device
