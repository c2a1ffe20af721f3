#include "server/fbh21_input.hpp"

#include "common/utility/fd_misc.hpp"
#include "common/utility/guarded.hpp"
#include "device/description/value_text.hpp"
#include "platform/string_list.hpp"

namespace varnik::server {

namespace {

bool newerFormat(device::TPacketFormat format) { return format == device::TPacketFormat::protocol_Type2; }

void appendTab(std::u16string& text) {
  if (!text.empty() && text.back() != u'\t') text.push_back(u'\t');
}

std::u16string rewriteScriptRow(std::u16string_view row, device::TPacketFormat format,
                                std::optional<std::int32_t>& lastCommand) {
  std::u16string text;
  for (char16_t c : row) {
    if (c == u'\t')
      text += u"\\t";
    else
      text.push_back(c);
  }
  // The special symbols, then "\t", "\n", "\r" (the utility component replaces these as well).
  text = common::TFDMisc::prepare_InputForSpecialSymbols(text);
  if (const std::size_t comma = text.find(u','); comma != std::u16string::npos) {
    if (const auto command = device::parseInt32(common::detail::trim(std::u16string_view(text).substr(0, comma)))) {
      lastCommand = *command;
      if (newerFormat(format)) appendTab(text);
    }
  }
  std::u16string escaped;
  for (char16_t c : text) {
    if (c == u'\t')
      escaped += u"[\\t]";
    else if (c == u'\n')
      escaped += u"[\\n]";
    else if (c == u'\r')
      escaped += u"[\\r]";
    else
      escaped.push_back(c);
  }
  return std::u16string(common::detail::trim(escaped));
}

}  // namespace

std::u16string prepare_Input(std::u16string_view text, device::TPacketFormat format) {
  // The utility component already turns "\t", "\n" and "\r" into their characters outside
  // printer escapes; a second pass over its result would reach into the escapes' bytes.
  std::u16string prepared = common::TFDMisc::prepare_InputForSpecialSymbols(text);
  if (newerFormat(format)) appendTab(prepared);
  return prepared;
}

std::u16string prepare_Script(std::u16string_view script, device::TPacketFormat format, std::size_t& rows,
                              std::optional<std::int32_t>& lastCommand) {
  platform::StringList lines;
  lines.set_Text(script);
  rows = static_cast<std::size_t>(lines.Count());
  std::u16string out;
  for (int i = 0; i < lines.Count(); ++i) {
    if (i > 0) out += u"\r\n";
    out += rewriteScriptRow(lines[i], format, lastCommand);
  }
  return out;
}

}  // namespace varnik::server
