// The file sniffer: appends decorated text rows to a data file of limited length and keeps
// its own settings in an INI file.
//
// Every row loads the whole data file, appends the row, drops the oldest lines beyond the
// row limit and writes the file back through a temporary file, so a row that cannot be
// written leaves the file as it was. The component is used on its owner's thread and
// takes no lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "device/sniffers/sniffer.hpp"
#include "device/sniffers/text_file.hpp"
#include "platform/component.hpp"

namespace varnik::common {
class TErrContainer;
class TFDMisc;
}  // namespace varnik::common

namespace varnik::device {

// Where a file is: its folder, its name and its format.
struct TFileSniffer {
  std::u16string Folder;
  std::u16string FileName;
  TSnifferFileFormats FileFormat = TSnifferFileFormats::snif_TXT;

  void Assign(const TFileSniffer& source) { *this = source; }
};

// The row limit of the data file.
struct TFileLimits {
  bool Active = false;
  std::int32_t Count = 5000;

  void Assign(const TFileLimits& source) { *this = source; }
};

// How each row is decorated: the date and time in brackets, a direction marker and a
// delimiter before the row's text.
struct TExternalLogInfo {
  bool Active = false;
  bool AddDate = true;
  bool AddTime = true;
  bool UseBrackets = true;
  std::u16string Delimiter = u" : ";
  std::u16string Marker_To = u" -> ";
  std::u16string Marker_From = u" <- ";

  void Assign(const TExternalLogInfo& source) { *this = source; }
};

struct TRowsDescription {
  TFileLimits Limitation;
  TExternalLogInfo ExternalInfo;

  void Assign(const TRowsDescription& source) { *this = source; }
};

class TFD_Sniffer : public platform::Component {
 public:
  // The Windows access-denied code: a folder or file that cannot be made or written.
  static constexpr std::int32_t kAccessDenied = static_cast<std::int32_t>(0x80070005u);
  static constexpr const char16_t* kCreationLine = u"File is created on: ";

  explicit TFD_Sniffer(platform::Component* owner = nullptr);
  ~TFD_Sniffer() override;

  // The settings file: Folder and FileName, used as they stand (no extension is added).
  TFileSniffer& Settings() { return settings_; }
  const TFileSniffer& Settings() const { return settings_; }
  void set_Settings(const TFileSniffer& value) { settings_.Assign(value); }
  // The data file: Folder, FileName (".txt" is added) and FileFormat.
  TFileSniffer& DataFile() { return dataFile_; }
  const TFileSniffer& DataFile() const { return dataFile_; }
  void set_DataFile(const TFileSniffer& value) { dataFile_.Assign(value); }
  TRowsDescription& RowsDescription() { return rows_; }
  const TRowsDescription& RowsDescription() const { return rows_; }
  void set_RowsDescription(const TRowsDescription& value) { rows_.Assign(value); }

  common::TFDMisc* Misc() const { return misc_; }
  void set_Misc(common::TFDMisc* value);
  common::TErrContainer* Errors() const { return errors_; }
  void set_Errors(common::TErrContainer* value);

  // While false Log_This does nothing.
  bool Active() const { return active_; }
  void set_Active(bool value) { active_ = value; }

  // The full path of the data file of the last open (UTF-8).
  const std::string& DataFilePath() const { return dataFilePath_; }

  // Appends one row: the text sent to the device (toDevice) or received from it. 0 also
  // when inactive; kAccessDenied when the file cannot be opened, made or written; -1 on
  // an unexpected failure.
  std::int32_t Log_This(bool toDevice, std::u16string_view target_Text);
  // Loads the data file into memory, or makes it with its creation line. 0; -1 when a
  // component is missing or the format is not snif_TXT; kAccessDenied when it cannot be
  // made.
  std::int32_t OpenOrCreate();
  // Read or write the settings file; 0, -1 when a component is missing, kAccessDenied
  // when the settings folder or file cannot be made or written.
  std::int32_t Load_Settings();
  std::int32_t Save_Settings();
  // The defaults of a new component; true.
  bool Init();

 protected:
  void notification(platform::Component* component, platform::Operation operation) override;

 private:
  // The error container and the utility component are there (else -1, with the message
  // shown).
  bool checkComponents();
  // Settings.Folder with its delimiter, created when missing; false when it cannot be.
  bool prepareSettingsFolder();
  std::string settingsPath() const;
  // The decoration before a row's text.
  std::u16string rowPrefix(bool toDevice) const;
  // Drops the oldest lines beyond the row limit.
  void applyRowLimit();

  TFileSniffer settings_;
  TFileSniffer dataFile_;
  TRowsDescription rows_;
  common::TFDMisc* misc_ = nullptr;
  common::TErrContainer* errors_ = nullptr;
  bool active_ = false;
  std::string dataFilePath_;
  TTextFile data_;  // the data file's lines during one Log_This
};

}  // namespace varnik::device
