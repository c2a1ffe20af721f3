// The rows of the KT810 command methods. Checks stand in the order they run; an input with a
// length-at-most check is cut to that length when cutting is on.
#include "legacy/drivers/kt810/command_table.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace varnik::legacy::kt810 {
namespace {

// Separators of the answers that the device may end with any blank-like character.
constexpr std::string_view kAnyBlank = ",;\n\t ";

}  // namespace

// Built on first use, so that the table is whole whenever it is asked for, also from the
// initialisation of another unit.
std::span<const Command> commands() {
  // One command a row, as the table is read.
  // clang-format off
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
      {"command_33_0_0", 33, member(0, Execute), {}},
      {"command_34_0_0", 34, member(1, Full), {{"RecLeft", Out}, {"DateTime", Out}, {"EndDate", Out}}, "", ",",
       {field(0, "RecLeft"), field(1, "DateTime"), field(2, "EndDate")}},
      {"command_34_1_0", 34, member(2, Full),
       {{"inputEndDate", In, kPresent}, {"RecLeft", Out}, {"DateTime", Out}, {"EndDate", Out}},
       "{inputEndDate}", ",", {field(0, "RecLeft"), field(1, "DateTime"), field(2, "EndDate")}},
      {"command_34_2_0", 34, member(3, Full), {{"printerResult", Out}}, "P", ",", {field(0, "printerResult")}},
      // The parameter's name is spelt with a Cyrillic capital Te, as the automation member's is.
      {"command_35_0_0", 35, member(4, Execute),
       {{"input\u0422ext", In, {present(), lengthAtMost(20)}}}, "{input\u0422ext}"},
      {"command_38_0_0", 38, member(5, Execute), {}},
      {"command_39_0_0", 39, member(6, Execute), {}},
      {"command_41_0_0", 41, member(7, Full), {{"printerResult", Out}}, "", ",", {field(0, "printerResult")}},
      {"command_42_0_0", 42, member(8, Execute), {{"inputText", In, {present(), lengthAtMost(36)}}}, "{inputText}"},
      {"command_43_0_0", 43, member(9, Execute), {{"itemIndex", In}, {"inputData", In}, {"printerOutput", Out}},
       "{itemIndex}{inputData}", "", {field(0, "printerOutput")}, kShortUnit},
      {"command_44_0_0", 44, member(10, Execute),
       {{"targetLines", In, {present(), integerAtMost(99), integerAtLeast(1)}}},
       "{targetLines}"},
      {"command_45_0_0", 45, member(11, Full), {{"printerResult", Out}}, "", ",", {field(0, "printerResult")}},
      {"command_47_0_0", 47, member(12, Execute), {{"inputText", In, {present(), lengthAtMost(20)}}}, "{inputText}"},

      // --- 48 to 56 ---
      {"command_48_0_0", 48, member(13, Full),
       {{"IOSA", In, {present(), lengthAtMost(16), lengthAtLeast(16)}},
        {"OpCode", In, kOperatorCode},
        {"OpPwd", In, {present(), lengthAtMost(8), integerAtMost(99999999), lengthAtLeast(4)}},
        {"TillNmb", In, {present(), integerAtMost(99999)}},
        {"TotRec", Out}, {"FiscRec", Out}, {"ReklRec", Out}},
       "{IOSA},{OpCode},{OpPwd},{TillNmb}", ",",
       {field(0, "TotRec"), field(1, "FiscRec"), field(2, "ReklRec")}},
      {"command_48_1_0", 48, member(14, Full),
       {{"IOSA", In}, {"OpCode", In}, {"OpPwd", In}, {"TillNmb", In}, {"RecNo", In},
        {"TotRec", Out}, {"FiscRec", Out}, {"ReklRec", Out}},
       "{IOSA},{OpCode},{OpPwd},{TillNmb},{RecNo}", ",",
       {field(0, "TotRec"), field(1, "FiscRec"), field(2, "ReklRec")}, kShortUnit},
      // Kept as the device family documents it: the date goes to DDMMYY only when field 5 is
      // there, and is then read from field 8; an answer with field 5 but without field 8 is an
      // error of the split (-2).
      {"command_50_0_0", 50, member(15, Full),
       {{"StartDate", In, kDate6}, {"EndDate", In, kDate6},
        {"F_RESULT", Out, {lengthAtMost(1)}}, {"taxRateAA", Out}, {"taxRateEE", Out},
        {"taxRateJJ", Out}, {"taxRateKK", Out}, {"taxRateMM", Out}, {"DDMMYY", Out}},
       "{StartDate},{EndDate}", ",",
       {firstChar(0, "F_RESULT"), fromSecond(0, "taxRateAA"), field(1, "taxRateEE"),
        field(2, "taxRateJJ"), field(3, "taxRateKK"), field(4, "taxRateMM"), fieldWhen(8, "DDMMYY", 5)}},
      {"command_51_0_0", 51, member(16, Full),
       {{"toDisplay", In, {present(), lengthAtMost(1), lengthAtLeast(1), oneOf("1")}},
        {"SubTotal", Out, {present(), lengthAtMost(10)}}, {"taxGroupA", Out}, {"taxGroupE", Out},
        {"taxGroupJ", Out}, {"taxGroupM", Out}},
       "{toDisplay}", ",",
       {field(0, "SubTotal"), field(1, "taxGroupA"), field(2, "taxGroupE"), field(3, "taxGroupJ"),
        field(4, "taxGroupM")}},
      {"command_52_0_0", 52, member(17, Execute),
       {{"PLU", In, {present(), integer()}},
        {"itemQwantity", In, {present(), quantityAtMost(99999.999)}},
        {"adjustmentPercent", In, {present(), currencyAtMost(99), currencyAtLeast(-99)}}},
       "S{PLU}*{itemQwantity},{adjustmentPercent}"},
      {"command_52_0_1", 52, member(18, Execute),
       {{"PLU", In, {present(), integer()}}, {"itemQwantity", In, {present(), quantityAtMost(99999.999)}}},
       "S{PLU}*{itemQwantity}"},
      {"command_52_0_2", 52, member(19, Execute),
       {{"PLU", In, {present(), integer()}},
        {"adjustmentPercent", In, {present(), currencyAtMost(99), currencyAtLeast(-99)}}},
       "S{PLU},{adjustmentPercent}"},
      {"command_52_1_0", 52, member(20, Execute), {}, "VF"},
      {"command_52_1_1", 52, member(21, Execute), {}, "VL"},
      {"command_53_0_0", 53, member(22, Full),
       {{"paidMode", In, {present(), oneOf("P,C,D,V")}},
        {"amountIn", In, {present(), currencyAtLeast(0), currencyAtMost(999999.99)}},
        {"paidCode", Out}, {"amountOut", Out}},
       "{paidMode}+{amountIn}", ",", {firstChar(0, "paidCode"), fromSecond(0, "amountOut")}},
      {"command_53_0_1", 53, member(23, Full),
       {{"amountIn", In, {present(), currencyAtMost(999999.99), currencyAtLeast(0)}},
        {"paidCode", Out}, {"amountOut", Out}},
       "{amountIn}", ",", {firstChar(0, "paidCode"), fromSecond(0, "amountOut")}},
      {"command_53_0_2", 53, member(24, Full),
       {{"paidMode", In, {present(), oneOf("P,C,D,V")}}, {"paidCode", Out}, {"amountOut", Out}},
       "{paidMode}", ",", {firstChar(0, "paidCode"), fromSecond(0, "amountOut")}},
      {"command_53_0_3", 53, member(25, Full), {{"paidCode", Out}, {"amountOut", Out}}, "", ",",
       {firstChar(0, "paidCode"), fromSecond(0, "amountOut")}},
      {"command_55_0_0", 55, member(26, Execute),
       {{"IBK", In, {present(), lengthAtMost(13)}}, {"textLine1", In, kItemName},
        {"textLine2", In, kItemName}, {"textLine3", In, kItemName}, {"textLine4", In, kItemName},
        {"textLine5", In, kItemName}, {"textLine6", In, kItemName}},
       "{IBK},{textLine1}\t{textLine2}\t{textLine3}\t{textLine4}\t{textLine5}\t{textLine6}"},
      {"command_55_0_1", 55, member(27, Execute),
       {{"IBK", In, {present(), lengthAtMost(13)}}, {"textLine1", In, kItemName},
        {"textLine2", In, kItemName}, {"textLine3", In, kItemName}},
       "{IBK},{textLine1}\t{textLine2}\t{textLine3}"},
      {"command_56_0_0", 56, member(28, Full),
       {{"totalReceipts", Out}, {"fiscalReceipts", Out}, {"returnedReceipts", Out}},
       "", ",", {field(0, "totalReceipts"), field(1, "fiscalReceipts"), field(2, "returnedReceipts")}},

      // --- 60 to 83 ---
      {"command_60_0_0", 60, member(29, Execute), {{"transitionTo", In, {present(), oneOf("0,1")}}}, "{transitionTo}"},
      {"command_61_0_0", 61, member(30, Execute),
       {{"targetDate", In, {present(), lengthAtMost(8)}}, {"targetTime", In, {present(), lengthAtMost(8)}}},
       "{targetDate} {targetTime}"},
      {"command_62_0_0", 62, member(31, Full), {{"printerOutput", Out}}, "", ",", {field(0, "printerOutput")}},
      {"command_62_0_1", 62, member(32, Full),
       {{"day", Out, kPresent}, {"month", Out, kPresent}, {"year", Out, kPresent},
        {"hour", Out, kPresent}, {"minute", Out, kPresent}, {"sec", Out, kPresent}},
       "", ",",
       {chars(0, 1, 2, "day"), chars(0, 4, 2, "month"), chars(0, 7, 2, "year"),
        chars(0, 10, 2, "hour"), chars(0, 13, 2, "minute"), chars(0, 16, 2, "sec")}},
      {"command_63_0_0", 63, member(33, Execute), {}},
      {"command_64_0_0", 64, member(34, Full),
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
      {"command_65_0_0", 65, member(35, Full),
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
      {"command_68_0_0", 68, member(36, Full), {{"logicalCount", Out}, {"physicalCount", Out}}, "", ",",
       {field(0, "logicalCount"), field(1, "physicalCount")}},
      {"command_69_0_0", 69, member(37, Full),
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
      {"command_70_0_0", 70, member(38, Full),
       {{"amountIn", In, {real()}},
        {"ExitCode", Out, {oneOf("P,F")}}, {"sumInCashRegister", Out, kReal},
        {"totalForAllInputs", Out, kReal}, {"totalForOutputs", Out, kReal}},
       "{amountIn}", ",",
       {field(0, "ExitCode"), field(1, "sumInCashRegister"), field(2, "totalForAllInputs"),
        field(3, "totalForOutputs")}},
      {"command_71_0_0", 71, member(39, Execute), {}},
      {"command_72_0_0", 72, member(40, Full), {{"serialNumber", In}, {"errorCode", Out}}, "{serialNumber}", kAnyBlank,
       {field(0, "errorCode")}},
      {"command_73_0_0", 73, member(41, Execute),
       {{"startRecord", In, {present(), integer()}}, {"endRecord", In, {present(), integer()}},
        {"reportType", In, {present(), oneOf("0,1")}}},
       "{startRecord},{endRecord},{reportType}"},
      // Status bytes: the option is checked whatever the input-check setting says.
      {"command_74_0_0", 74, {42, 0xC9 + 42, Steps::None, Texts::SystemAnsi, false, {{"Option", "OPTION"}}},
       {{"Option", In, {present(-74001), oneOf("W,X", -74002)}},
        {"S0", Out}, {"S1", Out}, {"S2", Out}, {"S3", Out}, {"S4", Out}, {"S5", Out}},
       "{Option}", ",", {}, {Folder::Unit, Folder::Unit, false, Folder::Unit, "CMD_74_0_0"},
       Special::StatusBytes},
      {"command_74_0_1", 74, {43, 0xC9 + 43, Steps::None, Texts::Page1250},
       {{"S0", Out}, {"S1", Out}, {"S2", Out}, {"S3", Out}, {"S4", Out}, {"S5", Out}},
       "", ",", {}, {Folder::Unit, Folder::Unit, false, Folder::Unit, "CMD_74_0_1"},
       Special::StatusBytes},
      // The list check runs before the presence check, so an empty flag fails the list.
      {"command_76_0_0", 76, member(44, Full),
       {{"receiptIsOpened", Out, {oneOf("0,1"), present(), lengthAtMost(1)}},
        {"countOfRegisteredSales", Out, {present(), integer()}},
        {"lastFiscalReceiptAmount", Out, kReal}, {"lastFiscalReceiptTender", Out, kReal}},
       "T", ",",
       {field(0, "receiptIsOpened"), field(1, "countOfRegisteredSales"),
        field(2, "lastFiscalReceiptAmount"), field(3, "lastFiscalReceiptTender")}},
      {"command_79_0_0", 79, member(45, Execute),
       {{"StartDate", In, kDate6}, {"EndDate", In, kDate6}}, "{StartDate},{EndDate}"},
      {"command_80_0_0", 80, member(46, Execute), {{"soundData", In}}, "{soundData}"},
      {"command_81_0_0", 81, member(47, Full), {{"salesCount", Out}, {"voidsCount", Out}}, "", kAnyBlank,
       {field(0, "salesCount"), field(1, "voidsCount")}},
      {"command_83_0_0", 83, {48, 0xC9 + 48, Full, Texts::Connector, true},
       {{"inputDecimals", In}, {"inputTaxFlags", In}, {"inputTaxA", In}, {"inputTaxE", In},
        {"inputTaxJ", In}, {"inputTaxK", In}, {"inputTaxM", In},
        {"outputDecimals", Out}, {"outputTaxFlags", Out}, {"outputTaxA", Out}, {"outputTaxE", Out},
        {"outputTaxJ", Out}, {"outputTaxK", Out}, {"outputTaxM", Out}},
       "{inputDecimals},{inputTaxFlags},{inputTaxA},{inputTaxE},{inputTaxJ},{inputTaxK},{inputTaxM}", ",",
       {field(0, "outputDecimals"), field(1, "outputTaxFlags"), field(2, "outputTaxA"),
        field(3, "outputTaxE"), field(4, "outputTaxJ"), field(5, "outputTaxK"), field(6, "outputTaxM")},
       kShortUnit},
      {"command_83_0_1", 83, {49, 0xC9 + 49, Full, Texts::Connector, true},
       {{"outputDecimals", Out}, {"outputTaxFlags", Out}, {"outputTaxA", Out}, {"outputTaxE", Out},
        {"outputTaxJ", Out}, {"outputTaxK", Out}, {"outputTaxM", Out}},
       "", ",",
       {field(0, "outputDecimals"), field(1, "outputTaxFlags"), field(2, "outputTaxA"),
        field(3, "outputTaxE"), field(4, "outputTaxJ"), field(5, "outputTaxK"), field(6, "outputTaxM")},
       kOutputUnit},

      // --- 86 to 106 ---
      {"command_86_0_0", 86, member(50, Full), {{"lastFiscalMemoryDate", Out, kPresent}}, "T", ",",
       {field(0, "lastFiscalMemoryDate")}},
      {"command_87_0_0", 87, member(51, Execute), {}},
      {"command_88_0_0", 88, member(52, Execute),
       {{"interventionType", In, {present(), lengthAtMost(1), oneOf("N,T,B,P,F,O,K,M,I")}}},
       "{interventionType}"},
      {"command_88_0_1", 88, member(53, Execute), {}},
      {"command_89_0_0", 89, member(54, Full),
       {{"testOption", In, {present(), lengthAtMost(1), oneOf("T")}},
        {"operationResult", Out}, {"freeBlocks", Out}},
       "{testOption}", kAnyBlank, {field(0, "operationResult"), field(1, "freeBlocks")}},
      {"command_90_0_0", 90, member(55, Full),
       {{"firmwareRevision", Out, kPresent}, {"firmwareDate", Out, kPresent},
        {"firmwareTime", Out, kPresent}, {"checkSum", Out, kPresent},
        {"softwareSwitches", Out, kPresent}, {"countryCode", Out},
        {"serialNumber", Out, kPresent}, {"fiscalMemoryNumber", Out, kPresent}},
       "1", ", ",
       {field(0, "firmwareRevision"), field(1, "firmwareDate"), field(2, "firmwareTime"),
        field(3, "checkSum"), field(4, "softwareSwitches"), field(5, "countryCode"),
        field(6, "serialNumber"), field(7, "fiscalMemoryNumber")}},
      {"command_90_diez", 90, {},
       {{"fiscalDeviceType", Out}, {"countryCode", Out, kPresent}, {"deviceModel", Out, kPresent},
        {"modificationCode", Out}, {"majorFirmwareVersion", Out, kPresent},
        {"buildFirmwareVersion", Out}, {"internalBuildVersion", Out, kPresent},
        {"serialNumber", Out, kPresent}},
       "#", ", ",
       {field(0, "fiscalDeviceType"), field(1, "countryCode"), field(2, "deviceModel"),
        field(3, "modificationCode"), field(4, "majorFirmwareVersion"),
        field(5, "buildFirmwareVersion"), field(6, "internalBuildVersion"), field(7, "serialNumber")},
       kLongUnit},
      {"command_91_0_0", 91, {56, 0xC9 + 56, Full, Texts::Connector, false, {{"countryStr", "CountryStr"}}},
       {{"serialNumber", In, {present(), lengthAtMost(8)}}, {"operationResult", Out}, {"countryStr", Out}},
       "10,{serialNumber}", kAnyBlank, {field(0, "operationResult"), field(1, "countryStr")}},
      {"command_92_0_0", 92, member(57, Full),
       {{"fiscalMemoryNumber", In, {present(), lengthAtMost(8)}}, {"operationResult", Out}},
       "{fiscalMemoryNumber}", ",", {field(0, "operationResult")}},
      {"command_96_0_0", 96, member(58, Full),
       {{"iosaNumber", In}, {"operationResult", Out}}, "{iosaNumber}", kAnyBlank,
       {field(0, "operationResult")}},
      {"command_97_0_0", 97, member(59, Full),
       {{"taxRateA", Out, kReal}, {"taxRateE", Out, kReal}, {"taxRateJ", Out, kReal},
        {"taxRateK", Out, kReal}, {"taxRateM", Out, kReal}},
       "", ",",
       {field(0, "taxRateA"), field(1, "taxRateE"), field(2, "taxRateJ"), field(3, "taxRateK"),
        field(4, "taxRateM")}},
      {"command_98_0_0", 98, member(60, Full),
       {{"JIB", In, {present(), lengthAtMost(13), lengthAtLeast(13)}},
        {"PDV", In, {present(), lengthAtMost(12), lengthAtLeast(12)}}, {"operationResult", Out}},
       "{JIB},{PDV}", kAnyBlank, {field(0, "operationResult")}},
      {"command_99_0_0", 99, member(61, Execute),
       {{"JIB", Out}, {"PDV", Out}}, "", ",", {field(0, "JIB"), field(1, "PDV")},
       kOutputUnit},
      {"command_100_0_0", 100, member(62, Execute), {{"inputText", In, {present(), lengthAtMost(40)}}}, "{inputText}"},
      {"command_101_0_0", 101, member(63, Execute),
       {{"operatorCode", In, kOperatorCode}, {"oldOperatorPassword", In, kPassword},
        {"newOperatorPassword", In, kPassword}},
       "{operatorCode},{oldOperatorPassword},{newOperatorPassword}"},
      {"command_102_0_0", 102, member(64, Execute),
       {{"operatorCode", In, kOperatorCode}, {"operatorPassword", In, kPassword},
        {"operatorName", In, {present(), lengthAtMost(24)}}},
       "{operatorCode},{operatorPassword},{operatorName}"},
      {"command_103_0_0", 103, member(65, Full),
       {{"saleVoidIsPossible", Out, {present(), oneOf("0,1")}},
        {"taxGroupA", Out, kReal}, {"taxGroupE", Out, kReal}, {"taxGroupJ", Out, kReal},
        {"taxGroupK", Out, kReal}, {"taxGroupM", Out, kReal}},
       "", ",",
       {field(0, "saleVoidIsPossible"), field(1, "taxGroupA"), field(2, "taxGroupE"),
        field(3, "taxGroupJ"), field(4, "taxGroupK"), field(5, "taxGroupM")}},
      {"command_104_0_0", 104, member(66, Execute),
       {{"operatorCode", In, {present(), integer(), integerAtMost(32), integerAtLeast(1)}},
        {"password", In, {present(), lengthAtMost(8), lengthAtLeast(8), integer()}}},
       "{operatorCode},{password}"},
      {"command_105_0_0", 105, member(67, Execute), {}},
      {"command_106_0_0", 106, member(68, Execute),
       {{"mSec", In, {present(), integerAtMost(100), integerAtLeast(0)}}}, "{mSec}"},

      // --- 107: the article table ---
      {"command_107_0_0", 107, member(69, Full),
       {{"taxGroup", In, kTaxGroup}, {"pluCode", In, kPresent}, {"singlePrice", In, kPrice},
        {"itemName", In, kItemName}, {"errorCode", Out}},
       "P{taxGroup}{pluCode},{singlePrice},{itemName}", ",", {field(0, "errorCode")}},
      {"command_107_0_1", 107, member(70, Full),
       {{"taxGroup", In, kTaxGroup}, {"pluCode", In, kPresent}, {"singlePrice", In, kPrice},
        {"itemName", In, kItemName}, {"errorCode", Out}},
       "p{taxGroup}{pluCode},{singlePrice},{itemName}", ",", {field(0, "errorCode")}},
      {"command_107_1_0", 107, member(71, Full), {{"errorCode", Out}}, "DA", ",", {field(0, "errorCode")}},
      {"command_107_1_1", 107, member(72, Full), {{"pluCode", In, kPresent}, {"errorCode", Out}}, "D{pluCode}", ",",
       {field(0, "errorCode")}},
      {"command_107_2_0", 107, member(73, Full),
       {{"inputPLUCode", In}, {"errorCode", Out}, {"pluCode", Out}, {"taxGroup", Out},
        {"singlePrice", Out}, {"soldAmount", Out}, {"itemName", Out}},
       "R{inputPLUCode}", ",",
       {firstChar(0, "errorCode"), fromSecond(0, "pluCode"), field(1, "taxGroup"),
        field(2, "singlePrice"), field(3, "soldAmount"), field(4, "itemName")},
       kShortUnit},
      {"command_107_3_0", 107, member(74, Full),
       {{"pluCode", In, kPresent}, {"singlePrice", In, kPrice}, {"errorCode", Out}},
       "C{pluCode},{singlePrice}", ",", {field(0, "errorCode")}},
      {"command_107_4_0", 107, member(75, Full), {{"errorCode", Out}, {"pluCode", Out}}, "X", ",",
       {field(0, "errorCode"), field(1, "pluCode")}},
      {"command_107_4_1", 107, member(76, Full), {{"errorCode", Out}, {"pluCode", Out}}, "x", ",",
       {field(0, "errorCode"), field(1, "pluCode")}},
      {"command_107_5_0", 107, member(77, Full),
       {{"errorCode", Out}, {"nameLength", Out}, {"itemsTCount", Out}, {"itemsPCount", Out}}, "I", ",",
       {field(0, "errorCode"), field(1, "nameLength"), field(2, "itemsTCount"), field(3, "itemsPCount")}},
#define VARNIK_KT810_ARTICLE_RECORD(method, ax, input, data)                                  \
    {method, 107, ax,                                                                          \
     {input {"errorCode", Out}, {"pluCode", Out}, {"taxGroup", Out, kTaxGroup},                \
      {"singlePrice", Out, kPrice}, {"itemName", Out, kItemName}},                             \
     data, ",",                                                                                \
     {field(0, "errorCode"), field(1, "pluCode"), field(2, "taxGroup"), field(3, "singlePrice"), \
      field(4, "itemName")}}
#define VARNIK_KT810_PLU {"inputPLUCode", In},
      VARNIK_KT810_ARTICLE_RECORD("command_107_6_0", member(78, Full), , "F,,,,"),
      VARNIK_KT810_ARTICLE_RECORD("command_107_6_1", member(79, Full), VARNIK_KT810_PLU, "F{inputPLUCode},,,,"),
      VARNIK_KT810_ARTICLE_RECORD("command_107_7_0", member(80, Full), , "L,,,,"),
      VARNIK_KT810_ARTICLE_RECORD("command_107_7_1", member(81, Full), VARNIK_KT810_PLU, "L{inputPLUCode},,,,"),
      VARNIK_KT810_ARTICLE_RECORD("command_107_8_0", member(82, Full), , "f,,,,"),
      VARNIK_KT810_ARTICLE_RECORD("command_107_8_1", member(83, Full), VARNIK_KT810_PLU, "f{inputPLUCode},,,,"),
      VARNIK_KT810_ARTICLE_RECORD("command_107_9_0", member(84, Full), , "l,,,,"),
      VARNIK_KT810_ARTICLE_RECORD("command_107_9_1", member(85, Full), VARNIK_KT810_PLU, "l{inputPLUCode},,,,"),
      VARNIK_KT810_ARTICLE_RECORD("command_107_10_0", member(86, Full), , "N,,,,"),
      // Takes no article number although its name ends in 1: only the letter differs.
      VARNIK_KT810_ARTICLE_RECORD("command_107_10_1", member(87, Full), , "n,,,,"),
#undef VARNIK_KT810_PLU
#undef VARNIK_KT810_ARTICLE_RECORD

      // --- 109 to 113 ---
      {"command_109_0_0", 109, member(88, Full),
       {{"duplicateType", In}, {"StartDate", In}, {"EndDate", In}, {"printedCount", Out}},
       "{duplicateType},{StartDate},{EndDate}", ",", {field(0, "printedCount")}},
      // The one method whose output comes before its inputs.
      {"command_109_0_1", 109, member(89, Full),
       {{"printedCount", Out}, {"recordType", In}, {"startNumber", In}, {"endNumber", In}},
       "#{recordType},{startNumber},{endNumber}", ",", {field(0, "printedCount")}},
      {"command_110_0_0", 110, member(90, Full),
       {{"paidInCash", Out, kPresent}, {"paidWithVirman", Out}, {"paidWithCart", Out, kPresent},
        {"paidWithCheque", Out, kPresent}, {"currentFiscalRecordNumber", Out, kPresent},
        {"nextFiscalReceiptNumber", Out, {present(), integer()}}, {"nextReturnReceiptNumber", Out}},
       "", ",",
       {field(0, "paidInCash"), field(1, "paidWithVirman"), field(2, "paidWithCart"),
        field(3, "paidWithCheque"), field(4, "currentFiscalRecordNumber"),
        field(5, "nextFiscalReceiptNumber"), field(6, "nextReturnReceiptNumber")}},
      // No presence check first: an empty type fails the minimum length.
      {"command_111_0_0", 111, member(91, Full),
       {{"informationType", In, {lengthAtLeast(1), lengthAtMost(1), oneOf("0,1")}}, {"errorCode", Out}},
       "{informationType}", ",", {field(0, "errorCode")}},
      {"command_112_0_0", 112, member(92, Full),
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
      {"command_113_0_0", 113, member(93, Full),
       {{"reportType", In, {present(), lengthAtMost(1), integer(), oneOf("0,1")}},
        {"errorCode", Out}, {"DateTime", Out}},
       "{reportType}", ",", {field(0, "errorCode"), field(1, "DateTime")}},

      // --- 114: fiscal-memory records; the option digit follows the record number, or stands
      // between the two numbers of a range ---
      {"command_114_0_0", 114, member(94, Full),
       {{"fiscalRecordNumber", In, kPresent}, {"errorCode", Out}, {"DateTime", Out}, {"taxRateA", Out},
        {"taxRateE", Out}, {"taxRateJ", Out}, {"taxRateK", Out}, {"taxRateM", Out}},
       "{fiscalRecordNumber},0", ",",
       {field(0, "errorCode"), field(1, "DateTime"), field(2, "taxRateA"), field(3, "taxRateE"),
        field(4, "taxRateJ"), field(5, "taxRateK"), field(6, "taxRateM")}},
#define VARNIK_KT810_ONE {"fiscalRecordNumber", In, kPresent},
#define VARNIK_KT810_RANGE {"startFiscalRecordNumber", In, kPresent}, {"endFiscalRecordNumber", In, kPresent},
#define VARNIK_KT810_FM_COUNTS(method, ax, inputs, data)                                    \
    {method, 114, ax,                                                                         \
     {inputs {"errorCode", Out}, {"fiscalReceiptsQuantity", Out}, {"returnReceiptsQuantity", Out}, \
      {"salesQuantity", Out}, {"returnSalesQuantity", Out}, {"voidsQuantity", Out},           \
      {"returnVoidsQuantity", Out}},                                                          \
     data, ",",                                                                               \
     {field(0, "errorCode"), field(1, "fiscalReceiptsQuantity"), field(2, "returnReceiptsQuantity"), \
      field(3, "salesQuantity"), field(4, "returnSalesQuantity"), field(5, "voidsQuantity"),  \
      field(6, "returnVoidsQuantity")}}
  // Ten figures per tax group: five of the sales, then five of the returns.
#define VARNIK_KT810_FM_GROUPS(method, ax, inputs, data, s, r)                               \
    {method, 114, ax,                                                                         \
     {inputs {"errorCode", Out}, {s "A", Out}, {s "E", Out}, {s "J", Out}, {s "K", Out},      \
      {s "M", Out}, {r "A", Out}, {r "E", Out}, {r "J", Out}, {r "K", Out}, {r "M", Out}},     \
     data, ",",                                                                               \
     {field(0, "errorCode"), field(1, s "A"), field(2, s "E"), field(3, s "J"), field(4, s "K"), \
      field(5, s "M"), field(6, r "A"), field(7, r "E"), field(8, r "J"), field(9, r "K"),     \
      field(10, r "M")},                                                                      \
     kShortUnit}
      VARNIK_KT810_FM_COUNTS("command_114_1_0", member(95, Full), VARNIK_KT810_ONE, "{fiscalRecordNumber},1"),
      VARNIK_KT810_FM_GROUPS("command_114_2_0", member(96, Steps::None), VARNIK_KT810_ONE, "{fiscalRecordNumber},2",
                             "totalAmountTaxRate", "totalRAmountTaxRate"),
      VARNIK_KT810_FM_GROUPS("command_114_3_0", member(97, Steps::None), VARNIK_KT810_ONE,
                             "{fiscalRecordNumber},3", "vat", "vatR"),
      VARNIK_KT810_FM_GROUPS("command_114_4_0", member(98, Steps::None), VARNIK_KT810_ONE,
                             "{fiscalRecordNumber},4", "neto", "netoR"),
      VARNIK_KT810_FM_COUNTS("command_114_5_0", member(99, Full), VARNIK_KT810_RANGE,
                             "{startFiscalRecordNumber},5,{endFiscalRecordNumber}"),
      VARNIK_KT810_FM_GROUPS("command_114_6_0", member(100, Steps::None), VARNIK_KT810_RANGE,
                             "{startFiscalRecordNumber},6,{endFiscalRecordNumber}",
                             "totalAmountTaxRate", "totalRAmountTaxRate"),
      VARNIK_KT810_FM_GROUPS("command_114_7_0", member(101, Steps::None), VARNIK_KT810_RANGE,
                             "{startFiscalRecordNumber},7,{endFiscalRecordNumber}", "vat", "vatR"),
      VARNIK_KT810_FM_GROUPS("command_114_8_0", member(102, Steps::None), VARNIK_KT810_RANGE,
                             "{startFiscalRecordNumber},8,{endFiscalRecordNumber}", "neto", "netoR"),
      {"command_114_9_0", 114, member(103, Full),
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
      {"command_115_0_0", 115, member(104, Execute), {{"rowNumber", In, kRowNumber}, {"rowData", In, kPresent}},
       "{rowNumber},{rowData}"},
      // The row text is the whole answer, commas included.
      {"command_115_1_0", 115, member(105, Full),
       {{"RowNum", In, kRowNumber}, {"rowData", Out, kPresent}}, "R{RowNum}", ",",
       {restFrom(0, "rowData")}},
      {"command_116_0_0", 116, member(106, Full),
       {{"startAddress", In, kPresent}, {"bytesToReturn", In, kPresent}, {"fpAnswer", Out}},
       "{startAddress},{bytesToReturn}", ",", {field(0, "fpAnswer")}},
      {"command_117_0_0", 117, member(107, Full),
       {{"memoryBlockNumber", In, {present(), integer()}}, {"fpAnswer", Out}},
       "{memoryBlockNumber}", ",", {field(0, "fpAnswer")}},
      {"command_118_0_0", 118, member(108, Full),
       {{"startAddress", In, kPresent}, {"bytesToReturn", In, {present(), integer()}}, {"fpAnswer", Out}},
       "{startAddress},{bytesToReturn}", ",", {field(0, "fpAnswer")}},
      {"command_119_0_0", 119, member(109, Full),
       {{"errorCode", Out}, {"totalCapacity", Out}, {"usedSpace", Out}, {"firstZNumber", Out},
        {"lastZNumber", Out}, {"firstNumber", Out}, {"lastNumber", Out}},
       "I", ",",
       {field(0, "errorCode"), field(1, "totalCapacity"), field(2, "usedSpace"), field(3, "firstZNumber"),
        field(4, "lastZNumber"), field(5, "firstNumber"), field(6, "lastNumber")}},
      // The block data is the rest of the answer, commas included.
      {"command_119_1_0", 119, member(110, Full),
       {{"startAddress", In, kPresent}, {"numberOfBytes", In, kPresent}, {"errorCode", Out},
        {"blockData", Out}},
       "R,{startAddress},{numberOfBytes}", ",", {field(0, "errorCode"), restFrom(1, "blockData")}},
      // Command 122 answers one row: the code, one character the method skips, then the row.
      {"command_122_0_0", 122, member(111, Full),
       {{"searchType", In, {present(), lengthAtMost(1), lengthAtLeast(1), oneOf("A,N,F,R,Z,X,P,D")}},
        {"StartDate", In, kPresent}, {"EndDate", In, kPresent}, {"errorCode", Out}, {"rowData", Out}},
       "{searchType},{StartDate},{EndDate}", "", {firstChar(0, "errorCode"), chars(0, 3, kToEnd, "rowData")}},
      {"command_122_0_1", 122, member(112, Steps::None), {{"errorCode", Out}, {"rowData", Out}}, "", "",
       {firstChar(0, "errorCode"), chars(0, 3, kToEnd, "rowData")}, kOutputUnit},
      {"command_122_1_0", 122, member(113, Full),
       {{"searchType", In, {present(), lengthAtMost(1), lengthAtLeast(1), oneOf("A,F,R")}},
        {"startNumber", In, kPresent}, {"endNumber", In, kPresent}, {"errorCode", Out}, {"rowData", Out}},
       "#{searchType},{startNumber},{endNumber}", "",
       {firstChar(0, "errorCode"), chars(0, 3, kToEnd, "rowData")}},
      {"command_122_1_1", 122, member(114, Full), {{"endNumber", In, kPresent}, {"errorCode", Out}, {"rowData", Out}},
       "{endNumber}", "", {firstChar(0, "errorCode"), chars(0, 3, kToEnd, "rowData")}},
#define VARNIK_KT810_DOCUMENT                                                               \
    {"errorCode", Out}, {"documentType", Out}, {"documentNumber", Out}, {"documentDate", Out}, \
        {"documentTime", Out}, {"checkSumMD5", Out}
#define VARNIK_KT810_DOCUMENT_FIELDS                                                        \
    {field(0, "errorCode"), firstChar(1, "documentType"), fromSecond(1, "documentNumber"),     \
     field(2, "documentDate"), field(3, "documentTime"), field(4, "checkSumMD5")}
      {"command_123_0_0", 123, member(115, Full),
       {{"searchType", In, kPresent}, {"StartDate", In, kPresent}, {"EndDate", In, kPresent},
        VARNIK_KT810_DOCUMENT},
       "{searchType},{StartDate},{EndDate}", ", ", VARNIK_KT810_DOCUMENT_FIELDS},
      {"command_123_0_1", 123, member(116, Full), {VARNIK_KT810_DOCUMENT}, "", ", ", VARNIK_KT810_DOCUMENT_FIELDS},
      {"command_123_1_0", 123, member(117, Full),
       {{"searchType", In, kPresent}, {"startNumber", In, kPresent}, {"endNumber", In, kPresent},
        VARNIK_KT810_DOCUMENT},
       "#{searchType},{startNumber},{endNumber}", ", ", VARNIK_KT810_DOCUMENT_FIELDS},
      {"command_123_1_1", 123, member(118, Full), {VARNIK_KT810_DOCUMENT}, "", ", ", VARNIK_KT810_DOCUMENT_FIELDS},
#undef VARNIK_KT810_DOCUMENT_FIELDS
#undef VARNIK_KT810_DOCUMENT
      {"command_125_0_0", 125, member(119, Execute), {{"printingOption", In, kOneChar01}}, "{printingOption}"},
      {"command_126_0_0", 126, member(120, Full), {{"errorCode", Out}}, "", kAnyBlank, {field(0, "errorCode")}},
      {"command_144_0_0", 144, member(121, Full),
       {{"accessPointName", In, kPresent}, {"accessPointUserName", In}, {"accessPointUserPassword", In},
        {"simcardPIN", In}, {"ftpServerAddress", In, kPresent}, {"ftpUserName", In, kPresent},
        {"ftpUserPassword", In, kPresent}, {"ftpCommandFilesFolder", In, kPresent},
        {"ftpReportFilesFolder", In, kPresent}, {"ftpPort", In, kPresent}, {"errorCode", Out}},
       "{accessPointName}\t{accessPointUserName}\t{accessPointUserPassword}\t{simcardPIN}\t"
       "{ftpServerAddress}\t{ftpUserName}\t{ftpUserPassword}\t{ftpCommandFilesFolder}\t"
       "{ftpReportFilesFolder}\t{ftpPort}",
       "\t", {field(0, "errorCode")}, kShortUnit},
      // The settings are split at the tab only, so a setting that holds a comma arrives
      // whole; the error code ends at a first comma or tab.
      {"command_144_1_0", 144, {178, 0x174, Steps::None, Texts::Page1250},
       {{"errorCode", Out}, {"accessPointName", Out}, {"accessPointUserName", Out},
        {"accessPointUserPassword", Out}, {"simcardPIN", Out}, {"ftpServerAddress", Out},
        {"ftpUserName", Out}, {"ftpUserPassword", Out}, {"ftpCommandFilesFolder", Out},
        {"ftpReportFilesFolder", Out}, {"ftpPort", Out}},
       "", "\t",
       {field(0, "errorCode"), field(1, "accessPointName"), field(2, "accessPointUserName"),
        field(3, "accessPointUserPassword"), field(4, "simcardPIN"), field(5, "ftpServerAddress"),
        field(6, "ftpUserName"), field(7, "ftpUserPassword"), field(8, "ftpCommandFilesFolder"),
        field(9, "ftpReportFilesFolder"), field(10, "ftpPort")},
       kOutputUnit, Special::None, ","},
      {"command_145_0_0", 145, member(122, Execute), {{"cmdValue", In, {present(), oneOf("I,R")}}}, "{cmdValue}"},
      {"command_145_1_0", 145, member(123, Steps::None),
       {{"currentTaskInformation", Out}}, "", "", {field(0, "currentTaskInformation")},
       kOutputUnit},
      // clang-format on
  };
  return kCommands;
}

const Command* findCommand(std::string_view name) {
  const auto all = commands();
  auto it = std::find_if(all.begin(), all.end(), [&](const Command& c) { return c.name == name; });
  return it == all.end() ? nullptr : &*it;
}

std::size_t countOf(const Command& c, Dir dir) {
  return std::size_t(std::count_if(c.params.begin(), c.params.end(), [dir](const Param& p) { return p.dir == dir; }));
}

std::size_t slotOf(const Command& c, std::string_view name, Dir dir) {
  std::size_t slot = 0;
  for (const auto& p : c.params) {
    if (p.dir != dir) continue;
    if (p.name == name) return slot;
    ++slot;
  }
  throw std::logic_error("no parameter " + std::string(name) + " in " + std::string(c.name));
}

}  // namespace varnik::legacy::kt810
