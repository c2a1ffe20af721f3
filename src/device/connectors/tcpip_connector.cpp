#include "device/connectors/tcpip_connector.hpp"

#include "common/errors/result_codes.hpp"
#include "common/errors/err_container.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"

namespace varnik::device {

using namespace common::result_codes;
using platform::TcpClient;

namespace {
// The wait for the device after connecting before the device information is asked for.
constexpr std::uint32_t kDeviceInfoDelayMs = 1800;
constexpr int kReadableWaitMs = 1000;
}  // namespace

TTCPIPConnector::TTCPIPConnector(IConnectorOwner* owner, platform::Component* snifferOwner)
    : TConnector(owner, snifferOwner, 3000) {}

TTCPIPConnector::~TTCPIPConnector() {
  if (client_.isOpen()) {
    client_.clearInput();
    client_.disconnect();
  }
}

void TTCPIPConnector::Assign(const TTCPIPConnector& source) {
  set_Address(source.address_);
  set_port(source.port_);
  copySettings(source);
}

void TTCPIPConnector::set_Address(std::u16string_view v) {
  if (!Active()) address_ = v;
}

void TTCPIPConnector::set_port(std::uint16_t v) {
  if (!Active()) port_ = v;
}

bool TTCPIPConnector::Active() {
  try {
    return client_.connected();
  } catch (...) {
    return false;
  }
}

std::int32_t TTCPIPConnector::openConnection() {
  if (std::int32_t g = guard(); g != 0) return g;
  return run(kConnectFailed, [&]() -> std::int32_t {
    storeCode(kConnectFailed);
    setOpenFailure({});
    if (!client_.connected() && !client_.connect(platform::toUtf8(address_), port_)) {
      setOpenFailure(client_.lastError());
      return failWith(kConnectFailed, client_.lastError());
    }
    if (!client_.connected()) return kGeneral;
    IConnectorOwner* owner = Owner();
    if (owner->getDeviceInfoAfterConnect()) {
      if (!platform::sleepUnlessRaised(client_.cancelSignal(), kDeviceInfoDelayMs)) return failWith(kInterrupted);
      int code = 0;
      if (!owner->readDeviceInfoAfterConnect(code)) return failWith(kNotOpen);
    }
    return 0;
  });
}

std::int32_t TTCPIPConnector::closeConnection() {
  if (std::int32_t g = guard(); g != 0) return g;
  // A connection the peer has closed is released too, but reported as not connected.
  const bool wasConnected = client_.connected();
  if (!client_.isOpen()) {
    finish(0);
    return kGeneral;
  }
  const std::int32_t code = run(kDisconnectFailed, [&]() -> std::int32_t {
    client_.disconnect();
    return 0;
  });
  return wasConnected ? code : kGeneral;
}

std::int32_t TTCPIPConnector::clearIOBuffers() {
  if (std::int32_t g = guard(); g != 0) return g;
  return run(kIoFailed, [&]() -> std::int32_t {
    if (!client_.inputBufferEmpty()) client_.clearInput();
    return 0;
  });
}

bool TTCPIPConnector::check_Readable() {
  if (guard() != 0) return false;
  bool readable = false;
  run(kGeneral, [&]() -> std::int32_t {
    if (!client_.isOpen()) return kGeneral;
    readable = client_.checkReadable(kReadableWaitMs);
    return 0;
  });
  return readable;
}

std::uint32_t TTCPIPConnector::readBuffer(void* buffer, std::uint32_t buffLength) {
  if (guard() != 0) return 0;
  std::uint32_t got = 0;
  run(kIoFailed, [&]() -> std::int32_t {
    if (!client_.usable()) return failWith(kGeneral, client_.lastError());
    TcpClient::ReadResult why = TcpClient::ReadResult::Ok;
    got = static_cast<std::uint32_t>(client_.read(buffer, buffLength, why));
    traceBytes(TDataDirection::fromDevice, static_cast<const std::uint8_t*>(buffer), got);
    if (got < buffLength) {
      return failWith(kIoFailed, why == TcpClient::ReadResult::TimedOut ? "read timed out" : client_.lastError());
    }
    return 0;
  });
  return got;
}

std::uint32_t TTCPIPConnector::writeBuffer(const void* buffer, std::uint32_t buffLength) {
  if (guard() != 0) return 0;
  std::uint32_t done = 0;
  run(kIoFailed, [&]() -> std::int32_t {
    if (!client_.usable()) {
      logLine(u"TTCPIPConnector.writeBuffer: not connected");
      return kGeneral;
    }
    done = static_cast<std::uint32_t>(client_.write(buffer, buffLength));
    traceBytes(TDataDirection::toDevice, static_cast<const std::uint8_t*>(buffer), done);
    if (done < buffLength) return failWith(kIoFailed, client_.lastError());
    return 0;
  });
  return done;
}

}  // namespace varnik::device
