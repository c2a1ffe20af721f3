// The identity of the server's type library: its classes, interfaces and enumerations with
// their GUIDs (version 1.0), and the member tables of the interfaces that are built.
#pragma once

#include "platform/automation/member_table.hpp"

namespace varnik::server {

namespace guids {
inline constexpr const char* kLibrary = "{F3332331-B29C-4AD3-9C02-38E087B70E1B}";
inline constexpr const char* kVARNIK = "{8E6672D3-C021-4E6F-B78F-8CB20B14E4D2}";
// The interfaces of VARNIK and KT810_AX, and the KT810_AX class: with the classes
// (legacy/automation/varnik.hpp, legacy/automation/kt810_ax.hpp).
inline constexpr const char* kVARNIK_FBH21 = "{AD104657-F86F-47D9-B876-9A2459EB303C}";
inline constexpr const char* kIVARNIK_FBH21 = "{A7223267-B5E5-432B-9DDA-03D9EBC82DCE}";
inline constexpr const char* kIVARNIKFBH21_Events = "{007D2C09-D67C-42AA-912F-5FAB44E5D195}";
inline constexpr const char* kTTransportProtocol = "{82AF8809-F1F8-4D61-B5C8-3852CED20A73}";
inline constexpr const char* kTDeviceTypes = "{19C757BA-152D-46E9-A876-7EF71C6AB279}";
inline constexpr const char* kTDeviceModel = "{27B4E17A-3C61-4F93-908C-247037F65184}";
inline constexpr const char* kTPackagedMessageType = "{09AD3490-F3C8-4AD9-9536-91E58BFEAA42}";
}  // namespace guids

// The whole library: enumerations, the six interfaces and the three coclasses.
const platform::automation::TypeLibrary& typeLibrary();
// A coclass of the library by name.
const platform::automation::Coclass& coclass(const char* name);

}  // namespace varnik::server
