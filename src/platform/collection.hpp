// Collections of owned items: a collection keeps its items in order, gives each its index,
// creates and frees them, and copies another collection of the same kind item by item.
// An item knows the collection it belongs to and, through it, the collection's owner.
//
// An item class `Item` derives from CollectionItem, has a constructor
// `explicit Item(CollectionBase* collection)` and a copy function `void Assign(const Item&)`.
// Index arguments outside the valid range throw std::out_of_range.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace varnik::platform {

class Component;
class CollectionBase;

class CollectionItem {
 public:
  explicit CollectionItem(CollectionBase* collection) : collection_(collection) {}
  virtual ~CollectionItem() = default;
  CollectionItem(const CollectionItem&) = delete;
  CollectionItem& operator=(const CollectionItem&) = delete;

  CollectionBase* collection() const { return collection_; }
  // The owner of the collection; nullptr when the item stands alone or the collection has none.
  Component* owner() const;
  // Position in the collection (0-based); -1 when the item is in none.
  int Index() const;

  // The name shown for the item; "Item<index>" unless an item class says otherwise.
  virtual std::u16string DisplayName();

  // True when the text holds nothing but blanks and control characters.
  static bool isBlank(std::u16string_view text);

 protected:
  // `prefix` followed by the item's index in decimal.
  std::u16string indexedName(std::u16string_view prefix) const;
  // The display-name rule of named items: a blank `name` is replaced, for good, by
  // `prefix` and the index; the (possibly new) name is returned.
  std::u16string nameOrIndexed(std::u16string& name, std::u16string_view prefix) const;

 private:
  CollectionBase* collection_;
};

class CollectionBase {
 public:
  explicit CollectionBase(Component* owner = nullptr) : owner_(owner) {}
  virtual ~CollectionBase() = default;
  CollectionBase(const CollectionBase&) = delete;
  CollectionBase& operator=(const CollectionBase&) = delete;

  Component* owner() const { return owner_; }
  int Count() const { return static_cast<int>(items_.size()); }
  bool empty() const { return items_.empty(); }
  // Frees the item at `index`; the items behind it move up by one.
  void Delete(int index);
  // Frees every item.
  void Clear() { items_.clear(); }
  // Position of the item, -1 when it is not in this collection.
  int IndexOf(const CollectionItem* item) const;

 protected:
  CollectionItem& insertItem(int index, std::unique_ptr<CollectionItem> item);
  CollectionItem& itemAt(int index) const;

 private:
  Component* owner_;
  std::vector<std::unique_ptr<CollectionItem>> items_;
};

template <class Item>
class Collection : public CollectionBase {
 public:
  using ItemType = Item;
  using CollectionBase::CollectionBase;

  // Creates an item at the end and returns it.
  Item& Add() { return Insert(Count()); }
  // Creates an item before `index` (0..Count()) and returns it.
  Item& Insert(int index) { return static_cast<Item&>(insertItem(index, std::make_unique<Item>(this))); }

  Item& Items(int index) { return static_cast<Item&>(itemAt(index)); }
  const Item& Items(int index) const { return static_cast<const Item&>(itemAt(index)); }
  Item& GetItem(int index) { return Items(index); }
  const Item& GetItem(int index) const { return Items(index); }
  // Copies the values of `value` into the item at `index`; the item itself stays.
  void SetItem(int index, const Item& value) { Items(index).Assign(value); }

  // Replaces the items by copies of the items of `source`, in order. Copying a collection
  // into itself changes nothing.
  void Assign(const Collection& source) {
    if (&source == this) return;
    Clear();
    for (int i = 0; i < source.Count(); ++i) Add().Assign(source.Items(i));
  }
};

}  // namespace varnik::platform
