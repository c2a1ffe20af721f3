#include "platform/automation/bus_server.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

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
#include <thread>

#include "platform/automation/apartment.hpp"
#include "platform/automation/bus_names.hpp"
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

constexpr const char* kServerXml =
    "  <interface name=\"org.varnik.Server\">\n"
    "    <method name=\"CreateInstance\"><arg name=\"coclass\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"object\" type=\"o\" direction=\"out\"/></method>\n"
    "    <method name=\"GetActiveObject\"><arg name=\"clsid\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"object\" type=\"o\" direction=\"out\"/></method>\n"
    "    <method name=\"GetTypeInfo\"><arg name=\"xml\" type=\"s\" direction=\"out\"/></method>\n"
    "  </interface>\n";

constexpr const char* kObjectXml =
    "  <interface name=\"org.varnik.Object\">\n"
    "    <method name=\"AddRef\"/>\n"
    "    <method name=\"Release\"/>\n"
    "    <method name=\"Advise\"><arg name=\"cookie\" type=\"u\" direction=\"out\"/></method>\n"
    "    <method name=\"Unadvise\"><arg name=\"cookie\" type=\"u\" direction=\"in\"/></method>\n"
    "    <method name=\"GetTypeInfo\"><arg name=\"xml\" type=\"s\" direction=\"out\"/></method>\n"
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

struct MessageRef {
  sd_bus_message* m;
  explicit MessageRef(sd_bus_message* msg) : m(sd_bus_message_ref(msg)) {}
  ~MessageRef() { sd_bus_message_unref(m); }
  MessageRef(const MessageRef&) = delete;
  MessageRef& operator=(const MessageRef&) = delete;
};

}  // namespace

std::string serverInterfacesXml() { return std::string(kServerXml) + kObjectXml; }

// ---------------------------------------------------------------------------------------

struct BusServer::Impl {
  struct Entry;

  // The host one object sees; its calls come from the object's apartment.
  struct EntryHost final : ObjectHost {
    Impl* server = nullptr;
    std::uint64_t id = 0;
    void fireEvent(const Event& event, std::vector<Value> args) override {
      server->post([s = server, id = id, &event, args = std::move(args)](sd_bus*) { s->sendEvent(id, event, args); });
    }
    void destroyInstance() override {
      server->post([s = server, id = id](sd_bus*) { s->endObject(id); });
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
  };

  const TypeLibrary& library;
  std::vector<ClassFactory> factories;
  Options options;

  sd_bus* bus = nullptr;
  sd_bus_slot* slot = nullptr;
  int wakeFd = -1;
  std::thread thread;

  std::mutex queueMutex;
  std::deque<std::function<void(sd_bus*)>> queue;

  // Bus thread only.
  std::map<std::uint64_t, std::shared_ptr<Entry>> entries;
  std::map<std::string, std::uint64_t> byPath;
  std::map<std::string, sd_bus_track*> clients;
  std::map<std::uint32_t, std::uint64_t> rot;  // cookie -> object, in registration order
  std::map<std::string, int> instanceCounts;   // per coclass, for the paths
  std::uint64_t nextId = 1;
  bool stopping = false;
  bool busLost = false;
  std::function<void()> onStopped;

  std::atomic<std::uint32_t> nextRotCookie{1};
  std::mutex doneMutex;
  std::condition_variable doneCv;
  bool done = false;

  Impl(const TypeLibrary& lib, std::vector<ClassFactory> f, Options o)
      : library(lib), factories(std::move(f)), options(std::move(o)) {}

  void post(std::function<void(sd_bus*)> fn) {
    {
      std::lock_guard lock(queueMutex);
      queue.push_back(std::move(fn));
    }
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
    r = sd_bus_add_fallback(bus, &slot, "/org/varnik", &Impl::onMessage, this);
    if (r < 0) throw std::runtime_error(busFailure("cannot serve /org/varnik", r));
    r = sd_bus_request_name(bus, options.busName.c_str(), 0);
    if (r == -EEXIST) throw std::runtime_error("another server already owns " + options.busName);
    if (r < 0) throw std::runtime_error(busFailure(("cannot take the name " + options.busName).c_str(), r));
    wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) throw std::runtime_error("eventfd failed");
  }

  void runQueue() {
    for (;;) {
      std::function<void(sd_bus*)> fn;
      {
        std::lock_guard lock(queueMutex);
        if (queue.empty()) return;
        fn = std::move(queue.front());
        queue.pop_front();
      }
      fn(bus);
    }
  }

  void loop() {
    while (!(stopping && entries.empty())) {
      if (!busLost) {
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
      if (stopping && entries.empty()) break;
      {
        std::lock_guard lock(queueMutex);
        if (!queue.empty()) continue;
      }
      pollOnce(busLost);
    }
    runQueue();
    if (bus != nullptr && !busLost) sd_bus_flush(bus);
  }

  void pollOnce(bool busDead) {
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {-1, 0, 0}};
    int n = 1;
    int timeoutMs = -1;
    if (!busDead) {
      fds[1].fd = sd_bus_get_fd(bus);
      fds[1].events = static_cast<short>(sd_bus_get_events(bus));
      n = 2;
      std::uint64_t until = 0;
      if (sd_bus_get_timeout(bus, &until) >= 0 && until != UINT64_MAX) {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        const std::uint64_t now = static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + ts.tv_nsec / 1000;
        timeoutMs = until > now ? static_cast<int>((until - now + 999) / 1000) : 0;
      }
    }
    ::poll(fds, n, timeoutMs);
    std::uint64_t drained;
    [[maybe_unused]] ssize_t got = ::read(wakeFd, &drained, sizeof drained);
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
    auto it = byPath.find(path != nullptr ? path : "");
    if (it == byPath.end()) return nullptr;
    auto e = entries.find(it->second);
    return e != entries.end() && e->second->registered ? e->second.get() : nullptr;
  }

  void trackClient(const std::string& client) {
    if (clients.count(client) != 0 || bus == nullptr) return;
    sd_bus_track* track = nullptr;
    if (sd_bus_track_new(bus, &track, &Impl::onClientGone, this) < 0) return;
    if (sd_bus_track_add_name(track, client.c_str()) < 0) {
      sd_bus_track_unref(track);
      return;
    }
    clients[client] = track;
  }

  static int onClientGone(sd_bus_track* track, void* userdata) {
    auto* self = static_cast<Impl*>(userdata);
    for (auto& [name, t] : self->clients) {
      if (t != track) continue;
      // Released after this handler has returned.
      self->post([self, name = name](sd_bus*) { self->releaseClient(name); });
      break;
    }
    return 1;  // handled: not called again while the track stays empty
  }

  // A client left the bus: what it held is released and its sinks are removed.
  void releaseClient(const std::string& client) {
    auto it = clients.find(client);
    if (it != clients.end()) {
      sd_bus_track_unref(it->second);
      clients.erase(it);
    }
    std::vector<std::uint64_t> ids;
    for (auto& [id, e] : entries) ids.push_back(id);
    for (std::uint64_t id : ids) {
      auto e = entries.find(id);
      if (e == entries.end() || !e->second->registered) continue;
      Entry& entry = *e->second;
      std::erase_if(entry.sinks, [&](const Sink& s) { return s.client == client; });
      if (entry.refs.erase(client) != 0 && entry.refs.empty()) endObject(id);
    }
  }

  // Comes while the object is still being made (its Initialize registers it), so before it is
  // reachable; GetActiveObject only returns reachable objects.
  void rotRegister(std::uint64_t id, std::uint32_t cookie) {
    if (entries.count(id) != 0) rot[cookie] = id;
  }

  // Ends an object: unreachable at once, its queued calls still run, then it is destroyed on
  // its apartment, which then ends.
  void endObject(std::uint64_t id) {
    auto e = entries.find(id);
    if (e == entries.end() || !e->second->registered) return;
    std::shared_ptr<Entry> entry = e->second;
    entry->registered = false;
    byPath.erase(entry->path);
    std::erase_if(rot, [&](const auto& r) { return r.second == id; });
    entry->refs.clear();
    entry->sinks.clear();
    entry->apartment->finish([this, entry] {
      entry->object.reset();
      post([this, id = entry->id](sd_bus*) { objectEnded(id); });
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

  void createInstance(sd_bus_message* m, const std::string& name) {
    const Coclass* coclass = library.findCoclass(name);
    const ClassFactory* factory = nullptr;
    for (const ClassFactory& f : factories)
      if (f.coclass == coclass) factory = &f;
    if (factory == nullptr) {
      sd_bus_reply_method_errorf(m, kErrUnknownClass, "Class not registered: %s", name.c_str());
      return;
    }
    auto entry = std::make_shared<Entry>();
    entry->id = nextId++;
    entry->factory = factory;
    entry->host.server = this;
    entry->host.id = entry->id;
    entry->path = "/org/varnik/" + coclass->name + "/" + std::to_string(++instanceCounts[coclass->name]);
    entry->apartment = std::make_unique<Apartment>();
    entries[entry->id] = entry;
    auto msg = std::make_shared<MessageRef>(m);
    entry->apartment->post([this, entry, msg] {
      std::string failure;
      try {
        entry->object = entry->factory->create(entry->host);
        if (!entry->object) failure = "the object could not be made";
      } catch (const std::exception& ex) {
        failure = ex.what();
      }
      post([this, entry, msg, failure](sd_bus*) { created(entry, msg->m, failure); });
    });
  }

  void created(const std::shared_ptr<Entry>& entry, sd_bus_message* m, const std::string& failure) {
    const char* sender = sd_bus_message_get_sender(m);
    if (!failure.empty() || stopping) {
      sd_bus_reply_method_errorf(m, kErrException, "%s", failure.empty() ? "the server is ending" : failure.c_str());
      entry->apartment->finish([this, entry] {
        entry->object.reset();
        post([this, id = entry->id](sd_bus*) { objectEnded(id); });
      });
      return;
    }
    entry->registered = true;
    byPath[entry->path] = entry->id;
    const std::string client = sender != nullptr ? sender : "";
    entry->refs[client] = 1;
    trackClient(client);
    sd_bus_reply_method_return(m, "o", entry->path.c_str());
  }

  void getActiveObject(sd_bus_message* m, const std::string& clsid) {
    const Coclass* coclass = library.findCoclass(clsid);
    for (const auto& [cookie, id] : rot) {
      auto e = entries.find(id);
      if (coclass == nullptr || e == entries.end() || !e->second->registered) continue;
      if (e->second->factory->coclass != coclass) continue;
      const char* sender = sd_bus_message_get_sender(m);
      const std::string client = sender != nullptr ? sender : "";
      ++e->second->refs[client];
      trackClient(client);
      sd_bus_reply_method_return(m, "o", e->second->path.c_str());
      return;
    }
    sd_bus_reply_method_errorf(m, kErrUnavailable, "Operation unavailable: no active object of %s", clsid.c_str());
  }

  // ---- events

  void sendEvent(std::uint64_t id, const Event& event, const std::vector<Value>& args) {
    auto e = entries.find(id);
    if (e == entries.end() || !e->second->registered || bus == nullptr) return;
    Entry& entry = *e->second;
    const EventInterface* events = entry.object ? entry.object->eventInterface() : nullptr;
    if (events == nullptr) return;
    const std::string iface = events->busName();
    std::size_t called = 0;
    for (const Sink& sink : entry.sinks) {
      if (called++ == AutomationObject::kSinksPerEvent) break;
      sd_bus_message* signal = nullptr;
      if (sd_bus_message_new_signal(bus, &signal, entry.path.c_str(), iface.c_str(), event.name.c_str()) < 0) continue;
      bool ok = sd_bus_message_set_destination(signal, sink.client.c_str()) >= 0;
      for (const Value& v : args) ok = ok && appendValue(signal, v) >= 0;
      if (ok) sd_bus_send(bus, signal, nullptr);
      sd_bus_message_unref(signal);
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
    if (same(path, kFactoryPath)) return dispatchFactory(m, iface, member);
    Entry* entry = entryAt(path);
    if (entry == nullptr) {
      if (same(path, "/org/varnik")) return 0;
      return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_UNKNOWN_OBJECT, "No such object: %s", path);
    }
    if (iface == nullptr || same(iface, kObjectInterface)) {
      const int r = dispatchObject(m, *entry, member);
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

  int dispatchFactory(sd_bus_message* m, const char* iface, const char* member) {
    if (iface != nullptr && !same(iface, kServerInterface)) return 0;
    if (same(member, "GetTypeInfo")) return sd_bus_reply_method_return(m, "s", typeLibraryXml(library).c_str());
    if (same(member, "CreateInstance") || same(member, "GetActiveObject")) {
      const char* name = nullptr;
      if (sd_bus_message_read(m, "s", &name) < 0)
        return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "expected one text argument");
      if (stopping) return sd_bus_reply_method_errorf(m, kErrException, "the server is ending");
      if (same(member, "CreateInstance")) createInstance(m, name);
      else getActiveObject(m, name);
      return 1;
    }
    return 0;
  }

  // AddRef, Release, Advise, Unadvise, GetTypeInfo; 0 when `member` is none of them.
  int dispatchObject(sd_bus_message* m, Entry& entry, const char* member) {
    const char* sender = sd_bus_message_get_sender(m);
    const std::string client = sender != nullptr ? sender : "";
    if (same(member, "GetTypeInfo")) return sd_bus_reply_method_return(m, "s", typeLibraryXml(library).c_str());
    if (same(member, "AddRef")) {
      ++entry.refs[client];
      trackClient(client);
      return sd_bus_reply_method_return(m, "");
    }
    if (same(member, "Release")) {
      auto it = entry.refs.find(client);
      if (it == entry.refs.end()) return sd_bus_reply_method_errorf(m, kErrNotHeld, "The caller holds no reference");
      if (--it->second == 0) entry.refs.erase(it);
      const int r = sd_bus_reply_method_return(m, "");
      if (entry.refs.empty()) endObject(entry.id);
      return r;
    }
    if (same(member, "Advise")) {
      if (entry.sinks.size() >= entry.object->sinkLimit())
        return sd_bus_reply_method_errorf(m, kErrAdviseLimit, "The object admits no further event sink");
      const std::uint32_t cookie = entry.nextCookie++;
      entry.sinks.push_back({cookie, client});
      trackClient(client);
      return sd_bus_reply_method_return(m, "u", cookie);
    }
    if (same(member, "Unadvise")) {
      std::uint32_t cookie = 0;
      if (sd_bus_message_read(m, "u", &cookie) < 0)
        return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "expected the cookie");
      const auto removed = std::erase_if(entry.sinks, [&](const Sink& s) { return s.cookie == cookie && s.client == client; });
      if (removed == 0) return sd_bus_reply_method_errorf(m, kErrNoConnection, "No such connection: %u", cookie);
      return sd_bus_reply_method_return(m, "");
    }
    return 0;
  }

  int callMember(sd_bus_message* m, Entry& entry, const Member& row) {
    if (!sd_bus_message_has_signature(m, row.inSignature().c_str()))
      return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "%s expects the arguments (%s)", row.name.c_str(),
                                        row.inSignature().c_str());
    std::vector<Value> in;
    for (const Param& p : row.params) {
      if (p.dir == Direction::Out) continue;
      Value v;
      const int r = readValue(m, p.type, v);
      if (r < 0) return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "%s", busFailure("argument", r).c_str());
      in.push_back(std::move(v));
    }
    AutomationObject* object = entry.object.get();
    if (row.dispatch == Dispatch::Immediate) {
      reply(m, row, run(*object, row, in));
      return 1;
    }
    auto msg = std::make_shared<MessageRef>(m);
    const bool queued = entry.apartment->post([this, object, &row, msg, in = std::move(in)] {
      Outcome outcome = run(*object, row, in);
      post([this, msg, &row, outcome = std::move(outcome)](sd_bus*) { reply(msg->m, row, outcome); });
    });
    if (!queued) return sd_bus_reply_method_errorf(m, kErrDisconnected, "The object has been disconnected");
    return 1;
  }

  struct Outcome {
    CallOutcome call;
    std::string failure;
    bool failed = false;
  };

  // One adapter at the edge turns a member's exception into the bus error.
  static Outcome run(AutomationObject& object, const Member& row, const std::vector<Value>& in) {
    Outcome o;
    try {
      o.call = invokeMember(object, row, in);
    } catch (const std::exception& ex) {
      o.failed = true;
      o.failure = ex.what();
    } catch (...) {
      o.failed = true;
      o.failure = "unknown exception";
    }
    // After a failure the thread's formats are the process defaults again.
    if (o.failed) resetFormatSettings();
    return o;
  }

  void reply(sd_bus_message* m, const Member&, const Outcome& outcome) {
    if (outcome.failed) {
      sd_bus_reply_method_errorf(m, kErrException, "%s", outcome.failure.c_str());
      return;
    }
    sd_bus_message* r = nullptr;
    if (sd_bus_message_new_method_return(m, &r) < 0) return;
    bool ok = true;
    for (const Value& v : outcome.call.reply) ok = ok && appendValue(r, v) >= 0;
    if (ok) sd_bus_send(bus, r, nullptr);
    else sd_bus_reply_method_errorf(m, kErrException, "the reply could not be built");
    sd_bus_message_unref(r);
  }

  int introspect(sd_bus_message* m, const char* path) {
    std::string xml = std::string(kDocType) + "<node>\n" + kIntrospectableXml;
    if (same(path, "/org/varnik")) {
      xml += "  <node name=\"Server\"/>\n";
      std::map<std::string, bool> classes;
      for (const auto& [p, id] : byPath) classes[entries[id]->factory->coclass->name] = true;
      for (const auto& [name, unused] : classes) xml += "  <node name=\"" + name + "\"/>\n";
    } else if (same(path, kFactoryPath)) {
      xml += kServerXml;
    } else if (Entry* entry = entryAt(path)) {
      xml += kObjectXml;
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

// ---------------------------------------------------------------------------------------

BusServer::BusServer(const TypeLibrary& library, std::vector<ClassFactory> factories, Options options)
    : impl_(std::make_unique<Impl>(library, std::move(factories), std::move(options))) {}

BusServer::~BusServer() {
  shutdown();
  if (impl_->slot != nullptr) sd_bus_slot_unref(impl_->slot);
  for (auto& [name, track] : impl_->clients) sd_bus_track_unref(track);
  if (impl_->bus != nullptr) sd_bus_flush_close_unref(impl_->bus);
  if (impl_->wakeFd >= 0) ::close(impl_->wakeFd);
}

void BusServer::start() {
  impl_->connect();
  impl_->thread = std::thread([impl = impl_.get()] {
    impl->loop();
    std::function<void()> stopped = impl->onStopped;
    {
      std::lock_guard lock(impl->doneMutex);
      impl->done = true;
    }
    impl->doneCv.notify_all();
    if (stopped) stopped();
  });
}

void BusServer::postToBus(std::function<void(sd_bus*)> fn) { impl_->post(std::move(fn)); }

void BusServer::setOnStopped(std::function<void()> fn) { impl_->onStopped = std::move(fn); }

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

}  // namespace varnik::platform::automation
