#include "platform/automation/object.hpp"

#include <stdexcept>

namespace varnik::platform::automation {

void AutomationObject::fire(std::string_view eventName, std::vector<Value> args) {
  const EventInterface* events = eventInterface();
  const Event* event = events != nullptr ? events->find(eventName) : nullptr;
  if (event == nullptr) throw std::logic_error("no such event: " + std::string(eventName));
  host_->fireEvent(*event, std::move(args));
}

namespace {

// Cuts a text at its first U+0000; true when it did.
bool cutAtNul(Value& v) {
  auto* text = std::get_if<std::u16string>(&v);
  if (text == nullptr) return false;
  const std::size_t nul = text->find(u'\0');
  if (nul == std::u16string::npos) return false;
  text->resize(nul);
  return true;
}

}  // namespace

CallOutcome invokeMember(AutomationObject& object, const Member& member, std::vector<Value> inArgs) {
  Invocation inv;
  inv.params.reserve(member.params.size());
  std::size_t next = 0;
  for (const Param& p : member.params) {
    if (p.dir == Direction::Out || next >= inArgs.size())
      inv.params.push_back(zeroOf(p.type));
    else
      inv.params.push_back(std::move(inArgs[next++]));
  }
  // An immediate member runs on the bus thread, where the object's own state must not be
  // read: the precondition is the apartment's.
  if (member.dispatch == Dispatch::Immediate || object.membersReady())
    member.handler(object, inv);
  else
    inv.result = member.fallback;

  CallOutcome out;
  out.reply.reserve(member.params.size() + 1);
  if (member.result) out.reply.push_back(inv.result ? *inv.result : zeroOf(*member.result));
  for (std::size_t i = 0; i < member.params.size(); ++i)
    if (member.params[i].dir != Direction::In) out.reply.push_back(std::move(inv.params[i]));
  for (Value& v : out.reply) out.cutText = cutAtNul(v) || out.cutText;
  if (out.cutText) object.textCut(object.dispatchInterface().cutTextResult);
  return out;
}

}  // namespace varnik::platform::automation
