#include "legacy/drivers/fp_base.hpp"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/errors/result_codes.hpp"
#include "common/errors/error_catalogue.hpp"
#include "common/frame/frame_codec.hpp"
#include "legacy/drivers/helpers.hpp"
#include "platform/clock.hpp"
#include "platform/code_page.hpp"
#include "platform/folders.hpp"
#include "platform/format_settings.hpp"
#include "platform/message_loop.hpp"
#include "platform/text.hpp"

namespace varnik::legacy {

using common::result_codes::kBusy;
using common::result_codes::kInvalidParameter;
using platform::fromUtf8;
using platform::intToStr;

namespace {

constexpr frame::Format kFormat = frame::Format::Type1;
// At most this many bytes of a text answer or of a request's hex dump.
constexpr std::size_t kTextCap = 1001;

std::u16string nowText() { return platform::dateTimeToStr(platform::localNow()); }

// The names of the answer's fields in the connector log.
const char* logName(frame::Field f) {
  switch (f) {
    case frame::Field::Length:
      return "(Data length)";
    case frame::Field::Seq:
      return "(SEQ)";
    case frame::Field::Command:
      return "(Command validation)";
    case frame::Field::Data:
      return "(Data)";
    case frame::Field::Separator:
      return "(EOT)";
    case frame::Field::Status:
      return "(Status bytes)";
    case frame::Field::Postamble:
      return "(ENQ)";
    case frame::Field::Checksum:
      return "(CRC)";
    case frame::Field::Terminator:
      return "(ETX)";
    case frame::Field::Done:
      break;
  }
  return "(ETX)";
}

std::span<const std::uint8_t> bytesOf(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Up to the first 0 character.
template <class Char>
std::basic_string_view<Char> untilZero(std::basic_string_view<Char> s) {
  const auto zero = s.find(Char(0));
  return zero == std::basic_string_view<Char>::npos ? s : s.substr(0, zero);
}

// Clears a flag when the scope ends, however it ends.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

TFP_BASE::TFP_BASE(std::int32_t port, std::int32_t baudrate)
    : SERIAL_CONNECTION(std::make_unique<TConnector>(port, baudrate, 0, 0, 8)) {}

TFP_BASE::~TFP_BASE() = default;

// ---------------------------------------------------------------------------------------
// Status bits

bool TFP_BASE::Check_Status() { return true; }

void TFP_BASE::REFRESH_STBYTES() {
  for (int i = 0; i < 6; ++i) GET_STBYTE(i);
}

void TFP_BASE::GET_STBYTE(int index) {
  if (index < 0 || index > 5) {
    SERIAL_CONNECTION->log(u"TFP_BASE.GET_STBYTE: status byte " + intToStr(index) + u" does not exist");
    return;
  }
  for (T_SWITCH_VALUE& bit : ERROR_SWITCHES[std::size_t(index)]) bit.SW_VAL = false;
}

void TFP_BASE::INIT_SWITHCES() {
  for (auto& byte : ERROR_SWITCHES)
    for (T_SWITCH_VALUE& bit : byte) {
      bit.SW_VAL = false;
      bit.ERR_MSG.clear();
    }
}

void TFP_BASE::offSwithcesChecking() {
  for (auto& byte : ERROR_SWITCHES)
    for (T_SWITCH_VALUE& bit : byte) bit.toCheckForError = false;
}

T_SWITCH_VALUE* TFP_BASE::statusSwitch(int byteIndex, int bitIndex) {
  if (byteIndex < 0 || byteIndex > 5 || bitIndex < 0 || bitIndex > 7) return nullptr;
  return &ERROR_SWITCHES[std::size_t(byteIndex)][std::size_t(bitIndex)];
}

const T_SWITCH_VALUE* TFP_BASE::statusSwitch(int byteIndex, int bitIndex) const {
  return const_cast<TFP_BASE*>(this)->statusSwitch(byteIndex, bitIndex);
}

std::uint8_t* TFP_BASE::statusField(int index) {
  std::uint8_t* fields[] = {&F_S0, &F_S1, &F_S2, &F_S3, &F_S4, &F_S5};
  return index >= 0 && index < 6 ? fields[index] : nullptr;
}

std::uint8_t TFP_BASE::F_S(int index) const {
  const std::uint8_t* p = const_cast<TFP_BASE*>(this)->statusField(index);
  return p != nullptr ? *p : 0;
}

// ---------------------------------------------------------------------------------------
// Exchange

bool TFP_BASE::customCommand(std::int32_t Cmd, std::string_view INPUT_STR, std::string& OUTPUT_STR) {
  return exchange(Cmd, INPUT_STR, OUTPUT_STR);
}

bool TFP_BASE::CUSTOM_CMD_1(std::int32_t Cmd, std::string_view INPUT_STR, std::string& OUTPUT_STR) {
  return exchange(Cmd, INPUT_STR, OUTPUT_STR);
}

void TFP_BASE::refuse(std::int32_t code) {
  FLastErrorCode = code;
  FLastErrorMessage = platform::CodePage::encode(common::get_ErrorText(code, common::ErrorLanguages::English), 1250);
}

bool TFP_BASE::exchange(std::int32_t Cmd, std::string_view INPUT_STR, std::string& OUTPUT_STR) {
  OUTPUT_STR.clear();
  // A call that arrives while this driver waits for an answer (messages are processed in
  // the wait) would take over its buffers and its port.
  if (exchanging_) {
    refuse(kBusy);
    return false;
  }
  if (Cmd < 0 || Cmd > 0xFF || INPUT_STR.size() > frame::maxRequestData(kFormat)) {
    clearAnswer();  // nothing of an earlier answer may pass for this one
    refuse(kInvalidParameter);
    return false;
  }
  FlagScope busy(exchanging_);
  bool ok = false;
  try {
    TConnector& k = *SERIAL_CONNECTION;
    if (k.FC) {
      SEND_CMD(kStatusCommand, {});
      k.FC = false;
    }
    ok = SEND_CMD(static_cast<std::uint8_t>(Cmd), bytesOf(INPUT_STR));
  } catch (const std::exception&) {
    ok = false;
  }
  OUTPUT_STR = Get_FAnswer2String();
  return ok;
}

std::u16string TFP_BASE::trafficPrefix(std::int32_t attempt, std::uint8_t c) const {
  std::u16string cmd = intToStr(c);
  cmd.insert(0, 3 - cmd.size(), u'0');
  return SERIAL_CONNECTION->HEX_ID + u"[" + intToStr(attempt) + u"] [" + nowText() + u"] [" + cmd + u"] ";
}

bool TFP_BASE::SEND_CMD(std::uint8_t c, std::span<const std::uint8_t> data) {
  TConnector& k = *SERIAL_CONNECTION;
  k.HEX_INPUT.clear();
  k.HEX_ANSWER.clear();
  k.DATA_ANSWER.clear();
  k.DATA_INPUT.clear();
  k.tmp_DataInput.clear();
  // A command that gets no answer at all must not return the previous one.
  clearAnswer();
  Build_FMessage(c, data);
  bool result = false;
  for (std::int32_t attempt = 1; !result && attempt <= k.FREPEAT_COUNT && !cancelled(); ++attempt) {
    k.tmpHEX_ANSWER.clear();
    k.tmpHEX_INPUT.clear();
    try {
      if (k.fKeepComPortClosed && !k.Active()) k.Open();
      k.Clear();
      if (k.fDebugMode) {
        PutInput_ToHEX();
        const std::u16string prefix = trafficPrefix(attempt, c);
        k.HEX_INPUT = prefix + u"[hex_Request]: " + k.tmpHEX_INPUT;
        k.DATA_INPUT = prefix + u"[dat_Request]: " + platform::CodePage::decode(k.tmp_DataInput, k.codePage);
        k.logLine(k.HEX_INPUT);
        k.logLine(k.DATA_INPUT);
      }
      k.WriteBuffer(FMessage.data(), static_cast<std::uint32_t>(FMessagePos));
      if (Read_FAnswer(c)) {
        if (k.fDebugMode) {
          const std::u16string prefix = trafficPrefix(attempt, c);
          k.HEX_ANSWER = prefix + u"[hex_Answer ]: " + k.tmpHEX_ANSWER;
          k.DATA_ANSWER = prefix + u"[dat_Answer ]: " + platform::CodePage::decode(Get_FAnswer2String(), k.codePage);
          k.logLine(k.HEX_ANSWER);
          k.logLine(k.DATA_ANSWER);
        }
        REFRESH_STBYTES();
        // The status request's own answer is never refused for its status.
        result = c == kStatusCommand || Check_Status();
      }
    } catch (const std::exception&) {
      // the attempt has failed; the next one sends the same frame
    }
    if (k.fKeepComPortClosed) {
      try {
        k.Close();
      } catch (const std::exception&) {
      }
    }
  }
  return result;
}

void TFP_BASE::Build_FMessage(std::uint8_t c, std::span<const std::uint8_t> data) {
  // Everything from FMessagePos on is still 0, so clearing the used part clears all.
  std::memset(FMessage.data(), 0, std::size_t(FMessagePos));
  FMessagePos = 0;
  const std::uint8_t seq = frame::takeSeq(kFormat, FSeqNumber);
  const frame::Built built = frame::buildRequest(kFormat, seq, c, data, FMessage);
  FMessagePos = static_cast<std::int32_t>(built.size);
  if (SERIAL_CONNECTION->fDebugMode) SERIAL_CONNECTION->tmp_DataInput.assign(data.begin(), data.end());
}

void TFP_BASE::PutInput_ToHEX() {
  TConnector& k = *SERIAL_CONNECTION;
  const std::size_t n = std::size_t(FMessagePos);
  for (std::size_t i = 0; i < n && i < kTextCap; ++i) TConnector::PutByte_ToHEXStr(FMessage[i], k.tmpHEX_INPUT, u" ");
  if (n > kTextCap) k.log(u"FMessage > 1000");
}

void TFP_BASE::clearAnswer() {
  // Everything from FAnswerPos on is still 0, so clearing the used part clears all.
  std::memset(FAnswer.data(), 0, std::size_t(FAnswerPos));
  FAnswerPos = 0;
}

void TFP_BASE::logFieldError(const char* field) const {
  SERIAL_CONNECTION->log((timedOut_ ? u"Error reading - " : u"Error - ") + fromUtf8(field));
}

bool TFP_BASE::Read_FAnswer(std::uint8_t c) {
  clearAnswer();
  F_S0 = F_S1 = F_S2 = F_S3 = F_S4 = F_S5 = 0;
  FLastErrorMessage.clear();
  timedOut_ = false;
  // The data of an answer that failed its checks is not the device's answer: none of it
  // is handed on.
  const auto failed = [this](const char* field) {
    logFieldError(field);
    clearAnswer();
    return false;
  };
  try {
    if (!waitForStart()) return failed("(SOH)");
    // The answer carries the SEQ of its own request.
    frame::AnswerScanner scan(kFormat, FMessage[2], c);
    while (!scan.done()) {
      const frame::Field field = scan.field();
      const std::size_t index = scan.index();
      std::uint8_t b = 0;
      if (!waitByte(b, SERIAL_CONNECTION->EXIT_BYTIMEVAR)) return failed(logName(field));
      if (field == frame::Field::Data)
        FAnswer[std::size_t(FAnswerPos++)] = b;
      else if (field == frame::Field::Status)
        *statusField(int(index)) = b;
      if (scan.put(b) != frame::FrameError::None) return failed(logName(field));
    }
    return true;
  } catch (const std::exception& e) {
    FLastErrorMessage = e.what();
    clearAnswer();
    return false;
  }
}

bool TFP_BASE::waitByte(std::uint8_t& b, std::int64_t limitMs) {
  TConnector& k = *SERIAL_CONNECTION;
  const std::uint64_t start = platform::tickCount();
  for (;;) {
    // A connector that is not open gives no byte and will give none: the wait ends.
    if (!k.Active()) break;
    try {
      b = k.readByte();
      return true;
    } catch (const std::exception&) {
      // a read that timed out or failed: wait on
    }
    if (limitMs < 0 || cancelled() || platform::tickCount() - start >= std::uint64_t(limitMs)) break;
    platform::processMessages();
    // The pause between reads ends as soon as a byte arrives.
    if (k.WITH_SLEEP && k.byteSleepInterval > 0) k.waitReadable(k.byteSleepInterval);
  }
  timedOut_ = true;
  try {
    k.Clear();
  } catch (const std::exception&) {
  }
  return false;
}

bool TFP_BASE::waitForStart() {
  const std::uint32_t limit = SERIAL_CONNECTION->EXIT_BYTIMEVAR;
  std::uint64_t start = platform::tickCount();
  for (;;) {
    std::uint8_t b = 0;
    if (!waitByte(b, limit) || cancelled()) return false;
    if (b == frame::kNak) return false;
    if (b == frame::kPreamble) return true;
    if (b == frame::kSyn)
      start = platform::tickCount();  // the device asks for more time
    else if (platform::tickCount() - start >= limit) {
      // Only foreign bytes for as long as a silence may last.
      timedOut_ = true;
      return false;
    }
  }
}

std::string TFP_BASE::Get_FAnswer2String() const {
  if (FAnswerPos <= 0) return {};
  // The first byte is always taken; the text ends at the next 0 byte.
  std::string out(1, static_cast<char>(FAnswer[0]));
  for (std::size_t i = 1; i < FAnswer.size() && FAnswer[i] != 0 && out.size() < kTextCap; ++i)
    out.push_back(static_cast<char>(FAnswer[i]));
  if (out.size() >= kTextCap)
    SERIAL_CONNECTION->log(u"Long answer in TFP_BASE.Get_FAnswer2String: " +
                           platform::CodePage::decode(out, SERIAL_CONNECTION->codePage));
  return out;
}

// ---------------------------------------------------------------------------------------
// Last error, text

std::int32_t TFP_BASE::Get_LastErrorCode(std::int32_t& Value) const {
  Value = FLastErrorCode;
  return 0;
}

std::int32_t TFP_BASE::Get_LastErrorMessage(std::u16string& Value) const {
  Value = platform::CodePage::decode(FLastErrorMessage, platform::CodePage::systemAnsi());
  return 0;
}

std::string TFP_BASE::WideStringToAnsiString(std::u16string_view ws, std::uint16_t codePage) const {
  if (ws.empty()) return {};
  return platform::CodePage::encode(untilZero(ws), codePage);
}

std::u16string TFP_BASE::AnsiStringToWideString(std::string_view S, std::uint16_t codePage) const {
  if (S.empty()) return {};
  return platform::CodePage::decode(untilZero(S), codePage);
}

void TFP_BASE::SplitKorvan(std::string_view text, std::string_view separator, std::vector<std::string>& list) const {
  if (text.empty() || separator.empty()) return;
  try {
    detail::splitAt(
        text, separator, [&](std::string_view piece) { list.emplace_back(piece); }, false);
  } catch (const std::exception& e) {
    SERIAL_CONNECTION->log(u"Exception in \"SplitKorvan\" metod : " + fromUtf8(e.what()));
  }
}

void TFP_BASE::Str2Strings(std::string_view tmpDataStr, platform::StringList& tmpA, std::string_view MySepartor_1,
                           std::string_view MySepartor_2, std::string_view MySepartor_3) const {
  const std::uint32_t ansi = platform::CodePage::systemAnsi();
  const auto add = [&](std::string_view piece) { tmpA.Add(platform::CodePage::decode(piece, ansi)); };
  // Each level splits what it gets at its separator and hands the pieces on; a piece is
  // added as it is when its level has no separator, when it does not hold it (below the
  // first level), or when splitting gives nothing.
  const std::string_view levels[] = {MySepartor_1, MySepartor_2, MySepartor_3};
  const auto split = [&](auto& self, std::string_view piece, int level) -> void {
    const std::string_view sep = levels[level];
    if (sep.empty() || (level > 0 && piece.find(sep) == std::string_view::npos)) {
      add(piece);
      return;
    }
    std::vector<std::string> pieces;
    SplitKorvan(piece, sep, pieces);
    if (pieces.empty()) add(piece);
    for (const std::string& p : pieces) {
      if (level < 2)
        self(self, p, level + 1);
      else
        add(p);
    }
  };
  if (tmpDataStr.empty()) return;
  try {
    split(split, tmpDataStr, 0);
  } catch (const std::exception& e) {
    SERIAL_CONNECTION->log(u"TFP_BASE.Str2Strings: " + fromUtf8(e.what()));
  }
}

// ---------------------------------------------------------------------------------------
// Unframed traffic

bool TFP_BASE::SEND_STR(std::uint16_t CODE_PAGE, std::u16string_view STR_TO_SEND, bool HasTerminator,
                        std::uint8_t TerminatorByte) {
  if (STR_TO_SEND.empty()) return true;
  try {
    for (char ch : WideStringToAnsiString(STR_TO_SEND, CODE_PAGE))
      if (!SERIAL_CONNECTION->WriteByte(static_cast<std::uint8_t>(ch))) return false;
    return !HasTerminator || SERIAL_CONNECTION->WriteByte(TerminatorByte);
  } catch (const std::exception&) {
    return false;
  }
}

bool TFP_BASE::TOTAL_READ(bool HasTerminator, std::uint8_t TerminatorByte, std::int32_t TimeOutConst,
                          std::string& OUTPUT_STR) {
  TConnector& k = *SERIAL_CONNECTION;
  bool result = false;
  try {
    clearAnswer();
    k.tmpHEX_ANSWER.clear();
    timedOut_ = false;
    bool any = false, terminated = false;
    const std::uint64_t start = platform::tickCount();
    while (std::size_t(FAnswerPos) < FAnswer.size()) {
      std::uint8_t b = 0;
      if (!waitByte(b, TimeOutConst)) break;
      FAnswer[std::size_t(FAnswerPos++)] = b;
      any = true;
      if (HasTerminator && b == TerminatorByte) {
        terminated = true;
        break;
      }
      if (TimeOutConst >= 0 && platform::tickCount() - start >= std::uint64_t(TimeOutConst)) break;
    }
    result = HasTerminator ? terminated : any;
    OUTPUT_STR = Get_FAnswer2String();
    k.HEX_ANSWER = k.HEX_ID + u"[0][" + nowText() + u"] Answer  : " + k.tmpHEX_ANSWER;
    k.logLine(k.HEX_ANSWER);
  } catch (const std::exception&) {
    return false;
  }
  return result;
}

// ---------------------------------------------------------------------------------------
// Settings

std::int32_t TFP_BASE::set_LogFolder(std::u16string_view target_Folder) {
  if (target_Folder.find_first_not_of(u" \t\r\n") == std::u16string_view::npos) return -1;
  try {
    const std::u16string folder = platform::Folders::withDelimiter(target_Folder);
    if (!platform::Folders::forceDirectories(folder)) return -1;
    SERIAL_CONNECTION->set_LogFolder(folder);
    return 0;
  } catch (const std::exception&) {
    return -2;
  }
}

std::int32_t TFP_BASE::set_LogFile(std::u16string_view target_FileName) {
  TConnector& k = *SERIAL_CONNECTION;
  if (k.fLog_Folder.empty()) return -1;
  if (!platform::Folders::forceDirectories(k.fLog_Folder)) return -2;
  const std::string path = platform::toUtf8(k.fLog_Folder + std::u16string(target_FileName));
  bool usable = false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    usable = isOwnLogFile(path);
  } else {
    usable = writeDebugLog(k.fLog_Folder, target_FileName, nowText() + u":Log file creation");
  }
  if (!usable) return -3;
  k.set_LogFileName(target_FileName);
  return 0;
}

void TFP_BASE::SET_SERVICE_MODE(bool ToValue) { SERIAL_CONNECTION->SERVICE_MODE = ToValue; }

// ---------------------------------------------------------------------------------------
// Rounding

std::int64_t TFP_BASE::SciRound(double x) {
  if (!std::isfinite(x)) return 0;
  // Beyond the range of the result there is no fraction left to round.
  constexpr double kLimit = 9.2e18;
  if (x >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (x <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  const double whole = std::trunc(x);
  // The first decimal of the fraction, as a two-decimal text shows it (so 0.4999999 counts
  // as a half).
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", 10.0 * std::fabs(x - whole));
  const int digit = static_cast<int>(std::trunc(std::strtod(text, nullptr)));
  const auto result = static_cast<std::int64_t>(whole);
  if (digit < 5) return result;
  return x < 0 ? result - 1 : result + 1;
}

long double TFP_BASE::RoundD(double x, std::int32_t d) {
  const long double scale = std::pow(10.0L, d);
  return static_cast<long double>(SciRound(static_cast<double>(x * scale))) / scale;
}

double TFP_BASE::RoundDoubleFromTo(double sourceValue, std::int32_t toDigits, std::int32_t startFromDigits) {
  const auto roundTo = [](double v, std::int32_t k) {
    const double scale = std::pow(10.0, k);
    return static_cast<double>(SciRound(v * scale)) / scale;
  };
  if (toDigits >= startFromDigits) return roundTo(sourceValue, toDigits);
  for (std::int32_t k = startFromDigits; k >= toDigits; --k) sourceValue = roundTo(sourceValue, k);
  return sourceValue;
}

}  // namespace varnik::legacy
