// The events of VARNIK_FBH21 as the device component and the script engine give rise to
// them, the error report of the command members and the tracking log.
#include "common/errors/result_codes.hpp"
#include "common/utility/guarded.hpp"
#include "platform/text.hpp"
#include "server/fbh21_tracking_log.hpp"
#include "server/varnik_fbh21.hpp"

namespace varnik::server {

namespace automation = platform::automation;

namespace codes = common::result_codes;

bool TVARNIK_FBH21::heard(bool on) const { return on && host().hasSinks(); }

void TVARNIK_FBH21::fireIf(bool on, std::string_view event, std::vector<automation::Value> args) {
  if (heard(on)) fire(event, std::move(args));
}

void TVARNIK_FBH21::attachHandlers() {
  device::TFiscalDevice& d = dm_->FiscalDevice1;
  const auto traffic = [this](bool request) {
    return [this, request](device::TFiscalDevice*, bool, std::int64_t, const std::u16string& repeatIndex,
                           const std::u16string& hexHeader, const std::u16string& hexData,
                           const std::u16string& hexFooter, const std::u16string& textValue,
                           const std::u16string& dateTime, const std::u16string& command) {
      onSendOrReceive(request, {repeatIndex, hexHeader, hexData, hexFooter, textValue, dateTime, command});
    };
  };
  d.OnSendCommand = traffic(true);
  d.OnReceiveAnswer = traffic(false);
  // The frames' texts are made only for a sink of the traffic events or the tracking log.
  d.TrafficWanted = [this] {
    const TComServer_GlobalSettings& s = dm_->settings();
    return fLogIsPossible &&
           (s.Tracking_Mode.Engaged || heard(s.EventsMode.active_OnSendCommand || s.EventsMode.active_OnReceiveAnswer));
  };
  d.OnWait = [this](device::TFiscalDevice*, std::uint8_t waitMessage) {
    const TComServer_GlobalSettings& s = dm_->settings();
    fireIf(s.EventsMode.active_OnWait && s.Connected.toDevice, "OnWait", {waitMessage});
  };
  d.OnStatusChange = [this](device::TFiscalDevice*) {
    fireIf(dm_->settings().EventsMode.active_OnStatusChange, "OnStatusChange");
  };
  device::TScriptEngine& engine = dm_->ScriptEngine1;
  engine.OnBeforeScryptExecute = [this](device::TScriptEngine*, std::int32_t, std::int32_t, const std::u16string&) {
    fireIf(dm_->settings().EventsMode.active_OnBeforeScriptExecute, "OnBeforeScriptExecute");
  };
  engine.OnScriptRowExecute = [this](device::TScriptEngine*, std::int32_t row_Index, std::int32_t error_Code,
                                     const std::u16string& input_Value, const std::u16string& output_Value) {
    const TComServer_GlobalSettings& s = dm_->settings();
    if (heard(s.EventsMode.active_OnScriptRowExecute && s.Connected.toDevice && fLogIsPossible))
      fire("OnScriptRowExecute", {row_Index, error_Code, input_Value, output_Value});
  };
  engine.OnAfterScryptExecute = [this](device::TScriptEngine*, bool, std::int32_t, const std::u16string&) {
    fireIf(dm_->settings().EventsMode.active_OnAfterScriptExecute, "OnAfterScriptExecute");
  };
}

void TVARNIK_FBH21::onSendOrReceive(bool request, const Frame& f) {
  // The commands that open the connection pass unseen.
  if (!fLogIsPossible) return;
  const TEventsMode& e = dm_->settings().EventsMode;
  if (heard(request ? e.active_OnSendCommand : e.active_OnReceiveAnswer)) {
    fire(request ? "OnSendCommand" : "OnReceiveAnswer",
         {f.command, f.dateTime, f.repeatIndex, f.hexHeader, f.hexData, f.hexFooter, f.textValue});
  }
  if (dm_->settings().Tracking_Mode.Engaged)
    log_Tracking(trafficEntry(request, f.dateTime, f.repeatIndex, f.command, f.hexHeader, f.hexData, f.hexFooter));
}

void TVARNIK_FBH21::report_Error(std::int32_t code, std::u16string_view message) {
  if (!fLogIsPossible || !fSendOnError || !dm_) return;
  const TComServer_GlobalSettings& s = dm_->settings();
  if (heard(s.EventsMode.active_OnError)) fire("OnError", {code, std::u16string(common::detail::trim(message))});
  if (!s.Tracking_Mode.Engaged || !s.Connected.toDevice) return;
  log_Tracking(errorEntry(code, message));
  const std::u16string status = statusEntry(dm_->FiscalDevice1.lowLevel());
  if (!status.empty()) log_Tracking(status);
}

void TVARNIK_FBH21::textCut(std::int32_t code) {
  if (!dm_) return;
  fireIf(dm_->settings().EventsMode.active_OnError, "OnError",
         {code, errors().get_ErrorMessageByCode(code) +
                    u" A text cannot carry U+0000 over the bus: the text was cut at its first U+0000."});
}

void TVARNIK_FBH21::log_Tracking(std::u16string_view entry) {
  if (!dm_) return;
  const TTrackingMode& t = dm_->settings().Tracking_Mode;
  std::string failure;
  if (server::log_Tracking({t.Engaged, t.Path, t.FileName, t.RowLimit, dm_->FiscalDevice1.dd().CodePage()}, entry,
                           &failure) ||
      failure.empty())
    return;
  // The command the entry records has run: its result and the last error stay, the lost
  // entry is told.
  fireIf(dm_->settings().EventsMode.active_OnError, "OnError",
         {codes::kFileNotSaved,
          errors().get_ErrorMessageByCode(codes::kFileNotSaved) + u": " + platform::fromUtf8(failure)});
}

}  // namespace varnik::server
