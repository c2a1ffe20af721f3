// VARNIK_FBH21: facts about the machine (system information, serial ports, the internet
// connection) and the summer-time rule.
#include <exception>

#include "platform/clock.hpp"
#include "platform/string_list.hpp"
#include "platform/text.hpp"
#include "server/fbh21_system_info.hpp"
#include "server/varnik_fbh21.hpp"

namespace varnik::server {

std::u16string TVARNIK_FBH21::get_SystemInfo(std::u16string SearchValue) {
  const int index = dm_->systemInfo().IndexOf(SearchValue);
  return index >= 0 ? systemInfoValue(static_cast<std::size_t>(index)) : u"";
}

std::u16string TVARNIK_FBH21::get_SystemInfoSearchList() { return dm_->systemInfo().Text(); }

std::u16string TVARNIK_FBH21::rs232_COMPortList() {
  platform::StringList ports;
  common::TFDMisc& misc = dm_->FDMisc1;
  misc.set_comPortsCombo(&ports);
  misc.fill_ComPortsCombo();
  misc.set_comPortsCombo(nullptr);
  return ports.Text();
}

bool TVARNIK_FBH21::check_Internet() {
  bool connected = false;
  std::u16string message = u"Check for internet connection.";
  try {
    connected = common::TFDMisc::connected_ToInternet();
  } catch (const std::exception& e) {
    message = platform::fromUtf8(e.what());
  }
  if (!connected) report_Error(common::result_codes::kIoFailed, message);
  return connected;
}

bool TVARNIK_FBH21::itIs_SummerDT() { return common::TFDMisc::itIs_SummerDT(); }

bool TVARNIK_FBH21::itIs_SummerDTFor(std::uint16_t aYear, std::uint16_t aMonth, std::uint16_t aDay, std::uint16_t aHour,
                                     std::uint16_t aMin, std::uint16_t aSec) {
  // An invalid date or time gives false (the utility component checks the moment).
  platform::LocalDateTime moment;
  moment.year = aYear;
  moment.month = aMonth;
  moment.day = aDay;
  moment.hour = aHour;
  moment.minute = aMin;
  moment.second = aSec;
  try {
    return common::TFDMisc::itIs_SummerDTFor(moment);
  } catch (...) {
    return false;
  }
}

}  // namespace varnik::server
