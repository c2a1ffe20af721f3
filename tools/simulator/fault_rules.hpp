// varnik_sim's fault rules: what an integrator writes on the command line (--fault RULE) or in
// a file (--faults FILE, one rule a line) to make the simulated device fail, and how a rule
// becomes the simulator's faults and answers.
//
// A rule is a comma-separated list of items, e.g. "cmd=999,error=-111" or "cmd=74,nak,times=1".
// Items: cmd=N, times=N, error=CODE, status=HEX, nak, silence, drop, delay=MS, syn=N,
// syn-gap=MS, foreign=N, corrupt=FIELD, chunk=N, chunk-gap=MS, close=N, cutoff=N (see
// kFaultRuleHelp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/simulator.hpp"

namespace varnik::sim {

struct FaultRule {
  std::optional<std::uint16_t> cmd;   // unset: every command
  std::optional<unsigned> times;      // unset: every fitting answer
  std::optional<int> error;           // the answer's error code (Type2)
  std::optional<std::string> status;  // the answer's status bytes
  std::optional<Fault> fault;         // what happens on the wire
};

// The rule in `text`; throws std::invalid_argument with a message naming the bad item.
FaultRule parse_fault_rule(std::string_view text);

// The rules of a file: one a line, blank lines and lines starting with '#' skipped. Throws
// std::invalid_argument ("FILE:LINE: ...") or std::runtime_error when the file cannot be read.
std::vector<FaultRule> read_fault_rules(const std::string& path);

// Sets the rules up on `sim` (its handler included: `base` gives the answer before the rules
// change it). Throws std::invalid_argument when a rule does not fit the format.
void apply_fault_rules(Simulator& sim, Format format, const std::vector<FaultRule>& rules, Handler base);

// The rules' part of varnik_sim --help.
extern const char* const kFaultRuleHelp;

}  // namespace varnik::sim
