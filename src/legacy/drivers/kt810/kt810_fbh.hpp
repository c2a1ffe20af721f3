// The older driver of the KT810 family of fiscal printers: the table of the 48 status bits
// with the bits that make an exchange fail, the result-code texts in English and Bulgarian,
// a debug dump after failed calls, two raw pass-throughs, and one method per device command.
//
// Every command method is a row of the command table (command_table.hpp) run by one engine:
// check the inputs, build the data field, exchange one frame, split the answer into the
// outputs, check the outputs, and leave the result code and last-error texts behind. The
// named methods (command_52_0_1 and the rest) are generated from the table at build time.
//
// Parameters are 8-bit texts in code page 1250; outputs are emptied at the start of every
// call. No exception leaves a method: each is logged and turned into a result code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "legacy/drivers/fp_base.hpp"
#include "legacy/drivers/kt810/command_table.hpp"

namespace varnik::legacy {

class TKT810_FBH : public TFP_BASE {
 public:
  // The protocol base on that port, then the status-bit table.
  TKT810_FBH(std::int32_t port, std::int32_t baudrate);
  ~TKT810_FBH() override;

  // Collects the texts of the set error bits (byte by byte, highest bit first) into the
  // last-error texts; true when there are none.
  bool Check_Status() override;
  // Refreshes the eight bits of one status byte (0..5) from the last answer; other indexes
  // change nothing.
  void GET_STBYTE(int index) override;
  // Fills the status-bit table with its texts and error bits.
  void INIT_SWITHCES() override;
  // No status bit makes an exchange fail until INIT_SWITHCES runs again.
  void offSwithcesChecking() override;

  // Sets the last code and its English and Bulgarian texts; for -4 and -5 the texts name the
  // status bits that Check_Status found, or ask to check the link when there are none.
  void SET_ERROR_MESSAGE(std::int32_t TRGT_CODE);
  // The last error text: Bulgarian for 0, English for 1, empty for any other value. The
  // Bulgarian text is kept as wide text, since code page 1250 has no Cyrillic letters.
  std::u16string GET_LASTERROR(std::int32_t LANG_TRGT) const;
  // The text of one status bit in code page 1250; empty outside bytes 0..5 and bits 0..7.
  std::string GET_STATUS_DESCRIPTIONEX(int BYTE_INDEX, int BIT_INDEX, int LANG_TRGT) const;
  // Whether the bit was 1 in the last answer; false outside bytes 0..5 and bits 0..7.
  bool GET_BIT_STATE(int BYTE_INDEX, int BIT_INDEX) const;

  // Raw pass-throughs: one exchange with the data field as it stands. Neither sets the last
  // error; both write the debug dump after a failed exchange.
  bool CUSTOM_CMD(std::int32_t Cmd, std::string& INPUT_STR, std::string& OUTPUT_STR);
  // The answer's data field as wide text, also after a failed exchange.
  std::u16string CUSTOM_CMD_2(std::int32_t Cmd, std::string& INPUT_STR);

  // The Bulgarian last-error text as it was composed.
  const std::u16string& LastErrorMessage_BG_Wide() const { return lastErrorBg_; }

  // The command methods, one per row of the command table, in the table's order.
#include "legacy/drivers/kt810/kt810_methods.inc"

  // Runs one row of the command table with its inputs and outputs, each in parameter order.
  std::int32_t run(const kt810::Command& command, std::span<const std::string* const> inputs,
                   std::span<std::string* const> outputs);

 private:
  std::int32_t runCommand(std::size_t row, std::span<const std::string* const> inputs,
                          std::span<std::string* const> outputs);
  // Every step before the end step; `result` keeps its value when a step raises.
  void steps(const kt810::Command& c, std::span<const std::string* const> inputs, std::span<std::string* const> outputs,
             std::int32_t& result);
  std::string buildData(const kt810::Command& c, std::span<const std::string* const> inputs) const;
  std::int32_t getOutput(const kt810::Command& c, const std::string& answer, std::span<std::string* const> outputs);
  void logError(kt810::Folder folder, std::u16string_view text) const;
  void setLastErrorBg(std::u16string text);
  // Appends the dump of the status bits to the connector's log file in debug mode.
  void writeDebugDump(bool withResult, std::int32_t result) const;

  std::u16string lastErrorBg_;
};

}  // namespace varnik::legacy
