#include "device/description/value_text.hpp"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "platform/format_settings.hpp"

namespace varnik::device {
namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The text as plain ASCII when it holds an optional sign and digits only.
template <class T>
std::optional<T> parseInteger(std::u16string_view text) {
  std::string ascii;
  std::size_t i = 0;
  if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) {
    if (text[0] == u'-') ascii += '-';
    i = 1;
  }
  if (i == text.size()) return std::nullopt;
  for (; i < text.size(); ++i) {
    if (!isDigit(text[i])) return std::nullopt;
    ascii += static_cast<char>(text[i]);
  }
  T value{};
  const char* end = ascii.data() + ascii.size();
  auto [ptr, ec] = std::from_chars(ascii.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int32_t> parseInt32(std::u16string_view text) { return parseInteger<std::int32_t>(text); }

std::optional<std::int64_t> parseInt64(std::u16string_view text) { return parseInteger<std::int64_t>(text); }

std::optional<double> parseReal(std::u16string_view text) {
  const char16_t separator = platform::formatSettings().DecimalSeparator;
  std::string ascii;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    if (text[i] == u'-') ascii += '-';
    ++i;
  }
  int digits = 0;
  bool separatorSeen = false;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    if (isDigit(c)) {
      ascii += static_cast<char>(c);
      ++digits;
    } else if (c == separator && !separatorSeen) {
      ascii += '.';
      separatorSeen = true;
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ascii += 'e';
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ascii += static_cast<char>(text[i++]);
    int exponentDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++exponentDigits) ascii += static_cast<char>(text[i]);
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  double value = 0;
  const char* end = ascii.data() + ascii.size();
  auto [ptr, ec] = std::from_chars(ascii.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool hasExactDecimals(std::u16string_view text, int decimals) {
  std::size_t p = text.find(u'.');
  if (p == std::u16string_view::npos) p = text.find(u',');
  if (p == std::u16string_view::npos) return false;
  return text.size() - p - 1 == static_cast<std::size_t>(decimals);
}

std::u16string copyText(std::u16string_view text, long long index, long long count) {
  const auto length = static_cast<long long>(text.size());
  if (index < 1) index = 1;
  if (index > length || count < 1) return {};
  if (count > length - index + 1) count = length - index + 1;
  return std::u16string(text.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count)));
}

void deleteText(std::u16string& text, long long index, long long count) {
  const auto length = static_cast<long long>(text.size());
  if (index < 1 || index > length || count < 1) return;
  if (count > length - index + 1) count = length - index + 1;
  text.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

long long posText(std::u16string_view part, std::u16string_view text) {
  if (part.empty()) return 0;
  const std::size_t p = text.find(part);
  return p == std::u16string_view::npos ? 0 : static_cast<long long>(p) + 1;
}

}  // namespace varnik::device
