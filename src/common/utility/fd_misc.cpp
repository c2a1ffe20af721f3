#include "common/utility/fd_misc.hpp"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>

#include "common/utility/guarded.hpp"
#include "common/utility/hex.hpp"
#include "platform/code_page.hpp"
#include "platform/text.hpp"

namespace varnik::common {

namespace {

using platform::CodePage;

constexpr char16_t kEsc = 27;
constexpr char16_t kTab = 9;
constexpr char16_t kLf = 10;
constexpr char16_t kCr = 13;

using detail::guarded;

// Upper case of the letters a-z only: the names matched here are ASCII, and no other
// letter may turn into one of them.
std::u16string asciiUpper(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  }
  return out;
}

// Every "\t", "\n" and "\r" (either case of the letter) becomes TAB, LF and CR.
std::u16string replaceBackslashLetters(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size()) {
      const char16_t next = text[i + 1];
      const char16_t control = (next == u't' || next == u'T')   ? kTab
                               : (next == u'n' || next == u'N') ? kLf
                               : (next == u'r' || next == u'R') ? kCr
                                                                : 0;
      if (control != 0) {
        out.push_back(control);
        ++i;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// Two characters of an escape token read as a hex byte, after conversion to 8-bit text in
// code page 1251.
std::uint8_t tokenHexByte(std::u16string_view pair) { return TFDMisc::hexToByte(CodePage::encode(pair, 1251)); }

// The one character with code `b` in the system's 8-bit code page.
std::u16string systemByte(std::uint8_t b) {
  return CodePage::decode(std::string(1, static_cast<char>(b)), CodePage::systemAnsi());
}

std::u16string hexText(std::istream& stream, bool lowerCase) {
  std::u16string out;
  try {
    char buffer[4096];
    while (stream) {
      stream.read(buffer, sizeof buffer);
      const std::streamsize got = stream.gcount();
      if (got <= 0) break;
      appendHex(out, std::string_view(buffer, static_cast<std::size_t>(got)),
                lowerCase ? HexCase::Lower : HexCase::Upper);
    }
  } catch (const std::exception&) {
    // A stream that raises: what was read so far is the result.
  }
  return out;
}

// Decimal digits of Unicode (category Nd) in the Basic Multilingual Plane: each run holds
// ten digits from its first code.
constexpr std::array<char16_t, 37> kDigitRuns = {
    0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66,
    0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50,
    0x1BB0, 0x1C40, 0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10,
};

bool isUnicodeDigit(char16_t c) {
  for (char16_t first : kDigitRuns) {
    if (c >= first && c < first + 10) return true;
  }
  return false;
}

// Letter case by the Unicode tables of glibc's built-in C.UTF-8 character classes, read
// through a locale object of our own (the process locale is never touched). Titlecase
// letters, which that class counts as both, count as neither, as in Unicode's Ll and Lu.
locale_t unicodeCtype() {
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

// Characters that those classes (and the case mappings) count as lower or upper case but
// that are no letters of category Ll or Lu: ordinal indicators, modifier letters, a
// combining mark, Roman numerals, circled letters, and the Greek titlecase letters that
// the upper class holds alone.
struct CodeRange {
  char16_t first, last;
};

constexpr CodeRange kCasedNotLower[] = {
    {0x00AA, 0x00AA}, {0x00BA, 0x00BA}, {0x02B0, 0x02B8}, {0x02C0, 0x02C1}, {0x02E0, 0x02E4},
    {0x0345, 0x0345}, {0x037A, 0x037A}, {0x1D2C, 0x1D6A}, {0x1D78, 0x1D78}, {0x1D9B, 0x1DBF},
    {0x2071, 0x2071}, {0x207F, 0x207F}, {0x2090, 0x209C}, {0x2170, 0x217F}, {0x24D0, 0x24E9},
    {0x2C7C, 0x2C7D}, {0xA69C, 0xA69D}, {0xA770, 0xA770}, {0xA7F8, 0xA7F9}, {0xAB5C, 0xAB5F},
};

constexpr CodeRange kCasedNotUpper[] = {
    {0x1F88, 0x1F8F}, {0x1F98, 0x1F9F}, {0x1FA8, 0x1FAF}, {0x1FBC, 0x1FBC},
    {0x1FCC, 0x1FCC}, {0x1FFC, 0x1FFC}, {0x2160, 0x216F}, {0x24B6, 0x24CF},
};

template <std::size_t N>
bool inRanges(char16_t c, const CodeRange (&ranges)[N]) {
  return std::any_of(std::begin(ranges), std::end(ranges),
                     [c](const CodeRange& r) { return c >= r.first && c <= r.last; });
}

bool isLowerLetter(char16_t c) {
  if (inRanges(c, kCasedNotLower)) return false;
  if (locale_t loc = unicodeCtype()) return iswlower_l(c, loc) && !iswupper_l(c, loc);
  return platform::toUpper(c) != c;
}

bool isUpperLetter(char16_t c) {
  if (inRanges(c, kCasedNotUpper)) return false;
  if (locale_t loc = unicodeCtype()) return iswupper_l(c, loc) && !iswlower_l(c, loc);
  return platform::toLower(c) != c;
}

constexpr std::u16string_view kSpecialSymbols =
    u"\u0060\u00AC\u0021\u0022\u00A3\u0024\u0025\u005E\u0026\u002A\u0028\u0029"
    u"\u005F\u002D\u003D\u002B\u007B\u007D\u005B\u005D\u0023\u007E\u0040\u003B"
    u"\u003A\u005C\u007C\u002C\u003C\u003E\u002E\u002F\u003F\u0056\u00A7\u2116";

// One side of padString: whole copies of `pad` while one more still fits in `width`.
std::u16string padSide(std::u16string_view text, std::u16string_view pad, std::size_t width, bool left) {
  if (text.size() >= width) return std::u16string(text);
  const std::size_t copies = (width - text.size()) / pad.size();
  std::u16string fill;
  fill.reserve(copies * pad.size());
  for (std::size_t i = 0; i < copies; ++i) fill += pad;
  return left ? fill + std::u16string(text) : std::u16string(text) + fill;
}

// The length of the delimiter that starts at `pos` (0-based), the longest candidate first,
// or 0 when none does. Candidates are cut at the end of the text.
std::size_t delimiterAt(std::u16string_view text, std::size_t pos, std::size_t longest,
                        const platform::StringList* delimiters) {
  for (std::size_t len = longest; len >= 1; --len) {
    const std::u16string_view candidate = text.substr(pos, len);
    if (TFDMisc::it_IsDelimiter(candidate, delimiters)) return candidate.size();
  }
  return 0;
}

// get_FirstValue_AfterDelimiter; `whole` tells whether the value is the whole remaining
// source because no delimiter ended a non-empty value.
std::u16string firstValue(std::u16string& source, bool firstDelimiterIsEmpty, bool deleteDelimiter,
                          bool deleteDataAfterDelimiter, const platform::StringList* delimiters, bool& whole) {
  whole = false;
  if (delimiters == nullptr || source.empty()) return {};
  std::size_t longest = 1;
  for (const auto& d : *delimiters) longest = std::max(longest, d.size());

  std::u16string work = source;
  if (!firstDelimiterIsEmpty && deleteDelimiter) {
    if (const std::size_t len = delimiterAt(work, 0, longest, delimiters)) work.erase(0, len);
  }
  // The last character is never looked at: a delimiter there stays in the value.
  for (std::size_t i = 0; i + 1 < work.size(); ++i) {
    if (delimiterAt(work, i, longest, delimiters) == 0) continue;
    // A delimiter at the very start gives an empty value, and the scan goes on.
    if (i == 0) continue;
    std::u16string value = work.substr(0, i);
    if (deleteDataAfterDelimiter) work.erase(0, i);
    source = std::move(work);
    return value;
  }
  whole = true;
  source = work;
  return work;
}

// A printer escape: the prefix looked for in the token, the letter that follows ESC, and
// what the token's hex pairs add.
enum class EscArg { Byte, Decimal, ByteOrZeroDigit, TwoBytes, None };
struct PrinterEscape {
  std::u16string_view prefix;
  char16_t letter;
  EscArg arg;
};

constexpr std::array<PrinterEscape, 14> kPrinterEscapes = {{
    {u"1B!", u'!', EscArg::Byte},
    {u"1B ", u' ', EscArg::Decimal},
    {u"1B3", u'3', EscArg::Decimal},
    {u"1BE", u'E', EscArg::Decimal},
    {u"1BG", u'G', EscArg::Decimal},
    {u"1BI", u'I', EscArg::ByteOrZeroDigit},
    {u"1BA", u'a', EscArg::ByteOrZeroDigit},
    {u"1BU", u'u', EscArg::Decimal},
    {u"1BB", u'B', EscArg::Decimal},
    {u"1BJ", u'J', EscArg::Byte},
    {u"1BD", u'd', EscArg::Byte},
    {u"1B$", u'$', EscArg::TwoBytes},
    {u"1B\\", u'\\', EscArg::TwoBytes},
    {u"1BM", u'm', EscArg::None},
}};

// The output of a token that holds one of the printer-escape prefixes (the first in table
// order wins, wherever it stands), or nothing when it holds none.
//
// XX and YY are always the token's characters 4-5 and 6-7. A token too short for them gets
// ESC and the letter, and then only the bytes whose two characters the token holds: "1B!"
// alone gives ESC "!", "1B$0102" all four characters but "1B$01" only ESC "$" and XX, and
// a lone digit of a pair is dropped ("1B!0" gives ESC "!"). Nothing is read past the token.
std::optional<std::u16string> printerEscape(std::u16string_view token, std::u16string_view upper) {
  for (const PrinterEscape& e : kPrinterEscapes) {
    if (upper.find(e.prefix) == std::u16string_view::npos) continue;
    std::u16string out{kEsc, e.letter};
    const bool hasXX = token.size() >= 5;
    const bool hasYY = token.size() >= 7;
    const std::uint8_t xx = hasXX ? tokenHexByte(token.substr(3, 2)) : 0;
    switch (e.arg) {
      case EscArg::Byte:
        if (hasXX) out += systemByte(xx);
        break;
      case EscArg::Decimal:
        if (hasXX) out += platform::intToStr(xx);
        break;
      case EscArg::ByteOrZeroDigit:
        if (hasXX) out += xx == 0 ? std::u16string(u"0") : systemByte(xx);
        break;
      case EscArg::TwoBytes:
        if (hasXX) out += systemByte(xx);
        if (hasYY) out += systemByte(tokenHexByte(token.substr(5, 2)));
        break;
      case EscArg::None:
        break;
    }
    return out;
  }
  return std::nullopt;
}

// The control characters named by the whole (upper-cased) token, or nothing.
std::optional<std::u16string_view> namedControl(std::u16string_view upper) {
  if (upper == u"LF" || upper == u"\\N") return u"\n";
  if (upper == u"TAB" || upper == u"HT" || upper == u"\\T") return u"\t";
  if (upper == u"CR" || upper == u"\\R") return u"\r";
  if (upper == u"NEW LINE" || upper == u"LINE BREAK") return u"\r\n";
  return std::nullopt;
}

}  // namespace

TFDMisc::TFDMisc(platform::Component* owner) : platform::Component(owner) {}

TFDMisc::~TFDMisc() = default;

// ---- Code-page conversions ----

std::u16string TFDMisc::convert_AnsiString_ToWideString(std::string_view aStr, std::uint32_t codePage) {
  if (aStr.empty()) return {};
  return guarded(std::u16string(), [&] { return CodePage::decode(aStr, codePage); });
}

std::string TFDMisc::convert_String_ToAnsiString(std::u16string_view sourceString, std::uint32_t codePage) {
  if (sourceString.empty()) return {};
  return guarded(std::string(), [&] { return CodePage::encode(sourceString, codePage); });
}

bool TFDMisc::convert_AnsiString_ToPByteArray(std::string_view ansiSourceString, std::uint8_t* targetPByteArray,
                                              std::size_t capacity, std::size_t& targetPBLength) {
  targetPBLength = 0;
  if (ansiSourceString.empty()) return true;
  if (targetPByteArray == nullptr || ansiSourceString.size() > capacity) return false;
  std::memcpy(targetPByteArray, ansiSourceString.data(), ansiSourceString.size());
  targetPBLength = ansiSourceString.size();
  return true;
}

bool TFDMisc::convert_String_ToPByteArray(std::u16string_view sourceString, std::uint8_t* targetPByteArray,
                                          std::size_t capacity, std::size_t& targetPBLength, std::uint16_t codePage) {
  targetPBLength = 0;
  return guarded(false, [&] {
    // A page that cannot be converted would silently drop the text: that is a failure.
    if (!sourceString.empty() && !CodePage::supported(codePage)) return false;
    return convert_AnsiString_ToPByteArray(CodePage::encode(sourceString, codePage), targetPByteArray, capacity,
                                           targetPBLength);
  });
}

std::string TFDMisc::convert_PByteArray_ToAnsiString(const std::uint8_t* sourcePByteArray, std::size_t capacity,
                                                     std::size_t pbyteArraySize) {
  if (pbyteArraySize == 0 || sourcePByteArray == nullptr || pbyteArraySize > capacity) return {};
  return guarded(std::string(),
                 [&] { return std::string(reinterpret_cast<const char*>(sourcePByteArray), pbyteArraySize); });
}

std::u16string TFDMisc::convert_PByteArray_ToString(const std::uint8_t* sourcePByteArray, std::size_t capacity,
                                                    std::size_t pbyteArraySize, std::uint16_t codePage) {
  return convert_AnsiString_ToWideString(convert_PByteArray_ToAnsiString(sourcePByteArray, capacity, pbyteArraySize),
                                         codePage);
}

std::string TFDMisc::convert_Stream_ToAnsiString(std::istream& Stream, std::uint32_t codePage) {
  return convert_String_ToAnsiString(hexText(Stream, false), codePage);
}

std::u16string TFDMisc::convert_Stream_ToString(std::istream& Stream, bool itisLowerCase) {
  return hexText(Stream, itisLowerCase);
}

// ---- Byte, hex and bit helpers ----

std::u16string TFDMisc::byteToHex(std::uint8_t B) {
  std::u16string out;
  appendHexByte(out, B, HexCase::Lower);
  return out;
}

void TFDMisc::putByteToHEX(std::uint8_t targetByte, std::u16string& targetString) {
  appendHexByte(targetString, targetByte, HexCase::Upper, u' ');
}

std::uint8_t TFDMisc::hexDigit(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= '0' && u <= '9') return static_cast<std::uint8_t>(u - '0');
  if (u >= 'a' && u <= 'z') return static_cast<std::uint8_t>(u - 87);
  return static_cast<std::uint8_t>(u - 55);
}

std::uint8_t TFDMisc::hexToByte(std::string_view S) {
  if (S.empty()) return 0;
  if (S.size() == 1) return hexDigit(S[0]);
  return static_cast<std::uint8_t>(hexDigit(S[0]) * 16 + hexDigit(S[1]));
}

std::uint32_t TFDMisc::HexToLongWord(std::u16string& S) {
  S = platform::toUpper(S);
  std::uint32_t value = 0;
  for (char16_t c : S) {
    std::uint32_t digit = 0;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      throw EConvertError("No Hex-Number");
    }
    value = value * 16 + digit;
  }
  return value;
}

void TFDMisc::setBitIntoInt(int index, int targetBitValue, std::uint32_t& targetValue) {
  const std::uint32_t mask = std::uint32_t{1} << (static_cast<unsigned>(index) & 31u);
  targetValue = targetBitValue > 0 ? (targetValue | mask) : (targetValue & ~mask);
}

void TFDMisc::setBitIntoInt(int index, int targetBitValue, std::int32_t& targetValue) {
  std::uint32_t bits = static_cast<std::uint32_t>(targetValue);
  setBitIntoInt(index, targetBitValue, bits);
  targetValue = static_cast<std::int32_t>(bits);
}

// ---- Selection, filling and simple edits ----

int TFDMisc::StrToCase_FullMatch(std::u16string_view Selector, const std::vector<std::u16string>& CaseList) {
  for (std::size_t i = 0; i < CaseList.size(); ++i) {
    if (platform::sameTextAscii(Selector, CaseList[i])) return static_cast<int>(i);
  }
  return -1;
}

int TFDMisc::StrToCase_PosMatch(std::u16string_view Selector, const std::vector<std::u16string>& CaseList) {
  for (std::size_t i = 0; i < CaseList.size(); ++i) {
    if (!CaseList[i].empty() && Selector.find(CaseList[i]) != std::u16string_view::npos) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// pcLeft and pcRight add whole copies of the pad value on that side as long as one more
// copy still fits in the width; a multi-character pad value may leave the text short of
// it. pcCenter cuts the text after its first (length div 2) characters, pads the first
// half on the left and the second on the right, each to (width div 2), and joins them;
// for an odd width one more copy goes on the right when it still fits, so that the width
// is reached as on the other sides. An empty pad value or a width of 0 or less leaves the
// text as it is.
std::u16string TFDMisc::padString(std::u16string_view src_Value, std::u16string_view pad_Value, int pad_Count,
                                  TPadCase pad_Case) {
  if (pad_Value.empty() || pad_Count <= 0) return std::u16string(src_Value);
  return guarded(std::u16string(src_Value), [&] {
    const std::size_t width = static_cast<std::size_t>(pad_Count);
    switch (pad_Case) {
      case pcLeft:
        return padSide(src_Value, pad_Value, width, true);
      case pcRight:
        return padSide(src_Value, pad_Value, width, false);
      case pcCenter:
        break;
    }
    const std::size_t half = src_Value.size() / 2;
    std::u16string out = padSide(src_Value.substr(0, half), pad_Value, width / 2, true) +
                         padSide(src_Value.substr(half), pad_Value, width / 2, false);
    if (width % 2 == 1 && out.size() + pad_Value.size() <= width) out += pad_Value;
    return out;
  });
}

// A longer substring is removed by taking out its first occurrence again and again, so
// that pieces which come together after a removal go as well ("aabb" without "ab" is "").
bool TFDMisc::remove_SubString(std::u16string_view subString, std::u16string& Value) {
  if (subString.empty()) return true;
  return guarded(false, [&] {
    std::u16string work = Value;
    if (subString.size() == 1) {
      std::erase(work, subString[0]);
    } else {
      std::size_t from = 0;
      std::size_t p;
      while ((p = work.find(subString, from)) != std::u16string::npos) {
        work.erase(p, subString.size());
        // A new occurrence can only begin where the removed one reached back to.
        from = p >= subString.size() - 1 ? p - (subString.size() - 1) : 0;
      }
    }
    Value = std::move(work);
    return true;
  });
}

bool TFDMisc::remove_NotDigitSymbols(std::u16string& Value) {
  std::erase_if(Value, [](char16_t c) { return c < u'0' || c > u'9'; });
  return true;
}

std::u16string TFDMisc::replace_Symbol(std::u16string_view inputValue, char16_t target_Symbol,
                                       char16_t replace_Symbol) {
  std::u16string out(inputValue);
  std::replace(out.begin(), out.end(), target_Symbol, replace_Symbol);
  return out;
}

bool TFDMisc::replace_Symbol(char16_t target_Symbol, char16_t replace_Symbol, std::u16string& Value) {
  std::replace(Value.begin(), Value.end(), target_Symbol, replace_Symbol);
  return true;
}

// ---- Character-class and number-format checks ----

bool TFDMisc::check_For_DigitSymbols(std::u16string_view value) {
  return std::any_of(value.begin(), value.end(), isUnicodeDigit);
}

bool TFDMisc::check_For_LowerSymbols(std::u16string_view value) {
  return std::any_of(value.begin(), value.end(), isLowerLetter);
}

bool TFDMisc::check_For_UpperSymbols(std::u16string_view value) {
  return std::any_of(value.begin(), value.end(), isUpperLetter);
}

bool TFDMisc::check_All_SymbolsAreDigits(std::u16string_view value) {
  return std::all_of(value.begin(), value.end(), isUnicodeDigit);
}

bool TFDMisc::check_For_SpecialSymbols(std::u16string_view value) {
  return value.find_first_of(kSpecialSymbols) != std::u16string_view::npos;
}

bool TFDMisc::check_ForDot(std::u16string_view target_Value) {
  return target_Value.find_first_of(u".,") != std::u16string_view::npos;
}

bool TFDMisc::check_ForDotPosition(std::u16string_view target_Value, int target_DigitsCount) {
  std::size_t p = target_Value.find(u'.');
  if (p == std::u16string_view::npos) p = target_Value.find(u',');
  if (p == std::u16string_view::npos || target_DigitsCount < 0) return false;
  return target_Value.size() - p - 1 == static_cast<std::size_t>(target_DigitsCount);
}

bool TFDMisc::set_DotPosition(std::u16string& target_Value, int target_DigitsCount) {
  return guarded(false, [&] {
    const long long length = static_cast<long long>(target_Value.size());
    if (length > target_DigitsCount) {
      // A negative count would put the point past the end: it goes at the end then.
      const long long at = std::min(length, length - target_DigitsCount);
      target_Value.insert(static_cast<std::size_t>(at), 1, u'.');
    } else {
      target_Value = u"0." + std::u16string(static_cast<std::size_t>(target_DigitsCount - length), u'0') + target_Value;
    }
    return true;
  });
}

// ---- Field extraction ----

// With deleting, only the first character of the delimiter goes with the value: for the
// one-character delimiters of the device engine that is the whole delimiter, and callers
// of longer delimiters rely on the rest staying at the front of the source.
std::u16string TFDMisc::get_Value_Before(std::u16string& source_String, std::u16string_view target_Delimiter,
                                         bool delete_BeforeDelimiter) {
  return guarded(std::u16string(), [&] {
    const std::size_t p = target_Delimiter.empty() ? std::u16string::npos : source_String.find(target_Delimiter);
    if (p == std::u16string::npos) {
      std::u16string value = source_String;
      if (delete_BeforeDelimiter) source_String.clear();
      return value;
    }
    std::u16string value = source_String.substr(0, p);
    if (delete_BeforeDelimiter) source_String.erase(0, p + 1);
    return value;
  });
}

std::u16string TFDMisc::get_Value_Before(std::u16string& source_String, std::u16string_view target_Delimiter,
                                         bool delete_BeforeDelimiter, std::u16string_view charactersForDelete) {
  std::u16string value = get_Value_Before(source_String, target_Delimiter, delete_BeforeDelimiter);
  for (char16_t c : charactersForDelete) remove_SubString(std::u16string_view(&c, 1), value);
  return value;
}

std::u16string TFDMisc::get_Value_BetweenDelimiters(std::u16string& source_String, bool delete_Delimiter,
                                                    bool delete_DataAfterDelimiter,
                                                    std::u16string_view delimiter_Value1,
                                                    std::u16string_view delimiter_Value2) {
  if (source_String.empty()) return {};
  return guarded(std::u16string(), [&] {
    if (!delimiter_Value1.empty() && delete_Delimiter && source_String.starts_with(delimiter_Value1)) {
      source_String.erase(0, delimiter_Value1.size());
    }
    const std::size_t p = delimiter_Value2.empty() ? std::u16string::npos : source_String.find(delimiter_Value2);
    // A second delimiter at the very start ends nothing: the whole rest is the value.
    if (p == std::u16string::npos || p == 0) return source_String;
    std::u16string value = source_String.substr(0, p);
    if (delete_DataAfterDelimiter) source_String.erase(0, p);  // the delimiter stays in front
    return value;
  });
}

bool TFDMisc::it_IsDelimiter(std::u16string_view targetText, const StringList* delimiters) {
  return delimiters != nullptr && !delimiters->empty() && delimiters->IndexOf(targetText) >= 0;
}

// The first value of the source, up to the first delimiter string (the longest delimiter
// that matches at a position counts). The source's last character is never tested, so a
// delimiter at the very end stays in the value: callers rely on this and strip it
// themselves where they need to.
std::u16string TFDMisc::get_FirstValue_AfterDelimiter(std::u16string& source_String, bool first_DelimiterIsEmpty,
                                                      bool delete_Delimiter, bool delete_DataAfterDelimiter,
                                                      const StringList* delimiters) {
  return guarded(std::u16string(), [&] {
    bool whole = false;
    return firstValue(source_String, first_DelimiterIsEmpty, delete_Delimiter, delete_DataAfterDelimiter, delimiters,
                      whole);
  });
}

// Takes first values again and again, deleting each with the delimiter before it, until
// the text is used up; the remainder that no delimiter splits any more is the last value,
// a trailing delimiter included (see above).
int TFDMisc::get_Values_AfterDelimiters(std::u16string_view source_String, bool first_DelimiterIsEmpty,
                                        const StringList* delimiters, StringList* values) {
  if (delimiters == nullptr || values == nullptr) return -18;
  try {
    values->Clear();
    std::u16string rest(source_String);
    while (!rest.empty()) {
      bool whole = false;
      values->Add(firstValue(rest, first_DelimiterIsEmpty, true, true, delimiters, whole));
      if (whole) break;
    }
    return 0;
  } catch (const std::exception&) {
    values->Clear();
    return -1;
  }
}

namespace {

// fillAnswerList: each delimiter character closes the current item, empty or not; a last
// item is added only when it is not empty. No delimiters: the source is the one item.
template <class IsDelimiter>
int splitByCharacters(std::u16string_view source, bool noDelimiters, platform::StringList& target,
                      IsDelimiter isDelimiter) {
  try {
    if (source.empty()) return 0;
    if (noDelimiters) return target.Add(source) + 1;
    std::u16string current;
    for (char16_t c : source) {
      if (isDelimiter(std::u16string_view(&c, 1))) {
        target.Add(current);
        current.clear();
      } else {
        current.push_back(c);
      }
    }
    if (!current.empty()) target.Add(current);
    return target.Count();
  } catch (const std::exception&) {
    target.Clear();
    return -1;
  }
}

}  // namespace

int TFDMisc::fillAnswerList(std::u16string_view sourceString, const StringList* delimiterList, StringList* targetList) {
  if (targetList == nullptr) return -1;
  targetList->Clear();
  if (delimiterList == nullptr) return -1;
  return splitByCharacters(sourceString, delimiterList->empty(), *targetList,
                           [&](std::u16string_view c) { return delimiterList->IndexOf(c) >= 0; });
}

int TFDMisc::fillAnswerList(std::u16string_view sourceString, const std::vector<std::u16string>& delimiterList,
                            StringList* targetList) {
  if (targetList == nullptr) return -1;
  targetList->Clear();
  return splitByCharacters(sourceString, delimiterList.empty(), *targetList, [&](std::u16string_view c) {
    return std::any_of(delimiterList.begin(), delimiterList.end(),
                       [&](const std::u16string& d) { return platform::sameTextAscii(c, d); });
  });
}

// ---- Special symbols ----

// The input is walked left to right. Text outside brackets is copied. A bracketed token is
// matched, upper-cased, as a whole against the control-character names; then searched for
// a printer-escape prefix; a three-character token "\XX" is a hex escape for the codes 0
// to 32 (any other three-character token gives nothing); any other token is copied without
// its brackets. At the end "\t", "\n" and "\r" become TAB, LF and CR.
//
// The characters that a printer escape produces are device data and are kept out of that
// last replacement: a byte 0x5C followed by the byte 0x6E must reach the device as such,
// not as LF. A "[" without a closing "]" is copied with the rest of the text as it stands.
std::u16string TFDMisc::prepare_InputForSpecialSymbols(std::u16string_view targetText) {
  return guarded(std::u16string(), [&] {
    std::u16string out;
    std::u16string plain;  // text still subject to the backslash replacement
    auto flushPlain = [&] {
      out += replaceBackslashLetters(plain);
      plain.clear();
    };
    std::size_t i = 0;
    while (i < targetText.size()) {
      if (targetText[i] != u'[') {
        plain.push_back(targetText[i++]);
        continue;
      }
      const std::size_t close = targetText.find(u']', i + 1);
      if (close == std::u16string_view::npos) {
        plain += targetText.substr(i);
        break;
      }
      const std::u16string_view token = targetText.substr(i + 1, close - i - 1);
      i = close + 1;
      const std::u16string upper = asciiUpper(token);
      if (auto control = namedControl(upper)) {
        plain += *control;
      } else if (auto escape = printerEscape(token, upper)) {
        flushPlain();
        out += *escape;
      } else if (token.size() == 3) {
        if (token[0] == u'\\') {
          const std::uint8_t code = tokenHexByte(token.substr(1, 2));
          if (code <= 32) plain.push_back(static_cast<char16_t>(code));
        }
      } else {
        plain += token;
      }
    }
    flushPlain();
    return out;
  });
}

std::u16string TFDMisc::prepare_SpecialSymbol(std::u16string_view targetText) {
  return guarded(std::u16string(), [&] {
    const std::u16string upper = asciiUpper(targetText);
    std::u16string_view value = targetText;
    if (auto control = namedControl(upper)) {
      value = *control;
    } else if (upper == u"#10" || upper == u"[LF]" || upper == u"[\\N]") {
      value = u"\n";
    } else if (upper == u"#9" || upper == u"[TAB]" || upper == u"[HT]" || upper == u"[\\T]") {
      value = u"\t";
    } else if (upper == u"#13" || upper == u"[CR]" || upper == u"[\\R]") {
      value = u"\r";
    } else if (upper == u"[NEW LINE]" || upper == u"[LINE BREAK]") {
      value = u"\r\n";
    }
    return replaceBackslashLetters(value);
  });
}

}  // namespace varnik::common
