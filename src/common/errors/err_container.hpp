// The error container: keeps the last result code and its text in the chosen language and,
// when the log settings ask for it, appends each non-zero code to the error log.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "common/errors/error_catalogue.hpp"
#include "common/errors/log_settings.hpp"
#include "platform/component.hpp"

namespace varnik::common {

using TErrorLanguages = ErrorLanguages;

// An input or output failure of a log operation; the message starts with the operation,
// as in: Exception in "TErrContainer.log_Message" metod: <reason>.
class LogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TErrContainer : public platform::Component {
 public:
  explicit TErrContainer(platform::Component* owner = nullptr);
  ~TErrContainer() override;

  TErrorLanguages Language() const { return language_; }
  // Stores the language, re-reads the current message in it and sets the log code page
  // (1251 for Bulgarian, English and Russian; 1250 for Romanian and Polish).
  void set_Language(TErrorLanguages value);

  std::int32_t LastErrorCode() const { return lastErrorCode_; }
  // Stores the code and its text; a non-zero code is also written to the error log when
  // LogFile.LogErrors is set. Never throws: a failed log write is reported on standard
  // error and the code stays stored.
  void set_LastErrorCode(std::int32_t value);
  // Stores the code and its text without writing the log: for interim codes inside one
  // operation, whose final code goes through set_LastErrorCode.
  void store_LastErrorCode(std::int32_t value);
  // As set_LastErrorCode, with the text "<the code's text>: <detail>" (an empty detail adds
  // nothing): what failed and why, for example the device and the system's reason. The
  // next code stored, even the same code again, drops the detail.
  void set_LastErrorCode(std::int32_t value, std::u16string_view detail);

  const std::u16string& LastErrorMessage() const { return lastErrorMessage_; }

  bool RaiseMode() const { return raiseMode_; }
  void set_RaiseMode(bool value) { raiseMode_ = value; }

  TFolders& Folders() { return *folders_; }
  TAccessTo& AccessTo() { return *accessTo_; }
  TLogFile& LogFile() { return *logFile_; }
  const TFolders& Folders() const { return *folders_; }
  const TAccessTo& AccessTo() const { return *accessTo_; }
  const TLogFile& LogFile() const { return *logFile_; }

  std::u16string get_ErrorMessageByCode(std::int32_t errorCode) const;

  bool init_Folders();
  bool init_LogFile();
  bool check_FoldersForAccess();

  // These raise LogError on an input or output failure while loading, changing or saving
  // the file; a folder that cannot be created or an old file that cannot be deleted gives
  // false.
  bool create_LogFile(bool RewriteIfExist);
  bool log_LastError();
  bool log_MessageByCode(std::int32_t errorCode);
  bool log_Message(std::u16string_view e_Message);
  bool log_Exception_Ex(std::u16string_view target_Folder, std::u16string_view e_Message);

 private:
  bool writeLine(const char* operation, std::u16string_view folder, std::u16string line);

  TErrorLanguages language_ = TErrorLanguages::English;
  std::int32_t lastErrorCode_ = 0;
  std::u16string lastErrorMessage_;
  // The code stored before the last one and its text in language_ (kept while the language
  // stays): an operation that stores an interim code and then its result swaps the two
  // texts back and forth instead of looking each up in the catalogue again.
  std::int32_t previousCode_ = 0;
  std::u16string previousMessage_;
  bool previousValid_ = false;
  bool detailed_ = false;  // lastErrorMessage_ carries a detail after the code's text
  bool raiseMode_ = true;
  std::unique_ptr<TFolders> folders_;
  std::unique_ptr<TAccessTo> accessTo_;
  std::unique_ptr<TLogFile> logFile_;
};

}  // namespace varnik::common
