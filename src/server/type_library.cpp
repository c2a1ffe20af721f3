/*
 * Assembles the description of the automation library from fixed names and GUIDs and from the
 * member tables that the three classes supply. It is built at the first call of typeLibrary and
 * shared by every later caller, among them the registration files and the running server.
 */
#include "server/type_library.hpp"

#include <stdexcept>

#include "legacy/automation/kt810_ax.hpp"
#include "legacy/automation/varnik.hpp"
#include "server/varnik_fbh21.hpp"

namespace varnik::server {

namespace {

using platform::automation::Coclass;
using platform::automation::Enumeration;
using platform::automation::EventInterface;
using platform::automation::Interface;
using platform::automation::TypeLibrary;

using legacy::automation::TKT810_AX;
using legacy::automation::TVARNIK;

TypeLibrary makeLibrary() {
  TypeLibrary lib;
  lib.name = "VARNIK";
  lib.guid = guids::kLibrary;
  lib.majorVersion = 1;
  lib.minorVersion = 0;
  // The enumeration names are referred to by text in the withEnum rows of the VARNIK_FBH21 member
  // table, so a name changed here must change there too. The numbers are what clients see.
  lib.enumerations = {
      Enumeration{
          "TTransportProtocol", guids::kTTransportProtocol, {{"ctc_Unknown", 0}, {"ctc_RS232", 1}, {"ctc_TCPIP", 2}}},
      Enumeration{"TDeviceTypes", guids::kTDeviceTypes, {{"dtc_Unknown", 0}, {"dtc_ECR", 1}, {"dtc_FiscalPrinter", 2}}},
      Enumeration{"TDeviceModel",
                  guids::kTDeviceModel,
                  {{"mc_Unknown", 0}, {"mc_MR_230X", 1}, {"mc_KT_420X", 2}, {"mc_KT_810X", 3}}},
      Enumeration{
          "TPackagedMessageType", guids::kTPackagedMessageType, {{"pmt_Unknown", 0}, {"pmt_01", 1}, {"pmt_02", 2}}},
  };
  // Taken by reference because the library stores only the addresses. The tables must live as long
  // as the library does; a copy local to this function would leave dangling pointers.
  const Interface& fbh21 = TVARNIK_FBH21::dispatchTable();
  const EventInterface& fbh21Events = TVARNIK_FBH21::eventTable();
  const Interface& varnik = TVARNIK::dispatchTable();
  const EventInterface& varnikEvents = TVARNIK::eventTable();
  const Interface& kt810 = TKT810_AX::dispatchTable();
  const EventInterface& kt810Events = TKT810_AX::eventTable();
  lib.interfaces = {&varnik, &kt810, &fbh21};
  lib.eventInterfaces = {&varnikEvents, &kt810Events, &fbh21Events};
  lib.coclasses = {
      Coclass{"VARNIK", guids::kVARNIK, &varnik, &varnikEvents},
      Coclass{"KT810_AX", legacy::automation::kt810ax_guids::kKT810_AX, &kt810, &kt810Events},
      Coclass{"VARNIK_FBH21", guids::kVARNIK_FBH21, &fbh21, &fbh21Events},
  };
  return lib;
}

}  // namespace

const TypeLibrary& typeLibrary() {
  static const TypeLibrary lib = makeLibrary();
  return lib;
}

const Coclass& coclass(const char* name) {
  const Coclass* c = typeLibrary().findCoclass(name);
  // The names are fixed in makeLibrary, so an unknown one is a programming error and not a
  // client's mistake.
  if (c == nullptr) throw std::logic_error(std::string("no coclass ") + name);
  return *c;
}

}  // namespace varnik::server
