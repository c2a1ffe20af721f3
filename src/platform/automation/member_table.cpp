#include "platform/automation/member_table.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace varnik::platform::automation {

Value zeroOf(VarType type) {
  switch (type) {
    case VarType::Int32:
      return std::int32_t{0};
    case VarType::UInt32:
      return std::uint32_t{0};
    case VarType::UInt16:
      return std::uint16_t{0};
    case VarType::Byte:
      return std::uint8_t{0};
    case VarType::Bool:
      return false;
    case VarType::Int64:
      return std::int64_t{0};
    case VarType::Double:
      return 0.0;
    case VarType::Text:
      break;
  }
  return std::u16string();
}

VarType typeOf(const Value& value) {
  static constexpr VarType kTypes[] = {VarType::Int32, VarType::UInt32, VarType::UInt16, VarType::Byte,
                                       VarType::Bool,  VarType::Int64,  VarType::Double, VarType::Text};
  return kTypes[value.index()];
}

std::string Member::busName() const { return kind == MemberKind::PropertyPut ? "put_" + name : name; }

std::string Member::inSignature() const {
  std::string s;
  for (const Param& p : params)
    if (p.dir != Direction::Out) s += static_cast<char>(p.type);
  return s;
}

std::string Member::outSignature() const {
  std::string s;
  if (result) s += static_cast<char>(*result);
  for (const Param& p : params)
    if (p.dir != Direction::In) s += static_cast<char>(p.type);
  return s;
}

namespace {

constexpr std::string_view kBusPrefix = "org.varnik.";

}  // namespace

Interface::Interface(std::string name_, std::string guid_, std::vector<Member> members_, std::int32_t cutTextResult_)
    : name(std::move(name_)),
      guid(std::move(guid_)),
      members(std::move(members_)),
      cutTextResult(cutTextResult_),
      busName_(std::string(kBusPrefix) + name) {
  byBusName_.reserve(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) byBusName_.emplace_back(members[i].busName(), i);
  // Stable: of rows that share a bus name the first stays first, as a search in row order finds it.
  std::stable_sort(byBusName_.begin(), byBusName_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

const Member* Interface::find(std::string_view busMember) const {
  const auto it = std::lower_bound(byBusName_.begin(), byBusName_.end(), busMember,
                                   [](const auto& row, std::string_view wanted) { return row.first < wanted; });
  return it != byBusName_.end() && it->first == busMember ? &members[it->second] : nullptr;
}

EventInterface::EventInterface(std::string name_, std::string guid_, std::vector<Event> events_)
    : name(std::move(name_)),
      guid(std::move(guid_)),
      events(std::move(events_)),
      busName_(std::string(kBusPrefix) + name) {}

std::string Event::signature() const {
  std::string s;
  for (const Param& p : params) s += static_cast<char>(p.type);
  return s;
}

const Event* EventInterface::find(std::string_view event) const {
  for (const Event& e : events)
    if (e.name == event) return &e;
  return nullptr;
}

namespace {

std::string upperNoBraces(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '{' && c != '}') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string hexId(std::int32_t dispid) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(dispid));
  return buf;
}

const char* directionName(Direction d) {
  switch (d) {
    case Direction::In:
      return "in";
    case Direction::Out:
      return "out";
    case Direction::InOut:
      return "inout";
  }
  return "in";
}

std::string typeAttr(VarType t, const std::string& enumName) {
  std::string s = " type=\"";
  s += static_cast<char>(t);
  s += '"';
  if (!enumName.empty()) s += " enum=\"" + xmlEscape(enumName) + "\"";
  return s;
}

std::string paramXml(const Param& p, const char* indent) {
  return std::string(indent) + "<param name=\"" + xmlEscape(p.name) + "\"" + typeAttr(p.type, p.enumName) +
         " direction=\"" + directionName(p.dir) + "\"/>\n";
}

}  // namespace

const Coclass* TypeLibrary::findCoclass(std::string_view nameOrClsid) const {
  const std::string wanted = upperNoBraces(nameOrClsid);
  for (const Coclass& c : coclasses)
    if (c.name == nameOrClsid || upperNoBraces(c.clsid) == wanted) return &c;
  return nullptr;
}

std::string xmlEscape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string typeLibraryXml(const TypeLibrary& lib) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  x += "<typelibrary name=\"" + xmlEscape(lib.name) + "\" uuid=\"" + lib.guid + "\" version=\"" +
       std::to_string(lib.majorVersion) + "." + std::to_string(lib.minorVersion) + "\">\n";
  for (const Enumeration& e : lib.enumerations) {
    x += "  <enumeration name=\"" + xmlEscape(e.name) + "\" uuid=\"" + e.guid + "\">\n";
    for (const auto& [name, value] : e.values)
      x += "    <value name=\"" + xmlEscape(name) + "\" value=\"" + std::to_string(value) + "\"/>\n";
    x += "  </enumeration>\n";
  }
  for (const Interface* i : lib.interfaces) {
    x += "  <interface name=\"" + xmlEscape(i->name) + "\" uuid=\"" + i->guid + "\" kind=\"dual\" bus=\"" +
         i->busName() + "\">\n";
    for (const Member& m : i->members) {
      const char* kind = m.kind == MemberKind::Method        ? "method"
                         : m.kind == MemberKind::PropertyGet ? "propget"
                                                             : "propput";
      x += "    <" + std::string(kind) + " name=\"" + xmlEscape(m.name) + "\" dispid=\"" + hexId(m.dispid) +
           "\" bus=\"" + m.busName() + "\" dispatch=\"" + (m.dispatch == Dispatch::Immediate ? "immediate" : "queued") +
           "\">\n";
      for (const Param& p : m.params) x += paramXml(p, "      ");
      if (m.result) x += "      <result" + typeAttr(*m.result, m.resultEnum) + "/>\n";
      x += "    </" + std::string(kind) + ">\n";
    }
    x += "  </interface>\n";
  }
  for (const EventInterface* i : lib.eventInterfaces) {
    x += "  <dispinterface name=\"" + xmlEscape(i->name) + "\" uuid=\"" + i->guid + "\" kind=\"events\" bus=\"" +
         i->busName() + "\">\n";
    for (const Event& e : i->events) {
      x += "    <event name=\"" + xmlEscape(e.name) + "\" dispid=\"" + hexId(e.dispid) + "\">\n";
      for (const Param& p : e.params) x += paramXml(p, "      ");
      x += "    </event>\n";
    }
    x += "  </dispinterface>\n";
  }
  for (const Coclass& c : lib.coclasses) {
    x += "  <coclass name=\"" + xmlEscape(c.name) + "\" uuid=\"" + c.clsid + "\"";
    if (c.defaultInterface != nullptr) x += " default=\"" + xmlEscape(c.defaultInterface->name) + "\"";
    if (c.sourceInterface != nullptr) x += " source=\"" + xmlEscape(c.sourceInterface->name) + "\"";
    x += "/>\n";
  }
  x += "</typelibrary>\n";
  return x;
}

std::string introspectionXml(std::string_view interfaceName, const std::vector<IntrospectedAnnotation>& annotations,
                             const std::vector<IntrospectedMember>& members) {
  auto annotationXml = [](const IntrospectedAnnotation& a) {
    return "<annotation name=\"" + xmlEscape(a.name) + "\" value=\"" + xmlEscape(a.value) + "\"/>";
  };
  std::string x = "  <interface name=\"" + xmlEscape(interfaceName) + "\">\n";
  for (const IntrospectedAnnotation& a : annotations) x += "    " + annotationXml(a) + "\n";
  for (const IntrospectedMember& m : members) {
    x += std::string("    <") + m.element + " name=\"" + xmlEscape(m.name) + "\"";
    if (m.annotations.empty() && m.args.empty()) {
      x += "/>\n";
      continue;
    }
    x += ">";
    for (const IntrospectedAnnotation& a : m.annotations) x += annotationXml(a);
    for (const IntrospectedArg& arg : m.args) {
      x += "<arg name=\"" + xmlEscape(arg.name) + "\" type=\"" + xmlEscape(arg.type) + "\"";
      if (arg.direction != nullptr) x += std::string(" direction=\"") + arg.direction + "\"";
      x += "/>";
    }
    x += std::string("</") + m.element + ">\n";
  }
  return x + "  </interface>\n";
}

std::string introspectInterface(const Interface& iface) {
  std::vector<IntrospectedMember> members;
  members.reserve(iface.members.size());
  for (const Member& m : iface.members) {
    IntrospectedMember row{"method", m.busName(), {{"org.varnik.DispId", hexId(m.dispid)}}, {}};
    if (m.dispatch == Dispatch::Immediate) row.annotations.push_back({"org.varnik.Immediate", "true"});
    if (m.result) row.args.push_back({"Result", std::string(1, static_cast<char>(*m.result)), "out"});
    for (const Param& p : m.params) {
      const std::string type(1, static_cast<char>(p.type));
      if (p.dir != Direction::Out) row.args.push_back({p.name, type, "in"});
      if (p.dir != Direction::In) row.args.push_back({p.name, type, "out"});
    }
    members.push_back(std::move(row));
  }
  return introspectionXml(iface.busName(), {{"org.varnik.Guid", iface.guid}}, members);
}

std::string introspectInterface(const EventInterface& iface) {
  std::vector<IntrospectedMember> members;
  members.reserve(iface.events.size());
  for (const Event& e : iface.events) {
    IntrospectedMember row{"signal", e.name, {{"org.varnik.DispId", hexId(e.dispid)}}, {}};
    for (const Param& p : e.params) row.args.push_back({p.name, std::string(1, static_cast<char>(p.type))});
    members.push_back(std::move(row));
  }
  return introspectionXml(iface.busName(), {{"org.varnik.Guid", iface.guid}}, members);
}

Member withEnum(Member m, int paramIndex, std::string enumName) {
  if (paramIndex < 0)
    m.resultEnum = std::move(enumName);
  else if (static_cast<std::size_t>(paramIndex) < m.params.size())
    m.params[paramIndex].enumName = std::move(enumName);
  return m;
}

}  // namespace varnik::platform::automation
