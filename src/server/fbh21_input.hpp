// How the command and script members of VARNIK_FBH21 turn a client's text into what the
// device component and the script engine receive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/description/low_level.hpp"

namespace varnik::server {

// A command's input: the bracketed special symbols and the escapes "\t", "\n", "\r" (either
// case) rewritten, then, for the eight-status-byte format, a TAB appended unless the text
// is empty or already ends with one. The characters a printer escape produces are device
// data and keep their bytes (a 0x5C 0x6E stays, it never becomes LF).
std::u16string prepare_Input(std::u16string_view text, device::TPacketFormat format);

// A script for the script engine: split into rows at its line breaks, each row rewritten
// (TAB written as "\t", the special symbols and escapes, a TAB after a row "<command>,..."
// in the eight-status-byte format, then TAB, LF and CR as the engine's escapes "[\t]",
// "[\n]", "[\r]", blanks trimmed) and the rows joined with line breaks. `rows` gets the
// number of rows, `lastCommand` the command number of the last row that starts with one.
std::u16string prepare_Script(std::u16string_view script, device::TPacketFormat format, std::size_t& rows,
                              std::optional<std::int32_t>& lastCommand);

}  // namespace varnik::server
