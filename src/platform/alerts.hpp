// Message boxes of a server that has no one to press OK: the text goes to standard error
// (the journal, under a service manager) and the call returns at once. Tests capture it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace varnik::platform {

using AlertSink = std::function<void(std::u16string_view text)>;

void showAlert(std::u16string_view text);
// Replaces the sink (an empty function: back to standard error); returns the previous one.
AlertSink setAlertSink(AlertSink sink);

}  // namespace varnik::platform
