// An automation object and what it sees of its server. The object's logic runs on its
// apartment; it reaches clients only through its host, which the bus server provides and a
// test replaces with a recording host, so that members are tested in-process.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/member_table.hpp"

namespace varnik::platform::automation {

class ObjectHost {
 public:
  virtual ~ObjectHost() = default;
  // Sends an event to the object's sinks, before the reply of the member that raised it.
  virtual void fireEvent(const Event& event, std::vector<Value> args) = 0;
  // True when at least one sink is advised: an object may skip building event arguments
  // that nobody would receive.
  virtual bool hasSinks() const { return true; }
  // Ends the object at once, whatever references remain (after the running member returns).
  virtual void destroyInstance() = 0;
  // Registers the object as the active object of its class (no reference is held); 0 when it
  // cannot. revokeActiveObject takes the cookie back.
  virtual std::uint32_t registerActiveObject() = 0;
  virtual void revokeActiveObject(std::uint32_t cookie) = 0;
};

class AutomationObject {
 public:
  virtual ~AutomationObject() = default;
  AutomationObject(const AutomationObject&) = delete;
  AutomationObject& operator=(const AutomationObject&) = delete;

  virtual const Interface& dispatchInterface() const = 0;
  virtual const EventInterface* eventInterface() const { return nullptr; }
  // The one precondition of the queued members, checked on the apartment before each runs:
  // while it is false a queued member does not run and answers with its row's fallback.
  virtual bool membersReady() const { return true; }

  // How many sinks may be advised at once, and how many of them an event reaches; read on the
  // bus thread, so kept atomic.
  std::size_t sinkLimit() const { return sinkLimit_.load(); }
  void setSinkLimit(std::size_t n) { sinkLimit_.store(n); }
  static constexpr std::size_t kSinksPerEvent = 99;

  // The object is ending (its last reference went, or the server stops): whatever it runs
  // should end at its next wait, row or attempt, and calls still queued should not start long
  // work. Runs on the bus thread while a member may be running on the apartment, so it may
  // touch atomic state only; the object is destroyed on its apartment afterwards.
  virtual void cancelRunning() noexcept {}

  ObjectHost& host() const { return *host_; }

  // Told after a member whose text result or out text held U+0000, which the bus cannot
  // carry: the text has been cut there and the member's result stands; `code` is the
  // interface's cutTextResult. An object with an error event tells its client through it.
  virtual void textCut(std::int32_t code) { (void)code; }

 protected:
  explicit AutomationObject(ObjectHost& host) : host_(&host) {}
  // Fires an event of the object's event interface by name with its arguments in order.
  void fire(std::string_view eventName, std::vector<Value> args);

 private:
  ObjectHost* host_;
  std::atomic<std::size_t> sinkLimit_{1};
};

// What one call of a member returned: the result (if the member has one) and every out and
// in/out parameter, in order; `cutText` is set when a text held U+0000 and was cut there.
struct CallOutcome {
  std::vector<Value> reply;
  bool cutText = false;
};

// Runs a member with its in and in/out arguments (in order, as the bus carries them) on the
// calling thread and gathers its reply. A queued member of an object whose membersReady()
// is false does not run: its result is the row's fallback, its out parameters are zero
// values and its in/out parameters come back as given. A text result or out text holding
// U+0000 is cut at that character and the object's textCut is told with the interface's
// cutTextResult; the member's result stands, so a command the device executed never looks
// failed. Exceptions of the member pass to the caller.
CallOutcome invokeMember(AutomationObject& object, const Member& member, std::vector<Value> inArgs);

}  // namespace varnik::platform::automation
