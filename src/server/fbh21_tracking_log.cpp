/*
 * Builds the text of log entries and keeps them in a file that is held to a row limit. The entry
 * builders make one string each; log_Tracking then reads the whole file, adds the entry's lines,
 * drops the oldest ones and writes everything back in the target's code page.
 * trackingFileAdoptable goes the other way and recognises the same entries line by line, so the
 * wording in the builders and the tests in isOwnLine must change together.
 */
#include "server/fbh21_tracking_log.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/code_page.hpp"
#include "platform/file_io.hpp"
#include "platform/file_lock.hpp"
#include "platform/string_list.hpp"
#include "platform/text.hpp"

namespace varnik::server {

namespace {

bool isFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A line that one of the log's entries writes (see trafficEntry, errorEntry, statusEntry).
bool isOwnLine(std::u16string_view line) {
  if (line.empty() || line == u"[Status bytes]:" || line == u"English:") return true;
  if (line.starts_with(u"[Request];[") || line.starts_with(u"[Answer ];["))
    return line.find(u"];[Command = ") != std::u16string_view::npos;
  if (line.starts_with(u"[Error Code = ")) {
    // For "[Error Code = -5]" and a tab, the number starts at 14, the sign moves i to 15 and the
    // digit moves it to 16, where "]" and the tab must follow. A sign without a digit is refused.
    std::size_t i = std::u16string_view(u"[Error Code = ").size();
    if (i < line.size() && line[i] == u'-') ++i;
    const std::size_t digits = i;
    while (i < line.size() && isDigit(line[i])) ++i;
    return i > digits && line.substr(i).starts_with(u"]\t");
  }
  // "<description>[<byte>,<bit>]: True"
  constexpr std::u16string_view kBit = u"]: True";
  // One digit per index is enough, as statusEntry counts bytes and bits from 0 to 7. The shortest
  // match, "[0,5]: True", has 11 characters: the 7 of kBit and 4 before them. The size is tested
  // first so that no index wraps below zero.
  return line.size() >= kBit.size() + 4 && line.ends_with(kBit) && line[line.size() - kBit.size() - 4] == u'[' &&
         isDigit(line[line.size() - kBit.size() - 3]) && line[line.size() - kBit.size() - 2] == u',' &&
         isDigit(line[line.size() - kBit.size() - 1]);
}

}  // namespace

bool trackingFileAdoptable(const std::string& path, std::uint32_t codePage) {
  struct stat st {};
  // Only a missing file is free to take; when stat fails for another reason, such as a folder that
  // may not be searched, the answer is no.
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!isOwnLine(platform::CodePage::decode(line, codePage))) return false;
  }
  // The loop ends at the end of the file and at a read error alike; after an error the unread rest
  // could still hold foreign lines.
  return !in.bad();
}

bool log_Tracking(const TrackingTarget& target, std::u16string_view entry, std::string* failure) {
  if (!target.engaged) return false;
  const std::string folder = platform::toUtf8(target.folder);
  if (!isFolder(folder)) return false;
  const std::string path = folder + platform::toUtf8(target.fileName);

  // Held from the read to the write, or an entry that another object adds in between would be
  // overwritten.
  const auto lock = platform::lockFile(path);
  platform::StringList file, added;
  std::string bytes;
  if (platform::readWholeFile(path, bytes)) file.set_Text(platform::CodePage::decode(bytes, target.codePage));
  std::vector<std::u16string> lines = file.items();
  // An entry that ends with a line break leaves an empty line after it.
  added.set_Text(entry);
  lines.insert(lines.end(), added.begin(), added.end());
  if (entry.empty() || entry.back() == u'\n' || entry.back() == u'\r') lines.emplace_back();

  // Past the limit the file keeps one line less than the limit (at least the newest line).
  const std::size_t limit = target.rowLimit > 0 ? static_cast<std::size_t>(target.rowLimit) : 0;
  if (lines.size() > limit) {
    // With a limit of 100, the 101st line cuts the file to 99, so the next one-line entry fits
    // without a cut. A limit of 1, 0 or less keeps one line, and there is one, since even an empty
    // entry adds a line.
    const std::size_t keep = limit > 1 ? limit - 1 : 1;
    lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(keep));
  }

  std::u16string text;
  for (const std::u16string& line : lines) {
    text += line;
    text += u"\r\n";
  }
  if (platform::writeFileAtomically(path, platform::CodePage::encode(text, target.codePage))) return true;
  // Copied at once, as the string work below may change errno.
  const int why = errno;
  // A long path is shown by its start and end, so that no name floods standard error.
  constexpr std::size_t kShown = 200;
  const std::string shown =
      path.size() <= 2 * kShown ? path : path.substr(0, kShown) + "..." + path.substr(path.size() - kShown);
  const std::string reason = shown + ": " + std::strerror(why);
  std::fprintf(stderr, "VARNIK_FBH21: the tracking log cannot be written: %s\n", reason.c_str());
  if (failure != nullptr) *failure = reason;
  return false;
}

std::u16string trafficEntry(bool request, std::u16string_view dateAndTime, std::u16string_view repeat,
                            std::u16string_view command, std::u16string_view hexHeader, std::u16string_view hexData,
                            std::u16string_view hexFooter) {
  std::u16string e = request ? u"[Request]" : u"[Answer ]";
  e.append(u";[").append(dateAndTime).append(u"];[").append(repeat).append(u"];[Command = ").append(command);
  e.append(u"]\t").append(hexHeader).append(hexData).append(hexFooter);
  return e;
}

std::u16string errorEntry(std::int32_t code, std::u16string_view message) {
  std::u16string e = u"[Error Code = " + platform::intToStr(code) + u"]\t";
  e.append(message);
  return e;
}

std::u16string statusEntry(const device::TLowLevel& lowLevel) {
  constexpr int kEnglish = 1;  // the model components keep the English texts in slot 1
  std::u16string bits;
  for (int b = 0; b < 8; ++b)
    for (int bit = 0; bit < 8; ++bit) {
      if (!lowLevel.get_sBytesCheckingFor(b, bit, device::TErrorChecking::ccEndUser)) continue;
      if (!lowLevel.get_sBytesState(b, bit)) continue;
      bits += lowLevel.get_sBytesDescription(b, bit, kEnglish) + u"[" + platform::intToStr(b) + u"," +
              platform::intToStr(bit) + u"]: True\r\n";
    }
  // No heading is written without a bit under it; the caller gets an empty text.
  if (bits.empty()) return {};
  return u"[Status bytes]:\r\nEnglish:\r\n" + bits;
}

}  // namespace varnik::server
