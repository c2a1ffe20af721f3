// Member tables: one table per automation interface, one row per member (its name, dispatch
// identifier, parameters with their types and directions, result, whether it is a property
// getter or setter, and whether it runs queued on the object's apartment or at once on the bus
// thread). The rows generate the D-Bus dispatch, the introspection data and the annotated
// type-library XML, so the three never drift apart. A row is usually made from a member
// function, whose signature gives the types:
//
//   method<&Obj::execute_Command_01>("execute_Command_01", 0x132, {"command", "input_Value", "output_Value"})
//
// A parameter taken by value or const reference is "in", one taken by non-const reference is
// "in/out", and one of type Out<T>& is "out" only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/automation/value.hpp"

namespace varnik::platform::automation {

class AutomationObject;

enum class Direction { In, Out, InOut };
enum class MemberKind { Method, PropertyGet, PropertyPut };
// Queued: runs on the object's apartment, after the calls that came before it. Immediate: runs
// at once on the bus thread, even while the object is busy; it may touch atomic state only.
enum class Dispatch { Queued, Immediate };

struct Param {
  std::string name;
  VarType type = VarType::Int32;
  Direction dir = Direction::In;
  std::string enumName;  // the type library's enumeration, when the type is one
};

// One call of a member: every parameter in declaration order (outs start as zero values) and
// the result.
struct Invocation {
  std::vector<Value> params;
  std::optional<Value> result;
};

using Handler = std::function<void(AutomationObject&, Invocation&)>;

struct Member {
  std::string name;
  std::int32_t dispid = 0;
  MemberKind kind = MemberKind::Method;
  std::vector<Param> params;
  std::optional<VarType> result;
  std::string resultEnum;
  Dispatch dispatch = Dispatch::Queued;
  Handler handler;
  // The result while the object's precondition fails (AutomationObject::membersReady);
  // without one it is the zero value of the result type.
  std::optional<Value> fallback;

  // The bus method: the name itself, or "put_" + the name for a property setter.
  std::string busName() const;
  // The D-Bus signatures of the arguments (in and in/out) and of the reply (result first,
  // then every out and in/out parameter).
  std::string inSignature() const;
  std::string outSignature() const;
};

// An interface's name and rows are fixed when it is made; so is the index of its rows by bus
// name, made there too, so that a call finds its member without building a text. The index
// holds row positions, so a copy finds its own rows.
struct Interface {
  Interface(std::string name, std::string guid, std::vector<Member> members, std::int32_t cutTextResult = -9);

  const std::string name;  // "IVARNIK_FBH21"; on the bus "org.varnik.IVARNIK_FBH21"
  const std::string guid;
  const std::vector<Member> members;
  // The code the object is told (AutomationObject::textCut) when a text of a member's reply
  // held U+0000 and was cut there.
  const std::int32_t cutTextResult;

  const std::string& busName() const { return busName_; }
  // The first row whose bus name (Member::busName) is `busMember`; nullptr when none.
  const Member* find(std::string_view busMember) const;

 private:
  std::string busName_;
  std::vector<std::pair<std::string, std::size_t>> byBusName_;  // sorted, rows in order within a name
};

// Events: arguments in order; an in/out (by reference) argument is marked InOut, what a sink
// writes into it is ignored.
struct Event {
  std::string name;
  std::int32_t dispid = 0;
  std::vector<Param> params;
  std::string signature() const;
};

struct EventInterface {
  EventInterface(std::string name, std::string guid, std::vector<Event> events);

  const std::string name;
  const std::string guid;
  const std::vector<Event> events;

  // "org.varnik." + name.
  const std::string& busName() const { return busName_; }
  const Event* find(std::string_view event) const;

 private:
  std::string busName_;
};

struct Enumeration {
  std::string name;
  std::string guid;
  std::vector<std::pair<std::string, std::int32_t>> values;
};

struct Coclass {
  std::string name;
  std::string clsid;
  const Interface* defaultInterface = nullptr;
  const EventInterface* sourceInterface = nullptr;
};

struct TypeLibrary {
  std::string name;
  std::string guid;
  int majorVersion = 1;
  int minorVersion = 0;
  std::vector<Enumeration> enumerations;
  std::vector<const Interface*> interfaces;
  std::vector<const EventInterface*> eventInterfaces;
  std::vector<Coclass> coclasses;

  // A coclass by name or by its CLSID (with or without braces, any letter case).
  const Coclass* findCoclass(std::string_view nameOrClsid) const;
};

// The annotated type-library XML: enumerations, interfaces with every member's dispatch
// identifier, parameters and directions, event interfaces and coclasses, with their GUIDs.
std::string typeLibraryXml(const TypeLibrary& library);
// D-Bus introspection of one interface or event interface (an <interface> element), with the
// GUID and every dispatch identifier as annotations.
std::string introspectInterface(const Interface& iface);
std::string introspectInterface(const EventInterface& iface);

// The one writer of introspection XML: an <interface> element with its annotations, then one
// line per method or signal with its annotations and arguments (self-closed when it has
// none).
struct IntrospectedArg {
  std::string name;
  std::string type;
  const char* direction = nullptr;  // "in" or "out"; none for a signal's argument
};
struct IntrospectedAnnotation {
  std::string name;
  std::string value;
};
struct IntrospectedMember {
  const char* element = "method";  // or "signal"
  std::string name;
  std::vector<IntrospectedAnnotation> annotations;
  std::vector<IntrospectedArg> args;
};
std::string introspectionXml(std::string_view interfaceName, const std::vector<IntrospectedAnnotation>& annotations,
                             const std::vector<IntrospectedMember>& members);
// Escapes &, <, >, " for XML.
std::string xmlEscape(std::string_view text);

// ---------------------------------------------------------------------------------------
// Rows from member functions

template <class T>
struct Out {
  T value{};
};

namespace detail {

template <class A>
struct ParamTraits {
  using Base = std::remove_cvref_t<A>;
  static constexpr Direction dir =
      std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>> ? Direction::InOut : Direction::In;
  static constexpr VarType type = varTypeOf<Base>();
};
template <class T>
struct ParamTraits<Out<T>&> {
  using Base = T;
  static constexpr Direction dir = Direction::Out;
  static constexpr VarType type = varTypeOf<T>();
};

// Holds one argument for the call and writes an out or in/out value back afterwards.
template <class A>
struct Holder {
  using Traits = ParamTraits<A>;
  typename Traits::Base value;
  explicit Holder(const Value& v) : value(fromValue<typename Traits::Base>(v)) {}
  A get() { return value; }
  void writeBack(Value& v) const {
    if constexpr (Traits::dir != Direction::In) v = toValue(value);
  }
};
template <class T>
struct Holder<Out<T>&> {
  Out<T> value;
  explicit Holder(const Value&) {}
  Out<T>& get() { return value; }
  void writeBack(Value& v) const { v = toValue(value.value); }
};

template <class C, class R, class... A, std::size_t... I>
void callMember(C& self, R (C::*fn)(A...), Invocation& inv, std::index_sequence<I...>) {
  std::tuple<Holder<A>...> holders{Holder<A>(inv.params[I])...};
  if constexpr (std::is_void_v<R>) {
    (self.*fn)(std::get<I>(holders).get()...);
  } else {
    inv.result = toValue<R>((self.*fn)(std::get<I>(holders).get()...));
  }
  (std::get<I>(holders).writeBack(inv.params[I]), ...);
}

template <class Fn>
struct MemberSignature;
template <class C, class R, class... A>
struct MemberSignature<R (C::*)(A...)> {
  using Class = C;
  using Result = R;
  static std::vector<Param> params(const std::vector<std::string>& names) {
    std::vector<Param> out;
    std::size_t i = 0;
    ((out.push_back(Param{
          i < names.size() ? names[i] : "arg" + std::to_string(i), ParamTraits<A>::type, ParamTraits<A>::dir, {}}),
      ++i),
     ...);
    return out;
  }
  static void call(AutomationObject& o, R (C::*fn)(A...), Invocation& inv) {
    callMember(static_cast<C&>(o), fn, inv, std::index_sequence_for<A...>{});
  }
};

}  // namespace detail

template <auto Fn>
Member member(MemberKind kind, std::string name, std::int32_t dispid, std::vector<std::string> names,
              Dispatch dispatch) {
  using Sig = detail::MemberSignature<decltype(Fn)>;
  Member m;
  m.name = std::move(name);
  m.dispid = dispid;
  m.kind = kind;
  m.params = Sig::params(names);
  if constexpr (!std::is_void_v<typename Sig::Result>) m.result = varTypeOf<typename Sig::Result>();
  m.dispatch = dispatch;
  m.handler = [](AutomationObject& o, Invocation& inv) { Sig::call(o, Fn, inv); };
  return m;
}

template <auto Fn>
Member method(std::string name, std::int32_t dispid, std::vector<std::string> names = {},
              Dispatch dispatch = Dispatch::Queued) {
  return member<Fn>(MemberKind::Method, std::move(name), dispid, std::move(names), dispatch);
}
// A queued method with a fallback result (Member::fallback), of the method's result type.
template <auto Fn, class R = typename detail::MemberSignature<decltype(Fn)>::Result>
requires(!std::is_void_v<R>) Member
    method(std::string name, std::int32_t dispid, std::vector<std::string> names, std::type_identity_t<R> fallback) {
  Member m = member<Fn>(MemberKind::Method, std::move(name), dispid, std::move(names), Dispatch::Queued);
  m.fallback = toValue<R>(fallback);
  return m;
}
// A property reader: a member function without parameters that returns the value; with a
// fallback result as the last argument when it has one.
template <auto Fn>
Member propertyGet(std::string name, std::int32_t dispid) {
  return member<Fn>(MemberKind::PropertyGet, std::move(name), dispid, {}, Dispatch::Queued);
}
template <auto Fn, class R = typename detail::MemberSignature<decltype(Fn)>::Result>
Member propertyGet(std::string name, std::int32_t dispid, std::type_identity_t<R> fallback) {
  Member m = member<Fn>(MemberKind::PropertyGet, std::move(name), dispid, {}, Dispatch::Queued);
  m.fallback = toValue<R>(fallback);
  return m;
}
// A property writer: a member function of one parameter, the new value.
template <auto Fn>
Member propertyPut(std::string name, std::int32_t dispid) {
  return member<Fn>(MemberKind::PropertyPut, std::move(name), dispid, {"Value"}, Dispatch::Queued);
}

// Marks the parameter (or, with index -1, the result) of a row as an enumeration of the type
// library.
Member withEnum(Member m, int paramIndex, std::string enumName);

}  // namespace varnik::platform::automation
