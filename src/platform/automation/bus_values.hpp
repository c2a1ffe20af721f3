// The automation layer's values in sd-bus messages: each Value is one basic D-Bus value of the
// type its VarType names (a text as UTF-8 's', Bool as 'b'). Used on the bus thread only.
#pragma once

#include <systemd/sd-bus.h>

#include <string>

#include "platform/automation/value.hpp"

namespace varnik::platform::automation {

// Reads the message's next value as `type`; the sd-bus result (negative on failure).
int readBusValue(sd_bus_message* m, VarType type, Value& out);
// Appends one value; the sd-bus result.
int appendBusValue(sd_bus_message* m, const Value& value);

// The message of one sd-bus step that failed with the (negative) result r.
std::string busFailure(const char* what, int r);

}  // namespace varnik::platform::automation
