// The input and output checks of the KT810 command methods: a value's rules run in order,
// and the first that fails gives the result code.
#pragma once

#include <initializer_list>
#include <string_view>

#include "legacy/drivers/kt810/command_table.hpp"

namespace varnik::legacy::kt810 {

enum class Side { Input, Output };

// The code a failing rule reports on that side (its own code when the rule carries one).
int checkCode(const Rule& rule, Side side);

// 0 when every rule passes, else the code of the first that fails. A text that is not a
// number fails the first range rule of its kind; the conversion is made once per kind.
int checkValue(std::initializer_list<Rule> rules, std::string_view text, Side side);

}  // namespace varnik::legacy::kt810
