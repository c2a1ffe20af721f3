#include "platform/automation/bus_values.hpp"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <variant>

#include "platform/text.hpp"

namespace varnik::platform::automation {

int readBusValue(sd_bus_message* m, VarType type, Value& out) {
  int r = 0;
  switch (type) {
    case VarType::Int32: {
      std::int32_t v;
      r = sd_bus_message_read_basic(m, 'i', &v);
      out = v;
      break;
    }
    case VarType::UInt32: {
      std::uint32_t v;
      r = sd_bus_message_read_basic(m, 'u', &v);
      out = v;
      break;
    }
    case VarType::UInt16: {
      std::uint16_t v;
      r = sd_bus_message_read_basic(m, 'q', &v);
      out = v;
      break;
    }
    case VarType::Byte: {
      std::uint8_t v;
      r = sd_bus_message_read_basic(m, 'y', &v);
      out = v;
      break;
    }
    case VarType::Bool: {
      int v;
      r = sd_bus_message_read_basic(m, 'b', &v);
      out = v != 0;
      break;
    }
    case VarType::Int64: {
      std::int64_t v;
      r = sd_bus_message_read_basic(m, 'x', &v);
      out = v;
      break;
    }
    case VarType::Double: {
      double v;
      r = sd_bus_message_read_basic(m, 'd', &v);
      out = v;
      break;
    }
    case VarType::Text: {
      const char* v = nullptr;
      r = sd_bus_message_read_basic(m, 's', &v);
      out = fromUtf8(v != nullptr ? v : "");
      break;
    }
  }
  return r;
}

int appendBusValue(sd_bus_message* m, const Value& value) {
  return std::visit(
      [m](const auto& v) -> int {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::u16string>) {
          const std::string utf8 = toUtf8(v);
          return sd_bus_message_append_basic(m, 's', utf8.c_str());
        } else if constexpr (std::is_same_v<T, bool>) {
          const int b = v ? 1 : 0;
          return sd_bus_message_append_basic(m, 'b', &b);
        } else {
          return sd_bus_message_append_basic(m, static_cast<char>(varTypeOf<T>()), &v);
        }
      },
      value);
}

std::string busFailure(const char* what, int r) { return std::string(what) + ": " + std::strerror(-r); }

}  // namespace varnik::platform::automation
