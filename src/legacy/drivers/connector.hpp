// The byte transport of the older drivers: one serial port or one TCP connection, with the
// settings the protocol base, the drivers and the older automation objects read and write.
//
// Failures of Clear, readByte, WriteBuffer, ReadBuffer, SET_DTR and SET_RTS are written to
// the connector log (in debug mode) and raised as EConnectorError with the texts below;
// Open and SET_TIMEOUTS report through their results and WriteByte through false.
//
// Port numbers follow the project's rule (platform/serial_port_names.hpp): port n is the
// device named by VARNIK_COM<n>, else by the ports file, else /dev/ttyS<n-1>.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/cancel_signal.hpp"
#include "platform/serial_port.hpp"
#include "platform/tcp_client.hpp"

namespace varnik::legacy {

class EConnectorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TCOMUNICATION_TYPE { ct_Unknown = 0, ct_RS232 = 1, ct_TCPIP = 2, ct_BLUETOOTH = 3, ct_LINEARS = 4 };

// One TCP connection of a connector.
class TFP_TCP {
 public:
  TFP_TCP(std::u16string_view IP, std::int32_t TCP_PORT);
  // Empties the input of a connected client and disconnects it.
  ~TFP_TCP();
  TFP_TCP(const TFP_TCP&) = delete;
  TFP_TCP& operator=(const TFP_TCP&) = delete;

  // true connects when not connected, false disconnects when connected; 0, or -46 when
  // the connection could not be made.
  std::int32_t SET_CONNECTED_STATE(bool State);
  bool GET_CONNECTED_STATE();

  const std::string& host() const { return host_; }
  std::uint16_t port() const { return port_; }

  platform::TcpClient TCP_Client;

 private:
  std::string host_;
  std::uint16_t port_;
};

class TConnector {
 public:
  // Stop bits and parity in the Windows codes (0: one stop bit, no parity).
  TConnector(std::int32_t Port, std::int32_t BaudRate, std::uint8_t StopBits, std::uint8_t Parity,
             std::uint8_t ByteSize);
  ~TConnector();
  TConnector(const TConnector&) = delete;
  TConnector& operator=(const TConnector&) = delete;

  // Opens the transport of COMUNICATION_TYPE. Serial: 0, -3 (cannot be opened or its state
  // read), -4 (settings the line cannot hold), -5 (settings refused), -6 (time-outs refused);
  // a port that is not fully set up is closed again. TCP: 0, -46 (no connection), -100 (no
  // TCP holder). Other types: -1.
  std::int32_t Open();
  // Why the last Open failed: the device path or host:port and the system's reason
  // ("/dev/ttyUSB0: No such file or directory"); empty after an Open that succeeded.
  const std::string& openFailure() const { return FOpenFailure; }
  void Close();
  bool Active();

  // Replaces the TCP holder (the old one is disconnected first; a failure keeps it).
  void CREATE_TCP(std::u16string_view IP_ADDR, std::int32_t TCP_PORT);
  void SET_DTR(bool State);
  void SET_RTS(bool State);
  // Stores the time-outs and applies them to the port; false when the port is not open.
  bool SET_TIMEOUTS(std::uint32_t NEW_ReadIntervalTimeout, std::uint32_t NEW_ReadTotalTimeoutMultiplier,
                    std::uint32_t NEW_ReadTotalTimeoutConstant, std::uint32_t NEW_WriteTotalTimeoutMultiplier,
                    std::uint32_t NEW_WriteTotalTimeoutConstant);
  // Stores the time-outs for the next Open.
  void INIT_TIMEOUTS(std::uint32_t NEW_ReadIntervalTimeout, std::uint32_t NEW_ReadTotalTimeoutMultiplier,
                     std::uint32_t NEW_ReadTotalTimeoutConstant, std::uint32_t NEW_WriteTotalTimeoutMultiplier,
                     std::uint32_t NEW_WriteTotalTimeoutConstant);
  // Discards everything pending in the transport.
  void Clear();

  // One byte, waiting at most the read time-outs (serial) or ReadTotalTimeoutConstant
  // milliseconds (TCP); 0 without reading when not open. The byte is added to tmpHEX_ANSWER.
  std::uint8_t readByte();
  // One byte and the count read; false when not open or nothing came.
  bool readByte(std::uint8_t& b, std::uint32_t& readBytesCount);
  std::uint32_t ReadBuffer(std::uint8_t* Buffer, std::int32_t BufLength);
  bool WriteByte(std::uint8_t byteValue);
  std::uint32_t WriteBuffer(const std::uint8_t* Buffer, std::uint32_t BufLength);

  void set_LogFolder(std::u16string_view target_Folder) { fLog_Folder = target_Folder; }
  void set_LogFileName(std::u16string_view target_FileName) { fLog_FileName = target_FileName; }
  // Appends the byte as two upper-case hex digits and then IncreaseStr.
  static void PutByte_ToHEXStr(std::uint8_t TRGT, std::u16string& TRGT_STR, std::u16string_view IncreaseStr);

  // Writes "[<date and time>]: <text>" to the connector log in debug mode; never throws.
  void log(std::u16string_view text) const;
  // A traffic line as it stands, in debug mode.
  void logLine(std::u16string_view line) const;

  // Properties.
  std::int32_t Port() const { return FPort; }
  std::int32_t BaudRate() const { return FBaudRate; }
  std::uint8_t StopBits() const { return FStopBits; }
  std::uint8_t Parity() const { return FParity; }
  std::uint8_t ByteSize() const { return FByteSize; }
  int Handle() const { return serial_.fd(); }  // -1 when closed
  const platform::CommTimeouts& CommTimeouts() const { return FCommTimeouts; }
  const std::u16string& log_Folder() const { return fLog_Folder; }
  const std::u16string& log_FileName() const { return fLog_FileName; }
  std::int32_t log_FileLimitation() const { return fLog_FileLimitation; }
  std::int32_t REPEAT_COUNT() const { return FREPEAT_COUNT; }
  void set_REPEAT_COUNT(std::int32_t v) { FREPEAT_COUNT = v; }
  bool FIRST_COMMAND() const { return FC; }
  void set_FIRST_COMMAND(bool v) { FC = v; }
  bool setDTRto() const { return FsetDTRto; }
  void set_setDTRto(bool v) { FsetDTRto = v; }
  bool setRTSto() const { return FsetRTSto; }
  void set_setRTSto(bool v) { FsetRTSto = v; }
  bool keep_ComPortClosed() const { return fKeepComPortClosed; }
  void set_keep_ComPortClosed(bool v) { fKeepComPortClosed = v; }
  bool debug_Mode() const { return fDebugMode; }
  void set_debug_Mode(bool v) { fDebugMode = v; }

  // Waits up to timeoutMs for input on the open transport (a pause between reads that ends
  // as soon as a byte comes); false when nothing came or nothing is open.
  bool waitReadable(int timeoutMs);

  // The signal whose raising ends every wait of the transport at once (nullptr: none), for
  // the serial port and the TCP connection, also one made later; it must outlive their use.
  void set_cancelSignal(const platform::CancelSignal* signal);

  // Fields, with their defaults.
  platform::SerialLineSettings DCB;  // the line settings read and applied by Open
  std::int32_t FPort;
  std::int32_t FBaudRate;
  std::uint8_t FStopBits;
  std::uint8_t FParity;
  std::uint8_t FByteSize;
  platform::CommTimeouts FCommTimeouts{3000, 0, 3200, 3000, 3000};
  std::u16string fLog_Folder;  // the project's log folder
  std::u16string fLog_FileName = u"connectorLog.txt";
  std::int32_t fLog_FileLimitation = 2000;
  bool BT_ACTIVE = false;
  bool RAISEMODE = true;
  std::int32_t FREPEAT_COUNT = 2;
  bool FC = true;
  bool FsetDTRto = false;
  bool FsetRTSto = false;
  bool fKeepComPortClosed = false;
  bool fDebugMode = false;
  std::u16string tmpHEX_INPUT;
  std::u16string tmpHEX_ANSWER;
  std::u16string HEX_ID;
  std::u16string HEX_INPUT, DATA_INPUT, HEX_ANSWER, DATA_ANSWER;
  std::string tmp_DataInput;  // the request's data bytes
  std::u16string BT_ADDRESS;
  bool SERVICE_MODE = false;
  bool WITH_SLEEP = true;
  bool WITH_INPCHECK = false;
  bool WITH_OUTPCHECK = false;
  bool ALWAYS_GET_OUTPUT = true;
  bool AUTOCUT_ON = true;
  std::uint32_t EXIT_BYTIMEVAR = 120000;
  std::int32_t byteSleepInterval = 10;
  std::uint16_t codePage = 1251;
  std::unique_ptr<TFP_TCP> FP_TCP;
  TCOMUNICATION_TYPE COMUNICATION_TYPE = TCOMUNICATION_TYPE::ct_RS232;

 private:
  bool serialType() const {
    return COMUNICATION_TYPE == TCOMUNICATION_TYPE::ct_RS232 || COMUNICATION_TYPE == TCOMUNICATION_TYPE::ct_LINEARS;
  }
  bool tcpType() const { return COMUNICATION_TYPE == TCOMUNICATION_TYPE::ct_TCPIP; }
  platform::TcpClient* tcp() { return FP_TCP ? &FP_TCP->TCP_Client : nullptr; }
  std::int32_t openSerial();
  std::int32_t openTcp();
  // Logs `text` and raises `message` (the same text when none is given).
  [[noreturn]] void raise(std::u16string_view text, std::string_view message = {}) const;
  void tcpReadTimeout();

  platform::SerialPort serial_;
  std::string FOpenFailure;
  const platform::CancelSignal* cancel_ = nullptr;
};

}  // namespace varnik::legacy
