// A stand-in for the device link that the command table and the device information run
// through: it answers each command with the next scripted reply, splits the answer at the
// delimiters in force as the device component does, and records what was sent.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "common/errors/err_container.hpp"
#include "common/utility/fd_misc.hpp"
#include "device/description/command_host.hpp"
#include "device/description/device_dependent.hpp"
#include "platform/component.hpp"
#include "platform/string_list.hpp"

namespace varnik::device::testing {

struct Reply {
  std::u16string answer;
  bool ok = true;
  std::int32_t code = 0;
};

struct Sent {
  std::uint16_t command;
  std::u16string input;
  std::vector<std::u16string> delimiters;  // in force while the command ran
  bool ocoecMode;
};

class TestHost : public platform::Component, public IDeviceCommandHost {
 public:
  explicit TestHost(TPacketFormat format = TPacketFormat::protocol_Type1)
      : errors_(new common::TErrContainer(this)), misc_(new common::TFDMisc(this)), dd(this) {
    dd.LowLevel().set_ProtocolType(format);
  }

  common::TErrContainer* errContainer() const override { return errors_; }
  common::TFDMisc* Misc() const override { return withMisc ? misc_ : nullptr; }
  TPacketFormat hostPacketFormat() const override { return dd.LowLevel().ProtocolType(); }

  bool customCommand(std::uint16_t CommandValue, const std::u16string& inputText,
                     std::u16string& outputText) override {
    sent.push_back({CommandValue, inputText, delimiters.items(), ocoec});
    Reply reply;
    if (!replies.empty()) {
      reply = replies.front();
      replies.pop_front();
    }
    outputText = reply.answer;
    common::TFDMisc::fillAnswerList(outputText, &delimiters, &fields);
    errors_->store_LastErrorCode(reply.code);
    return reply.ok;
  }
  bool add_DefaultDelimiters() override {
    const std::u16string d = hostPacketFormat() == TPacketFormat::protocol_Type2 ? u"\t" : u",";
    if (!delimiters.contains(d)) delimiters.Add(d);
    return true;
  }
  platform::StringList& hostAnswerFields() override { return fields; }
  platform::StringList& hostDelimiters() override { return delimiters; }
  bool ocoecModeOn() const override { return ocoec; }
  void set_ocoecModeOn(bool value) override { ocoec = value; }

  std::int32_t code() const { return errors_->LastErrorCode(); }

  std::deque<Reply> replies;
  std::vector<Sent> sent;
  platform::StringList fields;
  platform::StringList delimiters;
  bool ocoec = false;
  bool withMisc = true;

 private:
  common::TErrContainer* errors_;  // owned as components
  common::TFDMisc* misc_;

 public:
  TDeviceDependent dd;
};

}  // namespace varnik::device::testing
