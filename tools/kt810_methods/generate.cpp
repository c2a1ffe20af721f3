// Build-time generator of the KT810 driver's named command methods. It reads the command
// table, checks that every row is consistent (names unique, every placeholder of a data field
// an input, every answer field an output, the automation members' places and identifiers
// unique) and writes two files: the declarations that go into
// the driver's class and their definitions, each a call of the one engine with its row.
//
//   varnik_kt810_methods <declarations file> <definitions file>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "legacy/drivers/kt810/command_table.hpp"

namespace {

using namespace varnik::legacy::kt810;

bool hasParam(const Command& c, std::string_view name, Dir dir) {
  for (const Param& p : c.params)
    if (p.name == name && p.dir == dir) return true;
  return false;
}

// Every error of a row, one per line; empty when the row is sound.
std::string rowErrors(const Command& c) {
  std::ostringstream e;
  const std::string name(c.name);
  std::set<std::string_view> seen;
  for (const Param& p : c.params)
    if (!seen.insert(p.name).second) e << name << ": parameter " << p.name << " twice\n";
  for (std::size_t i = 0; i < c.data.size(); ++i) {
    if (c.data[i] != '{') continue;
    const auto close = c.data.find('}', i);
    const auto input = c.data.substr(i + 1, close == std::string_view::npos ? 0 : close - i - 1);
    if (close == std::string_view::npos || !hasParam(c, input, Dir::In))
      e << name << ": data field names no input at " << i << "\n";
  }
  for (const Field& f : c.fields)
    if (!hasParam(c, f.output, Dir::Out)) e << name << ": field " << f.index << " goes to no output\n";
  if (c.special == Special::StatusBytes && c.fields.size() != 0) e << name << ": status bytes need no answer fields\n";
  return e.str();
}

std::string signature(const Command& c, const std::string& qualifier) {
  std::string s = "int " + qualifier + std::string(c.name) + "(";
  bool first = true;
  for (const Param& p : c.params) {
    s += first ? "" : ", ";
    s += p.dir == Dir::In ? "const std::string& " : "std::string& ";
    s += p.name;
    first = false;
  }
  return s + ")";
}

std::string pointers(const Command& c, Dir dir, const char* array) {
  std::string list;
  for (const Param& p : c.params)
    if (p.dir == dir) list += (list.empty() ? "&" : ", &") + std::string(p.name);
  if (list.empty()) return "";
  return std::string("  ") + (dir == Dir::In ? "const std::string* const " : "std::string* const ") + array + "[] = {" +
         list + "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: varnik_kt810_methods <declarations> <definitions>\n";
    return 2;
  }
  std::string errors;
  std::set<std::string_view> names;
  std::set<int> positions, dispids;
  for (const Command& c : commands()) {
    errors += rowErrors(c);
    if (!names.insert(c.name).second) errors += std::string(c.name) + ": method twice\n";
    // Two members of the older automation interface never share a place or an identifier.
    if (c.automation.position >= 0 &&
        (!positions.insert(c.automation.position).second || !dispids.insert(c.automation.dispid).second))
      errors += std::string(c.name) + ": member position or dispatch identifier twice\n";
  }
  if (!errors.empty()) {
    std::cerr << errors;
    return 1;
  }

  std::ostringstream decl, defs;
  decl << "// Generated from the command table by varnik_kt810_methods; do not edit.\n";
  defs << "// Generated from the command table by varnik_kt810_methods; do not edit.\n"
       << "#include \"legacy/drivers/kt810/kt810_fbh.hpp\"\n\n"
       << "namespace varnik::legacy {\n";
  std::size_t row = 0;
  for (const Command& c : commands()) {
    decl << signature(c, "") << ";\n";
    const std::string in = pointers(c, Dir::In, "in");
    const std::string out = pointers(c, Dir::Out, "out");
    defs << "\n"
         << signature(c, "TKT810_FBH::") << " {\n"
         << in << out << "  return runCommand(" << row << ", " << (in.empty() ? "{}" : "in") << ", "
         << (out.empty() ? "{}" : "out") << ");\n}\n";
    ++row;
  }
  defs << "\n}  // namespace varnik::legacy\n";

  auto write = [](const char* path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    return bool(f);
  };
  if (!write(argv[1], decl.str()) || !write(argv[2], defs.str())) {
    std::cerr << "varnik_kt810_methods: cannot write the generated files\n";
    return 1;
  }
  return 0;
}
