// The automation layer over a real private bus, with the server in this process and a probe
// class whose members drive real device components against simulators over loopback TCP:
// the class factory, calls in order on an object's apartment, two objects working at the same
// time, an immediate member reaching a busy object, events sent to the advised sink only and
// before the member's reply, texts cut at U+0000, and the end after the last release or when
// a client leaves without releasing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "support/bus_rig.hpp"
#include "common/errors/err_container.hpp"
#include "common/utility/fd_misc.hpp"
#include "device/core/fiscal_device.hpp"
#include "platform/automation/bus_server.hpp"
#include "simulator/simulator.hpp"

namespace varnik::platform::automation {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::BusClient;
using testing::PrivateBus;

// The object behind the bus in these tests, with a fiscal device, an error container and a call
// record of its own. Queued members share order_ and threads_ without a lock, which relies on the
// apartment running them one after another on one thread. The flags ending_ and cancelled_ are
// atomic because they are set while another member may be running.
class Probe : public AutomationObject {
 public:
  explicit Probe(ObjectHost& host) : AutomationObject(host) {
    dev_.set_errContainer(&errors_);
    dev_.set_Misc(&misc_);
    dev_.lowLevel().set_ProtocolType(device::TPacketFormat::protocol_Type2);
    dev_.add_DefaultDelimiters();
    // The event test runs into this limit: two sinks are accepted and a third is refused.
    setSinkLimit(2);
  }
  static const Interface& table();
  static const EventInterface& events();
  const Interface& dispatchInterface() const override { return table(); }
  const EventInterface* eventInterface() const override { return &events(); }

  std::int32_t connect(std::int32_t port) {
    dev_.set_CommunicationType(device::TCommunicationType::ct_TCPIP);
    dev_.TCPIP().set_port(static_cast<std::uint16_t>(port));
    dev_.TCPIP().set_exitByTimeValue(3000);
    return dev_.TCPIP().openConnection();
  }
  std::int32_t command(std::int32_t cmd, const std::u16string& input, std::u16string& output) {
    // The event is fired before the device is asked, so it is under way before a reply can exist.
    // The test of events before the reply rests on this order.
    fire("Sent", {cmd});
    // Success gives 0; a failed command gives the code left in the error container that the
    // constructor handed to the device.
    return dev_.customCommand(static_cast<std::uint16_t>(cmd), input, output) ? 0 : errors_.LastErrorCode();
  }
  // The calls' order and thread as the apartment ran them.
  std::int32_t record(std::int32_t n) {
    // The pause lets calls sent together pile up, so that a wrong order or a second thread would
    // have a chance to show.
    std::this_thread::sleep_for(2ms);
    order_.push_back(n);
    threads_[std::this_thread::get_id()] = true;
    // The count after adding, so the first call on a fresh object returns 1 and the twentieth 20.
    return static_cast<std::int32_t>(order_.size());
  }
  std::u16string orderText() {
    std::u16string s;
    for (int n : order_) s += static_cast<char16_t>(u'a' + n);
    // Numbers become letters from a on, so 0, 1, 2 read "abc". A "!" at the end means that the
    // calls ran on more than one thread, or that record() has not run yet.
    return s + (threads_.size() == 1 ? u"" : u"!");
  }
  // Runs until the object is asked to end or the time is up; 1 when it was asked.
  std::int32_t spin(std::int32_t ms) {
    // The time limit is a backstop. The flag is looked at about every 5 ms, so a call of half a
    // minute ends soon after cancelRunning(). The flag is never cleared: a later spin on the same
    // object would return 1 at once.
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!ending_.load() && Clock::now() < until) std::this_thread::sleep_for(5ms);
    return ending_.load() ? 1 : 0;
  }
  // Has to work while spin() still occupies the apartment, so it sets a flag and neither waits nor
  // throws.
  void cancelRunning() noexcept override { ending_ = true; }
  // Ends the object from inside one of its own calls; the caller still gets a good reply to it.
  void destroy() { host().destroyInstance(); }
  bool sinks() { return host().hasSinks(); }
  std::int32_t sleepMs(std::int32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return cancelled_.load() ? 1 : 0;
  }
  // Bound as an immediate member, so it can come in during a queued call and touches nothing but
  // the atomic flag.
  void cancel() { cancelled_ = true; }
  std::int32_t withNul(Out<std::u16string>& out) {
    // The length of 5 is what keeps the zero and the two letters after it. Without it the string
    // would end at "ab" and there would be nothing to cut.
    out.value = std::u16string(u"ab\0cd", 5);
    return 7;
  }
  // Keeps the code so that a client can fetch it with the cutCode member in a later call.
  void textCut(std::int32_t code) override { cutCode_ = code; }
  std::int32_t cutCode() { return cutCode_; }

 private:
  // This and misc_ stand before dev_, which is given their addresses. Members are destroyed in
  // reverse order, so both still exist while dev_ goes.
  common::TErrContainer errors_;
  common::TFDMisc misc_;
  device::TFiscalDevice dev_;
  std::atomic<bool> ending_{false};
  std::vector<int> order_;
  std::map<std::thread::id, bool> threads_;
  std::atomic<bool> cancelled_{false};
  std::int32_t cutCode_ = 0;
};

// Ties each member function to its bus name, dispatch identifier and argument names. The
// identifiers are free of the row order: spin has 11 and stands before sleepMs with 5. The cancel
// row alone asks for immediate dispatch, so the others wait their turn on the object's apartment.
// The static keeps the table at one address, which library() stores.
const Interface& Probe::table() {
  static const Interface t{"IProbe",
                           "{00000000-0000-0000-0000-000000000001}",
                           {
                               method<&Probe::connect>("connect", 1, {"port"}),
                               method<&Probe::command>("command", 2, {"cmd", "input", "output"}),
                               method<&Probe::record>("record", 3, {"n"}),
                               method<&Probe::orderText>("orderText", 4),
                               method<&Probe::spin>("spin", 11, {"ms"}),
                               method<&Probe::destroy>("destroy", 12),
                               method<&Probe::sinks>("sinks", 13),
                               method<&Probe::sleepMs>("sleepMs", 5, {"ms"}),
                               method<&Probe::cancel>("cancel", 6, {}, Dispatch::Immediate),
                               method<&Probe::withNul>("withNul", 7, {"out"}),
                               method<&Probe::cutCode>("cutCode", 8),
                           }};
  return t;
}

// The name and the single Int32 argument have to agree with what command() passes to fire().
const EventInterface& Probe::events() {
  static const EventInterface e{"IProbeEvents",
                                "{00000000-0000-0000-0000-000000000002}",
                                {{"Sent", 1, {Param{"cmd", VarType::Int32, Direction::In, {}}}}}};
  return e;
}

// Built on first use and shared by all servers the tests start. It holds addresses of the static
// tables above, so they stay good from one server to the next.
const TypeLibrary& library() {
  static const TypeLibrary lib = [] {
    TypeLibrary l;
    l.name = "Probe";
    l.guid = "{00000000-0000-0000-0000-000000000003}";
    l.interfaces = {&Probe::table()};
    l.eventInterfaces = {&Probe::events()};
    l.coclasses = {Coclass{"Probe", "{00000000-0000-0000-0000-000000000004}", &Probe::table(), &Probe::events()}};
    return l;
  }();
  return lib;
}

// The bus name of the probe's interface is the name in table() behind the prefix "org.varnik.".
constexpr const char* kIface = "org.varnik.IProbe";

// Gives each test a bus of its own. The server starts when the test calls start(), since some
// tests need it to end after the last release. The bus is declared first and so outlives the
// server.
class BusServerTest : public ::testing::Test {
 protected:
  // start() passes no bus address to the server, so the environment has to name the private bus
  // before that. The last argument, 1, replaces the address of a session bus already set there.
  void SetUp() override { ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1); }
  // Every message the server held went back on its bus thread.
  void TearDown() override {
    // The server has to be gone before the counter is read, or messages it still held would escape
    // the check.
    server.reset();
    EXPECT_EQ(BusServer::messagesReleasedOffBusThread(), 0u);
  }
  void start(bool exitAfterLastRelease = false) {
    // The factory is tied to its class by the address of the coclass row, so it has to point into
    // library() and not at a copy.
    std::vector<ClassFactory> factories{
        {&library().coclasses[0], [](ObjectHost& h) { return std::make_unique<Probe>(h); }}};
    server = std::make_unique<BusServer>(library(), std::move(factories),
                                         BusServer::Options{kBusName, exitAfterLastRelease, nullptr});
    server->start();
  }
  std::string create(BusClient& client, const char* name = "Probe", std::string* error = nullptr) {
    return client.createInstance(name, error);
  }
  // Sends one int and returns the int of the reply. A call to an object that is gone yields -999,
  // a value record() does not return.
  std::int32_t callInt(BusClient& c, const std::string& path, const char* member, std::int32_t arg) {
    return c.callInt(kBusName, path.c_str(), kIface, member,
                     [&](sd_bus_message* m) { sd_bus_message_append(m, "i", arg); });
  }

  PrivateBus bus;
  std::unique_ptr<BusServer> server;
};

// An asynchronous call whose reply time is kept.
struct Pending {
  // The pending call holds a plain pointer to this structure as its user data. A Pending must
  // therefore not move while its call is open, which is why the tests give their vectors the full
  // size up front.
  SlotHandle slot;
  bool done = false;
  std::string error;
  std::string text;
  std::int32_t result = 0;
  Clock::time_point at;
  static int onReply(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* p = static_cast<Pending*>(userdata);
    p->done = true;
    p->at = Clock::now();
    // An error reply carries no int result, so its name is kept and result stays 0.
    if (const sd_bus_error* e = sd_bus_message_get_error(m))
      p->error = e->name;
    else
      sd_bus_message_read(m, "i", &p->result);
    // Takes whatever text comes next: the output after the int of command, or the message of an
    // error. If the reply starts with a text, the failed read of an int leaves it in place for
    // this one.
    const char* s = nullptr;
    if (sd_bus_message_read(m, "s", &s) > 0) p->text = s;
    return 1;
  }
};

TEST_F(BusServerTest, FactoryMakesDistinctObjectsAndRefusesUnknownClasses) {
  start();
  BusClient a(bus.address()), b(bus.address());
  const std::string first = create(a), second = create(b),
                    byClsid = create(a, "{00000000-0000-0000-0000-000000000004}");
  // The numbers count on across clients and across both ways to name the class, so no two objects
  // share a path.
  EXPECT_EQ(first, "/org/varnik/Probe/1");
  EXPECT_EQ(second, "/org/varnik/Probe/2");
  EXPECT_EQ(byClsid, "/org/varnik/Probe/3");
  std::string error;
  EXPECT_EQ(create(a, "Nothing", &error), "");
  EXPECT_EQ(error, "org.varnik.Error.ClassNotRegistered");
  // Release counts per client: b holds no reference to the first object.
  EXPECT_FALSE(a.callOk(kBusName, second.c_str(), "org.varnik.Object", "Release", nullptr, &error));
  EXPECT_EQ(error, "org.varnik.Error.NotHeld");
  // The creating client's one reference goes here, and the object with it.
  ASSERT_TRUE(a.callOk(kBusName, first.c_str(), "org.varnik.Object", "Release"));
  EXPECT_EQ(callInt(a, first, "record", 1), -999);  // gone
}

TEST_F(BusServerTest, CallsIntoOneObjectRunInOrderOnOneThread) {
  start();
  BusClient client(bus.address());
  const std::string path = create(client);
  constexpr int kCalls = 20;
  std::vector<Pending> pending(kCalls);
  for (int i = 0; i < kCalls; ++i)
    sd_bus_call_method_async(client.bus(), pending[i].slot.out(), kBusName, path.c_str(), kIface, "record",
                             &Pending::onReply, &pending[i], "i", i);
  // Waiting for the last reply is enough if the calls run in order. A call still open at this
  // point would have result 0 and fail the check below.
  ASSERT_TRUE(client.processUntil([&] { return pending.back().done; }, 5s));
  for (int i = 0; i < kCalls; ++i) EXPECT_EQ(pending[i].result, i + 1) << i;
  MessageHandle r = client.call(kBusName, path.c_str(), kIface, "orderText");
  const char* text = nullptr;
  sd_bus_message_read(r.get(), "s", &text);
  // Twenty letters from a to t show the order, and no "!" behind them shows that one thread ran
  // all the calls.
  EXPECT_STREQ(text, "abcdefghijklmnopqrst");
}

// A slow answer of one device holds up neither the other object nor an immediate member.
TEST_F(BusServerTest, TwoObjectsWorkAtTheSameTimeAndImmediateMembersPassABusyOne) {
  start();
  sim::Simulator slowDevice(sim::Format::Type2), quickDevice(sim::Format::Type2);
  const int slowPort = slowDevice.listen_tcp(), quickPort = quickDevice.listen_tcp();
  // The delay of 1500 ms applies to command 0x31 on this one device, so the same command on the
  // other answers at once.
  slowDevice.set_persistent_fault(sim::Fault::delay(1500).for_command(0x31));
  BusClient client(bus.address());
  const std::string slow = create(client), quick = create(client);
  ASSERT_EQ(callInt(client, slow, "connect", slowPort), 0);
  ASSERT_EQ(callInt(client, quick, "connect", quickPort), 0);

  Pending slowCall, quickCall, cancel;
  const auto t0 = Clock::now();
  auto command = [&](const std::string& path, Pending& p) {
    sd_bus_call_method_async(client.bus(), p.slot.out(), kBusName, path.c_str(), kIface, "command", &Pending::onReply,
                             &p, "iss", 0x31, "x", "");
  };
  command(slow, slowCall);
  command(quick, quickCall);
  // Sent last, when the slow object already has a command to work on; a queued member would have
  // to wait for that.
  sd_bus_call_method_async(client.bus(), cancel.slot.out(), kBusName, slow.c_str(), kIface, "cancel", &Pending::onReply,
                           &cancel, "");
  ASSERT_TRUE(client.processUntil([&] { return slowCall.done && quickCall.done && cancel.done; }, 10s));
  EXPECT_EQ(slowCall.result, 0);
  EXPECT_EQ(quickCall.result, 0);
  // 1400 ms is the delay less some slack and proves that the slow call really waited. The other
  // two have to be back within 700 ms, less than half the delay, which they could not be if they
  // had queued behind it.
  EXPECT_GE(slowCall.at - t0, 1400ms);
  EXPECT_LT(quickCall.at - t0, 700ms);
  EXPECT_LT(cancel.at - t0, 700ms);
  EXPECT_TRUE(cancel.error.empty()) << cancel.error;
}

struct SignalLog {
  std::vector<std::string> seen;  // "Sent:<cmd>" and "reply"
  static int onSignal(sd_bus_message* m, void* userdata, sd_bus_error*) {
    std::int32_t cmd = 0;
    sd_bus_message_read(m, "i", &cmd);
    static_cast<SignalLog*>(userdata)->seen.push_back(std::string(sd_bus_message_get_member(m)) + ":" +
                                                      std::to_string(cmd));
    return 1;
  }
};

TEST_F(BusServerTest, EventsReachTheAdvisedSinkOnlyAndBeforeTheReply) {
  start();
  sim::Simulator device(sim::Format::Type2);
  const int port = device.listen_tcp();
  BusClient owner(bus.address()), other(bus.address());
  const std::string path = create(owner);
  ASSERT_EQ(callInt(owner, path, "connect", port), 0);

  SignalLog ownerLog, otherLog;
  SlotHandle ownerMatch, otherMatch;
  const std::string rule = "type='signal',interface='org.varnik.IProbeEvents'";
  sd_bus_add_match(owner.bus(), ownerMatch.out(), rule.c_str(), &SignalLog::onSignal, &ownerLog);
  // This client listens for the same signals but does not advise. Without eavesdropping the bus
  // gives it no signal addressed to another connection, so its log stays empty unless the server
  // broadcasts.
  sd_bus_add_match(other.bus(), otherMatch.out(), (rule + ",eavesdrop='false'").c_str(), &SignalLog::onSignal,
                   &otherLog);
  ASSERT_TRUE(owner.callOk(kBusName, path.c_str(), "org.varnik.Object", "Advise"));

  Pending call;
  sd_bus_call_method_async(owner.bus(), call.slot.out(), kBusName, path.c_str(), kIface, "command", &Pending::onReply,
                           &call, "iss", 0x21, "", "");
  ASSERT_TRUE(owner.processUntil(
      [&] {
        // Adds the reply's place to the same log once the call is done, behind the signals seen
        // until then. Had the reply come first, the log would hold "reply" alone. The size check
        // keeps a repeated run of this condition from adding it again.
        if (call.done && ownerLog.seen.size() < 2) ownerLog.seen.push_back("reply");
        return call.done;
      },
      5s));
  // 0x21 is 33 in decimal.
  EXPECT_EQ(ownerLog.seen, (std::vector<std::string>{"Sent:33", "reply"}));
  // The condition never holds, so this simply handles messages for 200 ms. Without it a stray
  // signal would lie unread and the empty log would prove nothing.
  other.processUntil([] { return false; }, 200ms);
  EXPECT_TRUE(otherLog.seen.empty());
  // The sink limit of the object holds.
  std::string error;
  // The limit counts the sinks of the object over all clients: the owner has one, this is the
  // second, and the owner's next one is too many.
  ASSERT_TRUE(other.callOk(kBusName, path.c_str(), "org.varnik.Object", "Advise"));
  EXPECT_FALSE(owner.callOk(kBusName, path.c_str(), "org.varnik.Object", "Advise", nullptr, &error));
  EXPECT_EQ(error, "org.varnik.Error.AdviseLimit");
}

// The bus cannot carry U+0000: the text is cut there, the member's result stands and the
// object is told the cut code.
TEST_F(BusServerTest, TextWithNulIsCutTheResultStandsAndTheObjectIsTold) {
  start();
  BusClient client(bus.address());
  const std::string path = create(client);
  auto cutCode = [&] { return client.callInt(kBusName, path.c_str(), kIface, "cutCode"); };
  // The code is 0 before the cut, so the -9 at the end must come from the call in between.
  EXPECT_EQ(cutCode(), 0);
  MessageHandle r = client.call(kBusName, path.c_str(), kIface, "withNul");
  ASSERT_TRUE(r);
  std::int32_t result = 0;
  const char* text = nullptr;
  // The member's return value comes first in the reply, and its out parameter follows.
  sd_bus_message_read(r.get(), "is", &result, &text);
  EXPECT_EQ(result, 7);
  EXPECT_STREQ(text, "ab");
  EXPECT_EQ(cutCode(), -9);
}

// Started for automation, the server ends when the last reference goes, also when a client
// leaves the bus without releasing.
TEST_F(BusServerTest, EndsAfterTheLastReleaseAndWhenAClientLeaves) {
  start(true);
  BusClient stays(bus.address());
  auto leaves = std::make_unique<BusClient>(bus.address());
  // One object per client: the first Release must leave the server running, and the departure of
  // the second client must end it.
  const std::string a = create(stays), b = create(*leaves);
  ASSERT_TRUE(stays.callOk(kBusName, a.c_str(), "org.varnik.Object", "Release"));
  EXPECT_EQ(callInt(*leaves, b, "record", 1), 1);  // the other object still serves
  leaves.reset();                                  // closes the connection without a Release
  std::atomic<bool> ended{false};
  // wait() has no time limit, so it gets a thread of its own while the test looks at the flag for
  // about two seconds, 100 times 20 ms. If the server does not end, shutdown() lets wait() return
  // so that the join cannot hang.
  std::thread waiter([&] {
    server->wait();
    ended = true;
  });
  for (int i = 0; i < 100 && !ended; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(ended);
  if (!ended) server->shutdown();
  waiter.join();
}

TEST_F(BusServerTest, IntrospectionAndTypeInfoShowDispatchIdentifiersAndGuids) {
  start();
  BusClient client(bus.address());
  const std::string path = create(client);
  MessageHandle r = client.call(kBusName, path.c_str(), "org.freedesktop.DBus.Introspectable", "Introspect");
  const char* xml = nullptr;
  sd_bus_message_read(r.get(), "s", &xml);
  // Copied at once, because xml points into the message held by r, which the next call replaces.
  const std::string introspection = xml;
  for (const char* part :
       {"<interface name=\"org.varnik.IProbe\">", "{00000000-0000-0000-0000-000000000001}", "<method name=\"command\">",
        "value=\"0x2\"", "org.varnik.Immediate", "<signal name=\"Sent\">", "<interface name=\"org.varnik.Object\">"})
    EXPECT_NE(introspection.find(part), std::string::npos) << part;
  r = client.call(kBusName, path.c_str(), "org.varnik.Object", "GetTypeInfo");
  sd_bus_message_read(r.get(), "s", &xml);
  const std::string typeInfo = xml;
  EXPECT_NE(typeInfo.find("<method name=\"command\" dispid=\"0x2\""), std::string::npos);
  // The parameter is a plain reference in command(), so it travels both ways, whereas the Out
  // wrapper of withNul only returns a text.
  EXPECT_NE(typeInfo.find("<param name=\"output\" type=\"s\" direction=\"inout\"/>"), std::string::npos);
  EXPECT_NE(typeInfo.find("<coclass name=\"Probe\" uuid=\"{00000000-0000-0000-0000-000000000004}\" default=\"IProbe\""),
            std::string::npos);
}

// A member that would run for half a minute ends as soon as its object ends: after its
// client's last Release, when its client leaves the bus, when the server stops and when the
// bus goes away (the last case, as it ends this test's bus).
TEST_F(BusServerTest, EndingAnObjectFirstCancelsWhatItRuns) {
  enum class End { Release, ClientLeaves, Shutdown, BusLost };
  for (const End end : {End::Release, End::ClientLeaves, End::Shutdown, End::BusLost}) {
    SCOPED_TRACE(static_cast<int>(end));
    // Ends the server of the round before, so that the next one can take the same bus name.
    server.reset();
    // The server ends with its last object only in the round where a client leaves, since wait()
    // there relies on it.
    start(end == End::ClientLeaves);
    auto client = std::make_unique<BusClient>(bus.address());
    const std::string path = create(*client);
    Pending spin;
    // 30 s is well beyond the 10 s allowed below, so a round passes only if the member is
    // cancelled.
    sd_bus_call_method_async(client->bus(), spin.slot.out(), kBusName, path.c_str(), kIface, "spin", &Pending::onReply,
                             &spin, "i", 30'000);
    client->processUntil([] { return false; }, 100ms);  // the member runs
    const auto t0 = Clock::now();
    switch (end) {
      case End::Release:
        ASSERT_TRUE(client->callOk(kBusName, path.c_str(), "org.varnik.Object", "Release"));
        ASSERT_TRUE(client->processUntil([&] { return spin.done; }, 10s));
        // 1 means that spin saw the request to end; 0 would mean that it ran out its time.
        EXPECT_EQ(spin.result, 1);
        break;
      case End::ClientLeaves:
        // The slot belongs to the client's connection, so it is given up before the connection
        // closes.
        spin.slot.reset();
        client.reset();
        server->wait();  // the server started for automation ends with its last object
        break;
      case End::Shutdown:
        server->shutdown();
        break;
      case End::BusLost:
        ::kill(bus.pid(), SIGKILL);
        // No exit after the last release was asked for in this round, so it is the loss of the bus
        // that makes wait() return.
        server->wait();
        break;
    }
    EXPECT_LT(Clock::now() - t0, 10s);
  }
}

// DestroyInstance belongs to the clients that hold the object; other members stay callable
// from any connection.
TEST_F(BusServerTest, DestroyInstanceFromAConnectionThatHoldsNoReferenceIsRefused) {
  start();
  BusClient owner(bus.address()), other(bus.address());
  const std::string path = create(owner);
  std::string error;
  EXPECT_FALSE(other.callOk(kBusName, path.c_str(), kIface, "destroy", nullptr, &error));
  EXPECT_EQ(error, "org.varnik.Error.NotHeld");
  // The counts 1 and then 2 show that the refused call left the object and its record alone, and
  // that both connections reach the same object.
  EXPECT_EQ(callInt(other, path, "record", 1), 1);
  EXPECT_EQ(callInt(owner, path, "record", 2), 2);
  ASSERT_TRUE(owner.callOk(kBusName, path.c_str(), kIface, "destroy"));
  EXPECT_FALSE(owner.callOk(kBusName, path.c_str(), kIface, "orderText", nullptr, &error));
  EXPECT_EQ(error, "org.freedesktop.DBus.Error.UnknownObject");
}

// Many calls into several objects at once, with the replies racing the apartments' ends of
// their calls: the fixture's end checks that no message was released off the bus thread.
TEST_F(BusServerTest, CallMessagesStayOnTheBusThread) {
  start();
  BusClient client(bus.address());
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) paths.push_back(create(client));
  constexpr int kCalls = 250;
  // One entry per call, 1000 in all, ordered by round and then by object: round 2 of object 3 is
  // entry 2 * 4 + 3 = 11.
  std::vector<Pending> pending(kCalls * paths.size());
  for (int i = 0; i < kCalls; ++i)
    for (std::size_t o = 0; o < paths.size(); ++o)
      sd_bus_call_method_async(client.bus(), pending[i * paths.size() + o].slot.out(), kBusName, paths[o].c_str(),
                               kIface, "orderText", &Pending::onReply, &pending[i * paths.size() + o], "");
  ASSERT_TRUE(client.processUntil(
      [&] { return std::all_of(pending.begin(), pending.end(), [](const Pending& p) { return p.done; }); }, 10s));
}

// An object learns whether anybody would receive its events.
TEST_F(BusServerTest, AnObjectSeesWhetherASinkIsAdvised) {
  start();
  BusClient client(bus.address());
  const std::string path = create(client);
  auto sinks = [&] {
    MessageHandle r = client.call(kBusName, path.c_str(), kIface, "sinks");
    // sd-bus stores a boolean as an int, so a bool would be too small here. The start value -1
    // tells a failed call from a true or false answer.
    int v = -1;
    if (r) sd_bus_message_read(r.get(), "b", &v);
    return v;
  };
  EXPECT_EQ(sinks(), 0);
  MessageHandle r = client.call(kBusName, path.c_str(), "org.varnik.Object", "Advise");
  // Unadvise names the sink by this cookie, so it has to be kept from the reply to Advise.
  std::uint32_t cookie = 0;
  sd_bus_message_read(r.get(), "u", &cookie);
  EXPECT_EQ(sinks(), 1);
  ASSERT_TRUE(client.callOk(kBusName, path.c_str(), "org.varnik.Object", "Unadvise",
                            [&](sd_bus_message* m) { sd_bus_message_append(m, "u", cookie); }));
  EXPECT_EQ(sinks(), 0);
}

// The server's own interfaces come from their rows: the introspection shows each member with
// its arguments, and a call with the wrong arguments is refused by the same rows.
TEST_F(BusServerTest, TheServersOwnInterfacesIntrospectAndCheckTheirArguments) {
  start();
  BusClient client(bus.address());
  MessageHandle r = client.call(kBusName, kFactoryPath, "org.freedesktop.DBus.Introspectable", "Introspect");
  const char* xml = nullptr;
  sd_bus_message_read(r.get(), "s", &xml);
  const std::string factory = xml != nullptr ? xml : "";
  EXPECT_NE(factory.find("<method name=\"CreateInstance\"><arg name=\"coclass\" type=\"s\" direction=\"in\"/>"
                         "<arg name=\"object\" type=\"o\" direction=\"out\"/></method>"),
            std::string::npos)
      << factory;
  EXPECT_NE(serverInterfacesXml().find("<method name=\"Unadvise\"><arg name=\"cookie\" type=\"u\" direction=\"in\"/>"),
            std::string::npos);
  std::string error;
  // No function to append arguments is given, so the call goes out empty where the row asks for
  // one text.
  EXPECT_FALSE(client.callOk(kBusName, kFactoryPath, "org.varnik.Server", "CreateInstance", nullptr, &error));
  EXPECT_EQ(error, "org.freedesktop.DBus.Error.InvalidArgs");
  const std::string path = create(client);
  EXPECT_FALSE(client.callOk(kBusName, path.c_str(), "org.varnik.Object", "Unadvise", nullptr, &error));
  EXPECT_EQ(error, "org.freedesktop.DBus.Error.InvalidArgs");
}

}  // namespace
}  // namespace varnik::platform::automation
