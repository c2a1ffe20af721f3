// The strict number texts and the check kinds of the KT810 command methods.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "legacy/drivers/kt810/number_text.hpp"
#include "legacy/drivers/kt810/value_checks.hpp"

namespace varnik::legacy::kt810 {
namespace {

TEST(Kt810NumberText, IntegersAreDecimalDigitsWithAnOptionalSignWithin32Bits) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"+5", 5},
      {"-5", -5},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.0", std::nullopt},
      {"1e2", std::nullopt},
      {"$1F", std::nullopt},
      {"0x1F", std::nullopt},
      {"1,000", std::nullopt},
      {"١", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(Kt810NumberText, RealsTakeThePointAndAnExponentAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"1.5", 1.5},
      {"-1.5", -1.5},
      {"+1.5", 1.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e3", 1000.0},
      {"1E-2", 0.01},
      {"-0", 0.0},
      {"99999.999", 99999.999},
      {"1,5", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1e400", std::nullopt},
      {"0x10", std::nullopt},
      {"1.2.3", std::nullopt},
      {"--1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseReal(c.text), c.value) << '"' << c.text << '"';
}

TEST(Kt810NumberText, CurrencyIsRoundedToFourDecimalsHalvesToEvenWithin64Bits) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> units;
  };
  const Case cases[] = {
      {"999999.99", 9999999900},
      {"999999.991", 9999999910},
      {"-99", -990000},
      {"1e3", 10000000},
      {"1.00005", 10000},
      {"1.00015", 10002},
      {"1.000051", 10001},
      {"0.00005", 0},
      {"0.000051", 1},
      {"1e-9", 0},
      {"-1.5", -15000},
      {"922337203685477.5807", std::numeric_limits<std::int64_t>::max()},
      {"-922337203685477.5808", std::numeric_limits<std::int64_t>::min()},
      {"922337203685477.5808", std::nullopt},
      {"12345678901234567890", std::nullopt},
      {"1e20", std::nullopt},
      {"1,5", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseCurrency(c.text), c.units) << '"' << c.text << '"';
}

// Each check kind just inside and just outside its limit, and with a text that is no number,
// with the codes of both sides.
TEST(Kt810ValueChecks, EveryKindAtItsLimitsWithTheCodesOfBothSides) {
  struct Case {
    Rule rule;
    const char* text;
    int input;
    int output;
  };
  const Case cases[] = {
      {present(), "x", 0, 0},
      {present(), "", -10500, -10524},
      {lengthAtMost(3), "abc", 0, 0},
      {lengthAtMost(3), "abcd", -10502, -10513},
      {lengthAtLeast(3), "abc", 0, 0},
      {lengthAtLeast(3), "ab", -10503, -10514},
      {oneOf("P,C,D,V"), "V", 0, 0},
      {oneOf("P,C,D,V"), "p", -10504, -10515},
      {oneOf("P,C,D,V"), "PC", -10504, -10515},
      {oneOf("P,C,D,V"), "", -10504, -10515},
      {real(), "-0.5", 0, 0},
      {real(), "0,5", -10505, -10516},
      {currencyAtMost(99), "99", 0, 0},
      {currencyAtMost(99), "99.0001", -10506, -10517},
      {currencyAtMost(99), "x", -10506, -10517},
      {currencyAtLeast(-99), "-99", 0, 0},
      {currencyAtLeast(-99), "-99.0001", -10507, -10518},
      {currencyAtLeast(-99), "x", -10507, -10518},
      {quantityAtMost(99999.999), "99999.999", 0, 0},
      {quantityAtMost(99999.999), "99999.9991", -10508, -10519},
      {quantityAtMost(99999.999), "x", -10508, -10519},
      {quantityAtLeast(0.5), "0.5", 0, 0},
      {quantityAtLeast(0.5), "0.4999", -10509, -10520},
      {quantityAtLeast(0.5), "", -10509, -10520},
      {integer(), "-2147483648", 0, 0},
      {integer(), "1.0", -10510, -10521},
      {integerAtMost(32), "32", 0, 0},
      {integerAtMost(32), "33", -10511, -10522},
      {integerAtMost(32), "x", -10511, -10522},
      {integerAtLeast(1), "1", 0, 0},
      {integerAtLeast(1), "0", -10512, -10523},
      {integerAtLeast(1), "x", -10512, -10523},
      {present(-74001), "", -74001, -74001},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(checkValue({c.rule}, c.text, Side::Input), c.input) << int(c.rule.check) << " \"" << c.text << '"';
    EXPECT_EQ(checkValue({c.rule}, c.text, Side::Output), c.output) << int(c.rule.check) << " \"" << c.text << '"';
  }
}

TEST(Kt810ValueChecks, TheFirstFailingRuleInOrderGivesTheCode) {
  struct Case {
    std::initializer_list<Rule> rules;
    const char* text;
    int code;
  };
  const Case cases[] = {
      // A text that is no number fails the first range rule, whichever way it points.
      {{present(), integerAtMost(99), integerAtLeast(1)}, "x", -10511},
      {{present(), currencyAtLeast(0), currencyAtMost(999999.99)}, "x", -10507},
      {{present(), integer(), integerAtMost(32)}, "x", -10510},
      {{present(), real(), currencyAtMost(999999.99)}, "1000000", -10506},
      {{present(), real(), currencyAtMost(999999.99)}, "1e400", -10505},
      // A length check after a range check still runs.
      {{present(), lengthAtMost(8), integerAtMost(99999999), lengthAtLeast(4)}, "123", -10503},
      {{present(), lengthAtMost(8), integerAtMost(99999999), lengthAtLeast(4)}, "abcdef", -10511},
      {{lengthAtLeast(1), lengthAtMost(1), oneOf("0,1")}, "", -10503},
      {{oneOf("0,1"), present(), lengthAtMost(1)}, "", -10504},
      {{}, "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(checkValue(c.rules, c.text, Side::Input), c.code) << c.text;
}

}  // namespace
}  // namespace varnik::legacy::kt810
