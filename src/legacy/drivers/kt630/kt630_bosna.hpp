// The driver of the older stack for the KT630 family of fiscal printers: the protocol base
// with the table of the 48 status bits, a status check that accepts every well-formed
// answer, and one method per device command.
//
// Every command method takes its inputs as 8-bit texts and fills its outputs (listed after
// the inputs); it returns 0 when a well-formed answer came back, else a negative code
// -(command * 1000 + step). A failed input check returns its code and sends nothing. No
// method throws: an exception is written to the error log ("TKT630_BOSNA_01.<method>: "
// and the message) and returns the code of the step it interrupted. The device's status
// bits are not judged; they stay in F_S0..F_S5 and in the status-bit table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/drivers/fp_base.hpp"
#include "legacy/drivers/kt630/methods.hpp"

namespace varnik::legacy {

class TKT630_BOSNA_01 : public TFP_BASE {
 public:
  using S = std::string;

  TKT630_BOSNA_01(int port, int baudrate);

  // Empties the last error message and accepts the answer, whatever its status bytes say.
  bool Check_Status() override;
  // Bits 0 to 6 of the status byte as they came (bit 7 never; byte 3 bit 6 never).
  void GET_STBYTE(int index) override;
  // The 48 texts of the status bits; every bit clear, none checked for errors.
  void INIT_SWITHCES() override;

  // The text of a status bit; empty outside bytes 0..5 and bits 0..7.
  std::u16string GET_MSG(int BYTE_INDX, int BIT_INDX) const;

  // Runs the method of that name (see kt630::methods()) with its inputs and outputs in
  // its order; the outputs are read and written in place. -1 for an unknown name or a
  // count of inputs or outputs that is not the method's.
  int runMethod(std::string_view name, const std::vector<S>& inputs, std::vector<S>& outputs);

  int CMD_33_0_0() { return run("CMD_33_0_0", {}, {}); }
  int CMD_34_0_0(S& Date_orPrint) { return run("CMD_34_0_0", {Date_orPrint}, {&Date_orPrint}); }
  int CMD_35_0_0(const S& TRGT_TEXT) { return run("CMD_35_0_0", {TRGT_TEXT}, {}); }
  int CMD_38_0_0() { return run("CMD_38_0_0", {}, {}); }
  int CMD_39_0_0() { return run("CMD_39_0_0", {}, {}); }
  int CMD_41_0_0(S& F_RESULT) { return run("CMD_41_0_0", {}, {&F_RESULT}); }
  int CMD_42_0_0(const S& TRGT_TEXT) { return run("CMD_42_0_0", {TRGT_TEXT}, {}); }
  int CMD_43_0_0(const S& INP_STR, S& FP_ANSWER) { return run("CMD_43_0_0", {INP_STR}, {&FP_ANSWER}); }
  int CMD_44_0_0(const S& TRGT_LINESCOUNT, const S& Option) { return run("CMD_44_0_0", {TRGT_LINESCOUNT, Option}, {}); }
  int CMD_45_0_0(S& F_RESULT) { return run("CMD_45_0_0", {}, {&F_RESULT}); }
  int CMD_47_0_0(const S& TRGT_TEXT) { return run("CMD_47_0_0", {TRGT_TEXT}, {}); }
  int CMD_48_0_0(const S& IOSA, const S& OpCode, const S& OpPwd, const S& TillNmb, const S& RecNo, S& TotRec,
                 S& FiscRec, S& ReklRec) {
    return run("CMD_48_0_0", {IOSA, OpCode, OpPwd, TillNmb, RecNo}, {&TotRec, &FiscRec, &ReklRec});
  }
  int CMD_50_0_0(const S& START_DATE, const S& END_DATE, S& F_RESULT, S& F_DATA) {
    return run("CMD_50_0_0", {START_DATE, END_DATE}, {&F_RESULT, &F_DATA});
  }
  int CMD_51_0_0(const S& Option, S& SubTotal, S& Tax_A, S& Tax_E, S& Tax_J, S& Tax_K, S& Tax_M) {
    return run("CMD_51_0_0", {Option}, {&SubTotal, &Tax_A, &Tax_E, &Tax_J, &Tax_K, &Tax_M});
  }
  int CMD_52_0_0(const S& SIGN, const S& PLU, const S& QWAN, const S& PERC) {
    return run("CMD_52_0_0", {SIGN, PLU, QWAN, PERC}, {});
  }
  int CMD_52_1_0(const S& Option) { return run("CMD_52_1_0", {Option}, {}); }
  int CMD_53_0_0(const S& Inp_PaidMode, const S& Inp_Amount, S& F_PaidCode, S& F_Amount) {
    return run("CMD_53_0_0", {Inp_PaidMode, Inp_Amount}, {&F_PaidCode, &F_Amount});
  }
  int CMD_55_0_0(const S& IBK, const S& Ln1, const S& Ln2, const S& Ln3, const S& Ln4, const S& Ln5, const S& Ln6) {
    return run("CMD_55_0_0", {IBK, Ln1, Ln2, Ln3, Ln4, Ln5, Ln6}, {});
  }
  int CMD_56_0_0(S& TotRec, S& FiscRec, S& ReklRec) { return run("CMD_56_0_0", {}, {&TotRec, &FiscRec, &ReklRec}); }
  int CMD_60_0_0(const S& Flag) { return run("CMD_60_0_0", {Flag}, {}); }
  int CMD_61_0_0(const S& TRGT_DATE, const S& TRGT_TIME) { return run("CMD_61_0_0", {TRGT_DATE, TRGT_TIME}, {}); }
  int CMD_62_0_0(S& FP_ANSWER) { return run("CMD_62_0_0", {}, {&FP_ANSWER}); }
  int CMD_63_0_0() { return run("CMD_63_0_0", {}, {}); }
  int CMD_64_0_0(S& L_Rec, S& F_Tot_A, S& F_Tot_E, S& F_Tot_J, S& F_Tot_K, S& F_Tot_M, S& FR_Tot_A, S& FR_Tot_E,
                 S& FR_Tot_J, S& FR_Tot_K, S& FR_Tot_M, S& F_DATE) {
    return run("CMD_64_0_0", {},
               {&L_Rec, &F_Tot_A, &F_Tot_E, &F_Tot_J, &F_Tot_K, &F_Tot_M, &FR_Tot_A, &FR_Tot_E, &FR_Tot_J, &FR_Tot_K,
                &FR_Tot_M, &F_DATE});
  }
  int CMD_65_0_0(S& N_Rec, S& F_Tot_A, S& F_Tot_E, S& F_Tot_J, S& F_Tot_K, S& F_Tot_M, S& FR_Tot_A, S& FR_Tot_E,
                 S& FR_Tot_J, S& FR_Tot_K, S& FR_Tot_M) {
    return run("CMD_65_0_0", {},
               {&N_Rec, &F_Tot_A, &F_Tot_E, &F_Tot_J, &F_Tot_K, &F_Tot_M, &FR_Tot_A, &FR_Tot_E, &FR_Tot_J, &FR_Tot_K,
                &FR_Tot_M});
  }
  int CMD_68_0_0(S& F_Logical, S& F_Physical) { return run("CMD_68_0_0", {}, {&F_Logical, &F_Physical}); }
  int CMD_69_0_0(const S& REPORT_TYPE_OPTION, const S& OPTION_N, const S& OPTION_A, S& Closure, S& F_Total,
                 S& ReclaimTotal, S& F_Tot_A, S& F_Tot_E, S& F_Tot_J, S& F_Tot_K, S& F_Tot_M, S& FR_Tot_A, S& FR_Tot_E,
                 S& FR_Tot_J, S& FR_Tot_K, S& FR_Tot_M) {
    return run("CMD_69_0_0", {REPORT_TYPE_OPTION, OPTION_N, OPTION_A},
               {&Closure, &F_Total, &ReclaimTotal, &F_Tot_A, &F_Tot_E, &F_Tot_J, &F_Tot_K, &F_Tot_M, &FR_Tot_A,
                &FR_Tot_E, &FR_Tot_J, &FR_Tot_K, &FR_Tot_M});
  }
  int CMD_70_0_0(const S& Amount, S& ExitCode, S& CashSum, S& ServIn, S& ServOut) {
    return run("CMD_70_0_0", {Amount}, {&ExitCode, &CashSum, &ServIn, &ServOut});
  }
  int CMD_71_0_0() { return run("CMD_71_0_0", {}, {}); }
  int CMD_72_0_0(const S& Serial, S& ErrCode) { return run("CMD_72_0_0", {Serial}, {&ErrCode}); }
  int CMD_73_0_0(const S& START_NUM, const S& END_NUM, const S& Option) {
    return run("CMD_73_0_0", {START_NUM, END_NUM, Option}, {});
  }
  int CMD_74_0_0(const S& Option, S& S0, S& S1, S& S2, S& S3, S& S4, S& S5) {
    return run("CMD_74_0_0", {Option}, {&S0, &S1, &S2, &S3, &S4, &S5});
  }
  int CMD_76_0_0(const S& Inp_Option, S& F_Opened, S& S_Items, S& S_Amount, S& S_Tender) {
    return run("CMD_76_0_0", {Inp_Option}, {&F_Opened, &S_Items, &S_Amount, &S_Tender});
  }
  int CMD_79_0_0(const S& START_DATE, const S& END_DATE) { return run("CMD_79_0_0", {START_DATE, END_DATE}, {}); }
  int CMD_80_0_0(const S& SoundData) { return run("CMD_80_0_0", {SoundData}, {}); }
  int CMD_81_0_0(S& Sales, S& Voids) { return run("CMD_81_0_0", {}, {&Sales, &Voids}); }
  int CMD_83_0_0(bool To_Set, S& cDecimals, S& TAX_Enabled, S& Tax_A, S& Tax_E, S& Tax_J, S& Tax_K, S& Tax_M) {
    return run("CMD_83_0_0", {To_Set ? "1" : "0"}, {&cDecimals, &TAX_Enabled, &Tax_A, &Tax_E, &Tax_J, &Tax_K, &Tax_M});
  }
  int CMD_86_0_0(S& FP_ANSWER) { return run("CMD_86_0_0", {}, {&FP_ANSWER}); }
  int CMD_87_0_0() { return run("CMD_87_0_0", {}, {}); }
  int CMD_88_0_0(const S& SERVICE_TYPE) { return run("CMD_88_0_0", {SERVICE_TYPE}, {}); }
  int CMD_89_0_0(const S& Option, S& F_RESULT, S& F_FREE) { return run("CMD_89_0_0", {Option}, {&F_RESULT, &F_FREE}); }
  int CMD_90_0_0(const S& CALC, S& FNAME, S& FWREV, S& FWDATE, S& FWTIME, S& CHK, S& SW, S& COUNTRY, S& SER, S& FM) {
    return run("CMD_90_0_0", {CALC}, {&FNAME, &FWREV, &FWDATE, &FWTIME, &CHK, &SW, &COUNTRY, &SER, &FM});
  }
  int CMD_91_0_0(const S& COUNTRY, const S& Serial, S& F_RESULT, S& CountryStr) {
    return run("CMD_91_0_0", {COUNTRY, Serial}, {&F_RESULT, &CountryStr});
  }
  int CMD_92_0_0(const S& FMnumber, S& F_RESULT) { return run("CMD_92_0_0", {FMnumber}, {&F_RESULT}); }
  int CMD_96_0_0(const S& IOSA, S& F_RESULT) { return run("CMD_96_0_0", {IOSA}, {&F_RESULT}); }
  int CMD_97_0_0(S& Tax_A, S& Tax_E, S& Tax_J, S& Tax_K, S& Tax_M) {
    return run("CMD_97_0_0", {}, {&Tax_A, &Tax_E, &Tax_J, &Tax_K, &Tax_M});
  }
  int CMD_98_0_0(const S& JIB, const S& PDV, S& F_RESULT) { return run("CMD_98_0_0", {JIB, PDV}, {&F_RESULT}); }
  int CMD_99_0_0(S& JIB, S& PDV) { return run("CMD_99_0_0", {}, {&JIB, &PDV}); }
  int CMD_100_0_0(const S& TRGT_TEXT) { return run("CMD_100_0_0", {TRGT_TEXT}, {}); }
  int CMD_101_0_0(const S& OpCode, const S& OldPwd, const S& NewPwd) {
    return run("CMD_101_0_0", {OpCode, OldPwd, NewPwd}, {});
  }
  int CMD_102_0_0(const S& OpCode, const S& OldPwd, const S& OpName) {
    return run("CMD_102_0_0", {OpCode, OldPwd, OpName}, {});
  }
  int CMD_103_0_0(S& CanVd, S& F_Tot_A, S& F_Tot_E, S& F_Tot_J, S& F_Tot_K, S& F_Tot_M) {
    return run("CMD_103_0_0", {}, {&CanVd, &F_Tot_A, &F_Tot_E, &F_Tot_J, &F_Tot_K, &F_Tot_M});
  }
  int CMD_104_0_0(const S& OpCode, const S& OpPwd) { return run("CMD_104_0_0", {OpCode, OpPwd}, {}); }
  int CMD_105_0_0() { return run("CMD_105_0_0", {}, {}); }
  int CMD_106_0_0(const S& mSec) { return run("CMD_106_0_0", {mSec}, {}); }
  int CMD_107_0_0(const S& Option, const S& INP_PARAMETERS, S& F_RESULT, S& F_DATA) {
    return run("CMD_107_0_0", {Option, INP_PARAMETERS}, {&F_RESULT, &F_DATA});
  }
  int CMD_109_0_0(const S& Option, const S& START_DATE, const S& END_DATE, S& F_RESULT, S& F_DATA) {
    return run("CMD_109_0_0", {Option, START_DATE, END_DATE}, {&F_RESULT, &F_DATA});
  }
  int CMD_110_0_0(S& Cash, S& Virman, S& Card, S& Cheque, S& Closure, S& Rec, S& ReclRec) {
    return run("CMD_110_0_0", {}, {&Cash, &Virman, &Card, &Cheque, &Closure, &Rec, &ReclRec});
  }
  int CMD_111_0_0(const S& Print_Option) { return run("CMD_111_0_0", {Print_Option}, {}); }
  int CMD_112_0_0(const S& TRGT_OPCODE, S& Rec, S& Sales, S& Total, S& ReclRec, S& ReclSales, S& ReclTotal,
                  S& DiscountCnt, S& Discount, S& MarkupCnt, S& Markup, S& OP_VOID_NUM, S& OP_VOID_SUM, S& OP_PASSWORD,
                  S& OP_NAME) {
    return run("CMD_112_0_0", {TRGT_OPCODE},
               {&Rec, &Sales, &Total, &ReclRec, &ReclSales, &ReclTotal, &DiscountCnt, &Discount, &MarkupCnt, &Markup,
                &OP_VOID_NUM, &OP_VOID_SUM, &OP_PASSWORD, &OP_NAME});
  }
  int CMD_114_0_0(const S& Closure1, const S& Report_Type, const S& Closure2, S& F_RESULT, S& F_DATA) {
    return run("CMD_114_0_0", {Closure1, Report_Type, Closure2}, {&F_RESULT, &F_DATA});
  }
  int CMD_114_1_0(const S& Closure1, S& F_RESULT, S& F_DateTime, S& RateA, S& RateE, S& RateJ, S& RateK, S& RateM) {
    return run("CMD_114_1_0", {Closure1}, {&F_RESULT, &F_DateTime, &RateA, &RateE, &RateJ, &RateK, &RateM});
  }
  int CMD_114_1_1(const S& Closure1, S& F_RESULT, S& Rec, S& ReclRec, S& Sales, S& ReclSales, S& Voids, S& ReclVoids) {
    return run("CMD_114_1_1", {Closure1}, {&F_RESULT, &Rec, &ReclRec, &Sales, &ReclSales, &Voids, &ReclVoids});
  }
  int CMD_114_1_2(const S& Closure1, S& F_RESULT, S& FTOT_TAX_A, S& FTOT_TAX_E, S& FTOT_TAX_J, S& FTOT_TAX_K,
                  S& FTOT_TAX_M, S& FTOT_RTAX_A, S& FTOT_RTAX_E, S& FTOT_RTAX_J, S& FTOT_RTAX_K, S& FTOT_RTAX_M) {
    return run("CMD_114_1_2", {Closure1},
               {&F_RESULT, &FTOT_TAX_A, &FTOT_TAX_E, &FTOT_TAX_J, &FTOT_TAX_K, &FTOT_TAX_M, &FTOT_RTAX_A, &FTOT_RTAX_E,
                &FTOT_RTAX_J, &FTOT_RTAX_K, &FTOT_RTAX_M});
  }
  int CMD_114_1_3(const S& Closure1, S& F_RESULT, S& FTOT_VAT_A, S& FTOT_VAT_E, S& FTOT_VAT_J, S& FTOT_VAT_K,
                  S& FTOT_VAT_M, S& FTOT_RVAT_A, S& FTOT_RVAT_E, S& FTOT_RVAT_J, S& FTOT_RVAT_K, S& FTOT_RVAT_M) {
    return run("CMD_114_1_3", {Closure1},
               {&F_RESULT, &FTOT_VAT_A, &FTOT_VAT_E, &FTOT_VAT_J, &FTOT_VAT_K, &FTOT_VAT_M, &FTOT_RVAT_A, &FTOT_RVAT_E,
                &FTOT_RVAT_J, &FTOT_RVAT_K, &FTOT_RVAT_M});
  }
  int CMD_114_1_4(const S& Closure1, S& F_RESULT, S& FTOT_NETO_A, S& FTOT_NETO_E, S& FTOT_NETO_J, S& FTOT_NETO_K,
                  S& FTOT_NETO_M, S& FTOT_RNETO_A, S& FTOT_RNETO_E, S& FTOT_RNETO_J, S& FTOT_RNETO_K, S& FTOT_RNETO_M) {
    return run("CMD_114_1_4", {Closure1},
               {&F_RESULT, &FTOT_NETO_A, &FTOT_NETO_E, &FTOT_NETO_J, &FTOT_NETO_K, &FTOT_NETO_M, &FTOT_RNETO_A,
                &FTOT_RNETO_E, &FTOT_RNETO_J, &FTOT_RNETO_K, &FTOT_RNETO_M});
  }
  int CMD_114_1_5(const S& Closure1, const S& Closure2, S& F_RESULT, S& Rec, S& ReclRec, S& Sales, S& ReclSales,
                  S& Voids, S& ReclVoids) {
    return run("CMD_114_1_5", {Closure1, Closure2},
               {&F_RESULT, &Rec, &ReclRec, &Sales, &ReclSales, &Voids, &ReclVoids});
  }
  int CMD_114_1_6(const S& Closure1, const S& Closure2, S& F_RESULT, S& FTOT_TAX_A, S& FTOT_TAX_E, S& FTOT_TAX_J,
                  S& FTOT_TAX_K, S& FTOT_TAX_M, S& FTOT_RTAX_A, S& FTOT_RTAX_E, S& FTOT_RTAX_J, S& FTOT_RTAX_K,
                  S& FTOT_RTAX_M) {
    return run("CMD_114_1_6", {Closure1, Closure2},
               {&F_RESULT, &FTOT_TAX_A, &FTOT_TAX_E, &FTOT_TAX_J, &FTOT_TAX_K, &FTOT_TAX_M, &FTOT_RTAX_A, &FTOT_RTAX_E,
                &FTOT_RTAX_J, &FTOT_RTAX_K, &FTOT_RTAX_M});
  }
  int CMD_114_1_7(const S& Closure1, const S& Closure2, S& F_RESULT, S& FTOT_VAT_A, S& FTOT_VAT_E, S& FTOT_VAT_J,
                  S& FTOT_VAT_K, S& FTOT_VAT_M, S& FTOT_RVAT_A, S& FTOT_RVAT_E, S& FTOT_RVAT_J, S& FTOT_RVAT_K,
                  S& FTOT_RVAT_M) {
    return run("CMD_114_1_7", {Closure1, Closure2},
               {&F_RESULT, &FTOT_VAT_A, &FTOT_VAT_E, &FTOT_VAT_J, &FTOT_VAT_K, &FTOT_VAT_M, &FTOT_RVAT_A, &FTOT_RVAT_E,
                &FTOT_RVAT_J, &FTOT_RVAT_K, &FTOT_RVAT_M});
  }
  int CMD_114_1_8(const S& Closure1, const S& Closure2, S& F_RESULT, S& FTOT_NETO_A, S& FTOT_NETO_E, S& FTOT_NETO_J,
                  S& FTOT_NETO_K, S& FTOT_NETO_M, S& FTOT_RNETO_A, S& FTOT_RNETO_E, S& FTOT_RNETO_J, S& FTOT_RNETO_K,
                  S& FTOT_RNETO_M) {
    return run("CMD_114_1_8", {Closure1, Closure2},
               {&F_RESULT, &FTOT_NETO_A, &FTOT_NETO_E, &FTOT_NETO_J, &FTOT_NETO_K, &FTOT_NETO_M, &FTOT_RNETO_A,
                &FTOT_RNETO_E, &FTOT_RNETO_J, &FTOT_RNETO_K, &FTOT_RNETO_M});
  }
  int CMD_114_1_9(const S& Closure1, S& F_RESULT, S& F_RateA, S& F_RateE, S& F_RateJ, S& F_RateK, S& F_RateM) {
    return run("CMD_114_1_9", {Closure1}, {&F_RESULT, &F_RateA, &F_RateE, &F_RateJ, &F_RateK, &F_RateM});
  }
  int CMD_115_0_0(const S& MY_OPTION, const S& ROW_NUM, S& ROW_DATA) {
    return run("CMD_115_0_0", {MY_OPTION, ROW_NUM}, {&ROW_DATA});
  }
  int CMD_116_0_0(const S& TRGT_ADDRESS, const S& TRGT_BYTES, S& F_DATA) {
    return run("CMD_116_0_0", {TRGT_ADDRESS, TRGT_BYTES}, {&F_DATA});
  }
  int CMD_117_0_0(const S& TRGT_BLOCK, S& F_DATA) { return run("CMD_117_0_0", {TRGT_BLOCK}, {&F_DATA}); }
  int CMD_118_0_0(const S& TRGT_ADDRESS, const S& TRGT_BYTES, S& F_DATA) {
    return run("CMD_118_0_0", {TRGT_ADDRESS, TRGT_BYTES}, {&F_DATA});
  }
  int CMD_119_0_0(const S& TRGT_CMD, const S& TRGT_ADDRESS, const S& TRGT_BYTES, S& F_RESULT, S& F_DATA) {
    return run("CMD_119_0_0", {TRGT_CMD, TRGT_ADDRESS, TRGT_BYTES}, {&F_RESULT, &F_DATA});
  }
  int CMD_120_0_0(const S& TRGT_CMD, const S& Closure, S& F_RESULT, S& F_DATA) {
    return run("CMD_120_0_0", {TRGT_CMD, Closure}, {&F_RESULT, &F_DATA});
  }
  int CMD_122_0_0(const S& Option, const S& START_DATE, const S& END_DATE, S& F_RESULT, S& F_DATA) {
    return run("CMD_122_0_0", {Option, START_DATE, END_DATE}, {&F_RESULT, &F_DATA});
  }
  int CMD_123_0_0(const S& Option, const S& START_DATE, const S& END_DATE, S& F_RESULT, S& F_DATA) {
    return run("CMD_123_0_0", {Option, START_DATE, END_DATE}, {&F_RESULT, &F_DATA});
  }
  int CMD_125_0_0(const S& Option) { return run("CMD_125_0_0", {Option}, {}); }
  int CMD_126_0_0(S& F_RESULT) { return run("CMD_126_0_0", {}, {&F_RESULT}); }

 private:
  int run(std::string_view name, std::initializer_list<S> inputs, std::initializer_list<S*> outputs);
  int run(const kt630::Method& m, std::vector<S> inputs, const std::vector<S*>& outputs);
  void storeAnswer(const kt630::Method& m, const S& answer, const std::vector<S*>& outputs, int& result);
};

}  // namespace varnik::legacy
