// What the two connectors share: the link to their owner (the device component), the
// guard every operation runs first, the reporting of result codes through the owner's
// error container (with RaiseMode: an EConnectorError), the exit-by-time settings the byte
// reader of the frame protocol uses, and the traffic sniffer each connector owns.
//
// The frame protocol drives either connector through this interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/errors/result_codes.hpp"
#include "device/core/connector_owner.hpp"
#include "device/sniffers/sniffer.hpp"

namespace varnik::device {

class TConnector {
 public:
  TConnector(IConnectorOwner* owner, platform::Component* snifferOwner, std::uint32_t exitByTimeValue);
  virtual ~TConnector() = default;
  TConnector(const TConnector&) = delete;
  TConnector& operator=(const TConnector&) = delete;

  IConnectorOwner* Owner() const { return owner_; }

  // Whether the byte reader bounds the silence before each byte by exitByTimeValue ms.
  bool exitByTime() const { return exitByTimeIsOn_; }
  void set_exitByTime(bool v) { exitByTimeIsOn_ = v; }
  std::uint32_t exitByTimeValue() const { return exitByTimeValue_; }
  void set_exitByTimeValue(std::uint32_t v) { exitByTimeValue_ = v; }

  // While quiet, an operation's code is only stored in the owner's error container: no
  // error-log line and no EConnectorError. The device component's exchange keeps its
  // connectors quiet for its duration and reports the exchange's final code itself.
  bool quietCodes() const { return quietCodes_; }
  // Keeps a connector quiet for its lifetime and then restores the previous setting.
  class QuietCodes {
   public:
    explicit QuietCodes(TConnector& c) : c_(c), previous_(c.quietCodes_) { c.quietCodes_ = true; }
    ~QuietCodes() { c_.quietCodes_ = previous_; }
    QuietCodes(const QuietCodes&) = delete;
    QuietCodes& operator=(const QuietCodes&) = delete;

   private:
    TConnector& c_;
    bool previous_;
  };

  TSniffer& Sniffer() { return sniffer_; }
  const TSniffer& Sniffer() const { return sniffer_; }
  // Assigns (copies Active); the sniffer stays owned by the connector.
  void set_Sniffer(const TSniffer& value) { sniffer_.Assign(value); }

  // Why the last openConnection could not open the transport: the device path or host:port
  // and the system's reason ("/dev/ttyUSB0: No such file or directory"); empty after an
  // open that got the transport.
  const std::string& openFailure() const { return openFailure_; }

  // Every operation returns a result code (0 = success) or its own result as noted, and
  // sets the owner's last error code. With no error container it shows the guard message
  // and gives -33017; with no utility component it sets -33016 and shows its message.
  virtual bool Active() = 0;
  virtual std::int32_t openConnection() = 0;
  // Not open: sets 0 and returns -1.
  virtual std::int32_t closeConnection() = 0;
  virtual std::int32_t clearIOBuffers() = 0;
  // Return the number of bytes read or written.
  virtual std::uint32_t readBuffer(void* buffer, std::uint32_t buffLength) = 0;
  virtual std::uint32_t writeBuffer(const void* buffer, std::uint32_t buffLength) = 0;
  // One byte; 0 when none came.
  std::uint8_t readByte() {
    std::uint8_t b = 0;
    std::uint32_t count = 0;
    return readByte(b, count) ? b : 0;
  }
  // One byte: bytesCount becomes 0 or 1; true only when a byte came.
  bool readByte(std::uint8_t& b, std::uint32_t& bytesCount) {
    bytesCount = 0;
    bytesCount = readBuffer(&b, 1);
    return bytesCount == 1;
  }
  bool writeByte(std::uint8_t byteValue) { return writeBuffer(&byteValue, 1) == 1; }

 protected:
  // 0 when the owner has an error container and a utility component, else the guard's
  // code (after showing the message).
  std::int32_t guard() const;
  common::TErrContainer& errors() const;
  // An interim code: stored without a log write.
  void storeCode(std::int32_t code) const;
  // The operation's final code; throws EConnectorError when it is non-zero and the
  // container's RaiseMode is on. While quiet the code is only stored.
  std::int32_t finish(std::int32_t code) const;
  // Writes the container's current message to the sniffer's log (when its log is on).
  void logContainerMessage();
  void logLine(std::u16string_view text) { sniffer_.logThis(text, true); }
  // Every byte written or read goes to values.cHEX of its direction while the sniffer is
  // active and the owner wants the bytes traced.
  void traceBytes(TDataDirection d, const std::uint8_t* bytes, std::size_t count);
  // Runs an operation's body (which returns its code) and reports the code with finish();
  // an exception from the body gives exceptionCode and logs the container's message.
  template <class Body>
  std::int32_t run(std::int32_t exceptionCode, Body&& body) {
    std::int32_t code;
    try {
      code = body();
    } catch (...) {
      code = exceptionCode;
      storeCode(code);
      logContainerMessage();
    }
    return finish(code);
  }
  // Stores the code, logs the container's message (when the log is on), followed by the
  // system's reason when one is given, and returns the code.
  std::int32_t failWith(std::int32_t code, std::string_view reason = {});
  void setOpenFailure(std::string reason) { openFailure_ = std::move(reason); }
  void copySettings(const TConnector& source) {
    exitByTimeIsOn_ = source.exitByTimeIsOn_;
    exitByTimeValue_ = source.exitByTimeValue_;
  }

 private:
  IConnectorOwner* owner_;
  TSniffer sniffer_;
  std::uint32_t exitByTimeValue_;
  bool exitByTimeIsOn_ = true;
  bool quietCodes_ = false;
  std::string openFailure_;
};

}  // namespace varnik::device
