// VARNIK_FBH21: facts about the machine (system information, serial ports, the internet
// connection) and the summer-time rule.
#include "platform/string_list.hpp"
#include "server/fbh21_system_info.hpp"
#include "server/varnik_fbh21.hpp"

namespace varnik::server {

std::u16string TVARNIK_FBH21::get_SystemInfo(std::u16string SearchValue) {
  if (!check_Components()) return u"";
  const int index = dm_->systemInfo().IndexOf(SearchValue);
  return index >= 0 ? systemInfoValue(static_cast<std::size_t>(index)) : u"";
}

std::u16string TVARNIK_FBH21::get_SystemInfoSearchList() {
  return check_Components() ? dm_->systemInfo().Text() : u"";
}

std::u16string TVARNIK_FBH21::rs232_COMPortList() {
  if (!check_Components()) return u"";
  platform::StringList ports;
  common::TFDMisc& misc = dm_->FDMisc1;
  misc.set_comPortsCombo(&ports);
  misc.fill_ComPortsCombo();
  misc.set_comPortsCombo(nullptr);
  return ports.Text();
}

// PENDING: the utility component's internet state and summer-time rule.
bool TVARNIK_FBH21::check_Internet() { return false; }
bool TVARNIK_FBH21::itIs_SummerDT() { return false; }
bool TVARNIK_FBH21::itIs_SummerDTFor(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                                     std::uint16_t) {
  return false;
}

}  // namespace varnik::server
