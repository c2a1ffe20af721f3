// The class factories the server registers: one line per automation class.
#pragma once

#include <vector>

#include "platform/automation/bus_server.hpp"

namespace varnik::server {

std::vector<platform::automation::ClassFactory> classFactories();

}  // namespace varnik::server
