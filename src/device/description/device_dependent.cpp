#include "device/description/device_dependent.hpp"

#include <initializer_list>

#include "common/utility/fd_misc.hpp"
#include "device/description/command_host.hpp"
#include "platform/string_list.hpp"

namespace varnik::device {

void TSignificantDigitsCount::Assign(const TSignificantDigitsCount& source) {
  rowQuantity = source.rowQuantity;
  maxDaySum = source.maxDaySum;
  maxSaleSum = source.maxSaleSum;
  maxSinglePrice = source.maxSinglePrice;
  maxRowPrice = source.maxRowPrice;
  maxRowPriceWithCorrection = source.maxRowPriceWithCorrection;
  maxInOutSum = source.maxInOutSum;
  maxSubtotalSum = source.maxSubtotalSum;
  maxSubtotalWithCorrection = source.maxSubtotalWithCorrection;
}

void TSalesLimitations::Assign(const TSalesLimitations& source) {
  maxRowsPerSale_ = source.maxRowsPerSale_;
  maxSaleRowsPerSale_ = source.maxSaleRowsPerSale_;
  maxSalesPerZReport_ = source.maxSalesPerZReport_;
  // The digit counts belong to the limitations as much as the three limits do: a copied
  // description describes the same model.
  set_numberOfSignificantDigits(source.digits_);
}

bool TI90::set_FiscalMemoryNumber(std::u16string_view FM_Number) {
  plain_.fiscalMemoryNumber = FM_Number;
  return true;
}

void TI90::Assign(const TI90& source) {
  getAfterConnect_ = source.getAfterConnect_;
  specialParam_ = source.specialParam_;
}

namespace {

// The field delimiter of the packet format in use.
std::u16string_view fieldDelimiter(bool type2) { return type2 ? u"\t" : u","; }

// No answer fields, and the field delimiter alone in the delimiter list.
void resetLists(IDeviceCommandHost& host, bool type2) {
  host.hostAnswerFields().Clear();
  platform::StringList& delimiters = host.hostDelimiters();
  delimiters.Clear();
  delimiters.Add(fieldDelimiter(type2));
}

// Field first + k of the answer into target k, for every field the answer holds.
void copyFields(const platform::StringList& fields, int first, std::initializer_list<std::u16string*> targets) {
  int i = first;
  for (std::u16string* target : targets) {
    if (fields.Count() > i) *target = fields[i];
    ++i;
  }
}

}  // namespace

bool TI90::readExtended(IDeviceCommandHost& host, bool type2) {
  resetLists(host, type2);
  const std::u16string input =
      common::TFDMisc::prepare_InputForSpecialSymbols(type2 ? specialParam_ + u"[\\t]" : specialParam_);
  std::u16string answer;
  const platform::StringList& fields = host.hostAnswerFields();
  if (!host.customCommand(kCommand, input, answer) || fields.Count() < 1) return false;
  // With the second packet format field 0 is the device's error code.
  const int first = type2 ? 1 : 0;
  copyFields(fields, first,
             {&sharp_.DTP, &sharp_.CCC, &sharp_.NNNNNN, &sharp_.DD, &sharp_.OMV, &sharp_.OBV, &sharp_.IBV, &sharp_.SN,
              &sharp_.HV, &sharp_.BLV});
  return fields.Count() > first + 9;
}

bool TI90::readPlain(IDeviceCommandHost& host, bool type2) {
  using common::TFDMisc;
  resetLists(host, type2);
  const std::u16string input = type2 ? TFDMisc::prepare_InputForSpecialSymbols(u"[\\t]") : u"";
  std::u16string answer;
  const platform::StringList& fields = host.hostAnswerFields();
  if (!host.customCommand(kCommand, input, answer) || fields.Count() < 1) return false;
  if (type2) {
    copyFields(fields, 1,
               {&plain_.deviceName, &plain_.firmwareRevision, &plain_.firmwareDate, &plain_.firmwareTime,
                &plain_.checkSum, &plain_.softwareSwitches, &plain_.serialNumber, &plain_.fiscalMemoryNumber});
    return true;
  }
  // Name, revision, date and time separated by blanks, then check sum, switches, serial
  // number and fiscal memory number separated by commas.
  plain_.deviceName = TFDMisc::get_Value_Before(answer, u",", true);
  plain_.firmwareRevision = TFDMisc::get_Value_Before(answer, u" ", true);
  plain_.firmwareDate = TFDMisc::get_Value_Before(answer, u" ", true);
  plain_.firmwareTime = TFDMisc::get_Value_Before(answer, u",", true);
  plain_.checkSum = TFDMisc::get_Value_Before(answer, u",", true);
  plain_.softwareSwitches = TFDMisc::get_Value_Before(answer, u",", true);
  plain_.serialNumber = TFDMisc::get_Value_Before(answer, u",", true);
  plain_.fiscalMemoryNumber = answer;
  return true;
}

bool TI90::getFromDevice() {
  auto* host = dynamic_cast<IDeviceCommandHost*>(owner_);
  if (host == nullptr) return false;

  sharp_ = T90Sharp{};
  plain_ = T90{};
  const bool savedMode = host->ocoecModeOn();
  // The connection stays open between the two commands.
  host->set_ocoecModeOn(false);
  const bool type2 = host->hostPacketFormat() == TPacketFormat::protocol_Type2;

  bool result = false;
  try {
    const bool extended = readExtended(*host, type2);
    // With the second packet format the plain form is read only after a complete extended
    // answer; with the first the extended answer does not count.
    if (!type2 || extended) result = readPlain(*host, type2);
  } catch (...) {
    result = false;
  }

  host->set_ocoecModeOn(savedMode);
  try {
    platform::StringList& delimiters = host->hostDelimiters();
    delimiters.Clear();
    delimiters.Add(fieldDelimiter(type2));
  } catch (...) {
    result = false;
  }
  return result;
}

TDeviceDependent::TDeviceDependent(platform::Component* owner)
    : owner_(owner),
      transportSupport_(owner),
      salesLimitations_(owner),
      lowLevel_(owner),
      i90_(owner),
      cmds_(owner),
      pcrs_(owner) {}

void TDeviceDependent::set_Country(TSCountries v) {
  country_ = v;
  switch (v) {
    case TSCountries::Unknown:
      codePage_ = 1252;
      break;
    case TSCountries::Bulgaria:
      codePage_ = 1251;
      break;
    case TSCountries::Georgia:
      codePage_ = 1251;
      customCodePage_ = true;
      customCodePageCode_ = kCustomCodePageGeorgian;
      break;
    default:
      break;
  }
}

void TDeviceDependent::Assign(const TDeviceDependent& source) {
  if (&source == this) return;
  set_pcrs(source.pcrs_);
  set_cmds(source.cmds_);
  set_TransportSupport(source.transportSupport_);
  set_SalesLimitations(source.salesLimitations_);
  set_LowLevel(source.lowLevel_);
  set_i90(source.i90_);
  codePage_ = source.codePage_;
  customCodePage_ = source.customCodePage_;
  customCodePageCode_ = source.customCodePageCode_;
  deviceType_ = source.deviceType_;
  // Last, so that the country rule may overwrite the code page just copied.
  set_Country(source.country_);
}

}  // namespace varnik::device
