/*
 * Keeps UTF-16 strings in a vector and converts between that list and a text of lines. Access by
 * index goes through checkIndex() first, so a bad index throws before the vector is touched.
 */
#include "platform/string_list.hpp"

#include <stdexcept>

#include "platform/text.hpp"

namespace varnik::platform {

StringList::StringList(std::initializer_list<std::u16string_view> items) {
  items_.reserve(items.size());
  for (auto item : items) items_.emplace_back(item);
}

// `limit` is exclusive; a negative index is refused before any cast to an unsigned type.
void StringList::checkIndex(int index, int limit) const {
  if (index < 0 || index >= limit) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
}

const std::u16string& StringList::operator[](int index) const {
  checkIndex(index, Count());
  return items_[static_cast<std::size_t>(index)];
}

std::u16string& StringList::operator[](int index) {
  checkIndex(index, Count());
  return items_[static_cast<std::size_t>(index)];
}

int StringList::Add(std::u16string_view item) {
  items_.emplace_back(item);
  return Count() - 1;
}

void StringList::Insert(int index, std::u16string_view item) {
  // The limit is one higher than for access, so an index equal to Count() appends.
  checkIndex(index, Count() + 1);
  items_.emplace(items_.begin() + index, item);
}

void StringList::Delete(int index) {
  checkIndex(index, Count());
  items_.erase(items_.begin() + index);
}

int StringList::IndexOf(std::u16string_view item) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (sameText(items_[i], item)) return static_cast<int>(i);
  }
  return -1;
}

std::u16string StringList::Text() const {
  std::u16string out;
  for (const auto& item : items_) {
    out += item;
    out += u"\r\n";
  }
  return out;
}

// The old items go first, so `text` must not view one of them.
void StringList::set_Text(std::u16string_view text) {
  items_.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    items_.emplace_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF pair, which would otherwise add an empty item.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // "a\r\nb" leaves start at 3 and adds "b"; "a\r\n" leaves it at the size and adds nothing.
  if (start < text.size()) items_.emplace_back(text.substr(start));
}

}  // namespace varnik::platform
