// The objects the server has made, by id and by path; what each client holds of them
// (references and event sinks); the table of active objects that GetActiveObject reads; and
// the tracking of clients, so that one that leaves the bus releases what it held. An object
// ends through here: unreachable at once, what it runs is asked to stop, its queued calls
// still run, then it is destroyed on its apartment and, once the apartment has ended, its
// entry goes. Bus thread only, except where said.
#pragma once

#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/apartment.hpp"
#include "platform/automation/bus_handles.hpp"
#include "platform/automation/bus_loop.hpp"
#include "platform/automation/bus_server.hpp"

namespace varnik::platform::automation {

class ObjectRegistry {
 public:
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
    std::unique_ptr<ObjectHost> host;          // what the object sees of the server
    std::unique_ptr<AutomationObject> object;  // made and destroyed on the apartment
    std::unique_ptr<Apartment> apartment;
    std::map<std::string, int> refs;  // per client
    std::vector<Sink> sinks;
    std::atomic<std::size_t> sinkCount{0};  // sinks.size(), for the host on the apartment
    std::uint32_t nextCookie = 1;
    bool registered = false;  // reachable on its path

    void setSinks(std::vector<Sink> s);
  };

  // `lastEnded`: called when the last entry has gone.
  ObjectRegistry(BusLoop& loop, std::function<void()> lastEnded);
  ObjectRegistry(const ObjectRegistry&) = delete;
  ObjectRegistry& operator=(const ObjectRegistry&) = delete;

  // A new entry of the class, with its path and apartment; not reachable yet.
  Entry& add(const ClassFactory& factory);
  // Makes the entry reachable on its path; `client` holds its one reference.
  void publish(Entry& entry, const std::string& client);
  // The reachable entry on a path, or by id; nullptr when none.
  Entry* at(const char* path);
  Entry* reachable(std::uint64_t id);
  // Any entry by id, reachable or not (still being made, or ending).
  Entry* find(std::uint64_t id);
  bool madeAny() const { return nextId_ != 1; }
  bool empty() const { return entries_.empty(); }
  // The reachable paths, in order.
  const std::map<std::string, std::uint64_t, std::less<>>& paths() const { return byPath_; }

  void addRef(Entry& entry, const std::string& client);
  // Gives back one of the client's references; false when it holds none. The caller ends the
  // object once no reference remains (after its reply).
  bool release(Entry& entry, const std::string& client);
  // A new sink of the client; 0 when the object admits no further one.
  std::uint32_t advise(Entry& entry, const std::string& client);
  // False when the client has no sink of that cookie.
  bool unadvise(Entry& entry, std::uint32_t cookie, const std::string& client);

  // Ends a reachable object (nothing when it is not).
  void end(std::uint64_t id);
  // Queues the destruction of an entry's object behind its calls; the entry goes once the
  // apartment has ended.
  void retire(Entry& entry);
  // Ends every object; from now on closing() holds.
  void closeAll();
  bool closing() const { return closing_; }

  // The table of active objects, in registration order. The cookie comes from any thread.
  std::uint32_t newActiveCookie() { return nextActiveCookie_.fetch_add(1); }
  void registerActive(std::uint64_t id, std::uint32_t cookie);
  void revokeActive(std::uint32_t cookie) { active_.erase(cookie); }
  // The first reachable active object of the class; nullptr when none.
  Entry* active(const Coclass* coclass);

  // Gives back the client tracks (before the connection closes).
  void clearTracks() { clients_.clear(); }

 private:
  void track(const std::string& client);
  static int onClientGone(sd_bus_track* track, void* userdata);
  void releaseClient(const std::string& client);
  void ended(std::uint64_t id);

  BusLoop& loop_;
  std::function<void()> lastEnded_;
  std::map<std::uint64_t, std::unique_ptr<Entry>> entries_;
  std::map<std::string, std::uint64_t, std::less<>> byPath_;
  std::map<std::string, TrackHandle> clients_;
  std::map<std::uint32_t, std::uint64_t> active_;  // cookie -> object
  std::map<std::string, int> instanceCounts_;      // per coclass, for the paths
  std::uint64_t nextId_ = 1;
  bool closing_ = false;
  std::atomic<std::uint32_t> nextActiveCookie_{1};
};

}  // namespace varnik::platform::automation
