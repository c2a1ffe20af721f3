// The utility component's version information, folders, file helpers, text log and date
// and time texts.
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/utility/fd_misc.hpp"
#include "common/utility/guarded.hpp"
#include "platform/file_io.hpp"
#include "platform/file_lock.hpp"
#include "platform/folders.hpp"
#include "platform/format_settings.hpp"
#include "platform/text.hpp"

namespace varnik::common {

namespace fs = std::filesystem;

namespace {

using detail::guarded;
using platform::Folders;
using platform::fromUtf8;
using platform::intToStr;
using platform::toUtf8;

constexpr int kVersion[4] = {VARNIK_VERSION_MAJOR, VARNIK_VERSION_MINOR, VARNIK_VERSION_RELEASE, VARNIK_VERSION_BUILD};

std::u16string dotted(const int (&n)[4]) {
  return intToStr(n[0]) + u"." + intToStr(n[1]) + u"." + intToStr(n[2]) + u"." + intToStr(n[3]);
}

bool isProgramFile(const std::string& path) {
  struct stat file {
  }, self{};
  return ::stat(path.c_str(), &file) == 0 && ::stat("/proc/self/exe", &self) == 0 && file.st_dev == self.st_dev &&
         file.st_ino == self.st_ino;
}

// Appends one line; the caller holds the file's lock.
void appendLine(const std::string& path, std::u16string_view line) {
  std::string bytes = toUtf8(line);
  bytes += "\r\n";
  platform::UniqueFd fd = platform::openForAppend(path);
  if (!fd) throw EInOutError("Cannot open file \"" + path + "\": " + std::strerror(errno));
  if (!platform::writeAll(fd.get(), bytes) || !fd.close())
    throw EInOutError("Cannot write file \"" + path + "\": " + std::strerror(errno));
}

bool isFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "*.*" matches every name, as it does for the callers' masks; otherwise the shell's
// patterns (* ? [...]), case-sensitive as Linux file names are.
bool matches(const std::string& mask, const std::string& name) {
  return mask == "*.*" || ::fnmatch(mask.c_str(), name.c_str(), 0) == 0;
}

void report(std::vector<std::u16string>* failures, const fs::path& path, const std::string& reason) {
  if (failures != nullptr) failures->push_back(fromUtf8(path.string() + ": " + reason));
}

std::u16string twoDigits(int value) { return (value < 10 && value >= 0 ? u"0" : u"") + intToStr(value); }

std::u16string digits(int value, int width) {
  std::u16string text = intToStr(value);
  while (static_cast<int>(text.size()) < width) text.insert(text.begin(), u'0');
  return text;
}

int fourDigitYear(int year) { return year < 2000 ? year + 2000 : year; }

// Copies one file into `target` through a temporary file beside it, so a link standing at
// the target is replaced, never written through.
void copyOne(const fs::path& from, const fs::path& target) {
  fs::path temporary = target;
  temporary += ".varnik-copy";
  fs::remove(temporary);  // a link left there would be written through
  fs::copy_file(from, temporary, fs::copy_options::overwrite_existing);
  std::error_code ec;
  fs::rename(temporary, target, ec);
  if (ec) {
    fs::remove(temporary);
    throw fs::filesystem_error("rename", temporary, target, ec);
  }
}

}  // namespace

// ---- Version information ----

std::u16string TFDMisc::get_AppVersionInfo(std::u16string& Major, std::u16string& Minor, std::u16string& Revision,
                                           std::u16string& Build) {
  Major = intToStr(kVersion[0]);
  Minor = intToStr(kVersion[1]);
  Revision = intToStr(kVersion[2]);
  Build = intToStr(kVersion[3]);
  return dotted(kVersion);
}

std::u16string TFDMisc::get_VersionInfo_ForFile(std::u16string_view AFileName) {
  int n[4] = {};
  std::u16string description, md5;
  return get_VersionInfo_ForFile(AFileName, n[0], n[1], n[2], n[3], description, md5);
}

std::u16string TFDMisc::get_VersionInfo_ForFile(std::u16string_view AFileName, int& AMajor, int& AMinor, int& ARelease,
                                                int& ABuild, std::u16string& AFileDescription, std::u16string& md5Sum) {
  int n[4] = {};
  AMajor = AMinor = ARelease = ABuild = 0;
  AFileDescription.clear();
  md5Sum.clear();
  const std::string path = toUtf8(AFileName);
  if (AFileName.empty() || !isFile(path)) return {};
  if (isProgramFile(path)) std::copy(std::begin(kVersion), std::end(kVersion), n);
  AMajor = n[0];
  AMinor = n[1];
  ARelease = n[2];
  ABuild = n[3];
  md5Sum = md5File(AFileName);
  return dotted(n);
}

// ---- Folders ----

std::u16string TFDMisc::checkForPathDelimiter(std::u16string_view targetPath) {
  return Folders::withDelimiter(targetPath);
}

bool TFDMisc::force_ThisFolder(std::u16string_view targetDir) {
  return guarded(false, [&] { return !detail::trim(targetDir).empty() && Folders::forceDirectories(targetDir); });
}

bool TFDMisc::setFolder(std::u16string& target, std::u16string_view folder, std::u16string_view subFolder) {
  return guarded(false, [&] {
    std::u16string path = Folders::withDelimiter(folder);
    if (const std::u16string_view sub = detail::trim(subFolder); !sub.empty())
      path = Folders::withDelimiter(path + std::u16string(sub));
    if (!Folders::forceDirectories(path)) return false;
    target = path;
    return true;
  });
}

bool TFDMisc::set_LogFolder(std::u16string_view targetFolder, std::u16string_view specificSubFolder) {
  return setFolder(logFolder_, targetFolder, specificSubFolder);
}

bool TFDMisc::set_PersonalFolder(std::u16string_view targetFolder, std::u16string_view specificSubFolder) {
  return setFolder(personalFolder_, targetFolder, specificSubFolder);
}

bool TFDMisc::set_SettingsFolder(std::u16string_view targetFolder, std::u16string_view specificSubFolder) {
  return setFolder(settingsFolder_, targetFolder, specificSubFolder);
}

const std::u16string& TFDMisc::get_AppFolder() {
  appFolder_ = Folders::withDelimiter(Folders::programFolder());
  return appFolder_;
}

// ---- Files ----

bool TFDMisc::delete_FilesFromDir(std::u16string_view Directory, std::u16string_view FileMask, bool DeleteSubDirs,
                                  bool /*SilentOperation*/, std::vector<std::u16string>* failures) {
  const fs::path folder = toUtf8(Folders::withDelimiter(Directory));
  const std::string mask = toUtf8(FileMask);
  if (mask.empty()) {
    report(failures, folder, "no file mask");
    return false;
  }
  bool ok = true;
  try {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      if (!matches(mask, entry.path().filename().string())) continue;
      std::error_code ec;
      const fs::file_status status = entry.symlink_status(ec);
      if (fs::is_directory(status) && !DeleteSubDirs) continue;
      // remove_all removes a link itself, never what it points to.
      if (fs::is_directory(status)) {
        fs::remove_all(entry.path(), ec);
      } else {
        fs::remove(entry.path(), ec);
      }
      if (ec) {
        report(failures, entry.path(), ec.message());
        ok = false;
      }
    }
  } catch (const fs::filesystem_error& e) {
    report(failures, e.path1().empty() ? folder : e.path1(), e.code().message());
    ok = false;
  }
  return ok;
}

bool TFDMisc::copy_AllFromTo(std::u16string_view sourcePath, std::u16string_view destinationPath,
                             std::u16string_view FileMask, std::vector<std::u16string>* failures) {
  const std::u16string_view trimmedMask = detail::trim(FileMask);
  const std::string mask = trimmedMask.empty() ? std::string("*.*") : toUtf8(trimmedMask);
  const fs::path source = toUtf8(Folders::withDelimiter(sourcePath));
  const fs::path destination = toUtf8(Folders::withDelimiter(destinationPath));
  try {
    const fs::path realSource = fs::canonical(source);
    const fs::path realDestination = fs::weakly_canonical(destination);
    const auto [end, _] =
        std::mismatch(realSource.begin(), realSource.end(), realDestination.begin(), realDestination.end());
    if (end == realSource.end()) {
      report(failures, destination, "the destination is the source folder or lies inside it");
      return false;
    }
    fs::create_directories(destination);
  } catch (const fs::filesystem_error& e) {
    report(failures, e.path1(), e.code().message());
    return false;
  }
  bool ok = true;
  std::error_code walkError;
  fs::recursive_directory_iterator walk(source, fs::directory_options::none, walkError);
  if (walkError) {
    report(failures, source, walkError.message());
    return false;
  }
  for (; walk != fs::recursive_directory_iterator(); walk.increment(walkError)) {
    const fs::directory_entry& entry = *walk;
    std::error_code ec;
    const fs::file_status status = entry.symlink_status(ec);
    if (fs::is_directory(status)) continue;  // walked into; links to folders are not followed
    if (!matches(mask, entry.path().filename().string())) continue;
    if (fs::is_symlink(status)) {
      report(failures, entry.path(), "a link is not followed");
      ok = false;
      continue;
    }
    if (!fs::is_regular_file(status)) continue;
    const fs::path target = destination / entry.path().filename();
    if (fs::exists(target, ec) && fs::equivalent(entry.path(), target, ec)) {
      report(failures, entry.path(), "the file is the destination file itself");
      ok = false;
      continue;
    }
    try {
      copyOne(entry.path(), target);
    } catch (const fs::filesystem_error& e) {
      report(failures, entry.path(), e.code().message());
      ok = false;
    }
  }
  if (walkError) {
    report(failures, source, walkError.message());
    ok = false;
  }
  return ok;
}

// ---- Text log ----

bool TFDMisc::set_LogFile() {
  return guarded(false, [&] {
    struct stat st {};
    if (::stat(toUtf8(logFolder_).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // A Linux program file has no extension to replace: the suffix is appended.
    logFile_ = logFolder_ + Folders::programFileName() + u"_Log.txt";
    const std::string path = toUtf8(logFile_);
    const auto lock = platform::lockFile(path);
    if (!isFile(path)) appendLine(path, platform::dateTimeToStr(platform::localNow()) + u":Log file creation");
    return isFile(path);
  });
}

void TFDMisc::log_Text(std::u16string_view targetText) const {
  if (logFile_.empty()) return;
  const std::string path = toUtf8(logFile_);
  const auto lock = platform::lockFile(path);
  if (!isFile(path)) return;
  appendLine(path, u"[" + platform::dateTimeToStr(platform::localNow()) + u"]: " + std::u16string(targetText));
}

std::u16string TFDMisc::get_LogFile() const {
  if (logFile_.empty()) return {};
  return guarded(std::u16string(), [&] {
    std::string bytes;
    const std::string path = toUtf8(logFile_);
    const auto lock = platform::lockFile(path);
    return platform::readWholeFile(path, bytes) ? fromUtf8(bytes) : std::u16string();
  });
}

void TFDMisc::log_TextToFolder(std::u16string_view targetFolder, std::u16string_view targetFileName,
                               std::u16string_view targetText) {
  const std::u16string folder = Folders::withDelimiter(targetFolder);
  if (!Folders::forceDirectories(folder)) throw EInOutError("Cannot create folder \"" + toUtf8(folder) + "\"");
  const std::string path = toUtf8(folder + std::u16string(targetFileName));
  const auto lock = platform::lockFile(path);
  appendLine(path, targetText);
}

// ---- Date and time texts ----

std::u16string TFDMisc::get_YearFor_FName() { return intToStr(fourDigitYear(platform::localNow().year)); }
std::u16string TFDMisc::get_MonthFor_FName() { return twoDigits(platform::localNow().month); }
std::u16string TFDMisc::get_DayFor_FName() { return twoDigits(platform::localNow().day); }
std::u16string TFDMisc::get_HourFor_FName() { return twoDigits(platform::localNow().hour); }
std::u16string TFDMisc::get_MinFor_FName() { return twoDigits(platform::localNow().minute); }
std::u16string TFDMisc::get_SecFor_FName() { return twoDigits(platform::localNow().second); }

std::u16string TFDMisc::DateAndTimeToFilename() {
  const platform::LocalDateTime t = platform::localNow();
  return digits(t.year, 4) + u"_" + twoDigits(t.month) + u"_" + twoDigits(t.day) + u"_" + twoDigits(t.hour) + u"_" +
         twoDigits(t.minute) + u"_" + twoDigits(t.second) + u"_" + digits(t.millisecond, 3);
}

std::u16string TFDMisc::Date_ToLogHeader(const platform::LocalDateTime& DT) {
  return intToStr(fourDigitYear(DT.year)) + u"." + twoDigits(DT.month) + u"." + twoDigits(DT.day);
}

std::u16string TFDMisc::Time_ToLogHeader(const platform::LocalDateTime& DT) {
  return twoDigits(DT.hour) + u":" + twoDigits(DT.minute) + u":" + twoDigits(DT.second) + u":" +
         intToStr(DT.millisecond);
}

}  // namespace varnik::common
