#include "common/errors/err_container.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "platform/alerts.hpp"
#include "platform/clock.hpp"
#include "platform/code_page.hpp"
#include "platform/file_io.hpp"
#include "platform/file_lock.hpp"
#include "platform/folders.hpp"
#include "platform/format_settings.hpp"
#include "platform/text.hpp"

namespace varnik::common {

using platform::Folders;
using platform::toUtf8;

namespace {

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Q(x) of a CSV log line: the value in double quotes followed by ";". Quotes inside the
// value are not doubled: readers of the existing logs expect the fields as written.
std::u16string quoted(std::u16string_view value) {
  std::u16string out = u"\"";
  out.append(value);
  out += u"\";";
  return out;
}

std::u16string nowText() { return platform::dateTimeToStr(platform::localNow()); }

[[noreturn]] void raiseLogError(const char* operation, const std::string& reason) {
  throw LogError(std::string("Exception in \"TErrContainer.") + operation + "\" metod: " + reason);
}

// Splits a decoded log file into its lines (CR LF or LF).
std::vector<std::u16string> splitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find(u'\n', pos);
    if (eol == std::u16string_view::npos) eol = text.size();
    std::u16string line(text.substr(pos, eol - pos));
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    lines.push_back(std::move(line));
    pos = eol + 1;
  }
  return lines;
}

}  // namespace

TErrContainer::TErrContainer(platform::Component* owner)
    : platform::Component(owner),
      folders_(std::make_unique<TFolders>(this)),
      accessTo_(std::make_unique<TAccessTo>(this)),
      logFile_(std::make_unique<TLogFile>(this)) {
  get_ErrorText(0, static_cast<int>(TErrorLanguages::English), lastErrorMessage_);
  init_Folders();
  init_LogFile();
  check_FoldersForAccess();
}

TErrContainer::~TErrContainer() {
  folders_.reset();
  accessTo_.reset();
  logFile_.reset();
}

void TErrContainer::set_Language(TErrorLanguages value) {
  language_ = value;
  previousValid_ = false;
  detailed_ = false;
  get_ErrorText(lastErrorCode_, static_cast<int>(language_), lastErrorMessage_);
  switch (value) {
    case TErrorLanguages::Romanian:
    case TErrorLanguages::Poland:
      logFile_->set_CodePage(1250);
      break;
    default:
      logFile_->set_CodePage(1251);
      break;
  }
}

void TErrContainer::store_LastErrorCode(std::int32_t value) {
  if (detailed_) {
    // A detail belongs to the one report that gave it: the text goes back to the code's own
    // before it is kept or swapped.
    detailed_ = false;
    get_ErrorText(lastErrorCode_, static_cast<int>(language_), lastErrorMessage_);
  }
  // The text depends on the code and the language alone.
  if (value == lastErrorCode_) return;
  std::swap(previousCode_, lastErrorCode_);
  lastErrorMessage_.swap(previousMessage_);
  const bool known = previousValid_ && lastErrorCode_ == value;
  previousValid_ = true;
  if (known) return;
  lastErrorCode_ = value;
  get_ErrorText(value, static_cast<int>(language_), lastErrorMessage_);
}

void TErrContainer::set_LastErrorCode(std::int32_t value, std::u16string_view detail) {
  store_LastErrorCode(value);
  if (!detail.empty()) {
    lastErrorMessage_ += u": ";
    lastErrorMessage_ += detail;
    detailed_ = true;
  }
  if (value == 0 || !logFile_->LogErrors()) return;
  // Reporting an error must never fail the operation that reports it: a log that cannot
  // be written is said on standard error and the code stays stored.
  try {
    if (!log_LastError()) {
      platform::showAlert(u"The error log could not be written (folder or file not accessible).");
    }
  } catch (const std::exception& e) {
    platform::showAlert(platform::fromUtf8(e.what()));
  } catch (...) {
    platform::showAlert(u"The error log could not be written.");
  }
}

void TErrContainer::set_LastErrorCode(std::int32_t value) { set_LastErrorCode(value, {}); }

std::u16string TErrContainer::get_ErrorMessageByCode(std::int32_t errorCode) const {
  return get_ErrorText(errorCode, static_cast<int>(language_));
}

bool TErrContainer::init_Folders() {
  try {
    // An environment without a home keeps the folders as they are.
    auto appData = Folders::dataHome();
    auto personal = Folders::home();
    if (!appData || !personal) return false;
    folders_->set_AppData(*appData);
    folders_->set_RealApp(Folders::programFolder());
    folders_->set_Personal(*personal);
    folders_->set_Log(projectLogFolder());
    return true;
  } catch (...) {
    return false;
  }
}

bool TErrContainer::init_LogFile() {
  try {
    std::u16string name = replaceProgramExtension(programFileName(), u"_log.txt");
    for (auto& c : name) {
      if (c == u' ') c = u'_';
    }
    logFile_->set_FileName(name);
    return true;
  } catch (...) {
    return false;
  }
}

bool TErrContainer::check_FoldersForAccess() {
  try {
    accessTo_->check_AccessTo(folders_->AppData(), TFolderTargetType::ftt_AppData);
    accessTo_->check_AccessTo(folders_->RealApp(), TFolderTargetType::ftt_RealApp);
    accessTo_->check_AccessTo(folders_->Personal(), TFolderTargetType::ftt_Personal);
    accessTo_->check_AccessTo(folders_->Log(), TFolderTargetType::ftt_Log);
    return true;
  } catch (...) {
    return false;
  }
}

bool TErrContainer::create_LogFile(bool RewriteIfExist) {
  if (!accessTo_->LogFolder()) return false;
  const std::string path = toUtf8(folders_->Log() + logFile_->FileName());
  const auto fileLock = platform::lockFile(path);
  const bool exists = fileExists(path);
  if (!exists || RewriteIfExist) {
    if (!platform::writeFileAtomically(path, {})) raiseLogError("create_LogFile", "cannot write " + path);
  }
  return fileExists(path);
}

bool TErrContainer::writeLine(const char* operation, std::u16string_view folder, std::u16string line) {
  if (!Folders::forceDirectories(folder)) return false;
  const std::string path = toUtf8(Folders::withDelimiter(folder) + logFile_->FileName());
  const auto codePage = static_cast<std::uint32_t>(logFile_->CodePage());
  // Several objects may log into one file: the read, append and rewrite are one step.
  const auto fileLock = platform::lockFile(path);
  std::vector<std::u16string> lines;
  if (fileExists(path)) {
    if (logFile_->AppendFile()) {
      std::string bytes;
      if (!platform::readWholeFile(path, bytes)) raiseLogError(operation, "cannot read " + path);
      lines = splitLines(platform::CodePage::decode(bytes, codePage));
    } else if (::unlink(path.c_str()) != 0) {
      return false;
    }
  }
  lines.push_back(std::move(line));
  const std::int32_t limit = logFile_->RowsCountLimitation();
  if (limit > 0 && lines.size() > static_cast<std::size_t>(limit)) {
    lines.erase(lines.begin(), lines.end() - limit);
  }
  std::u16string text;
  for (const auto& l : lines) {
    text += l;
    text += u"\r\n";
  }
  // The whole file is rewritten through a temporary file, so a crash or a full disk
  // never leaves a log cut in half.
  if (!platform::writeFileAtomically(path, platform::CodePage::encode(text, codePage))) {
    raiseLogError(operation, "cannot write " + path);
  }
  return true;
}

namespace {

std::u16string codeLine(bool csv, std::int32_t code, std::u16string_view message) {
  const std::u16string when = nowText();
  const std::u16string codeText = platform::intToStr(code);
  if (csv) return quoted(when) + quoted(u"ErrorCode:" + codeText) + quoted(message);
  return u"[" + when + u"][ErrorCode:" + codeText + u"]: " + std::u16string(message);
}

std::u16string messageLine(bool csv, std::u16string_view message) {
  const std::u16string when = nowText();
  if (csv) return quoted(when) + quoted(message);
  return u"[" + when + u"]: " + std::u16string(message);
}

}  // namespace

bool TErrContainer::log_LastError() {
  if (lastErrorCode_ == 0) return true;
  const bool csv = logFile_->FileFormat() == TLogFileFormats::csv;
  return writeLine("log_LastError", folders_->Log(), codeLine(csv, lastErrorCode_, lastErrorMessage_));
}

bool TErrContainer::log_MessageByCode(std::int32_t errorCode) {
  // The line carries the text of the code it logs: a line whose code and text disagree
  // would mislead whoever reads the log.
  const bool csv = logFile_->FileFormat() == TLogFileFormats::csv;
  return writeLine("log_MessageByCode", folders_->Log(), codeLine(csv, errorCode, get_ErrorMessageByCode(errorCode)));
}

bool TErrContainer::log_Message(std::u16string_view e_Message) {
  const bool csv = logFile_->FileFormat() == TLogFileFormats::csv;
  return writeLine("log_Message", folders_->Log(), messageLine(csv, e_Message));
}

bool TErrContainer::log_Exception_Ex(std::u16string_view target_Folder, std::u16string_view e_Message) {
  const bool csv = logFile_->FileFormat() == TLogFileFormats::csv;
  return writeLine("log_Exception_Ex", Folders::withDelimiter(target_Folder), messageLine(csv, e_Message));
}

}  // namespace varnik::common
