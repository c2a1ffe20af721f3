// Small helpers shared by the sources of the utility component.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace varnik::common::detail {

// Runs `body`; a failure inside gives `fallback`.
template <class R, class F>
R guarded(R fallback, F&& body) {
  try {
    return body();
  } catch (const std::exception&) {
    return fallback;
  }
}

// Characters up to the blank (control characters and blanks) removed at the front, at the
// end, or at both.
inline std::u16string_view trimLeft(std::u16string_view text) {
  std::size_t b = 0;
  while (b < text.size() && text[b] <= u' ') ++b;
  return text.substr(b);
}
inline std::u16string_view trim(std::u16string_view text) {
  text = trimLeft(text);
  std::size_t e = text.size();
  while (e > 0 && text[e - 1] <= u' ') --e;
  return text.substr(0, e);
}

}  // namespace varnik::common::detail
