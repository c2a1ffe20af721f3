// The rows of the KT810 command methods. Checks stand in the order they run; an input with a
// length-at-most check is cut to that length when cutting is on.
#include "legacy/drivers/kt810/command_table.hpp"

#include <algorithm>

namespace varnik::legacy::kt810 {
namespace {

// Separators of the answers that the device may end with any blank-like character.
constexpr std::string_view kAnyBlank = ",;\n\t ";

}  // namespace

// Built on first use, so that the table is whole whenever it is asked for, also from the
// initialisation of another unit.
std::span<const Command> commands() {
  // Checks shared by several parameters.
  static const std::initializer_list<Rule> kPresent = {present()};
  static const std::initializer_list<Rule> kReal = {present(), real()};
  static const std::initializer_list<Rule> kOperatorCode = {present(), integerAtMost(32), integerAtLeast(1)};
  static const std::initializer_list<Rule> kPassword = {present(), lengthAtMost(8), lengthAtLeast(4)};
  static const std::initializer_list<Rule> kDate6 = {present(), lengthAtMost(6)};
  static const std::initializer_list<Rule> kTaxGroup = {present(), oneOf("A,E,J,K,M")};
  static const std::initializer_list<Rule> kPrice = {present(), real(), currencyAtMost(999999.99)};
  static const std::initializer_list<Rule> kItemName = {present(), lengthAtMost(36)};
  static const std::initializer_list<Rule> kRowNumber = {present(), integerAtMost(95), integerAtLeast(0)};
  static const std::initializer_list<Rule> kOneChar01 = {present(), lengthAtMost(1), lengthAtLeast(1), oneOf("0,1")};

  static const Command kCommands[] = {
      // --- 33 to 47 ---
      {"command_33_0_0", 33, {}},
      {"command_34_0_0", 34, {{"RecLeft", Out}, {"DateTime", Out}, {"EndDate", Out}}, "", ",",
       {field(0, "RecLeft"), field(1, "DateTime"), field(2, "EndDate")}},
      {"command_34_1_0", 34,
       {{"inputEndDate", In, kPresent}, {"RecLeft", Out}, {"DateTime", Out}, {"EndDate", Out}},
       "{inputEndDate}", ",", {field(0, "RecLeft"), field(1, "DateTime"), field(2, "EndDate")}},
      {"command_34_2_0", 34, {{"printerResult", Out}}, "P", ",", {field(0, "printerResult")}},
      // The parameter's name is spelt with a Cyrillic capital Te, as the automation member's is.
      {"command_35_0_0", 35, {{"input\u0422ext", In, {present(), lengthAtMost(20)}}}, "{input\u0422ext}"},
      {"command_38_0_0", 38, {}},
      {"command_39_0_0", 39, {}},
      {"command_41_0_0", 41, {{"printerResult", Out}}, "", ",", {field(0, "printerResult")}},
      {"command_42_0_0", 42, {{"inputText", In, {present(), lengthAtMost(36)}}}, "{inputText}"},
      {"command_43_0_0", 43, {{"itemIndex", In}, {"inputData", In}, {"printerOutput", Out}},
       "{itemIndex}{inputData}", "", {field(0, "printerOutput")}, kShortUnit},
      {"command_44_0_0", 44, {{"targetLines", In, {present(), integerAtMost(99), integerAtLeast(1)}}},
       "{targetLines}"},
      {"command_45_0_0", 45, {{"printerResult", Out}}, "", ",", {field(0, "printerResult")}},
      {"command_47_0_0", 47, {{"inputText", In, {present(), lengthAtMost(20)}}}, "{inputText}"},

      // --- 48 to 56 ---
      {"command_48_0_0", 48,
       {{"IOSA", In, {present(), lengthAtMost(16), lengthAtLeast(16)}},
        {"OpCode", In, kOperatorCode},
        {"OpPwd", In, {present(), lengthAtMost(8), integerAtMost(99999999), lengthAtLeast(4)}},
        {"TillNmb", In, {present(), integerAtMost(99999)}},
        {"TotRec", Out}, {"FiscRec", Out}, {"ReklRec", Out}},
       "{IOSA},{OpCode},{OpPwd},{TillNmb}", ",",
       {field(0, "TotRec"), field(1, "FiscRec"), field(2, "ReklRec")}},
      {"command_48_1_0", 48,
       {{"IOSA", In}, {"OpCode", In}, {"OpPwd", In}, {"TillNmb", In}, {"RecNo", In},
        {"TotRec", Out}, {"FiscRec", Out}, {"ReklRec", Out}},
       "{IOSA},{OpCode},{OpPwd},{TillNmb},{RecNo}", ",",
       {field(0, "TotRec"), field(1, "FiscRec"), field(2, "ReklRec")}, kShortUnit},
      // Kept as the device family documents it: the date goes to DDMMYY only when field 5 is
      // there, and is then read from field 8; an answer with field 5 but without field 8 is an
      // error of the split (-2).
      {"command_50_0_0", 50,
       {{"StartDate", In, kDate6}, {"EndDate", In, kDate6},
        {"F_RESULT", Out, {lengthAtMost(1)}}, {"taxRateAA", Out}, {"taxRateEE", Out},
        {"taxRateJJ", Out}, {"taxRateKK", Out}, {"taxRateMM", Out}, {"DDMMYY", Out}},
       "{StartDate},{EndDate}", ",",
       {firstChar(0, "F_RESULT"), fromSecond(0, "taxRateAA"), field(1, "taxRateEE"),
        field(2, "taxRateJJ"), field(3, "taxRateKK"), field(4, "taxRateMM"), fieldWhen(8, "DDMMYY", 5)}},
      {"command_51_0_0", 51,
       {{"toDisplay", In, {present(), lengthAtMost(1), lengthAtLeast(1), oneOf("1")}},
        {"SubTotal", Out, {present(), lengthAtMost(10)}}, {"taxGroupA", Out}, {"taxGroupE", Out},
        {"taxGroupJ", Out}, {"taxGroupM", Out}},
       "{toDisplay}", ",",
       {field(0, "SubTotal"), field(1, "taxGroupA"), field(2, "taxGroupE"), field(3, "taxGroupJ"),
        field(4, "taxGroupM")}},
      {"command_52_0_0", 52,
       {{"PLU", In, {present(), integer()}},
        {"itemQwantity", In, {present(), quantityAtMost(99999.999)}},
        {"adjustmentPercent", In, {present(), currencyAtMost(99), currencyAtLeast(-99)}}},
       "S{PLU}*{itemQwantity},{adjustmentPercent}"},
      {"command_52_0_1", 52,
       {{"PLU", In, {present(), integer()}}, {"itemQwantity", In, {present(), quantityAtMost(99999.999)}}},
       "S{PLU}*{itemQwantity}"},
      {"command_52_0_2", 52,
       {{"PLU", In, {present(), integer()}},
        {"adjustmentPercent", In, {present(), currencyAtMost(99), currencyAtLeast(-99)}}},
       "S{PLU},{adjustmentPercent}"},
      {"command_52_1_0", 52, {}, "VF"},
      {"command_52_1_1", 52, {}, "VL"},
      {"command_53_0_0", 53,
       {{"paidMode", In, {present(), oneOf("P,C,D,V")}},
        {"amountIn", In, {present(), currencyAtLeast(0), currencyAtMost(999999.99)}},
        {"paidCode", Out}, {"amountOut", Out}},
       "{paidMode}+{amountIn}", ",", {firstChar(0, "paidCode"), fromSecond(0, "amountOut")}},
      {"command_53_0_1", 53,
       {{"amountIn", In, {present(), currencyAtMost(999999.99), currencyAtLeast(0)}},
        {"paidCode", Out}, {"amountOut", Out}},
       "{amountIn}", ",", {firstChar(0, "paidCode"), fromSecond(0, "amountOut")}},
      {"command_53_0_2", 53,
       {{"paidMode", In, {present(), oneOf("P,C,D,V")}}, {"paidCode", Out}, {"amountOut", Out}},
       "{paidMode}", ",", {firstChar(0, "paidCode"), fromSecond(0, "amountOut")}},
      {"command_53_0_3", 53, {{"paidCode", Out}, {"amountOut", Out}}, "", ",",
       {firstChar(0, "paidCode"), fromSecond(0, "amountOut")}},
      {"command_55_0_0", 55,
       {{"IBK", In, {present(), lengthAtMost(13)}}, {"textLine1", In, kItemName},
        {"textLine2", In, kItemName}, {"textLine3", In, kItemName}, {"textLine4", In, kItemName},
        {"textLine5", In, kItemName}, {"textLine6", In, kItemName}},
       "{IBK},{textLine1}\t{textLine2}\t{textLine3}\t{textLine4}\t{textLine5}\t{textLine6}"},
      {"command_55_0_1", 55,
       {{"IBK", In, {present(), lengthAtMost(13)}}, {"textLine1", In, kItemName},
        {"textLine2", In, kItemName}, {"textLine3", In, kItemName}},
       "{IBK},{textLine1}\t{textLine2}\t{textLine3}"},
      {"command_56_0_0", 56, {{"totalReceipts", Out}, {"fiscalReceipts", Out}, {"returnedReceipts", Out}},
       "", ",", {field(0, "totalReceipts"), field(1, "fiscalReceipts"), field(2, "returnedReceipts")}},

      // --- 60 to 83 ---
      {"command_60_0_0", 60, {{"transitionTo", In, {present(), oneOf("0,1")}}}, "{transitionTo}"},
      {"command_61_0_0", 61,
       {{"targetDate", In, {present(), lengthAtMost(8)}}, {"targetTime", In, {present(), lengthAtMost(8)}}},
       "{targetDate} {targetTime}"},
      {"command_62_0_0", 62, {{"printerOutput", Out}}, "", ",", {field(0, "printerOutput")}},
      {"command_62_0_1", 62,
       {{"day", Out, kPresent}, {"month", Out, kPresent}, {"year", Out, kPresent},
        {"hour", Out, kPresent}, {"minute", Out, kPresent}, {"sec", Out, kPresent}},
       "", ",",
       {chars(0, 1, 2, "day"), chars(0, 4, 2, "month"), chars(0, 7, 2, "year"),
        chars(0, 10, 2, "hour"), chars(0, 13, 2, "minute"), chars(0, 16, 2, "sec")}},
      {"command_63_0_0", 63, {}},
      {"command_64_0_0", 64,
       {{"operationResult", Out}, {"lastFiscalRecordNumber", Out},
        {"fiscalTotalTaxA", Out}, {"fiscalTotalTaxE", Out}, {"fiscalTotalTaxJ", Out},
        {"fiscalTotalTaxK", Out}, {"fiscalTotalTaxM", Out},
        {"returnTotalTaxA", Out}, {"returnTotalTaxE", Out}, {"returnTotalTaxJ", Out},
        {"returnTotalTaxK", Out}, {"returnTotalTaxM", Out}, {"fiscalRecordDate", Out}},
       "", ",",
       {firstChar(0, "operationResult"), fromSecond(0, "lastFiscalRecordNumber"),
        field(1, "fiscalTotalTaxA"), field(2, "fiscalTotalTaxE"), field(3, "fiscalTotalTaxJ"),
        field(4, "fiscalTotalTaxK"), field(5, "fiscalTotalTaxM"),
        field(6, "returnTotalTaxA"), field(7, "returnTotalTaxE"), field(8, "returnTotalTaxJ"),
        field(9, "returnTotalTaxK"), field(10, "returnTotalTaxM"), field(11, "fiscalRecordDate")}},
      {"command_65_0_0", 65,
       {{"nextFiscalRecordNumber", Out},
        {"fiscalTotalTaxA", Out}, {"fiscalTotalTaxE", Out}, {"fiscalTotalTaxJ", Out},
        {"fiscalTotalTaxK", Out}, {"fiscalTotalTaxM", Out},
        {"returnTotalTaxA", Out}, {"returnTotalTaxE", Out}, {"returnTotalTaxJ", Out},
        {"returnTotalTaxK", Out}, {"returnTotalTaxM", Out}},
       "", ",",
       {field(0, "nextFiscalRecordNumber"),
        field(1, "fiscalTotalTaxA"), field(2, "fiscalTotalTaxE"), field(3, "fiscalTotalTaxJ"),
        field(4, "fiscalTotalTaxK"), field(5, "fiscalTotalTaxM"),
        field(6, "returnTotalTaxA"), field(7, "returnTotalTaxE"), field(8, "returnTotalTaxJ"),
        field(9, "returnTotalTaxK"), field(10, "returnTotalTaxM")}},
      {"command_68_0_0", 68, {{"logicalCount", Out}, {"physicalCount", Out}}, "", ",",
       {field(0, "logicalCount"), field(1, "physicalCount")}},
      {"command_69_0_0", 69,
       {{"reportTypeOption", In, {present(), lengthAtMost(1), lengthAtLeast(1), oneOf("0,2")}},
        {"nOption", In}, {"aOption", In},
        {"closureNumber", Out, {integer()}}, {"fiscalTotal", Out}, {"returnsTotal", Out},
        {"fiscalAmountTaxA", Out}, {"fiscalAmountTaxE", Out}, {"fiscalAmountTaxJ", Out},
        {"fiscalAmountTaxK", Out}, {"fiscalAmountTaxM", Out},
        {"returnAmountTaxA", Out}, {"returnAmountTaxE", Out}, {"returnAmountTaxJ", Out},
        {"returnAmountTaxK", Out}, {"returnAmountTaxM", Out}},
       "{reportTypeOption}{nOption}{aOption}", ",",
       {field(0, "closureNumber"), field(1, "fiscalTotal"), field(2, "returnsTotal"),
        field(3, "fiscalAmountTaxA"), field(4, "fiscalAmountTaxE"), field(5, "fiscalAmountTaxJ"),
        field(6, "fiscalAmountTaxK"), field(7, "fiscalAmountTaxM"),
        field(8, "returnAmountTaxA"), field(9, "returnAmountTaxE"), field(10, "returnAmountTaxJ"),
        field(11, "returnAmountTaxK"), field(12, "returnAmountTaxM")}},
      // No presence check: an empty amount fails the number check.
      {"command_70_0_0", 70,
       {{"amountIn", In, {real()}},
        {"ExitCode", Out, {oneOf("P,F")}}, {"sumInCashRegister", Out, kReal},
        {"totalForAllInputs", Out, kReal}, {"totalForOutputs", Out, kReal}},
       "{amountIn}", ",",
       {field(0, "ExitCode"), field(1, "sumInCashRegister"), field(2, "totalForAllInputs"),
        field(3, "totalForOutputs")}},
      {"command_71_0_0", 71, {}},
      {"command_72_0_0", 72, {{"serialNumber", In}, {"errorCode", Out}}, "{serialNumber}", kAnyBlank,
       {field(0, "errorCode")}},
      {"command_73_0_0", 73,
       {{"startRecord", In, {present(), integer()}}, {"endRecord", In, {present(), integer()}},
        {"reportType", In, {present(), oneOf("0,1")}}},
       "{startRecord},{endRecord},{reportType}"},
      // Status bytes: the option is checked whatever the input-check setting says.
      {"command_74_0_0", 74,
       {{"Option", In, {present(-74001), oneOf("W,X", -74002)}},
        {"S0", Out}, {"S1", Out}, {"S2", Out}, {"S3", Out}, {"S4", Out}, {"S5", Out}},
       "{Option}", ",", {}, {Folder::Unit, Folder::Unit, false, Folder::Unit, "CMD_74_0_0"},
       Special::StatusBytes},
      {"command_74_0_1", 74,
       {{"S0", Out}, {"S1", Out}, {"S2", Out}, {"S3", Out}, {"S4", Out}, {"S5", Out}},
       "", ",", {}, {Folder::Unit, Folder::Unit, false, Folder::Unit, "CMD_74_0_1"},
       Special::StatusBytes},
      // The list check runs before the presence check, so an empty flag fails the list.
      {"command_76_0_0", 76,
       {{"receiptIsOpened", Out, {oneOf("0,1"), present(), lengthAtMost(1)}},
        {"countOfRegisteredSales", Out, {present(), integer()}},
        {"lastFiscalReceiptAmount", Out, kReal}, {"lastFiscalReceiptTender", Out, kReal}},
       "T", ",",
       {field(0, "receiptIsOpened"), field(1, "countOfRegisteredSales"),
        field(2, "lastFiscalReceiptAmount"), field(3, "lastFiscalReceiptTender")}},
      {"command_79_0_0", 79, {{"StartDate", In, kDate6}, {"EndDate", In, kDate6}}, "{StartDate},{EndDate}"},
      {"command_80_0_0", 80, {{"soundData", In}}, "{soundData}"},
      {"command_81_0_0", 81, {{"salesCount", Out}, {"voidsCount", Out}}, "", kAnyBlank,
       {field(0, "salesCount"), field(1, "voidsCount")}},
      {"command_83_0_0", 83,
       {{"inputDecimals", In}, {"inputTaxFlags", In}, {"inputTaxA", In}, {"inputTaxE", In},
        {"inputTaxJ", In}, {"inputTaxK", In}, {"inputTaxM", In},
        {"outputDecimals", Out}, {"outputTaxFlags", Out}, {"outputTaxA", Out}, {"outputTaxE", Out},
        {"outputTaxJ", Out}, {"outputTaxK", Out}, {"outputTaxM", Out}},
       "{inputDecimals},{inputTaxFlags},{inputTaxA},{inputTaxE},{inputTaxJ},{inputTaxK},{inputTaxM}", ",",
       {field(0, "outputDecimals"), field(1, "outputTaxFlags"), field(2, "outputTaxA"),
        field(3, "outputTaxE"), field(4, "outputTaxJ"), field(5, "outputTaxK"), field(6, "outputTaxM")},
       kShortUnit},
      {"command_83_0_1", 83,
       {{"outputDecimals", Out}, {"outputTaxFlags", Out}, {"outputTaxA", Out}, {"outputTaxE", Out},
        {"outputTaxJ", Out}, {"outputTaxK", Out}, {"outputTaxM", Out}},
       "", ",",
       {field(0, "outputDecimals"), field(1, "outputTaxFlags"), field(2, "outputTaxA"),
        field(3, "outputTaxE"), field(4, "outputTaxJ"), field(5, "outputTaxK"), field(6, "outputTaxM")},
       kOutputUnit},

      // --- 86 to 106 ---
      {"command_86_0_0", 86, {{"lastFiscalMemoryDate", Out, kPresent}}, "T", ",",
       {field(0, "lastFiscalMemoryDate")}},
      {"command_87_0_0", 87, {}},
      {"command_88_0_0", 88,
       {{"interventionType", In, {present(), lengthAtMost(1), oneOf("N,T,B,P,F,O,K,M,I")}}},
       "{interventionType}"},
      {"command_88_0_1", 88, {}},
      {"command_89_0_0", 89,
       {{"testOption", In, {present(), lengthAtMost(1), oneOf("T")}},
        {"operationResult", Out}, {"freeBlocks", Out}},
       "{testOption}", kAnyBlank, {field(0, "operationResult"), field(1, "freeBlocks")}},
      {"command_90_0_0", 90,
       {{"firmwareRevision", Out, kPresent}, {"firmwareDate", Out, kPresent},
        {"firmwareTime", Out, kPresent}, {"checkSum", Out, kPresent},
        {"softwareSwitches", Out, kPresent}, {"countryCode", Out},
        {"serialNumber", Out, kPresent}, {"fiscalMemoryNumber", Out, kPresent}},
       "1", ", ",
       {field(0, "firmwareRevision"), field(1, "firmwareDate"), field(2, "firmwareTime"),
        field(3, "checkSum"), field(4, "softwareSwitches"), field(5, "countryCode"),
        field(6, "serialNumber"), field(7, "fiscalMemoryNumber")}},
      {"command_90_diez", 90,
       {{"fiscalDeviceType", Out}, {"countryCode", Out, kPresent}, {"deviceModel", Out, kPresent},
        {"modificationCode", Out}, {"majorFirmwareVersion", Out, kPresent},
        {"buildFirmwareVersion", Out}, {"internalBuildVersion", Out, kPresent},
        {"serialNumber", Out, kPresent}},
       "#", ", ",
       {field(0, "fiscalDeviceType"), field(1, "countryCode"), field(2, "deviceModel"),
        field(3, "modificationCode"), field(4, "majorFirmwareVersion"),
        field(5, "buildFirmwareVersion"), field(6, "internalBuildVersion"), field(7, "serialNumber")},
       kLongUnit},
      {"command_91_0_0", 91,
       {{"serialNumber", In, {present(), lengthAtMost(8)}}, {"operationResult", Out}, {"countryStr", Out}},
       "10,{serialNumber}", kAnyBlank, {field(0, "operationResult"), field(1, "countryStr")}},
      {"command_92_0_0", 92,
       {{"fiscalMemoryNumber", In, {present(), lengthAtMost(8)}}, {"operationResult", Out}},
       "{fiscalMemoryNumber}", ",", {field(0, "operationResult")}},
      {"command_96_0_0", 96, {{"iosaNumber", In}, {"operationResult", Out}}, "{iosaNumber}", kAnyBlank,
       {field(0, "operationResult")}},
      {"command_97_0_0", 97,
       {{"taxRateA", Out, kReal}, {"taxRateE", Out, kReal}, {"taxRateJ", Out, kReal},
        {"taxRateK", Out, kReal}, {"taxRateM", Out, kReal}},
       "", ",",
       {field(0, "taxRateA"), field(1, "taxRateE"), field(2, "taxRateJ"), field(3, "taxRateK"),
        field(4, "taxRateM")}},
      {"command_98_0_0", 98,
       {{"JIB", In, {present(), lengthAtMost(13), lengthAtLeast(13)}},
        {"PDV", In, {present(), lengthAtMost(12), lengthAtLeast(12)}}, {"operationResult", Out}},
       "{JIB},{PDV}", kAnyBlank, {field(0, "operationResult")}},
      {"command_99_0_0", 99, {{"JIB", Out}, {"PDV", Out}}, "", ",", {field(0, "JIB"), field(1, "PDV")},
       kOutputUnit},
      {"command_100_0_0", 100, {{"inputText", In, {present(), lengthAtMost(40)}}}, "{inputText}"},
      {"command_101_0_0", 101,
       {{"operatorCode", In, kOperatorCode}, {"oldOperatorPassword", In, kPassword},
        {"newOperatorPassword", In, kPassword}},
       "{operatorCode},{oldOperatorPassword},{newOperatorPassword}"},
      {"command_102_0_0", 102,
       {{"operatorCode", In, kOperatorCode}, {"operatorPassword", In, kPassword},
        {"operatorName", In, {present(), lengthAtMost(24)}}},
       "{operatorCode},{operatorPassword},{operatorName}"},
      {"command_103_0_0", 103,
       {{"saleVoidIsPossible", Out, {present(), oneOf("0,1")}},
        {"taxGroupA", Out, kReal}, {"taxGroupE", Out, kReal}, {"taxGroupJ", Out, kReal},
        {"taxGroupK", Out, kReal}, {"taxGroupM", Out, kReal}},
       "", ",",
       {field(0, "saleVoidIsPossible"), field(1, "taxGroupA"), field(2, "taxGroupE"),
        field(3, "taxGroupJ"), field(4, "taxGroupK"), field(5, "taxGroupM")}},
      {"command_104_0_0", 104,
       {{"operatorCode", In, {present(), integer(), integerAtMost(32), integerAtLeast(1)}},
        {"password", In, {present(), lengthAtMost(8), lengthAtLeast(8), integer()}}},
       "{operatorCode},{password}"},
      {"command_105_0_0", 105, {}},
      {"command_106_0_0", 106, {{"mSec", In, {present(), integerAtMost(100), integerAtLeast(0)}}}, "{mSec}"},

      // --- 107: the article table ---
      {"command_107_0_0", 107,
       {{"taxGroup", In, kTaxGroup}, {"pluCode", In, kPresent}, {"singlePrice", In, kPrice},
        {"itemName", In, kItemName}, {"errorCode", Out}},
       "P{taxGroup}{pluCode},{singlePrice},{itemName}", ",", {field(0, "errorCode")}},
      {"command_107_0_1", 107,
       {{"taxGroup", In, kTaxGroup}, {"pluCode", In, kPresent}, {"singlePrice", In, kPrice},
        {"itemName", In, kItemName}, {"errorCode", Out}},
       "p{taxGroup}{pluCode},{singlePrice},{itemName}", ",", {field(0, "errorCode")}},
      {"command_107_1_0", 107, {{"errorCode", Out}}, "DA", ",", {field(0, "errorCode")}},
      {"command_107_1_1", 107, {{"pluCode", In, kPresent}, {"errorCode", Out}}, "D{pluCode}", ",",
       {field(0, "errorCode")}},
      {"command_107_2_0", 107,
       {{"inputPLUCode", In}, {"errorCode", Out}, {"pluCode", Out}, {"taxGroup", Out},
        {"singlePrice", Out}, {"soldAmount", Out}, {"itemName", Out}},
       "R{inputPLUCode}", ",",
       {firstChar(0, "errorCode"), fromSecond(0, "pluCode"), field(1, "taxGroup"),
        field(2, "singlePrice"), field(3, "soldAmount"), field(4, "itemName")},
       kShortUnit},
      {"command_107_3_0", 107, {{"pluCode", In, kPresent}, {"singlePrice", In, kPrice}, {"errorCode", Out}},
       "C{pluCode},{singlePrice}", ",", {field(0, "errorCode")}},
      {"command_107_4_0", 107, {{"errorCode", Out}, {"pluCode", Out}}, "X", ",",
       {field(0, "errorCode"), field(1, "pluCode")}},
      {"command_107_4_1", 107, {{"errorCode", Out}, {"pluCode", Out}}, "x", ",",
       {field(0, "errorCode"), field(1, "pluCode")}},
      {"command_107_5_0", 107,
       {{"errorCode", Out}, {"nameLength", Out}, {"itemsTCount", Out}, {"itemsPCount", Out}}, "I", ",",
       {field(0, "errorCode"), field(1, "nameLength"), field(2, "itemsTCount"), field(3, "itemsPCount")}},
#define VARNIK_KT810_ARTICLE_RECORD(method, input, data)                                     \
    {method, 107,                                                                              \
     {input {"errorCode", Out}, {"pluCode", Out}, {"taxGroup", Out, kTaxGroup},                \
      {"singlePrice", Out, kPrice}, {"itemName", Out, kItemName}},                             \
     data, ",",                                                                                \
     {field(0, "errorCode"), field(1, "pluCode"), field(2, "taxGroup"), field(3, "singlePrice"), \
      field(4, "itemName")}}
#define VARNIK_KT810_PLU {"inputPLUCode", In},
      VARNIK_KT810_ARTICLE_RECORD("command_107_6_0", , "F,,,,"),
      VARNIK_KT810_ARTICLE_RECORD("command_107_6_1", VARNIK_KT810_PLU, "F{inputPLUCode},,,,"),
      VARNIK_KT810_ARTICLE_RECORD("command_107_7_0", , "L,,,,"),
      VARNIK_KT810_ARTICLE_RECORD("command_107_7_1", VARNIK_KT810_PLU, "L{inputPLUCode},,,,"),
      VARNIK_KT810_ARTICLE_RECORD("command_107_8_0", , "f,,,,"),
      VARNIK_KT810_ARTICLE_RECORD("command_107_8_1", VARNIK_KT810_PLU, "f{inputPLUCode},,,,"),
      VARNIK_KT810_ARTICLE_RECORD("command_107_9_0", , "l,,,,"),
      VARNIK_KT810_ARTICLE_RECORD("command_107_9_1", VARNIK_KT810_PLU, "l{inputPLUCode},,,,"),
      VARNIK_KT810_ARTICLE_RECORD("command_107_10_0", , "N,,,,"),
      // Takes no article number although its name ends in 1: only the letter differs.
      VARNIK_KT810_ARTICLE_RECORD("command_107_10_1", , "n,,,,"),
#undef VARNIK_KT810_PLU
#undef VARNIK_KT810_ARTICLE_RECORD

      // --- 109 to 113 ---
      {"command_109_0_0", 109,
       {{"duplicateType", In}, {"StartDate", In}, {"EndDate", In}, {"printedCount", Out}},
       "{duplicateType},{StartDate},{EndDate}", ",", {field(0, "printedCount")}},
      // The one method whose output comes before its inputs.
      {"command_109_0_1", 109,
       {{"printedCount", Out}, {"recordType", In}, {"startNumber", In}, {"endNumber", In}},
       "#{recordType},{startNumber},{endNumber}", ",", {field(0, "printedCount")}},
      {"command_110_0_0", 110,
       {{"paidInCash", Out, kPresent}, {"paidWithVirman", Out}, {"paidWithCart", Out, kPresent},
        {"paidWithCheque", Out, kPresent}, {"currentFiscalRecordNumber", Out, kPresent},
        {"nextFiscalReceiptNumber", Out, {present(), integer()}}, {"nextReturnReceiptNumber", Out}},
       "", ",",
       {field(0, "paidInCash"), field(1, "paidWithVirman"), field(2, "paidWithCart"),
        field(3, "paidWithCheque"), field(4, "currentFiscalRecordNumber"),
        field(5, "nextFiscalReceiptNumber"), field(6, "nextReturnReceiptNumber")}},
      // No presence check first: an empty type fails the minimum length.
      {"command_111_0_0", 111,
       {{"informationType", In, {lengthAtLeast(1), lengthAtMost(1), oneOf("0,1")}}, {"errorCode", Out}},
       "{informationType}", ",", {field(0, "errorCode")}},
      {"command_112_0_0", 112,
       {{"operatorCode", In},
        {"receiptsCount", Out}, {"registeredSalesCount", Out}, {"totalAmountRegisteredSalesType", Out},
        {"returnReceiptsCount", Out}, {"returnSalesCount", Out}, {"totalAmountReturnSalesType", Out},
        {"discountsCount", Out}, {"totalAmountDiscountsType", Out}, {"surchargesCount", Out},
        {"totalAmountSurchargesType", Out}, {"correctionsCount", Out},
        {"totalAmountCorrectionsType", Out}, {"operatorPassword", Out}, {"operatorName", Out}},
       "{operatorCode}", ",;",
       {field(0, "receiptsCount"), field(1, "registeredSalesCount"),
        field(2, "totalAmountRegisteredSalesType"), field(3, "returnReceiptsCount"),
        field(4, "returnSalesCount"), field(5, "totalAmountReturnSalesType"),
        field(6, "discountsCount"), field(7, "totalAmountDiscountsType"), field(8, "surchargesCount"),
        field(9, "totalAmountSurchargesType"), field(10, "correctionsCount"),
        field(11, "totalAmountCorrectionsType"), field(12, "operatorPassword"),
        field(13, "operatorName")},
       kShortUnit},
      {"command_113_0_0", 113,
       {{"reportType", In, {present(), lengthAtMost(1), integer(), oneOf("0,1")}},
        {"errorCode", Out}, {"DateTime", Out}},
       "{reportType}", ",", {field(0, "errorCode"), field(1, "DateTime")}},

      // --- 114: fiscal-memory records; the option digit follows the record number, or stands
      // between the two numbers of a range ---
      {"command_114_0_0", 114,
       {{"fiscalRecordNumber", In, kPresent}, {"errorCode", Out}, {"DateTime", Out}, {"taxRateA", Out},
        {"taxRateE", Out}, {"taxRateJ", Out}, {"taxRateK", Out}, {"taxRateM", Out}},
       "{fiscalRecordNumber},0", ",",
       {field(0, "errorCode"), field(1, "DateTime"), field(2, "taxRateA"), field(3, "taxRateE"),
        field(4, "taxRateJ"), field(5, "taxRateK"), field(6, "taxRateM")}},
#define VARNIK_KT810_ONE {"fiscalRecordNumber", In, kPresent},
#define VARNIK_KT810_RANGE {"startFiscalRecordNumber", In, kPresent}, {"endFiscalRecordNumber", In, kPresent},
#define VARNIK_KT810_FM_COUNTS(method, inputs, data)                                        \
    {method, 114,                                                                             \
     {inputs {"errorCode", Out}, {"fiscalReceiptsQuantity", Out}, {"returnReceiptsQuantity", Out}, \
      {"salesQuantity", Out}, {"returnSalesQuantity", Out}, {"voidsQuantity", Out},           \
      {"returnVoidsQuantity", Out}},                                                          \
     data, ",",                                                                               \
     {field(0, "errorCode"), field(1, "fiscalReceiptsQuantity"), field(2, "returnReceiptsQuantity"), \
      field(3, "salesQuantity"), field(4, "returnSalesQuantity"), field(5, "voidsQuantity"),  \
      field(6, "returnVoidsQuantity")}}
  // Ten figures per tax group: five of the sales, then five of the returns.
#define VARNIK_KT810_FM_GROUPS(method, inputs, data, s, r)                                  \
    {method, 114,                                                                             \
     {inputs {"errorCode", Out}, {s "A", Out}, {s "E", Out}, {s "J", Out}, {s "K", Out},      \
      {s "M", Out}, {r "A", Out}, {r "E", Out}, {r "J", Out}, {r "K", Out}, {r "M", Out}},     \
     data, ",",                                                                               \
     {field(0, "errorCode"), field(1, s "A"), field(2, s "E"), field(3, s "J"), field(4, s "K"), \
      field(5, s "M"), field(6, r "A"), field(7, r "E"), field(8, r "J"), field(9, r "K"),     \
      field(10, r "M")},                                                                      \
     kShortUnit}
      VARNIK_KT810_FM_COUNTS("command_114_1_0", VARNIK_KT810_ONE, "{fiscalRecordNumber},1"),
      VARNIK_KT810_FM_GROUPS("command_114_2_0", VARNIK_KT810_ONE, "{fiscalRecordNumber},2",
                             "totalAmountTaxRate", "totalRAmountTaxRate"),
      VARNIK_KT810_FM_GROUPS("command_114_3_0", VARNIK_KT810_ONE, "{fiscalRecordNumber},3", "vat", "vatR"),
      VARNIK_KT810_FM_GROUPS("command_114_4_0", VARNIK_KT810_ONE, "{fiscalRecordNumber},4", "neto", "netoR"),
      VARNIK_KT810_FM_COUNTS("command_114_5_0", VARNIK_KT810_RANGE,
                             "{startFiscalRecordNumber},5,{endFiscalRecordNumber}"),
      VARNIK_KT810_FM_GROUPS("command_114_6_0", VARNIK_KT810_RANGE,
                             "{startFiscalRecordNumber},6,{endFiscalRecordNumber}",
                             "totalAmountTaxRate", "totalRAmountTaxRate"),
      VARNIK_KT810_FM_GROUPS("command_114_7_0", VARNIK_KT810_RANGE,
                             "{startFiscalRecordNumber},7,{endFiscalRecordNumber}", "vat", "vatR"),
      VARNIK_KT810_FM_GROUPS("command_114_8_0", VARNIK_KT810_RANGE,
                             "{startFiscalRecordNumber},8,{endFiscalRecordNumber}", "neto", "netoR"),
      {"command_114_9_0", 114,
       {VARNIK_KT810_ONE {"errorCode", Out}, {"taxRateA", Out}, {"taxRateE", Out}, {"taxRateJ", Out},
        {"taxRateK", Out}, {"taxRateM", Out}},
       "{fiscalRecordNumber},9", ",",
       {field(0, "errorCode"), field(1, "taxRateA"), field(2, "taxRateE"), field(3, "taxRateJ"),
        field(4, "taxRateK"), field(5, "taxRateM")}},
#undef VARNIK_KT810_FM_GROUPS
#undef VARNIK_KT810_FM_COUNTS
#undef VARNIK_KT810_RANGE
#undef VARNIK_KT810_ONE

      // --- 115 to 145 ---
      // A row text has no length limit and is never cut.
      {"command_115_0_0", 115, {{"rowNumber", In, kRowNumber}, {"rowData", In, kPresent}},
       "{rowNumber},{rowData}"},
      // The row text is the whole answer, commas included.
      {"command_115_1_0", 115, {{"RowNum", In, kRowNumber}, {"rowData", Out, kPresent}}, "R{RowNum}", ",",
       {restFrom(0, "rowData")}},
      {"command_116_0_0", 116,
       {{"startAddress", In, kPresent}, {"bytesToReturn", In, kPresent}, {"fpAnswer", Out}},
       "{startAddress},{bytesToReturn}", ",", {field(0, "fpAnswer")}},
      {"command_117_0_0", 117, {{"memoryBlockNumber", In, {present(), integer()}}, {"fpAnswer", Out}},
       "{memoryBlockNumber}", ",", {field(0, "fpAnswer")}},
      {"command_118_0_0", 118,
       {{"startAddress", In, kPresent}, {"bytesToReturn", In, {present(), integer()}}, {"fpAnswer", Out}},
       "{startAddress},{bytesToReturn}", ",", {field(0, "fpAnswer")}},
      {"command_119_0_0", 119,
       {{"errorCode", Out}, {"totalCapacity", Out}, {"usedSpace", Out}, {"firstZNumber", Out},
        {"lastZNumber", Out}, {"firstNumber", Out}, {"lastNumber", Out}},
       "I", ",",
       {field(0, "errorCode"), field(1, "totalCapacity"), field(2, "usedSpace"), field(3, "firstZNumber"),
        field(4, "lastZNumber"), field(5, "firstNumber"), field(6, "lastNumber")}},
      // The block data is the rest of the answer, commas included.
      {"command_119_1_0", 119,
       {{"startAddress", In, kPresent}, {"numberOfBytes", In, kPresent}, {"errorCode", Out},
        {"blockData", Out}},
       "R,{startAddress},{numberOfBytes}", ",", {field(0, "errorCode"), restFrom(1, "blockData")}},
      // Command 122 answers one row: the code, one character the method skips, then the row.
      {"command_122_0_0", 122,
       {{"searchType", In, {present(), lengthAtMost(1), lengthAtLeast(1), oneOf("A,N,F,R,Z,X,P,D")}},
        {"StartDate", In, kPresent}, {"EndDate", In, kPresent}, {"errorCode", Out}, {"rowData", Out}},
       "{searchType},{StartDate},{EndDate}", "", {firstChar(0, "errorCode"), chars(0, 3, kToEnd, "rowData")}},
      {"command_122_0_1", 122, {{"errorCode", Out}, {"rowData", Out}}, "", "",
       {firstChar(0, "errorCode"), chars(0, 3, kToEnd, "rowData")}, kOutputUnit},
      {"command_122_1_0", 122,
       {{"searchType", In, {present(), lengthAtMost(1), lengthAtLeast(1), oneOf("A,F,R")}},
        {"startNumber", In, kPresent}, {"endNumber", In, kPresent}, {"errorCode", Out}, {"rowData", Out}},
       "#{searchType},{startNumber},{endNumber}", "",
       {firstChar(0, "errorCode"), chars(0, 3, kToEnd, "rowData")}},
      {"command_122_1_1", 122, {{"endNumber", In, kPresent}, {"errorCode", Out}, {"rowData", Out}},
       "{endNumber}", "", {firstChar(0, "errorCode"), chars(0, 3, kToEnd, "rowData")}},
#define VARNIK_KT810_DOCUMENT                                                               \
    {"errorCode", Out}, {"documentType", Out}, {"documentNumber", Out}, {"documentDate", Out}, \
        {"documentTime", Out}, {"checkSumMD5", Out}
#define VARNIK_KT810_DOCUMENT_FIELDS                                                        \
    {field(0, "errorCode"), firstChar(1, "documentType"), fromSecond(1, "documentNumber"),     \
     field(2, "documentDate"), field(3, "documentTime"), field(4, "checkSumMD5")}
      {"command_123_0_0", 123,
       {{"searchType", In, kPresent}, {"StartDate", In, kPresent}, {"EndDate", In, kPresent},
        VARNIK_KT810_DOCUMENT},
       "{searchType},{StartDate},{EndDate}", ", ", VARNIK_KT810_DOCUMENT_FIELDS},
      {"command_123_0_1", 123, {VARNIK_KT810_DOCUMENT}, "", ", ", VARNIK_KT810_DOCUMENT_FIELDS},
      {"command_123_1_0", 123,
       {{"searchType", In, kPresent}, {"startNumber", In, kPresent}, {"endNumber", In, kPresent},
        VARNIK_KT810_DOCUMENT},
       "#{searchType},{startNumber},{endNumber}", ", ", VARNIK_KT810_DOCUMENT_FIELDS},
      {"command_123_1_1", 123, {VARNIK_KT810_DOCUMENT}, "", ", ", VARNIK_KT810_DOCUMENT_FIELDS},
#undef VARNIK_KT810_DOCUMENT_FIELDS
#undef VARNIK_KT810_DOCUMENT
      {"command_125_0_0", 125, {{"printingOption", In, kOneChar01}}, "{printingOption}"},
      {"command_126_0_0", 126, {{"errorCode", Out}}, "", kAnyBlank, {field(0, "errorCode")}},
      {"command_144_0_0", 144,
       {{"accessPointName", In, kPresent}, {"accessPointUserName", In}, {"accessPointUserPassword", In},
        {"simcardPIN", In}, {"ftpServerAddress", In, kPresent}, {"ftpUserName", In, kPresent},
        {"ftpUserPassword", In, kPresent}, {"ftpCommandFilesFolder", In, kPresent},
        {"ftpReportFilesFolder", In, kPresent}, {"ftpPort", In, kPresent}, {"errorCode", Out}},
       "{accessPointName}\t{accessPointUserName}\t{accessPointUserPassword}\t{simcardPIN}\t"
       "{ftpServerAddress}\t{ftpUserName}\t{ftpUserPassword}\t{ftpCommandFilesFolder}\t"
       "{ftpReportFilesFolder}\t{ftpPort}",
       "\t", {field(0, "errorCode")}, kShortUnit},
      // Kept as the device family documents it: a setting that holds a comma is split too,
      // and every later setting moves up one output.
      {"command_144_1_0", 144,
       {{"errorCode", Out}, {"accessPointName", Out}, {"accessPointUserName", Out},
        {"accessPointUserPassword", Out}, {"simcardPIN", Out}, {"ftpServerAddress", Out},
        {"ftpUserName", Out}, {"ftpUserPassword", Out}, {"ftpCommandFilesFolder", Out},
        {"ftpReportFilesFolder", Out}, {"ftpPort", Out}},
       "", ",\t",
       {field(0, "errorCode"), field(1, "accessPointName"), field(2, "accessPointUserName"),
        field(3, "accessPointUserPassword"), field(4, "simcardPIN"), field(5, "ftpServerAddress"),
        field(6, "ftpUserName"), field(7, "ftpUserPassword"), field(8, "ftpCommandFilesFolder"),
        field(9, "ftpReportFilesFolder"), field(10, "ftpPort")},
       kOutputUnit},
      {"command_145_0_0", 145, {{"cmdValue", In, {present(), oneOf("I,R")}}}, "{cmdValue}"},
      {"command_145_1_0", 145, {{"currentTaskInformation", Out}}, "", "", {field(0, "currentTaskInformation")},
       kOutputUnit},
  };
  return kCommands;
}

const Command* findCommand(std::string_view name) {
  const auto all = commands();
  auto it = std::find_if(all.begin(), all.end(), [&](const Command& c) { return c.name == name; });
  return it == all.end() ? nullptr : &*it;
}

}  // namespace varnik::legacy::kt810
