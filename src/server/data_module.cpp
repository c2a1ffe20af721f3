#include "server/data_module.hpp"

#include <chrono>
#include <exception>
#include <filesystem>

#include "common/errors/log_settings.hpp"
#include "platform/alerts.hpp"
#include "platform/file_lock.hpp"
#include "platform/folders.hpp"
#include "platform/file_io.hpp"
#include "platform/ini_file.hpp"
#include "platform/text.hpp"

namespace varnik::server {

namespace {

namespace codes = common::result_codes;

using platform::Folders;
using platform::IniFile;
using S = TComServer_GlobalSettings;

constexpr std::u16string_view kSection = u"fbhZarn_COMServer";
constexpr std::u16string_view kBaseFolderName = u"ZER_UZE";
constexpr std::u16string_view kTrackingFolderName = u"VARNIK_Log";
constexpr std::u16string_view kSettingsAlert = u"The program can't create the setting folder - access is denied.";
constexpr std::u16string_view kTrackingAlert = u"The program can't create the tracking folder - access is denied.";

// The read-me of the base folder: fifteen lines, written once.
constexpr const char* kReadme[] = {
    "Hello,",
    "",
    "",
    "This folder keeps the settings of the VARNIK fiscal device engine.",
    "",
    "We use this folder to save settings, for some log files and so on.",
    "So... Please do not delete this folder if you use some of our fiscal devices.",
    "",
    "If you have some questions about the usage of the engine - please find me at some of these addresses:",
    "the support contact of your VARNIK supplier",
    "",
    "I'll be glad to help you.",
    "",
    "Best regards,",
    "the VARNIK team",
};

std::u16string documentsFolder() {
  return Folders::withDelimiter(Folders::userDir("DOCUMENTS").value_or(Folders::home().value_or(u"./")));
}

bool createFolder(const std::u16string& folder) {
  try {
    return Folders::forceDirectories(folder);
  } catch (...) {
    return false;
  }
}

// One row per key of the settings file, in the order in which the keys are written.
struct KeyRow {
  const char16_t* key;
  void (*save)(IniFile&, const S&);
  void (*load)(const IniFile&, S&);
};

#define VARNIK_BOOL_KEY(name, field, def)                                               \
  KeyRow {                                                                              \
    u"" name, [](IniFile& f, const S& s) { f.WriteBool(kSection, u"" name, s.field); }, \
        [](const IniFile& f, S& s) { s.field = f.ReadBool(kSection, u"" name, def); }   \
  }
#define VARNIK_INT_KEY(name, field, def)                                                                            \
  KeyRow {                                                                                                          \
    u"" name, [](IniFile& f, const S& s) { f.WriteInteger(kSection, u"" name, s.field); },                          \
        [](const IniFile& f, S& s) { s.field = static_cast<std::int32_t>(f.ReadInteger(kSection, u"" name, def)); } \
  }
#define VARNIK_TEXT_KEY(name, field, def)                                                 \
  KeyRow {                                                                                \
    u"" name, [](IniFile& f, const S& s) { f.WriteString(kSection, u"" name, s.field); }, \
        [](const IniFile& f, S& s) { s.field = f.ReadString(kSection, u"" name, def); }   \
  }

const KeyRow kKeys[] = {
    VARNIK_BOOL_KEY("Show_TrayIcon", Show_TrayIcon, true),
    VARNIK_BOOL_KEY("Tracking_Mode_Engaged", Tracking_Mode.Engaged, false),
    VARNIK_BOOL_KEY("Active_OnAfterScriptExecute", EventsMode.active_OnAfterScriptExecute, true),
    VARNIK_BOOL_KEY("Active_OnBeforeScriptExecute", EventsMode.active_OnBeforeScriptExecute, true),
    VARNIK_BOOL_KEY("Active_OnError", EventsMode.active_OnError, true),
    VARNIK_BOOL_KEY("Active_OnFirstProgress_Complete", EventsMode.active_OnFirstProgress_Complete, true),
    VARNIK_BOOL_KEY("Active_OnFirstProgress_Init", EventsMode.active_OnFirstProgress_Init, true),
    VARNIK_BOOL_KEY("Active_OnFirstProgress_Loop", EventsMode.active_OnFirstProgress_Loop, true),
    VARNIK_BOOL_KEY("Active_OnReceiveAnswer", EventsMode.active_OnReceiveAnswer, true),
    VARNIK_BOOL_KEY("Active_OnScriptRowExecute", EventsMode.active_OnScriptRowExecute, true),
    VARNIK_BOOL_KEY("Active_OnSecondProgress_Complete", EventsMode.active_OnSecondProgress_Complete, true),
    VARNIK_BOOL_KEY("Active_OnSecondProgress_Init", EventsMode.active_OnSecondProgress_Init, true),
    VARNIK_BOOL_KEY("Active_OnSecondProgress_Loop", EventsMode.active_OnSecondProgress_Loop, true),
    VARNIK_BOOL_KEY("Active_OnSendCommand", EventsMode.active_OnSendCommand, true),
    VARNIK_BOOL_KEY("Active_OnStatusChange", EventsMode.active_OnStatusChange, true),
    VARNIK_BOOL_KEY("Active_OnWait", EventsMode.active_OnWait, true),
    VARNIK_BOOL_KEY("Active_OnAfterCloseConnection", EventsMode.active_OnAfterCloseConnection, true),
    VARNIK_BOOL_KEY("Active_OnAfterOpenConnection", EventsMode.active_OnAfterOpenConnection, true),
    VARNIK_BOOL_KEY("Active_OnAfterSettingsChange", EventsMode.active_OnAfterSettingsChange, true),
    VARNIK_BOOL_KEY("RegisterActiveObject_OnStart", RegisterActiveObject_OnStart, false),
    VARNIK_BOOL_KEY("SaveSettings_AfterOpenConnection", SaveSettings_AfterOpenConnection, true),
    VARNIK_BOOL_KEY("CheckDeviceStatusOnCheckConnection", CheckDeviceStatusOnCheckConnection, true),
    // Written with the language in use; whatever the file holds, the texts stay English.
    {u"Language", [](IniFile& f, const S& s) { f.WriteInteger(kSection, u"Language", s.Errors_Language); },
     [](const IniFile& f, S& s) {
       f.ReadInteger(kSection, u"Language", 1);
       s.Errors_Language = 1;
     }},
    // 1 and 2 are written as they are, anything else as 0; only 2 loads as TCP/IP.
    {u"TransportProtocol",
     [](IniFile& f, const S& s) {
       const auto v = static_cast<std::int32_t>(s.TransportProtocol);
       f.WriteInteger(kSection, u"TransportProtocol", v == 1 || v == 2 ? v : 0);
     },
     [](const IniFile& f, S& s) {
       s.TransportProtocol = f.ReadInteger(kSection, u"TransportProtocol", 1) == 2 ? TTransportProtocol::ctc_TCPIP
                                                                                   : TTransportProtocol::ctc_RS232;
     }},
    VARNIK_TEXT_KEY("Tracking_Mode_Path", Tracking_Mode.Path, u"VARNIK_Log"),
    VARNIK_TEXT_KEY("Tracking_Mode_FileName", Tracking_Mode.FileName, u"varnik_Log.txt"),
    VARNIK_INT_KEY("Tracking_RowLimit", Tracking_Mode.RowLimit, 100),
    VARNIK_INT_KEY("TCPIP_Port", TCPIP_Port, 3999),
    VARNIK_TEXT_KEY("IPAddress", TCPIP_Address, u"127.0.0.1"),
    VARNIK_INT_KEY("ComPort", ComPort, 1),
    VARNIK_INT_KEY("BaudRate", BaudRate, 115200),
    // 1, 2 and 3 are models; anything else is written as 9 and loads as 0.
    {u"Model_Index",
     [](IniFile& f, const S& s) {
       const auto v = static_cast<std::int32_t>(s.Model_Index);
       f.WriteInteger(kSection, u"Model_Index", v >= 1 && v <= 3 ? v : 9);
     },
     [](const IniFile& f, S& s) {
       const std::int64_t v = f.ReadInteger(kSection, u"Model_Index", 1);
       s.Model_Index = v >= 1 && v <= 3 ? static_cast<TDeviceModel>(v) : TDeviceModel::mc_Unknown;
     }},
    {u"download_Path", [](IniFile& f, const S& s) { f.WriteString(kSection, u"download_Path", s.download_Path); },
     [](const IniFile& f, S& s) { s.download_Path = f.ReadString(kSection, u"download_Path", documentsFolder()); }},
    VARNIK_BOOL_KEY("TQ_AutoDelete_Active", TQ_AutoDelete_Active, true),
    VARNIK_INT_KEY("TQ_AutoDelete_GlobalThreshold", TQ_AutoDelete_GlobalThreshold, 1440),
    VARNIK_INT_KEY("TQ_AutoDelete_Threshold", TQ_AutoDelete_Threshold, 7),
    VARNIK_BOOL_KEY("TQ_LastErrors_Active", TQ_LastErrors_Active, true),
    VARNIK_INT_KEY("TQ_LastErrors_Limit", TQ_LastErrors_Limit, 200),
};

#undef VARNIK_BOOL_KEY
#undef VARNIK_INT_KEY
#undef VARNIK_TEXT_KEY

constexpr const char16_t* kSystemInfoKeys[] = {
    u"Folders.AppData",
    u"Folders.Common.AppData",
    u"Folders.Common.Desktop.Directory",
    u"Folders.Common.Favorites",
    u"Folders.Common.Files",
    u"Folders.Common.Programs",
    u"Folders.Common.Startmenu",
    u"Folders.Common.Startup",
    u"Folders.Cookies",
    u"Folders.Current",
    u"Folders.Desktop",
    u"Folders.Desktop.Directory",
    u"Folders.Favorites",
    u"Folders.Fonts",
    u"Folders.History",
    u"Folders.InternetCache",
    u"Folders.Nethood",
    u"Folders.Personal",
    u"Folders.Printhood",
    u"Folders.Profile",
    u"Folders.ProgramFiles",
    u"Folders.Recent",
    u"Folders.SendTo",
    u"Folders.StartMenu",
    u"Folders.Startup",
    u"Folders.System",
    u"Folders.Temp",
    u"Folders.Templates",
    u"Folders.Windows",
    u"Identification.DomainName",
    u"Identification.IPAddress",
    u"Identification.LocalComputerName",
    u"Identification.LocalUserName",
    u"Identification.LocalWorkgroup",
    u"OS.OSVersion",
    u"OS.Product.ID",
    u"OS.Product.Name",
    u"OS.Product.Type",
    u"OS.ServicePackVersion",
    u"OS.Version.Build",
    u"OS.Version.CSDString",
    u"OS.Version.Major",
    u"OS.Version.Minor",
    u"System.WorkArea.Bottom",
    u"System.WorkArea.Left",
    u"System.WorkArea.Right",
    u"System.WorkArea.Top",
    u"Memory.Free.PageFileMemory",
    u"Memory.Free.PhysicalMemory",
    u"Memory.Free.VirtualMemory",
    u"Memory.Swap.FileSize",
    u"Memory.Swap.FileUsage",
    u"Memory.Total.PageFileMemory",
    u"Memory.Total.PhysicalMemory",
    u"Memory.Total.VirtualMemory",
};
static_assert(std::size(kSystemInfoKeys) == 55);

}  // namespace

Tdm::Tdm() {
  // The design-time settings of the components.
  FiscalDevice1.set_Misc(&FDMisc1);
  FiscalDevice1.set_errContainer(&ErrContainer1);
  FiscalDevice1.TCPIP().set_Address(u"127.0.0.1");
  FiscalDevice1.TCPIP().set_exitByTime(true);
  device::TDeviceDependent& dd = FiscalDevice1.dd();
  dd.set_CodePage(1250);
  dd.TransportSupport().set_TCPIP(false);
  dd.i90().set_specialParam(u"#");
  device::TSalesLimitations& limits = dd.SalesLimitations();
  limits.set_maxNumberOfRowsPerSale(1000);
  limits.set_maxNumberOfSaleRowsPerSale(380);
  limits.set_maxNumberOfSalesPerZReport(-1);
  ScriptEngine1.set_currentIndex(-1);
  ScriptEngine1.set_stopOnError(true);
  ScriptEngine1.set_interruptExecution(false);
  ScriptEngine1.set_trimLine_BeforeExecution(true);
  ScriptEngine1.set_fiscalDevice(&FiscalDevice1);
  ScriptEngine1.set_misc(&FDMisc1);
  ScriptEngine1.set_eContainer(&ErrContainer1);
  TransactionQueue1.set_FiscalDevice(&FiscalDevice1);
  TransactionQueue1.set_Misc(&FDMisc2);
  TransactionQueue1.set_Errors(&ErrContainer2);
  TransactionQueue1.set_Sniffer(&FD_Sniffer1);
  FD_Sniffer1.Settings().FileName = u"SnifferSettings";
  FD_Sniffer1.Settings().FileFormat = device::TSnifferFileFormats::snif_INI;
  FD_Sniffer1.DataFile().FileName = u"Data";
  FD_Sniffer1.DataFile().FileFormat = device::TSnifferFileFormats::snif_TXT;
  FD_Sniffer1.set_Misc(&FDMisc2);
  FD_Sniffer1.set_Errors(&ErrContainer2);
  device::TExternalLogInfo& rows = FD_Sniffer1.RowsDescription().ExternalInfo;
  rows.Delimiter = u" : ";
  rows.Marker_To = u" -> ";
  rows.Marker_From = u" <- ";
  // The model components are linked to the device component when a model is chosen.
  DataModuleCreate();
}

Tdm::~Tdm() {
  try {
    DataModuleDestroy();
  } catch (const std::exception& e) {
    platform::showAlert(u"Tdm.DataModuleDestroy: " + platform::fromUtf8(e.what()));
  }
}

std::int32_t Tdm::err_Code() const {
  common::TErrContainer* c = FiscalDevice1.errContainer();
  return c != nullptr ? c->LastErrorCode() : 0;
}

void Tdm::set_err_Code(std::int32_t value) {
  if (common::TErrContainer* c = FiscalDevice1.errContainer()) c->set_LastErrorCode(value);
}

void Tdm::DataModuleCreate() {
  fill_SystemInfoKeys();
  // Whatever the steps below reach, the object starts with nothing changed.
  struct Baseline {
    Tdm& dm;
    ~Baseline() { dm.inFile_ = keyTexts(dm.settings_); }
  } baseline{*this};
  set_err_Code(set_DefaultSettings());
  if (err_Code() != 0) return;
  if (!std::filesystem::exists(settingsFilePath())) {
    set_err_Code(save_Settings());
    if (err_Code() != 0) return;
  }
  set_err_Code(load_Settings());
}

void Tdm::DataModuleDestroy() {
  systemInfo_.Clear();
  const device::TCommunicationType type = FiscalDevice1.CommunicationType();
  if (type == device::TCommunicationType::ct_RS232 && FiscalDevice1.RS232().Active())
    FiscalDevice1.RS232().closeConnection();
  else if (type == device::TCommunicationType::ct_TCPIP && FiscalDevice1.TCPIP().Active())
    FiscalDevice1.TCPIP().closeConnection();
  save_ChangedSettings();
}

std::u16string Tdm::baseFolder() {
  const std::u16string common = Folders::withDelimiter(Folders::commonAppData().value_or(u"./"));
  return common + std::u16string(kBaseFolderName) + u"/";
}

std::string Tdm::settingsFilePath() const { return platform::toUtf8(settings_.ini_Path + settings_.ini_File); }

std::size_t Tdm::removeLeftoverTemporaryFiles() {
  constexpr std::chrono::minutes kInUse{1};
  const std::u16string base = baseFolder();
  std::size_t removed = platform::removeStaleTemporaryFiles(platform::toUtf8(base), kInUse, true);
  removed += platform::removeStaleTemporaryFiles(platform::toUtf8(common::projectLogFolder()), kInUse, true);
  // The tracking folder may be a folder of the user's: only the log's own temporary files.
  const IniFile ini(platform::toUtf8(base) + "Settings/settings.ini");
  const std::string folder = platform::toUtf8(ini.ReadString(kSection, u"Tracking_Mode_Path", kTrackingFolderName));
  const std::string file = platform::toUtf8(ini.ReadString(kSection, u"Tracking_Mode_FileName", u"varnik_Log.txt"));
  if (!file.empty()) removed += platform::removeStaleTemporaryFiles(folder, kInUse, false, file);
  return removed;
}

void Tdm::calculate_ZarnPatch(std::u16string& folder) {
  folder = baseFolder();
  set_err_Code(codes::kFolderAccess);
  if (!Folders::forceDirectories(folder)) throw std::runtime_error("cannot create " + platform::toUtf8(folder));
  const std::string readme = platform::toUtf8(folder) + "Readme.txt";
  if (!std::filesystem::exists(readme)) {
    std::string text;
    for (const char* line : kReadme) {
      text += line;
      text += "\r\n";
    }
    if (!platform::writeFileAtomically(readme, text)) throw std::runtime_error("cannot write " + readme);
  }
  set_err_Code(0);
}

std::int32_t Tdm::set_DefaultSettings() {
  try {
    S& s = settings_;
    s.Show_TrayIcon = true;
    s.Tracking_Mode.Engaged = false;
    s.Tracking_Mode.Path = baseFolder() + std::u16string(kTrackingFolderName) + u"/";
    s.Tracking_Mode.FileName = u"varnik_Log.txt";
    s.Tracking_Mode.RowLimit = 100;
    s.EventsMode = TEventsMode{};
    s.RegisterActiveObject_OnStart = false;
    s.SaveSettings_AfterOpenConnection = true;
    s.CheckDeviceStatusOnCheckConnection = true;
    s.TQ_AutoDelete_Active = true;
    s.TQ_AutoDelete_GlobalThreshold = 1440;
    s.TQ_AutoDelete_Threshold = 7;
    s.TQ_LastErrors_Active = true;
    s.TQ_LastErrors_Limit = 200;
    s.TQ_StopOnError = true;
    s.Errors_Language = 1;
    s.TransportProtocol = TTransportProtocol::ctc_RS232;
    s.TCPIP_Port = 3999;
    s.TCPIP_Address = u"127.0.0.1";
    s.ComPort = 1;
    s.BaudRate = 115200;
    s.Model_Index = TDeviceModel::mc_KT_810X;
    s.download_Path = documentsFolder();
    set_DM_Language(common::TErrorLanguages::English);
    s.Connected = TConnectedValues{};
    s.ini_File = u"settings.ini";
    s.Model.Country_Code = 22;
    std::int32_t result = create_SettingsFolder();
    if (result == 0) result = create_TrackingFolder();
    if (result != 0) set_err_Code(result);
    return result;
  } catch (...) {
    return codes::kGeneral;
  }
}

std::int32_t Tdm::create_SettingsFolder() {
  try {
    calculate_ZarnPatch(settings_.ini_Path);
  } catch (...) {
    FDMisc1.show_MyAlert(kSettingsAlert);
    return codes::kFolderAccess;
  }
  try {
    settings_.ini_Path += u"Settings/";
    if (!createFolder(settings_.ini_Path)) {
      FDMisc1.show_MyAlert(kSettingsAlert);
      return codes::kFolderAccess;
    }
    return 0;
  } catch (...) {
    return codes::kFolderAccess;
  }
}

std::int32_t Tdm::create_TrackingFolder() {
  try {
    calculate_ZarnPatch(settings_.Tracking_Mode.Path);
    if (!createFolder(settings_.ini_Path)) {
      FDMisc1.show_MyAlert(kSettingsAlert);
      return codes::kFolderAccess;
    }
    settings_.Tracking_Mode.Path += std::u16string(kTrackingFolderName) + u"/";
    if (!createFolder(settings_.Tracking_Mode.Path)) {
      FDMisc1.show_MyAlert(kTrackingAlert);
      return codes::kFolderAccess;
    }
    return 0;
  } catch (...) {
    return codes::kFolderAccess;
  }
}

std::int32_t Tdm::load_Settings() {
  std::int32_t result = codes::kFileAccessDenied;
  try {
    const std::string path = settingsFilePath();
    const auto fileLock = platform::lockFile(path);
    const IniFile ini(path);
    for (const KeyRow& row : kKeys) row.load(ini, settings_);
    set_DM_Language(common::TErrorLanguages::English);
    inFile_ = keyTexts(settings_);
    result = 0;
  } catch (...) {
    result = codes::kGeneral;
  }
  if (result != 0) set_err_Code(result);
  return result;
}

std::int32_t Tdm::save_Settings() {
  std::int32_t result = codes::kFileAccessDenied;
  try {
    // Read afresh under the file's lock, so that keys and sections this module does not know,
    // and the writes of other objects to them, survive; the keys of the table are this
    // module's own and the last writer wins. One atomic write replaces the file.
    const std::string path = settingsFilePath();
    const auto fileLock = platform::lockFile(path);
    IniFile ini(path);
    ini.BeginUpdate();
    for (const KeyRow& row : kKeys) row.save(ini, settings_);
    result = ini.EndUpdate() ? 0 : codes::kGeneral;
    if (result == 0) inFile_ = keyTexts(settings_);
  } catch (...) {
    result = codes::kGeneral;
  }
  if (result != 0) set_err_Code(result);
  return result;
}

std::vector<std::u16string> Tdm::keyTexts(const S& s) {
  // The rows' own writers into a file that is never saved (no path, held in an update).
  IniFile scratch("");
  scratch.BeginUpdate();
  std::vector<std::u16string> texts;
  for (const KeyRow& row : kKeys) {
    row.save(scratch, s);
    texts.push_back(scratch.ReadString(kSection, row.key, u""));
  }
  return texts;
}

std::int32_t Tdm::save_ChangedSettings() {
  try {
    const std::vector<std::u16string> now = keyTexts(settings_);
    std::vector<const KeyRow*> changed;
    for (std::size_t i = 0; i < now.size(); ++i)
      if (i >= inFile_.size() || now[i] != inFile_[i]) changed.push_back(&kKeys[i]);
    if (changed.empty()) return 0;
    const std::string path = settingsFilePath();
    const auto fileLock = platform::lockFile(path);
    IniFile ini(path);
    ini.BeginUpdate();
    for (const KeyRow* row : changed) row->save(ini, settings_);
    if (!ini.EndUpdate()) return codes::kGeneral;
    inFile_ = now;
    return 0;
  } catch (...) {
    return codes::kGeneral;
  }
}

void Tdm::set_DM_Language(common::TErrorLanguages language) {
  ErrContainer1.set_Language(language);
  FiscalDevice1.lowLevel().statusBytes().set_Language(language);
  if (common::TErrContainer* c = FiscalDevice1.errContainer()) c->set_Language(language);
}

void Tdm::fill_SystemInfoKeys() {
  systemInfo_.Clear();
  for (const char16_t* key : kSystemInfoKeys) systemInfo_.Add(key);
}

}  // namespace varnik::server
