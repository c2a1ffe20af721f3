#include "legacy/drivers/connector.hpp"

#include <algorithm>

#include "common/errors/log_settings.hpp"
#include "common/utility/hex.hpp"
#include "legacy/drivers/helpers.hpp"
#include "platform/clock.hpp"
#include "platform/format_settings.hpp"
#include "platform/text.hpp"

namespace varnik::legacy {

using platform::fromUtf8;
using platform::intToStr;

namespace {

// "<a> ... <b>" texts of the short reads and writes.
std::u16string countText(std::u16string_view head, std::u16string_view first, long long a, std::u16string_view second,
                         long long b) {
  return std::u16string(head) + std::u16string(first) + intToStr(a) + std::u16string(second) + intToStr(b);
}

// Waits up to the TCP client's read time-out for each byte.
constexpr int kDefaultTcpReadMs = 1000;

}  // namespace

// ---------------------------------------------------------------------------------------
// TFP_TCP

TFP_TCP::TFP_TCP(std::u16string_view IP, std::int32_t TCP_PORT) : host_(platform::toUtf8(IP)) {
  if (TCP_PORT < 0 || TCP_PORT > 0xFFFF) throw std::invalid_argument("TCP port outside 0..65535");
  port_ = static_cast<std::uint16_t>(TCP_PORT);
}

TFP_TCP::~TFP_TCP() {
  if (TCP_Client.isOpen()) TCP_Client.clearInput();
  TCP_Client.disconnect();
}

std::int32_t TFP_TCP::SET_CONNECTED_STATE(bool State) {
  constexpr std::int32_t kNoConnection = -46;
  try {
    const bool connected = TCP_Client.connected();
    if (State && !connected) {
      if (!TCP_Client.connect(host_, port_)) return kNoConnection;
    } else if (!State && connected) {
      TCP_Client.disconnect();
    }
    return 0;
  } catch (const std::exception&) {
    return kNoConnection;
  }
}

bool TFP_TCP::GET_CONNECTED_STATE() { return TCP_Client.connected(); }

// ---------------------------------------------------------------------------------------
// TConnector

TConnector::TConnector(std::int32_t Port, std::int32_t BaudRate, std::uint8_t StopBits, std::uint8_t Parity,
                       std::uint8_t ByteSize)
    : FPort(Port),
      FBaudRate(BaudRate),
      FStopBits(StopBits),
      FParity(Parity),
      FByteSize(ByteSize),
      fLog_Folder(common::projectLogFolder()) {}

TConnector::~TConnector() {
  try {
    Close();
  } catch (...) {
  }
  FP_TCP.reset();
}

void TConnector::logLine(std::u16string_view line) const {
  if (fDebugMode) writeCappedLog(fLog_FileLimitation, fLog_Folder, fLog_FileName, line);
}

void TConnector::log(std::u16string_view text) const {
  if (fDebugMode) logLine(u"[" + platform::dateTimeToStr(platform::localNow()) + u"]: " + std::u16string(text));
}

void TConnector::raise(std::u16string_view text, std::string_view message) const {
  log(text);
  throw EConnectorError(message.empty() ? platform::toUtf8(text) : std::string(message));
}

void TConnector::PutByte_ToHEXStr(std::uint8_t TRGT, std::u16string& TRGT_STR, std::u16string_view IncreaseStr) {
  common::appendHexByte(TRGT_STR, TRGT, common::HexCase::Upper);
  TRGT_STR.append(IncreaseStr);
}

std::int32_t TConnector::Open() {
  FOpenFailure.clear();
  if (serialType()) return openSerial();
  if (tcpType()) return openTcp();
  return -1;
}

std::int32_t TConnector::openSerial() {
  if (serial_.isOpen()) return 0;
  if (!serial_.open(FPort)) FOpenFailure = serial_.lastError();
  try {
    if (!serial_.isOpen()) raise(u"TConnector.Open : error openning.", "Error openning.");
    if (!serial_.getSettings(DCB)) {
      FOpenFailure = serial_.path() + ": " + serial_.lastError();
      raise(u"GET_COMSTATE : Error in GetCommState.");
    }
    // A port that cannot be set up is closed again, so that a later Open does not take it
    // for a port in working order.
    const auto failed = [&](std::int32_t code, const std::string& reason) {
      FOpenFailure = serial_.path() + ": " + reason;
      serial_.close();
      return code;
    };
    if (!SERVICE_MODE) {
      if (FBaudRate < 0) {
        log(u"SET_DCB_PROPS : the baud rate " + intToStr(FBaudRate) + u" is negative");
        return failed(-4, "the baud rate " + std::to_string(FBaudRate) + " is negative");
      }
      DCB.baudRate = static_cast<std::uint32_t>(FBaudRate);
      DCB.byteSize = FByteSize;
      DCB.parity = FParity;
      DCB.stopBits = FStopBits;
      DCB.xonXoff = false;
      DCB.rtsCts = false;
      DCB.xonChar = 0x11;
      DCB.xoffChar = 0x13;
      // Raw binary line without flow control; DTR and RTS are held low until the caller
      // sets them.
      if (!serial_.configure(DCB) || !serial_.setDtr(false) || !serial_.setRts(false)) {
        log(u"SET_COM_STATE : " + fromUtf8(serial_.lastError()));
        return failed(-5, serial_.lastError());
      }
    }
    const platform::CommTimeouts& t = FCommTimeouts;
    if (!SET_TIMEOUTS(t.ReadIntervalTimeout, t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant,
                      t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant))
      return failed(-6, "the time-outs were refused");
    return 0;
  } catch (const std::exception& e) {
    log(u"CONNECTOR.OPEN_THIS_RS:" + fromUtf8(e.what()));
    serial_.close();
    return -3;
  }
}

std::int32_t TConnector::openTcp() {
  if (!FP_TCP) {
    log(u"CONNECTOR.OPEN_THIS_TCP:no TCP connection was created");
    FOpenFailure = "no TCP connection was created";
    return -100;
  }
  // A holder put in place of the one CREATE_TCP made waits on the signal as well.
  FP_TCP->TCP_Client.setCancelSignal(cancel_);
  const std::int32_t result = FP_TCP->SET_CONNECTED_STATE(true);
  if (result != 0) FOpenFailure = FP_TCP->TCP_Client.lastError();
  return result;
}

void TConnector::set_cancelSignal(const platform::CancelSignal* signal) {
  cancel_ = signal;
  serial_.setCancelSignal(signal);
  if (FP_TCP) FP_TCP->TCP_Client.setCancelSignal(signal);
}

void TConnector::Close() {
  if (!Active()) return;
  if (serialType())
    serial_.close();  // released even when the system reports a failure
  else if (tcpType())
    FP_TCP->TCP_Client.disconnect();
}

bool TConnector::Active() {
  if (serialType()) return serial_.isOpen();
  if (tcpType()) return FP_TCP && FP_TCP->GET_CONNECTED_STATE();
  if (COMUNICATION_TYPE == TCOMUNICATION_TYPE::ct_BLUETOOTH) return BT_ACTIVE;
  return false;
}

void TConnector::CREATE_TCP(std::u16string_view IP_ADDR, std::int32_t TCP_PORT) {
  try {
    if (FP_TCP) {
      if (FP_TCP->SET_CONNECTED_STATE(false) < 0) return;
      FP_TCP.reset();
    }
    FP_TCP = std::make_unique<TFP_TCP>(IP_ADDR, TCP_PORT);
    FP_TCP->TCP_Client.setCancelSignal(cancel_);
  } catch (const std::exception&) {
    log(u"TConnector.CREATE_TCP: [" + std::u16string(IP_ADDR) + u"],[" + intToStr(TCP_PORT) + u"]");
  }
}

void TConnector::SET_DTR(bool State) {
  // A port that is not open takes the request as a no-op, as the system call on an invalid
  // handle does.
  if (!serialType() || !serial_.isOpen()) return;
  if (!serial_.setDtr(State)) raise(u"TConnector.SetDTR : " + fromUtf8(serial_.lastError()), "TConnector.SetDTR");
}

void TConnector::SET_RTS(bool State) {
  if (!serialType() || !serial_.isOpen()) return;
  if (!serial_.setRts(State)) raise(u"TConnector.SetRTS : " + fromUtf8(serial_.lastError()), "TConnector.SetRTS");
}

void TConnector::INIT_TIMEOUTS(std::uint32_t NEW_ReadIntervalTimeout, std::uint32_t NEW_ReadTotalTimeoutMultiplier,
                               std::uint32_t NEW_ReadTotalTimeoutConstant,
                               std::uint32_t NEW_WriteTotalTimeoutMultiplier,
                               std::uint32_t NEW_WriteTotalTimeoutConstant) {
  FCommTimeouts = {NEW_ReadIntervalTimeout, NEW_ReadTotalTimeoutMultiplier, NEW_ReadTotalTimeoutConstant,
                   NEW_WriteTotalTimeoutMultiplier, NEW_WriteTotalTimeoutConstant};
}

bool TConnector::SET_TIMEOUTS(std::uint32_t NEW_ReadIntervalTimeout, std::uint32_t NEW_ReadTotalTimeoutMultiplier,
                              std::uint32_t NEW_ReadTotalTimeoutConstant, std::uint32_t NEW_WriteTotalTimeoutMultiplier,
                              std::uint32_t NEW_WriteTotalTimeoutConstant) {
  INIT_TIMEOUTS(NEW_ReadIntervalTimeout, NEW_ReadTotalTimeoutMultiplier, NEW_ReadTotalTimeoutConstant,
                NEW_WriteTotalTimeoutMultiplier, NEW_WriteTotalTimeoutConstant);
  if (!serial_.isOpen()) {
    const platform::CommTimeouts& t = FCommTimeouts;
    log(intToStr(t.ReadIntervalTimeout) + u", " + intToStr(t.ReadTotalTimeoutMultiplier) + u", " +
        intToStr(t.ReadTotalTimeoutConstant) + u", " + intToStr(t.WriteTotalTimeoutMultiplier) + u", " +
        intToStr(t.WriteTotalTimeoutConstant));
    return false;
  }
  serial_.setTimeouts(FCommTimeouts);
  return true;
}

void TConnector::Clear() {
  try {
    if (serialType()) {
      // Purging a port that is not open is a no-op, as on an invalid handle.
      if (serial_.isOpen() && !serial_.purge()) throw std::runtime_error(serial_.lastError());
    } else if (platform::TcpClient* c = tcp(); c != nullptr && c->isOpen()) {
      if (!c->inputBufferEmpty()) c->clearInput();
    }
  } catch (const std::exception& e) {
    raise(u"TConnector.Clear - exception", std::string("TConnector.Clear ") + e.what());
  }
}

void TConnector::tcpReadTimeout() {
  // A TCP byte waits as long as a serial read may: the read total constant.
  const std::uint32_t ms = FCommTimeouts.ReadTotalTimeoutConstant;
  const int limit = ms == 0 ? kDefaultTcpReadMs : static_cast<int>(std::min<std::uint32_t>(ms, 0x7FFFFFFF));
  FP_TCP->TCP_Client.setReadTimeoutMs(limit);
}

bool TConnector::waitReadable(int timeoutMs) {
  if (serialType()) return serial_.isOpen() && serial_.waitReadable(timeoutMs);
  if (platform::TcpClient* c = tcp(); tcpType() && c != nullptr && c->isOpen()) return c->checkReadable(timeoutMs);
  return false;
}

std::uint8_t TConnector::readByte() {
  if (!Active()) return 0;
  std::uint8_t b = 0;
  if (serialType()) {
    if (serial_.read(&b, 1) != 1) raise(u"TBaseCommPort.ReadByte: Error reading byte.", "Error reading byte.");
  } else if (tcpType()) {
    tcpReadTimeout();
    if (FP_TCP->TCP_Client.readByte(b) != platform::TcpClient::ReadResult::Ok)
      raise(u"TConnector.GET_BY_TCP : ReadByte");
  }
  PutByte_ToHEXStr(b, tmpHEX_ANSWER, u" ");
  return b;
}

bool TConnector::readByte(std::uint8_t& b, std::uint32_t& readBytesCount) {
  if (!Active()) return false;
  if (serialType()) {
    const long n = serial_.read(&b, 1);
    readBytesCount = n > 0 ? static_cast<std::uint32_t>(n) : 0;
    return readBytesCount == 1;
  }
  if (tcpType()) {
    tcpReadTimeout();
    if (FP_TCP->TCP_Client.readByte(b) != platform::TcpClient::ReadResult::Ok)
      raise(u"TConnector.GET_BY_TCP : ReadByte");
    readBytesCount = 1;
    return true;
  }
  readBytesCount = 0;
  return false;
}

std::uint32_t TConnector::ReadBuffer(std::uint8_t* Buffer, std::int32_t BufLength) {
  const std::size_t wanted = BufLength > 0 && Buffer != nullptr ? std::size_t(BufLength) : 0;
  if (serialType()) {
    if (!serial_.isOpen()) raise(u"TConnector.readBufferRS232: not active");
    const long n = wanted == 0 ? 0 : serial_.read(Buffer, wanted);
    if (n < 0) raise(u"TConnector.readBufferRS232: ReadFile");
    if (std::size_t(n) < wanted) raise(countText(u"ReadBuffer: ", u"cRead=", n, u" Wanted=", BufLength));
    return static_cast<std::uint32_t>(n);
  }
  if (!tcpType()) return 0;
  if (!Active()) raise(u"TConnector.readBufferTcp: not active");
  platform::TcpClient& c = FP_TCP->TCP_Client;
  // Only a fresh answer is read: whatever was already waiting is stale and goes.
  if (!c.inputBufferEmpty()) {
    c.clearInput();
    return 0;
  }
  c.checkReadable(kDefaultTcpReadMs);
  tcpReadTimeout();
  platform::TcpClient::ReadResult r = platform::TcpClient::ReadResult::Ok;
  const std::size_t got = wanted == 0 ? 0 : c.read(Buffer, wanted, r);
  c.clearInput();
  if (r == platform::TcpClient::ReadResult::Error) raise(u"TConnector.readBufferTcp: ReadBytes");
  if (got < wanted)
    raise(countText(u"TConnector.readBufferTcp: ", u"cRead=", static_cast<long long>(got), u" Wanted=", BufLength));
  return static_cast<std::uint32_t>(got);
}

std::uint32_t TConnector::WriteBuffer(const std::uint8_t* Buffer, std::uint32_t BufLength) {
  if (serialType()) {
    if (!serial_.isOpen()) raise(u"TConnector.WriteBuffer : not active");
    const long n = BufLength == 0 ? 0 : serial_.write(Buffer, BufLength);
    if (n < 0) raise(u"TConnector.WriteBuffer : WriteFile");
    if (std::uint32_t(n) < BufLength)
      raise(countText(u"TConnector.WriteBuffer: ", u"cWrite=", n, u" trgtLength=", BufLength));
    return static_cast<std::uint32_t>(n);
  }
  if (!tcpType()) return 0;
  if (!Active()) raise(u"TConnector.writeBufferTcp: not active");
  const std::size_t n = FP_TCP->TCP_Client.write(Buffer, BufLength);
  if (n != BufLength) raise(u"TConnector.writeBufferTcp: Error writing - flush buffers.");
  return static_cast<std::uint32_t>(n);
}

bool TConnector::WriteByte(std::uint8_t byteValue) {
  try {
    if (serialType()) {
      if (!serial_.isOpen()) raise(u"TConnector.writeByteRS232: not active");
      const long n = serial_.write(&byteValue, 1);
      if (n < 0) raise(u"TConnector.SEND_BY_RS.writeByteRS232: WriteFile");
      if (n < 1) raise(countText(u"TConnector.SEND_BY_RS.writeByteRS232: ", u"cWrite=", n, u" trgtLength=", 1));
      return true;
    }
    if (!tcpType()) return false;
    if (!Active()) raise(u"TConnector.writeByteTcp: not active");
    if (FP_TCP->TCP_Client.write(&byteValue, 1) != 1) raise(u"TConnector.writeByteTcp: Error writing - flush buffers.");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace varnik::legacy
