// A list of wide strings in the order they were added. Look-ups compare without regard to
// the case of letters (platform::sameText), so "LF" finds "lf".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace varnik::platform {

class StringList {
 public:
  StringList() = default;
  StringList(std::initializer_list<std::u16string_view> items);

  int Count() const { return static_cast<int>(items_.size()); }
  bool empty() const { return items_.empty(); }

  // Index access; an index outside 0..Count()-1 throws std::out_of_range.
  const std::u16string& operator[](int index) const;
  std::u16string& operator[](int index);

  // Appends and returns the new item's index.
  int Add(std::u16string_view item);
  // Inserts before `index` (0..Count()); throws std::out_of_range outside that.
  void Insert(int index, std::u16string_view item);
  void Delete(int index);
  void Clear() { items_.clear(); }

  // Index of the first item equal to `item` without regard to case, or -1.
  int IndexOf(std::u16string_view item) const;
  bool contains(std::u16string_view item) const { return IndexOf(item) >= 0; }

  // Every item followed by CR LF.
  std::u16string Text() const;
  // Replaces the items by the lines of `text`: lines end at CR LF, LF or CR; a line break
  // at the very end gives no empty last line.
  void set_Text(std::u16string_view text);

  const std::vector<std::u16string>& items() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  void checkIndex(int index, int limit) const;

  std::vector<std::u16string> items_;
};

}  // namespace varnik::platform
