/*
 * Turns a numeric result code into text in one of the languages 0 to 4. A lookup goes in two
 * steps: the code's range picks a family from a constant table, then a binary search in that
 * family's rows finds the entry. The text comes from the row's column for the language, with
 * English as the fallback. A code outside the families, or a language its family lacks, gives a
 * general message carrying the number, while a gap inside a family gives an empty text. The code
 * here keeps no mutable state, so lookups can come in any order.
 */
#include "common/errors/error_catalogue.hpp"

#include <algorithm>
#include <iterator>

#include "common/errors/family_tables.hpp"

namespace varnik::common {
namespace {

using namespace families;

// Number, range, module, languages and table of every family, in the order of the
// numbers. The ranges do not overlap (a test checks it), so the order of testing has
// no effect on the result.
constexpr ErrorFamily kFamilies[] = {
    {1, 1, 52, "errors.PinPadEngine", kLangBg | kLangEn | kLangRu, &kFamily01},
    {2, -150001, -150608, "errors.fd.OldStyle", kLangAllButPolish, &kFamily02},
    {3, -100001, -100008, "errors.fd.Generic", kLangAll, &kFamily03},
    {4, -100100, -100116, "errors.fd.FM", kLangAll, &kFamily04},
    {5, -100400, -100414, "errors.fd.PrinterDrivers", kLangAll, &kFamily05},
    {6, -100500, -100511, "errors.fd.System", kLangAll, &kFamily06},
    {7, -101000, -101016, "errors.fd.Common", kLangAll, &kFamily07},
    {8, -101500, -101500, "errors.fd.Update", kLangAll, &kFamily08},
    {9, -102000, -102018, "errors.fd.Battery", kLangAll, &kFamily09},
    {10, -103000, -103008, "errors.fd.PLU", kLangAll, &kFamily10},
    {11, -104000, -104012, "errors.fd.Service", kLangAll, &kFamily11},
    {12, -105000, -105013, "errors.fd.EJ", kLangAll, &kFamily12},
    {13, -106000, -106004, "errors.fd.ClientsDB", kLangAll, &kFamily13},
    {14, -107001, -107007, "errors.fd.CertificatesDB", kLangAll, &kFamily14},
    {15, -109981, -109986, "errors.fd.SmartCard", kLangAll, &kFamily15},
    {16, -110000, -110025, "errors.fd.SAMModule", kLangAll, &kFamily16},
    {17, -110100, -110112, "errors.fd.ExtFD", kLangAll, &kFamily17},
    {18, -110200, -110226, "errors.fd.NREServer", kLangAll, &kFamily18},
    {19, -110400, -110496, "errors.fd.NREConnection", kLangAll, &kFamily19},
    {20, -110300, -110301, "errors.fd.Work", kLangAll, &kFamily20},
    {21, -110500, -110511, "errors.fd.Modem", kLangAll, &kFamily21},
    {22, -110601, -110601, "errors.fd.ModemAP", kLangAll, &kFamily22},
    {23, -110700, -110706, "errors.fd.Network", kLangAll, &kFamily23},
    {24, -110800, -110855, "errors.fd.TAXTerminal", kLangAll, &kFamily24},
    {25, -110900, -110979, "errors.fd.FNakopitel", kLangAllButPolish, &kFamily25},
    {26, -111000, -111094, "errors.fd.RegMode", kLangAll, &kFamily26},
    {27, -111500, -111703, "errors.fd.EcrInPinPadMode", kLangAll, &kFamily27},
    {28, -112000, -112008, "errors.fd.FPrinter", kLangAll, &kFamily28},
    {29, -112100, -112199, "errors.fd.FPrinter.Syntax", kLangAll, &kFamily29},
    {30, -112200, -112299, "errors.fd.FPrinter.Values", kLangAll, &kFamily30},
    {31, -113000, -113001, "errors.fd.FlashMemory", kLangAll, &kFamily31},
    {32, -114000, -114000, "errors.fd.POSTerminal", kLangAll, &kFamily32},
    {33, -114998, -117999, "errors.fd.CryptoModule", kLangAll, &kFamily33},
    {34, -118000, -118007, "errors.fd.Online", kLangAll, &kFamily34},
    {35, -170000, -170005, "errors.fd.PenDrive", kLangAll, &kFamily35},
    {36, -120000, -120003, "errors.fd.Programming", kLangAll, &kFamily36},
    {37, -1, -25, "", kLangAll, &kFamily37},
    {38, -10000, -10014, "errors.sf.Mifare", kLangAll, &kFamily38},
    {39, -10500, -10530, "", kLangAll, &kFamily39},
    {40, -16500, -16517, "errors.sf.PinPad", kLangAllButPolish, &kFamily40},
    {41, -23000, -23007, "errors.sf.COM_DS", kLangAll, &kFamily41},
    {42, -43001, -43149, "errors.sf.DS.Server", kLangAll, &kFamily42},
    {43, -20500, -20566, "errors.sf.HTTPS.VaucherServer", kLangAllButPolish, &kFamily43},
    {44, -26000, -26017, "errors.sf.TCPIP.Server.AU.All", kLangAllButPolish, &kFamily44},
    {45, -27000, -27015, "errors.sf.TCPIP.Server.AU.DeviceList", kLangAllButPolish, &kFamily45},
    {46, -28000, -28025, "errors.sf.TCPIP.Server.TMS", kLangAllButPolish, &kFamily46},
    {47, -29000, -29014, "errors.sf.TCPIP.Server.AU.DSServer", kLangAll, &kFamily47},
    {48, -35000, -35006, "errors.sf.TCPIP.Server.AUDB", kLangAllButPolish, &kFamily48},
    {49, -33000, -33065, "", kLangAll, &kFamily49},
    {50, -38000, -38014, "errors.sf.Production", kLangAll, &kFamily50},
    {51, -42000, -42005, "", kLangAllButPolish, &kFamily51},
};

// A row added or dropped stops the build until this count is changed with it.
static_assert(std::size(kFamilies) == 51);

// Magnitude of a code; every family's codes share one sign, so rows sorted by magnitude
// are sorted for a binary search.
constexpr std::int64_t magnitude(std::int32_t code) { return code < 0 ? -static_cast<std::int64_t>(code) : code; }

// Returns the family whose range holds the code, or nullptr.
const ErrorFamily* familyOf(std::int32_t code) {
  // Only codes 1..52 and -1..-200000 can belong to a family.
  if (code == 0 || code > 52 || code < -200000) return nullptr;
  // The rows do not follow the order of their ranges (-170000 stands before -120000), so the scan
  // is linear.
  for (const ErrorFamily& f : kFamilies) {
    if (f.covers(code)) return &f;
  }
  // Codes between two ranges end here: -119000 passes the bounds above, but lies between -118007
  // and -120000.
  return nullptr;
}

// Needs the family's rows in ascending magnitude, so -100, -101, -102 and not the reverse; a row
// out of order could be missed.
const ErrorEntry* rowOf(const ErrorFamily& family, std::int32_t code) {
  const auto key = magnitude(code);
  auto it = std::lower_bound(family.rows().begin(), family.rows().end(), key,
                             [](const ErrorEntry& e, std::int64_t k) { return magnitude(e.code) < k; });
  // lower_bound stops at the first row not below the key, which for a gap is the next code's row,
  // so the code itself must match.
  if (it == family.rows().end() || it->code != code) return nullptr;
  return &*it;
}

// The text of one row in one language, following the row's rule for that language.
void rowText(const ErrorEntry& row, int language, std::u16string& text) {
  // Stays null for language 1 and for a row without a text of its own; both take the English text
  // below.
  const char16_t* own = nullptr;
  switch (language) {
    case 0:
      own = row.bg;
      break;
    case 2:
      own = row.ru;
      break;
    case 3:
      own = row.ro;
      break;
    case 4:
      own = row.pl;
      break;
    default:
      break;
  }
  if (own == nullptr) {
    // The English text must not be null, since it is the last resort for every language.
    text = row.en;
  } else if (own == kEnglishWithoutFullStop) {
    // The marker is recognised by its address, not its characters, so a row has to use the
    // constant itself. One full stop at most is cut from the English text.
    std::u16string_view en(row.en);
    if (!en.empty() && en.back() == u'.') en.remove_suffix(1);
    text.assign(en);
  } else {
    text = own;
  }
}

void appendDecimal(std::u16string& text, std::int32_t code) {
  // Ten digits are the most an int32 magnitude needs; the sign goes straight to the text.
  char16_t digits[12];
  int n = 0;
  // Widened before the negation, because -2147483648 has no positive counterpart in 32 bits.
  std::int64_t v = code;
  const bool negative = v < 0;
  if (negative) v = -v;
  do {
    // The lowest digit comes first, so -119000 is stored as 0, 0, 0, 9, 1, 1 and copied out
    // backwards after the sign.
    digits[n++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (negative) text.push_back(u'-');
  while (n > 0) text.push_back(digits[--n]);
}

}  // namespace

// Replaces the whole content of text on every path, so a caller can pass a string that still holds
// an earlier message.
void get_ErrorText(std::int32_t code, int language, std::u16string& text) {
  // Zero belongs to no family and would otherwise come out as an unknown error; its text is the
  // same in every language.
  if (code == 0) {
    text = u"No error";
    return;
  }
  const ErrorFamily* family = familyOf(code);
  // The language is checked against 0 to 4 before the shift, as a negative or too large shift
  // count is undefined.
  if (family != nullptr && language >= 0 && language <= 4 && (family->languages & (1u << language)) != 0) {
    // Inside a family's range: its entry, or an empty text for a gap.
    if (const ErrorEntry* row = rowOf(*family, code)) {
      rowText(*row, language, text);
    } else {
      text.clear();
    }
    return;
  }
  // For example, -119000 gives "General error/Unknown error. [-119000]", in English whatever the
  // language.
  text = u"General error/Unknown error. [";
  appendDecimal(text, code);
  text.push_back(u']');
}

std::u16string get_ErrorText(std::int32_t code, int language) {
  std::u16string text;
  get_ErrorText(code, language, text);
  return text;
}

// Returns 0 when no family covers the code; the families are numbered from 1. A gap inside a range
// still gives its family's number.
std::uint8_t get_ErrorFamily(std::int32_t code) {
  const ErrorFamily* family = familyOf(code);
  return family != nullptr ? family->number : 0;
}

std::span<const ErrorFamily> errorFamilies() { return kFamilies; }

// Ignores the family's languages, so it can find a row for which get_ErrorText gives the general
// message. nullptr stands for both an unknown family and a gap.
const ErrorEntry* find_ErrorEntry(std::int32_t code) {
  const ErrorFamily* family = familyOf(code);
  return family != nullptr ? rowOf(*family, code) : nullptr;
}

}  // namespace varnik::common
