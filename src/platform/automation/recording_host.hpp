// A host that records what an object sends to its clients, for testing an object's members
// in-process without a bus: events with their arguments, and requests to end the object. It
// says that a sink is advised unless a test says otherwise (setHasSinks), and records every
// event fired all the same, so that a test sees what an object fires for nobody.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/automation/object.hpp"

namespace varnik::platform::automation {

class RecordingHost final : public ObjectHost {
 public:
  struct Fired {
    std::string event;
    std::vector<Value> args;
  };

  void fireEvent(const Event& event, std::vector<Value> args) override {
    std::lock_guard lock(mutex_);
    fired_.push_back({event.name, std::move(args)});
  }
  bool hasSinks() const override { return hasSinks_.load(); }
  void setHasSinks(bool on) { hasSinks_.store(on); }
  void destroyInstance() override {
    std::lock_guard lock(mutex_);
    ++destroyRequests_;
  }
  std::uint32_t registerActiveObject() override {
    std::lock_guard lock(mutex_);
    return ++activeRegistrations_;
  }
  void revokeActiveObject(std::uint32_t) override {
    std::lock_guard lock(mutex_);
    --activeRegistrations_;
  }

  std::vector<Fired> fired() const {
    std::lock_guard lock(mutex_);
    return fired_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    fired_.clear();
  }
  int destroyRequests() const {
    std::lock_guard lock(mutex_);
    return destroyRequests_;
  }
  std::uint32_t activeRegistrations() const {
    std::lock_guard lock(mutex_);
    return activeRegistrations_;
  }

 private:
  mutable std::mutex mutex_;
  std::atomic<bool> hasSinks_{true};
  std::vector<Fired> fired_;
  int destroyRequests_ = 0;
  std::uint32_t activeRegistrations_ = 0;
};

// Calls a member of an object by its bus name with the bus's in-arguments.
inline CallOutcome call(AutomationObject& object, const std::string& busMember, const std::vector<Value>& in = {}) {
  const Member* m = object.dispatchInterface().find(busMember);
  if (m == nullptr) throw std::logic_error("no member " + busMember);
  return invokeMember(object, *m, in);
}

}  // namespace varnik::platform::automation
