#include "device/connectors/rs232_connector.hpp"

#include "common/errors/result_codes.hpp"
#include "common/errors/err_container.hpp"
#include "platform/text.hpp"

namespace varnik::device {

using namespace common::result_codes;
using platform::intToStr;

namespace {

// DCB flag bits: 0 binary mode, 7 transmit continues on XOFF; 1..14 are the parity check,
// flow controls, DTR and RTS control, error replacement, null stripping and abort on error.
constexpr std::uint32_t kFlagBinary = 1u << 0;
constexpr std::uint32_t kFlagTxContinueOnXoff = 1u << 7;
constexpr std::uint32_t kFlagsCleared = 0x7FFEu;  // bits 1..14

TDCB dcbFromLine(const platform::SerialLineSettings& s) {
  TDCB d;
  d.BaudRate = s.baudRate;
  d.Flags = kFlagBinary;
  if (s.rtsCts) d.Flags |= (1u << 2) | (2u << 12);  // CTS flow, RTS handshake
  if (s.xonXoff) d.Flags |= (1u << 8) | (1u << 9);  // XON/XOFF out and in
  d.ByteSize = s.byteSize;
  d.Parity = s.parity;
  d.StopBits = s.stopBits;
  d.XonChar = s.xonChar;
  d.XoffChar = s.xoffChar;
  return d;
}

}  // namespace

TRS232Connector::TRS232Connector(IConnectorOwner* owner, platform::Component* snifferOwner)
    : TConnector(owner, snifferOwner, 1000) {}

TRS232Connector::~TRS232Connector() { port_io_.close(); }

void TRS232Connector::Assign(const TRS232Connector& source) {
  copySettings(source);
  commTimeouts_ = source.commTimeouts_;
  stopBits_ = source.stopBits_;
  parity_ = source.parity_;
  byteSize_ = source.byteSize_;
  port_ = source.port_;
  baudRate_ = source.baudRate_;
  setDCBInOpenMethod_ = source.setDCBInOpenMethod_;
  setDTRToFalse_ = source.setDTRToFalse_;
  setRTSToFalse_ = source.setRTSToFalse_;
}

// Fills the DCB from the settings and writes it to the port; on failure the DCB is
// written to the sniffer's log member by member.
bool TRS232Connector::applyDCB() {
  dcb_.DCBlength = 28;
  dcb_.BaudRate = static_cast<std::uint32_t>(baudRate_);
  dcb_.ByteSize = byteSize_;
  dcb_.Parity = parity_;
  dcb_.StopBits = stopBits_;
  dcb_.XonLim = 2048;
  dcb_.XoffLim = 2048;
  dcb_.XonChar = 0x11;
  dcb_.XoffChar = 0x13;
  dcb_.Flags = (dcb_.Flags & ~kFlagsCleared) | kFlagBinary | kFlagTxContinueOnXoff;

  platform::SerialLineSettings line;
  line.baudRate = baudRate_ < 0 ? 0 : static_cast<std::uint32_t>(baudRate_);
  line.byteSize = byteSize_;
  line.parity = parity_;
  line.stopBits = stopBits_;
  if (port_io_.configure(line)) return true;

  if (Sniffer().saveToFile_isOn()) {
    const auto num = [](long long v) { return intToStr(v); };
    logLine(u"SetCommState[GetLastError] = " + num(port_io_.lastErrno()));
    logLine(u"TBaseCommPort.Open : error setting DCB.");
    logLine(u"DCB.DCBlength = " + num(dcb_.DCBlength));
    logLine(u"DCB.BaudRate = " + num(dcb_.BaudRate));
    logLine(u"DCB.Flags = " + num(dcb_.Flags));
    logLine(u"DCB.wReserved = " + num(dcb_.wReserved));
    logLine(u"DCB.XonLim = " + num(dcb_.XonLim));
    logLine(u"DCB.XoffLim = " + num(dcb_.XoffLim));
    logLine(u"DCB.ByteSize = " + num(dcb_.ByteSize));
    logLine(u"DCB.Parity = " + num(dcb_.Parity));
    logLine(u"DCB.StopBits = " + num(dcb_.StopBits));
    logLine(u"DCB.XonChar = " + num(dcb_.XonChar));
    logLine(u"DCB.XoffChar = " + num(dcb_.XoffChar));
    logLine(u"DCB.ErrorChar = " + num(dcb_.ErrorChar));
    logLine(u"DCB.EofChar = " + num(dcb_.EofChar));
    logLine(u"DCB.EvtChar = " + num(dcb_.EvtChar));
    logLine(u"DCB.wReserved1 = " + num(dcb_.wReserved1));
  }
  return false;
}

std::int32_t TRS232Connector::openConnection() {
  if (std::int32_t g = guard(); g != 0) return g;
  return run(kNotOpen, [&]() -> std::int32_t {
    if (port_io_.isOpen()) return 0;
    setOpenFailure({});
    storeCode(kNotOpen);
    if (!port_io_.open(port_)) {
      setOpenFailure(port_io_.lastError());
      return failWith(kNotOpen, port_io_.lastError());
    }
    // A port that cannot be set up is closed again: it is not left open behind a failure.
    const auto setupFailed = [&](std::string reason) {
      setOpenFailure(port_io_.path() + ": " + reason);
      port_io_.close();
      return failWith(kNotOpen, reason);
    };
    platform::SerialLineSettings line;
    if (!port_io_.getSettings(line)) return setupFailed(port_io_.lastError());
    dcb_ = dcbFromLine(line);
    if (setDCBInOpenMethod_ && !applyDCB()) return setupFailed(port_io_.lastError());
    port_io_.setTimeouts(commTimeouts_);
    if (setDTRToFalse_) {
      if (!port_io_.setDtr(false)) return setupFailed(port_io_.lastError());
      dtrState_ = false;
    }
    if (setRTSToFalse_) {
      if (!port_io_.setRts(false)) return setupFailed(port_io_.lastError());
      rtsState_ = false;
    }
    IConnectorOwner* owner = Owner();
    if (owner->getDeviceInfoAfterConnect()) {
      int code = 0;
      if (!owner->readDeviceInfoAfterConnect(code)) return failWith(kNotOpen);
    }
    return 0;
  });
}

std::int32_t TRS232Connector::closeConnection() {
  if (std::int32_t g = guard(); g != 0) return g;
  if (!port_io_.isOpen()) {
    finish(0);
    return kGeneral;
  }
  return run(kCloseFailed, [&]() -> std::int32_t {
    if (!port_io_.close()) return failWith(kCloseFailed, port_io_.lastError());
    return 0;
  });
}

std::int32_t TRS232Connector::clearIOBuffers() {
  if (std::int32_t g = guard(); g != 0) return g;
  return run(kIoFailed, [&]() -> std::int32_t {
    if (!port_io_.isOpen()) return kNotOpen;
    if (!port_io_.purge()) return failWith(kIoFailed, port_io_.lastError());
    return 0;
  });
}

std::int32_t TRS232Connector::setLine(bool dtr, bool newStateValue) {
  if (std::int32_t g = guard(); g != 0) return g;
  return run(kNotOpen, [&]() -> std::int32_t {
    if (Owner()->getCommunicationType() != TCommunicationType::ct_RS232) return kNoConnector;
    if (!port_io_.isOpen()) return kNotOpen;
    const bool ok = dtr ? port_io_.setDtr(newStateValue) : port_io_.setRts(newStateValue);
    if (!ok) return failWith(kNotOpen, port_io_.lastError());
    (dtr ? dtrState_ : rtsState_) = newStateValue;
    return 0;
  });
}

std::int32_t TRS232Connector::set_DTRState(bool newStateValue) { return setLine(true, newStateValue); }
std::int32_t TRS232Connector::set_RTSState(bool newStateValue) { return setLine(false, newStateValue); }

void TRS232Connector::init_TimeoutValues(std::uint32_t readInterval, std::uint32_t readMultiplier,
                                         std::uint32_t readConstant, std::uint32_t writeMultiplier,
                                         std::uint32_t writeConstant) {
  commTimeouts_ = {readInterval, readMultiplier, readConstant, writeMultiplier, writeConstant};
}

std::int32_t TRS232Connector::set_TimeoutValues(std::uint32_t readInterval, std::uint32_t readMultiplier,
                                                std::uint32_t readConstant, std::uint32_t writeMultiplier,
                                                std::uint32_t writeConstant) {
  if (std::int32_t g = guard(); g != 0) return g;
  return run(kNotOpen, [&]() -> std::int32_t {
    if (Owner()->getCommunicationType() != TCommunicationType::ct_RS232) return kNoConnector;
    init_TimeoutValues(readInterval, readMultiplier, readConstant, writeMultiplier, writeConstant);
    if (!port_io_.isOpen()) return kNotOpen;
    port_io_.setTimeouts(commTimeouts_);
    return 0;
  });
}

std::uint32_t TRS232Connector::readBuffer(void* buffer, std::uint32_t buffLength) {
  if (guard() != 0) return 0;
  std::uint32_t got = 0;
  run(kIoFailed, [&]() -> std::int32_t {
    if (!port_io_.isOpen()) return kIoFailed;
    const long n = port_io_.read(buffer, buffLength);
    if (n < 0) return failWith(kIoFailed, port_io_.lastError());
    got = static_cast<std::uint32_t>(n);
    traceBytes(TDataDirection::fromDevice, static_cast<const std::uint8_t*>(buffer), got);
    return 0;
  });
  return got;
}

std::uint32_t TRS232Connector::writeBuffer(const void* buffer, std::uint32_t buffLength) {
  if (guard() != 0) return 0;
  std::uint32_t done = 0;
  run(kIoFailed, [&]() -> std::int32_t {
    if (!port_io_.isOpen()) return kIoFailed;
    const long n = port_io_.write(buffer, buffLength);
    if (n > 0) {
      done = static_cast<std::uint32_t>(n);
      traceBytes(TDataDirection::toDevice, static_cast<const std::uint8_t*>(buffer), done);
    }
    // A write cut short by its time-out is a failure, not a success with fewer bytes.
    if (done < buffLength) return failWith(kIoFailed, n < 0 ? port_io_.lastError() : "write timed out");
    return 0;
  });
  return done;
}

}  // namespace varnik::device
