/*
 * Keeps the server's objects from creation to destruction. add() makes an entry that is not yet
 * reachable, publish() puts it on its path with a first reference, and end() hides it again and
 * hands it to retire(), whose apartment task destroys the object and posts ended() back to the bus
 * loop, where the entry is freed. Calls that give a client a reference or a sink also track that
 * client, so its departure comes back through onClientGone() and releaseClient().
 */
#include "platform/automation/object_registry.hpp"

#include <string_view>

namespace varnik::platform::automation {

// The vector belongs to the bus thread, while the apartment reads just the count. Replacing the
// sinks only through here keeps the two in step.
void ObjectRegistry::Entry::setSinks(std::vector<Sink> s) {
  sinks = std::move(s);
  sinkCount.store(sinks.size());
}

ObjectRegistry::ObjectRegistry(BusLoop& loop, std::function<void()> lastEnded)
    : loop_(loop), lastEnded_(std::move(lastEnded)) {}

ObjectRegistry::Entry& ObjectRegistry::add(const ClassFactory& factory) {
  auto owned = std::make_unique<Entry>();
  Entry& entry = *owned;
  entry.id = nextId_++;
  entry.factory = &factory;
  const std::string& name = factory.coclass->name;
  // The count per class only grows, so a path is not reused after its object has ended: the first
  // two objects of a class Foo get /org/varnik/Foo/1 and /org/varnik/Foo/2.
  entry.path = "/org/varnik/" + name + "/" + std::to_string(++instanceCounts_[name]);
  entry.apartment = std::make_unique<Apartment>();
  entries_[entry.id] = std::move(owned);
  return entry;
}

void ObjectRegistry::publish(Entry& entry, const std::string& client) {
  entry.registered = true;
  byPath_[entry.path] = entry.id;
  entry.refs[client] = 1;
  track(client);
}

ObjectRegistry::Entry* ObjectRegistry::at(const char* path) {
  auto it = byPath_.find(std::string_view(path != nullptr ? path : ""));
  return it != byPath_.end() ? reachable(it->second) : nullptr;
}

ObjectRegistry::Entry* ObjectRegistry::reachable(std::uint64_t id) {
  Entry* entry = find(id);
  return entry != nullptr && entry->registered ? entry : nullptr;
}

ObjectRegistry::Entry* ObjectRegistry::find(std::uint64_t id) {
  auto it = entries_.find(id);
  return it != entries_.end() ? it->second.get() : nullptr;
}

void ObjectRegistry::addRef(Entry& entry, const std::string& client) {
  ++entry.refs[client];
  track(client);
}

bool ObjectRegistry::release(Entry& entry, const std::string& client) {
  auto it = entry.refs.find(client);
  if (it == entry.refs.end()) return false;
  // A client that reaches zero leaves the map, so an empty refs means that no client holds the
  // object.
  if (--it->second == 0) entry.refs.erase(it);
  return true;
}

std::uint32_t ObjectRegistry::advise(Entry& entry, const std::string& client) {
  if (entry.sinks.size() >= entry.object->sinkLimit()) return 0;
  // Cookies start at 1, which leaves 0 free to mean refusal.
  const std::uint32_t cookie = entry.nextCookie++;
  std::vector<Sink> sinks = entry.sinks;
  sinks.push_back({cookie, client});
  entry.setSinks(std::move(sinks));
  track(client);
  return cookie;
}

bool ObjectRegistry::unadvise(Entry& entry, std::uint32_t cookie, const std::string& client) {
  std::vector<Sink> sinks = entry.sinks;
  if (std::erase_if(sinks, [&](const Sink& s) { return s.cookie == cookie && s.client == client; }) == 0) return false;
  entry.setSinks(std::move(sinks));
  return true;
}

void ObjectRegistry::track(const std::string& client) {
  if (clients_.count(client) != 0 || loop_.bus() == nullptr) return;
  TrackHandle track;
  if (sd_bus_track_new(loop_.bus(), track.out(), &ObjectRegistry::onClientGone, this) < 0) return;
  // A track that cannot take the name is dropped here and not stored, so the client's next
  // reference or sink tries again.
  if (sd_bus_track_add_name(track.get(), client.c_str()) < 0) return;
  clients_.emplace(client, std::move(track));
}

int ObjectRegistry::onClientGone(sd_bus_track* track, void* userdata) {
  auto* self = static_cast<ObjectRegistry*>(userdata);
  for (auto& [name, t] : self->clients_) {
    if (t.get() != track) continue;
    // Released after this handler has returned.
    self->loop_.post([self, name = name](sd_bus*) { self->releaseClient(name); });
    break;
  }
  return 1;  // handled: not called again while the track stays empty
}

// A client left the bus: what it held is released and its sinks are removed.
void ObjectRegistry::releaseClient(const std::string& client) {
  clients_.erase(client);
  std::vector<std::uint64_t> ids;
  // Only ids are kept for the loop, and each is looked up again, because end() changes the
  // registry's tables.
  for (auto& [id, e] : entries_) ids.push_back(id);
  for (std::uint64_t id : ids) {
    Entry* entry = reachable(id);
    if (entry == nullptr) continue;
    std::vector<Sink> sinks = entry->sinks;
    std::erase_if(sinks, [&](const Sink& s) { return s.client == client; });
    entry->setSinks(std::move(sinks));
    if (entry->refs.erase(client) != 0 && entry->refs.empty()) end(id);
  }
}

// Comes while the object is still being made (its Initialize registers it), so before it is
// reachable; GetActiveObject only returns reachable objects.
void ObjectRegistry::registerActive(std::uint64_t id, std::uint32_t cookie) {
  if (entries_.count(id) != 0) active_[cookie] = id;
}

ObjectRegistry::Entry* ObjectRegistry::active(const Coclass* coclass) {
  for (const auto& [cookie, id] : active_) {
    // The map is ordered by cookie, so among several objects of the class the one with the lowest
    // cookie is returned.
    Entry* entry = reachable(id);
    if (coclass != nullptr && entry != nullptr && entry->factory->coclass == coclass) return entry;
  }
  return nullptr;
}

void ObjectRegistry::end(std::uint64_t id) {
  Entry* entry = reachable(id);
  if (entry == nullptr) return;
  // Cleared first: a second end() of this id then stops at reachable(), and the object is retired
  // once.
  entry->registered = false;
  byPath_.erase(entry->path);
  std::erase_if(active_, [&](const auto& a) { return a.second == id; });
  entry->refs.clear();
  entry->setSinks({});
  if (entry->object) entry->object->cancelRunning();
  retire(*entry);
}

void ObjectRegistry::retire(Entry& entry) {
  entry.apartment->finish([this, e = &entry] {
    e->object.reset();
    loop_.post([this, id = e->id](sd_bus*) { ended(id); });
  });
}

void ObjectRegistry::ended(std::uint64_t id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  it->second->apartment->join();
  entries_.erase(it);
  // Clears registrations that end() did not, such as those of an object retired without having
  // been published.
  std::erase_if(active_, [&](const auto& a) { return a.second == id; });
  if (entries_.empty() && lastEnded_) lastEnded_();
}

void ObjectRegistry::closeAll() {
  closing_ = true;
  std::vector<std::uint64_t> ids;
  // With no entries nothing is ended and lastEnded_ is not called from here, so a caller that
  // waits for it has to look at empty() as well.
  for (auto& [id, e] : entries_) ids.push_back(id);
  for (std::uint64_t id : ids) end(id);
}

}  // namespace varnik::platform::automation
