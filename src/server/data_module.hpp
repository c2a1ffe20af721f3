// The data module of one VARNIK_FBH21 object: the device engine's components wired together
// (the device component with its connectors, the script engine, the transaction queue, the file
// sniffer, the three model components, the utility components, the error containers)
// and the server's settings record with its file "settings.ini". Every object has its own data
// module and its own copy of the settings, loaded from the one file; a saving member writes
// the whole record (the last writer wins). A data module lives on its object's apartment and
// is destroyed with the object, which closes its port and writes only the keys its object
// changed since the file was last read or saved, so other objects' saved values survive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/errors/result_codes.hpp"
#include "common/errors/err_container.hpp"
#include "common/utility/fd_misc.hpp"
#include "device/core/fiscal_device.hpp"
#include "device/models/fba_model.hpp"
#include "device/queue/transaction_queue.hpp"
#include "device/script/script_engine.hpp"
#include "device/sniffers/fd_sniffer.hpp"
#include "platform/component.hpp"
#include "platform/string_list.hpp"

namespace varnik::server {

enum class TTransportProtocol : std::int32_t { ctc_Unknown = 0, ctc_RS232 = 1, ctc_TCPIP = 2 };
enum class TDeviceModel : std::int32_t { mc_Unknown = 0, mc_MR_230X = 1, mc_KT_420X = 2, mc_KT_810X = 3 };

struct TTrackingMode {
  std::u16string Path;  // folder with a trailing "/"
  std::u16string FileName;
  std::int32_t RowLimit = 0;
  bool Engaged = false;
};

// The 17 event switches, in the record's order.
struct TEventsMode {
  bool active_OnAfterScriptExecute = true;
  bool active_OnBeforeScriptExecute = true;
  bool active_OnError = true;
  bool active_OnFirstProgress_Complete = true;
  bool active_OnFirstProgress_Init = true;
  bool active_OnFirstProgress_Loop = true;
  bool active_OnReceiveAnswer = true;
  bool active_OnScriptRowExecute = true;
  bool active_OnSecondProgress_Complete = true;
  bool active_OnSecondProgress_Init = true;
  bool active_OnSecondProgress_Loop = true;
  bool active_OnSendCommand = true;
  bool active_OnStatusChange = true;
  bool active_OnWait = true;
  bool active_OnAfterCloseConnection = true;
  bool active_OnAfterOpenConnection = true;
  bool active_OnAfterSettingsChange = true;
};

struct TConnectedValues {
  bool toDevice = false;
  bool toLAN = false;
};

struct TFNumbers {
  std::u16string Serial, FM, TAX;
};

struct TModelValues {
  std::u16string FwRev, FwDate, FwTime, Checksum, Sw, DevType, DevName;
  std::int32_t Country_Code = 0;
  std::u16string Country_Name;
  TFNumbers Numbers;
  std::u16string HardwareVer, BootloaderVer;
};

struct TComServer_GlobalSettings {
  std::u16string download_Path;
  std::u16string ini_Path;  // the settings folder, with a trailing "/"
  std::u16string ini_File;  // "settings.ini"
  bool Show_TrayIcon = true;
  TTrackingMode Tracking_Mode;
  TEventsMode EventsMode;
  std::int32_t Errors_Language = 1;
  TConnectedValues Connected;
  TModelValues Model;
  TTransportProtocol TransportProtocol = TTransportProtocol::ctc_RS232;
  std::int32_t TCPIP_Port = 0;
  std::u16string TCPIP_Address;
  std::int32_t ComPort = 0;
  std::int32_t BaudRate = 0;
  TDeviceModel Model_Index = TDeviceModel::mc_Unknown;
  bool RegisterActiveObject_OnStart = false;
  bool SaveSettings_AfterOpenConnection = true;
  bool CheckDeviceStatusOnCheckConnection = true;
  bool TQ_AutoDelete_Active = true;
  std::int32_t TQ_AutoDelete_GlobalThreshold = 0;
  std::int32_t TQ_AutoDelete_Threshold = 0;
  bool TQ_LastErrors_Active = true;
  std::int32_t TQ_LastErrors_Limit = 0;
  bool TQ_StopOnError = true;
};

class Tdm : public platform::Component {
 public:
  // Runs the creation handler: defaults, folders, and the settings file loaded (written first
  // when missing).
  Tdm();
  // The destruction handler: closes an open port and saves the keys its object changed.
  ~Tdm() override;

  common::TFDMisc FDMisc1{this};
  common::TErrContainer ErrContainer1{this};
  device::TScriptEngine ScriptEngine1{this};
  device::TFiscalDevice FiscalDevice1{this};
  device::TTransactionQueue TransactionQueue1{this};
  common::TErrContainer ErrContainer2{this};
  common::TFDMisc FDMisc2{this};
  device::TFD_Sniffer FD_Sniffer1{this};
  device::TFBA_KT810X KT_810X{this};
  device::TFBA_MR230X MR_230X{this};
  device::TFBA_KT420X KT_420X{this};

  TComServer_GlobalSettings& settings() { return settings_; }
  const TComServer_GlobalSettings& settings() const { return settings_; }
  const platform::StringList& systemInfo() const { return systemInfo_; }

  // The last error code of the device component's error container; writing it looks the
  // message up as well.
  std::int32_t err_Code() const;
  void set_err_Code(std::int32_t value);

  void calculate_ZarnPatch(std::u16string& folder);
  std::int32_t set_DefaultSettings();
  std::int32_t load_Settings();
  std::int32_t save_Settings();
  // Writes only the keys whose values differ from those last loaded or saved: the file is
  // read afresh, those keys changed and the file written under its lock; nothing is written
  // when nothing changed. 0, or -1 when the file cannot be written.
  std::int32_t save_ChangedSettings();
  void set_DM_Language(common::TErrorLanguages language);
  std::int32_t create_SettingsFolder();
  std::int32_t create_TrackingFolder();
  void fill_SystemInfoKeys();

  // The settings file: settings folder + settings file name (UTF-8).
  std::string settingsFilePath() const;

  // At start: removes what atomic writes of a server killed mid-write left, older than a
  // minute, in the server's own folders: the base folder with its sub-folders, the program's
  // log folder with its sub-folders, and, in the tracking folder the settings file names, the
  // tracking log's own temporary files. The number removed.
  static std::size_t removeLeftoverTemporaryFiles();

 private:
  void DataModuleCreate();
  void DataModuleDestroy();
  // The base folder path, without creating it.
  static std::u16string baseFolder();

  // The file's text of every key of the record, in the order of the keys.
  static std::vector<std::u16string> keyTexts(const TComServer_GlobalSettings& s);

  TComServer_GlobalSettings settings_;
  // keyTexts of the record as last loaded from or saved to the file.
  std::vector<std::u16string> inFile_;
  platform::StringList systemInfo_;
};

}  // namespace varnik::server
