// The tables the three model components share: the meaning of each of the 64 status bits,
// the PCR records and the UnifiedPOS fiscal-printer properties, one row per entry.
#include <iterator>

#include "device/models/fba_model.hpp"

namespace varnik::device {

namespace {

constexpr bool yes = true;
constexpr bool no = false;

// Description, in use, then the error flags for production, development and test, service
// and end user. Bit 7 of every byte is always 1 and never in use; bytes 3, 6 and 7 are
// reserved as a whole.
constexpr TFBA_StatusBit kReserved0{u"Reserved - always 0.", no, no, no, no, no};
constexpr TFBA_StatusBit kReserved1{u"Reserved - always 1.", no, no, no, no, no};
constexpr TFBA_StatusByte kReservedByte{
    {kReserved0, kReserved0, kReserved0, kReserved0, kReserved0, kReserved0, kReserved0, kReserved1}};

constexpr TFBA_StatusByte kStatusBytes[] = {
    // byte 0
    {{
        {u"# Incoming data has syntax error.", yes, yes, yes, yes, yes},                      // bit 0
        {u"# Code of incoming command is invalid.", yes, yes, yes, yes, yes},                 // bit 1
        {u"The clock needs setting.", yes, no, no, no, no},                                   // bit 2
        {u"The customer display is not connected.", yes, no, no, no, no},                     // bit 3
        {u"# Failure in the printing mechanism.", yes, yes, yes, no, yes},                    // bit 4
        {u"General error - this is OR of all errors marked with #.", yes, no, yes, no, yes},  // bit 5
        {u"The printer cover is opened.", yes, no, yes, no, yes},                             // bit 6
        kReserved1,                                                                           // bit 7
    }},
    // byte 1
    {{
        {u"# Overflow during command execution.", yes, yes, yes, no, yes},  // bit 0
        {u"# Command is not permitted.", yes, yes, yes, no, yes},           // bit 1
        {u"More than 24 hours after day opening.", yes, no, no, no, no},    // bit 2
        kReserved0,                                                         // bit 3
        kReserved0,                                                         // bit 4
        kReserved0,                                                         // bit 5
        kReserved0,                                                         // bit 6
        kReserved1,                                                         // bit 7
    }},
    // byte 2
    {{
        {u"# End of paper.", yes, no, yes, no, yes},                // bit 0
        {u"Near paper end.", yes, no, no, no, no},                  // bit 1
        {u"EJ is full.", yes, no, no, no, yes},                     // bit 2
        {u"A fiscal receipt is opened.", yes, no, no, no, no},      // bit 3
        {u"EJ nearly full.", yes, no, no, no, no},                  // bit 4
        {u"A non-fiscal receipt is opened.", yes, no, no, no, no},  // bit 5
        kReserved0,                                                 // bit 6
        kReserved1,                                                 // bit 7
    }},
    kReservedByte,  // byte 3
    // byte 4
    {{
        {u"Error writing to the fiscal memory.", yes, yes, yes, no, yes},                     // bit 0
        {u"Tax number is set.", yes, no, no, no, no},                                         // bit 1
        {u"Serial and fiscal memory number are set.", yes, no, no, no, no},                   // bit 2
        {u"There is space for less then 60 reports in Fiscal memory.", yes, no, no, no, no},  // bit 3
        {u"Fiscal memory is full.", yes, yes, yes, no, yes},                                  // bit 4
        {u"OR of all errors marked with ‘*’ from Bytes 4 и 5.", yes, yes, yes, no, yes},      // bit 5
        {u"Fiscal memory is not found or damaged.", yes, yes, yes, no, yes},                  // bit 6
        kReserved1,                                                                           // bit 7
    }},
    // byte 5
    {{
        kReserved0,                                                        // bit 0
        {u"The fiscal memory is formatted.", yes, no, no, no, no},         // bit 1
        kReserved0,                                                        // bit 2
        {u"The device is in fiscal mode", yes, no, no, no, no},            // bit 3
        {u"Tax rates have been set at least once.", yes, no, no, no, no},  // bit 4
        kReserved0,                                                        // bit 5
        kReserved0,                                                        // bit 6
        kReserved1,                                                        // bit 7
    }},
    kReservedByte,  // byte 6
    kReservedByte,  // byte 7
};

// The order of the table is the order in which the records are added, not that of their
// codes. Neither codes nor names are unique.
constexpr TFBA_PCRRecord kPCRRecords[] = {
    {u"000010001", u"last_ErrorCode"},
    {u"000010002", u"last_ErrorMessage"},
    {u"000021001", u"eSBit_GeneralType_1"},
    {u"000021002", u"eSBit_GeneralType_2"},
    {u"000021003", u"eSBit_Command_SyntaxError"},
    {u"000021003", u"eSBit_Command_InvalidCode"},
    {u"000021004", u"eSBit_Command_NotPermited"},
    {u"000021005", u"eSBit_Command_Overflow"},
    {u"000021006", u"eSBit_Full_EJournal"},
    {u"000021007", u"eSBit_Full_FiscalMemory"},
    {u"000021008", u"eSBit_OutOf_Paper"},
    {u"000021009", u"eSBit_WriteError"},
    {u"000022001", u"iSBit_OpenedReceipt_Fiscal"},
    {u"000022002", u"iSBit_OpenedReceipt_NonFiscal"},
    {u"000022003", u"iSBit_NearlyFull_EJournal"},
    {u"000022004", u"iSBit_NearlyFull_FiscalMemory"},
    {u"000022005", u"iSBit_Setted_SerialNumber"},
    {u"000022006", u"iSBit_Setted_TaxNumber"},
    {u"000022007", u"iSBit_Setted_TaxRates"},
    {u"000022008", u"iSBit_Formatted_FiscalMemory"},
    {u"000022009", u"iSBit_DeviceIsFiscalized"},
    {u"000023001", u"active_RS232Connection"},
    {u"000023002", u"active_TCPIPConnection"},
    {u"000023003", u"num_ZReport"},
    {u"000023004", u"num_ResetCount"},
    {u"000023005", u"num_VatChanges"},
    {u"000023006", u"needed_ZReport"},
    {u"000030001", u"support_RS232"},
    {u"000030002", u"support_TCPIP"},
    {u"000030003", u"support_ProgramedItems"},
    {u"000030004", u"support_ZReport"},
    {u"000030005", u"support_XReport"},
    {u"000030006", u"support_ReportsByPeriod"},
    {u"000030007", u"support_VoidPerSell"},
    {u"000030008", u"support_CancelReceipt"},
    {u"000030009", u"support_Invoices"},
    {u"000030020", u"support_DSTTime"},
    {u"000030021", u"support_Info_Owner"},
    {u"000030022", u"support_Info_NRE"},
    {u"000030023", u"support_Service"},
    {u"000030024", u"support_POSSoftware"},
    {u"000030025", u"support_DifferentPaperSize"},
    {u"000030026", u"support_PinPad_Ostrel_001"},
    {u"000051001", u"max_FiscalMemoryRecords"},
    {u"000051002", u"max_ProgramedItem_SinglePrice"},
    {u"000051003", u"max_ProgramedItem_Quantity"},
    {u"000051004", u"max_FreeSell_SinglePrice"},
    {u"000051005", u"max_FreeSell_Quantity"},
    {u"000051006", u"max_FreeSell_RowPrice"},
    {u"000051007", u"max_Sell_Adjustment_Sum"},
    {u"000051008", u"max_Sell_Adjustment_Percent"},
    {u"000051009", u"max_Receipt_Adjustment_Sum"},
    {u"000051010", u"max_Receipt_Adjustment_Percent"},
    {u"000051011", u"max_Receipt_RowsCount"},
    {u"000051012", u"max_Receipt_SalesCount"},
    {u"000051013", u"max_ZReport_Sum"},
    {u"000051014", u"max_ZReport_SalesCount"},
    {u"000051016", u"max_InOut_Sum"},
    {u"000052001", u"sdn_Sum_ZReport"},
    {u"000052002", u"sdn_Sum_InOut"},
    {u"000052003", u"sdn_Sum_InOut"},
    {u"000052004", u"sdn_Sum_RowPrice"},
    {u"000052005", u"sdn_Sum_RowPrice_Correction"},
    {u"000052006", u"sdn_Sum_Total"},
    {u"000052007", u"sdn_Sum_SinglePrice"},
    {u"000052008", u"sdn_Sum_SubTotal"},
    {u"000052009", u"sdn_Sum_SubTotal_Correction"},
    {u"000052010", u"sdn_Quantity_PerSell"},
    {u"000052011", u"sdn_Quantity_ProgrammedItem"},
    {u"000053001", u"country_Code"},
    {u"000053002", u"country_Name"},
    {u"000053003", u"country_DealerCode"},
    {u"000053004", u"codePage_BaseValue"},
    {u"000053005", u"codePage_Custom"},
    {u"000053006", u"codePage_CustomCode"},
    {u"000053007", u"count_TaxRates"},
    {u"000054001", u"obligatory_ProgrammedItems"},
    {u"000054002", u"obligatory_Report_Daily_Z"},
    {u"000054003", u"obligatory_Report_PerMonth"},
    {u"000054004", u"obligatory_Report_PerYear"},
    {u"000054005", u"obligatory_Header"},
    {u"000054006", u"obligatory_Footer"},
    {u"000054007", u"obligatory_Invoices_CustomerInfo"},
    {u"000054008", u"obligatory_CorrectDateAndTime"},
    {u"000054009", u"obligatory_Setted_TaxRates"},
    {u"000054020", u"obligatory_Setted_DST"},
    {u"000054021", u"obligatory_Fiscalisation"},
    {u"000054022", u"obligatory_NRE_Registration"},
    {u"000054023", u"obligatory_ServiceContract"},
    {u"000054024", u"obligatory_FiscalReceipt_ForSale"},
    {u"000071001", u"device_Type"},
    {u"000071002", u"device_Model"},
    {u"000072003", u"firmware_Version"},
    {u"000072004", u"firmware_Revision"},
    {u"000072005", u"firmware_Date"},
    {u"000072006", u"firmware_CheckSum"},
    {u"000073101", u"id_Serial"},
    {u"000073102", u"id_FM"},
    {u"000073103", u"id_CPU"},
    {u"000073201", u"id_IMEI"},
    {u"000073202", u"id_IMSI"},
    {u"000073301", u"id_MAC"},
    {u"000073302", u"id_IPAddress"},
    {u"000073303", u"id_Port"},
    {u"000073400", u"id_POSSoftware"},
    {u"000073501", u"nre_CertificateNumber"},
    {u"000073502", u"nre_RegistrationNumber"},
    {u"000073503", u"nre_StartExploatationDate"},
    {u"000073801", u"nre_Owner"},
    {u"000073802", u"nre_Owner_AddressCompany"},
    {u"000073803", u"nre_OwnerAddressObject"},
    {u"000073804", u"nre_Owner_EIK"},
    {u"000073805", u"nre_Service_EIK"},
    {u"000073901", u"nre_Service_EIK"},
    {u"000073902", u"nre_Service_ExpirationDate"},
    {u"000810001", u"rs232_ComPort_FiscalDevice"},
    {u"000810002", u"rs232_BaudRate_FiscalDevice"},
    {u"000810003", u"rs232_ComPort_PinPad"},
    {u"000810004", u"rs232_BaudRate_PinPad"},
    {u"000820000", u"lan_DHCPEnabled"},
    {u"000820001", u"lan_NetMask"},
    {u"000820002", u"lan_DefaultGateway"},
    {u"000820003", u"lan_DNS_Primary"},
    {u"000820004", u"lan_DNS_Second"},
    {u"000091001", u"communication_Type"},
    {u"000091002", u"repeat_Count"},
    {u"000091003", u"read_TimeOut"},
    {u"000091004", u"exit_ByTime_Active"},
    {u"000091005", u"exit_ByTime_Value"},
    {u"000092001", u"debug_Mode"},
    {u"000092002", u"logValue_Path"},
    {u"000092003", u"logValue_FileName"},
};

// Name, value, the version that introduced it, when it may be used, whether a client may
// write it; Boolean, integer and text properties in the order they are added.
constexpr TFBA_Property kProperties[] = {
    // Boolean
    {u"AutoDisable", u"False", u"1.3", TMayUseAfter::mua_NotSupported, TRWType::rwt_ReadWrite},
    {u"Claimed", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"DataEventEnabled", u"False", u"1.3", TMayUseAfter::mua_NotSupported, TRWType::rwt_ReadWrite},
    {u"DeviceEnabled", u"False", u"1.3", TMayUseAfter::mua_OpenClaim, TRWType::rwt_ReadWrite},
    {u"FreezeEvents", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadWrite},
    {u"AsyncMode", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadWrite},
    {u"CheckTotal", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadWrite},
    {u"CoverOpen", u"False", u"1.3", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadOnly},
    {u"DayOpened", u"False", u"1.3", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadOnly},
    {u"DuplicateReceipt", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadWrite},
    {u"FlagWhenIdle", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadWrite},
    {u"JrnEmpty", u"False", u"1.3", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadOnly},
    {u"JrnNearEnd", u"False", u"1.3", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadOnly},
    {u"RecEmpty", u"False", u"1.3", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadOnly},
    {u"RecNearEnd", u"False", u"1.3", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadOnly},
    {u"SlpEmpty", u"False", u"1.3", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadOnly},
    {u"SlpNearEnd", u"False", u"1.3", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadOnly},
    {u"TrainingModeActive", u"False", u"1.3", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadOnly},
    {u"CapCompareFirmwareVersion", u"True", u"1.9", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapStatisticsReporting", u"False", u"1.8", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapUpdateFirmware", u"False", u"1.9", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapUpdateStatistics", u"False", u"1.8", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapAdditionalHeader", u"False", u"1.6", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapAdditionalLines", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapAdditionalTrailer", u"False", u"1.6", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapAmountAdjustment", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapAmountNotPaid", u"False", u"1.3", TMayUseAfter::mua_Deprecated, TRWType::rwt_ReadOnly},
    {u"CapChangeDue", u"False", u"1.6", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapCheckTotal", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapCoverSensor", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapDoubleWidth", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapDuplicateReceipt", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapEmptyReceiptIsVoidable", u"False", u"1.6", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapFiscalReceiptStation", u"False", u"1.6", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapFiscalReceiptType", u"False", u"1.6", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapFixedOutput", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapHasVatTable", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapIndependentHeader", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapItemList", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapJrnEmptySensor", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapJrnNearEndSensor", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapJrnPresent", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapMultiContractor", u"False", u"1.6", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapNonFiscalMode", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapOnlyVoidLastItem", u"False", u"1.6", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapOrderAdjustmentFirst", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapPackageAdjustment", u"False", u"1.6", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapPercentAdjustment", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapPositiveAdjustment", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapPositiveSubtotalAdjustment", u"False", u"1.11", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapPostPreLine", u"False", u"1.6", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapPowerLossReport", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapPredefinedPaymentLines", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapReceiptNotPaid", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapRecEmptySensor", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapRecNearEndSensor", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapRecPresent", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapRemainingFiscalMemory", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapReservedWord", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapSetCurrency", u"False", u"1.6", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapSetHeader", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapSetPOSID", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapSetStoreFiscalID", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapSetTrailer", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapSetVatTable", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapSlpEmptySensor", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapSlpFiscalDocument", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapSlpFullSlip", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapSlpNearEndSensor", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapSlpPresent", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapSlpValidation", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapSubAmountAdjustment", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapSubPercentAdjustment", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapSubtotal", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapTotalizerType", u"False", u"1.6", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapTrainingMode", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapValidateJournal", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"CapXReport", u"False", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    // Integer
    {u"DataCount", u"0", u"1.3", TMayUseAfter::mua_NotSupported, TRWType::rwt_ReadOnly},
    {u"OutputID", u"0", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"PowerNotify", u"0", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadWrite},
    {u"PowerState", u"0", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"State", u"0", u"1.3", TMayUseAfter::mua_Always, TRWType::rwt_ReadOnly},
    {u"DeviceControlVersion", u"0", u"1.3", TMayUseAfter::mua_Always, TRWType::rwt_ReadOnly},
    {u"DeviceServiceVersion", u"0", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"PhysicalDeviceName", u"0", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"ActualCurrency", u"0", u"1.6", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadOnly},
    {u"AmountDecimalPlaces", u"0", u"1.3", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadOnly},
    {u"ContractorId", u"0", u"1.6", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadWrite},
    {u"CountryCode", u"0", u"1.3", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadOnly},
    {u"DateType", u"0", u"1.6", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadWrite},
    {u"DescriptionLength", u"0", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"ErrorLevel", u"0", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"ErrorOutID", u"0", u"1.3", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadOnly},
    {u"ErrorState", u"0", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"ErrorStation", u"0", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"FiscalReceiptStation", u"0", u"1.6", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadWrite},
    {u"FiscalReceiptType", u"0", u"1.6", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadWrite},
    {u"MessageLength", u"0", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"MessageType", u"0", u"1.6", TMayUseAfter::mua_Open, TRWType::rwt_ReadWrite},
    {u"NumHeaderLines", u"0", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"NumTrailerLines", u"0", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"NumVatRates", u"0", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"PrinterState", u"0", u"1.3", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadOnly},
    {u"QuantityDecimalPlaces", u"0", u"1.3", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadOnly},
    {u"QuantityLength", u"0", u"1.3", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadOnly},
    {u"RemainingFiscalMemory", u"0", u"1.3", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadOnly},
    {u"SlipSelection", u"0", u"1.3", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadWrite},
    {u"TotalizerType", u"0", u"1.6", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadWrite},
    {u"CapPowerReporting", u"0", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    // Text
    {u"CheckHealthText", u"", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"DeviceControlDescription", u"", u"1.3", TMayUseAfter::mua_Always, TRWType::rwt_ReadOnly},
    {u"DeviceServiceDescription", u"", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"PhysicalDeviceDescription", u"", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"AdditionalHeader", u"", u"1.6", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadWrite},
    {u"AdditionalTrailer", u"", u"1.6", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadWrite},
    {u"ChangeDue", u"", u"1.6", TMayUseAfter::mua_Open, TRWType::rwt_ReadWrite},
    {u"ErrorString", u"", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"PostLine", u"", u"1.6", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadWrite},
    {u"PredefinedPaymentLines", u"", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
    {u"PreLine", u"", u"1.6", TMayUseAfter::mua_OpenClaimEnable, TRWType::rwt_ReadWrite},
    {u"ReservedWord", u"", u"1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly},
};

static_assert(std::size(kStatusBytes) == kStatusBytesMax);
static_assert(std::size(kPCRRecords) == 132);
static_assert(std::size(kProperties) == 78 + 32 + 12);

}  // namespace

std::span<const TFBA_StatusByte> fbaStatusBytes() { return kStatusBytes; }
std::span<const TFBA_PCRRecord> fbaPCRRecords() { return kPCRRecords; }
std::span<const TFBA_Property> fbaProperties() { return kProperties; }

}  // namespace varnik::device
