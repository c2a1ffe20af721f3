// Conversion between wide text and 8-bit text in a Windows code page. Pages 1250, 1251 and
// 1252 use our own tables with the Windows rules (a byte the page leaves undefined maps to
// the control character of the same value; a character the page lacks becomes "?"); any
// other page goes through iconv (an invalid or incomplete byte sequence decodes to U+FFFD).
// The page numbers 0 and 3 (the system's and the thread's ANSI page) stand for systemAnsi().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varnik::platform {

struct CodePage {
  // 8-bit text (bytes) in `codePage` to wide text; empty for a page that is not supported.
  static std::u16string decode(std::string_view bytes, std::uint32_t codePage);
  // Wide text to 8-bit text in `codePage`; characters the page lacks become '?' (a
  // surrogate pair is one character); empty for a page that is not supported.
  static std::string encode(std::u16string_view text, std::uint32_t codePage);
  // Whether the page can be converted at all (own table or iconv).
  static bool supported(std::uint32_t codePage);
  // The system's 8-bit code page: 1250 unless VARNIK_ANSI_CODEPAGE holds the decimal
  // number of another supported page (blanks around it are allowed).
  static std::uint32_t systemAnsi();
};

}  // namespace varnik::platform
