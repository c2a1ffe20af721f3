#include "common/errors/log_settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_io.hpp"
#include "platform/folders.hpp"
#include "platform/text.hpp"

namespace varnik::common {

using platform::Folders;

std::u16string check_ForPathDelimiter(std::u16string_view sourceFolder) { return Folders::withDelimiter(sourceFolder); }

namespace {

// Every occurrence of `from`, compared without regard to case, replaced by `to`.
std::u16string replaceAllNoCase(std::u16string_view text, std::u16string_view from, std::u16string_view to) {
  if (from.empty()) return std::u16string(text);
  const std::u16string upperText = platform::toUpper(text);
  const std::u16string upperFrom = platform::toUpper(from);
  std::u16string out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = upperText.find(upperFrom, pos);
    if (hit == std::u16string::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

// Default folders of a fresh settings object; init_Folders puts the real ones in.
const char16_t kDefaultRoot[] = u"./varnik/";

}  // namespace

std::u16string projectLogFolder() {
  const auto appData = Folders::dataHome();
  if (!appData) return std::u16string(kDefaultRoot) + u"Log/";
  std::u16string name = replaceProgramExtension(programFileName(), u"");
  for (auto& c : name) {
    if (c == u' ') c = u'_';
  }
  return Folders::withDelimiter(*appData) + u"Log/" + name + u"/";
}

std::u16string programFileName() { return Folders::programFileName(); }
std::u16string programFolder() { return Folders::programFolder(); }

// The program file's name with its extension replaced by `replacement` (every occurrence
// of the extension, case ignored). A program file without an extension, the usual case
// here, gets the replacement appended, so that the log never takes the program's own name.
std::u16string replaceProgramExtension(std::u16string_view name, std::u16string_view replacement) {
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0) {
    return std::u16string(name) + std::u16string(replacement);
  }
  return replaceAllNoCase(name, name.substr(dot), replacement);
}

TFolders::TFolders(platform::Component* owner) : owner_(owner) {
  set_Log(std::u16string(kDefaultRoot) + u"Log/");
  set_AppData(std::u16string(kDefaultRoot) + u"AppData/");
  set_RealApp(std::u16string(kDefaultRoot) + u"RealApp/");
  set_Personal(std::u16string(kDefaultRoot) + u"Personal/");
}

void TFolders::Assign(const TFolders& source) {
  set_Log(source.Log());
  set_AppData(source.AppData());
  set_RealApp(source.RealApp());
  set_Personal(source.Personal());
}

void TAccessTo::check_AccessTo(std::u16string_view targetFolder, TFolderTargetType type) {
  switch (type) {
    case TFolderTargetType::ftt_Log:
      log_ = check_AccessToFolder(targetFolder);
      break;
    case TFolderTargetType::ftt_AppData:
      appData_ = check_AccessToFolder(targetFolder);
      break;
    case TFolderTargetType::ftt_RealApp:
      realApp_ = check_AccessToFolder(targetFolder);
      break;
    case TFolderTargetType::ftt_Personal:
      personal_ = check_AccessToFolder(targetFolder);
      break;
    case TFolderTargetType::ftt_Unknown:
      break;
  }
}

bool TAccessTo::check_AccessToFolder(std::u16string_view targetFolder) {
  try {
    if (!Folders::forceDirectories(targetFolder)) return false;
    // A fresh file of our own, created exclusively: never an existing file, never through
    // a link that someone left in the folder.
    std::string path = platform::toUtf8(Folders::withDelimiter(targetFolder)) + ".varnik-write-test-XXXXXX";
    platform::UniqueFd fd(mkostemp(path.data(), O_CLOEXEC));
    if (!fd) return false;
    bool ok = platform::writeAll(fd.get(), "Test file\n");
    if (!fd.close()) ok = false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) ok = false;
    ::unlink(path.c_str());
    if (::lstat(path.c_str(), &st) == 0) ok = false;
    return ok;
  } catch (...) {
    return false;
  }
}

TLogFile::TLogFile(platform::Component* owner) : owner_(owner) {
  fileName_ = replaceProgramExtension(programFileName(), u"_log.txt");
}

void TLogFile::Assign(const TLogFile& source) {
  fileName_ = source.fileName_;
  logErrors_ = source.logErrors_;
  fileFormat_ = source.fileFormat_;
  rowsCountLimitation_ = source.rowsCountLimitation_;
  codePage_ = source.codePage_;
  appendFile_ = source.appendFile_;
}

void TLogFile::set_FileFormat(TLogFileFormats v) {
  fileFormat_ = v;
  if (v == TLogFileFormats::txt) {
    // The extension is looked for in lower case; once there, it is replaced in any case.
    if (fileName_.find(u".csv") != std::u16string::npos) fileName_ = replaceAllNoCase(fileName_, u".csv", u".txt");
  } else {
    if (fileName_.find(u".txt") != std::u16string::npos) fileName_ = replaceAllNoCase(fileName_, u".txt", u".csv");
  }
}

}  // namespace varnik::common
