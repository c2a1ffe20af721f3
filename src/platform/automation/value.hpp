// The automation types and their values: what crosses the bus as an argument, a result or an
// event argument. Texts are UTF-16 inside and UTF-8 on the bus.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

namespace varnik::platform::automation {

// The D-Bus type code of each automation type (enumerations travel as Int32).
enum class VarType : char {
  Int32 = 'i',   // Integer, enumerations
  UInt32 = 'u',  // Cardinal
  UInt16 = 'q',  // Word
  Byte = 'y',
  Bool = 'b',  // WordBool
  Int64 = 'x',
  Double = 'd',
  Text = 's',  // WideString
};

using Value =
    std::variant<std::int32_t, std::uint32_t, std::uint16_t, std::uint8_t, bool, std::int64_t, double, std::u16string>;

// The zero value of a type ("" for a text).
Value zeroOf(VarType type);
VarType typeOf(const Value& value);

// The automation type of a C++ type; enumerations are Int32.
template <class T>
constexpr VarType varTypeOf() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_enum_v<U>)
    return VarType::Int32;
  else if constexpr (std::is_same_v<U, std::int32_t>)
    return VarType::Int32;
  else if constexpr (std::is_same_v<U, std::uint32_t>)
    return VarType::UInt32;
  else if constexpr (std::is_same_v<U, std::uint16_t>)
    return VarType::UInt16;
  else if constexpr (std::is_same_v<U, std::uint8_t>)
    return VarType::Byte;
  else if constexpr (std::is_same_v<U, bool>)
    return VarType::Bool;
  else if constexpr (std::is_same_v<U, std::int64_t>)
    return VarType::Int64;
  else if constexpr (std::is_same_v<U, double>)
    return VarType::Double;
  else {
    static_assert(std::is_same_v<U, std::u16string>, "not an automation type");
    return VarType::Text;
  }
}

// A C++ value as a Value and back; an enumeration is stored as its Int32.
template <class T>
Value toValue(const T& v) {
  if constexpr (std::is_enum_v<T>)
    return static_cast<std::int32_t>(v);
  else
    return Value(std::in_place_type<T>, v);
}
template <class T>
T fromValue(const Value& v) {
  if constexpr (std::is_enum_v<T>)
    return static_cast<T>(std::get<std::int32_t>(v));
  else
    return std::get<T>(v);
}

}  // namespace varnik::platform::automation
