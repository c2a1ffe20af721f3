// The input rules of the command members and the row rewriting of execute_Script.
#include <gtest/gtest.h>

#include "platform/text.hpp"
#include "server/fbh21_input.hpp"

namespace varnik::server {
namespace {

using device::TPacketFormat;

// Checks the two text functions without a device. prepare_Input turns written escapes into the
// characters they name and closes type 2 data with a tab unless it is empty or already has one;
// prepare_Script goes the other way and writes control characters in brackets.
TEST(Fbh21Input, CommandInput) {
  struct Case {
    std::u16string in;
    TPacketFormat format;
    std::u16string out;
  } cases[] = {
      {u"", TPacketFormat::protocol_Type2, u""},
      {u"1", TPacketFormat::protocol_Type2, u"1\t"},
      {u"1\t", TPacketFormat::protocol_Type2, u"1\t"},
      {u"1\\t", TPacketFormat::protocol_Type2, u"1\t"},
      {u"1\\T2", TPacketFormat::protocol_Type2, u"1\t2\t"},
      {u"A[TAB]B[LF]", TPacketFormat::protocol_Type2, u"A\tB\n\t"},
      {u"x\\r\\n", TPacketFormat::protocol_Type1, u"x\r\n"},
      {u"1", TPacketFormat::protocol_Type1, u"1"},
      // a printer escape's bytes "\" "n" stay device data
      {u"[1B$5C6E]", TPacketFormat::protocol_Type2, u"\x1B$\\n\t"},
  };
  for (const Case& c : cases) EXPECT_EQ(prepare_Input(c.in, c.format), c.out);
}

TEST(Fbh21Input, ScriptRows) {
  // In the second row leading blanks go, a trailing blank stays and the final line end adds no
  // row. The command is that of the last row, 49; "set a" is no number, so it gives none and gets
  // no closing tab.
  struct Case {
    std::u16string in;
    TPacketFormat format;
    std::u16string out;
    std::size_t rows;
    std::optional<std::int32_t> command;
  } cases[] = {
      {u"", TPacketFormat::protocol_Type2, u"", 0, std::nullopt},
      {u"48,1\t2\r\n  49,x\\t \n", TPacketFormat::protocol_Type2, u"48,1[\\t]2[\\t]\r\n49,x[\\t] [\\t]", 2, 49},
      {u"48,1", TPacketFormat::protocol_Type1, u"48,1", 1, 48},
      {u"set a,1[LF]", TPacketFormat::protocol_Type2, u"set a,1[\\n]", 1, std::nullopt},
      {u"msg\rnext", TPacketFormat::protocol_Type2, u"msg\r\nnext", 2, std::nullopt},
  };
  for (const Case& c : cases) {
    // Starts at 99 so that an empty script must write the 0.
    std::size_t rows = 99;
    std::optional<std::int32_t> command;
    EXPECT_EQ(prepare_Script(c.in, c.format, rows, command), c.out) << platform::toUtf8(c.in);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(command, c.command);
  }
}

}  // namespace
}  // namespace varnik::server
