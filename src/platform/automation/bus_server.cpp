// The server itself: it puts together the bus loop (bus_loop), the registry of objects
// (object_registry) and the routing of calls (bus_routing), and decides when it ends: on
// shutdown, when the bus is lost, after its last object in automation mode, and when in
// automation mode it has made no object in time.
#include "platform/automation/bus_server.hpp"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/automation/bus_loop.hpp"
#include "platform/automation/bus_routing.hpp"
#include "platform/automation/bus_values.hpp"
#include "platform/automation/object_registry.hpp"

namespace varnik::platform::automation {

struct BusServer::Impl final : BusLoop::Owner {
  Options options;
  const std::vector<ClassFactory> factories;
  BusLoop loop;
  ObjectRegistry registry;
  BusRouter router;
  std::thread thread;

  std::mutex doneMutex;
  std::condition_variable doneCv;
  bool done = false;

  Impl(const TypeLibrary& library, std::vector<ClassFactory> f, Options o)
      : options(std::move(o)),
        factories(std::move(f)),
        registry(loop,
                 [this] {
                   if (options.exitAfterLastRelease) beginStop();
                 }),
        router(library, factories, registry, loop) {}

  // Connects (DBUS_STARTER_ADDRESS, else the session bus), serves /org/varnik and takes the
  // bus name.
  void connect() {
    loop.open(std::getenv("DBUS_STARTER_ADDRESS"));
    int r = router.attach();
    if (r < 0) throw std::runtime_error(busFailure("cannot serve /org/varnik", r));
    r = sd_bus_request_name(loop.bus(), options.busName.c_str(), 0);
    if (r == -EEXIST) throw std::runtime_error("another server already owns " + options.busName);
    if (r < 0) throw std::runtime_error(busFailure(("cannot take the name " + options.busName).c_str(), r));
    const auto idle = std::chrono::duration_cast<std::chrono::microseconds>(options.exitWithoutObjectAfter).count();
    if (options.exitAfterLastRelease && idle > 0) loop.setTimer(monotonicUs() + static_cast<std::uint64_t>(idle));
  }

  // The bus thread: serves until stopped and every object has ended, then gives back what it
  // holds of the connection and closes it.
  void serve() {
    loop.run(*this);
    router.detach();
    registry.clearTracks();
    loop.close();
  }

  bool finished() override { return registry.closing() && registry.empty(); }
  void connectionLost(int) override { beginStop(); }
  // The time a server without an object waits for its first one.
  void timerDue() override {
    if (!registry.madeAny()) beginStop();
  }

  // Gives up the name and ends every object; the loop ends once they have gone.
  void beginStop() {
    if (registry.closing()) return;
    if (loop.bus() != nullptr && !loop.connectionLost()) sd_bus_release_name(loop.bus(), options.busName.c_str());
    registry.closeAll();
  }
};

BusServer::BusServer(const TypeLibrary& library, std::vector<ClassFactory> factories, Options options)
    : impl_(std::make_unique<Impl>(library, std::move(factories), std::move(options))) {}

// What the bus thread held went with it; what a server that never started made goes with
// the holders of its parts.
BusServer::~BusServer() { shutdown(); }

void BusServer::start() {
  impl_->connect();
  impl_->thread = std::thread([impl = impl_.get()] {
    impl->serve();
    {
      std::lock_guard lock(impl->doneMutex);
      impl->done = true;
    }
    impl->doneCv.notify_all();
    if (impl->options.onStopped) impl->options.onStopped();
  });
}

void BusServer::postToBus(std::function<void(sd_bus*)> fn) { impl_->loop.post(std::move(fn)); }

void BusServer::shutdown() {
  if (!impl_->thread.joinable()) return;
  if (std::this_thread::get_id() == impl_->thread.get_id()) {
    impl_->beginStop();
    return;
  }
  impl_->loop.post([impl = impl_.get()](sd_bus*) { impl->beginStop(); });
  impl_->thread.join();
}

void BusServer::wait() {
  std::unique_lock lock(impl_->doneMutex);
  impl_->doneCv.wait(lock, [&] { return impl_->done; });
}

std::size_t BusServer::messagesReleasedOffBusThread() { return BusLoop::messagesReleasedOffBusThread(); }

}  // namespace varnik::platform::automation
