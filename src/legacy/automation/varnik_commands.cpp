#include "legacy/automation/varnik_commands.hpp"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "legacy/automation/varnik.hpp"
#include "platform/code_page.hpp"
#include "platform/text.hpp"

namespace varnik::legacy::automation {

namespace automation = platform::automation;

namespace {

// clang-format off
constexpr CommandRow kRows[] = {
    // member, dispatch identifier, inputs, in/out texts, flags
    {"C_33_0_0", 204, "", "", kPlain},
    {"C_35_0_0", 205, "TRGT_TEXT", "", kPlain},
    {"C_38_0_0", 206, "", "", kPlain},
    {"C_41_0_0", 207, "", "F_RESULT", kPlain},
    {"C_42_0_0", 208, "TRGT_TEXT", "", kPlain},
    {"C_43_0_0", 209, "INP_STR", "F_ANSWER", kPlain},
    {"C_44_0_0", 210, "TRGT_LCOUNT OPTION", "", kPlain},
    {"C_45_0_0", 211, "", "F_RESULT", kPlain},
    {"C_47_0_0", 212, "TRGT_TEXT", "", kPlain},
    {"C_48_0_0", 213, "IOSA OP_CODE OP_PASS TILL_NUMB REC_NO", "TOT_REC FISC_REC REKL_REC", kPlain},
    {"C_50_0_0", 214, "START_DATE END_DATE", "F_RESULT F_DATA", kPlain},
    {"C_51_0_0", 217, "OPTION", "SUB_TOTAL TAX_A TAX_E TAX_J TAX_K TAX_M", kPassedIn},
    {"C_52_0_0", 218, "SIGN PLU QWAN PERC", "", kPlain},
    {"C_52_1_0", 219, "OPTION", "", kPlain},
    {"C_53_0_0", 220, "Inp_PaidMode Inp_Amount", "F_PaidCode F_Amount", kPassedIn},
    {"C_55_0_0", 221, "IBK Ln1 Ln2 Ln3 Ln4 Ln5 Ln6", "", kPlain},
    {"C_56_0_0", 222, "", "TOT_REC FISC_REC REKL_REC", kPassedIn},
    {"C_60_0_0", 223, "FLAG", "", kPlain},
    {"C_61_0_0", 224, "TRGT_DATE TRGT_TIME", "", kPlain},
    {"C_62_0_0", 225, "", "FP_ANSWER", kPlain},
    {"C_63_0_0", 226, "", "", kPlain},
    {"C_64_0_0", 227, "", "L_Rec F_Tot_A F_Tot_E F_Tot_J F_Tot_K F_Tot_M FR_Tot_A FR_Tot_E FR_Tot_J FR_Tot_K "
        "FR_Tot_M F_DATE", kPassedIn},
    {"C_65_0_0", 228, "", "N_REC F_Tot_A F_Tot_E F_Tot_J F_Tot_K F_Tot_M FR_Tot_A FR_Tot_E FR_Tot_J FR_Tot_K "
        "FR_Tot_M", kPassedIn},
    {"C_68_0_0", 229, "", "F_Logical F_Physical", kPassedIn},
    {"C_69_0_0", 230, "RTYPE_OPTION OPTION_N OPTION_A", "Closure F_Total ReclaimTotal F_Tot_A F_Tot_E F_Tot_J "
        "F_Tot_K F_Tot_M FR_Tot_A FR_Tot_E FR_Tot_J FR_Tot_K FR_Tot_M", kPassedIn},
    {"C_70_0_0", 231, "Amount", "ExitCode CashSum ServIn ServOut", kPassedIn},
    {"C_71_0_0", 232, "", "", kPlain},
    {"C_72_0_0", 233, "Serial", "ErrCode", kPassedIn},
    {"C_73_0_0", 234, "START_NUM END_NUM OPTION", "", kPlain},
    {"C_74_0_0", 235, "OPTION", "S0 S1 S2 S3 S4 S5", kPlain},
    {"C_76_0_0", 236, "Inp_Option", "F_Opened S_Items S_Amount S_Tender", kPassedIn},
    {"C_79_0_0", 237, "START_DATE END_DATE", "", kPlain},
    {"C_80_0_0", 238, "Sound_Data", "", kPlain},
    {"C_81_0_0", 239, "", "Sales Voids", kPassedIn},
    {"C_83_0_0", 240, "TO_SET", "cDecimals TAX_Enabled TAX_A TAX_E TAX_J TAX_K TAX_M", kPassedIn | kBoolInput},
    {"C_86_0_0", 241, "", "FP_ANSWER", kPassedIn},
    {"C_87_0_0", 242, "", "", kPlain},
    {"C_88_0_0", 243, "SERVICE_TYPE", "", kPlain},
    {"C_89_0_0", 244, "OPTION", "F_RESULT F_FREE", kPassedIn},
    {"C_90_0_0", 245, "CALC", "FNAME FWREV FWDATE FWTIME CHK SW COUNTRY SER FM", kPassedIn},
    {"C_91_0_0", 246, "COUNTRY Serial", "F_RESULT CountryStr", kPassedIn},
    {"C_92_0_0", 247, "FM_NUMBER", "F_RESULT", kPassedIn},
    {"C_96_0_0", 248, "IOSA", "F_RESULT", kPassedIn},
    {"C_97_0_0", 249, "", "TAX_A TAX_E TAX_J TAX_K TAX_M", kPassedIn},
    {"C_98_0_0", 250, "JIB PDV", "F_RESULT", kPassedIn},
    {"C_99_0_0", 251, "", "JIB PDV", kPassedIn},
    {"C_100_0_0", 252, "TRGT_TEXT", "", kPlain},
    {"C_101_0_0", 253, "OpCode OldPwd NewPwd", "", kPlain},
    {"C_102_0_0", 254, "OpCode OldPwd OpName", "", kPlain},
    {"C_103_0_0", 255, "", "CanVd F_Tot_A F_Tot_E F_Tot_J F_Tot_K F_Tot_M", kPassedIn},
    {"C_104_0_0", 256, "OpCode OpPwd", "", kResultParam},
    {"C_105_0_0", 257, "", "", kPlain},
    {"C_106_0_0", 258, "mSec", "", kPlain},
    {"C_107_0_0", 259, "OPTION INP_PARAMETERS", "F_RESULT F_DATA", kPassedIn},
    {"C_110_0_0", 260, "", "Cash Virman Card Cheque Closure Rec ReclRec", kPassedIn},
    {"C_111_0_0", 261, "Print_Option", "", kPlain},
    {"C_112_0_0", 262, "TRGT_OPCODE", "Rec Sales Total ReclRec ReclSales ReclTotal DiscountCnt Discount MarkupCnt "
        "Markup OP_VOID_NUM OP_VOID_SUM OP_PASSWORD OP_NAME", kPassedIn},
    {"C_114_0_0", 263, "Closure1 REPORT_TYPE Closure2", "F_RESULT F_DATA", kPassedIn},
    {"C_115_0_0", 264, "OPTION ROW_NUM", "ROW_DATA", kPassedIn},
    {"C_116_0_0", 265, "TRGT_ADDRESS TRGT_BYTES", "F_DATA", kPassedIn},
    {"C_117_0_0", 266, "TRGT_BLOCK", "F_DATA", kPassedIn},
    {"C_118_0_0", 267, "TRGT_ADDRESS TRGT_BYTES", "F_DATA", kPassedIn},
    {"C_119_0_0", 268, "TRGT_CMD TRGT_ADDRESS TRGT_BYTES", "F_RESULT F_DATA", kPassedIn},
    {"C_126_0_0", 270, "", "F_RESULT", kPassedIn},
    {"C_114_1_0", 271, "Closure1", "F_RESULT F_DateTime Rate_A Rate_E Rate_J Rate_K Rate_M", kDriverLabel},
    {"C_114_1_1", 272, "Closure1", "F_RESULT Rec ReclRec Sales ReclSales Voids ReclVoids", kDriverLabel},
    {"C_114_1_2", 273, "Closure1", "F_RESULT FTOT_TAX_A FTOT_TAX_E FTOT_TAX_J FTOT_TAX_K FTOT_TAX_M FTOT_RTAX_A "
        "FTOT_RTAX_E FTOT_RTAX_J FTOT_RTAX_K FTOT_RTAX_M", kDriverLabel},
    {"C_114_1_3", 274, "Closure1", "F_RESULT FTOT_VAT_A FTOT_VAT_E FTOT_VAT_J FTOT_VAT_K FTOT_VAT_M FTOT_RVAT_A "
        "FTOT_RVAT_E FTOT_RVAT_J FTOT_RVAT_K FTOT_RVAT_M", kDriverLabel},
    {"C_114_1_4", 275, "Closure1", "F_RESULT FTOT_NETO_A FTOT_NETO_E FTOT_NETO_J FTOT_NETO_K FTOT_NETO_M "
        "FTOT_RNETO_A FTOT_RNETO_E FTOT_RNETO_J FTOT_RNETO_K FTOT_RNETO_M", kDriverLabel},
    {"C_114_1_5", 276, "Closure1 Closure2", "F_RESULT Rec ReclRec Sales ReclSales Voids ReclVoids", kDriverLabel},
    {"C_114_1_6", 277, "Closure1 Closure2", "F_RESULT FTOT_TAX_A FTOT_TAX_E FTOT_TAX_J FTOT_TAX_K FTOT_TAX_M "
        "FTOT_RTAX_A FTOT_RTAX_E FTOT_RTAX_J FTOT_RTAX_K FTOT_RTAX_M", kDriverLabel},
    {"C_114_1_7", 278, "Closure1 Closure2", "F_RESULT FTOT_VAT_A FTOT_VAT_E FTOT_VAT_J FTOT_VAT_K FTOT_VAT_M "
        "FTOT_RVAT_A FTOT_RVAT_E FTOT_RVAT_J FTOT_RVAT_K FTOT_RVAT_M", kDriverLabel},
    {"C_114_1_8", 279, "Closure1 Closure2", "F_RESULT FTOT_NETO_A FTOT_NETO_E FTOT_NETO_J FTOT_NETO_K FTOT_NETO_M "
        "FTOT_RNETO_A FTOT_RNETO_E FTOT_RNETO_J FTOT_RNETO_K FTOT_RNETO_M", kDriverLabel},
    {"C_114_1_9", 280, "Closure1", "F_RESULT Rate_A Rate_E Rate_J Rate_K Rate_M", kDriverLabel},
    {"C_122_0_0", 269, "REPORT_TYPE START_DATE END_DATE", "F_RESULT F_DATA", kPlain},
    {"C_123_0_0", 282, "REPORT_TYPE START_DATE END_DATE", "F_RESULT F_DATA", kPlain},
    {"C_125_0_0", 283, "OPTION", "", kPlain},
    {"C_39_0_0", 291, "", "", kPlain},
};
// clang-format on

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

automation::Member memberOf(const CommandRow& row) {
  automation::Member m;
  m.name = std::string(row.member);
  m.dispid = row.dispid;
  const std::vector<std::string> inputs = row.inputNames();
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const bool flag = i == 0 && row.has(kBoolInput);
    m.params.push_back(
        {inputs[i], flag ? automation::VarType::Bool : automation::VarType::Text, automation::Direction::In, {}});
  }
  for (const std::string& name : row.outputNames())
    m.params.push_back({name, automation::VarType::Text, automation::Direction::InOut, {}});
  if (row.has(kResultParam)) {
    m.params.push_back({"Result", automation::VarType::Int32, automation::Direction::InOut, {}});
  } else {
    m.result = automation::VarType::Int32;
  }
  m.handler = [&row](automation::AutomationObject& o, automation::Invocation& call) {
    static_cast<TVARNIK&>(o).runCommand(row, call);
  };
  return m;
}

}  // namespace

std::string CommandRow::driverMethod() const { return "CMD_" + std::string(member.substr(2)); }
std::vector<std::string> CommandRow::inputNames() const { return words(inputs); }
std::vector<std::string> CommandRow::outputNames() const { return words(outputs); }

std::u16string CommandRow::label() const {
  return u"TVARNIK." + platform::fromAscii(has(kDriverLabel) ? driverMethod() : std::string(member)) + u" :";
}

std::span<const CommandRow> commandRows() { return kRows; }

std::vector<automation::Member> commandMembers(std::string_view first, std::string_view last) {
  const auto named = [](std::string_view name) {
    return std::find_if(std::begin(kRows), std::end(kRows), [&](const CommandRow& r) { return r.member == name; });
  };
  const auto from = named(first), to = named(last);
  if (from == std::end(kRows) || to == std::end(kRows) || to < from) throw std::logic_error("no command members");
  std::vector<automation::Member> out;
  for (auto it = from; it <= to; ++it) out.push_back(memberOf(*it));
  return out;
}

// The wrapper of every command member: inputs, then in/out texts converted to 8-bit text in
// the system's page (the in/out texts only where the row passes them in), the driver's
// method by name, the outputs back to the client and the end step, in every case.
void TVARNIK::runCommand(const CommandRow& row, automation::Invocation& call) {
  const std::uint32_t ansi = platform::CodePage::systemAnsi();
  const std::size_t inputCount = row.inputNames().size();
  const std::size_t outputCount = row.outputNames().size();
  std::vector<std::string> inputs, outputs(outputCount);
  for (std::size_t i = 0; i < inputCount; ++i) {
    const automation::Value& v = call.params[i];
    if (i == 0 && row.has(kBoolInput))
      inputs.emplace_back(std::get<bool>(v) ? "1" : "0");
    else
      inputs.push_back(platform::CodePage::encode(std::get<std::u16string>(v), ansi));
  }
  if (row.has(kPassedIn))
    for (std::size_t i = 0; i < outputCount; ++i)
      outputs[i] = platform::CodePage::encode(std::get<std::u16string>(call.params[inputCount + i]), ansi);

  std::int32_t result = -1;
  try {
    result = MY_FP ? MY_FP->runMethod(row.driverMethod(), inputs, outputs) : kNoDriver;
  } catch (const std::exception& e) {
    logException(row.label(), e.what());
  }

  for (std::size_t i = 0; i < outputCount; ++i)
    call.params[inputCount + i] = platform::CodePage::decode(outputs[i], ansi);
  if (row.has(kResultParam))
    call.params[inputCount + outputCount] = result;
  else
    call.result = result;
  endStep(result);
}

}  // namespace varnik::legacy::automation
