// The simulator's transports: a listening socket on 127.0.0.1 with one client at a time, and a
// pseudo-terminal whose slave stays open between clients. One serving thread reads both, cuts
// what arrives into units for the device, and carries out the wire plan of each answer (pauses,
// bytes, a closed client). Every wait is bounded and stop() ends it promptly. Thread-safe.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "simulator/device.hpp"
#include "simulator/faults.hpp"

namespace varnik::sim {

class Transports {
 public:
  // `device` and `faults` outlive this object.
  Transports(Device& device, FaultQueue& faults);
  ~Transports();  // stop()
  Transports(const Transports&) = delete;
  Transports& operator=(const Transports&) = delete;

  // Each starts the serving thread if needed; throw std::system_error.
  std::uint16_t listen_tcp(std::uint16_t port);
  std::string open_pty();
  std::uint16_t tcp_port() const;
  std::string pty_path() const;
  bool tcp_client_connected() const;
  std::size_t tcp_connections() const;
  void close_tcp_client();
  // Ends the serving thread and closes every transport. Idempotent; from the serving thread
  // itself (a handler) it only asks the thread to end.
  void stop();

 private:
  struct Link {
    explicit Link(Transport k) : kind(k) {}
    Transport kind;
    int fd = -1;  // changed only by the serving thread (under m_), or after it has ended
    std::string in;
    std::chrono::steady_clock::time_point last_rx{};
  };

  void wake();
  void ensure_thread();  // under m_
  bool pause(int ms);
  bool write_all(Link& l, std::string_view bytes);
  void send(Link& l, const Device::Outcome& out);
  void drop_tcp();
  void process(Link& l);
  bool read_link(Link& l);
  void accept_client(int lfd);
  void serve();

  Device& device_;
  FaultQueue& faults_;

  mutable std::mutex m_;
  std::condition_variable stop_cv_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::size_t accepts_ = 0;
  bool drop_client_ = false;
  int pty_slave_ = -1;
  int pty_new_ = -1;  // master opened by open_pty(), taken over by the serving thread
  std::string pty_path_;
  Link tcp_{Transport::Tcp};
  Link pty_{Transport::Pty};

  int wake_r_ = -1, wake_w_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace varnik::sim
