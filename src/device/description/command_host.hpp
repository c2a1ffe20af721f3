// What the command table and the device information need of the device component that owns
// them: its utility and error components, the packet format in force, the exchange of one
// command, and its answer-field and delimiter lists. The device component implements this
// interface; a command item or a device-information object whose owner does not implement
// it refuses to run.
//
// The first two members have the same signatures as in IConnectorOwner, so one override in
// the device component serves both interfaces.
#pragma once

#include <cstdint>
#include <string>

#include "device/description/low_level.hpp"

namespace varnik::common {
class TErrContainer;
class TFDMisc;
}  // namespace varnik::common

namespace varnik::platform {
class StringList;
}

namespace varnik::device {

class IDeviceCommandHost {
 public:
  virtual ~IDeviceCommandHost() = default;

  // The container that carries the last result code; without one nothing runs.
  virtual common::TErrContainer* errContainer() const = 0;
  // The utility component; the delimiter split of an answer needs one.
  virtual common::TFDMisc* Misc() const = 0;
  // ProtocolType of the description's low level.
  virtual TPacketFormat hostPacketFormat() const = 0;

  // Sends command `CommandValue` with `inputText` as data and gives back the answer text;
  // also splits the answer into answerFields() at the delimiters held in delimiters() and
  // sets the last result code.
  virtual bool customCommand(std::uint16_t CommandValue, const std::u16string& inputText,
                             std::u16string& outputText) = 0;
  // Adds the packet format's default delimiter ("," or TAB) to delimiters() unless it is
  // there already.
  virtual bool add_DefaultDelimiters() = 0;
  // The answer fields of the last command and the delimiters they are split at.
  virtual platform::StringList& hostAnswerFields() = 0;
  virtual platform::StringList& hostDelimiters() = 0;

  // The open-on-command-only mode of the connection.
  virtual bool ocoecModeOn() const = 0;
  virtual void set_ocoecModeOn(bool value) = 0;
};

}  // namespace varnik::device
