// The device component: links, owned parts, the guard and the operation frame, status bits
// and the status check, one device command (customCommand) and the reading of the device
// information when a connection opens. The frame protocol is in protocol.cpp, the raw
// pass-through operations in raw_passthrough.cpp, the command table in command_table.cpp.
#include "device/core/fiscal_device.hpp"

#include <cstring>
#include <exception>
#include <optional>
#include <vector>

#include "common/errors/err_container.hpp"
#include "common/utility/fd_misc.hpp"
#include "device/description/pcr.hpp"
#include "device/description/value_text.hpp"
#include "platform/alerts.hpp"
#include "platform/text.hpp"

namespace varnik::device {

using namespace common::result_codes;
using common::TFDMisc;

TFiscalDevice::TFiscalDevice(platform::Component* owner)
    : platform::Component(owner),
      fRS232(std::make_unique<TRS232Connector>(this, owner)),
      fTCPIP(std::make_unique<TTCPIPConnector>(this, owner)),
      fdd(std::make_unique<TDeviceDependent>(this)),
      fOPOS(std::make_unique<TROPOS>(this)) {
  fRS232->serialPort().setCancelSignal(&fEnding);
  fTCPIP->client().setCancelSignal(&fEnding);
}

TFiscalDevice::~TFiscalDevice() {
  // What went over the wire does not outlive the component.
  std::memset(fMessage.data(), 0, fMessage.size());
  std::memset(fAnswer.data(), 0, fAnswer.size());
  set_Misc(nullptr);
  set_errContainer(nullptr);
  // The connectors go first: they may still talk to the device while they close.
  fRS232.reset();
  fTCPIP.reset();
  fdd.reset();
  fOPOS.reset();
}

void TFiscalDevice::set_Misc(common::TFDMisc* value) { platform::setComponentLink(this, fMisc, value); }

void TFiscalDevice::set_errContainer(common::TErrContainer* value) {
  platform::setComponentLink(this, fErrContainer, value);
}

void TFiscalDevice::notification(platform::Component* component, platform::Operation operation) {
  platform::Component::notification(component, operation);
  if (operation != platform::Operation::Remove) return;
  if (component == static_cast<platform::Component*>(fMisc)) fMisc = nullptr;
  if (component == static_cast<platform::Component*>(fErrContainer)) fErrContainer = nullptr;
}

void TFiscalDevice::set_CommunicationType(TCommunicationType value) {
  fCommunicationType = value == TCommunicationType::ct_RS232 || value == TCommunicationType::ct_TCPIP
                           ? value
                           : TCommunicationType::ct_Unknown;
}

void TFiscalDevice::set_ErrorStyle(TErrorStyle value) {
  if (value == TErrorStyle::errorCode || value == TErrorStyle::pfStyle) fErrorStyle = value;
}

bool TFiscalDevice::set_PacketFormat(TPacketFormat packetFormat) {
  if (!guard()) return false;
  try {
    TLowLevel& ll = fdd->LowLevel();
    ll.set_fileFormat(TStatusFileFormats::sft_INI);
    ll.set_descriptionsFolder(u"");
    ll.set_sBytesStatusPacketFormat(packetFormat);
    ll.init_Statuses();
    return true;
  } catch (...) {
    return false;
  }
}

// ---------------------------------------------------------------------------------------
// Guard and operations

bool TFiscalDevice::guard() {
  if (fErrContainer == nullptr) {
    platform::showAlert(u"Error container component not assigned. Please assign this component!");
    return false;
  }
  if (fMisc == nullptr) {
    fErrContainer->set_LastErrorCode(kNoMisc);
    platform::showAlert(fErrContainer->LastErrorMessage());
    return false;
  }
  return true;
}

bool TFiscalDevice::refuseNested() {
  if (fOperationDepth == 0 || fNestedAllowed) return false;
  // A handler of one of the component's own events, running inside an exchange: sending
  // now would overwrite the request and answer of the exchange under way.
  fErrContainer->set_LastErrorCode(kBusy);
  return true;
}

bool TFiscalDevice::finishOperation(bool success) {
  std::int32_t code = lastCode();
  if (!success && code == 0) code = kGeneral;
  if (fOperationDepth > 1) {
    storeCode(code);  // part of the operation around it, which reports for both
  } else if (code != 0) {
    fErrContainer->set_LastErrorCode(code);
  }
  return success;
}

void TFiscalDevice::noteException(const char* what) {
  fLastErrorMessage += u"\r\n";
  fLastErrorMessage += platform::fromUtf8(what);
  storeCode(kGeneral);
}

TConnector* TFiscalDevice::activeConnector() {
  switch (fCommunicationType) {
    case TCommunicationType::ct_RS232:
      return fRS232.get();
    case TCommunicationType::ct_TCPIP:
      return fTCPIP.get();
    default:
      return nullptr;
  }
}

TSniffer* TFiscalDevice::activeSniffer() {
  TConnector* c = activeConnector();
  return c != nullptr && c->Sniffer().Active() ? &c->Sniffer() : nullptr;
}

std::int32_t TFiscalDevice::lastCode() const { return fErrContainer->LastErrorCode(); }

void TFiscalDevice::storeCode(std::int32_t code) {
  // The text of an unchanged code is already there; skipping the look-up keeps the byte
  // reader's steps cheap.
  if (fErrContainer->LastErrorCode() != code) fErrContainer->store_LastErrorCode(code);
}

// ---------------------------------------------------------------------------------------
// Status bits

void TFiscalDevice::clearStatusBits() {
  TLowLevel& ll = fdd->LowLevel();
  const int n = ll.statusBytesCount();
  for (int i = 0; i < n; ++i)
    for (int bit = 0; bit < kStatusBits; ++bit)
      if (ll.get_sBytesState(i, bit)) ll.set_sBytesState(i, bit, false);
}

void TFiscalDevice::calculate_StatusBits() {
  try {
    TLowLevel& ll = fdd->LowLevel();
    const int n = ll.statusBytesCount();
    for (int i = 0; i < n; ++i) {
      const std::uint8_t value = fStatusBytes[std::size_t(i)];
      ll.statusBytes().Byte(i)->set_Value(value);
      for (int bit = kStatusBits - 1; bit >= 0; --bit)
        if ((value >> bit) & 1) ll.set_sBytesState(i, bit, true);
    }
  } catch (const std::exception& e) {
    if (fErrContainer != nullptr) storeCode(kGeneral);
    if (TConnector* c = activeConnector())
      c->Sniffer().logThis(u"TFiscalDevice.calculate_StatusBits: " + platform::fromUtf8(e.what()), true);
  }
  fireStatusChange();
}

bool TFiscalDevice::check_DeviceForStatusErrors() {
  if (!guard()) return false;
  storeCode(0);
  fErrorInStatuses = false;
  try {
    const TLowLevel& ll = fdd->LowLevel();
    const TErrorChecking level = ll.errorCheckType();
    const int n = ll.statusBytesCount();
    for (int i = 0; i < n; ++i) {
      for (int bit = kStatusBits - 1; bit >= 0; --bit) {
        if (!ll.get_sBytesState(i, bit) || !ll.get_sBytesCheckingFor(i, bit, level)) continue;
        if (!fErrorInStatuses) {
          storeCode(kStatusError);
          fLastErrorMessage += u"\r\n";
          fErrorInStatuses = true;
        }
        // Every error bit is named, the first one included.
        fLastErrorMessage += ll.get_sBytesDescription(i, bit);
        fLastErrorMessage += u"\r\n";
      }
    }
  } catch (const std::exception& e) {
    storeCode(kGeneral);
    fLastErrorMessage += u"\r\nTFiscalDevice.check_DeviceForStatusErrors: ";
    fLastErrorMessage += platform::fromUtf8(e.what());
  }
  return lastCode() != 0;
}

void TFiscalDevice::fireWait(std::uint8_t b) {
  if (OnWait && activeSniffer() != nullptr) callHandler([&] { OnWait(this, b); });
}

void TFiscalDevice::fireStatusChange() {
  if (OnStatusChange && activeSniffer() != nullptr) callHandler([&] { OnStatusChange(this); });
}

// ---------------------------------------------------------------------------------------
// One device command

namespace {

// Separators added for one command and taken out again when it ends.
class TemporaryDelimiters {
 public:
  explicit TemporaryDelimiters(platform::StringList& list) : list_(list) {}
  ~TemporaryDelimiters() {
    for (const std::u16string& d : added_) {
      const int i = list_.IndexOf(d);
      if (i >= 0) list_.Delete(i);
    }
  }
  TemporaryDelimiters(const TemporaryDelimiters&) = delete;
  TemporaryDelimiters& operator=(const TemporaryDelimiters&) = delete;

  // Only a separator that is not there yet is added, and only such a one is removed.
  void add(std::u16string_view d) {
    if (list_.contains(d)) return;
    list_.Add(d);
    added_.emplace_back(d);
  }

 private:
  platform::StringList& list_;
  std::vector<std::u16string> added_;
};

bool holdsTab(std::u16string_view text) { return text.find(u'\t') != std::u16string_view::npos; }

}  // namespace

bool TFiscalDevice::customCommand(std::uint16_t CommandValue, const std::u16string& inputText,
                                  std::u16string& outputText) {
  return runOperation([&] {
    fLastErrorMessage.clear();
    if (fFirstCommand) {
      if (!exchangeCommand(kStatusCommand, {})) return false;
      fFirstCommand = false;
    }
    TemporaryDelimiters delimiters(delimitersList);
    if (hostPacketFormat() == TPacketFormat::protocol_Type2 && CommandValue == kInfoCommand && !holdsTab(inputText)) {
      delimiters.add(u",");
      delimiters.add(u" ");
    }
    bool result = false;
    try {
      result = exchangeCommand(CommandValue, inputBytes(inputText));
    } catch (const std::exception& e) {
      noteException(e.what());
      result = false;
    }
    // Set whatever the exchange did.
    outputText = outputWithCustomCodePage();
    if (lastCode() == kTimeOut) {
      answerFieldsList.Clear();  // no answer: no fields of an earlier one either
      return result;
    }
    checkAnswerFields(CommandValue, inputText, outputText, result);
    return result;
  });
}

std::string TFiscalDevice::inputBytes(std::u16string_view inputText) const {
  if (!fdd->CustomCodePage()) return TFDMisc::convert_String_ToAnsiString(inputText, codePage());
  // The custom code page: its letters mapped first, then the client's escapes expanded.
  const std::u16string mapped = convert_ToCCP16(inputText, fdd->CustomCodePageCode());
  return TFDMisc::convert_String_ToAnsiString(TFDMisc::prepare_InputForSpecialSymbols(mapped), codePage());
}

std::u16string TFiscalDevice::text_Output() {
  if (!guard()) return {};
  return TFDMisc::convert_AnsiString_ToWideString(fAnsiTextOutput, codePage());
}

std::u16string TFiscalDevice::outputWithCustomCodePage() const {
  std::u16string text = TFDMisc::convert_AnsiString_ToWideString(fAnsiTextOutput, codePage());
  if (fdd->CustomCodePage()) text = convert_FromCCP16(text, fdd->CustomCodePageCode());
  return text;
}

// With the second packet format the answer's first field is the device's error code. It is
// read as such only after a successful exchange; after a failed one it may replace the
// failure's code only when it names an error of its own (non-zero).
void TFiscalDevice::checkAnswerFields(std::uint16_t command, std::u16string_view inputText, std::u16string_view output,
                                      bool& result) {
  if (fMisc == nullptr) return;
  const int count = TFDMisc::fillAnswerList(output, &delimitersList, &answerFieldsList);
  if (hostPacketFormat() != TPacketFormat::protocol_Type2) return;
  if (count <= 0) {
    if (result) storeCode(kOutputMissing);
    return;
  }
  // The device information asked for without a TAB answers without an error code.
  if (command == kInfoCommand && !holdsTab(inputText)) return;
  const std::optional<std::int32_t> deviceCode = parseInt32(answerFieldsList[0]);
  if (result) {
    storeCode(deviceCode ? *deviceCode : kOutputNotInteger);
  } else if (deviceCode && *deviceCode != 0) {
    storeCode(*deviceCode);
  }
}

// ---------------------------------------------------------------------------------------
// The device information read when a connection opens

struct TFiscalDevice::ExchangeSnapshot {
  struct SnifferTexts {
    THexPacket hexPacket;
    TSnifferValues values;
    TSnifferFull full;
    TSnifferByteCursor byteCursor;
  };
  std::string request;
  std::string answer;
  std::array<std::uint8_t, 8> statusBytes{};
  std::string ansiTextInput;
  std::string ansiTextOutput;
  std::u16string lastErrorMessage;
  bool errorInStatuses = false;
  TSniffer* sniffer = nullptr;
  bool trafficQuiet = false;
  TConnector* connector = nullptr;
  std::optional<SnifferTexts> snifferTexts;
  platform::StringList answerFields;
  platform::StringList delimiters;
};

TFiscalDevice::ExchangeSnapshot TFiscalDevice::takeSnapshot() {
  ExchangeSnapshot s;
  s.request.assign(requestFrame());
  s.answer.assign(answerBuffer());
  s.statusBytes = fStatusBytes;
  s.ansiTextInput = fAnsiTextInput;
  s.ansiTextOutput = fAnsiTextOutput;
  s.lastErrorMessage = fLastErrorMessage;
  s.errorInStatuses = fErrorInStatuses;
  s.sniffer = fSniffer;
  s.trafficQuiet = fTrafficQuiet;
  s.connector = activeConnector();
  if (s.connector != nullptr) {
    TSniffer& sn = s.connector->Sniffer();
    s.snifferTexts = ExchangeSnapshot::SnifferTexts{sn.hexPacket, sn.values, sn.full, sn.byteCursor};
  }
  s.answerFields = answerFieldsList;
  s.delimiters = delimitersList;
  return s;
}

void TFiscalDevice::restoreSnapshot(ExchangeSnapshot& s) {
  // Both buffers keep their rule: every byte behind the used part is 0.
  std::memset(fMessage.data(), 0, fMessage_Position);
  std::memcpy(fMessage.data(), s.request.data(), s.request.size());
  fMessage_Position = static_cast<std::uint32_t>(s.request.size());
  std::memset(fAnswer.data(), 0, fAnswer_Position);
  std::memcpy(fAnswer.data(), s.answer.data(), s.answer.size());
  fAnswer_Position = static_cast<std::uint32_t>(s.answer.size());
  fStatusBytes = s.statusBytes;
  fAnsiTextInput = std::move(s.ansiTextInput);
  fAnsiTextOutput = std::move(s.ansiTextOutput);
  fLastErrorMessage = std::move(s.lastErrorMessage);
  fErrorInStatuses = s.errorInStatuses;
  fSniffer = s.sniffer;
  fTrafficQuiet = s.trafficQuiet;
  if (s.connector != nullptr && s.snifferTexts) {
    TSniffer& sn = s.connector->Sniffer();
    sn.hexPacket = std::move(s.snifferTexts->hexPacket);
    sn.values = std::move(s.snifferTexts->values);
    sn.full = std::move(s.snifferTexts->full);
    sn.byteCursor = s.snifferTexts->byteCursor;
  }
  answerFieldsList = std::move(s.answerFields);
  delimitersList = std::move(s.delimiters);
}

bool TFiscalDevice::readDeviceInfoAfterConnect(int& code) {
  bool ok = false;
  if (fOperationDepth == 0) {
    // A client opened the connection itself: the commands are operations of their own.
    ok = fdd->i90().getFromDevice();
  } else {
    // Opened by the exchange of a running operation, before its request goes out. The
    // commands of the reading overwrite the request buffer, the answer, the sniffer's
    // texts and the lists; all of it is put back, so the operation sends its own frame
    // with its own sequence number.
    ExchangeSnapshot saved = takeSnapshot();
    const bool allowed = fNestedAllowed;
    fNestedAllowed = true;
    try {
      ok = fdd->i90().getFromDevice();
    } catch (...) {
      ok = false;
    }
    fNestedAllowed = allowed;
    restoreSnapshot(saved);
  }
  code = fErrContainer != nullptr ? lastCode() : 0;
  return ok;
}

}  // namespace varnik::device
