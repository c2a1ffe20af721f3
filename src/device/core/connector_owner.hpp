// What a connector needs of the component that owns it (the device component): its error
// container, its utility component, the communication type in force and the reading of the
// device information right after a connection is opened. The connectors depend on this
// small interface only, so the dependency points one way: the device component implements
// it and owns the connectors.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace varnik::common {
class TErrContainer;
class TFDMisc;
}  // namespace varnik::common

namespace varnik::device {

// The transport the device component talks through; every other value than ct_RS232 and
// ct_TCPIP makes an exchange fail.
enum class TCommunicationType { ct_RS232 = 0, ct_TCPIP, ct_Bluetooth, ct_Linea_RS, ct_Unknown };

class IConnectorOwner {
 public:
  virtual ~IConnectorOwner() = default;

  // The container every operation reports through; nullptr makes each operation refuse
  // with -33017.
  virtual common::TErrContainer* errContainer() const = 0;
  // The utility component; nullptr makes each operation refuse with -33016. A connector
  // only tests it for presence.
  virtual common::TFDMisc* Misc() const = 0;
  // The communication type in force (the RS-232 line and time-out setters refuse with
  // -33019 unless it is ct_RS232).
  virtual TCommunicationType getCommunicationType() const = 0;
  // Whether the device description asks for the device information right after a
  // connection is opened (the TCP/IP connector waits for the device before it asks).
  virtual bool getDeviceInfoAfterConnect() const = 0;
  // Reads the device information over the connection that has just been opened; called
  // only when getDeviceInfoAfterConnect() is true. True when it was read; on false `code`
  // holds the result code of the failed reading (the connector then reports -3).
  virtual bool readDeviceInfoAfterConnect(int& code) = 0;
  // Whether the bytes written and read are wanted in the active sniffer's hex texts right
  // now; false while the running exchange builds no texts because nobody would read them.
  virtual bool tracesBytes() const { return true; }
};

// Thrown by a connector operation that ends with a non-zero result code while the owner's
// error container has RaiseMode on; the code is already stored in the container and the
// message is the container's message for it.
class EConnectorError : public std::runtime_error {
 public:
  EConnectorError(std::int32_t code, std::u16string message);
  std::int32_t code() const { return code_; }
  const std::u16string& message() const { return message_; }

 private:
  std::int32_t code_;
  std::u16string message_;
};

}  // namespace varnik::device
