// The serial transport of the device component: opens a COM port by number (see
// platform/serial_port.hpp for how a number names a device), sets its line settings and
// time-outs, drives DTR and RTS, reads and writes bytes and clears the driver's buffers.
#pragma once

#include <cstdint>

#include "device/connectors/connector.hpp"
#include "platform/serial_port.hpp"

namespace varnik::device {

using TCommTimeouts = platform::CommTimeouts;

// The line settings in the layout of the Windows DCB: read from the port when it is
// opened, then filled from the connector's settings when setDCBInOpenMethod is on.
struct TDCB {
  std::uint32_t DCBlength = 28;
  std::uint32_t BaudRate = 0;
  std::uint32_t Flags = 0;  // bit 0 binary mode, bit 7 transmit continues on XOFF, ...
  std::uint16_t wReserved = 0;
  std::uint16_t XonLim = 0;
  std::uint16_t XoffLim = 0;
  std::uint8_t ByteSize = 0;
  std::uint8_t Parity = 0;
  std::uint8_t StopBits = 0;
  std::uint8_t XonChar = 0;
  std::uint8_t XoffChar = 0;
  std::uint8_t ErrorChar = 0;
  std::uint8_t EofChar = 0;
  std::uint8_t EvtChar = 0;
  std::uint16_t wReserved1 = 0;
};

class TRS232Connector : public TConnector {
 public:
  explicit TRS232Connector(IConnectorOwner* owner, platform::Component* snifferOwner = nullptr);
  ~TRS232Connector() override;

  // Copies the settings (line, port, time-outs, exit-by-time and the open-time switches).
  void Assign(const TRS232Connector& source);

  std::int32_t baudRate() const { return baudRate_; }
  void set_baudRate(std::int32_t v) { baudRate_ = v; }
  std::int32_t port() const { return port_; }
  void set_port(std::int32_t v) { port_ = v; }
  std::uint8_t byteSize() const { return byteSize_; }
  void set_byteSize(std::uint8_t v) { byteSize_ = v; }
  // Windows codes: 0 none, 1 odd, 2 even, 3 mark, 4 space.
  std::uint8_t parity() const { return parity_; }
  void set_parity(std::uint8_t v) { parity_ = v; }
  // Windows codes: 0 one, 1 one and a half, 2 two.
  std::uint8_t stopBits() const { return stopBits_; }
  void set_stopBits(std::uint8_t v) { stopBits_ = v; }

  bool setDCBInOpenMethod() const { return setDCBInOpenMethod_; }
  void set_setDCBInOpenMethod(bool v) { setDCBInOpenMethod_ = v; }
  bool setDTRToFalseInOpenComPort() const { return setDTRToFalse_; }
  void set_setDTRToFalseInOpenComPort(bool v) { setDTRToFalse_ = v; }
  bool setRTSToFalseInOpenComPort() const { return setRTSToFalse_; }
  void set_setRTSToFalseInOpenComPort(bool v) { setRTSToFalse_ = v; }
  const TCommTimeouts& commTimeouts() const { return commTimeouts_; }
  const TDCB& DCB() const { return dcb_; }
  // The port's file descriptor; -1 (all bits set) when closed.
  std::intptr_t handle() const { return port_io_.fd(); }
  bool dtr_State() const { return dtrState_; }
  bool rts_State() const { return rtsState_; }

  bool Active() override { return port_io_.isOpen(); }
  std::int32_t openConnection() override;
  std::int32_t closeConnection() override;
  std::int32_t clearIOBuffers() override;
  std::int32_t set_DTRState(bool newStateValue);
  std::int32_t set_RTSState(bool newStateValue);
  // Stores the time-outs without touching the port.
  void init_TimeoutValues(std::uint32_t new_ReadIntervalTimeout, std::uint32_t new_ReadTotalTimeoutMultiplier,
                          std::uint32_t new_ReadTotalTimeoutConstant, std::uint32_t new_WriteTotalTimeoutMultiplier,
                          std::uint32_t new_WriteTotalTimeoutConstant);
  // Stores them and applies them to the open port (-3 when it is not open).
  std::int32_t set_TimeoutValues(std::uint32_t new_ReadIntervalTimeout, std::uint32_t new_ReadTotalTimeoutMultiplier,
                                 std::uint32_t new_ReadTotalTimeoutConstant,
                                 std::uint32_t new_WriteTotalTimeoutMultiplier,
                                 std::uint32_t new_WriteTotalTimeoutConstant);

  // Reads what comes within the time-outs; no byte within them is no error of its own
  // (result 0, nothing read).
  std::uint32_t readBuffer(void* buffer, std::uint32_t buffLength) override;
  // A write cut short by its time-out fails with -10.
  std::uint32_t writeBuffer(const void* buffer, std::uint32_t buffLength) override;

  platform::SerialPort& serialPort() { return port_io_; }

 private:
  std::int32_t setLine(bool dtr, bool newStateValue);
  bool applyDCB();

  platform::SerialPort port_io_;
  TCommTimeouts commTimeouts_{3000, 0, 3200, 3000, 3000};
  TDCB dcb_{};
  std::uint8_t stopBits_ = 0, parity_ = 0, byteSize_ = 8;
  std::int32_t port_ = 1;
  std::int32_t baudRate_ = 115200;
  bool dtrState_ = false, rtsState_ = false;
  bool setDCBInOpenMethod_ = true;
  bool setDTRToFalse_ = true, setRTSToFalse_ = true;
};

}  // namespace varnik::device
