/*
 * Tests one text against a list of rules and turns a failure into a numeric code. checkValue keeps
 * one Conversions record for the length of a call and hands it to passes with each rule, so number
 * rules of one kind share a parsed value. checkCode then chooses the code from the rule, the side
 * and the check.
 */
#include "legacy/drivers/kt810/value_checks.hpp"

#include <cstdint>
#include <optional>

#include "legacy/drivers/kt810/number_text.hpp"

namespace varnik::legacy::kt810 {
namespace {

// Codes by check, in the order of the Check enumeration.
constexpr int kInputCodes[] = {-10500, -10502, -10503, -10504, -10505, -10506,
                               -10507, -10508, -10509, -10510, -10511, -10512};
// Indexed by the same check value as kInputCodes, so both arrays must keep the enumeration's order
// and length: value 1 gives -10502 for an input and -10513 for an output.
constexpr int kOutputCodes[] = {-10524, -10513, -10514, -10515, -10516, -10517,
                                -10518, -10519, -10520, -10521, -10522, -10523};

// Whole entries are compared without trimming, and an empty list matches nothing. With "1,,2" an
// empty text matches the middle entry; with "1,2," it does not, as the loop ends once the last
// comma is removed.
bool inList(std::string_view text, std::string_view list) {
  while (!list.empty()) {
    auto comma = list.find(',');
    if (list.substr(0, comma) == text) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// One conversion of a value, made when a rule first needs it.
template <class T>
struct Converted {
  // Kept apart from ok, so that a text that failed to parse is not parsed again by the next rule.
  bool done = false;
  bool ok = false;
  T value{};

  template <class Parse>
  bool at(std::string_view text, Parse parse, bool (*test)(T, double), double limit) {
    if (!done) {
      const auto v = parse(text);
      ok = v.has_value();
      value = v.value_or(T{});
      done = true;
    }
    return ok && (test == nullptr || test(value, limit));
  }
};

template <class T>
bool atMost(T v, double limit) {
  return double(v) <= limit;
}
template <class T>
bool atLeast(T v, double limit) {
  return double(v) >= limit;
}
bool currencyAtMost(std::int64_t v, double limit) { return v <= currencyUnits(limit); }
bool currencyAtLeast(std::int64_t v, double limit) { return v >= currencyUnits(limit); }

struct Conversions {
  std::string_view text;
  Converted<std::int32_t> integer;
  Converted<double> real;
  Converted<std::int64_t> currency;
};

bool passes(const Rule& r, Conversions& as) {
  const std::string_view text = as.text;
  const double length = static_cast<double>(text.size());
  switch (r.check) {
    case Check::Present:
      return !text.empty();
    case Check::LengthAtMost:
      return length <= r.limit;
    case Check::LengthAtLeast:
      return length >= r.limit;
    case Check::OneOf:
      return inList(text, r.list);
    case Check::Real:
      return as.real.at(text, parseReal, nullptr, 0);
    case Check::CurrencyAtMost:
      return as.currency.at(text, parseCurrency, currencyAtMost, r.limit);
    case Check::CurrencyAtLeast:
      return as.currency.at(text, parseCurrency, currencyAtLeast, r.limit);
    case Check::QuantityAtMost:
      return as.real.at(text, parseReal, atMost<double>, r.limit);
    case Check::QuantityAtLeast:
      return as.real.at(text, parseReal, atLeast<double>, r.limit);
    case Check::Integer:
      return as.integer.at(text, parseInteger, nullptr, 0);
    case Check::IntegerAtMost:
      return as.integer.at(text, parseInteger, atMost<std::int32_t>, r.limit);
    case Check::IntegerAtLeast:
      return as.integer.at(text, parseInteger, atLeast<std::int32_t>, r.limit);
  }
  // Reached only by a check value outside the cases above, which counts as a failure.
  return false;
}

}  // namespace

int checkCode(const Rule& rule, Side side) {
  if (rule.code != 0) return rule.code;
  const auto index = static_cast<std::size_t>(rule.check);
  return side == Side::Input ? kInputCodes[index] : kOutputCodes[index];
}

int checkValue(std::initializer_list<Rule> rules, std::string_view text, Side side) {
  Conversions as{text, {}, {}, {}};
  for (const Rule& r : rules)
    if (!passes(r, as)) return checkCode(r, side);
  return 0;
}

}  // namespace varnik::legacy::kt810
