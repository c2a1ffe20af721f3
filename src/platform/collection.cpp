#include "platform/collection.hpp"

#include <stdexcept>

#include "platform/text.hpp"

namespace varnik::platform {

Component* CollectionItem::owner() const { return collection_ != nullptr ? collection_->owner() : nullptr; }

int CollectionItem::Index() const { return collection_ != nullptr ? collection_->IndexOf(this) : -1; }

std::u16string CollectionItem::DisplayName() { return indexedName(u"Item"); }

bool CollectionItem::isBlank(std::u16string_view text) {
  for (char16_t c : text) {
    if (c > u' ') return false;
  }
  return true;
}

std::u16string CollectionItem::indexedName(std::u16string_view prefix) const {
  std::u16string name(prefix);
  name += intToStr(Index());
  return name;
}

std::u16string CollectionItem::nameOrIndexed(std::u16string& name, std::u16string_view prefix) const {
  if (isBlank(name)) name = indexedName(prefix);
  return name;
}

void CollectionBase::Delete(int index) {
  itemAt(index);  // range check
  items_.erase(items_.begin() + index);
}

int CollectionBase::IndexOf(const CollectionItem* item) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == item) return static_cast<int>(i);
  }
  return -1;
}

CollectionItem& CollectionBase::insertItem(int index, std::unique_ptr<CollectionItem> item) {
  if (index < 0 || index > Count()) throw std::out_of_range("collection index out of range");
  CollectionItem& result = *item;
  items_.insert(items_.begin() + index, std::move(item));
  return result;
}

CollectionItem& CollectionBase::itemAt(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("collection index out of range");
  return *items_[static_cast<std::size_t>(index)];
}

}  // namespace varnik::platform
