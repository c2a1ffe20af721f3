#include "device/queue/queue_input.hpp"

#include <limits>

#include "platform/text.hpp"

namespace varnik::device::queue_input {
namespace {

std::u16string_view trimmed(std::u16string_view s) { return platform::trim(s, platform::Blanks::spacesAndLineEnds); }

}  // namespace

bool parseInteger(std::u16string_view text, std::int32_t& value) {
  text = trimmed(text);
  bool negative = false;
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  std::int64_t v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
    if (v > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int32_t>::max()) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

bool split(std::u16string_view input, std::int32_t& command, std::u16string& data) {
  const std::size_t comma = input.find(u',');
  data = comma == std::u16string_view::npos ? std::u16string() : std::u16string(input.substr(comma + 1));
  return parseInteger(input.substr(0, comma), command);
}

}  // namespace varnik::device::queue_input
