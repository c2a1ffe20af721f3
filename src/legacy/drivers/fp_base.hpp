// The protocol base of the older drivers: frames every request in the six-status-byte
// frame, sends it over its connector and reads the answer byte by byte with a wait per
// byte and a fixed number of attempts; keeps the status bytes of the last answer and a
// table of 48 status bits; converts device text; splits answers; writes the traffic of
// every attempt to the connector log in debug mode.
//
// A driver derives from it, fills ERROR_SWITCHES, decides in Check_Status whether an
// answer's status is acceptable, and adds one method per device command on top of
// customCommand / CUSTOM_CMD_1.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/drivers/connector.hpp"
#include "platform/string_list.hpp"

namespace varnik::legacy {

struct T_SWITCH_VALUE {
  bool SW_VAL = false;           // the bit was 1 in the last status bytes
  std::u16string ERR_MSG;        // description
  std::u16string ERR_MEN;        // second description
  bool toCheckForError = false;  // a set bit counts as an error for Check_Status
};

// Status bytes 0..5 by bits 0..7.
using T_ERROR_SWITCHES = std::array<std::array<T_SWITCH_VALUE, 8>, 6>;

class TFP_BASE {
 public:
  static constexpr std::size_t kBufferSize = 32768;
  static constexpr std::uint8_t kStatusCommand = 0x4A;

  // One stop bit, no parity, 8 data bits.
  TFP_BASE(std::int32_t port, std::int32_t baudrate);
  virtual ~TFP_BASE();
  TFP_BASE(const TFP_BASE&) = delete;
  TFP_BASE& operator=(const TFP_BASE&) = delete;

  // Whether the status bits of the last answer are acceptable; the base accepts all.
  virtual bool Check_Status();
  // GET_STBYTE for status bytes 0 to 5.
  virtual void REFRESH_STBYTES();
  // Clears SW_VAL of the eight bits of one status byte; drivers then set the bits that are 1.
  virtual void GET_STBYTE(int index);
  // Every SW_VAL false, every ERR_MSG empty.
  virtual void INIT_SWITHCES();
  // Every toCheckForError false.
  virtual void offSwithcesChecking();
  // The entry of one status bit; nullptr outside bytes 0..5 and bits 0..7.
  T_SWITCH_VALUE* statusSwitch(int byteIndex, int bitIndex);
  const T_SWITCH_VALUE* statusSwitch(int byteIndex, int bitIndex) const;

  // One command exchange: before the connector's first command a status request (command
  // 74, no data) is sent, then the command with INPUT_STR as its data field, each with up
  // to REPEAT_COUNT attempts. OUTPUT_STR gets the answer's data field, also when the
  // exchange failed (empty when no answer came). A command outside 0..255, data longer
  // than 219 bytes, or a call made while this driver is exchanging is refused at once with
  // LastErrorCode -9 (invalid parameter) or -5 (busy), and nothing is sent.
  bool customCommand(std::int32_t Cmd, std::string_view INPUT_STR, std::string& OUTPUT_STR);
  bool CUSTOM_CMD_1(std::int32_t Cmd, std::string_view INPUT_STR, std::string& OUTPUT_STR);

  // The last code, and the last error text as wide text in the system's 8-bit code page;
  // 0 (success) as the call's status.
  std::int32_t Get_LastErrorCode(std::int32_t& Value) const;
  std::int32_t Get_LastErrorMessage(std::u16string& Value) const;

  // Code-page conversions, each up to the first 0 character; empty for an empty text or a
  // page that is not supported.
  std::string WideStringToAnsiString(std::u16string_view ws, std::uint16_t codePage) const;
  std::u16string AnsiStringToWideString(std::string_view S, std::uint16_t codePage) const;

  // Splits an answer at up to three levels of separators and appends the pieces to tmpA as
  // wide text (system 8-bit code page); "1;2,3;4" at "," then ";" gives 1, 2, 3, 4.
  void Str2Strings(std::string_view tmpDataStr, platform::StringList& tmpA, std::string_view MySepartor_1,
                   std::string_view MySepartor_2 = {}, std::string_view MySepartor_3 = {}) const;
  // Splits at one separator into `list` (appending); an empty text adds nothing.
  void SplitKorvan(std::string_view text, std::string_view separator, std::vector<std::string>& list) const;

  // The answer's data field as text: empty for an empty field, else up to the first 0 byte
  // after the first byte, at most 1001 bytes.
  std::string Get_FAnswer2String() const;

  // Writes a text without framing, byte by byte, with an optional terminator byte.
  bool SEND_STR(std::uint16_t CODE_PAGE, std::u16string_view STR_TO_SEND, bool HasTerminator,
                std::uint8_t TerminatorByte);
  // Reads unframed bytes into the answer buffer until the terminator came (with
  // HasTerminator) or a byte wait of TimeOutConst ms failed after at least one byte, or
  // TimeOutConst ms have passed; a negative TimeOutConst ends at the first failed read.
  bool TOTAL_READ(bool HasTerminator, std::uint8_t TerminatorByte, std::int32_t TimeOutConst, std::string& OUTPUT_STR);

  // The connector log's folder (created with its parents): 0, -1 (blank or cannot be
  // created), -2. Its file: 0, -1 (no folder), -2 (folder cannot be created), -3 (file
  // cannot be opened or created).
  std::int32_t set_LogFolder(std::u16string_view target_Folder);
  std::int32_t set_LogFile(std::u16string_view target_FileName);
  void SET_SERVICE_MODE(bool ToValue);

  // A signal of the driver's owner, raised from another thread when the owner is ending: the
  // read or write the exchange waits in ends at once, no further attempt starts and a wait
  // for a byte ends. Given to the transport as well; it must outlive the driver's use.
  void set_cancelSignal(const platform::CancelSignal* signal) {
    cancel_ = signal;
    SERIAL_CONNECTION->set_cancelSignal(signal);
  }

  // Rounding with halves away from zero; a tenfold fraction that shows as 5.00 or more with
  // two decimals counts as a half.
  static std::int64_t SciRound(double x);
  static long double RoundD(double x, std::int32_t d);
  // Rounds step by step from startFromDigits down to toDigits decimals (or once, to
  // toDigits, when toDigits is not below startFromDigits).
  static double RoundDoubleFromTo(double sourceValue, std::int32_t toDigits, std::int32_t startFromDigits);

  // Properties.
  std::int32_t LastErrorCode() const { return FLastErrorCode; }
  void set_LastErrorCode(std::int32_t v) { FLastErrorCode = v; }
  const std::string& LastErrorMessage() const { return FLastErrorMessage; }
  void set_LastErrorMessage(std::string_view v) { FLastErrorMessage = v; }
  const std::string& LastErrorMessage_BG() const { return FLastErrorMessage_BG; }
  void set_LastErrorMessage_BG(std::string_view v) { FLastErrorMessage_BG = v; }

  // Status byte 0..5 of the last answer (F_S0 .. F_S5); 0 outside.
  std::uint8_t F_S(int index) const;
  // The request frame of the current command and the answer's data bytes.
  std::span<const std::uint8_t> requestFrame() const { return {FMessage.data(), std::size_t(FMessagePos)}; }
  std::span<const std::uint8_t> answerData() const { return {FAnswer.data(), std::size_t(FAnswerPos)}; }

  // Fields.
  std::uint8_t FSeqNumber = 0x20;
  std::array<std::uint8_t, kBufferSize> FMessage{};  // bytes from FMessagePos on are 0
  std::int32_t FMessagePos = 0;
  std::array<std::uint8_t, kBufferSize> FAnswer{};  // bytes from FAnswerPos on are 0
  std::int32_t FAnswerPos = 0;
  std::int32_t FLastErrorCode = 0;
  std::string FLastErrorMessage;     // English
  std::string FLastErrorMessage_BG;  // Bulgarian
  T_ERROR_SWITCHES ERROR_SWITCHES;
  std::unique_ptr<TConnector> SERIAL_CONNECTION;
  std::uint8_t F_S0 = 0, F_S1 = 0, F_S2 = 0, F_S3 = 0, F_S4 = 0, F_S5 = 0;

 private:
  bool exchange(std::int32_t Cmd, std::string_view INPUT_STR, std::string& OUTPUT_STR);
  bool SEND_CMD(std::uint8_t c, std::span<const std::uint8_t> data);
  void Build_FMessage(std::uint8_t c, std::span<const std::uint8_t> data);
  void PutInput_ToHEX();
  bool Read_FAnswer(std::uint8_t c);
  void clearAnswer();
  std::uint8_t* statusField(int index);
  // Waits for one byte up to limitMs (a negative limit: one read); a wait that runs out
  // sets the time-out flag and purges the port.
  bool waitByte(std::uint8_t& b, std::int64_t limitMs);
  bool waitForStart();
  void refuse(std::int32_t code);
  std::u16string trafficPrefix(std::int32_t attempt, std::uint8_t c) const;
  void logFieldError(const char* field) const;

  bool cancelled() const { return platform::raised(cancel_); }

  const platform::CancelSignal* cancel_ = nullptr;
  bool timedOut_ = false;  // the time-out flag of the current read
  bool exchanging_ = false;
};

}  // namespace varnik::legacy
