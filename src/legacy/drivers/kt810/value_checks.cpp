#include "legacy/drivers/kt810/value_checks.hpp"

#include <cstdint>
#include <optional>

#include "legacy/drivers/kt810/number_text.hpp"

namespace varnik::legacy::kt810 {
namespace {

// Codes by check, in the order of the Check enumeration.
constexpr int kInputCodes[] = {-10500, -10502, -10503, -10504, -10505, -10506,
                               -10507, -10508, -10509, -10510, -10511, -10512};
constexpr int kOutputCodes[] = {-10524, -10513, -10514, -10515, -10516, -10517,
                                -10518, -10519, -10520, -10521, -10522, -10523};

bool inList(std::string_view text, std::string_view list) {
  while (!list.empty()) {
    auto comma = list.find(',');
    if (list.substr(0, comma) == text) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// A value's conversions, made when a rule first needs them.
class Conversions {
 public:
  explicit Conversions(std::string_view text) : text_(text) {}
  const std::optional<std::int32_t>& integer() { return get(integer_, parseInteger); }
  const std::optional<double>& real() { return get(real_, parseReal); }
  const std::optional<std::int64_t>& currency() { return get(currency_, parseCurrency); }

 private:
  template <class T, class F>
  const std::optional<T>& get(std::optional<std::optional<T>>& slot, F parse) {
    if (!slot) slot = parse(text_);
    return *slot;
  }
  std::string_view text_;
  std::optional<std::optional<std::int32_t>> integer_;
  std::optional<std::optional<double>> real_;
  std::optional<std::optional<std::int64_t>> currency_;
};

bool passes(const Rule& r, std::string_view text, Conversions& as) {
  const double length = static_cast<double>(text.size());
  switch (r.check) {
    case Check::Present: return !text.empty();
    case Check::LengthAtMost: return length <= r.limit;
    case Check::LengthAtLeast: return length >= r.limit;
    case Check::OneOf: return inList(text, r.list);
    case Check::Real: return as.real().has_value();
    case Check::CurrencyAtMost: return as.currency() && *as.currency() <= currencyUnits(r.limit);
    case Check::CurrencyAtLeast: return as.currency() && *as.currency() >= currencyUnits(r.limit);
    case Check::QuantityAtMost: return as.real() && *as.real() <= r.limit;
    case Check::QuantityAtLeast: return as.real() && *as.real() >= r.limit;
    case Check::Integer: return as.integer().has_value();
    case Check::IntegerAtMost: return as.integer() && *as.integer() <= r.limit;
    case Check::IntegerAtLeast: return as.integer() && *as.integer() >= r.limit;
  }
  return false;
}

}  // namespace

int checkCode(const Rule& rule, Side side) {
  if (rule.code != 0) return rule.code;
  const auto index = static_cast<std::size_t>(rule.check);
  return side == Side::Input ? kInputCodes[index] : kOutputCodes[index];
}

int checkValue(std::initializer_list<Rule> rules, std::string_view text, Side side) {
  Conversions as(text);
  for (const Rule& r : rules)
    if (!passes(r, text, as)) return checkCode(r, side);
  return 0;
}

}  // namespace varnik::legacy::kt810
