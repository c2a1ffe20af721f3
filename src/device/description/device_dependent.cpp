#include "device/description/device_dependent.hpp"

#include <array>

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

bool TI90::getFromDevice() {
  auto* host = dynamic_cast<IDeviceCommandHost*>(owner_);
  if (host == nullptr) return false;

  sharp_ = T90Sharp{};
  plain_ = T90{};
  const bool savedMode = host->ocoecModeOn();
  // The connection stays open between the two commands.
  host->set_ocoecModeOn(false);

  const bool type2 = host->hostPacketFormat() == TPacketFormat::protocol_Type2;
  const std::u16string delimiter = type2 ? u"\t" : u",";
  platform::StringList& fields = host->hostAnswerFields();
  platform::StringList& delimiters = host->hostDelimiters();
  auto resetLists = [&] {
    fields.Clear();
    delimiters.Clear();
    delimiters.Add(delimiter);
  };
  auto field = [&](int i, std::u16string& target) {
    if (fields.Count() > i) target = fields[i];
  };

  bool result = false;
  try {
    // The extended form. With the second packet format field 0 is the device's error code.
    resetLists();
    std::u16string input =
        common::TFDMisc::prepare_InputForSpecialSymbols(type2 ? specialParam_ + u"[\\t]" : specialParam_);
    std::u16string answer;
    bool extended = false;
    if (host->customCommand(kCommand, input, answer) && fields.Count() >= 1) {
      const int first = type2 ? 1 : 0;
      const std::array<std::u16string*, 9> targets = {&sharp_.DTP, &sharp_.CCC, &sharp_.NNNNNN,
                                                      &sharp_.DD,  &sharp_.OMV, &sharp_.OBV,
                                                      &sharp_.IBV, &sharp_.SN,  &sharp_.HV};
      for (int k = 0; k < 9; ++k) field(first + k, *targets[static_cast<std::size_t>(k)]);
      if (fields.Count() > first + 9) {
        sharp_.BLV = fields[first + 9];
        extended = true;
      }
    }

    // The plain form; with the second packet format only after a complete extended answer.
    if (!type2 || extended) {
      resetLists();
      input = type2 ? common::TFDMisc::prepare_InputForSpecialSymbols(u"[\\t]") : u"";
      answer.clear();
      const bool plain = host->customCommand(kCommand, input, answer) && fields.Count() >= 1;
      if (plain && !type2) {
        // Name, revision, date and time separated by blanks, then check sum, switches,
        // serial number and fiscal memory number separated by commas.
        using common::TFDMisc;
        plain_.deviceName = TFDMisc::get_Value_Before(answer, u",", true);
        plain_.firmwareRevision = TFDMisc::get_Value_Before(answer, u" ", true);
        plain_.firmwareDate = TFDMisc::get_Value_Before(answer, u" ", true);
        plain_.firmwareTime = TFDMisc::get_Value_Before(answer, u",", true);
        plain_.checkSum = TFDMisc::get_Value_Before(answer, u",", true);
        plain_.softwareSwitches = TFDMisc::get_Value_Before(answer, u",", true);
        plain_.serialNumber = TFDMisc::get_Value_Before(answer, u",", true);
        plain_.fiscalMemoryNumber = answer;
      } else if (plain) {
        field(1, plain_.deviceName);
        field(2, plain_.firmwareRevision);
        field(3, plain_.firmwareDate);
        field(4, plain_.firmwareTime);
        field(5, plain_.checkSum);
        field(6, plain_.softwareSwitches);
        field(7, plain_.serialNumber);
        field(8, plain_.fiscalMemoryNumber);
      }
      // With the first packet format the extended answer does not count.
      result = plain && (!type2 || extended);
    }
  } catch (...) {
    result = false;
  }

  host->set_ocoecModeOn(savedMode);
  try {
    delimiters.Clear();
    delimiters.Add(delimiter);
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
