// The device component: the layer that frames a device command, exchanges it over the
// active connector (RS-232 or TCP/IP), reads and checks the answer and its status bytes,
// and reports every step through the linked error container.
//
// Frame formats (all control bytes and word fields as the device expects them):
//   request, Type1:  01 LEN SEQ CMD DATA 05 BCC 03
//   request, Type2:  01 LEN(4) SEQ CMD(4) DATA 05 BCC 03
//   answer,  Type1:  01 LEN SEQ CMD DATA 04 S0..S5 05 BCC 03
//   answer,  Type2:  01 LEN(4) SEQ CMD(4) DATA 04 S0..S7 05 BCC 03
// A word is four bytes 0x30 + nibble, most significant nibble first. LEN counts 0x20 plus
// every byte from LEN up to the postamble 0x05; BCC is the 16-bit sum of those bytes.
// The raw exchange sends caller-made bytes and reads an answer whose bytes 2 and 3 hold the
// payload length (big-endian).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "device/connectors/rs232_connector.hpp"
#include "device/connectors/tcpip_connector.hpp"
#include "device/core/connector_owner.hpp"
#include "device/description/low_level.hpp"
#include "device/sniffers/sniffer.hpp"
#include "platform/component.hpp"

namespace varnik::device {

class TFiscalDevice;

// OnSendCommand / OnReceiveAnswer: the outcome and the texts of one direction of one
// attempt, as the traffic sniffer holds them.
using TCommunicationEvent = std::function<void(
    TFiscalDevice* Sender, bool success, std::int64_t ID, const std::u16string& repeatIndex,
    const std::u16string& hexPacketHeader, const std::u16string& hexPacketData,
    const std::u16string& hexPacketFooter, const std::u16string& textValue,
    const std::u16string& dateTimeValue, const std::u16string& command)>;
// OnWait: the device sent a wait (0x16) or refusal (0x15) byte.
using TWaitEvent = std::function<void(TFiscalDevice* Sender, std::uint8_t waitMessage)>;
// OnStatusChange: the status bits were computed from an answer.
using TStatusChangeEvent = std::function<void(TFiscalDevice* Sender)>;

// Result codes of the frame protocol (besides those it shares with the connectors:
// -1 not completed, -3 not open, -33016/-33017 a link missing, -33019 no connector).
namespace protocol_codes {
using namespace connector_codes;
inline constexpr std::int32_t kTimeOut = -6;
inline constexpr std::int32_t kInvalidParameter = -9;
inline constexpr std::int32_t kStatusError = -23;
inline constexpr std::int32_t kMissingPreamble = -33002;  // foreign bytes before the preamble
inline constexpr std::int32_t kBadSeq = -33003;
inline constexpr std::int32_t kBadSeparator = -33004;
inline constexpr std::int32_t kBadPostamble = -33005;
inline constexpr std::int32_t kBadTerminator = -33007;
inline constexpr std::int32_t kNotByProtocol = -33028;  // bad LEN or CMD, or a refusal (NAK)
inline constexpr std::int32_t kBadChecksum = -33032;
}  // namespace protocol_codes

class TFiscalDevice : public platform::Component, public IConnectorOwner {
 public:
  static constexpr std::size_t kBufferSize = 65536;
  // Most data bytes one request can carry: LEN must fit its field.
  static constexpr std::size_t kMaxDataType1 = 0xFF - 0x24;    // 219
  static constexpr std::size_t kMaxDataType2 = 0xFFFF - 0x2A;  // 65,493
  // The foreign byte before an answer's preamble that fails the answer (SYN bytes do not
  // count).
  static constexpr std::uint16_t kMaxForeignBytes = 28000;
  // The status command: a status error in its answer does not fail it.
  static constexpr std::uint16_t kStatusCommand = 0x4A;

  explicit TFiscalDevice(platform::Component* owner = nullptr);
  ~TFiscalDevice() override;

  // ---- links (cleared when the linked component goes) ----
  common::TFDMisc* Misc() const override { return fMisc; }
  void set_Misc(common::TFDMisc* value);
  common::TErrContainer* errContainer() const override { return fErrContainer; }
  void set_errContainer(common::TErrContainer* value);

  // ---- connectors and description ----
  TRS232Connector& RS232() { return *fRS232; }
  TTCPIPConnector& TCPIP() { return *fTCPIP; }
  TCommunicationType CommunicationType() const { return fCommunicationType; }
  // ct_RS232 and ct_TCPIP are stored as given; any other value becomes ct_Unknown, with
  // which every exchange fails.
  void set_CommunicationType(TCommunicationType value);
  TCommunicationType getCommunicationType() const override { return fCommunicationType; }
  // The status-byte description (packet format, status bits, error-check level).
  TLowLevel& lowLevel() { return *fLowLevel; }
  const TLowLevel& lowLevel() const { return *fLowLevel; }

  // ---- protocol settings ----
  // Open and close the connector around every command.
  bool ocoecModeOn() const { return fOCOEC_Mode; }
  void set_ocoecModeOn(bool value) { fOCOEC_Mode = value; }
  // Attempts per command.
  std::int32_t repeatCount() const { return fRepeatCount; }
  void set_repeatCount(std::int32_t value) { fRepeatCount = value; }
  // Set by the status check: an error-flagged status bit was set.
  bool errorInStatuses() const { return fErrorInStatuses; }
  void set_errorInStatuses(bool value) { fErrorInStatuses = value; }

  // ---- events (fired only while the active connector's sniffer is active) ----
  TCommunicationEvent OnSendCommand;
  TCommunicationEvent OnReceiveAnswer;
  TWaitEvent OnWait;
  TStatusChangeEvent OnStatusChange;

  // ---- one exchange ----
  // Build the request once, then send it and read the answer up to repeatCount times.
  // True when an answer was accepted; its data bytes are then ansiTextOutput(). The
  // error container holds the exchange's result code (never 0 on false).
  bool exchange_Type1(std::uint8_t command, const std::uint8_t* data, std::size_t n);
  bool exchange_Type2(std::uint16_t command, const std::uint8_t* data, std::size_t n);
  bool exchange_Type1(std::uint8_t command, std::string_view data) {
    return exchange_Type1(command, bytesOf(data), data.size());
  }
  bool exchange_Type2(std::uint16_t command, std::string_view data) {
    return exchange_Type2(command, bytesOf(data), data.size());
  }
  // The exchange in the packet format of the description; a command above 0xFF is refused
  // with -9 in Type1, whose frame carries one command byte.
  bool exchange(std::uint16_t command, std::string_view data);
  // Send caller-made bytes once and read a raw answer / only send them.
  bool exchange_Raw(const std::uint8_t* bytes, std::size_t count);
  bool send_Raw(const std::uint8_t* bytes, std::size_t count);
  bool exchange_Raw(std::string_view bytes) { return exchange_Raw(bytesOf(bytes), bytes.size()); }
  bool send_Raw(std::string_view bytes) { return send_Raw(bytesOf(bytes), bytes.size()); }

  // ---- what the last exchange left ----
  // The answer's data bytes (raw exchange: the header in hex, then the payload).
  const std::string& ansiTextOutput() const { return fAnsiTextOutput; }
  // The request's data bytes, collected while the sniffer is active.
  const std::string& ansiTextInput() const { return fAnsiTextInput; }
  // The request frame as built.
  std::string_view requestFrame() const { return view(fMessage, fMessage_Position); }
  // The bytes kept in the answer buffer (framed answers: the data bytes only).
  std::string_view answerBuffer() const { return view(fAnswer, fAnswer_Position); }
  // Status byte i (0..7) of the last answer.
  std::uint8_t statusByte(int i) const { return i >= 0 && i < 8 ? fStatusBytes[std::size_t(i)] : 0; }
  // The sequence number the next request will carry.
  std::uint8_t seqNumber() const { return fSeqNumber; }
  // The component's own error text of the last exchange: status-error lines and the texts
  // of failures caught inside it.
  const std::u16string& lastErrorMessage() const { return fLastErrorMessage; }

  // ---- status bits ----
  // Stores each received status byte in the description and sets its set bits; fires
  // OnStatusChange.
  void calculate_StatusBits();
  // Appends the description of every set, error-flagged bit to the error text and sets
  // -23; true when the last error code is non-zero afterwards.
  bool check_DeviceForStatusErrors();

  // ---- what the connectors ask of their owner ----
  bool getDeviceInfoAfterConnect() const override { return false; }
  bool readDeviceInfoAfterConnect(int& code) override {
    code = 0;
    return true;
  }

 protected:
  void notification(platform::Component* component, platform::Operation operation) override;

 private:
  using Buffer = std::array<std::uint8_t, kBufferSize>;
  static const std::uint8_t* bytesOf(std::string_view s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
  }
  static std::string_view view(const Buffer& b, std::uint32_t n) {
    return {reinterpret_cast<const char*>(b.data()), n};
  }

  // Runs first in every operation: false (with -33017 shown, or -33016 set and shown) when
  // a link is missing.
  bool guard();
  TConnector* activeConnector();
  // The active connector's sniffer when it is active, else nullptr.
  TSniffer* activeSniffer();
  std::int32_t lastCode() const;
  // An interim code of the running exchange: stored, not logged.
  void storeCode(std::int32_t code);
  std::uint32_t codePage() const { return 1250; }

  bool exchangeFramed(TPacketFormat format, std::uint16_t command, const std::uint8_t* data,
                      std::size_t n);
  bool exchangeRaw(const std::uint8_t* bytes, std::size_t count, bool readAnswer);
  void beginExchange();
  // The final code of an exchange goes to the container (and its log).
  bool finishExchange(bool success);

  // Building.
  void clearRequest();
  void putByte(std::uint8_t b);
  void putWord(std::uint16_t w);
  std::uint8_t takeSeqNumber(TPacketFormat format);
  // A field of the format's width: one byte (Type1) or a word (Type2).
  void putField(std::uint16_t value, bool word);
  bool buildRequest(TPacketFormat format, std::uint16_t command, const std::uint8_t* data, std::size_t n);
  bool buildRequest_Type1(std::uint8_t command, const std::uint8_t* data, std::size_t n) {
    return buildRequest(TPacketFormat::protocol_Type1, command, data, n);
  }
  bool buildRequest_Type2(std::uint16_t command, const std::uint8_t* data, std::size_t n) {
    return buildRequest(TPacketFormat::protocol_Type2, command, data, n);
  }

  // One attempt.
  bool ensureConnection();
  bool sendRequest(std::int32_t attempt, std::uint16_t command);
  void beginAnswer(std::int32_t attempt, std::uint16_t command);
  void endAnswer(bool accepted);
  void clearStatusBits();
  // Clears the connector's buffers (unless told not to) and, with ocoecModeOn, closes it;
  // the exchange's error code survives.
  void closeAfterCommand(bool clearBuffers = true);

  // Reading.
  void clearAnswer();
  // One byte from the active connector, the silence before it bounded by exit-by-time.
  // `mayBeWaiting` false: no byte can have arrived yet, so none is looked for first.
  bool readDeviceByte(std::uint8_t& b, bool mayBeWaiting = true);
  // Whether the active connector holds a received byte that a read returns at once.
  bool byteWaiting();
  void handleTimeOut();
  // A byte of a framed answer, added to the running checksum when `sum` is set.
  bool readFrameByte(std::uint8_t& b, bool sum = true);
  bool readFrameWord(std::uint16_t& w, bool sum = true);
  bool waitForPreamble();
  bool readAnswer_Type1(std::uint8_t command);
  bool readAnswer_Type2(std::uint16_t command);
  bool readAnswerBody(TPacketFormat format, std::uint16_t command);
  bool readAnswer_Raw();
  bool fail(std::int32_t code);

  // Sniffer and events.
  void fireCommunication(const TCommunicationEvent& event, bool success, TDataDirection d,
                         bool freshTime);
  void fireWait(std::uint8_t b);
  void fireStatusChange();
  void logDirection(TSniffer& s, TDataDirection d);
  void markOutcome(bool success);
  std::u16string timeText() const;

  // ---- links and owned parts ----
  common::TFDMisc* fMisc = nullptr;
  common::TErrContainer* fErrContainer = nullptr;
  std::unique_ptr<TRS232Connector> fRS232;
  std::unique_ptr<TTCPIPConnector> fTCPIP;
  std::unique_ptr<TLowLevel> fLowLevel;
  TCommunicationType fCommunicationType = TCommunicationType::ct_RS232;
  bool fErrorInStatuses = false;
  // Held for a whole exchange; re-entrant for the same thread.
  std::recursive_mutex fMonitor;

  // ---- protocol state ----
  Buffer fMessage{};                  // request; bytes from fMessage_Position on are 0
  std::uint32_t fMessage_Position = 0;
  Buffer fAnswer{};                   // answer data; bytes from fAnswer_Position on are 0
  std::uint32_t fAnswer_Position = 0;
  std::array<std::uint8_t, 8> fStatusBytes{};  // f_S0 .. f_S7 of the last answer
  std::uint8_t fSeqNumber = 0x20;
  std::uint16_t fCalculated_BCC = 0;
  std::uint8_t fByte_LEN = 0;
  std::uint16_t fWord_LEN = 0;
  bool fHardExitByTime = false;
  std::int32_t fRepeatCount = 2;
  bool fOCOEC_Mode = false;
  std::string fAnsiTextInput;
  std::string fAnsiTextOutput;
  std::u16string fLastErrorMessage;

  // Per exchange: the checksum of the request being built and the sniffer fed (nullptr
  // while the active connector's sniffer is inactive).
  std::uint16_t fRequestBCC = 0;
  TSniffer* fSniffer = nullptr;
};

}  // namespace varnik::device
