// The utility component's digests, unique identifiers, serial-port choice and CSV helpers.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <utility>

#include "common/utility/digest.hpp"
#include "common/utility/fd_misc.hpp"
#include "common/utility/guarded.hpp"
#include "common/utility/hex.hpp"
#include "platform/clock.hpp"
#include "platform/message_loop.hpp"
#include "platform/text.hpp"

namespace varnik::common {

namespace {

using detail::guarded;
using platform::toUtf8;

constexpr int kNotCsv = -10529;
constexpr int kHeaderRow = -10530;

// A value at the start of `text` in quotes as csv_This writes it: every quote inside
// doubled, the closing quote followed by ";" or by the end of the text. The value and the
// number of characters it takes, with its ";"; nothing when the text holds no such value,
// as a line of an older file whose value held a quote that was not doubled.
std::optional<std::pair<std::u16string, std::size_t>> quotedValue(std::u16string_view text) {
  if (text.empty() || text.front() != u'"') return std::nullopt;
  std::u16string value;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] != u'"') {
      value += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == u'"') {
      value += u'"';
      ++i;
    } else if (i + 1 == text.size()) {
      return std::pair{std::move(value), text.size()};
    } else if (text[i + 1] == u';') {
      return std::pair{std::move(value), i + 2};
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::u16string digestHex(const Md5::Digest& digest, HexCase hexCase) {
  std::u16string out;
  appendHex(out, digest.data(), digest.size(), hexCase);
  return out;
}

// Feeds the stream from its position to its end into `md5`; false when reading failed.
bool feed(Md5& md5, std::istream& in) {
  char buffer[64 * 1024];
  while (in) {
    in.read(buffer, sizeof buffer);
    md5.update(buffer, static_cast<std::size_t>(in.gcount()));
  }
  return !in.bad();
}

std::u16string crc32Hex(std::u16string_view fileName, HexCase hexCase) {
  const std::string path = toUtf8(fileName);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EInOutError("Cannot open file \"" + path + "\": " + std::strerror(errno));
  std::uint32_t crc = crc32Update(0, nullptr, 0);
  // Small blocks with the message loop run between them, so a caller's user interface and
  // queued calls stay alive while a large file is read.
  char block[256];
  while (in) {
    in.read(block, sizeof block);
    crc = crc32Update(crc, block, static_cast<std::size_t>(in.gcount()));
    platform::processMessages();
  }
  if (in.bad()) throw EInOutError("Cannot read file \"" + path + "\"");
  const std::uint8_t bigEndian[4] = {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8),
                                     std::uint8_t(crc)};
  std::u16string out;
  appendHex(out, bigEndian, 4, hexCase);
  return out;
}

// The process's one random source, seeded once, and its counter of identifiers.
struct UniqueSource {
  std::mutex mutex;
  std::mt19937_64 random{std::random_device{}()};
  std::uint64_t counter = 0;

  // A number below `limit` (when not 0), a draw of the full width and the counter.
  struct Draw {
    std::uint64_t number, salt, count;
  };
  Draw draw(std::uint64_t limit) {
    std::lock_guard lock(mutex);
    Draw d{};
    d.number = limit != 0 ? std::uniform_int_distribution<std::uint64_t>(0, limit - 1)(random) : 0;
    d.salt = random();
    d.count = ++counter;
    return d;
  }
};

UniqueSource& uniqueSource() {
  static UniqueSource source;
  return source;
}

std::string dateTimeDigits(const platform::LocalDateTime& t) {
  std::string out;
  for (int part : {t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}) out += std::to_string(part);
  return out;
}

std::string drawDigits(const UniqueSource::Draw& d) { return std::to_string(d.salt) + std::to_string(d.count); }

}  // namespace

// ---- Digests ----

std::u16string TFDMisc::md5File(std::u16string_view fileName) {
  return guarded(std::u16string(), [&] {
    std::ifstream in(toUtf8(fileName), std::ios::binary);
    if (!in) return std::u16string();
    Md5 md5;
    return feed(md5, in) ? digestHex(md5.finish(), HexCase::Upper) : std::u16string();
  });
}

std::u16string TFDMisc::md5Bytes(std::istream* fs, std::int64_t Offset, std::ios_base::seekdir Origin) {
  if (fs == nullptr) return {};
  return guarded(std::u16string(), [&] {
    fs->clear();
    if (!fs->seekg(static_cast<std::streamoff>(Offset), Origin)) return std::u16string();
    Md5 md5;
    return feed(md5, *fs) ? digestHex(md5.finish(), HexCase::Upper) : std::u16string();
  });
}

std::u16string TFDMisc::md5_LowerCase(std::u16string_view targetString) {
  return guarded(std::u16string(), [&] { return digestHex(Md5::of(toUtf8(targetString)), HexCase::Lower); });
}

std::u16string TFDMisc::md5_UpperCase(std::u16string_view targetString) {
  return guarded(std::u16string(), [&] { return digestHex(Md5::of(toUtf8(targetString)), HexCase::Upper); });
}

std::u16string TFDMisc::GetCRC32(std::u16string_view fileName) { return u"$" + crc32Hex(fileName, HexCase::Upper); }

std::u16string TFDMisc::crc32_LowerCase(std::u16string_view fileName) { return crc32Hex(fileName, HexCase::Lower); }

std::u16string TFDMisc::crc32_UpperCase(std::u16string_view fileName) { return crc32Hex(fileName, HexCase::Upper); }

// ---- Unique identifiers ----

std::u16string TFDMisc::get_UnicByMD5() { return get_UnicByMD5(100); }

std::u16string TFDMisc::get_UnicByMD5(std::uint32_t sleep_MaxValue) {
  return guarded(std::u16string(), [&] {
    const platform::LocalDateTime noted = platform::localNow();
    const UniqueSource::Draw d = uniqueSource().draw(sleep_MaxValue);
    if (d.number > 0) platform::sleepFor(static_cast<std::uint32_t>(d.number));
    const std::string text = std::to_string(platform::tickCount()) + dateTimeDigits(noted) + drawDigits(d);
    return digestHex(Md5::of(text), HexCase::Upper);
  });
}

std::u16string TFDMisc::get_UnicByMD5_UP(bool /*toRandomize*/, int maxRandomValue) {
  return guarded(std::u16string(), [&] {
    const std::uint64_t limit = maxRandomValue > 0 ? static_cast<std::uint64_t>(maxRandomValue) : 100000;
    const UniqueSource::Draw d = uniqueSource().draw(limit);
    const std::string text = std::to_string(platform::tickCount()) + dateTimeDigits(platform::localNow()) +
                             std::to_string(d.number) + drawDigits(d);
    return digestHex(Md5::of(text), HexCase::Upper);
  });
}

// ---- Serial ports ----

bool TFDMisc::fill_ComPortsCombo() { return comPortsCombo_ != nullptr && comPorts_.fill_List(comPortsCombo_); }

// ---- CSV ----

std::u16string TFDMisc::csv_This(std::u16string_view inputValue) {
  const std::u16string_view rest = detail::trimLeft(inputValue);
  std::u16string out = u"\"";
  for (char16_t c : rest.empty() ? inputValue : rest) {
    // A quote inside is doubled, so that a reader finds where the value ends.
    if (c == u'"') out += u'"';
    out += c;
  }
  out += u"\";";
  return out;
}

int TFDMisc::check_For_CSVStandart(std::u16string_view tmpSource, int len) {
  if (len < 2 || static_cast<std::size_t>(len) > tmpSource.size()) return kNotCsv;
  const std::u16string_view text = tmpSource.substr(0, static_cast<std::size_t>(len));
  const bool ends = text.back() == u'"' || (text.ends_with(u"\";"));
  return text.front() == u'"' && ends ? 0 : kNotCsv;
}

std::u16string TFDMisc::get_CSV_Value(std::u16string& sourceString, bool deleteSource) {
  if (auto quoted = quotedValue(sourceString)) {
    if (deleteSource) sourceString.erase(0, quoted->second);
    return std::move(quoted->first);
  }
  // Older lines: the text before the next ";", without its quotes.
  std::u16string value = get_Value_Before(sourceString, u";", deleteSource);
  if (!value.empty() && value.front() == u'"') value.erase(0, 1);
  if (!value.empty() && value.back() == u'"') value.pop_back();
  return value;
}

int TFDMisc::fill_CSV_ToList(std::u16string_view sourceString, StringList* targetList) {
  return fill_CSV_ToList(sourceString, false, {}, {}, targetList);
}

int TFDMisc::fill_CSV_ToList(std::u16string_view sourceString, bool check_ForHeader,
                             std::u16string_view first_HeaderValue, std::u16string_view alt_HeaderValue,
                             StringList* targetList) {
  if (targetList == nullptr) return -1;
  return guarded(-1, [&] {
    targetList->Clear();
    std::u16string rest(detail::trim(sourceString));
    if (const int check = check_For_CSVStandart(rest, static_cast<int>(rest.size())); check != 0) return check;
    if (check_ForHeader) {
      std::u16string probe = rest;
      const std::u16string first = get_CSV_Value(probe, false);
      if (first == first_HeaderValue || first == alt_HeaderValue) return kHeaderRow;
    }
    while (!rest.empty() && rest != u";") targetList->Add(get_CSV_Value(rest, true));
    return 0;
  });
}

}  // namespace varnik::common
