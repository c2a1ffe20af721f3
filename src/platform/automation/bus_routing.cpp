/*
 * Answers the method calls that reach the fallback on /org/varnik and sends the signals for the
 * events that objects fire. A call goes from onMessage to dispatch, which picks one of the
 * server's own rows or a member of the object at the path. Work for an apartment leaves its
 * message in pending_ under a number; the apartment posts back that number with the result, and
 * answer or created takes the message out and replies. Tasks that come back carry an object's id,
 * not its entry, because the object may have ended in between. attach needs an open connection,
 * and detach has to run before the loop closes it.
 */
#include "platform/automation/bus_routing.hpp"

#include <cstring>
#include <exception>
#include <set>

#include "platform/automation/bus_names.hpp"
#include "platform/automation/bus_values.hpp"
#include "platform/format_settings.hpp"

namespace varnik::platform::automation {

namespace {

constexpr const char* kObjectInterface = "org.varnik.Object";
constexpr const char* kServerInterface = "org.varnik.Server";
constexpr const char* kIntrospectable = "org.freedesktop.DBus.Introspectable";
// Clients tell failures apart by these names; the text sent with them varies with the call.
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

// The result is the key under which the registry knows a caller, for references as well as for
// sinks. A std::string cannot be made from a null pointer, hence the test.
std::string senderOf(sd_bus_message* m) {
  const char* sender = sd_bus_message_get_sender(m);
  return sender != nullptr ? sender : "";
}

// The type of a message; 0 when sd-bus cannot tell.
std::uint8_t messageType(sd_bus_message* m) {
  std::uint8_t type = 0;
  sd_bus_message_get_type(m, &type);
  return type;
}

}  // namespace

// What one queued call gave, handed from the apartment to the bus thread.
struct BusRouter::Outcome {
  CallOutcome call;
  // Set together with failed; when failed is false, only call counts.
  std::string failure;
  bool failed = false;
  bool destroyAsked = false;  // the member asked for the object's end (DestroyInstance)
};

// The host one object sees; its calls come from the object's apartment.
class BusRouter::Host final : public ObjectHost {
 public:
  Host(BusRouter& router, ObjectRegistry::Entry& entry) : router_(router), entry_(entry) {}

  // The task keeps the address of event, so the event must stay valid until the bus thread has run
  // it; the arguments are moved in and belong to the task. The object goes by its id, so an event
  // of one that has ended meanwhile is dropped in sendEvent.
  void fireEvent(const Event& event, std::vector<Value> args) override {
    if (!hasSinks()) return;  // nobody would receive it: the bus thread is not woken for it
    router_.loop_.post(
        [r = &router_, id = entry_.id, &event, args = std::move(args)](sd_bus*) { r->sendEvent(id, event, args); });
  }
  // Relaxed order is enough because the count is only a hint: sendEvent reads the real list of
  // sinks on the bus thread. An Advise that happens at the same moment may just miss the event.
  bool hasSinks() const override { return entry_.sinkCount.load(std::memory_order_relaxed) != 0; }
  // During a queued call the wish is noted in that call's outcome, and answer acts on it. Outside
  // one there is no caller whose references could be checked, so the end is posted directly.
  void destroyInstance() override {
    // Asked by a member: decided with its reply, on the bus thread, where the caller's
    // references are known.
    if (running_ != nullptr)
      running_->destroyAsked = true;
    else
      router_.loop_.post([reg = &router_.registry_, id = entry_.id](sd_bus*) { reg->end(id); });
  }
  // The cookie is drawn on the calling thread so that it can be returned at once; the registration
  // itself follows when the bus thread runs the task.
  std::uint32_t registerActiveObject() override {
    const std::uint32_t cookie = router_.registry_.newActiveCookie();
    router_.loop_.post(
        [reg = &router_.registry_, id = entry_.id, cookie](sd_bus*) { reg->registerActive(id, cookie); });
    return cookie;
  }
  void revokeActiveObject(std::uint32_t cookie) override {
    router_.loop_.post([reg = &router_.registry_, cookie](sd_bus*) { reg->revokeActive(cookie); });
  }

  Outcome* running_ = nullptr;  // the call the apartment runs; apartment only

 private:
  BusRouter& router_;
  ObjectRegistry::Entry& entry_;
};

// One row of the server's own members: the dispatch, the check of the arguments and the
// introspection.
struct BusRouter::OwnMember {
  const char* name;
  std::vector<IntrospectedArg> in;
  std::vector<IntrospectedArg> out;
  int (BusRouter::*call)(sd_bus_message*, ObjectRegistry::Entry*);
  // Joins the types of the incoming arguments into a D-Bus signature: "s" for CreateInstance, an
  // empty string for AddRef.
  std::string inSignature() const {
    std::string s;
    for (const IntrospectedArg& a : in) s += a.type;
    return s;
  }
};

// Adding a member takes a row here: dispatchOwn finds and checks the call by it, and ownXml
// describes it. The handler still reads its arguments from the message itself.
const std::vector<BusRouter::OwnMember>& BusRouter::serverRows() {
  static const std::vector<OwnMember> rows{
      {"CreateInstance", {{"coclass", "s", "in"}}, {{"object", "o", "out"}}, &BusRouter::createInstanceCall},
      {"GetActiveObject", {{"clsid", "s", "in"}}, {{"object", "o", "out"}}, &BusRouter::getActiveObjectCall},
      {"GetTypeInfo", {}, {{"xml", "s", "out"}}, &BusRouter::typeInfoCall},
  };
  return rows;
}

// For a call that names no interface these rows are tried before the object's own members, so a
// member called Release, for example, is then reached only by naming its interface.
const std::vector<BusRouter::OwnMember>& BusRouter::objectRows() {
  static const std::vector<OwnMember> rows{
      {"AddRef", {}, {}, &BusRouter::addRefCall},
      {"Release", {}, {}, &BusRouter::releaseCall},
      {"Advise", {}, {{"cookie", "u", "out"}}, &BusRouter::adviseCall},
      {"Unadvise", {{"cookie", "u", "in"}}, {}, &BusRouter::unadviseCall},
      {"GetTypeInfo", {}, {{"xml", "s", "out"}}, &BusRouter::typeInfoCall},
  };
  return rows;
}

namespace {

// A template because OwnMember is private to BusRouter: a free function cannot name the type, but
// it can deduce it from the rows it is given.
template <class Rows>
std::string ownXml(const char* iface, const Rows& rows) {
  std::vector<IntrospectedMember> members;
  for (const auto& row : rows) {
    IntrospectedMember m{"method", row.name, {}, row.in};
    m.args.insert(m.args.end(), row.out.begin(), row.out.end());
    members.push_back(std::move(m));
  }
  return introspectionXml(iface, {}, members);
}

const std::string& introspectableXml() {
  static const std::string xml =
      introspectionXml(kIntrospectable, {}, {{"method", "Introspect", {}, {{"xml_data", "s", "out"}}}});
  return xml;
}

}  // namespace

// A friend of BusRouter, which is what gives it the private rows; it needs neither a router nor a
// connection.
std::string serverInterfacesXml() {
  return ownXml(kServerInterface, BusRouter::serverRows()) + ownXml(kObjectInterface, BusRouter::objectRows());
}

// Keeps references to all four, so they must outlive the router. In BusServer::Impl the factories,
// the loop and the registry are declared before it and are therefore destroyed after it.
BusRouter::BusRouter(const TypeLibrary& library, const std::vector<ClassFactory>& factories, ObjectRegistry& registry,
                     BusLoop& loop)
    : library_(library), factories_(factories), registry_(registry), loop_(loop) {}

// sd-bus gets this as the user data of the callback, so the router must stay where it is until
// detach has released the slot.
int BusRouter::attach() {
  return sd_bus_add_fallback(loop_.bus(), slot_.out(), "/org/varnik", &BusRouter::onMessage, this);
}

// Belongs on the bus thread, as dropping the messages releases their references there. Calls still
// waiting get no reply, and a result that comes later finds its key gone.
void BusRouter::detach() {
  pending_.clear();
  slot_.reset();
}

// ---- dispatch

int BusRouter::onMessage(sd_bus_message* m, void* userdata, sd_bus_error*) {
  // Zero tells sd-bus that the message was not handled here, so it may go on to other handlers.
  if (messageType(m) != SD_BUS_MESSAGE_METHOD_CALL) return 0;
  return static_cast<BusRouter*>(userdata)->dispatch(m);
}

int BusRouter::dispatch(sd_bus_message* m) {
  const char* path = sd_bus_message_get_path(m);
  const char* iface = sd_bus_message_get_interface(m);
  const char* member = sd_bus_message_get_member(m);
  // Comes before the path is resolved, so that nodes without an object of their own, such as
  // /org/varnik and the class nodes, can answer as well.
  if (same(iface, kIntrospectable) && same(member, "Introspect")) return introspect(m, path);
  if (same(path, kFactoryPath)) {
    // D-Bus lets a method call leave out its interface; the member's name alone then decides.
    if (iface != nullptr && !same(iface, kServerInterface)) return 0;
    return dispatchOwn(m, serverRows(), member, nullptr);
  }
  ObjectRegistry::Entry* entry = registry_.at(path);
  if (entry == nullptr) {
    if (same(path, "/org/varnik")) return 0;
    return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_UNKNOWN_OBJECT, "No such object: %s", path);
  }
  // When org.varnik.Object is named, the result of its rows is final, even 0. Without an
  // interface, 0 means that no row matched, and the search goes on in the object's dispatch
  // interface.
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
int BusRouter::dispatchOwn(sd_bus_message* m, const std::vector<OwnMember>& rows, const char* member,
                           ObjectRegistry::Entry* entry) {
  for (const OwnMember& row : rows) {
    if (!same(member, row.name)) continue;
    const std::string signature = row.inSignature();
    // Checked before the handler runs: CreateInstance called with a number is refused with
    // "CreateInstance expects the arguments (s)", and AddRef with any argument at all is refused
    // too.
    if (!sd_bus_message_has_signature(m, signature.c_str()))
      return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "%s expects the arguments (%s)", row.name,
                                        signature.c_str());
    return (this->*row.call)(m, entry);
  }
  return 0;
}

int BusRouter::typeInfoCall(sd_bus_message* m, ObjectRegistry::Entry*) {
  return sd_bus_reply_method_return(m, "s", typeLibraryXml(library_).c_str());
}

int BusRouter::createInstanceCall(sd_bus_message* m, ObjectRegistry::Entry*) {
  const char* name = nullptr;
  if (sd_bus_message_read(m, "s", &name) < 0)
    return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "expected one text argument");
  // The loop ends only when the registry is closing and empty, so an object added now would hold
  // up the end.
  if (registry_.closing()) return sd_bus_reply_method_errorf(m, kErrException, "the server is ending");
  createInstance(m, name);
  // The reply comes later, from created. The positive result tells sd-bus that the call is taken
  // care of, so that it sends no error of its own.
  return 1;
}

int BusRouter::getActiveObjectCall(sd_bus_message* m, ObjectRegistry::Entry*) {
  const char* clsid = nullptr;
  if (sd_bus_message_read(m, "s", &clsid) < 0)
    return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "expected one text argument");
  if (registry_.closing()) return sd_bus_reply_method_errorf(m, kErrException, "the server is ending");
  ObjectRegistry::Entry* entry = registry_.active(library_.findCoclass(clsid));
  if (entry == nullptr)
    return sd_bus_reply_method_errorf(m, kErrUnavailable, "Operation unavailable: no active object of %s", clsid);
  // The reference is counted for the caller, who becomes a holder of the object and gives the
  // reference back with Release.
  registry_.addRef(*entry, senderOf(m));
  return sd_bus_reply_method_return(m, "o", entry->path.c_str());
}

int BusRouter::addRefCall(sd_bus_message* m, ObjectRegistry::Entry* entry) {
  registry_.addRef(*entry, senderOf(m));
  return sd_bus_reply_method_return(m, "");
}

int BusRouter::releaseCall(sd_bus_message* m, ObjectRegistry::Entry* entry) {
  if (!registry_.release(*entry, senderOf(m)))
    return sd_bus_reply_method_errorf(m, kErrNotHeld, "The caller holds no reference");
  const int r = sd_bus_reply_method_return(m, "");
  // The object ends when no client is left in refs, not when this caller has given back its last
  // reference: while another client holds it, it lives on.
  if (entry->refs.empty()) registry_.end(entry->id);
  return r;
}

int BusRouter::adviseCall(sd_bus_message* m, ObjectRegistry::Entry* entry) {
  const std::uint32_t cookie = registry_.advise(*entry, senderOf(m));
  // The registry reports a refusal as 0, so 0 can never be the cookie of a sink.
  if (cookie == 0) return sd_bus_reply_method_errorf(m, kErrAdviseLimit, "The object admits no further event sink");
  return sd_bus_reply_method_return(m, "u", cookie);
}

int BusRouter::unadviseCall(sd_bus_message* m, ObjectRegistry::Entry* entry) {
  std::uint32_t cookie = 0;
  if (sd_bus_message_read(m, "u", &cookie) < 0)
    return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "expected the cookie");
  if (!registry_.unadvise(*entry, cookie, senderOf(m)))
    return sd_bus_reply_method_errorf(m, kErrNoConnection, "No such connection: %u", cookie);
  return sd_bus_reply_method_return(m, "");
}

// ---- objects

// Keeps a call's message on the bus thread until its reply; the key travels instead.
std::uint64_t BusRouter::hold(sd_bus_message* m) {
  const std::uint64_t call = nextCall_++;
  pending_.emplace(call, BusMessage::share(m));
  return call;
}

// Removes the message as it hands it over, so a call can be answered once at most. An unknown key
// gives an empty handle, which callers must test for. The handle has to be destroyed on the bus
// thread.
BusMessage BusRouter::take(std::uint64_t call) {
  auto it = pending_.find(call);
  if (it == pending_.end()) return {};
  BusMessage m = std::move(it->second);
  pending_.erase(it);
  return m;
}

void BusRouter::createInstance(sd_bus_message* m, const std::string& name) {
  const Coclass* coclass = library_.findCoclass(name);
  const ClassFactory* factory = nullptr;
  // Compares addresses, so a factory must point to the very Coclass that the library returns. Of
  // two factories for the same class the later one is used.
  for (const ClassFactory& f : factories_)
    if (f.coclass == coclass) factory = &f;
  if (factory == nullptr) {
    sd_bus_reply_method_errorf(m, kErrUnknownClass, "Class not registered: %s", name.c_str());
    return;
  }
  ObjectRegistry::Entry* entry = &registry_.add(*factory);
  // The host must be in place before the post, since the apartment passes it to the factory.
  entry->host = std::make_unique<Host>(*this, *entry);
  const std::uint64_t call = hold(m);
  // The task uses the entry by address, so the entry must stay where it is until the task has run.
  // The way back carries just the id, and created looks the entry up again.
  entry->apartment->post([this, entry, call] {
    std::string failure;
    try {
      // A factory can fail by returning null or by throwing; both end up as a non-empty text in
      // failure, which is how created recognises them.
      entry->object = entry->factory->create(*entry->host);
      if (!entry->object) failure = "the object could not be made";
    } catch (const std::exception& ex) {
      failure = ex.what();
    }
    loop_.post([this, id = entry->id, call, failure](sd_bus*) { created(id, call, failure); });
  });
}

void BusRouter::created(std::uint64_t id, std::uint64_t call, const std::string& failure) {
  const BusMessage m = take(call);
  ObjectRegistry::Entry* entry = registry_.find(id);
  if (entry == nullptr) return;
  // Three cases lead here: the factory failed, the server began to end while the object was being
  // made, or the message was dropped by detach. An empty failure with a message at hand therefore
  // means the server is ending. The object, if there is one, is told to cancel before it is
  // retired.
  if (!failure.empty() || registry_.closing() || !m) {
    if (m) {
      sd_bus_reply_method_errorf(m.get(), kErrException, "%s",
                                 failure.empty() ? "the server is ending" : failure.c_str());
    }
    if (entry->object) entry->object->cancelRunning();
    registry_.retire(*entry);
    return;
  }
  registry_.publish(*entry, senderOf(m.get()));
  sd_bus_reply_method_return(m.get(), "o", entry->path.c_str());
}

// ---- members

namespace {

// One adapter at the edge turns a member's exception into the bus error.
void run(AutomationObject& object, const Member& row, std::vector<Value> in, BusRouter::Outcome& o);

}  // namespace

int BusRouter::callMember(sd_bus_message* m, ObjectRegistry::Entry& entry, const Member& row) {
  const std::string signature = row.inSignature();
  if (!sd_bus_message_has_signature(m, signature.c_str()))
    return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "%s expects the arguments (%s)", row.name.c_str(),
                                      signature.c_str());
  std::vector<Value> in;
  in.reserve(signature.size());
  // Each read moves on in the message, so the parameters must be taken in their declared order.
  // Out parameters are not sent by the caller: for (in a, out b, in c) the vector holds a and c.
  for (const Param& p : row.params) {
    if (p.dir == Direction::Out) continue;
    Value v;
    const int r = readBusValue(m, p.type, v);
    if (r < 0) return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "%s", busFailure("argument", r).c_str());
    in.push_back(std::move(v));
  }
  AutomationObject* object = entry.object.get();
  // Runs on the bus thread, so no other bus work is done until it returns, and it may overlap with
  // a queued member of the same object on the apartment. The message needs no hold, as sd-bus
  // keeps it until the handler returns.
  if (row.dispatch == Dispatch::Immediate) {
    Outcome outcome;
    run(*object, row, std::move(in), outcome);
    reply(m, outcome);
    return 1;
  }
  const std::uint64_t call = hold(m);
  // The cast holds because createInstance makes each host as a Host.
  Host* host = static_cast<Host*>(entry.host.get());
  const std::uint64_t id = entry.id;
  // The object, the host and the row go by address and must all outlive the queued call. The
  // lambda is mutable so that the arguments can be moved on into the member.
  const bool queued = entry.apartment->post([this, object, host, id, &row, call, in = std::move(in)]() mutable {
    Outcome outcome;
    // Points to a local of this task, so it is cleared before the outcome is moved away. Events
    // that the member fired were posted before its result, which is why their signals go out ahead
    // of the reply.
    host->running_ = &outcome;
    run(*object, row, std::move(in), outcome);
    host->running_ = nullptr;
    loop_.post([this, id, call, outcome = std::move(outcome)](sd_bus*) { answer(id, call, outcome); });
  });
  if (!queued) {
    // Drops the held message; m itself is still valid for the error, since the handler has not
    // returned.
    take(call);
    return sd_bus_reply_method_errorf(m, kErrDisconnected, "The object has been disconnected");
  }
  return 1;
}

// The reply of a queued call, on the bus thread. A member that asked for its object's end
// gets it only when its caller holds the object.
void BusRouter::answer(std::uint64_t id, std::uint64_t call, const Outcome& outcome) {
  const BusMessage m = take(call);
  if (!m) return;
  // A member that failed does not end its object, even if it had asked for that before it threw.
  if (outcome.destroyAsked && !outcome.failed) {
    ObjectRegistry::Entry* entry = registry_.reachable(id);
    // The member has already run by now; a caller without a reference gets the error in place of
    // its result, and the object stays.
    if (entry != nullptr && entry->refs.count(senderOf(m.get())) == 0) {
      sd_bus_reply_method_errorf(m.get(), kErrNotHeld, "The caller holds no reference");
      return;
    }
    reply(m.get(), outcome);
    registry_.end(id);
    return;
  }
  reply(m.get(), outcome);
}

namespace {

void run(AutomationObject& object, const Member& row, std::vector<Value> in, BusRouter::Outcome& o) {
  // No exception of a member may leave here: an immediate call has sd-bus's C code further up the
  // stack, and on an apartment running_ must still be cleared and the result posted.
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

}  // namespace

void BusRouter::reply(sd_bus_message* m, const Outcome& outcome) {
  if (outcome.failed) {
    sd_bus_reply_method_errorf(m, kErrException, "%s", outcome.failure.c_str());
    return;
  }
  BusMessage r;
  if (sd_bus_message_new_method_return(m, r.out()) < 0) return;
  // Values go in by the order of the outcome; after the first that fails no more are appended, and
  // the caller gets an error instead of a partial reply.
  bool ok = true;
  for (const Value& v : outcome.call.reply) ok = ok && appendBusValue(r.get(), v) >= 0;
  if (ok)
    sd_bus_send(loop_.bus(), r.get(), nullptr);
  else
    sd_bus_reply_method_errorf(m, kErrException, "the reply could not be built");
}

// ---- events

void BusRouter::sendEvent(std::uint64_t id, const Event& event, const std::vector<Value>& args) {
  ObjectRegistry::Entry* entry = registry_.reachable(id);
  sd_bus* bus = loop_.bus();
  if (entry == nullptr || bus == nullptr) return;
  const EventInterface* events = entry->object ? entry->object->eventInterface() : nullptr;
  if (events == nullptr) return;
  const std::string& iface = events->busName();
  std::size_t called = 0;
  for (const ObjectRegistry::Sink& sink : entry->sinks) {
    // Counts the sinks tried, including those whose signal could not be built. With a limit of 2
    // the third sink finds called at 2 and ends the loop.
    if (called++ == AutomationObject::kSinksPerEvent) break;
    BusMessage signal;
    if (sd_bus_message_new_signal(bus, signal.out(), entry->path.c_str(), iface.c_str(), event.name.c_str()) < 0)
      continue;
    // Each sink needs a signal of its own because the destination is part of the message. Without
    // a destination the signal would be broadcast, so a failure here keeps it from being sent.
    bool ok = sd_bus_message_set_destination(signal.get(), sink.client.c_str()) >= 0;
    for (const Value& v : args) ok = ok && appendBusValue(signal.get(), v) >= 0;
    if (ok) sd_bus_send(bus, signal.get(), nullptr);
  }
}

// ---- introspection

int BusRouter::introspect(sd_bus_message* m, const char* path) {
  std::string xml = std::string(kDocType) + "<node>\n" + introspectableXml();
  if (same(path, "/org/varnik")) {
    xml += "  <node name=\"Server\"/>\n";
    // Objects of one class share a node, and the set lists that node once however many there are.
    std::set<std::string> classes;
    for (const auto& [p, id] : registry_.paths()) classes.insert(registry_.find(id)->factory->coclass->name);
    for (const std::string& name : classes) xml += "  <node name=\"" + name + "\"/>\n";
  } else if (same(path, kFactoryPath)) {
    xml += ownXml(kServerInterface, serverRows());
  } else if (ObjectRegistry::Entry* entry = registry_.at(path)) {
    xml += ownXml(kObjectInterface, objectRows());
    xml += introspectInterface(entry->object->dispatchInterface());
    if (const EventInterface* events = entry->object->eventInterface()) xml += introspectInterface(*events);
  } else {
    // A class node: its objects.
    const std::string prefix = std::string(path != nullptr ? path : "") + "/";
    // The slash at the end of the prefix keeps out classes whose names merely begin alike: for
    // /org/varnik/Doc the path /org/varnik/Doc/3 gives the node "3", while /org/varnik/Docs/1 does
    // not match. A path with nothing below it gives a node without children.
    for (const auto& [p, id] : registry_.paths())
      if (p.compare(0, prefix.size(), prefix) == 0) xml += "  <node name=\"" + p.substr(prefix.size()) + "\"/>\n";
  }
  xml += "</node>\n";
  return sd_bus_reply_method_return(m, "s", xml.c_str());
}

}  // namespace varnik::platform::automation
