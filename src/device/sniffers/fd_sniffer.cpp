#include "device/sniffers/fd_sniffer.hpp"

#include <algorithm>

#include "common/errors/err_container.hpp"
#include "common/errors/result_codes.hpp"
#include "common/utility/fd_misc.hpp"
#include "platform/alerts.hpp"
#include "platform/clock.hpp"
#include "platform/format_settings.hpp"
#include "platform/ini_file.hpp"
#include "platform/text.hpp"

namespace varnik::device {
namespace {

using common::result_codes::kNoMisc;
constexpr const char16_t* kSection = u"FileSniffer";
constexpr const char16_t* kDefaultDataFolder = u"./LogData/";
constexpr const char16_t* kDefaultDataName = u"LogFile";

// The keys of the settings file, in the order they are written. The last seven carry a
// leading "f" in files written so far, so they keep it.
constexpr const char16_t* kFolderKey = u"DataFile.Folder";
constexpr const char16_t* kNameKey = u"DataFile.FileName";
constexpr const char16_t* kFormatKey = u"DataFile.FileFormat";
constexpr const char16_t* kLimitActiveKey = u"RowsDescription.Limitation.Active";
constexpr const char16_t* kLimitCountKey = u"RowsDescription.Limitation.Count";
constexpr const char16_t* kInfoActiveKey = u"fRowsDescription.ExternalInfo.Active";
constexpr const char16_t* kAddDateKey = u"fRowsDescription.ExternalInfo.AddDate";
constexpr const char16_t* kAddTimeKey = u"fRowsDescription.ExternalInfo.AddTime";
constexpr const char16_t* kBracketsKey = u"fRowsDescription.ExternalInfo.UseBrackets";
constexpr const char16_t* kDelimiterKey = u"fRowsDescription.ExternalInfo.Delimiter";
constexpr const char16_t* kMarkerToKey = u"fRowsDescription.ExternalInfo.Marker_To";
constexpr const char16_t* kMarkerFromKey = u"fRowsDescription.ExternalInfo.Marker_From";

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Profile values lose the blanks around them, and a pair of quotes around a value is taken
// off on reading. A value that would lose either (a delimiter such as " : ") is written in
// double quotes, so it reads back as it was.
std::u16string profileValue(std::u16string_view value) {
  const bool quoted =
      value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front();
  if (!value.empty() && (isBlank(value.front()) || isBlank(value.back()) || quoted)) {
    return u"\"" + std::u16string(value) + u"\"";
  }
  return std::u16string(value);
}

std::u16string formatText(TSnifferFileFormats f) { return f == TSnifferFileFormats::snif_CSV ? u"CSV" : u"TXT"; }

TSnifferFileFormats formatOf(std::u16string_view text) {
  static const std::vector<std::u16string> kFormats = {u"TXT", u"CSV"};
  return common::TFDMisc::StrToCase_FullMatch(text, kFormats) == 1 ? TSnifferFileFormats::snif_CSV
                                                                   : TSnifferFileFormats::snif_TXT;
}

}  // namespace

TFD_Sniffer::TFD_Sniffer(platform::Component* owner) : platform::Component(owner) { Init(); }

TFD_Sniffer::~TFD_Sniffer() = default;

bool TFD_Sniffer::Init() {
  active_ = false;
  settings_ = {u"", u"SnifferSettings", TSnifferFileFormats::snif_INI};
  dataFile_ = {u"", u"Data", TSnifferFileFormats::snif_TXT};
  rows_.Limitation.Count = 5000;
  rows_.Limitation.Active = true;
  rows_.ExternalInfo.AddDate = true;
  rows_.ExternalInfo.AddTime = true;
  rows_.ExternalInfo.UseBrackets = true;
  rows_.ExternalInfo.Active = true;
  rows_.ExternalInfo.Delimiter = u" : ";
  return true;
}

void TFD_Sniffer::set_Misc(common::TFDMisc* value) { platform::setComponentLink(this, misc_, value); }

void TFD_Sniffer::set_Errors(common::TErrContainer* value) { platform::setComponentLink(this, errors_, value); }

void TFD_Sniffer::notification(platform::Component* component, platform::Operation operation) {
  platform::Component::notification(component, operation);
  if (operation != platform::Operation::Remove) return;
  if (component == static_cast<platform::Component*>(misc_)) misc_ = nullptr;
  if (component == static_cast<platform::Component*>(errors_)) errors_ = nullptr;
}

bool TFD_Sniffer::checkComponents() {
  if (errors_ == nullptr) {
    platform::showAlert(u"Please assign an \"Error container\" component to the \"FD Sniffer\"!");
    return false;
  }
  if (misc_ == nullptr) {
    errors_->set_LastErrorCode(kNoMisc);
    platform::showAlert(errors_->LastErrorMessage());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Data file

std::int32_t TFD_Sniffer::OpenOrCreate() {
  data_.lines.Clear();
  if (!checkComponents()) return -1;
  const std::u16string folder = common::TFDMisc::checkForPathDelimiter(dataFile_.Folder);
  dataFilePath_ = platform::toUtf8(folder + dataFile_.FileName + u".txt");
  if (dataFile_.FileFormat != TSnifferFileFormats::snif_TXT) return -1;
  if (regularFileExists(dataFilePath_)) return data_.load(dataFilePath_) ? 0 : kAccessDenied;
  // A new file; its folder is made first, so a data folder read from the settings works
  // without being made by hand.
  if (!common::TFDMisc::force_ThisFolder(folder)) return kAccessDenied;
  data_.encoding = TTextEncoding::Ansi;
  data_.lines.Add(kCreationLine + platform::dateTimeToStr(platform::localNow()));
  return data_.save(dataFilePath_) && regularFileExists(dataFilePath_) ? 0 : kAccessDenied;
}

std::u16string TFD_Sniffer::rowPrefix(bool toDevice) const {
  const TExternalLogInfo& info = rows_.ExternalInfo;
  if (!info.Active) return {};
  std::u16string prefix;
  if (info.AddDate || info.AddTime) {
    const platform::LocalDateTime now = platform::localNow();
    if (info.UseBrackets) prefix += u'[';
    if (info.AddDate) prefix += common::TFDMisc::Date_ToLogHeader(now);
    if (info.AddDate && info.AddTime) prefix += u' ';
    if (info.AddTime) prefix += common::TFDMisc::Time_ToLogHeader(now);
    if (info.UseBrackets) prefix += u']';
  }
  prefix += toDevice ? info.Marker_To : info.Marker_From;
  prefix += info.Delimiter;
  return prefix;
}

void TFD_Sniffer::applyRowLimit() {
  const TFileLimits& limit = rows_.Limitation;
  if (!limit.Active || data_.lines.Count() <= limit.Count) return;
  // The file keeps one line fewer than the limit, and never less than the row just added.
  const int keep = std::max(limit.Count - 1, 1);
  while (data_.lines.Count() > keep) data_.lines.Delete(0);
}

std::int32_t TFD_Sniffer::Log_This(bool toDevice, std::u16string_view target_Text) {
  if (!active_) return 0;
  std::int32_t result = -1;
  try {
    if (OpenOrCreate() != 0) {
      result = kAccessDenied;
    } else {
      data_.lines.Add(rowPrefix(toDevice) + std::u16string(target_Text));
      applyRowLimit();
      result = data_.save(dataFilePath_) ? 0 : kAccessDenied;
    }
  } catch (...) {
    result = -1;
  }
  // Each row reads and rewrites the whole file; nothing of it stays in memory.
  data_.lines.Clear();
  return result;
}

// ---------------------------------------------------------------------------------------
// Settings file

bool TFD_Sniffer::prepareSettingsFolder() {
  settings_.Folder = common::TFDMisc::checkForPathDelimiter(settings_.Folder);
  return common::TFDMisc::force_ThisFolder(settings_.Folder);
}

std::string TFD_Sniffer::settingsPath() const { return platform::toUtf8(settings_.Folder + settings_.FileName); }

std::int32_t TFD_Sniffer::Load_Settings() {
  if (!checkComponents()) return -1;
  if (!prepareSettingsFolder()) return kAccessDenied;
  try {
    const platform::IniFile ini(settingsPath());
    dataFile_.Folder = ini.ReadString(kSection, kFolderKey, kDefaultDataFolder);
    dataFile_.FileName = ini.ReadString(kSection, kNameKey, kDefaultDataName);
    dataFile_.FileFormat = formatOf(ini.ReadString(kSection, kFormatKey, u"TXT"));
    TFileLimits& limit = rows_.Limitation;
    limit.Count = static_cast<std::int32_t>(ini.ReadInteger(kSection, kLimitCountKey, 5000));
    limit.Active = ini.ReadBool(kSection, kLimitActiveKey, true);
    TExternalLogInfo& info = rows_.ExternalInfo;
    info.AddDate = ini.ReadBool(kSection, kAddDateKey, true);
    info.AddTime = ini.ReadBool(kSection, kAddTimeKey, true);
    info.UseBrackets = ini.ReadBool(kSection, kBracketsKey, true);
    info.Delimiter = ini.ReadString(kSection, kDelimiterKey, u" : ");
    info.Active = ini.ReadBool(kSection, kInfoActiveKey, true);
    info.Marker_To = ini.ReadString(kSection, kMarkerToKey, u" -> ");
    info.Marker_From = ini.ReadString(kSection, kMarkerFromKey, u" <- ");
  } catch (...) {
    return kAccessDenied;
  }
  return 0;
}

std::int32_t TFD_Sniffer::Save_Settings() {
  if (!checkComponents()) return -1;
  if (!prepareSettingsFolder()) return kAccessDenied;
  try {
    platform::IniFile ini(settingsPath());
    const TFileLimits& limit = rows_.Limitation;
    const TExternalLogInfo& info = rows_.ExternalInfo;
    ini.BeginUpdate();
    ini.WriteString(kSection, kFolderKey, profileValue(dataFile_.Folder));
    ini.WriteString(kSection, kNameKey, profileValue(dataFile_.FileName));
    ini.WriteString(kSection, kFormatKey, formatText(dataFile_.FileFormat));
    ini.WriteBool(kSection, kLimitActiveKey, limit.Active);
    ini.WriteInteger(kSection, kLimitCountKey, limit.Count);
    ini.WriteBool(kSection, kInfoActiveKey, info.Active);
    ini.WriteBool(kSection, kAddDateKey, info.AddDate);
    ini.WriteBool(kSection, kAddTimeKey, info.AddTime);
    ini.WriteBool(kSection, kBracketsKey, info.UseBrackets);
    ini.WriteString(kSection, kDelimiterKey, profileValue(info.Delimiter));
    ini.WriteString(kSection, kMarkerToKey, profileValue(info.Marker_To));
    ini.WriteString(kSection, kMarkerFromKey, profileValue(info.Marker_From));
    if (!ini.EndUpdate() || !regularFileExists(settingsPath())) return kAccessDenied;
  } catch (...) {
    return kAccessDenied;
  }
  return 0;
}

}  // namespace varnik::device
