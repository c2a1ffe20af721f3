// varnik_sim's fault rules: parsing and setting them up on the simulator.
#include "simulator/fault_rules.hpp"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace varnik::sim {

const char* const kFaultRuleHelp =
    "A RULE is a comma-separated list of items:\n"
    "  cmd=N          only answers of command N (decimal, or hex as 0x4A); default: every command\n"
    "  times=N        only the next N answers it fits; default: every one\n"
    "  error=CODE     (type2) execute, answer with error code CODE and no other field\n"
    "  status=HEX     execute, answer with these status bytes (up to 8, e.g. 80C0; missing: 80)\n"
    "  nak            answer with a NAK (0x15); the command is not executed\n"
    "  silence        answer nothing; the command is not executed\n"
    "  drop           execute, answer nothing (a repeat of the request gets the answer)\n"
    "  delay=MS       wait MS milliseconds before answering\n"
    "  syn=N          send N SYN bytes (0x16) first; syn-gap=MS: the pause after each\n"
    "  foreign=N      send N foreign bytes (0x55) first\n"
    "  corrupt=FIELD  spoil one field: len, seq, cmd, separator, postamble, bcc, terminator\n"
    "  chunk=N        send the answer in pieces of N bytes; chunk-gap=MS: the pause between\n"
    "  close=N        send the first N bytes (0: half), then close the TCP client\n"
    "  cutoff=N       send the first N bytes (0: half) and never the rest\n"
    "At most one of nak, silence, drop, close, cutoff. A request the device answered already\n"
    "(same SEQ and CMD) gets the same answer again; a wire fault applies to it as well.\n"
    "Examples: --fault cmd=999,error=-111  --fault cmd=74,nak,times=1  --fault delay=500\n";

namespace {

[[noreturn]] void bad(std::string_view item, const std::string& why) {
  throw std::invalid_argument("fault rule item '" + std::string(item) + "': " + why);
}

long long number(std::string_view item, std::string_view text, long long lo, long long hi, bool hex_ok = false) {
  int base = 10;
  if (hex_ok && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  long long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) bad(item, "not a number");
  if (v < lo || v > hi) bad(item, "out of range " + std::to_string(lo) + ".." + std::to_string(hi));
  return v;
}

// Status bytes written as hex digits, two a byte.
std::string hex_status(std::string_view item, std::string_view hex) {
  bool digits = !hex.empty() && hex.size() % 2 == 0 && hex.size() <= 16;
  for (char c : hex) digits = digits && std::isxdigit(static_cast<unsigned char>(c));
  if (!digits) bad(item, "give 1 to 8 bytes as hex digits");
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned v = 0;
    std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
    out.push_back(static_cast<char>(v));
  }
  return out;
}

Corrupt corrupt_field(std::string_view item, std::string_view name) {
  static constexpr std::pair<std::string_view, Corrupt> kFields[] = {{"len", Corrupt::Len},
                                                                     {"seq", Corrupt::Seq},
                                                                     {"cmd", Corrupt::Cmd},
                                                                     {"separator", Corrupt::Separator},
                                                                     {"postamble", Corrupt::Postamble},
                                                                     {"bcc", Corrupt::Bcc},
                                                                     {"terminator", Corrupt::Terminator}};
  for (const auto& [n, c] : kFields)
    if (n == name) return c;
  bad(item, "no such field (len, seq, cmd, separator, postamble, bcc, terminator)");
}

// The items that set a whole number of the fault.
struct IntItem {
  std::string_view key;
  int Fault::*field;
  long long lo, hi;
};
constexpr long long kMaxMs = 600000;
constexpr IntItem kIntItems[] = {{"delay", &Fault::delay_ms, 0, kMaxMs},
                                 {"syn", &Fault::syn_count, 1, 10000},
                                 {"syn-gap", &Fault::syn_gap_ms, 0, kMaxMs},
                                 {"foreign", &Fault::foreign_count, 1, 100000},
                                 {"chunk-gap", &Fault::chunk_gap_ms, 0, kMaxMs}};

const IntItem* int_item(std::string_view key) {
  for (const IntItem& i : kIntItems)
    if (i.key == key) return &i;
  return nullptr;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

FaultRule parse_fault_rule(std::string_view text) {
  FaultRule r;
  Fault f;
  bool wire = false;
  const char* action = nullptr;
  auto set_action = [&](std::string_view item, Fault::Action a, const char* name) {
    if (action) bad(item, std::string("only one of nak, silence, drop, close, cutoff (") + action + " given already)");
    action = name;
    f.action = a;
    wire = true;
  };
  if (trimmed(text).empty()) throw std::invalid_argument("empty fault rule");
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t comma = text.find(',', from);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view item = trimmed(text.substr(from, comma - from));
    from = comma + 1;
    const std::size_t eq = item.find('=');
    const std::string_view key = trimmed(item.substr(0, eq));
    const bool has_value = eq != std::string_view::npos;
    const std::string_view value = has_value ? trimmed(item.substr(eq + 1)) : std::string_view();
    auto need_value = [&] {
      if (!has_value) bad(item, "needs a value (" + std::string(key) + "=...)");
    };
    auto no_value = [&] {
      if (has_value) bad(item, "takes no value");
    };
    if (item.empty()) {
      bad(item, "empty item");
    } else if (key == "cmd") {
      need_value();
      r.cmd = static_cast<std::uint16_t>(number(item, value, 0, 0xFFFF, true));
    } else if (key == "times") {
      need_value();
      r.times = static_cast<unsigned>(number(item, value, 1, 1000000));
    } else if (key == "error") {
      need_value();
      r.error = static_cast<int>(number(item, value, -2147483647LL - 1, 2147483647LL));
    } else if (key == "status") {
      need_value();
      r.status = hex_status(item, value);
    } else if (key == "nak") {
      no_value();
      set_action(item, Fault::Action::Nak, "nak");
    } else if (key == "silence") {
      no_value();
      set_action(item, Fault::Action::Silence, "silence");
    } else if (key == "drop") {
      no_value();
      set_action(item, Fault::Action::DropAfterExecute, "drop");
    } else if (key == "close" || key == "cutoff") {
      need_value();
      set_action(item, key == "close" ? Fault::Action::CloseMidAnswer : Fault::Action::CutOff,
                 key == "close" ? "close" : "cutoff");
      f.close_after = static_cast<std::size_t>(number(item, value, 0, 0xFFFF));
    } else if (const IntItem* n = int_item(key)) {
      need_value();
      f.*(n->field) = static_cast<int>(number(item, value, n->lo, n->hi));
      wire = true;
    } else if (key == "corrupt") {
      need_value();
      f.corrupt = corrupt_field(item, value);
      wire = true;
    } else if (key == "chunk") {
      need_value();
      f.chunk = static_cast<std::size_t>(number(item, value, 1, 0xFFFF));
      wire = true;
    } else {
      bad(item, "unknown item");
    }
  }
  if ((r.error || r.status) && !f.executes())
    throw std::invalid_argument("fault rule '" + std::string(text) +
                                "': error= and status= answer an executed command, not with " + action);
  if (!wire && !r.error && !r.status)
    throw std::invalid_argument("fault rule '" + std::string(text) +
                                "': says nothing happens (give error=, status= or a fault)");
  if (wire) {
    f.only_cmd = r.cmd;
    r.fault = f;
  }
  return r;
}

std::vector<FaultRule> read_fault_rules(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read fault file '" + path + "': " + std::strerror(errno));
  std::vector<FaultRule> rules;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    const std::string_view t = trimmed(line);
    if (t.empty() || t.front() == '#') continue;
    try {
      rules.push_back(parse_fault_rule(t));
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument(path + ":" + std::to_string(n) + ": " + e.what());
    }
  }
  return rules;
}

void apply_fault_rules(Simulator& sim, Format format, const std::vector<FaultRule>& rules, Handler base) {
  // What the rules change in the answers of executed commands, with the uses each has left.
  struct Change {
    std::optional<std::uint16_t> cmd;
    std::optional<unsigned> left;
    std::optional<int> error;
    std::optional<std::string> status;
  };
  struct Changes {
    std::mutex m;
    std::vector<Change> list;
  };
  auto changes = std::make_shared<Changes>();
  for (const FaultRule& r : rules) {
    if (r.error && format != Format::Type2)
      throw std::invalid_argument("error= needs --format type2: a type1 answer has no error code field");
    if (r.error || r.status) changes->list.push_back({r.cmd, r.times, r.error, r.status});
    if (!r.fault) continue;
    if (r.times)
      for (unsigned i = 0; i < *r.times; ++i) sim.push_fault(*r.fault);
    else
      sim.add_persistent_fault(*r.fault);
  }
  if (changes->list.empty()) {
    sim.set_handler(std::move(base));
    return;
  }
  sim.set_handler([changes, base = std::move(base), format](std::uint16_t cmd, const std::string& data) -> Reply {
    Reply reply = base ? base(cmd, data) : Reply(format == Format::Type2 ? type2_fields(0) : std::string());
    std::lock_guard lk(changes->m);
    // The rules that are used up first, then the first of those that stay.
    Change* use = nullptr;
    for (Change& c : changes->list)
      if ((!c.cmd || *c.cmd == cmd) && c.left && *c.left > 0) {
        use = &c;
        --*c.left;
        break;
      }
    for (Change& c : changes->list)
      if (!use && (!c.cmd || *c.cmd == cmd) && !c.left) use = &c;
    if (use && use->error) reply.data = type2_fields(*use->error);
    if (use && use->status) reply.status = use->status;
    return reply;
  });
}

}  // namespace varnik::sim
