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

#include "common/errors/result_codes.hpp"
#include "common/frame/frame_codec.hpp"
#include "device/connectors/rs232_connector.hpp"
#include "device/connectors/tcpip_connector.hpp"
#include "device/core/connector_owner.hpp"
#include "device/description/command_host.hpp"
#include "device/description/device_dependent.hpp"
#include "device/description/low_level.hpp"
#include "device/description/ropos.hpp"
#include "device/sniffers/sniffer.hpp"
#include "platform/cancel_signal.hpp"
#include "platform/component.hpp"
#include "platform/string_list.hpp"

namespace varnik::device {

class TFiscalDevice;

// OnSendCommand / OnReceiveAnswer: the outcome and the texts of one direction of one
// attempt, as the traffic sniffer holds them.
using TCommunicationEvent = std::function<void(
    TFiscalDevice* Sender, bool success, std::int64_t ID, const std::u16string& repeatIndex,
    const std::u16string& hexPacketHeader, const std::u16string& hexPacketData, const std::u16string& hexPacketFooter,
    const std::u16string& textValue, const std::u16string& dateTimeValue, const std::u16string& command)>;
// OnWait: the device sent a wait (0x16) or refusal (0x15) byte.
using TWaitEvent = std::function<void(TFiscalDevice* Sender, std::uint8_t waitMessage)>;
// OnStatusChange: the status bits were computed from an answer.
using TStatusChangeEvent = std::function<void(TFiscalDevice* Sender)>;

// How the automation layer reports errors; only stored here.
enum class TErrorStyle { errorCode = 0, pfStyle = 1 };

// Which list of a command a parameter row goes to: inputs, outputs, or outputs whose value
// is packed with their neighbour (the first symbol, or the rest of the data).
enum class TParamCase { inputParam = 0, outputParam = 1, pedalOutput_FirstSymbol = 2, pedalOutput_RestData = 3 };

// Where a parameter row's delimiter stands and what it is. The defaults are those of most
// rows: one TAB after the value.
struct TParamDelimiter {
  TDelimiterPositionStyle relativePosition = TDelimiterPositionStyle::AfterParameter;
  TDelimiterType type = TDelimiterType::Character;
  std::u16string value = u"\t";
  std::int32_t position = 1;
  std::int32_t length = 1;
};

// One parameter row of a command, as add_DDParam appends it; written with designated
// initialisers, naming only what differs from the defaults:
//   {.list = TParamCase::outputParam, .name = u"Echo", .maxLength = 64}
struct TParamDescription {
  TParamCase list = TParamCase::inputParam;
  std::u16string name = {};
  std::u16string value = {};
  TParameterType type = TParameterType::ptString;
  std::u16string lowLimit = {};
  std::u16string upperLimit = {};
  std::uint16_t minLength = 0;
  std::uint16_t maxLength = 0;
  TCheckOptions checks = {};
  std::int32_t valueLength = 0;  // the row's own length (0: none)
  TParamDelimiter delimiter = {};
};

// The device component. Besides the frame protocol (protocol.cpp) it runs one device
// command per call (customCommand), converts text between wide strings and the device's
// code page, checks the answer's fields, offers the raw pass-through operations
// (raw_passthrough.cpp) and the builders and look-ups of the command table
// (command_table.cpp).
//
// Operations: customCommand, the raw pass-through operations and the exchange_* entry
// points are operations. Each runs the guard, takes the monitor lock (re-entrant, held for
// the whole call), and reports exactly one final code through the error container's
// logging setter; every code set on the way, the connectors' included, is only stored. A
// call made while an operation runs on the same thread (from one of the component's event
// handlers) is refused with -5 and sends nothing. The one nested exchange is the reading of
// the device information when a connection is opened in the middle of an operation: it
// leaves the running operation's request, answer and sniffer texts as they were.
class TFiscalDevice : public platform::Component, public IConnectorOwner, public IDeviceCommandHost {
 public:
  static constexpr std::size_t kBufferSize = 65536;
  // Most data bytes one request can carry: LEN must fit its field.
  static constexpr std::size_t kMaxDataType1 = frame::maxRequestData(frame::Format::Type1);  // 219
  static constexpr std::size_t kMaxDataType2 = frame::maxRequestData(frame::Format::Type2);  // 65,493
  // The foreign byte before an answer's preamble that fails the answer (SYN bytes do not
  // count).
  static constexpr std::uint16_t kMaxForeignBytes = 28000;
  // The status command: a status error in its answer does not fail it; the first command
  // of a component is preceded by it.
  static constexpr std::uint16_t kStatusCommand = 0x4A;
  // The device-information command: without a TAB in its input the answer's first field
  // is no error code and "," and " " separate fields as well.
  static constexpr std::uint16_t kInfoCommand = 0x5A;

  explicit TFiscalDevice(platform::Component* owner = nullptr);
  ~TFiscalDevice() override;

  // ---- links (cleared when the linked component goes) ----
  common::TFDMisc* Misc() const override { return fMisc; }
  void set_Misc(common::TFDMisc* value);
  common::TErrContainer* errContainer() const override { return fErrContainer; }
  void set_errContainer(common::TErrContainer* value);

  // ---- owned parts ----
  TRS232Connector& RS232() { return *fRS232; }
  TTCPIPConnector& TCPIP() { return *fTCPIP; }
  // The device description (command table, PCR records, code page, status bytes, device
  // information) and the UnifiedPOS property relations.
  TDeviceDependent& dd() { return *fdd; }
  const TDeviceDependent& dd() const { return *fdd; }
  TROPOS& OPOS() { return *fOPOS; }
  const TROPOS& OPOS() const { return *fOPOS; }
  // The description's status-byte part (packet format, status bits, error-check level).
  TLowLevel& lowLevel() { return fdd->LowLevel(); }
  const TLowLevel& lowLevel() const { return fdd->LowLevel(); }

  // ---- published settings ----
  static constexpr const char16_t* VersionS() { return u"1.0.0.0"; }
  static constexpr int VersionI() { return 1; }
  TCommunicationType CommunicationType() const { return fCommunicationType; }
  // ct_RS232 and ct_TCPIP are stored as given; any other value becomes ct_Unknown, with
  // which every exchange fails.
  void set_CommunicationType(TCommunicationType value);
  TCommunicationType getCommunicationType() const override { return fCommunicationType; }
  TErrorStyle ErrorStyle() const { return fErrorStyle; }
  // Only errorCode and pfStyle are taken; any other value changes nothing.
  void set_ErrorStyle(TErrorStyle value);
  const std::u16string& ModelName() const { return fModelName; }
  void set_ModelName(std::u16string value) { fModelName = std::move(value); }

  // ---- protocol settings ----
  // Open and close the connector around every command.
  bool ocoecModeOn() const override { return fOCOEC_Mode; }
  void set_ocoecModeOn(bool value) override { fOCOEC_Mode = value; }
  // Attempts per command.
  std::int32_t repeatCount() const { return fRepeatCount; }
  void set_repeatCount(std::int32_t value) { fRepeatCount = value; }
  // Set by the status check: an error-flagged status bit was set.
  bool errorInStatuses() const { return fErrorInStatuses; }
  void set_errorInStatuses(bool value) { fErrorInStatuses = value; }
  // True until the status command that precedes the component's first command succeeded.
  bool firstCommand() const { return fFirstCommand; }
  void set_firstCommand(bool value) { fFirstCommand = value; }
  // Sets the description's status packet format and resets the status tables (every bit
  // description and flag set before is gone); false when the guard fails.
  bool set_PacketFormat(TPacketFormat packetFormat);

  // ---- events (fired only while the active connector's sniffer is active; a handler
  // cannot change the running exchange's code) ----
  TCommunicationEvent OnSendCommand;
  TCommunicationEvent OnReceiveAnswer;
  TWaitEvent OnWait;
  TStatusChangeEvent OnStatusChange;
  // Asked at the start of every exchange when set: whether anything takes the texts of the
  // exchange's frames (the owner of the handlers above passes them on or logs them). While it
  // answers false and the sniffer writes no log file, the exchange builds no hex, texts or
  // times of its frames and fires neither OnSendCommand nor OnReceiveAnswer; the sniffer's
  // counter still moves and OnWait and OnStatusChange still fire. Unset: always built.
  std::function<bool()> TrafficWanted;

  // ---- one device command ----
  // Sends `CommandValue` with `inputText` (converted to the description's code page) and
  // gives back the answer's text; the answer is split into answerFieldsList at the
  // separators of delimitersList. The result is the exchange's: true when the device
  // answered acceptably. With the second packet format the answer's first field is the
  // device's own error code and becomes the last error code (-10521 when it is not a
  // number, -10524 when the answer has no field); after a failed exchange a non-zero
  // device code replaces the failure's code. False never comes with code 0.
  bool customCommand(std::uint16_t CommandValue, const std::u16string& inputText, std::u16string& outputText) override;
  // The last answer's text in the description's code page; empty when the guard fails.
  std::u16string text_Output();

  // The answer fields of the last command and the separators they are split at.
  platform::StringList answerFieldsList;
  platform::StringList delimitersList;

  // ---- raw pass-through (caller-made bytes, written as hex pairs unless said otherwise;
  // blanks are ignored, special symbols expanded) ----
  // 0x29 first: the four header bytes "29 xx xx xx " and then the payload as plain text,
  // sent as 29 00 <length + 1, big-endian> <payload> 0A (a payload too long for the length
  // or the buffer is refused with -9). Any other first byte: the bytes as given. A request
  // starting with 0x24 gives the answer in upper-case hex.
  bool ba_Corvex3G(const std::u16string& inputText, std::u16string& outputText);
  // The bytes; the answer in upper-case hex.
  bool ba_TZ250_JPN_01(const std::u16string& inputText, std::u16string& outputText);
  // The bytes; the answer up to its first 0x00 as text.
  bool ba_TZ250_JPN_02(const std::u16string& inputText, std::u16string& outputText);
  // Sends the text itself (code page, special symbols expanded); no answer is read.
  bool ba_TZ250_JPN_03(const std::u16string& inputText);
  // Sends the bytes; no answer is read.
  bool ba_TZ250_JPN_04(const std::u16string& inputText);

  // ---- command table, PCR records and UnifiedPOS properties (command_table.cpp). These
  // run no guard and take no lock; the look-ups set -10526 / -10527 when nothing matches.
  void clear_DDCommands();
  void clear_PCRs();
  bool add_PCR(std::u16string_view t_UnicCode, std::u16string_view t_Name, TOstrel_ItIsType t_ItIs,
               TMayUseAfter t_MayUseAfter, TRWType t_ReadWriteType, TPacValueType t_ValueType,
               std::u16string_view t_Value, std::int32_t t_SourceIndex_1, std::int32_t t_SourceIndex_2,
               std::u16string_view t_Version);
  void oposProperties_Clear();
  // The value goes to the integer, boolean ("True"/"False" in any case) or text list.
  bool opos_AddProperties(std::int32_t tDCode, std::u16string_view tName, std::u16string_view tValue,
                          std::u16string_view tVersion, TMayUseAfter tUseAfter, TRWType tMutability);

  // The first command whose HumanName, HumanName2 or HumanName3 (or only the one named)
  // equals the name exactly; nullptr when none does.
  TCommandsItem* find(std::u16string_view command_Name);
  TCommandsItem* findBy_HumanName_1(std::u16string_view command_Name);
  TCommandsItem* findBy_HumanName_2(std::u16string_view command_Name);
  TCommandsItem* findBy_HumanName_3(std::u16string_view command_Name);
  // The first command with these numbers; nullptr when none has them.
  TCommandsItem* find(std::int32_t command_Value, std::uint16_t command_Variant, std::uint16_t command_Version);
  // Finds the command and runs it (TCommandsItem::Execute); false without an error
  // container, or when nothing matches.
  bool findAndExecute(std::u16string_view command_Name);
  bool findAndExecute(std::int32_t command_Value, std::uint16_t command_Variant, std::uint16_t command_Version);

  // Each appends one command (numbers cut to 16 bits, names as below) and returns true.
  // Three numbers: "command<cmd>Variant<variant>Version<version>" with the numbers as given.
  bool add_DDCommand(std::int32_t tempCmd, std::int32_t tempVariant, std::int32_t tempVersion);
  bool add_DDCommand(std::int32_t tempCmd, std::int32_t tempVariant, std::int32_t tempVersion,
                     std::u16string_view HumanName_2);
  // A literal second name picks the overload above (it would otherwise be as close to the
  // group overload below, through the pointer's conversion to bool).
  bool add_DDCommand(std::int32_t tempCmd, std::int32_t tempVariant, std::int32_t tempVersion,
                     const char16_t* HumanName_2) {
    return add_DDCommand(tempCmd, tempVariant, tempVersion, std::u16string_view(HumanName_2));
  }
  // With a group: "<0 below 100><cmd>_<group>_<name3>", "<group>_<name3>", and as third
  // name <name3> when it holds "_", else "<group>_<name3>".
  bool add_DDCommand(std::int32_t tempCmd, std::int32_t tempVariant, std::int32_t tempVersion,
                     std::u16string_view group_Name, std::u16string_view HumanName_3, bool VisibleForExport);
  bool add_DDCommand(std::int32_t tempCmd, std::u16string_view group_Name, std::u16string_view HumanName_3,
                     bool VisibleForExport);

  // Command 255: reading and writing device variables. The read builders number their
  // variants 1, 2, ...; the write builders count their own items, and add_Write_255 and
  // add_Write_255_ErrCode_ex01 take the read counter's value as their variant.
  bool add_Read_255_ErrCode(std::u16string_view variable_Name, std::int32_t index, TParameterType output_Type,
                            std::u16string_view output_LowLimit, std::u16string_view output_UpperLimit,
                            bool check_OutputForPresence);
  bool add_Read_255_ErrStatus(std::u16string_view variable_Name, std::int32_t index, TParameterType output_Type,
                              std::u16string_view output_LowLimit, std::u16string_view output_UpperLimit,
                              bool check_OutputForPresence);
  bool add_Read_255_ErrCode_ex01(bool VisibleForExport, std::u16string_view group_Name,
                                 std::u16string_view variable_Name, std::int32_t index, TParameterType output_Type,
                                 std::u16string_view output_LowLimit, std::u16string_view output_UpperLimit);
  // A negative index adds nothing and gives false.
  bool add_Write_255(std::u16string_view variable_Name, std::int32_t variable_Index, std::u16string_view variable_Value,
                     TParameterType variable_Type, std::u16string_view low_LimitValue,
                     std::u16string_view upp_LimitValue, std::uint16_t min_StringLength, std::uint16_t max_StringLength,
                     TCheckOptions check_ValueFor);
  bool add_Write_255_ErrStatus(std::u16string_view variable_Name, std::int32_t variable_Index,
                               std::u16string_view variable_Value, TParameterType variable_Type,
                               std::u16string_view low_LimitValue, std::u16string_view upp_LimitValue,
                               std::uint16_t min_StringLength, std::uint16_t max_StringLength,
                               TCheckOptions check_ValueFor);
  bool add_Write_255_ErrCode_ex01(bool VisibleForExport, std::u16string_view group_Name,
                                  std::u16string_view variable_Name, std::int32_t variable_Index,
                                  std::u16string_view variable_Value, TParameterType variable_Type,
                                  std::u16string_view low_LimitValue, std::u16string_view upp_LimitValue,
                                  std::uint16_t min_StringLength, std::uint16_t max_StringLength,
                                  TCheckOptions check_ValueFor);

  // Appends the row `row` describes to the command's input or output list (a packed output
  // with its packing); false for a missing command.
  bool add_DDParam(TCommandsItem* targetCommand, const TParamDescription& row);
  // Adds an allowed value to the last row of the input or output list, which must carry
  // the name `parameterName`; false (and nothing changed) otherwise.
  bool add_EnumValue(TCommandsItem* targetCommand, TParamCase parameter_Type, std::u16string_view parameterName,
                     std::u16string_view enumValue);
  // Appends the output row "ErrorCode" (a 32-bit integer, TAB after it).
  bool add_ErrorCode(TCommandsItem* myCmd);
  bool add_AdditionalDelimiter(TCommandsItem* myCmd, std::u16string_view Value);
  // Adds the packet format's default separator ("," or TAB) to delimitersList unless it
  // is there.
  bool add_DefaultDelimiters() override;

  // ---- the frame protocol's exchanges, as operations of their own ----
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
  // Send caller-made bytes once and read a raw answer / only send them. Nothing to send
  // is refused with -9 and leaves no answer behind.
  bool exchange_Raw(const std::uint8_t* bytes, std::size_t count);
  bool send_Raw(const std::uint8_t* bytes, std::size_t count);
  bool exchange_Raw(std::string_view bytes) { return exchange_Raw(bytesOf(bytes), bytes.size()); }
  bool send_Raw(std::string_view bytes) { return send_Raw(bytesOf(bytes), bytes.size()); }

  // ---- the end of the owner ----
  // Safe from any thread while an operation runs: the wait the running exchange is in (a
  // read, a write, a connect) ends at once, the exchange makes no further attempt, and every
  // exchange after it fails without waiting; each ends with -33010. It holds for the rest of
  // the component's life: called when its owner ends.
  void endExchanges() noexcept { fEnding.raise(); }
  bool ending() const noexcept { return fEnding.raised(); }

  // ---- what the last exchange left ----
  // The answer's data bytes (raw exchange: the header in hex, then the payload).
  const std::string& ansiTextOutput() const { return fAnsiTextOutput; }
  // The request's data bytes, collected while the sniffer is active and its texts are built.
  const std::string& ansiTextInput() const { return fAnsiTextInput; }
  // The request frame as built.
  std::string_view requestFrame() const { return view(fMessage, fMessage_Position); }
  // The bytes kept in the answer buffer (framed answers: the data bytes only).
  std::string_view answerBuffer() const { return view(fAnswer, fAnswer_Position); }
  // Status byte i (0..7) of the last answer.
  std::uint8_t statusByte(int i) const { return i >= 0 && i < 8 ? fStatusBytes[std::size_t(i)] : 0; }
  // The sequence number the next request will carry.
  std::uint8_t seqNumber() const { return fSeqNumber; }
  // The component's own error text of the last call: status-error lines and the texts of
  // failures caught inside it.
  const std::u16string& lastErrorMessage() const { return fLastErrorMessage; }

  // ---- status bits ----
  // Stores each received status byte in the description and sets its set bits; fires
  // OnStatusChange.
  void calculate_StatusBits();
  // Appends the description of every set, error-flagged bit to the error text and sets
  // -23; true when the last error code is non-zero afterwards.
  bool check_DeviceForStatusErrors();

  // ---- what the connectors and the command table ask of their owner ----
  bool getDeviceInfoAfterConnect() const override { return fdd->i90().getAfterConnect(); }
  // Reads the device information (command 90) over the connection just opened. Inside a
  // running operation the reading is the one nested exchange allowed, and the operation's
  // request, answer, texts and lists are put back afterwards.
  bool readDeviceInfoAfterConnect(int& code) override;
  TPacketFormat hostPacketFormat() const override { return fdd->LowLevel().ProtocolType(); }
  platform::StringList& hostAnswerFields() override { return answerFieldsList; }
  platform::StringList& hostDelimiters() override { return delimitersList; }
  // Not while an exchange runs that builds no texts (TrafficWanted said no).
  bool tracesBytes() const override { return !fTrafficQuiet; }

 protected:
  void notification(platform::Component* component, platform::Operation operation) override;

 private:
  using Buffer = std::array<std::uint8_t, kBufferSize>;
  struct ExchangeSnapshot;
  class OperationScope;

  static const std::uint8_t* bytesOf(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }
  static std::string_view view(const Buffer& b, std::uint32_t n) {
    return {reinterpret_cast<const char*>(b.data()), n};
  }

  // Runs first in every operation: false (with -33017 shown, or -33016 set and shown) when
  // a link is missing.
  bool guard();
  // Runs `body` as an operation (see the class comment); `body` returns the result and
  // leaves its code in the container. An exception from it is caught and gives -1.
  template <class Body>
  bool runOperation(Body&& body);
  // True (with -5 set) when called inside a running operation that allows no nesting.
  bool refuseNested();
  // The operation's final code: logged by the outermost operation, stored by a nested one;
  // a failure never ends with 0.
  bool finishOperation(bool success);
  void noteException(const char* what);

  TConnector* activeConnector();
  // The active connector's sniffer when it is active, else nullptr.
  TSniffer* activeSniffer();
  std::int32_t lastCode() const;
  // An interim code of the running operation: stored, not logged.
  void storeCode(std::int32_t code);
  std::uint32_t codePage() const { return fdd->CodePage(); }

  // customCommand's parts.
  bool exchangeCommand(std::uint16_t command, std::string_view data);
  std::string inputBytes(std::u16string_view inputText) const;
  // text_Output without the guard, through the reverse custom code page when it is on.
  std::u16string outputWithCustomCodePage() const;
  void checkAnswerFields(std::uint16_t command, std::u16string_view inputText, std::u16string_view output,
                         bool& result);

  // Raw pass-through parts.
  std::string hexRequest(std::u16string_view inputText) const;
  // Sends the request (and reads a raw answer when asked); nothing to send gives -9.
  bool sendRawRequest(const std::string& request, bool readAnswer);
  // The hex request of the input with a raw answer, given as hex digits or as the text up
  // to its first 0x00.
  bool exchangeHexRequest(std::u16string_view inputText, std::u16string& outputText, bool upToZero);
  bool refuseRawRequest();
  // The answer buffer's bytes as lower-case hex digits.
  std::string answerBufferHex() const;

  // The running operation's state that a nested exchange would overwrite.
  ExchangeSnapshot takeSnapshot();
  void restoreSnapshot(ExchangeSnapshot& s);

  bool exchangeFramed(TPacketFormat format, std::uint16_t command, const std::uint8_t* data, std::size_t n);
  bool exchangeRaw(const std::uint8_t* bytes, std::size_t count, bool readAnswer);
  void beginExchange();
  // Makes sure a failure carries a code; the exchange's code stays stored.
  bool endExchange(bool success);

  // Building.
  void clearRequest();
  void putByte(std::uint8_t b);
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
  bool waitForPreamble();
  bool readAnswer_Type1(std::uint8_t command);
  bool readAnswer_Type2(std::uint16_t command);
  bool readAnswerBody(TPacketFormat format, std::uint16_t command);
  bool readAnswer_Raw();
  bool fail(std::int32_t code);

  // Sniffer and events.
  // Calls an event handler; whatever code the handler leaves (a refused nested call sets
  // -5) is put back to the running exchange's.
  template <class Call>
  void callHandler(Call&& call);
  void fireCommunication(const TCommunicationEvent& event, bool success, TDataDirection d);
  void fireWait(std::uint8_t b);
  void fireStatusChange();
  void logDirection(TSniffer& s, TDataDirection d);
  void markOutcome(bool success);
  std::u16string timeText() const;

  // Command-table parts.
  TCommandsItem& newCommand(std::int32_t value, std::int32_t variant, std::int32_t version);
  // Command 255 items: the read counter raised and taken as variant (version 0); the write
  // counter raised and its own or the read counter's value taken as variant (version 1).
  TCommandsItem& newReadCommand();
  TCommandsItem& newWriteCommand(bool ownNumber);
  // The one builder behind the six of command 255 (command_table.cpp).
  friend class VariableCommandBuilder;
  TCommandsItem* findBy(std::u16string_view command_Name, bool name1, bool name2, bool name3);
  void setLookupCode(std::int32_t code);

  // ---- links and owned parts ----
  common::TFDMisc* fMisc = nullptr;
  common::TErrContainer* fErrContainer = nullptr;
  // Raised by endExchanges; the connectors' waits poll it (declared first: it outlives them).
  platform::CancelSignal fEnding;
  std::unique_ptr<TRS232Connector> fRS232;
  std::unique_ptr<TTCPIPConnector> fTCPIP;
  std::unique_ptr<TDeviceDependent> fdd;
  std::unique_ptr<TROPOS> fOPOS;
  TCommunicationType fCommunicationType = TCommunicationType::ct_RS232;
  TErrorStyle fErrorStyle = TErrorStyle::errorCode;
  std::u16string fModelName;
  bool fErrorInStatuses = false;
  bool fFirstCommand = true;
  // Held for a whole operation; re-entrant for the same thread.
  std::recursive_mutex fMonitor;
  // Operations running on the thread that holds the monitor (more than one only for the
  // device-information reading inside an operation), and whether a nested one may start.
  int fOperationDepth = 0;
  // Set while the running exchange builds no texts of its frames.
  bool fTrafficQuiet = false;
  bool fNestedAllowed = false;

  // ---- command 255 counters ----
  std::uint16_t fIndex_Read255 = 0;
  std::uint16_t fIndex_Write255 = 0;

  // ---- protocol state ----
  Buffer fMessage{};  // request; bytes from fMessage_Position on are 0
  std::uint32_t fMessage_Position = 0;
  Buffer fAnswer{};  // answer data; bytes from fAnswer_Position on are 0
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

  // Per exchange: the sniffer fed (nullptr while the active connector's sniffer is
  // inactive).
  TSniffer* fSniffer = nullptr;
};

// ---------------------------------------------------------------------------------------

// Counts a running operation and keeps the connectors quiet while it runs; a nested
// operation may start inside it only while the device information is read.
class TFiscalDevice::OperationScope {
 public:
  explicit OperationScope(TFiscalDevice& d)
      : d_(d), rs232_(*d.fRS232), tcpip_(*d.fTCPIP), nestedAllowed_(d.fNestedAllowed) {
    ++d_.fOperationDepth;
    d_.fNestedAllowed = false;
  }
  ~OperationScope() {
    d_.fNestedAllowed = nestedAllowed_;
    --d_.fOperationDepth;
  }
  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;

 private:
  TFiscalDevice& d_;
  TConnector::QuietCodes rs232_;
  TConnector::QuietCodes tcpip_;
  bool nestedAllowed_;
};

template <class Body>
bool TFiscalDevice::runOperation(Body&& body) {
  if (!guard()) return false;
  std::lock_guard<std::recursive_mutex> lock(fMonitor);
  if (refuseNested()) return false;
  OperationScope scope(*this);
  bool success = false;
  try {
    success = body();
  } catch (const std::exception& e) {
    noteException(e.what());
    success = false;
  } catch (...) {
    noteException("unknown exception");
    success = false;
  }
  return finishOperation(success);
}

template <class Call>
void TFiscalDevice::callHandler(Call&& call) {
  const std::int32_t code = lastCode();
  call();
  if (lastCode() != code) storeCode(code);
}

}  // namespace varnik::device
