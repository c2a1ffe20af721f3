// The network transport of the device component: a TCP client with the same operations
// as the RS-232 connector.
#pragma once

#include <cstdint>
#include <string>

#include "device/connectors/connector.hpp"
#include "platform/tcp_client.hpp"

namespace varnik::device {

class TTCPIPConnector : public TConnector {
 public:
  explicit TTCPIPConnector(IConnectorOwner* owner, platform::Component* snifferOwner = nullptr);
  // Empties the input and disconnects when connected.
  ~TTCPIPConnector() override;

  // Copies Address, port, exitByTime and exitByTimeValue.
  void Assign(const TTCPIPConnector& source);

  // Host and port; a change while connected has no effect.
  const std::u16string& Address() const { return address_; }
  void set_Address(std::u16string_view v);
  std::uint16_t port() const { return port_; }
  void set_port(std::uint16_t v);
  // Bound of a connect attempt (5000 ms unless set) and of each wait for input (1000 ms).
  int connectTimeout() const { return client_.connectTimeoutMs(); }
  void set_connectTimeout(int ms) { client_.setConnectTimeoutMs(ms); }
  int readTimeout() const { return client_.readTimeoutMs(); }
  void set_readTimeout(int ms) { client_.setReadTimeoutMs(ms); }

  // The client reports itself connected.
  bool Active() override;
  std::int32_t openConnection() override;
  std::int32_t closeConnection() override;
  std::int32_t clearIOBuffers() override;
  // Whether data arrive within 1000 ms.
  bool check_Readable();

  // Reads exactly buffLength bytes, each wait bounded by the read time-out (bytes that
  // have already arrived count): fewer fail with -10; not connected fails with -1.
  std::uint32_t readBuffer(void* buffer, std::uint32_t buffLength) override;
  // Not connected: logged, -1, nothing written.
  std::uint32_t writeBuffer(const void* buffer, std::uint32_t buffLength) override;

  platform::TcpClient& client() { return client_; }

 private:
  std::int32_t failIo(std::int32_t code);

  platform::TcpClient client_;
  std::u16string address_ = u"127.0.0.1";
  std::uint16_t port_ = 59000;
};

}  // namespace varnik::device
