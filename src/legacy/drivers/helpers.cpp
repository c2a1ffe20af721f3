#include "legacy/drivers/helpers.hpp"

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "common/errors/log_settings.hpp"
#include "platform/clock.hpp"
#include "platform/code_page.hpp"
#include "platform/format_settings.hpp"
#include "platform/text.hpp"

namespace varnik::legacy {

namespace {

// Runs `body`; any failure comes out as one std::runtime_error whose text is `prefix`
// followed by the inner message, so nested routines read "outer: inner: ...".
template <class Body>
void withPrefix(const char* prefix, Body body) {
  try {
    body();
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string(prefix) + e.what());
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Field splitter

bool SplitKorvan(std::u16string_view text, std::u16string_view separator, platform::StringList* list) {
  if (list == nullptr || text.empty() || separator.empty()) return false;
  withPrefix("Exception in \"SplitKorvan\" metod : ", [&] {
    detail::splitAt(text, separator, [&](std::u16string_view piece) { list->Add(piece); }, true);
  });
  return true;
}

void CALC_NEXT_SEP(platform::StringList& pieces, std::u16string_view separator) {
  withPrefix("CALC_NEXT_SEP: ", [&] {
    platform::StringList next;
    for (const std::u16string& piece : pieces) {
      if (separator.empty() || piece.find(separator) == std::u16string::npos) next.Add(piece);
      else SplitKorvan(piece, separator, &next);
    }
    pieces = std::move(next);
  });
}

void WS2Strings(std::u16string_view text, platform::StringList& result, const platform::StringList& separators) {
  if (text.empty()) return;
  withPrefix("WS2Strings: ", [&] {
    platform::StringList pieces;
    pieces.Add(text);
    for (const std::u16string& s : separators) CALC_NEXT_SEP(pieces, s);
    for (const std::u16string& piece : pieces) result.Add(piece);
  });
}

// ---------------------------------------------------------------------------------------
// Version of the program

std::optional<VersionNumbers> programVersion() {
  return VersionNumbers{VARNIK_VERSION_MAJOR, VARNIK_VERSION_MINOR, VARNIK_VERSION_RELEASE, VARNIK_VERSION_BUILD};
}

void GetFileVersion(const std::optional<VersionNumbers>& info, std::int32_t& major, std::int32_t& minor,
                    std::int32_t& release, std::int32_t& build, std::u16string& text) {
  text.clear();
  if (!info) return;
  major = info->major;
  minor = info->minor;
  release = info->release;
  build = info->build;
  text = platform::intToStr(major) + u"." + platform::intToStr(minor) + u"." + platform::intToStr(release);
}

void GetFileVersion(std::int32_t& major, std::int32_t& minor, std::int32_t& release, std::int32_t& build,
                    std::u16string& text) {
  GetFileVersion(programVersion(), major, minor, release, build, text);
}

// ---------------------------------------------------------------------------------------
// Log writers

namespace {

std::mutex gUnitFolderMutex;
std::optional<std::u16string> gUnitFolder;

// One mutex per log file path, for as long as the process runs.
std::mutex& fileMutex(const std::string& path) {
  static std::mutex mapMutex;
  static std::map<std::string, std::unique_ptr<std::mutex>> mutexes;
  std::lock_guard lock(mapMutex);
  auto& m = mutexes[path];
  if (!m) m = std::make_unique<std::mutex>();
  return *m;
}

std::string pathOf(std::u16string_view folder, std::u16string_view fileName) {
  return platform::toUtf8(std::u16string(folder) + std::u16string(fileName));
}

std::u16string nowText() { return platform::dateTimeToStr(platform::localNow()); }

// Appends bytes to a file, creating it when it is missing.
bool appendBytes(const std::string& path, const std::string& bytes) {
  std::lock_guard lock(fileMutex(path));
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return false;
  out << bytes;
  out.flush();
  return static_cast<bool>(out);
}

template <class Body>
bool neverThrows(Body body) {
  try {
    return body();
  } catch (...) {
    return false;
  }
}

}  // namespace

std::u16string unitLogFolder() {
  std::lock_guard lock(gUnitFolderMutex);
  if (!gUnitFolder) gUnitFolder = common::projectLogFolder();
  return *gUnitFolder;
}

void setUnitLogFolder(std::u16string_view folder) {
  std::lock_guard lock(gUnitFolderMutex);
  gUnitFolder = std::u16string(folder);
}

std::u16string errorLogPath(std::u16string_view folder) {
  return std::u16string(folder) + common::replaceProgramExtension(common::programFileName(), u"_LOG.txt");
}

bool writeErrorLog(std::u16string_view folder, std::u16string_view text) {
  return neverThrows([&] {
    const std::u16string line = nowText() + u":" + std::u16string(text) + u"\r\n";
    return appendBytes(platform::toUtf8(errorLogPath(folder)),
                       platform::CodePage::encode(line, platform::CodePage::systemAnsi()));
  });
}

bool writeDebugLog(std::u16string_view folder, std::u16string_view fileName, std::u16string_view text) {
  return neverThrows([&] {
    return appendBytes(pathOf(folder, fileName),
                       platform::CodePage::encode(std::u16string(text) + u"\r\n", platform::CodePage::systemAnsi()));
  });
}

bool writeCappedLog(std::int32_t limit, std::u16string_view folder, std::u16string_view fileName,
                    std::u16string_view text) {
  constexpr std::uint32_t kLogCodePage = 1251;
  return neverThrows([&] {
    const std::string path = pathOf(folder, fileName);
    std::lock_guard lock(fileMutex(path));
    platform::StringList lines;
    {
      std::ifstream in(path, std::ios::binary);
      if (in) {
        std::ostringstream content;
        content << in.rdbuf();
        lines.set_Text(platform::CodePage::decode(content.str(), kLogCodePage));
      }
    }
    platform::StringList added;
    added.set_Text(text);
    if (added.empty()) added.Add(u"");  // an empty text is still one line
    for (const std::u16string& line : added) lines.Add(line);
    if (lines.Count() > limit) {
      // So many go that limit - 1 remain; a limit below 1 leaves nothing.
      const int drop = limit < 1 ? lines.Count() : lines.Count() - limit + 1;
      platform::StringList kept;
      for (int i = drop; i < lines.Count(); ++i) kept.Add(lines[i]);
      lines = std::move(kept);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << platform::CodePage::encode(lines.Text(), kLogCodePage);
    out.flush();
    return static_cast<bool>(out);
  });
}

}  // namespace varnik::legacy
