#include "platform/automation/bus_server.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "platform/automation/apartment.hpp"
#include "platform/automation/bus_names.hpp"
#include "platform/automation/bus_handles.hpp"
#include "platform/format_settings.hpp"
#include "platform/text.hpp"

namespace varnik::platform::automation {

namespace {

constexpr const char* kObjectInterface = "org.varnik.Object";
constexpr const char* kServerInterface = "org.varnik.Server";
constexpr const char* kIntrospectable = "org.freedesktop.DBus.Introspectable";
constexpr const char* kErrException = "org.varnik.Error.Exception";
constexpr const char* kErrUnknownClass = "org.varnik.Error.ClassNotRegistered";
constexpr const char* kErrUnavailable = "org.varnik.Error.Unavailable";
constexpr const char* kErrNotHeld = "org.varnik.Error.NotHeld";
constexpr const char* kErrAdviseLimit = "org.varnik.Error.AdviseLimit";
constexpr const char* kErrNoConnection = "org.varnik.Error.NoConnection";
constexpr const char* kErrDisconnected = "org.varnik.Error.Disconnected";

constexpr const char* kDocType =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n";

constexpr const char* kIntrospectableXml =
    "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
    "    <method name=\"Introspect\"><arg name=\"xml_data\" type=\"s\" direction=\"out\"/></method>\n"
    "  </interface>\n";


// The message of one sd-bus step that failed.
std::string busFailure(const char* what, int r) { return std::string(what) + ": " + std::strerror(-r); }

int readValue(sd_bus_message* m, VarType type, Value& out) {
  int r = 0;
  switch (type) {
    case VarType::Int32: { std::int32_t v; r = sd_bus_message_read_basic(m, 'i', &v); out = v; break; }
    case VarType::UInt32: { std::uint32_t v; r = sd_bus_message_read_basic(m, 'u', &v); out = v; break; }
    case VarType::UInt16: { std::uint16_t v; r = sd_bus_message_read_basic(m, 'q', &v); out = v; break; }
    case VarType::Byte: { std::uint8_t v; r = sd_bus_message_read_basic(m, 'y', &v); out = v; break; }
    case VarType::Bool: { int v; r = sd_bus_message_read_basic(m, 'b', &v); out = v != 0; break; }
    case VarType::Int64: { std::int64_t v; r = sd_bus_message_read_basic(m, 'x', &v); out = v; break; }
    case VarType::Double: { double v; r = sd_bus_message_read_basic(m, 'd', &v); out = v; break; }
    case VarType::Text: {
      const char* v = nullptr;
      r = sd_bus_message_read_basic(m, 's', &v);
      out = fromUtf8(v != nullptr ? v : "");
      break;
    }
  }
  return r;
}

int appendValue(sd_bus_message* m, const Value& value) {
  return std::visit(
      [m](const auto& v) -> int {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::u16string>) {
          const std::string utf8 = toUtf8(v);
          return sd_bus_message_append_basic(m, 's', utf8.c_str());
        } else if constexpr (std::is_same_v<T, bool>) {
          const int b = v ? 1 : 0;
          return sd_bus_message_append_basic(m, 'b', &b);
        } else {
          return sd_bus_message_append_basic(m, static_cast<char>(varTypeOf<T>()), &v);
        }
      },
      value);
}

// The bus thread marks itself, so that a message reference given back anywhere else is seen.
thread_local bool onBusThread = false;
std::atomic<std::size_t> offBusThreadReleases{0};

sd_bus_message* unrefOnBusThread(sd_bus_message* m) {
  if (!onBusThread) offBusThreadReleases.fetch_add(1);
  return sd_bus_message_unref(m);
}

// Every message the server keeps (a call waiting for its reply, a reply or signal being
// built) is one of these; it is released on the bus thread only.
using BusMessage = BusHandle<sd_bus_message, sd_bus_message_ref, unrefOnBusThread>;

std::uint64_t nowUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + ts.tv_nsec / 1000;
}

// One step of a spin: lets the other hardware thread of the core run meanwhile.
inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

std::string senderOf(sd_bus_message* m) {
  const char* sender = sd_bus_message_get_sender(m);
  return sender != nullptr ? sender : "";
}

}  // namespace

// ---------------------------------------------------------------------------------------

struct BusServer::Impl {
  struct Entry;

  // What one queued call gave, handed from the apartment to the bus thread.
  struct Outcome {
    CallOutcome call;
    std::string failure;
    bool failed = false;
    bool destroyAsked = false;  // the member asked for the object's end (DestroyInstance)
    std::uint64_t tookUs = 0;   // from its posting to its result, the apartment's wake-up included
  };

  // The host one object sees; its calls come from the object's apartment.
  struct EntryHost final : ObjectHost {
    Impl* server = nullptr;
    std::uint64_t id = 0;
    std::atomic<std::size_t> sinkCount{0};  // written on the bus thread whenever the sinks change
    Outcome* running = nullptr;             // the call the apartment runs; apartment only

    void fireEvent(const Event& event, std::vector<Value> args) override {
      if (!hasSinks()) return;  // nobody would receive it: the bus thread is not woken for it
      server->post([s = server, id = id, &event, args = std::move(args)](sd_bus*) { s->sendEvent(id, event, args); });
    }
    bool hasSinks() const override { return sinkCount.load(std::memory_order_relaxed) != 0; }
    void destroyInstance() override {
      // Asked by a member: decided with its reply, on the bus thread, where the caller's
      // references are known.
      if (running != nullptr) running->destroyAsked = true;
      else server->post([s = server, id = id](sd_bus*) { s->endObject(id); });
    }
    std::uint32_t registerActiveObject() override {
      const std::uint32_t cookie = server->nextRotCookie.fetch_add(1);
      server->post([s = server, id = id, cookie](sd_bus*) { s->rotRegister(id, cookie); });
      return cookie;
    }
    void revokeActiveObject(std::uint32_t cookie) override {
      server->post([s = server, cookie](sd_bus*) { s->rot.erase(cookie); });
    }
  };

  struct Sink {
    std::uint32_t cookie;
    std::string client;
  };

  // One object. Its apartment's tasks refer to it without owning it: the entry goes on the
  // bus thread after its apartment has ended, so an apartment never ends itself.
  struct Entry {
    std::uint64_t id = 0;
    std::string path;
    const ClassFactory* factory = nullptr;
    EntryHost host;
    std::unique_ptr<AutomationObject> object;  // made and destroyed on the apartment
    std::unique_ptr<Apartment> apartment;
    std::map<std::string, int> refs;  // per client
    std::vector<Sink> sinks;
    std::uint32_t nextCookie = 1;
    bool registered = false;  // reachable on its path
    std::size_t queuedCalls = 0;  // posted to the apartment and not answered yet
    // The members whose last queued call came back within kSpinUs of its posting.
    std::unordered_map<const Member*, bool> quick;

    void setSinks(std::vector<Sink> s) {
      sinks = std::move(s);
      host.sinkCount.store(sinks.size());
    }
  };

  // The server's own members (org.varnik.Server on the factory, org.varnik.Object on each
  // object): one row each gives the dispatch and the introspection.
  struct OwnArg {
    const char* name;
    const char* type;
  };
  struct OwnMember {
    const char* name;
    std::vector<OwnArg> in;
    std::vector<OwnArg> out;
    int (Impl::*call)(sd_bus_message*, Entry*);
    std::string inSignature() const {
      std::string s;
      for (const OwnArg& a : in) s += a.type;
      return s;
    }
  };

  static const std::vector<OwnMember>& serverRows() {
    static const std::vector<OwnMember> rows{
        {"CreateInstance", {{"coclass", "s"}}, {{"object", "o"}}, &Impl::createInstanceCall},
        {"GetActiveObject", {{"clsid", "s"}}, {{"object", "o"}}, &Impl::getActiveObjectCall},
        {"GetTypeInfo", {}, {{"xml", "s"}}, &Impl::typeInfoCall},
    };
    return rows;
  }
  static const std::vector<OwnMember>& objectRows() {
    static const std::vector<OwnMember> rows{
        {"AddRef", {}, {}, &Impl::addRefCall},
        {"Release", {}, {}, &Impl::releaseCall},
        {"Advise", {}, {{"cookie", "u"}}, &Impl::adviseCall},
        {"Unadvise", {{"cookie", "u"}}, {}, &Impl::unadviseCall},
        {"GetTypeInfo", {}, {{"xml", "s"}}, &Impl::typeInfoCall},
    };
    return rows;
  }

  static std::string ownXml(const char* iface, const std::vector<OwnMember>& rows) {
    std::string xml = std::string("  <interface name=\"") + iface + "\">\n";
    for (const OwnMember& row : rows) {
      xml += std::string("    <method name=\"") + row.name + "\"";
      if (row.in.empty() && row.out.empty()) {
        xml += "/>\n";
        continue;
      }
      xml += ">";
      for (const auto* args : {&row.in, &row.out})
        for (const OwnArg& a : *args)
          xml += std::string("<arg name=\"") + a.name + "\" type=\"" + a.type + "\" direction=\"" +
                 (args == &row.in ? "in" : "out") + "\"/>";
      xml += "</method>\n";
    }
    return xml + "  </interface>\n";
  }

  const TypeLibrary& library;
  std::vector<ClassFactory> factories;
  Options options;

  sd_bus* bus = nullptr;
  SlotHandle slot;
  int wakeFd = -1;
  std::thread thread;

  std::mutex queueMutex;
  std::deque<std::function<void(sd_bus*)>> queue;
  // The bus thread waits in poll (or is about to): only then does a post wake it through
  // wakeFd. Set under queueMutex once the queue was seen empty; cleared by the post that wakes
  // it and by the bus thread when poll returns.
  std::atomic<bool> sleeping{false};
  // Something is queued; set with each post, cleared when the queue is found empty.
  std::atomic<bool> hasWork{false};

  // A quick member's reply is awaited by spinning, up to kSpinUs after the call was posted,
  // instead of in poll: an apartment that wakes and answers within that time then neither
  // writes wakeFd nor has the bus thread put to sleep and woken again, which would cost
  // about as long as the call itself. A member is quick once its last call on that object
  // came back in time, and only a call to an idle apartment is awaited so. The bus is not
  // read meanwhile, for at most kSpinUs.
  static constexpr std::uint64_t kSpinUs = 20;
  std::uint64_t awaitedCall = 0;  // bus thread only; 0 when it awaits none
  std::uint64_t spinUntil = 0;
  // When a server that never made an object ends (Options::exitWithoutObjectAfter); 0: never.
  std::uint64_t endWithoutObjectAt = 0;

  // Bus thread only.
  std::map<std::uint64_t, std::unique_ptr<Entry>> entries;
  std::map<std::string, std::uint64_t, std::less<>> byPath;
  std::map<std::string, TrackHandle> clients;
  std::map<std::uint64_t, BusMessage> pending;  // queued calls waiting for their reply, by call
  std::map<std::uint32_t, std::uint64_t> rot;    // cookie -> object, in registration order
  std::map<std::string, int> instanceCounts;     // per coclass, for the paths
  std::uint64_t nextId = 1;
  std::uint64_t nextCall = 1;
  bool stopping = false;
  bool busLost = false;

  std::atomic<std::uint32_t> nextRotCookie{1};
  std::mutex doneMutex;
  std::condition_variable doneCv;
  bool done = false;

  Impl(const TypeLibrary& lib, std::vector<ClassFactory> f, Options o)
      : library(lib), factories(std::move(f)), options(std::move(o)) {}

  void post(std::function<void(sd_bus*)> fn) {
    bool wake;
    {
      std::lock_guard lock(queueMutex);
      queue.push_back(std::move(fn));
      hasWork.store(true, std::memory_order_release);
      wake = sleeping.exchange(false);
    }
    if (!wake) return;  // awake: it runs the queue before it waits again
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
  }

  // ---- start and loop

  void connect() {
    int r;
    const char* starter = std::getenv("DBUS_STARTER_ADDRESS");
    if (starter != nullptr && *starter != '\0') {
      r = sd_bus_new(&bus);
      if (r >= 0) r = sd_bus_set_address(bus, starter);
      if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
      if (r >= 0) r = sd_bus_start(bus);
    } else {
      r = sd_bus_open_user(&bus);
    }
    if (r < 0) throw std::runtime_error(busFailure("cannot connect to the session bus", r));
    r = sd_bus_add_fallback(bus, slot.out(), "/org/varnik", &Impl::onMessage, this);
    if (r < 0) throw std::runtime_error(busFailure("cannot serve /org/varnik", r));
    r = sd_bus_request_name(bus, options.busName.c_str(), 0);
    if (r == -EEXIST) throw std::runtime_error("another server already owns " + options.busName);
    if (r < 0) throw std::runtime_error(busFailure(("cannot take the name " + options.busName).c_str(), r));
    wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) throw std::runtime_error("eventfd failed");
    const auto idle = std::chrono::duration_cast<std::chrono::microseconds>(options.exitWithoutObjectAfter).count();
    if (options.exitAfterLastRelease && idle > 0) endWithoutObjectAt = nowUs() + static_cast<std::uint64_t>(idle);
  }

  void runQueue() {
    for (;;) {
      std::function<void(sd_bus*)> fn;
      {
        std::lock_guard lock(queueMutex);
        if (queue.empty()) {
          hasWork.store(false, std::memory_order_relaxed);
          return;
        }
        fn = std::move(queue.front());
        queue.pop_front();
      }
      fn(bus);
    }
  }

  // The bus thread: serves until stopped and every object has ended, then gives back what it
  // holds of the connection and closes it.
  void serve() {
    onBusThread = true;
    loop();
    pending.clear();
    clients.clear();
    slot.reset();
    if (bus != nullptr) bus = sd_bus_flush_close_unref(bus);
  }

  // sd_bus_process runs until it has nothing more to do, and then again only once poll saw
  // the connection ready or sd-bus's own time-out came (a message it holds already, a track
  // to dispatch, a reply's time-out, as sd-bus tells through sd_bus_get_timeout): a wake-up
  // through wakeFd alone, such as an apartment's reply, reads nothing from the bus.
  void loop() {
    bool busDue = true;
    while (!(stopping && entries.empty())) {
      if (!busLost && busDue) {
        const int r = sd_bus_process(bus, nullptr);
        if (r < 0) {
          // The bus went away: nobody can reach the objects any more.
          std::fprintf(stderr, "varnik-server: %s\n", busFailure("bus connection lost", r).c_str());
          busLost = true;
          beginStop();
        }
        if (r > 0) {
          runQueue();  // replies and events are not held back by a stream of incoming calls
          continue;
        }
      }
      runQueue();
      while (awaitedCall != 0 && spinForWork()) runQueue();
      if (endWithoutObjectAt != 0 && nowUs() >= endWithoutObjectAt) {
        endWithoutObjectAt = 0;
        beginStop();
      }
      if (stopping && entries.empty()) break;
      {
        std::lock_guard lock(queueMutex);
        if (!queue.empty()) {
          busDue = true;
          continue;
        }
        sleeping.store(true);
      }
      busDue = pollOnce(busLost);
      sleeping.store(false);
      runQueue();  // what woke it through wakeFd goes out before the bus is read again
    }
    runQueue();
    if (bus != nullptr && !busLost) sd_bus_flush(bus);
  }

  // True when something was posted before the awaited call's time ran out.
  bool spinForWork() {
    while (!hasWork.load(std::memory_order_acquire)) {
      if (nowUs() >= spinUntil) {
        awaitedCall = 0;
        return false;
      }
      cpuRelax();
    }
    return true;
  }

  // Waits for the connection, sd-bus's time-out or wakeFd; true when sd_bus_process is due.
  bool pollOnce(bool busDead) {
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {-1, 0, 0}};
    int n = 1;
    int timeoutMs = -1;
    if (!busDead) {
      fds[1].fd = sd_bus_get_fd(bus);
      fds[1].events = static_cast<short>(sd_bus_get_events(bus));
      n = 2;
      std::uint64_t until = 0;
      if (sd_bus_get_timeout(bus, &until) < 0) until = UINT64_MAX;
      if (endWithoutObjectAt != 0) until = std::min(until, endWithoutObjectAt);
      if (until != UINT64_MAX) {
        const std::uint64_t now = nowUs();
        timeoutMs = until > now ? static_cast<int>((until - now + 999) / 1000) : 0;
      }
    }
    const int ready = ::poll(fds, n, timeoutMs);
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
      std::uint64_t drained;
      [[maybe_unused]] ssize_t got = ::read(wakeFd, &drained, sizeof drained);
    }
    // Timed out, interrupted, or the connection is ready (or failed).
    return ready <= 0 || fds[1].revents != 0;
  }

  void beginStop() {
    if (stopping) return;
    stopping = true;
    if (bus != nullptr && !busLost) sd_bus_release_name(bus, options.busName.c_str());
    std::vector<std::uint64_t> ids;
    for (auto& [id, e] : entries) ids.push_back(id);
    for (std::uint64_t id : ids) endObject(id);
  }

  // ---- objects

  Entry* entryAt(const char* path) {
    auto it = byPath.find(std::string_view(path != nullptr ? path : ""));
    if (it == byPath.end()) return nullptr;
    return registeredEntry(it->second);
  }

  Entry* registeredEntry(std::uint64_t id) {
    auto e = entries.find(id);
    return e != entries.end() && e->second->registered ? e->second.get() : nullptr;
  }

  void trackClient(const std::string& client) {
    if (clients.count(client) != 0 || bus == nullptr) return;
    TrackHandle track;
    if (sd_bus_track_new(bus, track.out(), &Impl::onClientGone, this) < 0) return;
    if (sd_bus_track_add_name(track.get(), client.c_str()) < 0) return;
    clients.emplace(client, std::move(track));
  }

  static int onClientGone(sd_bus_track* track, void* userdata) {
    auto* self = static_cast<Impl*>(userdata);
    for (auto& [name, t] : self->clients) {
      if (t.get() != track) continue;
      // Released after this handler has returned.
      self->post([self, name = name](sd_bus*) { self->releaseClient(name); });
      break;
    }
    return 1;  // handled: not called again while the track stays empty
  }

  // A client left the bus: what it held is released and its sinks are removed.
  void releaseClient(const std::string& client) {
    clients.erase(client);
    std::vector<std::uint64_t> ids;
    for (auto& [id, e] : entries) ids.push_back(id);
    for (std::uint64_t id : ids) {
      Entry* entry = registeredEntry(id);
      if (entry == nullptr) continue;
      std::vector<Sink> sinks = entry->sinks;
      std::erase_if(sinks, [&](const Sink& s) { return s.client == client; });
      entry->setSinks(std::move(sinks));
      if (entry->refs.erase(client) != 0 && entry->refs.empty()) endObject(id);
    }
  }

  // Comes while the object is still being made (its Initialize registers it), so before it is
  // reachable; GetActiveObject only returns reachable objects.
  void rotRegister(std::uint64_t id, std::uint32_t cookie) {
    if (entries.count(id) != 0) rot[cookie] = id;
  }

  // Ends an object: unreachable at once, what it runs is asked to stop, its queued calls
  // still run, then it is destroyed on its apartment, which then ends.
  void endObject(std::uint64_t id) {
    Entry* entry = registeredEntry(id);
    if (entry == nullptr) return;
    entry->registered = false;
    byPath.erase(entry->path);
    std::erase_if(rot, [&](const auto& r) { return r.second == id; });
    entry->refs.clear();
    entry->setSinks({});
    if (entry->object) entry->object->cancelRunning();
    retire(*entry);
  }

  // Queues the object's destruction behind its calls; the entry goes once the apartment has
  // ended.
  void retire(Entry& entry) {
    entry.apartment->finish([this, e = &entry] {
      e->object.reset();
      post([this, id = e->id](sd_bus*) { objectEnded(id); });
    });
  }

  void objectEnded(std::uint64_t id) {
    auto e = entries.find(id);
    if (e == entries.end()) return;
    e->second->apartment->join();
    entries.erase(e);
    std::erase_if(rot, [&](const auto& r) { return r.second == id; });
    if (entries.empty() && options.exitAfterLastRelease) beginStop();
  }

  // Keeps a call's message on the bus thread until its reply; the key travels instead.
  std::uint64_t hold(sd_bus_message* m) {
    const std::uint64_t call = nextCall++;
    pending.emplace(call, BusMessage::share(m));
    return call;
  }
  BusMessage take(std::uint64_t call) {
    auto it = pending.find(call);
    if (it == pending.end()) return {};
    BusMessage m = std::move(it->second);
    pending.erase(it);
    return m;
  }

  void createInstance(sd_bus_message* m, const std::string& name) {
    const Coclass* coclass = library.findCoclass(name);
    const ClassFactory* factory = nullptr;
    for (const ClassFactory& f : factories)
      if (f.coclass == coclass) factory = &f;
    if (factory == nullptr) {
      sd_bus_reply_method_errorf(m, kErrUnknownClass, "Class not registered: %s", name.c_str());
      return;
    }
    endWithoutObjectAt = 0;  // from now on it ends with its last object
    auto owned = std::make_unique<Entry>();
    Entry* entry = owned.get();
    entry->id = nextId++;
    entry->factory = factory;
    entry->host.server = this;
    entry->host.id = entry->id;
    entry->path = "/org/varnik/" + coclass->name + "/" + std::to_string(++instanceCounts[coclass->name]);
    entry->apartment = std::make_unique<Apartment>();
    entries[entry->id] = std::move(owned);
    const std::uint64_t call = hold(m);
    entry->apartment->post([this, entry, call] {
      std::string failure;
      try {
        entry->object = entry->factory->create(entry->host);
        if (!entry->object) failure = "the object could not be made";
      } catch (const std::exception& ex) {
        failure = ex.what();
      }
      post([this, id = entry->id, call, failure](sd_bus*) { created(id, call, failure); });
    });
  }

  void created(std::uint64_t id, std::uint64_t call, const std::string& failure) {
    const BusMessage m = take(call);
    auto e = entries.find(id);
    if (e == entries.end()) return;
    Entry& entry = *e->second;
    if (!failure.empty() || stopping || !m) {
      if (m) {
        sd_bus_reply_method_errorf(m.get(), kErrException, "%s",
                                   failure.empty() ? "the server is ending" : failure.c_str());
      }
      if (entry.object) entry.object->cancelRunning();
      retire(entry);
      return;
    }
    entry.registered = true;
    byPath[entry.path] = entry.id;
    const std::string client = senderOf(m.get());
    entry.refs[client] = 1;
    trackClient(client);
    sd_bus_reply_method_return(m.get(), "o", entry.path.c_str());
  }

  void getActiveObject(sd_bus_message* m, const std::string& clsid) {
    const Coclass* coclass = library.findCoclass(clsid);
    for (const auto& [cookie, id] : rot) {
      Entry* entry = registeredEntry(id);
      if (coclass == nullptr || entry == nullptr || entry->factory->coclass != coclass) continue;
      const std::string client = senderOf(m);
      ++entry->refs[client];
      trackClient(client);
      sd_bus_reply_method_return(m, "o", entry->path.c_str());
      return;
    }
    sd_bus_reply_method_errorf(m, kErrUnavailable, "Operation unavailable: no active object of %s", clsid.c_str());
  }

  // ---- events

  void sendEvent(std::uint64_t id, const Event& event, const std::vector<Value>& args) {
    Entry* entry = registeredEntry(id);
    if (entry == nullptr || bus == nullptr) return;
    const EventInterface* events = entry->object ? entry->object->eventInterface() : nullptr;
    if (events == nullptr) return;
    const std::string iface = events->busName();
    std::size_t called = 0;
    for (const Sink& sink : entry->sinks) {
      if (called++ == AutomationObject::kSinksPerEvent) break;
      BusMessage signal;
      if (sd_bus_message_new_signal(bus, signal.out(), entry->path.c_str(), iface.c_str(), event.name.c_str()) < 0)
        continue;
      bool ok = sd_bus_message_set_destination(signal.get(), sink.client.c_str()) >= 0;
      for (const Value& v : args) ok = ok && appendValue(signal.get(), v) >= 0;
      if (ok) sd_bus_send(bus, signal.get(), nullptr);
    }
  }

  // ---- dispatch

  static int onMessage(sd_bus_message* m, void* userdata, sd_bus_error*) {
    if (sd_bus_message_get_type_safe(m) != SD_BUS_MESSAGE_METHOD_CALL) return 0;
    return static_cast<Impl*>(userdata)->dispatch(m);
  }

  static std::uint8_t sd_bus_message_get_type_safe(sd_bus_message* m) {
    std::uint8_t type = 0;
    sd_bus_message_get_type(m, &type);
    return type;
  }

  int dispatch(sd_bus_message* m) {
    const char* path = sd_bus_message_get_path(m);
    const char* iface = sd_bus_message_get_interface(m);
    const char* member = sd_bus_message_get_member(m);
    if (same(iface, kIntrospectable) && same(member, "Introspect")) return introspect(m, path);
    if (same(path, kFactoryPath)) {
      if (iface != nullptr && !same(iface, kServerInterface)) return 0;
      return dispatchOwn(m, serverRows(), member, nullptr);
    }
    Entry* entry = entryAt(path);
    if (entry == nullptr) {
      if (same(path, "/org/varnik")) return 0;
      return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_UNKNOWN_OBJECT, "No such object: %s", path);
    }
    if (iface == nullptr || same(iface, kObjectInterface)) {
      const int r = dispatchOwn(m, objectRows(), member, entry);
      if (r != 0 || iface != nullptr) return r;
    }
    const Interface& dispatchIface = entry->object->dispatchInterface();
    if (iface != nullptr && dispatchIface.busName() != iface) {
      return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_UNKNOWN_INTERFACE, "No such interface: %s", iface);
    }
    const Member* row = dispatchIface.find(member != nullptr ? member : "");
    if (row == nullptr) return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_UNKNOWN_METHOD, "No such member: %s", member);
    return callMember(m, *entry, *row);
  }

  // One of the server's own members by its row; 0 when `member` is none of them.
  int dispatchOwn(sd_bus_message* m, const std::vector<OwnMember>& rows, const char* member, Entry* entry) {
    for (const OwnMember& row : rows) {
      if (!same(member, row.name)) continue;
      const std::string signature = row.inSignature();
      if (!sd_bus_message_has_signature(m, signature.c_str()))
        return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "%s expects the arguments (%s)", row.name,
                                          signature.c_str());
      return (this->*row.call)(m, entry);
    }
    return 0;
  }

  int typeInfoCall(sd_bus_message* m, Entry*) {
    return sd_bus_reply_method_return(m, "s", typeLibraryXml(library).c_str());
  }

  int createInstanceCall(sd_bus_message* m, Entry*) { return byName(m, &Impl::createInstance); }
  int getActiveObjectCall(sd_bus_message* m, Entry*) { return byName(m, &Impl::getActiveObject); }

  // A factory member with the class's name or CLSID as its one argument.
  int byName(sd_bus_message* m, void (Impl::*then)(sd_bus_message*, const std::string&)) {
    const char* name = nullptr;
    if (sd_bus_message_read(m, "s", &name) < 0)
      return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "expected one text argument");
    if (stopping) return sd_bus_reply_method_errorf(m, kErrException, "the server is ending");
    (this->*then)(m, name);
    return 1;
  }

  int addRefCall(sd_bus_message* m, Entry* entry) {
    const std::string client = senderOf(m);
    ++entry->refs[client];
    trackClient(client);
    return sd_bus_reply_method_return(m, "");
  }

  int releaseCall(sd_bus_message* m, Entry* entry) {
    auto it = entry->refs.find(senderOf(m));
    if (it == entry->refs.end()) return sd_bus_reply_method_errorf(m, kErrNotHeld, "The caller holds no reference");
    if (--it->second == 0) entry->refs.erase(it);
    const int r = sd_bus_reply_method_return(m, "");
    if (entry->refs.empty()) endObject(entry->id);
    return r;
  }

  int adviseCall(sd_bus_message* m, Entry* entry) {
    if (entry->sinks.size() >= entry->object->sinkLimit())
      return sd_bus_reply_method_errorf(m, kErrAdviseLimit, "The object admits no further event sink");
    const std::string client = senderOf(m);
    const std::uint32_t cookie = entry->nextCookie++;
    std::vector<Sink> sinks = entry->sinks;
    sinks.push_back({cookie, client});
    entry->setSinks(std::move(sinks));
    trackClient(client);
    return sd_bus_reply_method_return(m, "u", cookie);
  }

  int unadviseCall(sd_bus_message* m, Entry* entry) {
    std::uint32_t cookie = 0;
    if (sd_bus_message_read(m, "u", &cookie) < 0)
      return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "expected the cookie");
    const std::string client = senderOf(m);
    std::vector<Sink> sinks = entry->sinks;
    const auto removed = std::erase_if(sinks, [&](const Sink& s) { return s.cookie == cookie && s.client == client; });
    if (removed == 0) return sd_bus_reply_method_errorf(m, kErrNoConnection, "No such connection: %u", cookie);
    entry->setSinks(std::move(sinks));
    return sd_bus_reply_method_return(m, "");
  }

  int callMember(sd_bus_message* m, Entry& entry, const Member& row) {
    const std::string signature = row.inSignature();
    if (!sd_bus_message_has_signature(m, signature.c_str()))
      return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "%s expects the arguments (%s)", row.name.c_str(),
                                        signature.c_str());
    std::vector<Value> in;
    in.reserve(signature.size());
    for (const Param& p : row.params) {
      if (p.dir == Direction::Out) continue;
      Value v;
      const int r = readValue(m, p.type, v);
      if (r < 0) return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "%s", busFailure("argument", r).c_str());
      in.push_back(std::move(v));
    }
    AutomationObject* object = entry.object.get();
    if (row.dispatch == Dispatch::Immediate) {
      Outcome outcome;
      run(*object, row, std::move(in), outcome);
      reply(m, outcome);
      return 1;
    }
    const std::uint64_t call = hold(m);
    EntryHost* host = &entry.host;
    const std::uint64_t postedAt = nowUs();
    const bool queued = entry.apartment->post([this, object, host, &row, call, postedAt, in = std::move(in)]() mutable {
      Outcome outcome;
      host->running = &outcome;
      run(*object, row, std::move(in), outcome);
      host->running = nullptr;
      outcome.tookUs = nowUs() - postedAt;
      post([this, id = host->id, call, &row, outcome = std::move(outcome)](sd_bus*) { answer(id, call, row, outcome); });
    });
    if (!queued) {
      take(call);
      return sd_bus_reply_method_errorf(m, kErrDisconnected, "The object has been disconnected");
    }
    if (entry.queuedCalls++ == 0 && entry.quick[&row]) {
      awaitedCall = call;
      spinUntil = postedAt + kSpinUs;
    }
    return 1;
  }

  // The reply of a queued call, on the bus thread. A member that asked for its object's end
  // gets it only when its caller holds the object.
  void answer(std::uint64_t id, std::uint64_t call, const Member& row, const Outcome& outcome) {
    if (call == awaitedCall) awaitedCall = 0;
    if (auto e = entries.find(id); e != entries.end()) {
      --e->second->queuedCalls;
      e->second->quick[&row] = outcome.tookUs <= kSpinUs;
    }
    const BusMessage m = take(call);
    if (!m) return;
    if (outcome.destroyAsked && !outcome.failed) {
      Entry* entry = registeredEntry(id);
      if (entry != nullptr && entry->refs.count(senderOf(m.get())) == 0) {
        sd_bus_reply_method_errorf(m.get(), kErrNotHeld, "The caller holds no reference");
        return;
      }
      reply(m.get(), outcome);
      endObject(id);
      return;
    }
    reply(m.get(), outcome);
  }

  // One adapter at the edge turns a member's exception into the bus error.
  static void run(AutomationObject& object, const Member& row, std::vector<Value> in, Outcome& o) {
    try {
      o.call = invokeMember(object, row, std::move(in));
    } catch (const std::exception& ex) {
      o.failed = true;
      o.failure = ex.what();
    } catch (...) {
      o.failed = true;
      o.failure = "unknown exception";
    }
    // After a failure the thread's formats are the process defaults again.
    if (o.failed) resetFormatSettings();
  }

  void reply(sd_bus_message* m, const Outcome& outcome) {
    if (outcome.failed) {
      sd_bus_reply_method_errorf(m, kErrException, "%s", outcome.failure.c_str());
      return;
    }
    BusMessage r;
    if (sd_bus_message_new_method_return(m, r.out()) < 0) return;
    bool ok = true;
    for (const Value& v : outcome.call.reply) ok = ok && appendValue(r.get(), v) >= 0;
    if (ok) sd_bus_send(bus, r.get(), nullptr);
    else sd_bus_reply_method_errorf(m, kErrException, "the reply could not be built");
  }

  int introspect(sd_bus_message* m, const char* path) {
    std::string xml = std::string(kDocType) + "<node>\n" + kIntrospectableXml;
    if (same(path, "/org/varnik")) {
      xml += "  <node name=\"Server\"/>\n";
      std::map<std::string, bool> classes;
      for (const auto& [p, id] : byPath) classes[entries[id]->factory->coclass->name] = true;
      for (const auto& [name, unused] : classes) xml += "  <node name=\"" + name + "\"/>\n";
    } else if (same(path, kFactoryPath)) {
      xml += ownXml(kServerInterface, serverRows());
    } else if (Entry* entry = entryAt(path)) {
      xml += ownXml(kObjectInterface, objectRows());
      xml += introspectInterface(entry->object->dispatchInterface());
      if (const EventInterface* events = entry->object->eventInterface()) xml += introspectInterface(*events);
    } else {
      // A class node: its objects.
      const std::string prefix = std::string(path != nullptr ? path : "") + "/";
      for (const auto& [p, id] : byPath)
        if (p.compare(0, prefix.size(), prefix) == 0) xml += "  <node name=\"" + p.substr(prefix.size()) + "\"/>\n";
    }
    xml += "</node>\n";
    return sd_bus_reply_method_return(m, "s", xml.c_str());
  }
};

std::string serverInterfacesXml() {
  return BusServer::Impl::ownXml(kServerInterface, BusServer::Impl::serverRows()) +
         BusServer::Impl::ownXml(kObjectInterface, BusServer::Impl::objectRows());
}

// ---------------------------------------------------------------------------------------

BusServer::BusServer(const TypeLibrary& library, std::vector<ClassFactory> factories, Options options)
    : impl_(std::make_unique<Impl>(library, std::move(factories), std::move(options))) {}

BusServer::~BusServer() {
  shutdown();
  // What the bus thread held went with it; a server that never started gives back here what
  // connect() made.
  impl_->slot.reset();
  if (impl_->bus != nullptr) sd_bus_flush_close_unref(impl_->bus);
  if (impl_->wakeFd >= 0) ::close(impl_->wakeFd);
}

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

void BusServer::postToBus(std::function<void(sd_bus*)> fn) { impl_->post(std::move(fn)); }

void BusServer::shutdown() {
  if (!impl_->thread.joinable()) return;
  if (std::this_thread::get_id() == impl_->thread.get_id()) {
    impl_->beginStop();
    return;
  }
  impl_->post([impl = impl_.get()](sd_bus*) { impl->beginStop(); });
  impl_->thread.join();
}

void BusServer::wait() {
  std::unique_lock lock(impl_->doneMutex);
  impl_->doneCv.wait(lock, [&] { return impl_->done; });
}

std::size_t BusServer::messagesReleasedOffBusThread() { return offBusThreadReleases.load(); }

}  // namespace varnik::platform::automation
