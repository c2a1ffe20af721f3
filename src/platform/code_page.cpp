#include "platform/code_page.hpp"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace varnik::platform {

namespace {

// The upper halves (bytes 0x80..0xFF) of the three pages that devices use; the lower half
// of each is ASCII. A byte the page leaves undefined maps to the control character of the
// same value, as the Windows conversion does, so that every byte survives a round trip.
using UpperHalf = std::array<char16_t, 128>;

// Eight characters a line under the offset of their row, as code page tables are read.
// clang-format off
constexpr UpperHalf kCp1250 = {
    // 0x80
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    // 0x90
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    // 0xA0
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    // 0xB0
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    // 0xC0
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    // 0xD0
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    // 0xE0
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    // 0xF0
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

constexpr UpperHalf makeCp1251() {
  UpperHalf t = {
      // 0x80
      0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
      0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
      // 0x90
      0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
      0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
      // 0xA0
      0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
      0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
      // 0xB0
      0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
      0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
  };
  // 0xC0..0xFF: the Russian alphabet U+0410..U+044F in order.
  for (int i = 0; i < 64; ++i) t[64 + i] = static_cast<char16_t>(0x0410 + i);
  return t;
}
constexpr UpperHalf kCp1251 = makeCp1251();

constexpr UpperHalf makeCp1252() {
  UpperHalf t = {
      // 0x80
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
      // 0x90
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
  };
  // 0xA0..0xFF: Latin-1, U+00A0..U+00FF.
  for (int i = 32; i < 128; ++i) t[i] = static_cast<char16_t>(0x80 + i);
  return t;
}
constexpr UpperHalf kCp1252 = makeCp1252();
// clang-format on

// Character-to-byte lookup of one upper half, sorted by character.
struct Reverse {
  std::array<std::pair<char16_t, unsigned char>, 128> entries{};

  explicit Reverse(const UpperHalf& half) {
    for (int i = 0; i < 128; ++i) entries[i] = {half[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(entries.begin(), entries.end());
  }

  // The byte of `c`, or -1 when the page lacks it.
  int find(char16_t c) const {
    auto it = std::lower_bound(entries.begin(), entries.end(), std::pair<char16_t, unsigned char>{c, 0});
    return (it != entries.end() && it->first == c) ? it->second : -1;
  }
};

const UpperHalf* ownTable(std::uint32_t codePage) {
  switch (codePage) {
    case 1250:
      return &kCp1250;
    case 1251:
      return &kCp1251;
    case 1252:
      return &kCp1252;
    default:
      return nullptr;
  }
}

const Reverse& ownReverse(const UpperHalf* table) {
  static const Reverse r1250(kCp1250), r1251(kCp1251), r1252(kCp1252);
  if (table == &kCp1250) return r1250;
  if (table == &kCp1251) return r1251;
  return r1252;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::u16string decodeOwn(std::string_view bytes, const UpperHalf& table) {
  std::u16string out;
  out.resize(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    out[i] = b < 0x80 ? static_cast<char16_t>(b) : table[b - 0x80];
  }
  return out;
}

std::string encodeOwn(std::u16string_view text, const UpperHalf& table) {
  const Reverse& reverse = ownReverse(&table);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    const int b = reverse.find(c);
    if (b >= 0) {
      out.push_back(static_cast<char>(b));
      continue;
    }
    // A character outside the page, counted once even when it takes a surrogate pair.
    if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) ++i;
    out.push_back('?');
  }
  return out;
}

// The iconv name of a Windows code-page number.
std::string iconvName(std::uint32_t codePage) {
  switch (codePage) {
    case 1200:
      return "UTF-16LE";
    case 1201:
      return "UTF-16BE";
    case 12000:
      return "UTF-32LE";
    case 12001:
      return "UTF-32BE";
    case 20127:
      return "ASCII";
    case 20866:
      return "KOI8-R";
    case 21866:
      return "KOI8-U";
    case 20932:
      return "EUC-JP";
    case 51932:
      return "EUC-JP";
    case 51949:
      return "EUC-KR";
    case 936:
      return "GBK";
    case 949:
      return "UHC";
    case 950:
      return "BIG5";
    case 54936:
      return "GB18030";
    case 65000:
      return "UTF-7";
    case 65001:
      return "UTF-8";
    default:
      break;
  }
  if (codePage >= 28591 && codePage <= 28606) return "ISO-8859-" + std::to_string(codePage - 28590);
  return "CP" + std::to_string(codePage);
}

// The pages 0 (the system ANSI page) and 3 (the thread's ANSI page) stand for systemAnsi(),
// as in the Windows conversion functions.
std::uint32_t resolve(std::uint32_t codePage) {
  return (codePage == 0 || codePage == 3) ? CodePage::systemAnsi() : codePage;
}

class Iconv {
 public:
  Iconv(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Runs `cd` over `in`. Where the input holds a sequence that cannot be converted (or an
// incomplete one at its end), `substituteOutput` is appended to the result and
// `substituteInput` is fed through the same descriptor (so a stateful target stays
// consistent); then `skipBad` tells how many input bytes to pass over (for an incomplete
// end the conversion stops).
template <class SkipBad>
std::string runIconv(iconv_t cd, std::string_view in, std::string_view substituteInput,
                     std::string_view substituteOutput, SkipBad skipBad) {
  std::string out;
  std::string buffer(in);
  char* inPtr = buffer.data();
  std::size_t inLeft = buffer.size();
  char chunk[1024];

  auto pump = [&](char** src, std::size_t* srcLeft) {
    for (;;) {
      char* outPtr = chunk;
      std::size_t outLeft = sizeof chunk;
      const std::size_t r = iconv(cd, src, srcLeft, &outPtr, &outLeft);
      out.append(chunk, static_cast<std::size_t>(outPtr - chunk));
      if (r != static_cast<std::size_t>(-1)) return 0;
      if (errno != E2BIG) return errno;
    }
  };

  while (inLeft > 0) {
    const int err = pump(&inPtr, &inLeft);
    if (err == 0) break;
    out.append(substituteOutput);
    std::string sub(substituteInput);
    char* subPtr = sub.data();
    std::size_t subLeft = sub.size();
    if (subLeft > 0) pump(&subPtr, &subLeft);
    const std::size_t skip = err == EILSEQ ? std::min(skipBad(inLeft, inPtr), inLeft) : 0;
    if (skip == 0) break;
    inPtr += skip;
    inLeft -= skip;
  }
  pump(nullptr, nullptr);  // the closing shift sequence of a stateful target
  return out;
}

std::u16string decodeIconv(std::string_view bytes, std::uint32_t codePage) {
  Iconv cd("UTF-16LE", iconvName(codePage));
  if (!cd.ok()) return {};
  // An invalid byte becomes U+FFFD and is skipped; an incomplete sequence at the end too.
  const std::string replacement("\xFD\xFF", 2);
  const std::string le =
      runIconv(cd.get(), bytes, {}, replacement, [](std::size_t, const char*) { return std::size_t{1}; });
  std::u16string out;
  out.reserve(le.size() / 2);
  for (std::size_t i = 0; i + 1 < le.size(); i += 2) {
    out.push_back(
        static_cast<char16_t>(static_cast<unsigned char>(le[i]) | (static_cast<unsigned char>(le[i + 1]) << 8)));
  }
  return out;
}

std::string encodeIconv(std::u16string_view text, std::uint32_t codePage) {
  Iconv cd(iconvName(codePage), "UTF-16LE");
  if (!cd.ok()) return {};
  std::string le;
  le.reserve(text.size() * 2);
  for (char16_t c : text) {
    le.push_back(static_cast<char>(c & 0xFF));
    le.push_back(static_cast<char>(c >> 8));
  }
  // A character the page lacks becomes '?'; a surrogate pair is one character.
  const std::string question("?\0", 2);
  return runIconv(cd.get(), le, question, {}, [](std::size_t left, const char* at) {
    if (left >= 4) {
      const char16_t hi =
          static_cast<char16_t>(static_cast<unsigned char>(at[0]) | (static_cast<unsigned char>(at[1]) << 8));
      const char16_t lo =
          static_cast<char16_t>(static_cast<unsigned char>(at[2]) | (static_cast<unsigned char>(at[3]) << 8));
      if (isHighSurrogate(hi) && isLowSurrogate(lo)) return std::size_t{4};
    }
    return std::min<std::size_t>(2, left);
  });
}

}  // namespace

std::u16string CodePage::decode(std::string_view bytes, std::uint32_t codePage) {
  codePage = resolve(codePage);
  if (const UpperHalf* table = ownTable(codePage)) return decodeOwn(bytes, *table);
  if (bytes.empty()) return {};
  return decodeIconv(bytes, codePage);
}

std::string CodePage::encode(std::u16string_view text, std::uint32_t codePage) {
  codePage = resolve(codePage);
  if (const UpperHalf* table = ownTable(codePage)) return encodeOwn(text, *table);
  if (text.empty()) return {};
  return encodeIconv(text, codePage);
}

bool CodePage::supported(std::uint32_t codePage) {
  codePage = resolve(codePage);
  if (ownTable(codePage) != nullptr) return true;
  const std::string name = iconvName(codePage);
  return Iconv("UTF-16LE", name).ok() && Iconv(name, "UTF-16LE").ok();
}

std::uint32_t CodePage::systemAnsi() {
  constexpr std::uint32_t kDefault = 1250;
  const char* value = std::getenv("VARNIK_ANSI_CODEPAGE");
  if (value == nullptr) return kDefault;
  std::string_view text(value);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty() || text.size() > 5) return kDefault;
  std::uint32_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return kDefault;
    number = number * 10 + static_cast<std::uint32_t>(c - '0');
  }
  // 0 and 3 would name this page itself; a page that cannot be converted would turn every
  // device text into nothing, so it is refused as well.
  if (number == 0 || number == 3 || !supported(number)) return kDefault;
  return number;
}

}  // namespace varnik::platform
