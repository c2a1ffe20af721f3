#include "server/fbh21_tracking_log.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "platform/code_page.hpp"
#include "platform/file_lock.hpp"
#include "platform/ini_file.hpp"
#include "platform/string_list.hpp"
#include "platform/text.hpp"

namespace varnik::server {

namespace {

bool isFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool log_Tracking(const TrackingTarget& target, std::u16string_view entry) {
  if (!target.engaged) return false;
  const std::string folder = platform::toUtf8(target.folder);
  if (!isFolder(folder)) return false;
  const std::string path = folder + platform::toUtf8(target.fileName);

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
    const std::size_t keep = limit > 1 ? limit - 1 : 1;
    lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(keep));
  }

  std::u16string text;
  for (const std::u16string& line : lines) {
    text += line;
    text += u"\r\n";
  }
  if (platform::writeFileAtomically(path, platform::CodePage::encode(text, target.codePage))) return true;
  std::fprintf(stderr, "VARNIK_FBH21: the tracking log \"%s\" cannot be written\n", path.c_str());
  return false;
}

std::u16string trafficEntry(bool request, std::u16string_view dateAndTime, std::u16string_view repeat,
                            std::u16string_view command, std::u16string_view hexHeader,
                            std::u16string_view hexData, std::u16string_view hexFooter) {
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
  if (bits.empty()) return {};
  return u"[Status bytes]:\r\nEnglish:\r\n" + bits;
}

}  // namespace varnik::server
