// A private D-Bus daemon for one test (its own configuration, socket and service folder) and a
// small client on it, so that tests reach the server over a real bus without the session bus.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.hpp"
#include "platform/automation/bus_handles.hpp"
#include "platform/automation/bus_server.hpp"

extern char** environ;

namespace varnik::testing {

// The holders of sd-bus objects: a test never gives a reference back by hand.
using platform::automation::ConnectionHandle;
using platform::automation::MessageHandle;
using platform::automation::SlotHandle;

// An sd-bus error that frees what it was given when it goes.
struct BusError {
  BusError() = default;
  ~BusError() { sd_bus_error_free(&error); }
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
  sd_bus_error* get() { return &error; }
  const char* name() const { return error.name; }
  sd_bus_error error = SD_BUS_ERROR_NULL;
};

using TempDir = varnik::device::test_files::TempFolder;
using varnik::device::test_files::readFile;

// Starts a program with arguments; the child is ended (SIGKILL) when the object goes unless
// it has been waited for.
class Child {
 public:
  Child() = default;
  explicit Child(const std::vector<std::string>& argv, int stdoutFd = -1, int stderrFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    if (stderrFd >= 0) posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Child(Child&& o) noexcept : pid_(o.pid_), reaped_(o.reaped_) { o.pid_ = -1; }
  Child& operator=(Child&& o) noexcept {
    std::swap(pid_, o.pid_);
    std::swap(reaped_, o.reaped_);
    return *this;
  }
  pid_t pid() const { return pid_; }
  bool ended() const { return reaped_; }
  // Waits up to `timeout` for the child to end; its exit status, or -1 when it still runs.
  int waitFor(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// Whether a text holds the report of a sanitizer (address, leak, undefined behaviour, thread).
inline bool hasSanitizerReport(const std::string& text) {
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer",
                           "UndefinedBehaviorSanitizer", "runtime error:"})
    if (text.find(mark) != std::string::npos) return true;
  return false;
}

// The server executable in a child process, its standard error kept in a file that the test
// reads. Unless it has ended already it is ended in order (SIGTERM) when the object goes, and
// a sanitizer's report in what it wrote fails the test.
class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& argv) : stderrPath_(dir_.path / "stderr.txt") {
    const int fd = ::open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    child_ = Child(argv, -1, fd);
    if (fd >= 0) ::close(fd);
  }
  ~ServerProcess() {
    if (!child_.ended() && child_.pid() > 0) {
      ::kill(child_.pid(), SIGTERM);
      EXPECT_GE(child_.waitFor(std::chrono::seconds(10)), 0) << "the server did not end on SIGTERM";
    }
    const std::string text = stderrText();
    EXPECT_FALSE(hasSanitizerReport(text)) << text;
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  pid_t pid() const { return child_.pid(); }
  int waitFor(std::chrono::milliseconds timeout) { return child_.waitFor(timeout); }
  std::string stderrText() const { return readFile(stderrPath_); }

 private:
  TempDir dir_;
  std::filesystem::path stderrPath_;
  Child child_;
};

class PrivateBus {
 public:
  // `serviceDir`: the folder the daemon reads activation files from (none when empty).
  explicit PrivateBus(const std::string& serviceDir = {}) {
    const std::string config = (dir_.path / "bus.conf").string();
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << dir_.path.string() << "</listen>"
                          << (serviceDir.empty() ? "" : "<servicedir>" + serviceDir + "</servicedir>")
                          << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>";
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    daemon_ = Child({"/usr/bin/dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"}, fds[1]);
    ::close(fds[1]);
    std::string line;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(fds[0]);
    if (line.empty()) throw std::runtime_error("dbus-daemon did not start");
    address_ = line;
  }
  const std::string& address() const { return address_; }
  pid_t pid() const { return daemon_.pid(); }

 private:
  TempDir dir_;
  Child daemon_;
  std::string address_;
};

// One client connection; calls are synchronous unless made with callAsync and collected with
// processUntil. Replies come in holders (MessageHandle): read them through get(), and they
// give their reference back themselves.
class BusClient {
 public:
  explicit BusClient(const std::string& address) {
    int r = sd_bus_new(bus_.out());
    if (r >= 0) r = sd_bus_set_address(bus_.get(), address.c_str());
    if (r >= 0) r = sd_bus_set_bus_client(bus_.get(), 1);
    if (r >= 0) r = sd_bus_start(bus_.get());
    if (r < 0) throw std::runtime_error("cannot connect to the private bus");
  }
  ~BusClient() { close(); }
  BusClient(const BusClient&) = delete;
  BusClient& operator=(const BusClient&) = delete;
  void close() {
    watch_.reset();
    bus_.reset();
  }
  sd_bus* bus() { return bus_.get(); }
  std::string uniqueName() {
    const char* n = nullptr;
    sd_bus_get_unique_name(bus_.get(), &n);
    return n != nullptr ? n : "";
  }

  // A method call; `build` appends the arguments. Returns the reply, or an empty holder with
  // `errorName` set when the call failed.
  MessageHandle call(const char* dest, const char* path, const char* iface, const char* member,
                     const std::function<void(sd_bus_message*)>& build = nullptr, std::string* errorName = nullptr) {
    MessageHandle m;
    sd_bus_message_new_method_call(bus_.get(), m.out(), dest, path, iface, member);
    if (build) build(m.get());
    BusError error;
    MessageHandle reply;
    if (sd_bus_call(bus_.get(), m.get(), 10'000'000, error.get(), reply.out()) < 0) {
      if (errorName != nullptr) *errorName = error.name() != nullptr ? error.name() : "?";
      return {};
    }
    return reply;
  }

  // The same, for a call whose reply carries nothing the caller needs: whether it succeeded.
  bool callOk(const char* dest, const char* path, const char* iface, const char* member,
              const std::function<void(sd_bus_message*)>& build = nullptr, std::string* errorName = nullptr) {
    return static_cast<bool>(call(dest, path, iface, member, build, errorName));
  }

  // The same, for a call whose reply starts with an Int32: that value, or -999 when the call
  // failed.
  std::int32_t callInt(const char* dest, const char* path, const char* iface, const char* member,
                       const std::function<void(sd_bus_message*)>& build = nullptr, std::string* errorName = nullptr) {
    const MessageHandle reply = call(dest, path, iface, member, build, errorName);
    std::int32_t v = -999;
    if (reply) sd_bus_message_read(reply.get(), "i", &v);
    return v;
  }

  // The same, for a call whose reply starts with a text: that text, or "<no reply>" when the
  // call failed.
  std::string callText(const char* dest, const char* path, const char* iface, const char* member,
                       const std::function<void(sd_bus_message*)>& build = nullptr) {
    const MessageHandle reply = call(dest, path, iface, member, build);
    const char* value = nullptr;
    return reply && sd_bus_message_read(reply.get(), "s", &value) >= 0 ? value : "<no reply>";
  }

  // Asks the server's class factory for an object of the class (its name or CLSID); the
  // object's path, or "" with `errorName` set when the server refused.
  std::string createInstance(const char* className, std::string* errorName = nullptr);
  // The same, asked again for up to five seconds while a server process is still starting.
  std::string createWhenServing(const char* className) {
    std::string path;
    for (int i = 0; i < 100 && path.empty(); ++i) {
      path = createInstance(className);
      if (path.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return path;
  }

  // Hands every signal of the interface that reaches this connection to `onSignal`, while the
  // connection runs (processUntil, or during a call); a second watch replaces the first.
  void watchSignals(const std::string& iface, std::function<void(sd_bus_message*)> onSignal) {
    watch_.reset();
    onSignal_ = std::move(onSignal);
    const std::string rule = "type='signal',interface='" + iface + "'";
    sd_bus_add_match(bus_.get(), watch_.out(), rule.c_str(), &BusClient::deliver, this);
  }

  // Runs the connection until `done` holds or the time is up.
  bool processUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      const int r = sd_bus_process(bus_.get(), nullptr);
      if (r < 0) return false;
      if (r == 0) sd_bus_wait(bus_.get(), 20'000);
    }
    return true;
  }

 private:
  static int deliver(sd_bus_message* m, void* self, sd_bus_error*) {
    static_cast<BusClient*>(self)->onSignal_(m);
    return 1;
  }
  ConnectionHandle bus_;
  SlotHandle watch_;
  std::function<void(sd_bus_message*)> onSignal_;
};

// Reads the object path of a CreateInstance reply; "" for no reply.
inline std::string objectPathOf(const MessageHandle& reply) {
  if (!reply) return {};
  const char* p = nullptr;
  sd_bus_message_read(reply.get(), "o", &p);
  return p != nullptr ? p : "";
}

inline std::string BusClient::createInstance(const char* className, std::string* errorName) {
  return objectPathOf(call(
      platform::automation::kBusName, platform::automation::kFactoryPath, "org.varnik.Server", "CreateInstance",
      [&](sd_bus_message* m) { sd_bus_message_append(m, "s", className); }, errorName));
}

}  // namespace varnik::testing
