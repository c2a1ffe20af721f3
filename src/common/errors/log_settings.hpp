// The settings the error container owns: its four folders, the result of the write test
// of each, and the name, format, code page and size limit of the error log.
#pragma once

#include <cstdint>
#include <string>

#include "platform/component.hpp"

namespace varnik::common {

enum class TFolderTargetType { ftt_Unknown = 0, ftt_Log, ftt_AppData, ftt_RealApp, ftt_Personal };
enum class TLogFileFormats { txt = 0, csv = 1 };

// Appends the path delimiter "/" when the folder does not end with one; an empty or blank
// folder means the current folder, "./".
std::u16string check_ForPathDelimiter(std::u16string_view sourceFolder);

class TFolders {
 public:
  explicit TFolders(platform::Component* owner = nullptr);

  platform::Component* GetOwner() const { return owner_; }
  void Assign(const TFolders& source);

  const std::u16string& Log() const { return log_; }
  const std::u16string& AppData() const { return appData_; }
  const std::u16string& RealApp() const { return realApp_; }
  const std::u16string& Personal() const { return personal_; }
  void set_Log(std::u16string_view v) { log_ = check_ForPathDelimiter(v); }
  void set_AppData(std::u16string_view v) { appData_ = check_ForPathDelimiter(v); }
  void set_RealApp(std::u16string_view v) { realApp_ = check_ForPathDelimiter(v); }
  void set_Personal(std::u16string_view v) { personal_ = check_ForPathDelimiter(v); }

 private:
  platform::Component* owner_;
  std::u16string log_, appData_, realApp_, personal_;
};

class TAccessTo {
 public:
  explicit TAccessTo(platform::Component* owner = nullptr) : owner_(owner) {}

  platform::Component* GetOwner() const { return owner_; }

  bool LogFolder() const { return log_; }
  bool AppDataFolder() const { return appData_; }
  bool RealAppFolder() const { return realApp_; }
  bool PersonalFolder() const { return personal_; }

  // Runs the write test on the folder and stores the result in the flag of that type.
  void check_AccessTo(std::u16string_view targetFolder, TFolderTargetType folderTargetType);
  // The write test: creates the folder with its missing parents, then creates, checks and
  // deletes a fresh file of its own in it. Never raises.
  static bool check_AccessToFolder(std::u16string_view targetFolder);

 private:
  platform::Component* owner_;
  bool log_ = false, appData_ = false, realApp_ = false, personal_ = false;
};

class TLogFile {
 public:
  explicit TLogFile(platform::Component* owner = nullptr);

  platform::Component* GetOwner() const { return owner_; }
  void Assign(const TLogFile& source);

  const std::u16string& FileName() const { return fileName_; }
  bool LogErrors() const { return logErrors_; }
  TLogFileFormats FileFormat() const { return fileFormat_; }
  std::int32_t RowsCountLimitation() const { return rowsCountLimitation_; }
  std::int32_t CodePage() const { return codePage_; }
  bool AppendFile() const { return appendFile_; }

  void set_FileName(std::u16string_view v) { fileName_ = v; }
  void set_LogErrors(bool v) { logErrors_ = v; }
  // Switching the format also swaps the extension inside the file name (".txt" <-> ".csv").
  void set_FileFormat(TLogFileFormats v);
  void set_RowsCountLimitation(std::int32_t v) { rowsCountLimitation_ = v; }
  void set_CodePage(std::int32_t v) { codePage_ = v; }
  void set_AppendFile(bool v) { appendFile_ = v; }

 private:
  platform::Component* owner_;
  std::u16string fileName_;
  bool logErrors_ = false;
  TLogFileFormats fileFormat_ = TLogFileFormats::txt;
  std::int32_t rowsCountLimitation_ = 2048;
  std::int32_t codePage_ = 1251;
  bool appendFile_ = true;
};

// The project's log folder: "Log/<program name>/" in the user's application data (blanks of
// the name as "_"), or "./varnik/Log/" when there is no home folder.
std::u16string projectLogFolder();

// The program file's name without its folder, and its folder (with a trailing "/").
std::u16string programFileName();
std::u16string programFolder();
// The program file's name with every occurrence of its extension (case ignored) replaced;
// a name without an extension gets the replacement appended.
std::u16string replaceProgramExtension(std::u16string_view name, std::u16string_view replacement);

}  // namespace varnik::common
